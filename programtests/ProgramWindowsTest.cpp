// The windows of an open archive in the main window's frame: each comes up
// at its own size (or where the user left it) inside the frame, with every
// caption readable, and File > Exit keeps every window's place; the main
// window's caption and used size follow the archive.

#include "testsupport/ProgramWindowTest.h"

#include "app/TerminationSignals.h"
#include "services/components/IniAccess.h"
#include "services/state/ArchiveChoice.h"
#include "services/state/ProgramIdentity.h"
#include "services/state/ProgramState.h"
#include "windows/main/frm_Main.h"

#include "platform/forms/FormRegistry.h"

#include <QAbstractItemView>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <csignal>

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
    // Starts the program in `language` with its main window at `size`
    // (empty: its own),
    // opens a demo archive with or without keyword cells, searches, shows the
    // thumbnails and checks every window's place.
    void openAt(QSize size, bool keywords, const QString& shot, int language = 2) {
        startProgram(language);
        if (size.isEmpty()) {
            ASSERT_EQ(main().size(), QSize(1200, 750));
        } else {
            main().resize(size);
            settle();
        }
        demo::DemoOptions o = demoOptions();
        o.keywords = keywords;
        openDemoArchive(o);
        // The search window comes up with the archive.
        QWidget* searchWindow = window(QStringLiteral("frm_Search"));
        ASSERT_NE(searchWindow, nullptr);
        EXPECT_TRUE(searchWindow->isVisible());
        auto* cellPane = find<QWidget>(*searchWindow, QStringLiteral("panShowCells"));
        ASSERT_NE(cellPane, nullptr);
        EXPECT_EQ(cellPane->isVisible(), keywords);
        search();
        menu(QStringLiteral("men_display_show_zavoduvs"));
        screenshot(shot);
        expectSideBySide();

        // The search window at its own width (5625 twips, 7485 with keyword
        // cells) where the frame holds it there, else in all the room left
        // beside the archive window.
        const QRect archive = frameRect(QStringLiteral("frm_Archiv"));
        const QRect search = frameRect(QStringLiteral("frm_Search"));
        const int own = keywords ? 499 : 375;
        const int border = search.width() - searchWindow->width();
        const int area = main().mdiArea().viewport()->width();
        if (search.left() == archive.right() + 1 && own + border > area - search.left()) {
            EXPECT_EQ(search.right(), area - 1);
            EXPECT_LT(searchWindow->width(), own);
        } else {
            EXPECT_EQ(searchWindow->width(), own);
        }
        EXPECT_EQ(searchWindow->height(), keywords ? 440 : searchWindow->height());
    }

    // The windows of the open archive at their default places: each in the
    // frame, large enough to work in, every control of it inside the part
    // of the frame it covers and no caption cut, and no window over another.
    void expectSideBySide() {
        QWidget* viewport = main().mdiArea().viewport();
        const QRect area(QPoint(0, 0), viewport->size());
        const char* const forms[] = {"frm_Archiv", "frm_Search", "frm_Hitlist", "frm_Image",
                                     "frm_MiniPics"};
        QList<const QMdiSubWindow*> frames;
        for (const char* form : forms) {
            SCOPED_TRACE(form);
            QWidget* w = window(QString::fromLatin1(form));
            ASSERT_NE(w, nullptr);
            QMdiSubWindow* frame = frameOf(*w);
            ASSERT_NE(frame, nullptr) << "not in the main window's frame";
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(area.contains(frame->geometry())) << "runs out of the frame";
            // Where the window's client area lies in the frame.
            const QRect client(w->mapTo(viewport, QPoint(0, 0)), w->size());
            EXPECT_TRUE(frame->geometry().contains(client));
            for (const QWidget* control : w->findChildren<QWidget*>()) {
                if (!control->isVisibleTo(w) || control->isWindow()) {
                    continue;
                }
                const QRect at(control->mapTo(viewport, QPoint(0, 0)), control->size());
                EXPECT_TRUE(client.contains(at))
                    << control->objectName().toStdString() << " lies outside its window";
            }
            EXPECT_EQ(clippedCaptions(*w), QStringList());
            // Content laid out by the window fits in it.
            EXPECT_GE(w->width(), std::max(w->minimumWidth(), w->minimumSizeHint().width()));
            EXPECT_GE(w->height(), std::max(w->minimumHeight(), w->minimumSizeHint().height()));
            // Its frame carries its caption, and no other window covers it.
            EXPECT_FALSE(w->windowTitle().isEmpty());
            EXPECT_EQ(frame->windowTitle(), w->windowTitle());
            for (const QMdiSubWindow* other : frames) {
                EXPECT_FALSE(frame->geometry().intersects(other->geometry()))
                    << "overlaps " << other->widget()->objectName().toStdString();
            }
            frames << frame;
        }
        // Room to work: the hit list shows a heading and five rows, the
        // image window a page's width, the thumbnails one column.
        auto* grid = find<QAbstractItemView>(*window(QStringLiteral("frm_Hitlist")),
                                             QStringLiteral("tgrdHitlist0"));
        ASSERT_NE(grid, nullptr);
        EXPECT_GE(grid->viewport()->height(), 5 * grid->sizeHintForRow(0));
        EXPECT_GE(frameRect(QStringLiteral("frm_Image")).width(), 400);
        EXPECT_GE(frameRect(QStringLiteral("frm_Image")).height(), 200);
        EXPECT_GE(frameRect(QStringLiteral("frm_MiniPics")).width(), 150);
    }
    QString pos(const QString& section) {
        return services::iniAccess().ReadText(section, QStringLiteral("Pos"), QString(),
                                              services::programState().ProgramIniPath);
    }
};

