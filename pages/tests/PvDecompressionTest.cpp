// Layered-page decompression settings: the INI section and the record the
// imaging library takes.

#include "pages/PvDecompression.h"
#include "services/components/IniAccess.h"
#include "testsupport/ProgramTest.h"

namespace tvx::test {
namespace {

class PvDecompressionTest : public ProgramTest {};

// The first call finds no stored keys and has to give the defaults; the second has to pick up the
// two values written in between. The third argument, 3, has no effect.
TEST_F(PvDecompressionTest, DecompressionSettingsMakeTheTwentyEightByteRecord) {
    const QString ini = folder() + "/archive.ini";
    pages::Set_PvDecompression("Palvera Settings", ini, 3);
    // This refers to the shared record, so the checks after the second call see the new values
    // without fetching it again.
    pages::PVDecompressionParams& p = pages::pvDecompressionParams();
    const auto none = p.toBytes();
    const std::array<std::int32_t, 7> defaults{28, -1, 1, 1, 1, 0, 0};
    for (std::size_t i = 0; i < 7; ++i) {
        std::int32_t v = 0;
        for (std::size_t b = 0; b < 4; ++b) {
            // Joins the bytes with the lowest first, so FF FF FF FF gives the rotation default of
            // -1.
            v |= std::int32_t(none[i * 4 + b]) << (8 * b);
        }
        EXPECT_EQ(v, defaults[i]) << i;
    }
    services::iniAccess().WriteValue("Palvera Settings (DeComp.)", "Thumbnail", "1", ini);
    services::iniAccess().WriteValue("Palvera Settings (DeComp.)", "Rotation", "90", ini);
    pages::Set_PvDecompression("Palvera Settings", ini, 3);
    EXPECT_EQ(p.thumbnail, 1);
    EXPECT_EQ(p.rotation, 90);
    EXPECT_EQ(p.information, 0);
    EXPECT_EQ(pages::Pass_PvDecompression(p), 1); // the imaging library takes the record
}

} // namespace
} // namespace tvx::test
