// The retrieval road as a user walks it in the whole program: the archive
// opened through the File menu, a search from the search window, the hit
// list and the page in the main window's frame.

#include "testsupport/ProgramWindowTest.h"

#include "imaging/include/KVView.h"
#include "services/state/ProgramState.h"
#include "windows/main/frm_Main.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

#include <map>

namespace tvx::test {
namespace {

using ProgramRoadTest = ProgramWindowTest;

// Paint events per widget, from the application's event filter.
class PaintCounter : public QObject {
  public:
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    std::map<const QObject*, int> paints;
    // The widgets inside `window` (itself included) that painted.
    QStringList paintedIn(const QWidget& window) const {
        QStringList painted;
        for (const auto& [object, count] : paints) {
            const auto* w = qobject_cast<const QWidget*>(object);
            if (w != nullptr && (w == &window || window.isAncestorOf(w))) {
                painted << QString::fromLatin1(w->metaObject()->className()) + u' ' +
                               w->objectName();
            }
        }
        return painted;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints[watched];
        }
        return false;
    }
};

TEST_F(ProgramRoadTest, OpenSearchAndThePageOfTheFirstHit) {
    startProgram();
    openDemoArchive();
    screenshot(QStringLiteral("archive-open"));

    menu(QStringLiteral("men_search_index"));
    QWidget* search = window(QStringLiteral("frm_Search"));
    ASSERT_NE(search, nullptr);
    QPushButton* start = find<QPushButton>(*search, QStringLiteral("OK_CMD"));
    ASSERT_NE(start, nullptr);
    click(*start);

    QWidget* hitlist = window(QStringLiteral("frm_Hitlist"));
    ASSERT_NE(hitlist, nullptr);
    EXPECT_TRUE(hitlist->isVisible());
    auto* grid = find<QAbstractItemView>(*hitlist, QStringLiteral("tgrdHitlist0"));
    ASSERT_NE(grid, nullptr);
    EXPECT_GT(grid->model()->rowCount(), 1); // the records a guest may see

    QWidget* image = window(QStringLiteral("frm_Image"));
    ASSERT_NE(image, nullptr);
    auto* viewer = find<KVView>(*image, QStringLiteral("KVView1"));
    ASSERT_NE(viewer, nullptr);
    EXPECT_GT(viewer->hBmp(), 0);
    EXPECT_EQ(main().txt_image().text(), QStringLiteral("1"));
    screenshot(QStringLiteral("hitlist-and-page"));
}

TEST_F(ProgramRoadTest, TheSameRoadInGermanWithEveryCaptionReadable) {
    startProgram(1);
    openDemoArchive();
    QWidget* search = window(QStringLiteral("frm_Search"));
    ASSERT_NE(search, nullptr);
    click(*find<QPushButton>(*search, QStringLiteral("OK_CMD")));
    menu(QStringLiteral("men_display_show_zavoduvs"));
    for (const char* form : {"frm_Archiv", "frm_Search", "frm_Hitlist"}) {
        QWidget* w = window(QString::fromLatin1(form));
        ASSERT_NE(w, nullptr) << form;
        EXPECT_EQ(clippedCaptions(*w), QStringList()) << form;
    }
    screenshot(QStringLiteral("german"));
}

// Showing the next record paints what changed (the fields, the page, the
// hit list's rows, the keyword marks) and nothing else: the search window's
// fields and buttons, the menu bar, the status bar and the buttons whose
// state stays are not drawn again.
TEST_F(ProgramRoadTest, TheNextRecordPaintsOnlyWhatItChanged) {
    startProgram();
    openDemoArchive();
    QWidget* search = window(QStringLiteral("frm_Search"));
    ASSERT_NE(search, nullptr);
    click(*find<QPushButton>(*search, QStringLiteral("OK_CMD")));
    const std::int32_t first = shownRecord();
    PaintCounter counter;
    menu(QStringLiteral("men_display_next_record"));
    ASSERT_NE(shownRecord(), first);
    auto* viewer = find<KVView>(*window(QStringLiteral("frm_Image")), QStringLiteral("KVView1"));
    ASSERT_NE(viewer, nullptr);
    EXPECT_GT(counter.paints[viewer], 0) << "the page was not drawn";
    // In the search window only the keyword cells (the record's marks) may
    // change.
    QStringList searchWindow = counter.paintedIn(*search);
    searchWindow.removeIf([](const QString& w) {
        return w.contains(QStringLiteral("Cells")) || w.contains(QStringLiteral("ShowCells"));
    });
    EXPECT_EQ(searchWindow, QStringList());
    EXPECT_EQ(counter.paintedIn(*main().menuBar()), QStringList());
    EXPECT_EQ(counter.paintedIn(*main().statusBar()), QStringList());
    EXPECT_EQ(counter.paints[find<QWidget>(main(), QStringLiteral("cmd1_0"))], 0);
}

} // namespace
} // namespace tvx::test
