#pragma once
// The file-utility component: questions about drives, folders and files.
//
// Drives: Linux has no drive letters. A "drive" here is the mount point that
// holds a path ("/" for most local paths, "/media/usb" for a stick, the
// mount point of a network share), which is what the callers use a drive for:
// the root below which archive folders are looked for, and the place whose
// free space counts. A network path written the Windows way
// (\\server\share\...) or as //server/share/... is answered with the mount
// point where that share is mounted, or "" when it is not mounted.
//
// Patterns: "*" and "?" in the last part of a path, matched without regard
// to case, as archives made on Windows name their files in either case; a
// final ".*" also matches names without an extension.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace tvx::services {

class FileTools {
  public:
    // False when the file (or, for a missing file, its folder) cannot be written.
    bool IsWritable(const QString& Path);
    // The mount point holding Path (see above).
    QString GetDrive(const QString& Path);
    // Number of folders matching Pattern.
    std::int32_t FolderExists(const QString& Pattern);
    // Number of files matching Pattern; with Names, their names without the
    // folder, in name order.
    std::int32_t FindFirst(const QString& Pattern, QStringList* Names = nullptr);
    bool FileExists(const QString& Path);
    // Free bytes for the user on the file system of Drive (a folder);
    // run-time error 76 when it does not exist.
    std::int64_t DriveFreeSpace(const QString& Drive);
    // Size in bytes; run-time error 53 when the file does not exist.
    std::int64_t FileSize(const QString& Path);
};

// The one instance of the run, made at its first use.
FileTools& fileTools();

// Whether a file name matches a pattern of the rules above (exposed for tests
// and for callers that list folders themselves).
bool matchesFilePattern(const QString& name, const QString& pattern);

} // namespace tvx::services
