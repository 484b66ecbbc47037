// The window contracts: a window registered under its name is found through
// its contract (and only through the one it implements), a window not yet
// loaded is made by its registered maker, and the view commands find the
// right image window among several.

#include "commands/WindowNames.h"
#include "commands/windows/ArchiveWindow.h"
#include "commands/windows/AscentWindow.h"
#include "commands/windows/CopyOptionWindow.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/HitlistTools.h"
#include "commands/windows/HitlistWindow.h"
#include "commands/windows/ImageWindow.h"
#include "commands/windows/ListSwitch.h"
#include "commands/windows/MainWindow.h"
#include "commands/windows/PopupWindow.h"
#include "commands/windows/SearchFields.h"
#include "commands/windows/SearchWindow.h"
#include "commands/windows/ThumbnailWindow.h"
#include "commands/windows/WindowMakers.h"
#include "testsupport/ArchiveStandIns.h"
#include "testsupport/HitlistStandIn.h"
#include "testsupport/ImageStandIns.h"
#include "testsupport/MainStandIns.h"
#include "testsupport/OffscreenApp.h"
#include "testsupport/WindowStandIns.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tvx::commands {
namespace {

class WindowContracts : public ::testing::Test {
  protected:
    void SetUp() override { test::ensureOffscreenApp(); }
    void TearDown() override { clearWindowMakers(); }
};

// Every contract is found by its window's name in any letter case, through
// its own contract only, and is gone once the window is.
TEST_F(WindowContracts, EachWindowIsFoundThroughItsContract) {
    std::vector<std::unique_ptr<QWidget>> windows;
    auto add = [&windows](std::unique_ptr<QWidget> w, const QString& name) {
        forms::registerForm(*w, name);
        windows.push_back(std::move(w));
    };
    add(std::make_unique<test::MainStandIn>(), kMainWindow);
    add(std::make_unique<test::ArchiveStandIn>(), kArchiveWindow);
    add(std::make_unique<test::HitlistStandIn>(), kHitlistWindow);
    add(std::make_unique<test::SearchStandIn>(), kSearchWindow);
    add(std::make_unique<test::ImageStandIn>(), kImageWindow);
    add(std::make_unique<test::ThumbnailsStandIn>(), kThumbnailWindow);
    add(std::make_unique<test::PopupStandIn>(), kPopUpWindow);
    add(std::make_unique<test::AscentStandIn>(), kAscentWindow);
    add(std::make_unique<test::CopyOptionStandIn>(), kCopyOptionWindow);

    EXPECT_EQ(findWindow<MainWindow>(u"FRM_MAIN"), dynamic_cast<MainWindow*>(windows[0].get()));
    ArchiveWindow* archive = findWindow<ArchiveWindow>(u"FRM_ARCHIV");
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(&archive->form(), windows[1].get());
    EXPECT_NE(findWindow<HitlistWindow>(kHitlistWindow), nullptr);
    EXPECT_NE(findWindow<SearchWindow>(kSearchWindow), nullptr);
    EXPECT_NE(findWindow<ImageWindow>(u"frm_image"), nullptr);
    EXPECT_NE(findWindow<ThumbnailWindow>(kThumbnailWindow), nullptr);
    EXPECT_NE(findWindow<PopupWindow>(kPopUpWindow), nullptr);
    EXPECT_NE(findWindow<AscentWindow>(kAscentWindow), nullptr);
    EXPECT_NE(findWindow<CopyOptionWindow>(kCopyOptionWindow), nullptr);

    // The search window and the archive window both carry a keyword pane;
    // the archive's cell procedures take either.
    KeywordCellPane* pane = findWindow<KeywordCellPane>(kSearchWindow);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->keywordEntries(), 0);

    // A window found under another window's contract is not found.
    EXPECT_EQ(findWindow<ArchiveWindow>(kHitlistWindow), nullptr);
    EXPECT_EQ(findWindow<ImageWindow>(kThumbnailWindow), nullptr);

