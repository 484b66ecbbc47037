#pragma once
// The password record verify.kv1 that the archiving product writes into an
// archive folder when it prepares it for writing to CD: 84 bytes of check
// fields, then optionally a 32-byte password field. Read field by field,
// little-endian.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tvx::archive {

inline constexpr std::size_t kVerifyRecordMinSize = 84;
inline constexpr std::size_t kVerifyRecordSize = 116;
inline constexpr std::size_t kPasswordFieldOffset = 84;
inline constexpr std::size_t kPasswordMaxLength = 31;

struct VerifyRecord {
    std::string bytes; // the file's bytes, at most 116
    // The record holds a password field (85 bytes or more).
    bool hasPasswordField() const { return bytes.size() > kPasswordFieldOffset; }
    std::int16_t checkPairCount() const;
    std::int16_t checksum() const;
    // The 44 text bytes summed as the record's checksum is computed.
    std::int32_t textSum() const;
    // Whether check pair 1-4 holds.
    bool pairHolds(int pair) const;
    // The stored password length (0: none) and the password, decoded.
    std::uint8_t passwordLength() const;
    std::string password(std::uint8_t key) const;
};

// The record of a file's bytes; nothing for fewer than 84 bytes (such a
// record has no complete check fields and is refused).
std::optional<VerifyRecord> parseVerifyRecord(std::string_view fileBytes);

// Whether the record's pairs and checksum hold.
bool verifyRecordConsistent(const VerifyRecord& record);

// The character code a check pair wants for a check number: the first two
// or the last two upper-case hexadecimal digits of the number (eight digits
// for a negative number), one digit where it has only one.
std::uint8_t checkCharacterFor(std::int32_t number, bool firstTwoDigits);

// Offsets of the check pairs (character, number) and which digits they use.
struct CheckPair {
    std::size_t characterAt;
    std::size_t numberAt;
    bool firstTwoDigits;
};
inline constexpr CheckPair kCheckPairs[4] = {
    {13, 63, false}, {12, 43, true}, {38, 26, true}, {71, 76, false}};
// Offsets and widths of the six text fields the checksum covers.
inline constexpr std::pair<std::size_t, std::size_t> kTextFields[6] = {{0, 12},  {14, 8}, {30, 4},
                                                                       {47, 12}, {67, 4}, {80, 4}};
inline constexpr std::size_t kPairCountAt = 34;
inline constexpr std::size_t kChecksumAt = 36;

} // namespace tvx::archive
