// A record's memo with the memo mark of its note, and the capture data
// stored with a document.

#include "archive/records/CaptureData.h"
#include "archive/records/RecordMemo.h"
#include "testsupport/StoreTest.h"
#include "testsupport/StoreTweaks.h"

#include "services/state/ProgramState.h"

#include "tools/demo-archive/ArchiveSchema.h"

#include "platform/dao/Database.h"

#include <QFile>

namespace tvx::test {
namespace {

using archive::CaptureField;

// Each test starts from a newly made and opened demo archive. Saves go through the store, while
// results are read back from the database file by path, so a test sees what was written and not
// what the store holds in memory.
class MemoTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        archive_ = makeArchive();
        db_ = archive_.folder + "/QBXDATA.mdb";
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // against a store that did not open.
        ASSERT_EQ(open(archive_.archivePath), 1);
        // 61 is one above the level that NoMemoIsWrittenByAGuestOrIntoAReadOnlyArchive expects to
        // be refused, so the saving tests run just over the limit.
        services::programState().UserLevel = 61;
    }
    archive::MemoOutcome save(std::int32_t connect, const QString& text) {
        return archive::Save_Memo(*store_, store_->database(), connect, text);
    }
    // quote() turns each value into an SQL literal: a null reads NULL, an empty text '' and four
    // blanks '    '. Without it these could not be told apart. The two columns come back joined by
    // a bar.
    QString row(std::int32_t connect) const {
        return sqlite(db_, QStringLiteral("SELECT quote(Memo), quote(Note) FROM Search WHERE "
                                          "Connect = %1")
                               .arg(connect));
    }
    demo::DemoResult archive_;
    QString db_;
};

// The note is filled up to four characters and only its second one is changed: M with a memo,
// blank without. The note "X" with the memo "Called" becomes "X   " and then "XM  ". A null or
// empty note counts as four blanks.
TEST(MemoMark, TheSecondCharacterOfTheNoteFollowsTheMemo) {
    struct Case {
        std::optional<std::string> note;
        const char* memo;
        const char* expected;
    };
    // Both directions are covered: the mark is set where it was missing, and in "XM  " it is taken
    // away again while the X stays. A leading line break does not hide the text after it.
    for (const Case& c : {
             Case{std::nullopt, "Called", " M  "},
             Case{std::nullopt, "", "    "},
             Case{std::string(), "x", " M  "},
             Case{std::string("X"), "Called", "XM  "},
             Case{std::string("X"), "", "X   "},
             Case{std::string("XM  "), "   ", "X   "}, // blanks only count as no memo
             Case{std::string("X   "), "\r\nText", "XM  "},
         }) {
        EXPECT_EQ(archive::noteWithMemoMark(c.note, QString::fromLatin1(c.memo)), c.expected)
            << c.note.value_or("(null)") << " / " << c.memo;
    }
    // Only the leading blanks go; the two at the end stay. A null value is shown as an empty text.
    EXPECT_EQ(archive::memoShown(dao::Variant::memo("   Text  ")), "Text  ");
    EXPECT_EQ(archive::memoShown(dao::Variant()), "");
}

TEST_F(MemoTest, TheMemoAndItsMarkAreWrittenToTheRecordThatStillExists) {
    sqlite(db_, ""); // the file is there
    // With a null note the mark has to be built from nothing, so ' M  ' below cannot come from
    // text that was there before.
    store_->database().Execute("UPDATE Search SET Note = NULL WHERE Connect = 2");
    archive::MemoOutcome out = save(2, QStringLiteral("Called the customer.\r\nPaid äöü."));
    ASSERT_EQ(out.status, archive::MemoStatus::Saved);
    EXPECT_EQ(row(2), "'Called the customer.\r\nPaid äöü.'|' M  '");
    // An empty memo is stored as an empty text, not as null, and the M goes. The note keeps its
    // four blanks and does not return to null.
    out = save(2, QString());
    ASSERT_EQ(out.status, archive::MemoStatus::Saved);
    EXPECT_EQ(row(2), "''|'    '");

    // A record deleted meanwhile (another workstation) gets nothing.
    store_->database().Execute("DELETE FROM Search WHERE Connect = 3");
    // The save must notice that the row is gone, answer Gone with notice 92 once, and not insert
    // the record again; the count of 0 below checks the last point.
    out = save(3, QStringLiteral("late"));
    EXPECT_EQ(out.status, archive::MemoStatus::Gone);
    EXPECT_EQ(noticesWith(out.notices, 92), 1);
    EXPECT_EQ(sqlite(db_, "SELECT count(*) FROM Search WHERE Connect = 3"), "0");
}

