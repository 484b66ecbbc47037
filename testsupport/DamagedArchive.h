#pragma once
// Archives damaged as they are found on shares and removable media, made by
// code from a fresh demo archive: rows with values missing or of the wrong
// kind, page files with bytes changed or cut, archive INIs unreadable or
// gone, stray size markers. Each damage names what it did, for the tests
// that open such an archive the way a user does.

#include "tools/demo-archive/DemoArchive.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace tvx::test {

// A page row of the archive: its record, number and page file.
struct DemoPageRow {
    std::int32_t connect = 0;
    std::int32_t number = 0;
    std::int32_t imageFile = 0;
};

// The page rows of an archive in the order of their records and numbers.
std::vector<DemoPageRow> pageRowsOf(const demo::DemoResult& archive);
// The Connect of the record a guest sees first (the lowest one not hidden).
std::int32_t firstVisibleRecord(const demo::DemoResult& archive);
// The path of a page file of the archive.
QString pagePathOf(const demo::DemoResult& archive, std::int32_t imageFile);

// Runs one statement on the archive database, beside the program (the
// damage a tool or another product may leave).
void damageRows(const demo::DemoResult& archive, const QString& sql);
// Overwrites `count` bytes of a page file from `offset` on with a pattern
// no page holds; cuts it to `size` bytes.
void overwritePageBytes(const QString& path, qint64 offset, qint64 count);
void cutPageFile(const QString& path, qint64 size);
// Puts `bytes` into a file at `offset`.
void replaceBytes(const QString& path, qint64 offset, const QByteArray& bytes);
// Replaces a file's bytes (an INI); an empty `bytes` leaves an empty file.
void replaceFile(const QString& path, const QByteArray& bytes);

} // namespace tvx::test
