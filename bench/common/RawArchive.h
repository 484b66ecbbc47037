#pragma once
// The hand-written side of a benchmark opens the archive's database with
// SQLite itself. The archive's text columns are ordered and compared by the
// database layer's collation, so the connection brings its own of the same
// name: letters compared without regard to case.

#include <QString>

#include <sqlite3.h>

namespace tvx::bench {

inline sqlite3* openRawArchive(const QString& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toStdString().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_create_collation(db, "NOCASE1252", SQLITE_UTF8, nullptr,
                             [](void*, int la, const void* a, int lb, const void* b) {
                                 const int n = la < lb ? la : lb;
                                 const int c = sqlite3_strnicmp(static_cast<const char*>(a),
                                                                static_cast<const char*>(b), n);
                                 return c != 0 ? c : la - lb;
                             });
    return db;
}

} // namespace tvx::bench
