/*
 * Writes whole archives to disk from generated content: settings, databases, page files and marker
 * files. buildDemoArchive makes a varied archive whose page files, index records and rows agree,
 * with optional keywords, post-index pages and a library; buildLargeArchive spreads many records
 * over a few shared pages. Both create the folder first, insert records inside transactions and
 * measure the page files last, because the used size goes into the settings and into a marker's
 * name. Generated values come from one seeded DemoContent, so the order of the draws decides the
 * content.
 */
#include "tools/demo-archive/DemoArchive.h"

#include "archive/access/ArchivePassword.h"
#include "archive/location/PagePaths.h"
#include "imaging/include/kvscan.h"
#include "pages/PageIndexRecord.h"
#include "services/components/IniAccess.h"
#include "services/state/ProgramIdentity.h"
#include "services/text/AnsiText.h"
#include "tools/demo-archive/DemoContent.h"
#include "tools/demo-archive/VerifyRecordWriter.h"

#include "platform/vbrt/OleDate.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tvx::demo {

namespace {

const QString kSettings = QStringLiteral("Archive Settings");
const QString kUser = QStringLiteral("Demo");
const QString kLibraryMember = QStringLiteral("DEMO0001");

// Ends the whole build: nothing in these functions catches the exception, so it reaches the caller
// of buildDemoArchive or buildLargeArchive.
[[noreturn]] void fail(const QString& what) {
    throw std::runtime_error(what.toStdString());
}

QString identification() {
    return services::kExeName +
           QStringLiteral(" v%1.%2.%3")
               .arg(services::kVersionMajor)
               .arg(services::kVersionMinor)
               .arg(services::kVersionRevision) +
           pages::kImageTag;
}

// Replaces an existing file. An empty array is valid content: write returns 0, which equals its
// size, and writeMarkers relies on this. A short write, or an error returning -1, throws.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        fail(QStringLiteral("Cannot write ") + path);
    }
}

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Counter files hold the next number, left-aligned in 8 characters.
void writeCounter(const QString& path, int next) {
    // For 17 this writes "17" and six blanks. A number of more than eight digits is written whole,
    // as leftJustified does not cut by default.
    writeFile(path, QString::number(next).leftJustified(8, u' ').toLatin1());
}

// The bytes of the archive's page files; the pages waiting in the
// post-index folder count only once they are stored.
std::int64_t pageBytes(const QString& folder) {
    std::int64_t total = 0;
    // The closing slash confines the exclusion to POSTIDX itself. The comparison works because the
    // iterator returns paths that begin with the folder as it was passed in.
    const QString waiting = folder + QStringLiteral("/POSTIDX/");
    QDirIterator it(folder, {QStringLiteral("*.TIF")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.startsWith(waiting)) {
            total += QFileInfo(path).size();
        }
    }
    return total;
}

// The file names carry the information and the files stay empty: 52000 used bytes give 52000.size.
// The number has to be the one written to Used Size, and longName has to be usable as a file name.
void writeMarkers(const QString& folder, std::int64_t used, const QString& longName) {
    writeFile(folder + u'/' + QString::number(used) + QStringLiteral(".size"), {});
    writeFile(folder + u'/' + longName + QStringLiteral(".name"), {});
    writeFile(folder + QStringLiteral("/K3W8D2QA.ver"), {});
}

// Refuses an existing folder, so a build cannot mix with an earlier archive. After a failed build
// the folder remains and has to be removed before the same name can be built again. Missing parent
// folders are made too.
void makeFolder(const QString& folder) {
    if (QFileInfo::exists(folder)) {
        fail(QStringLiteral("The folder exists already: ") + folder);
    }
    if (!QDir().mkpath(folder)) {
        fail(QStringLiteral("Cannot make the folder ") + folder);
    }
}

// The result of an archive about to be made in a new folder.
DemoResult newArchiveFolder(const QString& root, const QString& name) {
    DemoResult result;
    // With root /tmp and name DEMO, archivePath is /tmp/DEMO and folder is /tmp/DEMO.QBX; the
    // files go into the second.
    result.archivePath = root + u'/' + name;
    result.folder = result.archivePath + QStringLiteral(".QBX");
    makeFolder(result.folder);
    return result;
}

