#pragma once
// Password records (verify.kv1) as the archiving product writes them: the
// demo archive gets one, and the tests make consistent and damaged ones.

#include <cstdint>
#include <string>

namespace tvx::demo {

struct VerifyRecordSpec {
    std::int16_t checkPairs = 4;
    bool withPasswordField = false;
    std::string password; // stored scrambled with `key`
    std::uint8_t key = 0xA7;
    std::uint32_t seed = 7; // varies the text and number fields
};

// A consistent record: 84 bytes, or 116 with the password field.
std::string makeVerifyRecord(const VerifyRecordSpec& spec);

} // namespace tvx::demo