TEST_F(MemoTest, NoMemoIsWrittenByAGuestOrIntoAReadOnlyArchive) {
    // Taken before both attempts, so the comparison at the end covers the guest's save and the
    // read-only one together.
    const QString before = row(4);
    services::programState().UserLevel = 60;
    EXPECT_EQ(save(4, QStringLiteral("guest")).status, archive::MemoStatus::Refused);
    // The level is raised well over the limit first, which leaves the read-only archive as the
    // only reason for the second refusal.
    services::programState().UserLevel = 90;
    tvx::test::StoreTweaks::setReadOnly(*store_, true);
    const archive::MemoOutcome out = save(4, QStringLiteral("read-only"));
    EXPECT_EQ(out.status, archive::MemoStatus::Refused);
    EXPECT_EQ(noticesWith(out.notices, 12953), 1);
    EXPECT_EQ(row(4), before);
}

TEST(CaptureFields, IndexFieldsAreNamesAndContentsTakingTurns) {
    struct Case {
        const char* text;
        std::vector<CaptureField> expected;
    };
    // The expected values fit cutting at each comma and dropping the first and last character of
    // each piece. For "1,50" the first piece is a quote and 1, which leaves nothing; the second is
    // 50 and a quote, which leaves 0. A last name without contents gets empty ones, and an empty
    // text still gives one empty field.
    const std::vector<Case> cases = {
        {R"("Invoice","4711")", {{true, "Invoice", "4711"}}},
        {R"("A","1","B","2")", {{true, "A", "1"}, {true, "B", "2"}}},
        {R"("Odd")", {{true, "Odd", ""}}},
        // No escape: the comma splits the contents, and the rest reads on.
        {R"("Total","1,50")", {{true, "Total", ""}, {true, "0", ""}}},
        {R"("",x)", {{true, "", ""}}},
        {"", {{true, "", ""}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(archive::parseCaptureFields(QString::fromUtf8(c.text)), c.expected) << c.text;
    }
    std::vector<CaptureField> fields = {
        {true, "Invoice", "4711"}, {false, "Date", "01.02.2015"}, {true, "Amount", "12.50"}};
    // The flag of each field decides here: Date is false and is left out. Name and contents are
    // parted by a tab, and each line ends with CR LF.
    EXPECT_EQ(archive::captureClipboardText(fields), "Invoice\t4711\r\nAmount\t12.50\r\n");
    EXPECT_EQ(archive::captureExportLine(fields, {true, false, true}), "\"4711\",\"12.50\"\r\n");
    // The export goes by the marks passed in, not by the flags: Date is written although its flag
    // is false. Marks match fields by position, and a field beyond the end of the list counts as
    // not marked, as Amount does here.
    EXPECT_EQ(archive::captureExportLine(fields, {false, true}), "\"01.02.2015\"\r\n");
}

class CaptureDataTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        archive_ = makeArchive();
        path_ = archive_.folder + "/QBXDATA.mdb";
        ASSERT_EQ(open(archive_.archivePath), 1);
    }
    demo::DemoResult archive_;
    QString path_;
};

TEST_F(CaptureDataTest, ARecordShowsItsOwnRowAndTheExportKeepsTheHitListOrder) {
    dao::Database& db = store_->database();
    // Demo records 1, 4 and 7 (every third) carry capture rows.
    const auto fields = archive::readCaptureFields(db, 4);
    ASSERT_TRUE(fields);
    // Fatal, because at(3) below needs the fourth field.
    ASSERT_EQ(fields->size(), 4u);
    EXPECT_EQ(fields->at(0).name, "Customer");
    EXPECT_EQ(fields->at(3).name, "Amount");
    EXPECT_FALSE(archive::readCaptureFields(db, 2));

    const QString file = folder() + "/capture.txt";
    // Picks the first and fourth of the four fields, Customer and Amount.
    const std::vector<bool> marks = {true, false, false, true};
    const archive::CaptureExportOutcome out =
        archive::exportCaptureData(db,
                                   db.OpenRecordset("SELECT * FROM Search ORDER BY Connect DESC",
                                                    dao::RecordsetType::Snapshot),
                                   marks, false, file);
    ASSERT_TRUE(out.written);
    // The recordset has a row for each record, but those without capture data add no line. Sorted
    // downwards, the lines belong to records 7, 4 and 1.
    EXPECT_EQ(out.lines, 3);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(f.readAll()).split("\r\n");
    // Each line ends with CR LF, so splitting three lines gives a fourth, empty part.
    ASSERT_EQ(lines.size(), 4);
    // Record 4 is the middle line. Its expected text loses the two end-of-line characters that the
    // split has already removed.
    EXPECT_EQ(lines[1], archive::captureExportLine(*fields, marks).chopped(2));
    EXPECT_TRUE(lines[3].isEmpty());

    // Split copies the row (without the member folder), delete takes it.
    archive::Split_Ascent(db, 4, 500);
    EXPECT_EQ(archive::readCaptureFields(db, 500), fields);
    archive::Split_Ascent(db, 2, 501); // no row: nothing added
    EXPECT_FALSE(archive::readCaptureFields(db, 501));
    // The copy is deleted by its own number; the row of record 4, from which it was made, has to
    // survive.
    archive::Delete_Ascent(db, 500);
    EXPECT_FALSE(archive::readCaptureFields(db, 500));
    EXPECT_TRUE(archive::readCaptureFields(db, 4));
}

