// Archive command 48 on the open archive: the annotations are saved, the
// viewer's changed flag and the thumbnail's mark follow, and a refusal is
// shown with the flag left set.

#include "windows/archive/AnnotationsCommand.h"
#include "archive/location/PagePaths.h"
#include "archive/store/ArchiveStore.h"
#include "archive/store/StoreSupport.h"
#include "imaging/include/kvscan.h"
#include "pages/AnnotationsHandOver.h"
#include "services/state/ProgramState.h"
#include "testsupport/StoreTest.h"
#include "testsupport/StoreTweaks.h"

#include "platform/bstr/BStr.h"

#include <QDir>

namespace tvx::test {
namespace {

// Runs the save command against a real archive on disk and checks every place the annotations can
// end up. SetUp opens the archive, keeps its first record's pages in rows_ and makes an image
// slot; save() then writes the slot's annotations for page 1. Results come back two ways: the
// views_ callbacks record into changed_ and marks_, while the tests read the database row and the
// page file directly. rows_ must stay on its first row, because pageFileBlock() takes the file
// from the current row.
class AnnotationsCommandTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        boxesAllowed_ = true;
        services::programState().UserLevel = 70;
        archive_ = makeArchive();
        services::programState().ArchivePath = archive_.archivePath;
        ASSERT_EQ(open(archive_.archivePath), 1);
        rows_ = store_->database().OpenRecordset(
            "SELECT * FROM Images WHERE Connect = 1 ORDER BY Number");
        slot_ = KVCreateImage(nullptr, 100, 100, 100, 100, nullptr, 0);
        ASSERT_GT(slot_, 0);
        views_.setAnnotationsChanged = [this](bool v) { changed_ = v; };
        // Each call is kept as "position:has". The position counts from 0 and the flag prints as 1
        // or 0, so a mark set on page 1 reads "0:1".
        views_.markThumbnail = [this](int position, bool has) {
            marks_ << QStringLiteral("%1:%2").arg(position).arg(has);
        };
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
        // The length 10 is given because the header holds zero bytes, at which a plain C string
        // would end. "ANNO" is a literal of its own because its A is a hex digit and would
        // otherwise be read into the \x00 escape.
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
    windows::AnnotationViews views_;
    // Page 1 of record 1, the first of rows_.
    bool save() {
        return windows::Save_Annotations(*store_, slot_, store_->database(), 1, 1, views_);
    }
    // Starts set, so a save that reports nothing leaves it true.
    bool changed_ = true;
    QStringList marks_;
};

TEST_F(AnnotationsCommandTest, SavedAnnotationsGoToTheRowThenThePageFile) {
    const std::string b = block();
    ASSERT_EQ(KVSetAnnotations(slot_, b.data()), 1);
    // Only the names of the .ver files are compared, so the save must change a name, not just a
    // file's content.
    const QString marker = QDir(archive_.folder).entryList({"*.ver"}).join(",");
    services::programState().ThumbnailsShown = true;
    ASSERT_TRUE(save());
    EXPECT_FALSE(changed_);
    EXPECT_EQ(marks_, QStringList{"0:1"});
    EXPECT_NE(QDir(archive_.folder).entryList({"*.ver"}).join(","), marker);
    // hex() brings the binary column through the text output; the zero bytes in the block would
    // not survive it otherwise.
    const std::string stored =
        sqlite(archive_.folder + "/QBXDATA.mdb",
               "SELECT hex(Annotations) FROM Images WHERE Connect = 1 AND Number = 1")
            .toStdString();
    EXPECT_EQ(QByteArray::fromHex(QByteArray::fromStdString(stored)).toStdString(), b);
    EXPECT_EQ(pageFileBlock(), b);

    // Shown again: the slot gets the row's block.
    KVSetAnnotations(slot_, nullptr);
    // The recordset was read before the save and has to be run again to see the new column value.
    rows_.Requery();
    pages::Set_Annotations(slot_, rows_.Value("Annotations"));
    BStrPtr back(KVGetAnnotations(slot_));
    EXPECT_EQ(bstrBytes(back.get()), b);

    // The last annotation deleted: the column empties, the mark goes.
    KVSetAnnotations(slot_, nullptr);
    changed_ = true;
    ASSERT_TRUE(save());
    // marks_ still holds "0:1" from the first save, so only the last entry counts.
    EXPECT_EQ(marks_.last(), "0:0");
    rows_.Requery();
    pages::Set_Annotations(slot_, rows_.Value("Annotations"));
    EXPECT_EQ(KVGetAnnotations2(slot_, nullptr, 0), 0);
    EXPECT_NE(pageFileBlock(), b); // the page file no longer shows the old block
}

TEST_F(AnnotationsCommandTest, AReadOnlyArchiveKeepsTheChangeFlagAndWritesNothing) {
    const std::string b = block();
    KVSetAnnotations(slot_, b.data());
    // The block and the marker are taken before the save, as the comparisons below need the
    // untouched state.
    const std::string before = pageFileBlock();
    const QString marker = QDir(archive_.folder).entryList({"*.ver"}).join(",");
    tvx::test::StoreTweaks::setReadOnly(*store_, true);
    EXPECT_FALSE(save());
    EXPECT_EQ(messagesWith(12953), 1);
    EXPECT_TRUE(changed_);
    EXPECT_EQ(pageFileBlock(), before);
    EXPECT_EQ(QDir(archive_.folder).entryList({"*.ver"}).join(","), marker);
}

} // namespace
} // namespace tvx::test
