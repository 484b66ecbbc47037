// The windows of an open archive in the main window's frame, on the screens
// of a desk: the main window takes the screen; each window comes up at its
// default place (or where the user left it) inside the frame, the page with
// at least half of it, with every caption readable and no index field
// covered, also after Cascade and both Tile commands; File > Exit keeps
// every window's place; the main window's caption and used size follow the
// archive.

#include "testsupport/ProgramWindowTest.h"

#include "app/TerminationSignals.h"
#include "services/components/IniAccess.h"
#include "services/state/ArchiveChoice.h"
#include "services/state/ProgramIdentity.h"
#include "services/state/ProgramState.h"
#include "windows/main/frm_Main.h"

#include "controls/label/KVLabel.h"
#include "controls/maskedtext/KVMaskedText.h"
#include "imaging/include/KVView.h"
#include "platform/forms/FormRegistry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <map>
#include <tuple>
#include <vector>

// Screen sizes read as sizes in a failed expectation.
inline void PrintTo(const QSize& size, std::ostream* out) {
    *out << size.width() << "x" << size.height();
}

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
    // Starts the program in `language` with its main window on a screen
    // of `screen` (empty: the tests' own 1600 x 1000).
    void startOn(QSize screen, int language = 2) {
        startProgram(language);
        if (!screen.isEmpty()) {
            main().placeOnScreen(QRect(QPoint(0, 0), screen));
            settle();
        }
    }
    // Opens a demo archive with or without keyword cells: the opening
    // layout covers no index field; then searches, shows the thumbnails
    // and checks every window's place.
    void openAndSearch(bool keywords, const QString& shot) {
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
        {
            SCOPED_TRACE("opened");
            expectWorkable({"frm_Archiv", "frm_Search"});
        }
        search();
        menu(QStringLiteral("men_display_show_zavoduvs"));
        screenshot(shot);
        SCOPED_TRACE("searched");
        expectWorkable(kAll);
        // The page gets the largest share: at least half the frame.
        const QSize area = main().mdiArea().viewport()->size();
        const QRect image = frameRect(QStringLiteral("frm_Image"));
        EXPECT_GE(2 * image.width() * image.height(), area.width() * area.height())
            << image.width() << "x" << image.height();
        EXPECT_EQ(image.bottom(), area.height() - 1);
        // Room to work: the hit list shows a heading and five rows.
        auto* grid = find<QAbstractItemView>(*window(QStringLiteral("frm_Hitlist")),
                                             QStringLiteral("tgrdHitlist0"));
        ASSERT_NE(grid, nullptr);
        EXPECT_GE(grid->viewport()->height(), 5 * grid->sizeHintForRow(0));
    }

    static inline const std::vector<const char*> kAll{"frm_Archiv", "frm_Search", "frm_Hitlist",
                                                      "frm_Image", "frm_MiniPics"};

    // The frames in front of `frame`.
    QList<QMdiSubWindow*> inFrontOf(const QMdiSubWindow* frame) {
        const QList<QMdiSubWindow*> order = main().mdiArea().subWindowList(QMdiArea::StackingOrder);
        return order.mid(order.indexOf(frame) + 1);
    }

    // Each of `forms` in the frame (or, where it holds fewer than they need,
    // where its scroll bars reach them), shown whole: every control inside
    // its window, no caption cut, no window smaller than its content needs,
    // its title bar and its index fields covered by no window in front.
    void expectWorkable(const std::vector<const char*>& forms, bool inside = true) {
        QWidget* viewport = main().mdiArea().viewport();
        const QRect area(QPoint(0, 0), viewport->size());
        for (const char* form : forms) {
            SCOPED_TRACE(form);
            QWidget* w = window(QString::fromLatin1(form));
            ASSERT_NE(w, nullptr);
            QMdiSubWindow* frame = frameOf(*w);
            ASSERT_NE(frame, nullptr) << "not in the main window's frame";
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(!inside || area.contains(frame->geometry())) << "runs out of the frame";
            EXPECT_GE(frame->x() + main().mdiArea().horizontalScrollBar()->value(), 0);
            EXPECT_GE(frame->y() + main().mdiArea().verticalScrollBar()->value(), 0);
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
            // Its frame carries its caption in a title bar nothing covers.
            EXPECT_FALSE(w->windowTitle().isEmpty());
            EXPECT_EQ(frame->windowTitle(), w->windowTitle());
            const QRect title(frame->geometry().topLeft(),
                              QSize(frame->width(), client.top() - frame->y()));
            QList<QWidget*> fields;
            for (auto* field : w->findChildren<kvcontrols::KVMaskedText*>()) {
                fields << field;
            }
            if (QString::fromLatin1(form) == u"frm_Search") {
                for (auto* field : w->findChildren<QLineEdit*>()) {
                    fields << field;
                }
            }
            for (const QMdiSubWindow* other : inFrontOf(frame)) {
                if (!other->isVisible()) {
                    continue;
                }
                const std::string name = other->widget()->objectName().toStdString();
                EXPECT_FALSE(other->geometry().intersects(title)) << "title under " << name;
                for (const QWidget* field : fields) {
                    if (field->isVisibleTo(w)) {
                        const QRect at(field->mapTo(viewport, QPoint(0, 0)), field->size());
                        EXPECT_FALSE(other->geometry().intersects(at))
                            << field->objectName().toStdString() << " under " << name;
                    }
                }
            }
        }
    }
    QString pos(const QString& section) {
        return services::iniAccess().ReadText(section, QStringLiteral("Pos"), QString(),
                                              services::programState().ProgramIniPath);
    }
};