// One index field as the settings describe it. Its place in kFields counts: entry 0 describes the
// column Field1 and is written under keys ending in 0. Where a mask is given it is as long as the
// field, like the ten characters of ##.##.####.
struct FieldSpec {
    const char* name;
    int length;
    const char* mask;
    const char* maskChars;
    int attribute;
    bool mustExist;
    bool verifyDate;
};

// Customer, invoice date, invoice number, department, amount.
const FieldSpec kFields[5] = {
    {"Customer", 40, "", "", 1, true, false},
    {"Invoice date", 10, "##.##.####", "", 3, true, true},
    {"Invoice no.", 10, "R-########", "", 5, false, false},
    {"Department", 20, "", "", 9, false, false},
    {"Amount", 12, "#########.##", "", 0, false, false},
};

// Builds the index record stored inside a page file. Its values have to repeat what
// buildDemoArchive puts into the Search and Images rows, since the archive check reports a page
// whose record differs from its row. Scan day and change day are the same, matching the two equal
// dates in the Search row.
std::array<std::uint8_t, pages::kIndexRecordSize>
indexRecord(const std::array<QString, 5>& fields, std::int32_t connect, std::int16_t number,
            std::int32_t imageFile, std::int16_t side, std::int32_t day) {
    pages::ImageIndexData r;
    r.setIdentification(identification());
    for (int i = 0; i < 5; ++i) {
        r.setField(i, fields[static_cast<std::size_t>(i)]);
    }
    r.Connect = connect;
    r.ScanDay = day;
    r.ChangeDay = day;
    r.setUser(kUser);
    r.Number = number;
    r.ImageFile = imageFile;
    r.Side = side;
    return r.toBytes();
}

// The capture station's list of index fields: names and contents taking
// turns, each in double quotes, separated by commas (which the format
// cannot hold inside an item).
QString captureFields(const std::vector<std::pair<QString, QString>>& fields) {
    // The pair Customer and Miller, Sons becomes "Customer","Miller Sons". The copies are needed
    // because remove works in place and the pairs are const.
    QStringList items;
    for (const auto& [name, value] : fields) {
        items << u'"' + QString(name).remove(u',') + u'"'
              << u'"' + QString(value).remove(u',') + u'"';
    }
    return items.join(u',');
}