TEST_F(CaptureDataTest, InALibraryEachMemberFolderHasItsOwnRowForOneConnect) {
    demo::SchemaOptions schema;
    schema.library = true;
    dao::Database db = demo::createArchiveDatabase(folderBytes() + "/library.mdb", schema);
    dao::Recordset capture = db.OpenRecordset("Ascent", dao::RecordsetType::Table);
    for (const auto& [crypt, who] :
         {std::pair{"AAAA", "\"Who\",\"Anna\""}, std::pair{"BBBB", "\"Who\",\"Bert\""}}) {
        capture.AddNew();
        // Both rows get Connect 1 and differ by Crypt, so a lookup by Connect alone could not tell
        // them apart.
        capture.SetValue("Connect", dao::Variant::longValue(1));
        capture.SetValue("Crypt", crypt);
        capture.SetValue("DokuClass", "Invoice");
        capture.SetValue("IndexFields", dao::Variant::memo(who));
        capture.Update();
    }
    dao::Recordset search = db.OpenRecordset("Search", dao::RecordsetType::Table);
    // Record 1 of the library is member BBBB's; member AAAA's record 1 is
    // not in it, while its capture row is.
    for (const char* crypt : {"BBBB", "AAAA"}) {
        // Connect is not set, so the order of adding matters: BBBB has to come first to become
        // record 1.
        search.AddNew();
        search.SetValue("Crypt", crypt);
        search.Update();
    }
    EXPECT_EQ(archive::readCaptureFields(db, 1, QStringLiteral("BBBB"))->at(0).value, "Bert");
    EXPECT_EQ(archive::readCaptureFields(db, 1, QStringLiteral("AAAA"))->at(0).value, "Anna");
    EXPECT_FALSE(archive::readCaptureFields(db, 1, QStringLiteral("CCCC")));

    const QString file = folder() + "/library.txt";
    const archive::CaptureExportOutcome out = archive::exportCaptureData(
        db, db.OpenRecordset("SELECT * FROM Search", dao::RecordsetType::Snapshot), {true}, true,
        file);
    ASSERT_TRUE(out.written);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The hit list pairs record 1 with BBBB, which finds Bert. The second record belongs to AAAA,
    // but that member's capture row has Connect 1 and does not match. A search by Connect alone
    // could have brought in Anna.
    EXPECT_EQ(f.readAll(), QByteArray("\"Bert\"\r\n"));

    // Deleting needs the member folder as well, or Bert's row with the same Connect would be at
    // risk.
    archive::Delete_Ascent(db, 1, QStringLiteral("AAAA"));
    EXPECT_FALSE(archive::readCaptureFields(db, 1, QStringLiteral("AAAA")));
    EXPECT_TRUE(archive::readCaptureFields(db, 1, QStringLiteral("BBBB")));
}

TEST_F(CaptureDataTest, AnExportThatCannotBeWrittenLeavesNoFileBehind) {
    // The parent folder does not exist, so the file cannot be created. The outcome has to say so
    // with one notice.
    const QString file = folder() + "/no-such-folder/capture.txt";
    const archive::CaptureExportOutcome out = archive::exportCaptureData(
        store_->database(),
        store_->database().OpenRecordset("SELECT * FROM Search", dao::RecordsetType::Snapshot),
        {true}, false, file);
    EXPECT_FALSE(out.written);
    EXPECT_EQ(out.notices.size(), 1u);
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
} // namespace tvx::test
