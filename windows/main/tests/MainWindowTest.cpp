/*
 * Drives the main window through loading, unloading, activation, minimising and the used-size
 * display, in an offscreen Qt application. The fixture owns the store and the hit list and hands
 * them to the windows by reference, so the windows have to be gone before the fixture is. Small
 * child windows append their names to one shared log when they close, and the tests read the order
 * of a shutdown from that log. Windows are destroyed in two steps, an unload and then the delivery
 * of the posted deletes, and checks on destruction come after the second.
 */
#include "search/HitList.h"
#include "testsupport/ProgramTest.h"

#include "archive/store/ArchiveStore.h"
#include "controls/floodbar/KVFloodBar.h"
#include "controls/panels/KVContainer.h"
#include "windows/archive/frm_Archiv.h"
#include "windows/main/frm_Main.h"

#include "platform/forms/FormRegistry.h"
#include "testsupport/OffscreenApp.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>

using namespace tvx;
using namespace tvx::forms;

namespace {

// A window that notes when it goes, and may refuse to.
class Child : public QWidget {
  public:
    // Keeps a reference to the log, which must outlive the window. Registering also gives the
    // widget the object name that closeEvent writes.
    Child(const QString& name, QStringList& log, bool refuse = false) : refuse_(refuse), log_(log) {
        registerForm(*this, name);
    }
    // Public so that TearDown can clear it; a window still refusing there would survive its
    // unload.
    bool refuse_;

  protected:
    // A refused close returns before the log is touched, so the log holds just the windows that
    // really went.
    void closeEvent(QCloseEvent* e) override {
        if (refuse_) {
            e->ignore();
            return;
        }
        log_ << objectName();
        e->accept();
    }

  private:
    QStringList& log_;
};

// The real archive window with one addition: it logs its name before the base class handles the
// close, so the entry stands ahead of anything that the base handler sets off.
class LoggedArchive : public tvx::windows::frm_Archiv {
  public:
    LoggedArchive(archive::ArchiveStore& store, search::HitList& hitList, QStringList& log)
        : windows::frm_Archiv(store, hitList), log_(log) {}

  protected:
    void closeEvent(QCloseEvent* e) override {
        log_ << objectName();
        windows::frm_Archiv::closeEvent(e);
    }

