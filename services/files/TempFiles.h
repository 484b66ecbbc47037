#pragma once
// Temporary files of the program. They live in a folder of their own for
// each user (mode 0700, below TMPDIR, TEMP or TMP, else /tmp), so no other
// user can read them, plant a file under a name the program will use, or
// have a file of theirs deleted by the clean-up.

#include <QString>

namespace tvx::services {

// The user's private folder for temporary files; made (or checked: a folder
// of that name that is not the user's own, or a link, is passed over for a
// new one) at the first call. Run-time error 75 when none can be made.
QString Private_TempFolder();

// A new file name in Directory (the exact word "TEMP" for the private
// folder): the first up to 8 characters of Prefix, filled to 8 characters
// with random digits 0-8 and capitals A-Y, then "." and Extension unless it
// is empty. The file is created empty in the same step (it did not exist
// before), so the name is the caller's alone. Run-time error 75 when it
// cannot be created, 58 when a full-length Prefix names an existing file.
QString Get_TempFileName(const QString& Directory, const QString& Extension, const QString& Prefix);

// Deletes the files of the private folder whose names match Pattern
// ("~QB*.*"). Files that cannot be deleted (still open elsewhere) stay; the
// call always returns normally.
void Clear_TempFiles(const QString& Pattern);

} // namespace tvx::services
