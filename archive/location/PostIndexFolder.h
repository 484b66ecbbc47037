#pragma once
// The post-index folder: single page files waiting to be given index data,
// named by an eight-digit number and ".TIF", numbered by the counter file
// qbxpost.cnt. It is the folder POSTIDX of the archive folder, or the
// customized post-index folder of the program settings; the counter lies in
// the archive folder beside POSTIDX (in a customized folder, in that
// folder).
//
// Only plain file names inside the folder are ever handled: a name with a
// folder part or a name such as ".." is refused, so nothing that names a
// waiting page can reach a file elsewhere.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tvx::archive {

inline const QString kPostIndexFolderName = QStringLiteral("POSTIDX");
inline const QString kPostIndexCounterName = QStringLiteral("qbxpost.cnt");

// The post-index folder of the archive at archivePath (without ".QBX"),
// with a trailing separator; "" when the customized folder is switched on
// but names no folder.
QString postIndexFolder(const QString& archivePath);
// The folder of the post-index counter, with a trailing separator ("" as
// above).
QString postIndexCounterFolder(const QString& archivePath);
// The counter file in that folder, in the letter case it has on disk.
QString postIndexCounterPath(const QString& archivePath);

// "00000001.TIF" for 1: the number's last eight digits, zero-padded.
QString postIndexFileName(std::int32_t number);

// folder + name for a plain file name; nothing for a name that is empty,
// holds a folder separator or is "." or "..".
std::optional<QString> postIndexFilePath(const QString& folder, const QString& name);
// The name of `path` when it names a file directly inside `folder` (the
// same folder, after resolving "." and ".." and links); nothing otherwise.
std::optional<QString> nameInPostIndexFolder(const QString& folder, const QString& path);

// The page files waiting in the folder ("*.tif" in any letter case), in
// name order without regard to case.
QStringList waitingPages(const QString& folder);
// True when the folder holds no file but the counter.
bool holdsNoPageFile(const QString& folder);

} // namespace tvx::archive
