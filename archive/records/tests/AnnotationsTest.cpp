// Saving annotations: the slot's block goes to the page row, then to the
// page file; refusals and failed rows write nothing.

#include "archive/location/PagePaths.h"
#include "archive/records/SaveAnnotations.h"
#include "archive/store/ArchiveStore.h"
#include "archive/store/StoreSupport.h"
#include "imaging/include/kvscan.h"
#include "pages/AnnotationsHandOver.h"
#include "services/state/ProgramState.h"
#include "testsupport/StoreTest.h"
#include "testsupport/StoreTweaks.h"

#include "platform/bstr/BStr.h"

#include <QDir>
#include <QRegularExpression>

namespace tvx::test {
namespace {

class AnnotationsTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        services::programState().UserLevel = 70;
        archive_ = makeArchive();
        ASSERT_EQ(open(archive_.archivePath), 1);
        rows_ = store_->database().OpenRecordset(
            "SELECT * FROM Images WHERE Connect = 1 ORDER BY Number");
        slot_ = KVCreateImage(nullptr, 100, 100, 100, 100, nullptr, 0);
        ASSERT_GT(slot_, 0);
    }
    void TearDown() override {
        KVUnloadImage(slot_);
        rows_.Close();
        StoreTest::TearDown();
    }
    // A block with one rectangle.
    static std::string block() {
        std::string entry(12, '\0');
        entry[0] = 12;
        entry[2] = 1;
        entry[4] = 10;
        entry[6] = 10;
        entry[8] = 50;
        entry[10] = 50;
        // The length 10 is given because the text contains zero bytes; without it the string would
        // end after its first byte. The literal is split before ANNO because a hex escape swallows
        // the hex digits that follow it, and A is one.
        std::string h("\x16\x00"
                      "ANNO"
                      "\x01\x00\x01\x00",
                      10);
        return h + entry;
    }
    std::string pageFileBlock() {
        const QString path =
            archive::Get_ImagePath(archive_.folder, archive::longOf(rows_.Value("ImageFile")));
        BStrPtr held(KVGetImageAnnoData(path.toStdString().c_str()));
        return bstrBytes(held.get());
    }
    demo::DemoResult archive_;
    dao::Recordset rows_;
    std::int16_t slot_ = 0;
    // Page 1 of record 1, the first of rows_.
    archive::AnnotationsOutcome save() {
        return archive::Save_Annotations(*store_, slot_, store_->database(), 1, 1);
    }
};

TEST_F(AnnotationsTest, SavedAnnotationsGoToTheRowThenThePageFile) {
    const std::string b = block();
    ASSERT_EQ(KVSetAnnotations(slot_, b.data()), 1);
    // The marker is compared by file name, so a save counts as announced once the list of *.ver
    // names differs.
    const QString marker = QDir(archive_.folder).entryList({"*.ver"}).join(",");
    const archive::AnnotationsOutcome saved = save();
    ASSERT_TRUE(saved.saved);
    EXPECT_TRUE(saved.hasAnnotations);
    EXPECT_TRUE(saved.notices.empty());
    EXPECT_NE(QDir(archive_.folder).entryList({"*.ver"}).join(","), marker);
    // The block contains zero bytes, so the column is read through hex() and turned back for a
    // comparison byte by byte.
    const std::string stored =
        sqlite(archive_.folder + "/QBXDATA.mdb",
               "SELECT hex(Annotations) FROM Images WHERE Connect = 1 AND Number = 1")
            .toStdString();
    EXPECT_EQ(QByteArray::fromHex(QByteArray::fromStdString(stored)).toStdString(), b);
    EXPECT_EQ(pageFileBlock(), b);

    // Shown again: the slot gets the row's block.
    KVSetAnnotations(slot_, nullptr);
    // rows_ was read before the save and has to be queried again. The slot was emptied first, so a
    // block found in it now can only come from the row.
    rows_.Requery();
    pages::Set_Annotations(slot_, rows_.Value("Annotations"));
    BStrPtr back(KVGetAnnotations(slot_));
    EXPECT_EQ(bstrBytes(back.get()), b);

    // The last annotation deleted: the column empties, the mark goes.
    KVSetAnnotations(slot_, nullptr);
    const archive::AnnotationsOutcome emptied = save();
    ASSERT_TRUE(emptied.saved);
    EXPECT_FALSE(emptied.hasAnnotations);
    rows_.Requery();
    pages::Set_Annotations(slot_, rows_.Value("Annotations"));
    // The slot was already empty, so this shows that an emptied column does not bring the old
    // block back.
    EXPECT_EQ(KVGetAnnotations2(slot_, nullptr, 0), 0);
    EXPECT_NE(pageFileBlock(), b); // the page file no longer shows the old block
}

TEST_F(AnnotationsTest, AReadOnlyArchiveKeepsTheChangeFlagAndWritesNothing) {
    const std::string b = block();
    KVSetAnnotations(slot_, b.data());
    const std::string before = pageFileBlock();
    const QString marker = QDir(archive_.folder).entryList({"*.ver"}).join(",");
    // The switch comes after the block is set and the earlier state is noted, so the save is the
    // one step that runs read-only.
    tvx::test::StoreTweaks::setReadOnly(*store_, true);
    const archive::AnnotationsOutcome refused = save();
    EXPECT_FALSE(refused.saved);
    ASSERT_EQ(refused.notices.size(), 1u);
    EXPECT_EQ(noticesWith(refused.notices, 12953), 1);
    EXPECT_EQ(pageFileBlock(), before);
    EXPECT_EQ(QDir(archive_.folder).entryList({"*.ver"}).join(","), marker);
}

TEST_F(AnnotationsTest, ARowThatCannotBeSavedIsReportedAndThePageFileIsLeftAlone) {
    const std::string b = block();
    KVSetAnnotations(slot_, b.data());
    const std::string before = pageFileBlock();
    // The lock below is released only after save() returns, in this same thread, so waiting longer
    // could not help; the short timeout just ends the wait early.
    store_->database().SetBusyTimeout(10);
    // Another workstation holds the table while the row is written.
    dao::Database second = dao::Database::Open(store_->database().Name());
    second.BeginTrans();
    // Setting the column to itself alters no value but takes the write lock, and it touches record
    // 2, not the row being saved.
    second.Execute("UPDATE Images SET ImageFile = ImageFile WHERE Connect = 2");
    const archive::AnnotationsOutcome failed = save();
    EXPECT_FALSE(failed.saved);
    second.Rollback();
    // Counts the notices that begin with an error number from 3000 to 3999; the exact number is
    // left open.
    EXPECT_EQ(textsOf(failed.notices)
                  .filter(QRegularExpression(QStringLiteral("^Error \\(3\\d{3}\\): ")))
                  .size(),
              1);
    EXPECT_EQ(pageFileBlock(), before);
    // length() of a Null is Null and not 0, so a column left untouched is told apart from one that
    // was saved empty.
    EXPECT_EQ(sqlite(archive_.folder + "/QBXDATA.mdb",
                     "SELECT length(Annotations) FROM Images WHERE Connect = 1 AND Number = 1"),
              "");
}

} // namespace
} // namespace tvx::test
