#pragma once
// A hit list of a small demo archive, filled by the program's archive window
// after an index search over every record. The record sources the hit list
// ran since are recorded.

#include "windows/archive/frm_Archiv.h"
#include "windows/hitlist/frm_Hitlist.h"
#include "windows/popup/frm_PopUp.h"

#include "commands/WindowNames.h"
#include "services/state/ProgramState.h"

#include "platform/forms/FormRegistry.h"
#include "testsupport/ArchiveRoadTest.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace tvx::windows {

class HitlistFixture : public test::ArchiveRoadTest {
  protected:
    void SetUp() override {
        ArchiveRoadTest::SetUp();
        registerHitlistWindow(*store_, *hitList_);
        registerPopupWindow(*store_);
        demo::DemoOptions options = smallOptions();
        options.records = 75;
        options.maxPages = 3;
        options.colourEvery = 0;
        openArchive(options);
    }

    // Runs an index search of Field1 as the search window hands it over.
    frm_Hitlist& search(const QString& field1 = QStringLiteral("*")) {
        archive_->runSearch(search::Query(search::Query::Kind::Index)
                                .whereAll({search::Condition::like("Field1", field1)}));
        auto* list = qobject_cast<frm_Hitlist*>(forms::findForm(commands::kHitlistWindow));
        EXPECT_NE(list, nullptr);
        if (list != nullptr && watched_ != list) {
            watched_ = list;
            QObject::connect(&list->hitList().data(0), &search::HitListData::resultChanged, list,
                             [this, list] { ran_ << list->hitList().data(0).RecordSource(); });
        }
        return *list;
    }

    std::int32_t connectOfRow(frm_Hitlist& list, int row) {
        dao::Recordset rs = list.hitList().data(0).Clone();
        rs.SetBookmark(list.grid(0).hitListModel().bookmarkOfRow(row));
        return rs.Value("Connect").toLong();
    }

    // The record sources the normal hit list ran since the first search,
    // the last last.
    QStringList ran_;

  private:
    frm_Hitlist* watched_ = nullptr;
};

} // namespace tvx::windows
