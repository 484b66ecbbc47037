/*
 * Creates the empty databases that the demo builders fill: an archive or library database whose
 * columns vary with SchemaOptions, and a keyword list. Each function builds one table at a time
 * and appends its columns and indexes before handing the definition to the database. The order of
 * the AppendField calls is the column order, so moving a call moves every column behind it. The
 * database comes back open, and the caller closes it.
 */
#include "tools/demo-archive/ArchiveSchema.h"

namespace tvx::demo {

namespace {

using dao::DataType;
using dao::FieldDef;
using dao::IndexDef;
using dao::TableDef;

// Returns the definition without appending it, so the caller decides the column's position.
// Zero-length text is allowed by default because rows do store it: buildDemoArchive writes "" to
// Changer.
FieldDef textField(const TableDef& t, const char* name, int size, bool zeroLength = true) {
    FieldDef f = t.CreateField(name, DataType::Text, size);
    f.allowZeroLength = zeroLength;
    return f;
}

// In the field list a plus means ascending and a semicolon parts the columns, as in
// "+Connect;+Number". Only a primary index is made unique; under the others equal values may
// repeat.
void addIndex(TableDef& t, const char* name, const char* fields, bool primary = false) {
    IndexDef i = t.CreateIndex(name);
    i.SetFields(fields);
    i.primary = primary;
    i.unique = primary;
    t.AppendIndex(i);
}

} // namespace

dao::Database createArchiveDatabase(const std::filesystem::path& file, const SchemaOptions& o) {
    dao::Database db = dao::Database::Create(file);

    TableDef search = db.CreateTableDef("Search");
    for (int i = 1; i <= 5; ++i) {
        search.AppendField(textField(search, ("Field" + std::to_string(i)).c_str(), 255));
    }
    search.AppendField(search.CreateField("Pages", DataType::Integer));
    FieldDef connect = search.CreateField("Connect", DataType::Long);
    // The database hands out this number for each new row. The demo builders read it back before
    // Update, to link the record's rows in the other tables to it.
    connect.attributes = dao::FieldAttribute::AutoIncrement;
    search.AppendField(connect);
    search.AppendField(search.CreateField("ScanDateTime", DataType::Date));
    search.AppendField(textField(search, "UserName", 16));
    search.AppendField(search.CreateField("LastChangeDateTime", DataType::Date));
    search.AppendField(textField(search, "Changer", 16));
    search.AppendField(search.CreateField("Changes", DataType::Integer));
    // Level 0 ends here with 12 columns. Level 3 with cells has 12 + 2 + 1 = 15, so in a library
    // DiskNumber is column 15 counted from 0, but column 14 without cells.
    if (o.level >= 1) {
        search.AppendField(textField(search, "Note", 4));
        FieldDef memo = search.CreateField("Memo", DataType::Memo);
        memo.allowZeroLength = true;
        search.AppendField(memo);
    }
    if (o.cells) {
        search.AppendField(textField(search, "Cells", 255));
    }
    if (o.library) {
        search.AppendField(search.CreateField("DiskNumber", DataType::Long));
        search.AppendField(textField(search, "Crypt", 8));
    }
    if (o.personal) {
        search.AppendField(textField(search, "FromFolder", 255));
        search.AppendField(textField(search, "FromUser", 16));
        search.AppendField(search.CreateField("SendDate", DataType::Date));
        search.AppendField(search.CreateField("ReadRec", DataType::Boolean));
    }
    addIndex(search, "Connect", "+Connect", true);
    addIndex(search, "Field1", "+Field1");
    db.AppendTableDef(search);

    TableDef images = db.CreateTableDef("Images");
    images.AppendField(images.CreateField("Connect", DataType::Long));
    images.AppendField(images.CreateField("Number", DataType::Integer));
    images.AppendField(images.CreateField("ImageFile", DataType::Long));
    // Annotations comes before Side, so Side is column 4 counted from 0 and a level 3 library has
    // Crypt as column 5; at level 2 Crypt moves up to 4.
    if (o.level >= 2) {
        FieldDef annotations = images.CreateField("Annotations", DataType::Binary, 0);
        annotations.allowZeroLength = true;
        images.AppendField(annotations);
    }
    if (o.level >= 3) {
        images.AppendField(images.CreateField("Side", DataType::Integer));
    }
    if (o.library) {
        images.AppendField(textField(images, "Crypt", 8));
    }
    // Serves reading a record's pages in page order. It is not unique, so the table itself accepts
    // two rows with the same Connect and Number.
    addIndex(images, "ConnectNummer", "+Connect;+Number");
    db.AppendTableDef(images);

    if (o.fulltext) {
        TableDef words = db.CreateTableDef("OCRSearch");
        // In the two full-text tables Connect is the number of a word, not of a record; the
        // record's own number stands in OCRImages under Unique.
        words.AppendField(words.CreateField("Connect", DataType::Long));
        words.AppendField(textField(words, "Text", 50));
        words.AppendField(textField(words, "Phonetic", 50));
        addIndex(words, "Text", "+Text");
        addIndex(words, "Phonetic", "+Phonetic");
        db.AppendTableDef(words);

        TableDef hits = db.CreateTableDef("OCRImages");
        hits.AppendField(hits.CreateField("Connect", DataType::Long));
        hits.AppendField(hits.CreateField("Unique", DataType::Long));
        hits.AppendField(hits.CreateField("ImageNumber", DataType::Integer));
        hits.AppendField(hits.CreateField("Hits", DataType::Integer));
        addIndex(hits, "Connect", "+Connect");
        addIndex(hits, "Unique", "+Unique");
        db.AppendTableDef(hits);
    }
    if (o.ascent) {
        TableDef capture = db.CreateTableDef("Ascent");
        capture.AppendField(capture.CreateField("Connect", DataType::Long));
        if (o.library) {
            // Only a library's capture rows carry the encryption mark.
            capture.AppendField(textField(capture, "Crypt", 8));
        }
        capture.AppendField(textField(capture, "DokuClass", 50));
        FieldDef fields = capture.CreateField("IndexFields", DataType::Memo);
        fields.allowZeroLength = true;
        capture.AppendField(fields);
        addIndex(capture, "Connect", "+Connect");
        if (o.library) {
            addIndex(capture, "CryptConnect", "+Crypt;+Connect");
        }
        db.AppendTableDef(capture);
    }
    return db;
}

dao::Database createKeywordDatabase(const std::filesystem::path& file) {
    dao::Database db = dao::Database::Create(file);
    TableDef k = db.CreateTableDef("Keywords");
    k.AppendField(k.CreateField("Position", DataType::Long));
    k.AppendField(k.CreateField("Visible", DataType::Boolean));
    k.AppendField(k.CreateField("Type", DataType::Long));
    k.AppendField(k.CreateField("Graphic", DataType::LongBinary));
    k.AppendField(textField(k, "Text", 50));
    k.AppendField(k.CreateField("EntryDate", DataType::Date));
    k.AppendField(textField(k, "EntryUser", 16));
    k.AppendField(k.CreateField("RevDate", DataType::Date));
    k.AppendField(textField(k, "RevUser", 16));
    k.AppendField(k.CreateField("RevCount", DataType::Long));
    // Neither index is unique, so the database accepts repeated texts and positions; writeKeywords
    // keeps positions apart by counting up from 1.
    addIndex(k, "Text", "+Text");
    addIndex(k, "Position", "+Position");
    db.AppendTableDef(k);
    return db;
}

} // namespace tvx::demo
