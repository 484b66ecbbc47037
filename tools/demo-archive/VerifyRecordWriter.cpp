/*
 * Builds a password record whose check characters and checksum agree with its contents. Text and
 * numbers come from a small seeded generator, so equal specs give equal bytes. Order matters: a
 * check character is derived from its number, and the checksum is taken once the text is in place.
 */
#include "tools/demo-archive/VerifyRecordWriter.h"

#include "archive/access/VerifyRecord.h"

namespace tvx::demo {

namespace {

void putLittle(std::string& b, std::size_t at, std::uint32_t v, int count) {
    for (int i = 0; i < count; ++i) {
        b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

} // namespace

std::string makeVerifyRecord(const VerifyRecordSpec& spec) {
    std::string b(
        spec.withPasswordField ? archive::kVerifyRecordSize : archive::kVerifyRecordMinSize, '\0');
    // Adding 1 keeps seed 0 from producing state 0, from which the shifts and XORs below would
    // yield nothing but zeros.
    std::uint32_t x = spec.seed * 2654435761u + 1;
    auto next = [&] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    for (const auto& [at, width] : archive::kTextFields) {
        for (std::size_t i = 0; i < width; ++i) {
            b[at + i] = static_cast<char>('A' + next() % 26);
        }
    }
    for (std::size_t at : {std::size_t{22}, std::size_t{39}, std::size_t{59}, std::size_t{72}}) {
        putLittle(b, at, next(), 4);
    }
    for (const archive::CheckPair& p : archive::kCheckPairs) {
        const auto number = static_cast<std::int32_t>(next());
        putLittle(b, p.numberAt, static_cast<std::uint32_t>(number), 4);
        b[p.characterAt] = static_cast<char>(archive::checkCharacterFor(number, p.firstTwoDigits));
    }
    putLittle(b, archive::kPairCountAt, static_cast<std::uint16_t>(spec.checkPairs), 2);
    archive::VerifyRecord r;
    r.bytes = b;
    putLittle(b, archive::kChecksumAt, static_cast<std::uint16_t>(r.textSum()), 2);
    if (spec.withPasswordField) {
        // A longer password is cut to the field's maximum. The length byte is stored plain, the
        // characters XORed with the key: 'A' (0x41) with 0xA7 becomes 0xE6. Unused bytes stay
        // zero.
        const std::size_t length = std::min(spec.password.size(), archive::kPasswordMaxLength);
        b[archive::kPasswordFieldOffset] = static_cast<char>(length);
        for (std::size_t i = 0; i < length; ++i) {
            b[archive::kPasswordFieldOffset + 1 + i] =
                static_cast<char>(static_cast<std::uint8_t>(spec.password[i]) ^ spec.key);
        }
    }
    return b;
}

} // namespace tvx::demo
