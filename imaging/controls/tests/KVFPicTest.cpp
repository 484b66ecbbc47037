// The thumbnail list driven as a user drives it: real page files below an
// archive folder, clicks and drags with QTest, events seen with QSignalSpy,
// pictures read back from the widget.

#include "imaging/include/KVFPic.h"
#include "imaging/controls/tests/WidgetTestSetup.h"
#include "imaging/core/tests/ThumbFixtures.h"
#include "testsupport/TempDir.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tvx::kvscan::controls {
namespace {

using tvx::kvscan::test::thumbPagePath;
using tvx::kvscan::test::writeBilevelPageFile;
using tvx::test::TempDir;

constexpr int W = KVFPic::kCellWidth;
constexpr int H = KVFPic::kCellHeight;

// An archive folder with page files 1..n: page k has a black square whose
// size grows with k, so neighbouring cells differ.
class ThumbArchive {
  public:
    explicit ThumbArchive(int pages) {
        for (int k = 1; k <= pages; ++k) {
            const int side = 100 + 40 * k;
            EXPECT_EQ(writeBilevelPageFile(thumbPagePath(dir_.path(), k), 800, 1100,
                                           [side](int x, int y) { return x < side && y < side; }),
                      1);
        }
    }
    QString folder() const { return QString::fromStdString(dir_.path().string() + "/"); }
    const TempDir& dir() const { return dir_; }

  private:
    TempDir dir_{"tvx-fpic"};
};

class KVFPicTest : public ::testing::Test {
  protected:
    void SetUp() override { test::prepareWidgetTests(); }

    std::unique_ptr<KVFPic> makeList(int columns, int rows, int items, const QString& folder) {
        auto list = std::make_unique<KVFPic>();
        // As a container sizes it: room for the bar when the items overflow.
        const int bar = items > columns * rows ? list->scrollBar()->sizeHint().width() : 0;
        list->resize(columns * W + bar, rows * H);
        list->setPath(folder);
        for (int k = 1; k <= items; ++k) {
            list->AddItem(k);
        }
        list->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(list.get()));
        return list;
    }
    static QPoint cellCentre(int column, int row) { return {column * W + W / 2, row * H + H / 2}; }
};

TEST_F(KVFPicTest, ShowsAStripOfThumbnailsWithTheCurrentItemFramed) {
    ThumbArchive archive(6);
    auto list = makeList(3, 1, 6, archive.folder());
    list->setListIndex(1);
    const QImage shot = list->grab().toImage();
    shot.save(QStringLiteral(TVX_BINARY_DIR "/tests/kvfpic-strip.png"));

    // Every visible cell: grey border, black square at the top-left of
    // its picture, white elsewhere; the current one framed in red.
    const int client = list->width() - (list->scrollBarShown() ? list->scrollBar()->width() : 0);
    ASSERT_GE(client, 3 * W);
    for (int c = 0; c < 3; ++c) {
        const QPoint o(c * W, 0);
        const QColor border = c == 1 ? QColor(255, 0, 0) : QColor(0xAA, 0xAA, 0xAA);
        EXPECT_EQ(shot.pixelColor(o + QPoint(1, 80)), border) << c;
        EXPECT_EQ(shot.pixelColor(o + QPoint(60, 1)), border) << c;
        EXPECT_EQ(shot.pixelColor(o + QPoint(6, 6)), QColor(Qt::black)) << c;
        EXPECT_EQ(shot.pixelColor(o + QPoint(100, 150)), QColor(Qt::white)) << c;
    }
    // The squares grow from cell to cell.
    auto squareWidth = [&](int c) {
        int x = 4;
        while (x < 116 && shot.pixelColor(c * W + x, 10) == QColor(Qt::black)) {
            ++x;
        }
        return x - 4;
    };
    EXPECT_LT(squareWidth(0), squareWidth(1));
    EXPECT_LT(squareWidth(1), squareWidth(2));
    // More items than cells: the bar is there.
    EXPECT_TRUE(list->scrollBarShown());
}

TEST_F(KVFPicTest, RepaintsComeFromTheCellCache) {
    ThumbArchive archive(4);
    auto list = makeList(2, 2, 4, archive.folder());
    list->grab();
    const quint64 before = KVFPic::sourceReads();
    for (int i = 0; i < 5; ++i) {
        list->Refresh();
        list->grab();
    }
    EXPECT_EQ(KVFPic::sourceReads(), before);
    // A new list value is read once.
    list->SetList(0, 3);
    list->grab();
    EXPECT_EQ(KVFPic::sourceReads(), before + 1);
}

