#pragma once
// File-type filters of the file dialogs: the program's texts give them as
// the common dialog's "description|patterns|description|patterns" pairs
// ("ASCII-File (*.txt,*.dat,*.asc)|*.txt;*.dat;*.asc"); Qt's dialogs take
// "description (patterns)" entries separated by ";;".

#include <QString>

namespace tvx::windows {

// The pairs as Qt's filter text; "*.*" becomes "*", which also matches
// names without an extension.
QString qtFileFilter(const QString& pairs);

} // namespace tvx::windows
