/*
 * Reads the fields of a verify record straight from its raw bytes and checks them against each
 * other. parseVerifyRecord comes first and ensures the 84 bytes that the check fields need;
 * verifyRecordConsistent then tests pairs and checksum.
 */
#include "archive/access/VerifyRecord.h"

#include <QString>

namespace tvx::archive {

namespace {

std::uint8_t byteAt(const std::string& b, std::size_t at) {
    return at < b.size() ? static_cast<std::uint8_t>(b[at]) : 0;
}

// Lowest byte first: the bytes 34 12 (hex) give 0x1234.
std::uint32_t little(const std::string& b, std::size_t at, int count) {
    std::uint32_t v = 0;
    for (int i = 0; i < count; ++i) {
        v |= static_cast<std::uint32_t>(byteAt(b, at + static_cast<std::size_t>(i))) << (8 * i);
    }
    return v;
}

} // namespace

std::int16_t VerifyRecord::checkPairCount() const {
    return static_cast<std::int16_t>(little(bytes, kPairCountAt, 2));
}
std::int16_t VerifyRecord::checksum() const {
    return static_cast<std::int16_t>(little(bytes, kChecksumAt, 2));
}

std::int32_t VerifyRecord::textSum() const {
    std::int32_t sum = 0;
    for (const auto& [at, width] : kTextFields) {
        for (std::size_t i = 0; i < width; ++i) {
            // Bytes count as 0 to 255, never negative, so 44 of them reach at most 11220 and fit
            // the 16-bit checksum.
            sum += byteAt(bytes, at + i);
        }
    }
    return sum;
}

bool VerifyRecord::pairHolds(int pair) const {
    // Pairs are numbered from 1; a number outside 1 to 4 would read beyond the table.
    const CheckPair& p = kCheckPairs[pair - 1];
    const auto number = static_cast<std::int32_t>(little(bytes, p.numberAt, 4));
    return byteAt(bytes, p.characterAt) == checkCharacterFor(number, p.firstTwoDigits);
}

std::uint8_t VerifyRecord::passwordLength() const {
    return byteAt(bytes, kPasswordFieldOffset);
}

std::string VerifyRecord::password(std::uint8_t key) const {
    std::size_t length = passwordLength();
    if (length > kPasswordMaxLength) {
        length = kPasswordMaxLength;
    }
    std::string out;
    // Also stops at the end of the bytes: a 90-byte record yields five characters at most,
    // whatever its length byte says.
    for (std::size_t i = 0; i < length && kPasswordFieldOffset + 1 + i < bytes.size(); ++i) {
        out += static_cast<char>(byteAt(bytes, kPasswordFieldOffset + 1 + i) ^ key);
    }
    return out;
}

std::uint8_t checkCharacterFor(std::int32_t number, bool firstTwoDigits) {
    // The unsigned cast gives negative numbers eight digits: -2 becomes FFFFFFFE, whose last two
    // digits are FE. There are no leading zeros, so 256 is "100" and its first two digits give
    // 0x10.
    const QString hex = QString::number(static_cast<std::uint32_t>(number), 16).toUpper();
    const QString digits = hex.size() <= 2 ? hex : (firstTwoDigits ? hex.left(2) : hex.right(2));
    return static_cast<std::uint8_t>(digits.toUInt(nullptr, 16));
}

std::optional<VerifyRecord> parseVerifyRecord(std::string_view fileBytes) {
    if (fileBytes.size() < kVerifyRecordMinSize) {
        return std::nullopt;
    }
    VerifyRecord r;
    r.bytes.assign(fileBytes.substr(0, kVerifyRecordSize));
    return r;
}

bool verifyRecordConsistent(const VerifyRecord& record) {
    const std::int16_t pairs = record.checkPairCount();
    if (pairs == 0) {
        return false;
    }
    // A count of 2 leaves pairs 3 and 4 unchecked; a count above 4 still checks four.
    for (int i = 1; i <= 4 && i <= pairs; ++i) {
        if (!record.pairHolds(i)) {
            return false;
        }
    }
    return record.checksum() == static_cast<std::int16_t>(record.textSum());
}

} // namespace tvx::archive