// A keyword's cell picture: its first letters on 64 rows of 80 pixels,
// 10 bytes a row, bit 1 black.
std::vector<std::uint8_t> cellPicture(const QString& text) {
    // Drawing text needs a running QGuiApplication for its fonts. Colour index 0 is white, so
    // fill(0) clears the picture before the frame and letters are drawn.
    QImage image(80, 64, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    image.fill(0);
    {
        // The inner block ends the painter before the pixels are read below.
        QPainter painter(&image);
        painter.setPen(Qt::black);
        painter.drawRect(1, 1, 77, 61);
        QFont font = painter.font();
        font.setPixelSize(26);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRect(2, 2, 76, 60), Qt::AlignCenter, text.left(3));
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(640);
    for (int y = 0; y < 64; ++y) {
        // Qt pads each scan line to a multiple of four bytes, so a row of 80 pixels takes 12. Only
        // the first 10 hold pixels; copying the image in one piece would shift every row after the
        // first. 64 rows of 10 give the 640 bytes reserved.
        const uchar* row = image.constScanLine(y);
        for (int b = 0; b < 10; ++b) {
            // Format_Mono: bit 1 is colour index 1, black.
            bytes.push_back(static_cast<std::uint8_t>(row[b]));
        }
    }
    return bytes;
}

void writeKeywords(const QString& folder, int count) {
    dao::Database db = createKeywordDatabase(fsPath(folder + QStringLiteral("/qbxdata.key")));
    dao::Recordset k = db.OpenRecordset("Keywords", dao::RecordsetType::Table);
    const QStringList& texts = DemoContent::keywordTexts();
    for (int i = 0; i < count; ++i) {
        // The prepared texts come first. Once they have run out, the name is made from the
        // position: index 24 gives "Topic 25".
        const QString text = i < texts.size()
                                 ? texts.at(i)
                                 : QStringLiteral("Topic %1").arg(i + 1, 2, 10, QLatin1Char('0'));
        // Every fifth keyword, at positions 5, 10 and so on, gets a picture and Type 1; the others
        // have Type 2 and no Graphic value.
        const bool picture = i % 5 == 4;
        k.AddNew();
        k.SetValue("Position", dao::Variant::longValue(i + 1));
        k.SetValue("Visible", true);
        k.SetValue("Type", dao::Variant::longValue(picture ? 1 : 2));
        if (picture) {
            k.SetValue("Graphic", dao::Variant::binary(cellPicture(text)));
        }
        k.SetValue("Text", services::toAnsi(text));
        k.SetValue("EntryDate", dao::Variant::date(vbrt::OleDayNumber(QDate(2015, 1, 1))));
        k.SetValue("EntryUser", services::toAnsi(kUser));
        k.SetValue("RevCount", dao::Variant::longValue(0));
        k.Update();
    }
    db.Close();
}

// Runs after the record loop, so its draws from content leave the records as they are, however
// many pages wait. The pages are written with a null index record, as they belong to no row yet.
// Three pages are 00000001.TIF to 00000003.TIF, and the counter then holds 4.
void writePostIndex(const QString& folder, const DemoOptions& o, DemoContent& content) {
    const QString post = folder + QStringLiteral("/POSTIDX");
    QDir().mkpath(post);
    for (int i = 1; i <= o.postIndexPages; ++i) {
        PageText text;
        text.heading = QStringLiteral("Incoming mail ") + QString::number(i);
        const QString customer = content.customer();
        text.lines = content.letter(customer, QStringLiteral("waiting"), content.amount());
        const QString path = post + u'/' + QStringLiteral("%1.TIF").arg(i, 8, 10, QLatin1Char('0'));
        if (writeTextPage(path, o.page, text, nullptr) != 1) {
            fail(QStringLiteral("Cannot write the post-index page ") + path);
        }
    }
    // The post-index counter lies in the archive folder, beside POSTIDX.
    writeCounter(folder + QStringLiteral("/qbxpost.cnt"), o.postIndexPages + 1);
}

// Copies up to 60 of the archive's records with their Images rows into a library beside it, for
// DEMO the folder DEMOLIB.QBL. The archive database has to be open still. Page files are not
// copied; the new rows keep the ImageFile numbers. The copied columns include Note, Memo and
// Cells, so the archive's schema needs level 1 or more and cells.
void writeLibrary(const QString& root, const DemoOptions& o, dao::Database& archive,
                  DemoResult& result) {
    result.libraryPath = root + u'/' + o.name + QStringLiteral("LIB");
    const QString folder = result.libraryPath + QStringLiteral(".QBL");
    makeFolder(folder);
    SchemaOptions schema = o.schema;
    schema.library = true;
    dao::Database db =
        createArchiveDatabase(fsPath(folder + QStringLiteral("/QBXGDATA.mdb")), schema);
    db.SetProperty("CELLSUSED", dao::DataType::Boolean, dao::Variant::boolean(true));
    db.SetProperty("RANGE", dao::DataType::Text, dao::Variant::text("1"));
    // The same name marks the copied rows and names the .cnf file written below. Its eight
    // characters just fill the Crypt column.
    const std::string crypt = services::toAnsi(kLibraryMember);
    // Rows are copied through recordsets: the two files are separate databases.
    dao::Recordset from = archive.OpenRecordset("SELECT * FROM Search ORDER BY Connect",
                                                dao::RecordsetType::Snapshot);
    dao::Recordset to = db.OpenRecordset("Search", dao::RecordsetType::Table);
    dao::Recordset pagesTo = db.OpenRecordset("Images", dao::RecordsetType::Table);
    db.BeginTrans();
    int copied = 0;
    while (!from.Eof() && copied < 60) {
        to.AddNew();
        for (const char* column :
             {"Field1", "Field2", "Field3", "Field4", "Field5", "Pages", "ScanDateTime", "UserName",
              "LastChangeDateTime", "Changer", "Changes", "Note", "Memo", "Cells"}) {
            to.SetValue(column, from.Value(column));
        }
        to.SetValue("DiskNumber", dao::Variant::longValue(1));
        to.SetValue("Crypt", crypt);
        // The library numbers its records itself, which is why Connect is not among the copied
        // columns. The new number goes into the copied Images rows, while the old one still
        // selects the pages in the archive.
        const std::int32_t connect = to.Value("Connect").toLong();
        to.Update();
        dao::Recordset pages = archive.OpenRecordset(
            "SELECT * FROM Images WHERE Connect = " +
                std::to_string(from.Value("Connect").toLong()) + " ORDER BY [Number]",
            dao::RecordsetType::Snapshot);
        while (!pages.Eof()) {
            pagesTo.AddNew();
            pagesTo.SetValue("Connect", dao::Variant::longValue(connect));
            pagesTo.SetValue("Number", pages.Value("Number"));
            pagesTo.SetValue("ImageFile", pages.Value("ImageFile"));
            pagesTo.SetValue("Crypt", crypt);
            pagesTo.Update();
            pages.MoveNext();
        }
        from.MoveNext();
        ++copied;
    }
    db.CommitTrans();
    db.Close();
    services::IniAccess& ini = services::iniAccess();
    const QString cnf = folder + u'/' + kLibraryMember + QStringLiteral(".cnf");
    ini.WriteValue(QStringLiteral("Settings"), QStringLiteral("Imported"), QStringLiteral("YES"),
                   cnf);
    ini.WriteValue(kSettings, QStringLiteral("Longname"), o.longName, cnf);
    // The member's settings repeat only name, length and attribute of each field, under the same
    // keys as in writeDemoIni; both take them from kFields, so the two descriptions agree.
    for (int i = 0; i < 5; ++i) {
        const QString n = QString::number(i);
        ini.WriteValue(kSettings, QStringLiteral("Name Field") + n, QLatin1String(kFields[i].name),
                       cnf);
        ini.WriteValue(kSettings, QStringLiteral("Length Field") + n,
                       QString::number(kFields[i].length), cnf);
        ini.WriteValue(kSettings, QStringLiteral("Attribut Field") + n,
                       QString::number(kFields[i].attribute), cnf);
    }
    ini.WriteValue(kSettings, QStringLiteral("Longname"), o.longName + QStringLiteral(" (library)"),
                   folder + QStringLiteral("/QBXDATA.INI"));
    if (o.keywords) {
        // The library's keyword list, as its members' records name them.
        writeKeywords(folder, o.keywordCount);
        ini.WriteValue(kSettings, QStringLiteral("Keywordlist"), QStringLiteral("qbxdata.key"),
                       folder + QStringLiteral("/QBXDATA.INI"));
    }
}

} // namespace

