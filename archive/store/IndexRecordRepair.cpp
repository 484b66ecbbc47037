#include "archive/store/IndexRecordRepair.h"

#include "archive/location/PagePaths.h"
#include "pages/PageIndexRecord.h"

#include <map>
#include <vector>

namespace tvx::archive {

namespace {

struct RowOfFile {
    std::int32_t connect = 0;
    std::int16_t number = 0;
    int rows = 0; // how many page rows name the file
};

} // namespace

int repairIndexRecords(dao::Database& db, const QString& folder) {
    std::map<std::int32_t, RowOfFile> files;
    {
        dao::Recordset rows = db.OpenRecordset("SELECT Connect, [Number], ImageFile FROM Images",
                                               dao::RecordsetType::Snapshot);
        for (; !rows.Eof(); rows.MoveNext()) {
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
    QString base = folder;
    while (base.endsWith(u'/')) {
        base.chop(1);
    }
    int rewritten = 0;
    for (const auto& [file, row] : files) {
        if (row.rows != 1 || file < 0 || file > kMaxPageFileNumber) {
            continue;
        }
        const QString path = Get_ImagePath(base, file);
        pages::ImageIndexData record;
        if (pages::readPageIndex(path, record) != 1) {
            continue; // never written from data of another page
        }
        if (record.Connect == row.connect && record.Number == row.number &&
            record.ImageFile == file) {
            continue;
        }
        record.Connect = row.connect;
        record.Number = row.number;
        record.ImageFile = file;
        if (pages::writePageIndex(path, record) == 1) {
            ++rewritten;
        }
    }
    return rewritten;
}

} // namespace tvx::archive