// The program's window fills the screen it starts on.
TEST_F(ProgramWindowsTest, TheMainWindowTakesTheScreen) {
    startProgram();
    const QRect screen = main().screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(main().frameGeometry()));
    EXPECT_GE(main().frameGeometry().width(), screen.width() - 8);
    EXPECT_GE(main().frameGeometry().height(), screen.height() - 8);
}

// On the screens of a desk, with and without keyword cells (their panes make
// the archive and search windows larger): opening and searching, then
// Window > Cascade and both Tile commands.
class ProgramWindowsOnScreens : public ProgramWindowsTest,
                                public ::testing::WithParamInterface<std::tuple<QSize, bool>> {};

TEST_P(ProgramWindowsOnScreens, EveryWindowIsWorkableAfterOpeningAndArranging) {
    const auto [screen, keywords] = GetParam();
    startOn(screen);
    const QSize shown = screen.isEmpty() ? main().screen()->availableGeometry().size() : screen;
    const QString name = QStringLiteral("%1x%2%3")
                             .arg(shown.width())
                             .arg(shown.height())
                             .arg(keywords ? QStringLiteral("-keyword-cells") : QString());
    openAndSearch(keywords, QStringLiteral("windows-") + name);
    const QSize area = main().mdiArea().viewport()->size();
    std::map<QString, QSize> before;
    for (const char* form : kAll) {
        before[QString::fromLatin1(form)] = frameRect(QString::fromLatin1(form)).size();
    }
    {
        SCOPED_TRACE("cascade");
        QWidget* active = main().mdiArea().activeSubWindow();
        key(*active, Qt::Key_F5, Qt::ShiftModifier);
        screenshot(QStringLiteral("cascade-") + name);
        // Every window keeps its size as far as the frame holds it from its
        // step, and every title shows.
        for (const char* form : kAll) {
            SCOPED_TRACE(form);
            const QRect r = frameRect(QString::fromLatin1(form));
            const QSize was = before[QString::fromLatin1(form)];
            EXPECT_GE(r.width(), std::min(was.width(), area.width() - r.left()));
            EXPECT_GE(r.height(), std::min(was.height(), area.height() - r.top()));
            EXPECT_EQ(clippedCaptions(*window(QString::fromLatin1(form))), QStringList());
        }
        QList<QMdiSubWindow*> order = main().mdiArea().subWindowList(QMdiArea::StackingOrder);
        for (qsizetype i = 0; i + 1 < order.size(); ++i) {
            const QRect title(order[i]->geometry().topLeft(),
                              QSize(order[i]->width(), order[i]->widget()->y()));
            for (qsizetype j = i + 1; j < order.size(); ++j) {
                EXPECT_FALSE(order[j]->geometry().intersects(title))
                    << order[i]->widget()->objectName().toStdString() << " under "
                    << order[j]->widget()->objectName().toStdString();
            }
        }
    }
    for (const char* tile : {"men_window_arrange_horizontal", "men_window_arrange_vertical"}) {
        SCOPED_TRACE(tile);
        menu(QString::fromLatin1(tile));
        screenshot(QString::fromLatin1(tile).mid(19) + u'-' + name);
        expectWorkable(kAll, false);
    }
}

INSTANTIATE_TEST_SUITE_P(Desks, ProgramWindowsOnScreens,
                         ::testing::Values(std::make_tuple(QSize(), false),
                                           std::make_tuple(QSize(), true),
                                           std::make_tuple(QSize(1280, 800), false),
                                           std::make_tuple(QSize(1280, 800), true),
                                           std::make_tuple(QSize(1024, 768), false),
                                           std::make_tuple(QSize(1024, 768), true)),
                         [](const ::testing::TestParamInfo<std::tuple<QSize, bool>>& info) {
                             const QSize screen = std::get<0>(info.param);
                             return (screen.isEmpty() ? std::string("ScreenOfTheTests")
                                                      : "Screen" + std::to_string(screen.width()) +
                                                            "x" + std::to_string(screen.height())) +
                                    (std::get<1>(info.param) ? "WithKeywordCells" : "");
                         });

// German captions make the archive window wider and the search window's
// least width larger.
TEST_F(ProgramWindowsTest, WithKeywordCellsInGermanEveryWindowIsWorkable) {
    startOn(QSize(), 1);
    openAndSearch(true, QStringLiteral("windows-with-keyword-cells-german"));
}