// Writes the settings for both kinds of archive. Used Size starts at 0 and is replaced once the
// page files exist, so a caller that adds pages has to write it again. The key is the label with
// the field's index, counted from 0, directly behind it: the invoice number's name stands under
// "Name Field2".
void writeDemoIni(const QString& iniPath, const QString& longName, const QString& maximumSize) {
    services::IniAccess& ini = services::iniAccess();
    for (int i = 0; i < 5; ++i) {
        const FieldSpec& f = kFields[i];
        const QString n = QString::number(i);
        ini.WriteValue(kSettings, QStringLiteral("Name Field") + n, QLatin1String(f.name), iniPath);
        ini.WriteValue(kSettings, QStringLiteral("MustExist Field") + n,
                       f.mustExist ? "TRUE" : "FALSE", iniPath);
        ini.WriteValue(kSettings, QStringLiteral("VerifyDate Field") + n,
                       f.verifyDate ? "TRUE" : "FALSE", iniPath);
        ini.WriteValue(kSettings, QStringLiteral("Mask Field") + n, QLatin1String(f.mask), iniPath);
        ini.WriteValue(kSettings, QStringLiteral("MaskChars Field") + n, QLatin1String(f.maskChars),
                       iniPath);
        ini.WriteValue(kSettings, QStringLiteral("Length Field") + n, QString::number(f.length),
                       iniPath);
        ini.WriteValue(kSettings, QStringLiteral("Attribut Field") + n,
                       QString::number(f.attribute), iniPath);
    }
    ini.WriteValue(kSettings, QStringLiteral("Maximum Size"), maximumSize, iniPath);
    ini.WriteValue(kSettings, QStringLiteral("Used Size"), QStringLiteral("0"), iniPath);
    ini.WriteValue(kSettings, QStringLiteral("Longname"), longName, iniPath);
    ini.WriteValue(kSettings, QStringLiteral("Keywordlist"), QStringLiteral("qbxdata.key"),
                   iniPath);
}