    // Each role of the archive window is found under its name, and leads
    // to the same window.
    auto* standIn = static_cast<test::ArchiveStandIn*>(windows[1].get());
    EXPECT_EQ(findWindow<ArchiveCommandTarget>(kArchiveWindow), standIn);
    EXPECT_EQ(findWindow<SearchRunner>(kArchiveWindow), standIn);
    EXPECT_EQ(findWindow<PageShower>(kArchiveWindow), standIn);
    EXPECT_EQ(findWindow<WorkRows>(kArchiveWindow), standIn);
    EXPECT_EQ(findWindow<KeywordCells>(kArchiveWindow), standIn);
    EXPECT_EQ(findWindow<SearchFields>(kArchiveWindow), standIn);
    EXPECT_EQ(findWindow<ListSwitch>(kArchiveWindow), standIn);
    // The hit-list window carries its lists, their sorting, its layout and
    // the tools of its context menu.
    auto* hitlist = dynamic_cast<HitlistWindow*>(windows[2].get());
    EXPECT_EQ(findWindow<HitLists>(kHitlistWindow), hitlist);
    EXPECT_EQ(findWindow<HitListSorting>(kHitlistWindow), hitlist);
    EXPECT_EQ(findWindow<HitListLayout>(kHitlistWindow), hitlist);
    EXPECT_EQ(findWindow<HitLists>(kArchiveWindow), nullptr);
    EXPECT_NE(findWindow<HitlistTools>(kHitlistWindow), nullptr);
    EXPECT_EQ(findWindow<HitlistTools>(kArchiveWindow), nullptr);
    EXPECT_EQ(findWindow<SearchRunner>(kHitlistWindow), nullptr);

    // So is each role of the main window.
    auto* main = static_cast<test::MainStandIn*>(windows[0].get());
    EXPECT_EQ(findWindow<MdiFrame>(kMainWindow), main);
    EXPECT_EQ(findWindow<PageBox>(kMainWindow), main);
    EXPECT_EQ(findWindow<ButtonBar>(kMainWindow), main);
    EXPECT_EQ(findWindow<PostIndexButtons>(kMainWindow), main);
    EXPECT_EQ(findWindow<MenuStates>(kMainWindow), main);
    EXPECT_EQ(findWindow<BrightnessPanel>(kMainWindow), main);
    EXPECT_EQ(findWindow<ZoomWindow>(kMainWindow), main);
    EXPECT_EQ(findWindow<PageBox>(kArchiveWindow), nullptr);

    // Commands by name and by code reach the same dispatcher; a search
    // reaches the window as the query value it was built as.
    archive->Action(ArchiveCommand::ShowHitlist);
    archive->Action(std::int16_t{64});
    EXPECT_EQ(standIn->sent, (std::vector<std::int16_t>{15, 64}));
    archive->runSearch(search::Query(search::Query::Kind::Extended)
                           .where(search::Condition::compare(
                               QStringLiteral("Field1"), search::Condition::Compare::Equal, "A")));
    ASSERT_EQ(standIn->searches.size(), 1u);
    EXPECT_EQ(standIn->searches.back().sql(),
              QStringLiteral("SELECT * FROM Search WHERE Field1 = 'A'"));

    windows.clear();
    EXPECT_EQ(findWindow<ArchiveWindow>(kArchiveWindow), nullptr);
}

// A window not loaded is made by its maker, once; later calls find it.
TEST_F(WindowContracts, LoadWindowMakesAMissingWindowOnce) {
    std::unique_ptr<test::ThumbnailsStandIn> made;
    int makes = 0;
    registerWindowMaker(kThumbnailWindow, [&] {
        ++makes;
        made = std::make_unique<test::ThumbnailsStandIn>();
        forms::registerForm(*made, kThumbnailWindow);
        return made.get();
    });
    ThumbnailWindow* first = loadWindowAs<ThumbnailWindow>(u"FRM_MINIPICS");
    ThumbnailWindow* again = loadWindowAs<ThumbnailWindow>(kThumbnailWindow);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(first, again);
    EXPECT_EQ(makes, 1);
    EXPECT_EQ(loadWindow(kMemoWindow), nullptr); // nothing registered under that name
}

// The view commands act on the active image window, else on the first
// loaded one; working copies share the name and are all listed.
TEST_F(WindowContracts, ImageFormPrefersTheActiveImageWindow) {
    test::MainStandIn main;
    EXPECT_EQ(Get_ImageForm(), nullptr);

    QMdiArea area;
    auto* first = new test::ImageStandIn; // owned by its MDI frame from here
    auto* copy = new test::ImageStandIn;
    copy->SetCopyMode(true);
    forms::registerForm(*first, kImageWindow);
    forms::registerForm(*copy, kImageWindow);
    area.addSubWindow(first);
    QMdiSubWindow* copyFrame = area.addSubWindow(copy);
    area.show();

    EXPECT_EQ(findWindows<ImageWindow>(kImageWindow).size(), 2);
    main.activeForm = copy;
    EXPECT_EQ(Get_ImageForm(), copy);
    main.activeForm = first;
    EXPECT_EQ(Get_ImageForm(), first);
    // Another window active: the first image window loaded.
    test::ThumbnailsStandIn thumbnails;
    main.activeForm = &thumbnails;
    EXPECT_EQ(Get_ImageForm(), first);

    copyFrame->showMaximized();
    EXPECT_EQ(WindowState(*copy), 2);
}

} // namespace
} // namespace tvx::commands
