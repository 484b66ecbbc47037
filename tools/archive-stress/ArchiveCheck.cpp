/*
 * Opens an archive through the store and compares its tables, page files, page counter, size
 * figures and database file with one another. Two passes over the tables fill maps that the later
 * checks read, so those passes come first. Each disagreement becomes a line in the problems and
 * the check goes on; only an archive that does not open ends it early. The store's own notices are
 * returned separately and do not count as problems.
 */
#include "tools/archive-stress/ArchiveCheck.h"

#include "archive/location/ArchiveFolder.h"
#include "archive/location/CounterFile.h"
#include "archive/location/PagePaths.h"
#include "archive/store/ArchiveStore.h"
#include "archive/store/SaveMarkers.h"
#include "archive/store/SharedArchive.h"
#include "pages/PageIndexRecord.h"
#include "services/components/IniAccess.h"
#include "services/state/ProgramState.h"
#include "tools/archive-stress/PageFieldsCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <map>
#include <set>
#include <vector>

namespace tvx::stress {

namespace {

// A null counts as 0; a value that is no number raises an error, which the callers turn into a
// problem line.
std::int32_t longOf(const dao::Variant& v) {
    return v.isNull() ? 0 : v.toLong();
}

} // namespace

CheckResult checkArchive(const QString& archivePath) {
    CheckResult result;
    QStringList& problems = result.problems;
    // Open_DB takes its path from the global program state, which keeps this path after the check.
    services::programState().ArchivePath = archivePath;
    // The records whose saves were cut short, before the opening finishes
    // them: their page files must hold their rows afterwards, those stored
    // from the post-index row too.
    std::set<std::int32_t> saved = archive::saveMarkers(archive::archiveFolderPath(archivePath));
    archive::ArchiveStore store;
    const archive::OpenOutcome opened = store.Open_DB();
    // Copied before the result is tested, so a failed opening still returns its notices.
    for (const services::Notice& n : opened.notices) {
        result.notices << n.text;
    }
    if (opened.result != 1) {
        problems << QStringLiteral("the archive does not open");
        return result;
    }
    const QString folder = archive::archiveFolderPath(archivePath);
    dao::Database& db = store.database();

    // Records and their page rows.
    std::map<std::int32_t, std::int32_t> pagesOf;
    {
        dao::Recordset rs =
            db.OpenRecordset("SELECT Connect, Pages FROM Search", dao::RecordsetType::Snapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            try {
                // If either value cannot be read, the record gets no entry: it is missing from the
                // record count, and page rows it has are reported below as belonging to no record.
                pagesOf[longOf(rs.Value("Connect"))] = longOf(rs.Value("Pages"));
            } catch (const errors::NumberedError& e) {
                problems << QStringLiteral("a record holds a value that is no number (%1)")
                                .arg(QString::fromStdString(e.description()));
            }
        }
    }
    result.records = static_cast<int>(pagesOf.size());
    std::map<std::int32_t, std::vector<std::int32_t>> numbersOf;
    std::map<std::int32_t, int> rowsOfFile;
    std::map<std::int32_t, std::pair<std::int32_t, std::int32_t>> rowOfFile; // (Connect, Number)
    std::int32_t highestFile = 0;
    {
        // The order by Number matters, because the check of each record compares its numbers by
        // position.
        dao::Recordset rs =
            db.OpenRecordset("SELECT Connect, [Number], ImageFile FROM Images ORDER BY Connect, "
                             "[Number]",
                             dao::RecordsetType::Snapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            // Counted before the values are read, so a row with an unreadable value is included.
            ++result.pageRows;
            std::int32_t connect = 0;
            std::int32_t number = 0;
            std::int32_t file = 0;
            try {
                connect = longOf(rs.Value("Connect"));
                number = longOf(rs.Value("Number"));
                file = longOf(rs.Value("ImageFile"));
            } catch (const errors::NumberedError& e) {
                problems << QStringLiteral("a page row holds a value that is no number (%1)")
                                .arg(QString::fromStdString(e.description()));
                // The row is left out of all the maps, so its record may also be reported for a
                // gap in its pages.
                continue;
            }
            numbersOf[connect].push_back(number);
            ++rowsOfFile[file];
            // A later row naming the same file replaces the earlier one, so this entry is used
            // only where rowsOfFile is 1.
            rowOfFile[file] = {connect, number};
            highestFile = std::max(highestFile, file);
        }
    }
    for (const auto& [connect, pages] : pagesOf) {
        // A record without page rows gets an empty list here, which is in order when its Pages is
        // 0 or null.
        const std::vector<std::int32_t>& numbers = numbersOf[connect];
        // The numbers must run from 1 to Pages without gap or repeat. With Pages=3, rows 1,2 fail
        // on the count, and rows 1,2,4 pass the count but fail at the third place, where 4 is not
        // 3.
        bool inOrder = static_cast<std::int32_t>(numbers.size()) == pages;
        for (std::size_t i = 0; inOrder && i < numbers.size(); ++i) {
            inOrder = numbers[i] == static_cast<std::int32_t>(i + 1);
        }
        if (!inOrder) {
            QStringList shown;
            for (std::int32_t n : numbers) {
                shown << QString::number(n);
            }
            problems << QStringLiteral("record %1 has Pages=%2 but page rows %3")
                            .arg(connect)
                            .arg(pages)
                            .arg(shown.isEmpty() ? QStringLiteral("(none)") : shown.join(u','));
        }
    }
    // The opposite direction: rows whose Connect matches no record, which the loop over the
    // records cannot meet.
    for (const auto& [connect, numbers] : numbersOf) {
        if (pagesOf.count(connect) == 0) {
            problems << QStringLiteral("%1 page rows of record %2, which does not exist")
                            .arg(numbers.size())
                            .arg(connect);
        }
    }
    for (const auto& [file, rows] : rowsOfFile) {
        if (rows > 1) {
            problems << QStringLiteral("page file %1 is named by %2 rows").arg(file).arg(rows);
        }
        const QString path = archive::Get_ImagePath(folder, file);
        if (!QFileInfo::exists(path)) {
            problems << QStringLiteral("page file %1 of a row is missing").arg(file);
            continue;
        }
        // The page file's index record names its row's record and place.
        if (rows != 1) {
            // With several rows there is no single record and place to compare with, and the
            // sharing has been reported already.
            continue;
        }
        const auto [connect, number] = rowOfFile[file];
        pages::ImageIndexData record;
        if (pages::readPageIndex(path, record) != 1) {
            problems << QStringLiteral("the index record of page file %1 cannot be read").arg(file);
        } else if (record.Connect != connect || record.Number != number ||
                   record.ImageFile != file) {
            // Only a readable index record that disagrees is counted here; an unreadable one is
            // just a problem line.
            ++result.recordMismatches;
            problems << QStringLiteral("the index record of page file %1 names record %2 page %3 "
                                       "(file %4), its row record %5 page %6")
                            .arg(file)
                            .arg(record.Connect)
                            .arg(record.Number)
                            .arg(record.ImageFile)
                            .arg(connect)
                            .arg(number);
        }
    }

    // Every page file carries its record's fields and keywords.
    const std::set<std::int32_t> stillSaving = archive::saveMarkers(folder);
    // Markers left after the opening join those read before it, so the field check knows both the
    // saves the opening dealt with and those still marked.
    saved.insert(stillSaving.begin(), stillSaving.end());
    checkPageFields(db, folder, saved, problems);

    // The page counter hands out numbers past every one in use.
    const QString ini = store.iniFile();
    QFile counter(archive::Counter_FilePath(ini));
    if (counter.open(QIODevice::ReadOnly)) {
        // The counter is text in the first eight bytes. If the highest page file is 41, a counter
        // of 42 passes and 41 is reported. Text that is no number reads as 0 and is reported even
        // when no page file is in use.
        const std::int32_t next = QString::fromLatin1(counter.read(8)).trimmed().toInt();
        if (next <= highestFile) {
            problems << QStringLiteral("the page counter (%1) is not past page file %2")
                            .arg(next)
                            .arg(highestFile);
        }
    } else if (highestFile > 0) {
        problems << QStringLiteral("the page counter file is missing");
    }

    // One size marker, the INI and the page files agree.
    const QStringList markers = QDir(folder).entryList({QStringLiteral("*.size")}, QDir::Files);
    const std::int64_t bytes = archive::pageFileBytes(folder);
    result.usedSize = bytes;
    // A missing key reads as 0, so it passes only when the page files hold no bytes.
    const QString key = services::iniAccess().ReadText(
        archive::kArchiveSettings, QStringLiteral("Used Size"), QStringLiteral("0"), ini);
    if (markers.size() != 1) {
        problems
            << QStringLiteral("%1 size markers (%2)").arg(markers.size()).arg(markers.join(u' '));
    } else if (markers.first() != QString::number(bytes) + QStringLiteral(".size")) {
        problems << QStringLiteral("the size marker %1 differs from the %2 bytes of the page files")
                        .arg(markers.first())
                        .arg(bytes);
    }
    if (key.trimmed() != QString::number(bytes)) {
        problems << QStringLiteral("the INI's Used Size %1 differs from the %2 bytes of the page "
                                   "files")
                        .arg(key)
                        .arg(bytes);
    }
    // These names begin with a dot, so they are listed only with the Hidden filter.
    const QStringList temporary = QDir(folder).entryList({QStringLiteral(".*.tmp")},
                                                         QDir::Files | QDir::Hidden | QDir::System);
    if (!temporary.isEmpty()) {
        problems << QStringLiteral("temporary files left: %1").arg(temporary.join(u' '));
    }

    // The database file itself.
    sqlite3* raw = db.NativeHandle();
    sqlite3_stmt* st = nullptr;
    QStringList integrity;
    // SQLite answers a sound database with the single row "ok" and a damaged one with rows
    // describing the faults. If the statement cannot be prepared, the list stays empty and is
    // reported too.
    if (sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            integrity << QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
    }
    // Must come before Close_DB, since an unfinished statement keeps SQLite from closing the
    // connection; finalizing a null statement does nothing.
    sqlite3_finalize(st);
    if (integrity != QStringList{QStringLiteral("ok")}) {
        problems << QStringLiteral("integrity check: %1").arg(integrity.join(u' '));
    }
    store.Close_DB();
    return result;
}

} // namespace tvx::stress