namespace {

// The words of a page's text (three letters or more, lower-cased) and how
// often each stands on it.
std::map<QString, int> wordCounts(const QStringList& lines) {
    // Everything but ASCII letters and digits parts words. "R-10000005" gives R, which is too
    // short to count, and 10000005; "12.03.2015" gives only 2015.
    static const QRegularExpression apart(QStringLiteral("[^A-Za-z0-9]+"));
    std::map<QString, int> counts;
    for (const QString& line : lines) {
        for (const QString& w : line.split(apart, Qt::SkipEmptyParts)) {
            if (w.size() >= 3) {
                counts[w.toLower()] += 1;
            }
        }
    }
    return counts;
}

// The word hits (OCRImages) of one page's text; new words get the next id.
void addWordHits(dao::Recordset& hits, std::map<QString, std::int32_t>& wordIds,
                 const QStringList& lines, std::int32_t connect, std::int16_t page) {
    for (const auto& [word, n] : wordCounts(lines)) {
        // emplace leaves a known word and its id untouched. The new id is computed from the size
        // before the insertion, so ids run 1, 2, 3 without gaps, provided the same map serves the
        // whole build.
        const auto [it, fresh] =
            wordIds.emplace(word, static_cast<std::int32_t>(wordIds.size() + 1));
        (void)fresh;
        // One row for each different word on the page: a word with id 7 that stands twice on page
        // 2 of record 5 gives Connect 7, Unique 5, ImageNumber 2 and Hits 2.
        hits.AddNew();
        hits.SetValue("Connect", dao::Variant::longValue(it->second));
        hits.SetValue("Unique", dao::Variant::longValue(connect));
        hits.SetValue("ImageNumber", dao::Variant::integer(page));
        hits.SetValue("Hits", dao::Variant::integer(static_cast<std::int16_t>(n)));
        hits.Update();
    }
}

// The word table (OCRSearch) of the words handed out.
void writeWordTable(dao::Database& db, const std::map<QString, std::int32_t>& wordIds) {
    // Has to run after the last page, when the map holds every word. The rows follow the map's
    // word order, so their ids need not rise from row to row.
    dao::Recordset words = db.OpenRecordset("OCRSearch", dao::RecordsetType::Table);
    for (const auto& [word, id] : wordIds) {
        words.AddNew();
        words.SetValue("Connect", dao::Variant::longValue(id));
        words.SetValue("Text", services::toAnsi(word));
        words.SetValue("Phonetic", services::toAnsi(phoneticKey(word)));
        words.Update();
    }
}

} // namespace

