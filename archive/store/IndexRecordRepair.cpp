#include "archive/store/IndexRecordRepair.h"

#include "archive/location/PagePaths.h"
#include "archive/store/SaveMarkers.h"
#include "pages/PageIndexRecord.h"
#include "services/text/AnsiText.h"

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace tvx::archive {

namespace {

struct RowOfFile {
    std::int32_t connect = 0;
    std::int16_t number = 0;
    int rows = 0; // how many page rows name the file
};

// What a record's Search row holds for its page files.
struct RecordValues {
    std::array<QString, 5> fields;
    std::optional<std::string> cells; // code page 1252 bytes; none: Null or no such column
    QString changer;                  // who saved it last
};

// A field's value as a page file's record compares with it: without the
// blanks and NULs that pad it.
QString trimmedRight(QString s) {
    while (!s.isEmpty() && (s.back() == u' ' || s.back() == u'\0')) {
        s.chop(1);
    }
    return s;
}

std::map<std::int32_t, RecordValues>
recordValues(dao::Database& db, const std::function<void(std::int64_t, std::int64_t)>& progress) {
    std::map<std::int32_t, RecordValues> records;
    dao::Recordset rs = db.OpenRecordset("SELECT * FROM Search", dao::RecordsetType::Snapshot);
    bool hasCells = false;
    bool hasChanger = false;
    for (int i = 0; i < rs.FieldCount(); ++i) {
        const QString name = QString::fromStdString(rs.Fields(i).Name());
        hasCells = hasCells || name.compare(QStringLiteral("Cells"), Qt::CaseInsensitive) == 0;
        hasChanger =
            hasChanger || name.compare(QStringLiteral("Changer"), Qt::CaseInsensitive) == 0;
    }
    for (; !rs.Eof(); rs.MoveNext()) {
        if (progress) {
            progress(0, 0);
        }
        try {
            const dao::Variant connect = rs.Value("Connect");
            if (connect.isNull()) {
                continue;
            }
            RecordValues v;
            for (std::size_t i = 0; i < v.fields.size(); ++i) {
                v.fields[i] = trimmedRight(
                    services::fromAnsi(rs.Value("Field" + std::to_string(i + 1)).toText()));
            }
            if (hasCells) {
                const dao::Variant cells = rs.Value("Cells");
                if (!cells.isNull()) {
                    const std::string text = cells.toText();
                    v.cells = text.substr(0, text.find('\0'));
                }
            }
            if (hasChanger) {
                v.changer = trimmedRight(services::fromAnsi(rs.Value("Changer").toText()));
            }
            records[connect.toLong()] = std::move(v);
        } catch (const std::exception&) {
            // A row that holds no number: its pages are not followed.
        }
    }
    return records;
}

} // namespace

IndexRepair repairIndexRecords(dao::Database& db, const QString& folder,
                               const std::function<void(std::int64_t, std::int64_t)>& progress) {
    auto tell = [&](std::int64_t done, std::int64_t total) {
        if (progress) {
            progress(done, total);
        }
    };
    std::map<std::int32_t, RowOfFile> files;
    {
        dao::Recordset rows = db.OpenRecordset("SELECT Connect, [Number], ImageFile FROM Images",
                                               dao::RecordsetType::Snapshot);
        for (; !rows.Eof(); rows.MoveNext()) {
            tell(0, 0);
            try {
                const dao::Variant file = rows.Value("ImageFile");
                const dao::Variant connect = rows.Value("Connect");
                const dao::Variant number = rows.Value("Number");
                if (file.isNull() || connect.isNull() || number.isNull()) {
                    continue; // a damaged row names no record to follow
                }
                RowOfFile& row = files[file.toLong()];
                row.connect = connect.toLong();
                row.number = static_cast<std::int16_t>(number.toLong());
                ++row.rows;
            } catch (const std::exception&) {
                // A value that is no number: the row is not followed.
            }
        }
    }
    const std::map<std::int32_t, RecordValues> records = recordValues(db, progress);
    QString base = folder;
    while (base.endsWith(u'/')) {
        base.chop(1);
    }
    // Records whose save was cut short: their rows are saved, and every page
    // file of theirs is to hold the rows' values, as the save would have
    // written it. A marker stays while a page file of its record could not
    // be written.
    const std::set<std::int32_t> saving = saveMarkers(base);
    std::set<std::int32_t> unfinished;
    const std::int32_t today = pages::todayDayNumber();
    IndexRepair repaired;
    std::int64_t done = 0;
    const auto total = static_cast<std::int64_t>(files.size());
    for (const auto& [file, row] : files) {
        tell(++done, total);
        if (row.rows != 1 || file < 0 || file > kMaxPageFileNumber) {
            continue;
        }
        const QString path = Get_ImagePath(base, file);
        pages::ImageIndexData record;
        if (pages::readPageIndex(path, record) != 1) {
            continue; // never written from data of another page
        }
        const bool placeDiffers = record.Connect != row.connect || record.Number != row.number ||
                                  record.ImageFile != file;
        record.Connect = row.connect;
        record.Number = row.number;
        record.ImageFile = file;

        // The fields and keywords of the record's row, unless the page was
        // stored from the post-index row: it holds that row's values until
        // the record is next saved.
        const auto values = records.find(row.connect);
        const bool imported = record.identification().endsWith(pages::kImportTag.trimmed());
        const bool saved = saving.count(row.connect) != 0;
        const bool followsRow = values != records.end() && (saved || !imported);
        bool fieldsDiffer = false;
        std::optional<std::string> cells;
        if (followsRow) {
            for (int i = 0; i < 5; ++i) {
                const QString& value = values->second.fields[static_cast<std::size_t>(i)];
                if (record.field(i) != value) {
                    record.setField(i, value);
                    fieldsDiffer = true;
                }
            }
            if (values->second.cells && services::fromAnsi(pages::readPageCells(path)) !=
                                            services::fromAnsi(*values->second.cells)) {
                cells = values->second.cells;
            }
        }
        // A page the cut-short save did not reach gets what the save writes:
        // the stamp of a change by the row's changer, and it is no longer a
        // page of the post-index row.
        const bool finishSave = followsRow && saved && (fieldsDiffer || cells || imported);
        if (finishSave) {
            record.setIdentification(pages::programIdentification(pages::kImageTag));
            record.ChangeDay = today;
            record.setChanger(values->second.changer);
            record.Changes = static_cast<std::int16_t>(record.Changes + 1);
        }
        if (!placeDiffers && !fieldsDiffer && !cells && !finishSave) {
            continue;
        }
        bool written = true;
        if (placeDiffers || fieldsDiffer || finishSave) {
            written = pages::writePageIndex(path, record) == 1;
        }
        if (cells) {
            written = pages::writePageCells(path, *cells) == 1 && written;
        }
        if (written) {
            ++repaired.rewritten;
            repaired.importsFinished += finishSave && imported ? 1 : 0;
        } else if (saved) {
            unfinished.insert(row.connect);
        }
    }
    for (const std::int32_t connect : saving) {
        if (unfinished.count(connect) == 0 && removeSaveMarker(base, connect)) {
            ++repaired.savesFinished;
        }
    }
    return repaired;
}

} // namespace tvx::archive