// Options > Settings and OK apply the settings to the open windows: every
// window keeps its place and size (the search window at its least width
// beside the thumbnails without keyword cells), and the keyword marks stay.
class ProgramSettingsOk : public ProgramWindowsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ProgramSettingsOk, KeepsEveryWindowsPlaceAndTheKeywordMarks) {
    const bool keywords = GetParam();
    startOn(QSize(1280, 800));
    openAndSearch(keywords, QStringLiteral("settings-before"));
    QWidget* searchWindow = window(QStringLiteral("frm_Search"));
    auto* marks = find<kvcontrols::KVLabel>(*searchWindow, QStringLiteral("lblCells"));
    ASSERT_NE(marks, nullptr);
    if (keywords) {
        // A keyword tagged in the search window's pane.
        auto* cell = find<kvcontrols::KVLabel>(*searchWindow, QStringLiteral("panCells0"));
        ASSERT_NE(cell, nullptr);
        click(*cell);
        ASSERT_FALSE(marks->caption().contains(QStringLiteral(" 0/")))
            << marks->caption().toStdString();
    }
    const QString marked = marks->caption();
    std::map<QString, QRect> places;
    for (const char* form : kAll) {
        places[QString::fromLatin1(form)] = frameRect(QString::fromLatin1(form));
    }

    bool pressed = false;
    QTimer::singleShot(0, [&pressed] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr) << "Options > Settings showed no dialog";
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("Command1"));
        ASSERT_NE(ok, nullptr);
        pressed = true;
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    menu(QStringLiteral("men_options_settings"));
    ASSERT_TRUE(pressed);
    screenshot(QStringLiteral("settings-ok"));
    for (const char* form : kAll) {
        EXPECT_EQ(frameRect(QString::fromLatin1(form)), places[QString::fromLatin1(form)]) << form;
    }
    EXPECT_EQ(marks->caption(), marked);
    if (keywords) {
        EXPECT_EQ(find<kvcontrols::KVLabel>(*window(QStringLiteral("frm_Archiv")),
                                            QStringLiteral("lblCells"))
                      ->caption(),
                  marked);
    }
    expectWorkable(kAll);
}

INSTANTIATE_TEST_SUITE_P(Archives, ProgramSettingsOk, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithKeywordCells"
                                                           : "WithoutKeywordCells");
                         });

// Switching to the personal hit list and back keeps the size the user gave
// the archive window and the used-size bar in the status bar.
TEST_F(ProgramWindowsTest, TheListSwitchKeepsTheArchiveWindowsSizeAndTheUsedSizeBar) {
    startOn(QSize());
    openAndSearch(true, QStringLiteral("list-switch-before"));
    QWidget* archive = window(QStringLiteral("frm_Archiv"));
    QMdiSubWindow* frame = frameOf(*archive);
    frame->resize(frame->size() + QSize(40, 30)); // as the user drags its corner
    settle();
    const QRect place = frame->geometry();
    QWidget* indicator = find<QWidget>(main(), QStringLiteral("conIndicator"));
    ASSERT_NE(indicator, nullptr);
    ASSERT_TRUE(indicator->isVisible());
    auto* hitlist = window(QStringLiteral("frm_Hitlist"));
    click(*find<QWidget>(*hitlist, QStringLiteral("cmdScratchPad")));
    ASSERT_EQ(hitList_.active(), 1);
    click(*find<QWidget>(*hitlist, QStringLiteral("cmdHitlist")));
    ASSERT_EQ(hitList_.active(), 0);
    screenshot(QStringLiteral("list-switch-after"));
    EXPECT_EQ(frame->geometry(), place);
    EXPECT_TRUE(indicator->isVisible());
}

// View > Rotate right while the page fits the image window's width: the
// turned page shows from its top, wherever the user had scrolled.
TEST_F(ProgramWindowsTest, RotatingInFitWidthShowsTheTopOfThePage) {
    startOn(QSize(1024, 768));
    openAndSearch(false, QStringLiteral("rotate-before"));
    auto* viewer = find<KVView>(*window(QStringLiteral("frm_Image")), QStringLiteral("KVView1"));
    ASSERT_NE(viewer, nullptr);
    menu(QStringLiteral("men_display_fit_width"));
    // Scrolled down the page.
    viewer->setImageTop(200);
    settle();
    ASSERT_GT(viewer->ImageTop(), 0);
    menu(QStringLiteral("men_display_rotate_image_right"));
    screenshot(QStringLiteral("rotated-in-fit-width"));
    EXPECT_EQ(viewer->Orientation(), 90);
    EXPECT_EQ(viewer->ImageTop(), 0);
    EXPECT_EQ(viewer->ImageLeft(), 0);
    // The turned page is still taller than the window: there is a top to
    // lose.
    EXPECT_GT(viewer->ImageHeight(), viewer->height());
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
