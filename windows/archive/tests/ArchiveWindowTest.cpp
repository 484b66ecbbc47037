// The archive window without an archive: found by its name, it takes every
// command code and opens nothing.

#include "archive/store/ArchiveStore.h"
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
};

} // namespace

TEST_F(ArchiveWindowTest, ArchiveWindowTakesCommandsByName) {
    auto& archive = loadForm<tvx::windows::frm_Archiv>(store_);
    QWidget* found = findForm("FRM_ARCHIV"); // as the settings dialog looks for it
    ASSERT_EQ(found, &archive);
    for (qint16 code : {qint16(64), qint16(26), qint16(99)}) {
        EXPECT_TRUE(QMetaObject::invokeMethod(found, "Action", Q_ARG(qint16, code)));
    }
}
