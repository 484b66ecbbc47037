// Moving a page within a record: page rows, full-text hits and page files
// follow in one transaction; invalid answers and refusals change nothing.

#include "testsupport/StoreTest.h"

#include "archive/location/PagePaths.h"
#include "services/state/ProgramState.h"

#include <QDir>

namespace tvx::test {
namespace {

class MoveImageTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        demo::DemoOptions o = smallOptions();
        o.maxPages = 6;
        archive_ = makeArchive(o);
        db_ = archive_.folder + "/QBXDATA.mdb";
        const QStringList best =
            sqlite(db_, "SELECT Connect, Pages FROM Search ORDER BY Pages DESC, Connect LIMIT 1")
                .split('|');
        connect_ = best.at(0).toInt();
        pages_ = best.at(1).toInt();
        ASSERT_GE(pages_, 4);
        services::programState().UserLevel = 70;
        ASSERT_EQ(open(archive_.archivePath), 1);
        store_->ShownConnect = connect_;
        store_->ShownPages = static_cast<std::int16_t>(pages_);
        store_->m_AktImage = 3;
        store_->Hooks.archiveCommand = [this](std::int16_t c) { commands_ << c; };
        files_ = order();
    }
    // Page files in page order.
    QStringList order() const {
        return sqlite(db_,
                      QStringLiteral(
                          "SELECT group_concat(ImageFile) FROM (SELECT ImageFile FROM Images WHERE "
                          "Connect = %1 ORDER BY Number)")
                          .arg(connect_))
            .split(',');
    }
    QString hits() const {
        return sqlite(
            db_,
            QStringLiteral(
                "SELECT group_concat(ImageNumber || ':' || Connect) FROM (SELECT * FROM OCRImages "
                "WHERE [Unique] = %1 ORDER BY Connect, ImageNumber)")
                .arg(connect_));
    }
    int pageNumberInFile(const QString& imageFile) const {
        pages::ImageIndexData r;
        EXPECT_EQ(
            pages::readPageIndex(archive::Get_ImagePath(archive_.folder, imageFile.toInt()), r), 1);
        return r.Number;
    }

    demo::DemoResult archive_;
    QString db_;
    int connect_ = 0;
    int pages_ = 0;
    QStringList files_;
    QList<std::int16_t> commands_;
};

TEST_F(MoveImageTest, PagesShiftRowsHitsAndFilesFollow) {
    // The full-text hits of each page, keyed by the page file they belong to.
    const QString before = hits();
    const QString marker = QDir(archive_.folder).entryList({"*.ver"}).join(",");
    store_->Move_Image(2, 4);
    QStringList expected = files_;
    expected.move(1, 3);
    EXPECT_EQ(order(), expected);
    for (int i = 0; i < pages_; ++i) {
        EXPECT_EQ(pageNumberInFile(expected[i]), i + 1);
    }
    EXPECT_NE(hits(), before);
    EXPECT_EQ(sqlite(db_, QStringLiteral("SELECT count(*) FROM Images WHERE Number < 1")), "0");
    EXPECT_NE(QDir(archive_.folder).entryList({"*.ver"}).join(","), marker);
    EXPECT_EQ(services::programState().ClickedThumbnail, 4);
    EXPECT_EQ(commands_, QList<std::int16_t>{9});
    // Back again: everything as it was, the hits included.
    services::programState().ThumbnailsShown = true;
    store_->Move_Image(4, 2);
    EXPECT_EQ(order(), files_);
    EXPECT_EQ(hits(), before);
    EXPECT_EQ(commands_, (QList<std::int16_t>{9, 7, 9}));
    // First to last and last to first.
    store_->Move_Image(1, static_cast<std::int16_t>(pages_));
    expected = files_;
    expected.move(0, pages_ - 1);
    EXPECT_EQ(order(), expected);
    store_->Move_Image(static_cast<std::int16_t>(pages_), 1);
    EXPECT_EQ(order(), files_);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join("|").toStdString();
}

TEST_F(MoveImageTest, TheTypedPositionIsReadAsANumberRoundedToEven) {
    struct Case {
        const char* typed;
        bool moves;
        int to;
    };
    // The shown page is 3.
    for (Case c : {Case{"", false, 0}, Case{"0", false, 0}, Case{"abc", false, 0},
                   Case{"3", false, 0}, Case{"3.4", false, 0}, Case{"99", false, 0},
                   Case{"2.5", true, 2}, Case{"  1  ", true, 1}}) {
        messages_.clear();
        store_->Hooks.inputBox = [&](const QString& prompt, const QString& title) {
            EXPECT_EQ(prompt, QStringLiteral(" 13110 (1-%1)").arg(pages_));
            EXPECT_EQ(title, " 13109");
            return QString::fromLatin1(c.typed);
        };
        store_->Move_Image(0, 0);
        if (c.moves) {
            QStringList expected = files_;
            expected.move(2, c.to - 1);
            EXPECT_EQ(order(), expected) << c.typed;
            store_->Move_Image(static_cast<std::int16_t>(c.to), 3); // put it back
        } else {
            EXPECT_EQ(order(), files_) << c.typed;
            EXPECT_EQ(messagesWith(12294), QString(c.typed).isEmpty() ? 0 : 1) << c.typed;
        }
    }
}

TEST_F(MoveImageTest, GuestsAndReadOnlyArchivesCannotMovePages) {
    services::programState().UserLevel = 60;
    store_->Move_Image(2, 4);
    EXPECT_EQ(order(), files_);
    services::programState().UserLevel = 90;
    store_->ReadOnlyArchive = true;
    store_->Move_Image(2, 4);
    EXPECT_EQ(order(), files_);
    EXPECT_EQ(messages_.size(), 2);
}

} // namespace
} // namespace tvx::test