// Throws if the folder exists or a file cannot be written. The result counts the records and pages
// written and gives the used bytes; libraryPath is filled only when a library was asked for.
DemoResult buildDemoArchive(const DemoOptions& o) {
    DemoResult result = newArchiveFolder(o.root, o.name);
    const QString& folder = result.folder;
    const QString ini = folder + QStringLiteral("/QBXDATA.INI");
    writeDemoIni(ini, o.longName, o.maximumSize);
    {
        VerifyRecordSpec spec;
        spec.withPasswordField = !o.password.isEmpty();
        spec.password = services::toAnsi(o.password);
        spec.key = archive::kDefaultPasswordKey;
        spec.seed = o.seed;
        writeFile(folder + QStringLiteral("/verify.kv1"),
                  QByteArray::fromStdString(makeVerifyRecord(spec)));
    }
    if (o.keywords) {
        writeKeywords(folder, o.keywordCount);
    }

    DemoContent content(o.seed);
    dao::Database db =
        createArchiveDatabase(fsPath(folder + QStringLiteral("/QBXDATA.mdb")), o.schema);
    dao::Recordset search = db.OpenRecordset("Search", dao::RecordsetType::Table);
    dao::Recordset images = db.OpenRecordset("Images", dao::RecordsetType::Table);
    dao::Recordset hits;
    dao::Recordset capture;
    // Without their tables these recordsets stay unopened, so each later use of hits or capture
    // has to sit behind the same option.
    if (o.schema.fulltext) {
        hits = db.OpenRecordset("OCRImages", dao::RecordsetType::Table);
    }
    if (o.schema.ascent) {
        capture = db.OpenRecordset("Ascent", dao::RecordsetType::Table);
    }
    std::map<QString, std::int32_t> wordIds;
    // Page files are numbered through the whole archive, not per record. After 40 pages the
    // counter file written at the end holds 41, the next free number.
    std::int32_t nextImageFile = 1;
    db.BeginTrans();
    for (int r = 0; r < o.records; ++r) {
        const QString customer = content.customer();
        const QDate date = content.date();
        // Each record has its own block of seven numbers: record 2 lies between 10000014 and
        // 10000020. Invoice numbers thus rise with the records and do not repeat, as long as
        // below(7) stays under 7.
        const QString number = QStringLiteral("R-%1").arg(10000000 + r * 7 + content.below(7), 8,
                                                          10, QLatin1Char('0'));
        const QString department = content.department();
        const QString amount = content.amount();
        const std::array<QString, 5> fields{customer, date.toString(QStringLiteral("dd.MM.yyyy")),
                                            number, department, amount};
        // max keeps the bound at 1 when maxPages is 0 or negative, so a record still gets a page.
        const int pages = 1 + content.below(std::max(1, o.maxPages));
        // Zero switches colour off, and testing it first keeps the modulo from dividing by zero.
        // With 5, records 0, 5 and 10 are chosen, and of each only the last page is written in
        // colour.
        const bool colour = o.colourEvery > 0 && r % o.colourEvery == 0;
        // Three days after the invoice date at 9:00, since 0.375 of a day is nine hours. The
        // page's index record keeps only the whole day.
        const double scanDate = vbrt::OleDayNumber(date.addDays(3)) + 0.375;
        QString cells;
        if (o.schema.cells) {
            // Each number stands between @ signs: 3 and 7 give @3@7@, so looking for @3@ does not
            // find 13. With a count of 0 the text stays empty, without a lone @, and the page
            // files get no cell data.
            const int count = content.below(3);
            for (int c = 0; c < count; ++c) {
                cells += QString::number(1 + content.below(12)) + u'@';
            }
            if (!cells.isEmpty()) {
                cells.prepend(u'@');
            }
        }

        search.AddNew();
        for (int i = 0; i < 5; ++i) {
            search.SetValue("Field" + std::to_string(i + 1),
                            services::toAnsi(fields[static_cast<std::size_t>(i)]));
        }
        search.SetValue("Pages", dao::Variant::integer(static_cast<std::int16_t>(pages)));
        search.SetValue("ScanDateTime", dao::Variant::date(scanDate));
        search.SetValue("UserName", services::toAnsi(kUser));
        search.SetValue("LastChangeDateTime", dao::Variant::date(scanDate));
        search.SetValue("Changer", "");
        search.SetValue("Changes", dao::Variant::integer(0));
        // The marks in Note go by position: X stands first and M second, and blanks fill the rest
        // of its four characters.
        if (o.schema.level >= 1) {
            // Every twentieth record is hidden from guests, every seventh has a memo.
            search.SetValue("Note", r % 20 == 19 ? "X   " : (r % 7 == 3 ? " M  " : "    "));
            if (r % 7 == 3) {
                search.SetValue("Memo",
                                dao::Variant::memo("Called the customer about this invoice."));
            }
        }
        if (o.schema.cells) {
            search.SetValue("Cells", services::toAnsi(cells));
        }
        // The new row has its Connect from AddNew on. It has to be read before Update, after which
        // the recordset no longer stands on the new row.
        const std::int32_t connect = search.Value("Connect").toLong();
        search.Update();

        for (int p = 1; p <= pages; ++p) {
            const std::int32_t imageFile = nextImageFile++;
            // Odd pages get side 1 and even pages 2. Below level 3 the index record gets 0
            // instead, as the Images row then has no Side column.
            const std::int16_t side = static_cast<std::int16_t>(p % 2 == 1 ? 1 : 2);
            PageText text;
            text.heading = customer + QStringLiteral(" - ") + department;
            text.lines = content.letter(customer, number, amount);
            text.lines.prepend(
                QStringLiteral("Page %1 of %2, dated %3").arg(p).arg(pages).arg(fields[1]));
            const auto record =
                indexRecord(fields, connect, static_cast<std::int16_t>(p), imageFile,
                            o.schema.level >= 3 ? side : 0, static_cast<std::int32_t>(scanDate));
            const QString path = archive::Get_ImagePath(folder, imageFile);
            const bool colourPage = colour && p == pages;
            // The hue moves on by 37 degrees with each record, so record 10 has 370 - 360 = 10. As
            // 37 and 360 share no divisor, a hue comes back only after 360 records.
            const std::int16_t rc =
                colourPage
                    ? writeColourPage(path, o.page, text, QColor::fromHsv((r * 37) % 360, 60, 235),
                                      record.data())
                    : writeTextPage(path, o.page, text, record.data());
            // The page writers return 1 on success. The exception comes before CommitTrans, so the
            // rows are not committed, but page files written so far stay on disk.
            if (rc != 1) {
                fail(QStringLiteral("Cannot write the page file %1 (%2)").arg(path).arg(rc));
            }
            const std::string file = services::pathBytes(path);
            // The heading is left out here, and addWordHits below takes the same lines, so the
            // word hits agree with the text stored in the page. This has to follow the page
            // writer, as both KV calls update the file it has just made.
            const std::string ocr = services::toAnsi(text.lines.join(QStringLiteral("\r\n")));
            KVUpdateImageOCRText(file.c_str(), ocr.c_str(), static_cast<std::int32_t>(ocr.size()));
            if (!cells.isEmpty()) {
                KVUpdateImageCellData(file.c_str(), services::toAnsi(cells).c_str());
            }
            images.AddNew();
            images.SetValue("Connect", dao::Variant::longValue(connect));
            images.SetValue("Number", dao::Variant::integer(static_cast<std::int16_t>(p)));
            images.SetValue("ImageFile", dao::Variant::longValue(imageFile));
            if (o.schema.level >= 3) {
                images.SetValue("Side", dao::Variant::integer(side));
            }
            images.Update();
            ++result.pages;

            if (o.schema.fulltext) {
                addWordHits(hits, wordIds, text.lines, connect, static_cast<std::int16_t>(p));
            }
        }
        // Records 0, 3, 6 and so on get a capture row. It holds four of the five fields; the
        // department is left out.
        if (o.schema.ascent && r % 3 == 0) {
            capture.AddNew();
            capture.SetValue("Connect", dao::Variant::longValue(connect));
            capture.SetValue("DokuClass", "Invoice");
            capture.SetValue("IndexFields", services::toAnsi(captureFields({
                                                {QStringLiteral("Customer"), customer},
                                                {QStringLiteral("Invoice date"), fields[1]},
                                                {QStringLiteral("Invoice no."), number},
                                                {QStringLiteral("Amount"), amount},
                                            })));
            capture.Update();
        }
        ++result.records;
        // Called inside the open transaction: the records it counts are not committed yet.
        if (o.progress) {
            o.progress(r + 1, o.records);
        }
    }
    // Written in the same transaction as the hits, so word ids in OCRImages are not committed
    // without their words.
    if (o.schema.fulltext) {
        writeWordTable(db, wordIds);
    }
    db.CommitTrans();
    writeCounter(folder + QStringLiteral("/QBXDATA.CNT"), nextImageFile);
    if (o.postIndexPages > 0) {
        writePostIndex(folder, o, content);
    }
    // The library reads its rows from db, so it has to come before Close. Its folder lies in root,
    // outside the archive's folder, and does not count towards the used size.
    if (o.library) {
        writeLibrary(o.root, o, db, result);
    }
    db.Close();
    // Measured only now, when recognised text and cell data have gone into the page files. The
    // settings and the .size marker get the same number.
    result.usedBytes = pageBytes(folder);
    services::iniAccess().WriteValue(kSettings, QStringLiteral("Used Size"),
                                     QString::number(result.usedBytes), ini);
    writeMarkers(folder, result.usedBytes, o.longName);
    return result;
}

