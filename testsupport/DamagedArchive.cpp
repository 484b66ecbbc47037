/*
 * Changes a demo archive from outside the program, by SQL on its database or by writing bytes into
 * its files. The reading functions help choose the target: an image number from pageRowsOf goes
 * through pagePathOf to give the path the byte functions take. No state is kept between calls,
 * since each opens and closes its own connection or file. A database or file that cannot be opened
 * raises an exception, so a test does not carry on with an undamaged archive.
 */
#include "testsupport/DamagedArchive.h"

#include <QFile>

#include <sqlite3.h>

#include <stdexcept>

namespace tvx::test {

namespace {

// The archive database beside the program, as another tool opens it.
class RawDatabase {
  public:
    explicit RawDatabase(const demo::DemoResult& archive) {
        const QByteArray path = QFile::encodeName(archive.folder + QStringLiteral("/QBXDATA.mdb"));
        // Without the create flag an absent database is an error rather than a new empty file.
        if (sqlite3_open_v2(path.constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            throw std::runtime_error("cannot open " + path.toStdString());
        }
    }
    ~RawDatabase() { sqlite3_close(db_); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    void run(const QString& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            // The text belongs to SQLite, so it is copied before sqlite3_free releases it.
            const std::string what = error != nullptr ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(what + " in " + sql.toStdString());
        }
    }
    // Calls row once for each result row; the statement stands on that row only during the call,
    // so values must be copied out there.
    template <typename Row> void rows(const char* sql, Row&& row) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db_));
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            row(st);
        }
        sqlite3_finalize(st);
    }

  private:
    sqlite3* db_ = nullptr;
};

} // namespace

std::vector<DemoPageRow> pageRowsOf(const demo::DemoResult& archive) {
    std::vector<DemoPageRow> out;
    RawDatabase db(archive);
    db.rows("SELECT Connect, Number, ImageFile FROM Images ORDER BY Connect, Number",
            [&](sqlite3_stmt* st) {
                // A NULL column reads as 0, so a row with a value taken out still appears in the
                // list.
                out.push_back({sqlite3_column_int(st, 0), sqlite3_column_int(st, 1),
                               sqlite3_column_int(st, 2)});
            });
    return out;
}

std::int32_t firstVisibleRecord(const demo::DemoResult& archive) {
    std::int32_t connect = 0;
    RawDatabase db(archive);
    // NULL needs its own test, because comparing it with 'X' yields NULL and would drop the
    // record. With no visible record, min still gives one row holding NULL, and the result is 0.
    db.rows("SELECT min(Connect) FROM Search WHERE Note IS NULL OR substr(Note, 1, 1) <> 'X'",
            [&](sqlite3_stmt* st) { connect = sqlite3_column_int(st, 0); });
    return connect;
}

// Pads the number to eight digits and uses the first three pairs as folders: 1234567 becomes
// 01234567 and gives 01/23/45/01234567.TIF.
QString pagePathOf(const demo::DemoResult& archive, std::int32_t imageFile) {
    const QString digits = QStringLiteral("%1").arg(imageFile, 8, 10, QLatin1Char('0'));
    return archive.folder + u'/' + digits.left(2) + u'/' + digits.mid(2, 2) + u'/' +
           digits.mid(4, 2) + u'/' + digits + QStringLiteral(".TIF");
}

void damageRows(const demo::DemoResult& archive, const QString& sql) {
    RawDatabase db(archive);
    db.run(sql);
}

void overwritePageBytes(const QString& path, qint64 offset, qint64 count) {
    QFile file(path);
    // ReadWrite keeps the bytes around the range, where WriteOnly alone would empty the file
    // first.
    if (!file.open(QIODevice::ReadWrite) || !file.seek(offset)) {
        throw std::runtime_error("cannot change " + path.toStdString());
    }
    QByteArray pattern(static_cast<qsizetype>(count), '\0');
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // The bytes start A5, 80, EF. As 37 is odd, 256 bytes in a row hold each value once before
        // the pattern repeats.
        pattern[i] = static_cast<char>(0xA5 ^ (i * 37));
    }
    file.write(pattern);
}

void replaceBytes(const QString& path, qint64 offset, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(offset) ||
        file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot change " + path.toStdString());
    }
}

// The size is the length that stays, counted from the start, not the amount removed.
void cutPageFile(const QString& path, qint64 size) {
    if (!QFile::resize(path, size)) {
        throw std::runtime_error("cannot cut " + path.toStdString());
    }
}

void replaceFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
    file.write(bytes);
}

} // namespace tvx::test
