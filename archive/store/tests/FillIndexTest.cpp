// The page index record as the store fills it from the window's rows.

#include "pages/PageIndexRecord.h"
#include "services/state/ProgramState.h"
#include "testsupport/StoreTest.h"
#include "testsupport/StoreTweaks.h"

namespace tvx::test {
namespace {

using pages::ImageIndexData;

// Checks the page index record that Fill_ImageIndexData_Struc builds from the window's rows and
// leaves in the store's shared record. The source argument chooses the row, the post-index mode
// the tag; the user name comes from program state, and the store's side-column setting decides
// whether the side is kept.
class FillIndexTest : public StoreTest {};

TEST_F(FillIndexTest, RowsChooseTheFieldsAndThePostIndexModeTheTag) {
    archive::IndexInput input;
    for (int row = 1; row <= 4; ++row) {
        for (int index = 0; index < 5; ++index) {
            // Each text names its place: rows[2][4] holds "r3f4", so an expectation shows which
            // row was taken.
            input.rows[std::size_t(row - 1)][std::size_t(index)] =
                QStringLiteral("r%1f%2").arg(row).arg(index);
        }
    }
    tvx::test::StoreTweaks::setSideColumn(*store_, true);
    services::programState().UserName = QStringLiteral("SomeoneWithALongName");
    for (int source = 1; source <= 3; ++source) {
        store_->Fill_ImageIndexData_Struc(11, 2, 500, static_cast<std::int16_t>(source), 2, input);
        EXPECT_EQ(store_->sharedIndexData().field(4), QStringLiteral("r%1f4").arg(source));
    }
    const pages::ImageIndexData& r = store_->sharedIndexData();
    EXPECT_EQ(r.identification(), "Torvanex2000 v5.0.265 _KV-IMAGE_");
    EXPECT_EQ(r.Connect, 11);
    EXPECT_EQ(r.Number, 2);
    EXPECT_EQ(r.ImageFile, 500);
    EXPECT_EQ(r.Side, 2);
    // The name has 20 characters; the record keeps the first 16.
    EXPECT_EQ(r.user(), "SomeoneWithALong");
    EXPECT_EQ(r.changer(), "");
    EXPECT_EQ(r.Changes, 0);
    EXPECT_EQ(r.ScanDay, r.ChangeDay);
    EXPECT_EQ(r.ScanDay, pages::todayDayNumber());

    // Any other source takes the post-index row.
    for (std::int16_t source : {0, -1, 4, 7}) {
        store_->Fill_ImageIndexData_Struc(11, 2, 500, source, 2, input);
        EXPECT_EQ(r.field(0), "r4f0") << source;
    }
    input.postindexMode = true;
    store_->Fill_ImageIndexData_Struc(11, 2, 500, 3, 2, input);
    EXPECT_EQ(r.identification(), "Torvanex2000 v5.0.265 _KV-IMPORT_");
    // The mode changes the tag only: source 3 still takes row 3.
    EXPECT_EQ(r.field(0), "r3f0");
    tvx::test::StoreTweaks::setSideColumn(*store_, false);
    store_->Fill_ImageIndexData_Struc(11, 2, 500, 3, 2, input);
    // Side 2 was passed again, but without the side column the record holds 0.
    EXPECT_EQ(r.Side, 0);
}

} // namespace
} // namespace tvx::test
