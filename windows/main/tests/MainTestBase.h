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
#include "search/HitList.h"
#include "testsupport/ArchiveStandIns.h"
#include "testsupport/HitlistStandIn.h"
#include "testsupport/ImageStandIns.h"
#include "testsupport/OffscreenApp.h"

#include "platform/dao/Database.h"

#include <QCoreApplication>

#include <optional>
#include <string>
#include <vector>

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
    windows::frm_Main& loadMain() { return forms::loadForm<windows::frm_Main>(store_, hitList_); }

    // The hit list, over a small archive database of the test's own.
    HitlistStandIn& loadHitlist() {
        return forms::loadForm<HitlistStandIn>(makeSmallArchiveDatabase(folder()));
    }
    // The hit list's rows of slot `slot`: one record per note (Connect 1,
    // 2 ...; none: Null), the first current; no note, no row.
    static void setNotes(HitlistStandIn& hitlist, std::int16_t slot,
                         const std::vector<std::optional<std::string>>& notes) {
        dao::Database& db = hitlist.hitList().database(slot);
        db.Execute("DELETE FROM Search");
        int connect = 1;
        for (const std::optional<std::string>& note : notes) {
            db.Execute("INSERT INTO Search (Connect, Field1, Note) VALUES (" +
                       std::to_string(connect++) + ", 'Record', " +
                       (note ? dao::QuoteLiteral(*note) : std::string("NULL")) + ")");
        }
        hitlist.hitList().run(slot, search::Query::statement(
                                        QStringLiteral("SELECT * FROM Search ORDER BY Connect")));
    }
    // The note of the first record as stored.
    static std::optional<std::string> firstNote(HitlistStandIn& hitlist) {
        dao::Recordset rs = hitlist.hitList().database(0).OpenRecordset(
            "SELECT Note FROM Search ORDER BY Connect", dao::RecordsetType::Snapshot);
        const dao::Variant note = rs.Value("Note");
        return note.isNull() ? std::nullopt : std::optional<std::string>(note.toText());
    }

    // The open archive the windows are handed, as start-up hands its own.
    archive::ArchiveStore store_;
    search::HitList hitList_{store_};
};

} // namespace tvx::test