// Makes an archive for its number of records rather than for variety: each record has one page,
// and the records take turns at the shared page files. sharedPages has to be 1 or more as soon as
// there are records, because it is the divisor that picks the file.
DemoResult buildLargeArchive(const LargeOptions& o) {
    DemoResult result = newArchiveFolder(o.root, o.name);
    const QString& folder = result.folder;
    writeDemoIni(folder + QStringLiteral("/QBXDATA.INI"), QStringLiteral("Large archive"),
                 QString());
    writeFile(folder + QStringLiteral("/verify.kv1"),
              QByteArray::fromStdString(makeVerifyRecord({})));
    DemoContent content(99);
    // These pages are written without an index record, since one file stands for many records and
    // could not match all their rows.
    for (int i = 1; i <= o.sharedPages; ++i) {
        PageText text;
        text.heading = QStringLiteral("Shared page %1").arg(i);
        text.lines = content.letter(content.customer(), QStringLiteral("shared"), content.amount());
        if (writeTextPage(archive::Get_ImagePath(folder, i), o.page, text, nullptr) != 1) {
            fail(QStringLiteral("Cannot write a shared page"));
        }
    }
    SchemaOptions schema;
    schema.level = o.level;
    schema.cells = false;
    schema.fulltext = o.fulltext;
    schema.ascent = false;
    dao::Database db =
        createArchiveDatabase(fsPath(folder + QStringLiteral("/QBXDATA.mdb")), schema);
    dao::Recordset search = db.OpenRecordset("Search", dao::RecordsetType::Table);
    dao::Recordset images = db.OpenRecordset("Images", dao::RecordsetType::Table);
    dao::Recordset hits;
    if (o.fulltext) {
        hits = db.OpenRecordset("OCRImages", dao::RecordsetType::Table);
    }
    std::map<QString, std::int32_t> wordIds;
    // Committing in batches keeps a single transaction from growing with the archive. Progress is
    // reported only at these points: for 120,000 records at 50,000 and 100,000, while the last
    // 20,000 are committed after the loop.
    constexpr int kBatch = 50'000;
    db.BeginTrans();
    for (int r = 0; r < o.records; ++r) {
        const QDate date = content.date();
        const double day = vbrt::OleDayNumber(date);
        const QString customer = content.customer();
        // Counting up makes each number different, and it keeps to eight digits for up to 90
        // million records.
        const QString number = QStringLiteral("R-%1").arg(10000000 + r);
        const QString amount = content.amount();
        search.AddNew();
        search.SetValue("Field1", services::toAnsi(customer));
        search.SetValue("Field2", services::toAnsi(date.toString(QStringLiteral("dd.MM.yyyy"))));
        search.SetValue("Field3", services::toAnsi(number));
        search.SetValue("Field4", services::toAnsi(content.department()));
        search.SetValue("Field5", services::toAnsi(amount));
        search.SetValue("Pages", dao::Variant::integer(1));
        search.SetValue("ScanDateTime", dao::Variant::date(day));
        search.SetValue("UserName", services::toAnsi(kUser));
        search.SetValue("LastChangeDateTime", dao::Variant::date(day));
        search.SetValue("Changes", dao::Variant::integer(0));
        if (o.level >= 1) {
            search.SetValue("Note", "    ");
        }
        const std::int32_t connect = search.Value("Connect").toLong();
        search.Update();
        images.AddNew();
        images.SetValue("Connect", dao::Variant::longValue(connect));
        images.SetValue("Number", dao::Variant::integer(1));
        // With 10 shared pages, r = 0 gives file 1, r = 9 gives file 10 and r = 10 gives file 1
        // again, which are the numbers written by the loop above.
        images.SetValue("ImageFile", dao::Variant::longValue(1 + r % o.sharedPages));
        images.Update();
        if (o.fulltext) {
            // The page's recognised text: the record's letter.
            addWordHits(hits, wordIds, content.letter(customer, number, amount), connect, 1);
        }
        ++result.records;
        // Counts Images rows, not files, so it equals the number of records, while the used size
        // covers just the shared files.
        ++result.pages;
        if ((r + 1) % kBatch == 0) {
            db.CommitTrans();
            // A new transaction starts even when this was the last record, because the CommitTrans
            // after the loop needs an open one.
            db.BeginTrans();
            if (o.progress) {
                o.progress(r + 1, o.records);
            }
        }
    }
    // New words can turn up until the last record, so the word table waits for the end of the loop
    // and is committed with the last batch.
    if (o.fulltext) {
        writeWordTable(db, wordIds);
    }
    db.CommitTrans();
    db.Close();
    result.usedBytes = pageBytes(folder);
    services::iniAccess().WriteValue(kSettings, QStringLiteral("Used Size"),
                                     QString::number(result.usedBytes),
                                     folder + QStringLiteral("/QBXDATA.INI"));
    writeMarkers(folder, result.usedBytes, QStringLiteral("Large archive"));
    return result;
}

} // namespace tvx::demo
