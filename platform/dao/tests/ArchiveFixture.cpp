/*
 * Builds a small archive database for tests, fills it and queries it. makeArchive creates four
 * tables, completing the fields and indexes of each definition before appending it to the
 * database. addRecords needs the Search and Images tables from there and writes one Search row per
 * record and one Images row per page, linked by Connect; it leaves OCRSearch and OCRImages alone.
 * connectsOf reduces a query to the Connect numbers it delivers.
 */
#include "platform/dao/tests/ArchiveFixture.h"

namespace tvx::dao::test {

Database makeArchive(const std::filesystem::path& file) {
    Database db = Database::Create(file);
    TableDef search = db.CreateTableDef("Search");
    for (int i = 1; i <= 5; ++i) {
        search.AppendField(search.CreateField("Field" + std::to_string(i), DataType::Text, 50));
    }
    search.AppendField(search.CreateField("Pages", DataType::Integer));
    FieldDef connect = search.CreateField("Connect", DataType::Long);
    // The engine hands out this number. addRecords does not set it but reads it back to link the
    // pages.
    connect.attributes = FieldAttribute::AutoIncrement;
    search.AppendField(connect);
    search.AppendField(search.CreateField("ScanDateTime", DataType::Date));
    search.AppendField(search.CreateField("UserName", DataType::Text, 16));
    search.AppendField(search.CreateField("LastChangeDateTime", DataType::Date));
    search.AppendField(search.CreateField("Changer", DataType::Text, 16));
    search.AppendField(search.CreateField("Changes", DataType::Integer));
    FieldDef note = search.CreateField("Note", DataType::Text, 4);
    // addRecords writes the note even when it is empty, so the field has to accept a text of
    // length zero.
    note.allowZeroLength = true;
    search.AppendField(note);
    FieldDef memo = search.CreateField("Memo", DataType::Memo);
    memo.allowZeroLength = true;
    search.AppendField(memo);
    FieldDef cells = search.CreateField("Cells", DataType::Text, 255);
    cells.allowZeroLength = true;
    search.AppendField(cells);
    IndexDef byConnect = search.CreateIndex("Connect");
    byConnect.SetFields("+Connect");
    byConnect.primary = true;
    search.AppendIndex(byConnect);
    IndexDef byField1 = search.CreateIndex("Field1");
    byField1.SetFields("+Field1");
    search.AppendIndex(byField1);
    db.AppendTableDef(search);

    TableDef images = db.CreateTableDef("Images");
    images.AppendField(images.CreateField("Connect", DataType::Long));
    images.AppendField(images.CreateField("Number", DataType::Integer));
    images.AppendField(images.CreateField("ImageFile", DataType::Long));
    IndexDef pages = images.CreateIndex("ConnectNummer");
    // Connect comes first, so the index keeps the pages of one record together, in the order of
    // their numbers.
    pages.SetFields("+Connect;+Number");
    images.AppendIndex(pages);
    db.AppendTableDef(images);

    TableDef words = db.CreateTableDef("OCRSearch");
    words.AppendField(words.CreateField("Connect", DataType::Long));
    words.AppendField(words.CreateField("Text", DataType::Text, 50));
    IndexDef byText = words.CreateIndex("Text");
    byText.SetFields("Text");
    words.AppendIndex(byText);
    db.AppendTableDef(words);

    TableDef hits = db.CreateTableDef("OCRImages");
    hits.AppendField(hits.CreateField("Connect", DataType::Long));
    hits.AppendField(hits.CreateField("Unique", DataType::Long));
    hits.AppendField(hits.CreateField("ImageNumber", DataType::Integer));
    hits.AppendField(hits.CreateField("Hits", DataType::Integer));
    db.AppendTableDef(hits);
    return db;
}

void addRecords(Database& db, const std::vector<RecordSpec>& records) {
    Recordset search = db.OpenRecordset("Search", RecordsetType::Table);
    Recordset images = db.OpenRecordset("Images", RecordsetType::Table);
    db.BeginTrans();
    for (const RecordSpec& r : records) {
        search.AddNew();
        // Read between AddNew and Update, while the new row is the current one. The Images rows
        // below need the same number.
        int connect = search.Value("Connect").toLong();
        search.SetValue("Field1", r.field1);
        // An empty value leaves the field unset instead of storing an empty text.
        if (!r.field2.empty()) {
            search.SetValue("Field2", r.field2);
        }
        search.SetValue("Pages", r.pages);
        search.SetValue("ScanDateTime", Variant::date(r.scanDay));
        search.SetValue("UserName", "Guest");
        search.SetValue("Changes", 0);
        search.SetValue("Note", r.note);
        if (!r.cells.empty()) {
            search.SetValue("Cells", r.cells);
        }
        search.Update();
        for (int page = 1; page <= r.pages; ++page) {
            images.AddNew();
            images.SetValue("Connect", connect);
            images.SetValue("Number", page);
            // Gives each page its own number: page 2 of record 3 gets 302. The numbers stay
            // distinct up to 100 pages a record; page 101 of record 3 would get 401, like page 1
            // of record 4.
            images.SetValue("ImageFile", connect * 100 + page);
            images.Update();
        }
    }
    db.CommitTrans();
}

// The query has to deliver a Connect column. The numbers keep the order of the rows, so a test can
// check sorting too, and no rows give an empty list.
std::vector<int> connectsOf(Database& db, const std::string& sql) {
    std::vector<int> out;
    Recordset rs = db.OpenRecordset(sql);
    while (!rs.Eof()) {
        out.push_back(rs.Value("Connect").toLong());
        rs.MoveNext();
    }
    return out;
}

} // namespace tvx::dao::test