// With and without keyword cells (their panes make the archive and search
// windows larger), at the main window's own size (1200 x 750) and filling
// the screen.
TEST_F(ProgramWindowsTest, WithKeywordCellsEveryWindowComesUpInsideTheFrameSideBySide) {
    openAt(QSize(), true, QStringLiteral("windows-with-keyword-cells"));
}

TEST_F(ProgramWindowsTest, WithKeywordCellsOnAWholeScreenTheSearchWindowHasItsOwnSize) {
    openAt(QSize(1600, 1000), true, QStringLiteral("windows-with-keyword-cells-whole-screen"));
}

// German captions make the archive window wider and the search window's
// least width larger.
TEST_F(ProgramWindowsTest, WithKeywordCellsInGermanEveryWindowComesUpInsideTheFrameSideBySide) {
    openAt(QSize(), true, QStringLiteral("windows-with-keyword-cells-german"), 1);
}

TEST_F(ProgramWindowsTest, WithoutKeywordCellsEveryWindowComesUpInsideTheFrameSideBySide) {
    openAt(QSize(), false, QStringLiteral("windows-without-keyword-cells"));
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

// SIGTERM (a desktop logout, kill) ends the program as File > Exit does,
// also while a message waits for an answer: the archive is closed and
// counted out of the lock file, so the next open needs no recovery, and
// the windows keep their places.
TEST_F(ProgramWindowsTest, ASignalEndsTheProgramAsFileExitDoes) {
    startProgram();
    openDemoArchive();
    search();
    const QRect hitlist = frameRect("frm_Hitlist");
    auto sessions = [&] {
        QFile lock(archive_.folder + QStringLiteral("/QBXDATA.LCK"));
        return lock.open(QIODevice::ReadOnly) ? QString::fromLatin1(lock.read(8)).trimmed()
                                              : QStringLiteral("?");
    };
    ASSERT_EQ(sessions(), QStringLiteral("1"));
    app::TerminationSignals caught;
    ASSERT_TRUE(caught.installed());
    app::endLikeFileExit(caught, main());
    QPointer<QWidget> window(&main());
    // A message waits for an answer when the signal comes.
    QMessageBox waiting(QMessageBox::Question, QStringLiteral("Torvanex2000"),
                        QStringLiteral("Waiting"), QMessageBox::Yes | QMessageBox::No);
    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    waiting.exec();
    for (int i = 0; i < 100 && window != nullptr && forms::isLoaded(window); ++i) {
        settle();
    }
    EXPECT_TRUE(window == nullptr || !forms::isLoaded(window)) << "the main window is still there";
    EXPECT_EQ(sessions(), QStringLiteral("0"));
    auto stored = [](const QRect& r) {
        auto field = [](int px) {
            return (QStringLiteral("0000") + QString::number(px * 15)).right(5);
        };
        return field(r.x()) + field(r.y()) + field(r.width()) + field(r.height()) + "00000";
    };
    EXPECT_EQ(pos("HitlistWindow " + kArchiveName), stored(hitlist));
}

// An archive a killed program left open is cleared up when it is opened
// next: meanwhile the wait window shows, with its bar, and the program's
// event loop turns, so its windows are painted; the wait window is gone
// once the archive is open.
TEST_F(ProgramWindowsTest, TheRecoveryAfterACrashShowsTheWaitWindowAndKeepsPainting) {
    startProgram();
    const demo::DemoOptions options = demoOptions();
    archive_ = makeDemoArchive(options);
    {
        QFile lock(archive_.folder + QStringLiteral("/QBXDATA.LCK"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write("1       "); // a session that never ended
    }
    bool shown = false;
    bool withBar = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* wait = window(QStringLiteral("frm_Wait"));
        if (wait != nullptr && wait->isVisible()) {
            shown = true;
            withBar =
                withBar || wait->findChild<QWidget*>(QStringLiteral("panProgress")) != nullptr;
        }
    });
    watch.start();
    ASSERT_TRUE(openArchive(options.longName)) << messages_.join(u'|').toStdString();
    watch.stop();
    EXPECT_TRUE(shown) << "the recovery showed no wait window, or the event loop stood still";
    EXPECT_TRUE(withBar);
    EXPECT_EQ(window(QStringLiteral("frm_Wait")), nullptr);
    QFile lock(archive_.folder + QStringLiteral("/QBXDATA.LCK"));
    ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(lock.read(8)).trimmed(), QStringLiteral("1"));
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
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