TEST_F(KVFPicTest, ReadErrorsEmptyCellsAndTheEmptyList) {
    ThumbArchive archive(1);
    auto list = makeList(3, 1, 0, archive.folder());
    QImage shot = list->grab().toImage();
    EXPECT_EQ(shot.pixelColor(10, 10), QColor(Qt::black)); // no items: black
    EXPECT_FALSE(list->scrollBarShown());

    list->AddItem(1);
    list->AddItem(99); // no page file: error stripes
    list->Refresh();
    shot = list->grab().toImage();
    shot.save(QStringLiteral(TVX_BINARY_DIR "/tests/kvfpic-errors.png"));
    EXPECT_EQ(shot.pixelColor(W + 4, 50), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(W + 6, 50), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(2 * W + 60, 80), QColor(Qt::black)); // past the list
}

TEST_F(KVFPicTest, GeometryAndComputedSize) {
    ThumbArchive archive(2);
    auto list = makeList(2, 1, 2, archive.folder());
    const int width = list->computedWidth();
    const int height = list->computedHeight();
    QImage shot = list->grab().toImage();
    EXPECT_NE(shot.pixelColor(2 * W - 1, 80), QColor(Qt::black));

    list->resize(2 * W + 1, H);
    QCoreApplication::processEvents();
    shot = list->grab().toImage();
    EXPECT_EQ(shot.pixelColor(2 * W, 80), QColor(Qt::black)); // one-pixel strip
    EXPECT_NE(list->computedWidth(), width);
    EXPECT_EQ(list->computedHeight(), height);
    EXPECT_EQ(list->columns(), 2);
}

TEST_F(KVFPicTest, ListEditsFollowTheirRules) {
    KVFPic list;
    list.AddItem(10);
    list.AddItem(20);
    list.AddItem(30);
    list.AddItemWithIndex(0, 0);     // item 0: refused
    list.AddItemWithIndex(5, 16000); // beyond the list: refused
    EXPECT_EQ(list.listCount(), 3);
    list.AddItemWithIndex(5, 0);
    EXPECT_EQ(list.List(0), 5);
    EXPECT_EQ(list.List(3), 30);
    EXPECT_EQ(list.List(4), -3);

    list.setListIndex(2);
    list.AddItemWithIndex(7, 1); // before the current item: it moves along
    EXPECT_EQ(list.listIndex(), 3);
    EXPECT_EQ(list.List(3), 20);
    list.setListIndex(99); // outside: ignored
    EXPECT_EQ(list.listIndex(), 3);

    list.SetList(list.listCount(), 40); // appends without marks
    EXPECT_EQ(list.listCount(), 6);
    EXPECT_EQ(list.AnnoList(5), 0);

    list.SetSelectList(3, 1);
    list.SetSelectList(4, 1);
    EXPECT_EQ(list.selectCount(), 2);
    list.SetAnnoList(3, 15); // marks 1, 4, 8; the selection stays
    EXPECT_EQ(list.AnnoList(3), 13);
    EXPECT_EQ(list.SelectList(3), -1);
    list.RemoveItem(3); // the current and selected item
    EXPECT_EQ(list.listIndex(), -1);
    EXPECT_EQ(list.selectCount(), 1);
    EXPECT_EQ(list.SelectList(3), -1); // the old item 4 moved down
    list.setSelectCount(0);
    EXPECT_EQ(list.SelectList(3), 0);
    EXPECT_EQ(list.AnnoList(-1), -3);
    list.Clear();
    EXPECT_EQ(list.listCount(), 0);
    EXPECT_EQ(list.listIndex(), -1);
    EXPECT_EQ(KVFPic::DispatchName(17), QStringLiteral("SelectList"));
    EXPECT_EQ(KVFPic::DispatchName(-550), QStringLiteral("Refresh"));

    // 15,999 items: List(15,999) does not append.
    for (int i = list.listCount(); i < 15999; ++i) {
        list.AddItem(i + 1);
    }
    list.SetList(15999, 1);
    EXPECT_EQ(list.listCount(), 15999);
    list.AddItem(1);
    list.AddItem(2);
    EXPECT_EQ(list.listCount(), 16000);
}

