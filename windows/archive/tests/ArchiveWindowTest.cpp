// The archive window without an archive: found by its name, it takes every
// command code and opens nothing.

#include "archive/store/ArchiveStore.h"
#include "commands/windows/ArchiveCommandTarget.h"
#include "commands/windows/FindWindow.h"
#include "search/HitList.h"
#include "testsupport/OffscreenApp.h"
#include "testsupport/ProgramTest.h"
#include "windows/archive/frm_Archiv.h"

#include "platform/forms/FormRegistry.h"

#include <QCoreApplication>

using namespace tvx;
using namespace tvx::forms;

namespace {

class ArchiveWindowTest : public tvx::test::ProgramTest {
  protected:
    void SetUp() override {
        tvx::test::ensureOffscreenApp();
        ProgramTest::SetUp();
    }
    void TearDown() override {
        for (QWidget* w : loadedForms()) {
            unloadForm(w);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProgramTest::TearDown();
    }
    archive::ArchiveStore store_;
    search::HitList hitList_{store_};
};

} // namespace

TEST_F(ArchiveWindowTest, ArchiveWindowTakesCommandsByName) {
    auto& archive = loadForm<tvx::windows::frm_Archiv>(store_, hitList_);
    // Found by its name, as the settings dialog looks for it, in the role
    // every window sends its commands to.
    auto* found = tvx::commands::findWindow<tvx::commands::ArchiveCommandTarget>(u"FRM_ARCHIV");
    ASSERT_EQ(found, &archive);
    for (qint16 code : {qint16(64), qint16(26), qint16(99)}) {
        found->Action(code);
        EXPECT_TRUE(isLoaded(&archive)) << code;
    }
}
