#pragma once
// A hit list of a small demo archive, shown by the archive window double
// after an index search over every record.

#include "windows/hitlist/frm_Hitlist.h"
#include "windows/popup/frm_PopUp.h"

#include "commands/WindowNames.h"
#include "services/state/ProgramState.h"

#include "platform/forms/FormRegistry.h"
#include "testsupport/ArchiveWindowDouble.h"

#include <gtest/gtest.h>

namespace tvx::windows {

class HitlistFixture : public test::ArchiveWindowTest {
  protected:
    void SetUp() override {
        ArchiveWindowTest::SetUp();
        demo::DemoOptions options = smallOptions();
        options.records = 75;
        options.maxPages = 3;
        options.colourEvery = 0;
        openProgramArchive(options);
        registerHitlistWindow(*store_);
        registerPopupWindow(*store_);
    }

    // Runs an index search of Field1 as the search window hands it over.
    frm_Hitlist& search(const QString& field1 = QStringLiteral("*")) {
        archive_->runSearch(search::Query(search::Query::Kind::Index)
                                .whereAll({search::Condition::like("Field1", field1)}));
        auto* list = qobject_cast<frm_Hitlist*>(forms::findForm(commands::kHitlistWindow));
        EXPECT_NE(list, nullptr);
        return *list;
    }

    std::int32_t connectOfRow(frm_Hitlist& list, int row) {
        dao::Recordset rs = list.source(0).Clone();
        rs.SetBookmark(list.grid(0).hitListModel().bookmarkOfRow(row));
        return rs.Value("Connect").toLong();
    }
};

} // namespace tvx::windows