  private:
    QStringList& log_;
};

class MainWindowTest : public tvx::test::ProgramTest {
  protected:
    void SetUp() override {
        tvx::test::ensureOffscreenApp();
        ProgramTest::SetUp();
        services::programState().UserName = "Guest";
        services::programState().ComputerName = "ws1";
        services::programState().VersionText = "v5.0";
    }
    // Refusal is lifted before each unload. The posted deletes are then delivered while store_ and
    // hitList_ still exist, because the windows refer to both.
    void TearDown() override {
        for (QWidget* w : loadedForms()) {
            if (auto* c = dynamic_cast<Child*>(w)) {
                c->refuse_ = false;
            }
            unloadForm(w);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProgramTest::TearDown();
    }
    QStringList log_;
    // The open archive the windows are handed, as start-up hands its own.
    archive::ArchiveStore store_;
    // Built from store_, so it must stay declared below it: members are initialised in order of
    // declaration and destroyed in reverse.
    search::HitList hitList_{store_};
};

} // namespace

TEST_F(MainWindowTest, LoadCompletesTheStartUp) {
    // The settings file has to be written before the load, which reads it; the 2 and the 5 come
    // back in the last checks.
    dir_.write("Torvanex2000.INI", "[Diverses]\nLanguage=5\n[Settings]\nDisplaymode=2\n");
    windows::frm_Main& main = loadForm<windows::frm_Main>(store_, hitList_);
    EXPECT_EQ(main.windowTitle(), "Quillbox2000 Retrieval");
    EXPECT_EQ(findForm("FRM_MAIN"), &main);
    QWidget* popUp = findForm("FRM_POPUP");
    ASSERT_NE(popUp, nullptr);
    EXPECT_FALSE(popUp->isVisible());
    services::ProgramState& s = services::programState();
    EXPECT_TRUE(s.MainWindowLoaded);
    EXPECT_EQ(s.ArchiveUserPrefix, "ws1/Guest/");
    EXPECT_EQ(s.UserSectionPrefix, "Guest/");
    EXPECT_EQ(s.Settings.DisplayMode, 2);
    EXPECT_EQ(s.CurrentLanguage, 5); // the settings reader puts the stored language back
}

TEST_F(MainWindowTest, UnloadTakesTheArchiveWindowFirstThenTheOthersInOrder) {
    windows::frm_Main& main = loadForm<windows::frm_Main>(store_, hitList_);
    loadForm<Child>("frm_Hitlist", log_);
    loadForm<Child>("frm_MiniPics", log_);
    auto& image1 = loadForm<Child>("frm_Image", log_);
    // One image window sits in the MDI area and the next stays outside it under the same name, so
    // the shutdown must reach both kinds.
    main.mdiArea().addSubWindow(&image1)->show();
    loadForm<Child>("frm_Image", log_);
    // Loaded last but expected first in the log, which shows that the archive window's place does
    // not come from the load order.
    loadForm<LoggedArchive>(store_, hitList_, log_);
    QPointer<QWidget> mainGuard(&main);
    EXPECT_TRUE(unloadForm(&main));
    EXPECT_EQ(log_,
              (QStringList{"frm_Archiv", "frm_Hitlist", "frm_MiniPics", "frm_Image", "frm_Image"}));
    EXPECT_TRUE(loadedForms().isEmpty()); // the hidden pop-up window went too
    // The unload only schedules the deletion; the guard turns null once the posted delete is
    // delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(mainGuard.isNull());
}

TEST_F(MainWindowTest, AWindowThatRefusesDoesNotStopTheShutDown) {
    windows::frm_Main& main = loadForm<windows::frm_Main>(store_, hitList_);
    auto& stubborn = loadForm<Child>("frm_Memo", log_, true);
    loadForm<Child>("frm_Search", log_);
    main.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // frm_Memo was loaded before frm_Search and refused, yet frm_Search still closed; the main
    // window is gone as well, leaving the refusing one alone in the list.
    EXPECT_EQ(log_, QStringList{"frm_Search"});
    EXPECT_EQ(loadedForms(), QList<QWidget*>{&stubborn});
}

TEST_F(MainWindowTest, FirstActivationMaximisesAWindowLargerThanTheScreen) {
    windows::frm_Main& main = loadForm<windows::frm_Main>(store_, hitList_);
    QSize screen = main.screen()->availableGeometry().size();
    // Only the width exceeds the screen, by 200 pixels; one dimension too large is enough.
    main.resize(screen.width() + 200, 300);
    main.MDIForm_Activate();
    EXPECT_TRUE(main.windowState() & Qt::WindowMaximized);
    // Back to normal state and oversized again, so that a second maximising would show.
    main.setWindowState(Qt::WindowNoState);
    main.resize(screen.width() + 200, 300);
    main.MDIForm_Activate(); // only the first activation of the run
    EXPECT_FALSE(main.windowState() & Qt::WindowMaximized);
}

TEST_F(MainWindowTest, MinimisingHidesTheOpenArchivesWindow) {
    windows::frm_Main& main = loadForm<windows::frm_Main>(store_, hitList_);
    auto& archive = loadForm<tvx::windows::frm_Archiv>(store_, hitList_);
    archive.show();
    main.setWindowState(Qt::WindowMinimized); // no archive open: nothing hidden
    EXPECT_TRUE(archive.isVisible());
    main.setWindowState(Qt::WindowNoState);
    // This text is the only thing that differs from the first minimising, so it decides whether
    // the archive window is hidden.
    services::programState().OpenArchiveText = "FINANCE";
    main.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(archive.isVisible());
    main.Bring_ToFront();
    EXPECT_FALSE(main.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(main.isVisible());
}

TEST_F(MainWindowTest, TheUsedSizeBarFollowsTheOpenArchiveAndItsColourTheRoundedPercentage) {
    windows::frm_Main& main = loadForm<windows::frm_Main>(store_, hitList_);
    archive::ArchiveSize& size = store_.Size;
    store_.m_FullArchivName.clear(); // the limit is the maximum itself
    EXPECT_TRUE(main.conIndicator()->isHidden());
    struct Case {
        float value;
        std::uint32_t fill, text;
    };
    // Percentages of a maximum of 1000: 69.5 rounds to 70 (even), 89.5 to 90;
    // above the maximum the bar stands at 100 %.
    for (Case c : {Case{0, 0x00FF00, 0}, Case{694, 0x00FF00, 0}, Case{695, 0x00FFFF, 0},
                   Case{894, 0x00FFFF, 0}, Case{895, 0x0000FF, 0xFFFFFF},
                   Case{1000, 0x0000FF, 0xFFFFFF}, Case{2000, 0x0000FF, 0xFFFFFF}}) {
        size.reset();
        size.MaximumSize = 1000;
        size.UsedSize = std::int64_t(c.value);
        // Negative thresholds raise no warning in these steps, which the empty message list after
        // the loop confirms.
        size.WarningThresholds = {-80, -85, -90, -95};
        size.UpdateIndicator();
        EXPECT_EQ(main.panIndicator()->fillColor(), c.fill) << c.value;
        EXPECT_EQ(main.panIndicator()->textColor(), c.text) << c.value;
    }
    EXPECT_FALSE(main.conIndicator()->isHidden());
    // The maximum of 1000 bytes is less than 1024, and the label cuts it down to 0 KB.
    EXPECT_TRUE(main.lblCapacity()->text().endsWith(" / 0 KB"))
        << main.lblCapacity()->text().toStdString();
    EXPECT_TRUE(messages_.isEmpty());
    // A threshold passed is shown by the main window.
    size.WarningThresholds = {80, 85, 90, 95};
    // MaximumSize is still 1000 from the last case, so 850 is 85 %. That reaches 80 and 85 but not
    // 90 or 95, hence two messages.
    size.UsedSize = 850;
    size.UpdateIndicator();
    EXPECT_EQ(messages_.size(), 2);
    size.reset();
}
