#pragma once
// A program folder with the real language library, a guest at level 60, and
// the main window loaded on demand; every window is unloaded afterwards.

#include "testsupport/ProgramTest.h"

#include "archive/store/ArchiveStore.h"
#include "services/components/IniAccess.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/main/frm_Main.h"

#include "platform/forms/FormRegistry.h"
#include "testsupport/OffscreenApp.h"

#include <QCoreApplication>

namespace tvx::test {

class MainTestBase : public ProgramTest {
  protected:
    void SetUp() override {
        ensureOffscreenApp();
        ProgramTest::SetUp();
        services::setTextLibraryPath(TVX_KVLANG32);
        services::ProgramState& s = services::programState();
        s.UserName = QStringLiteral("Guest");
        s.UserLevel = 60;
        s.ComputerName = QStringLiteral("ws1");
        s.VersionText = QStringLiteral("v5.0");
    }
    void TearDown() override {
        for (QWidget* w : forms::loadedForms()) {
            forms::unloadForm(w);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        services::setTextLibraryPath(TVX_FAKE_KVLANG32);
        ProgramTest::TearDown();
    }
    void setting(const QString& key, const QString& value) {
        services::iniAccess().WriteValue(QStringLiteral("Settings"), key, value, iniPath());
    }
    void language(int number) {
        services::iniAccess().WriteValue(QStringLiteral("Diverses"), QStringLiteral("Language"),
                                         QString::number(number), iniPath());
    }
    windows::frm_Main& loadMain() { return forms::loadForm<windows::frm_Main>(store_); }

    // The open archive the windows are handed, as start-up hands its own.
    archive::ArchiveStore store_;
};

} // namespace tvx::test