TEST_F(KVFPicTest, ClickDragAndSelectWithTheMouse) {
    ThumbArchive archive(3);
    auto list = makeList(3, 1, 3, archive.folder());
    QSignalSpy clicks(list.get(), &KVFPic::Click);
    short dropStart = -1;
    short dropEnd = -1;
    int drops = 0;
    QObject::connect(list.get(), &KVFPic::Drop, [&](short& s, short& e) {
        dropStart = s;
        dropEnd = e;
        ++drops;
    });

    QTest::mouseClick(list.get(), Qt::LeftButton, {}, cellCentre(1, 0));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(drops, 0);
    EXPECT_EQ(list->listIndex(), 1);

    // Pressed near an edge, released 3 pixels away in the next cell: nothing.
    QTest::mousePress(list.get(), Qt::LeftButton, {}, QPoint(W - 2, 80));
    QTest::mouseRelease(list.get(), Qt::LeftButton, {}, QPoint(W + 1, 80));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(drops, 0);

    // A real drag from the first cell onto the third.
    QTest::mousePress(list.get(), Qt::LeftButton, {}, cellCentre(0, 0));
    QTest::mouseMove(list.get(), cellCentre(2, 0));
    EXPECT_EQ(list->cursorKind(), 20);
    QTest::mouseRelease(list.get(), Qt::LeftButton, {}, cellCentre(2, 0));
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(dropStart, 0);
    EXPECT_EQ(dropEnd, 2);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(list->cursorKind(), 0);

    // Selection marks: the top-right square toggles without a Click.
    list->setSelectMode(true);
    const QPoint mark(2 * W + 100, 20);
    QTest::mouseClick(list.get(), Qt::LeftButton, {}, mark);
    EXPECT_EQ(list->SelectList(2), -1);
    EXPECT_EQ(list->selectCount(), 1);
    EXPECT_EQ(clicks.count(), 1);
    const QImage shot = list->grab().toImage();
    shot.save(QStringLiteral(TVX_BINARY_DIR "/tests/kvfpic-selected.png"));
    EXPECT_EQ(shot.pixelColor(2 * W + 84 + 13, 4 + 24).red(), 220); // the check mark
    QTest::mouseClick(list.get(), Qt::LeftButton, {}, mark);
    EXPECT_EQ(list->selectCount(), 0);
    list->SetSelectList(0, 1);
    list->setSelectMode(false); // clears every mark
    EXPECT_EQ(list->selectCount(), 0);
    EXPECT_EQ(list->SelectList(0), 0);

    // Without dragging, a press and release elsewhere is a click there.
    list->setDragEnabled(false);
    QTest::mousePress(list.get(), Qt::LeftButton, {}, cellCentre(0, 0));
    QTest::mouseRelease(list.get(), Qt::LeftButton, {}, cellCentre(2, 0));
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(list->listIndex(), 2);
}

TEST_F(KVFPicTest, ListIndexScrollsTheItemIntoView) {
    ThumbArchive archive(1);
    auto list = makeList(2, 2, 20, archive.folder()); // 10 rows of 2, 2 visible
    list->setListIndex(8);                            // row 4 to the top
    EXPECT_EQ(list->topRow(), 4);
    list->setListIndex(7); // the item just before the first visible: back a page
    EXPECT_EQ(list->topRow(), 2);
    list->setListIndex(19); // never past the last page
    EXPECT_EQ(list->topRow(), 8);
    EXPECT_EQ(list->scrollBar()->value(), 8);
    list->scrollBar()->setValue(0);
    EXPECT_EQ(list->topRow(), 0);
    // A click in the top row now names item 1.
    QTest::mouseClick(list.get(), Qt::LeftButton, {}, cellCentre(1, 0));
    EXPECT_EQ(list->listIndex(), 1);
}

TEST_F(KVFPicTest, CellBitmapModeShowsOnlyThePicture) {
    KVFPic list;
    list.resize(200, 100);
    list.AddItem(1);
    QByteArray picture(640, '\0');
    for (int y = 0; y < 64; ++y) {
        picture[10 * y] = static_cast<char>(0xF0); // a black band on the left
    }
    list.setCellBitmap(picture);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QSignalSpy clicks(&list, &KVFPic::Click);
    int drops = 0;
    QObject::connect(&list, &KVFPic::Drop, [&](short&, short&) { ++drops; });
    QTest::mousePress(&list, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&list, Qt::LeftButton, {}, QPoint(150, 90));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(drops, 0);
    const QImage shot = list.grab().toImage();
    shot.save(QStringLiteral(TVX_BINARY_DIR "/tests/kvfpic-cellbitmap.png"));
    EXPECT_EQ(shot.pixelColor(2, 30), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(6, 30), QColor(Qt::white));
    list.setCellBitmap(QByteArray());
    list.setCellBitmap(QVariant(3.5)); // refused with a message, nothing changes
}

} // namespace
} // namespace tvx::kvscan::controls
