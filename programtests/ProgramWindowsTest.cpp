// The windows of an open archive in the main window's frame: each comes up
// at its own size (or where the user left it) inside the frame, with every
// caption readable, and File > Exit keeps every window's place; the main
// window's caption and used size follow the archive.

#include "testsupport/ProgramWindowTest.h"

#include "services/components/IniAccess.h"
#include "services/state/ArchiveChoice.h"
#include "services/state/ProgramIdentity.h"
#include "services/state/ProgramState.h"
#include "windows/main/frm_Main.h"

#include <QAbstractItemView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

namespace tvx::test {
namespace {

const QString kArchiveName = QStringLiteral("DEMO INVOICES");

class ProgramWindowsTest : public ProgramWindowTest {
  protected:
    QRect frameRect(const QString& form) {
        QWidget* w = window(form);
        QMdiSubWindow* frame = w != nullptr ? frameOf(*w) : nullptr;
        return frame != nullptr ? frame->geometry() : QRect();
    }
    void search() {
        QWidget* search = window(QStringLiteral("frm_Search"));
        ASSERT_NE(search, nullptr);
        click(*find<QPushButton>(*search, QStringLiteral("OK_CMD")));
    }
    QString pos(const QString& section) {
        return services::iniAccess().ReadText(section, QStringLiteral("Pos"), QString(),
                                              services::programState().ProgramIniPath);
    }
};

TEST_F(ProgramWindowsTest, EveryWindowComesUpAtItsSizeInsideTheFrameWithReadableCaptions) {
    startProgram();
    // An archive without keyword cells: their panes make the archive and
    // search windows larger than this frame holds side by side.
    demo::DemoOptions o = demoOptions();
    o.keywords = false;
    openDemoArchive(o);
    // The search window comes up with the archive.
    QWidget* searchWindow = window(QStringLiteral("frm_Search"));
    ASSERT_NE(searchWindow, nullptr);
    EXPECT_TRUE(searchWindow->isVisible());
    search();
    menu(QStringLiteral("men_display_show_zavoduvs"));
    screenshot(QStringLiteral("windows-at-their-size"));

    const QRect area(QPoint(0, 0), main().mdiArea().viewport()->size());
    struct Expected {
        const char* form;
        QSize least; // the window's own client area, at the least
    };
    // At the main window's own size (1200 x 750) the archive and search
    // windows keep theirs, the image window has the most room, the hit list
    // and the thumbnails what is left beside them.
    ASSERT_EQ(main().size(), QSize(1200, 750));
    const Expected windows[] = {{"frm_Archiv", {380, 170}},
                                {"frm_Search", {375, 150}},
                                {"frm_Hitlist", {400, 120}},
                                {"frm_Image", {400, 500}},
                                {"frm_MiniPics", {150, 250}}};
    QList<const QMdiSubWindow*> frames;
    for (const Expected& e : windows) {
        const QString name = QString::fromLatin1(e.form);
        QWidget* w = window(name);
        ASSERT_NE(w, nullptr) << e.form;
        ASSERT_NE(frameOf(*w), nullptr) << e.form << " is not in the main window's frame";
        EXPECT_TRUE(w->isVisible()) << e.form;
        EXPECT_GE(w->width(), e.least.width()) << e.form;
        EXPECT_GE(w->height(), e.least.height()) << e.form;
        EXPECT_TRUE(area.contains(frameOf(*w)->geometry())) << e.form << " runs out of the frame";
        EXPECT_EQ(clippedCaptions(*w), QStringList()) << e.form;
        // Content laid out by the window fits in it.
        EXPECT_GE(w->width(), w->minimumSizeHint().width()) << e.form;
        EXPECT_GE(w->height(), w->minimumSizeHint().height()) << e.form;
        // Its frame carries its caption, and no other window covers it.
        EXPECT_FALSE(w->windowTitle().isEmpty()) << e.form;
        EXPECT_EQ(frameOf(*w)->windowTitle(), w->windowTitle()) << e.form;
        for (const QMdiSubWindow* other : frames) {
            EXPECT_FALSE(frameOf(*w)->geometry().intersects(other->geometry()))
                << e.form << " overlaps " << other->widget()->objectName().toStdString();
        }
        frames << frameOf(*w);
    }
    // The hit list shows a heading and five rows at the least.
    auto* grid = find<QAbstractItemView>(*window(QStringLiteral("frm_Hitlist")),
                                         QStringLiteral("tgrdHitlist0"));
    ASSERT_NE(grid, nullptr);
    EXPECT_GE(grid->viewport()->height(), 5 * grid->sizeHintForRow(0));
    // The search window's width without keyword cells: 5625 twips.
    EXPECT_EQ(searchWindow->width(), 375);
}

TEST_F(ProgramWindowsTest, StoredPlacesAreTakenAndFileExitKeepsEveryWindowsPlace) {
    startProgram();
    services::IniAccess& ini = services::iniAccess();
    const QString& programIni = services::programState().ProgramIniPath;
    // At 96 dots per inch a pixel is 15 twips.
    ini.WriteValue("ImageWindow " + kArchiveName, "Pos", "0900000300075000900000000", programIni);
    ini.WriteValue("SearchWindow " + kArchiveName, "Pos", "0060004500000000000000000", programIni);
    openDemoArchive();
    ASSERT_EQ(services::archiveChoice().ArchiveName, kArchiveName);
    search();
    menu(QStringLiteral("men_display_show_zavoduvs"));
    EXPECT_EQ(frameRect("frm_Image"), QRect(600, 20, 500, 600));
    EXPECT_EQ(frameRect("frm_Search").topLeft(), QPoint(40, 300));

    const QRect image = frameRect("frm_Image");
    const QRect search = frameRect("frm_Search");
    const QRect hitlist = frameRect("frm_Hitlist");
    const QRect thumbnails = frameRect("frm_MiniPics");
    menu(QStringLiteral("men_file_quit"));
    auto stored = [](const QRect& r) {
        auto field = [](int px) {
            return (QStringLiteral("0000") + QString::number(px * 15)).right(5);
        };
        return field(r.x()) + field(r.y()) + field(r.width()) + field(r.height()) + "00000";
    };
    EXPECT_EQ(pos("ImageWindow " + kArchiveName), stored(image));
    EXPECT_EQ(pos("SearchWindow " + kArchiveName), stored(search));
    EXPECT_EQ(pos("HitlistWindow " + kArchiveName), stored(hitlist));
    EXPECT_EQ(pos("MiniWindow " + kArchiveName), stored(thumbnails));
}

TEST_F(ProgramWindowsTest, TheMainCaptionAndUsedSizeFollowTheArchive) {
    startProgram();
    EXPECT_EQ(main().windowTitle(), services::kProductName);
    openDemoArchive();
    EXPECT_EQ(main().windowTitle(), services::kProductName + " - " + kArchiveName);
    QWidget* indicator = find<QWidget>(main(), QStringLiteral("conIndicator"));
    ASSERT_NE(indicator, nullptr);
    EXPECT_TRUE(indicator->isVisible());
    // Closing the search window closes the archive.
    QWidget* search = window(QStringLiteral("frm_Search"));
    ASSERT_NE(search, nullptr);
    frameOf(*search)->close();
    settle();
    EXPECT_EQ(window(QStringLiteral("frm_Archiv")), nullptr);
    EXPECT_EQ(main().windowTitle(), services::kProductName);
    EXPECT_FALSE(indicator->isVisible());
    screenshot(QStringLiteral("archive-closed"));
}

} // namespace
} // namespace tvx::test
