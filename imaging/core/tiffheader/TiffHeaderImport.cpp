/*
 * Reads key and value strings from a private tag of a little-endian TIFF and lays them out as a
 * record of fixed text fields. importTiffHeader opens the file, finds the first directory and
 * walks its entries; the data of a matching tag goes to parseHeaderData, which fills the record
 * anew. Only the date and time outlive a tag: DateTime holds views into the tag data, so
 * importTiffHeader keeps those buffers until it returns.
 */
#include "imaging/core/tiffheader/TiffHeaderImport.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/files/OpenFile.h"
#include "platform/bytes/LittleEndian.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace tvx::kvscan::tiffheader {

namespace {

constexpr std::size_t kReadBytes = 1024;
constexpr std::size_t kDateTimeChars = 63;

// Copies over the blanks already in the record, so a short value stays padded with spaces. A value
// of 256 bytes or more is cut to 256 and leaves no terminator or blank behind it.
void putField(uint8_t* record, int field, std::span<const uint8_t> value) {
    // An empty value (no date and no time) may have no bytes at all behind it.
    if (value.empty()) {
        return;
    }
    std::memcpy(record + static_cast<std::size_t>(field) * kFieldBytes, value.data(),
                std::min(value.size(), kFieldBytes));
}

bool is(std::span<const uint8_t> key, std::string_view name) {
    return key.size() == name.size() && std::memcmp(key.data(), name.data(), name.size()) == 0;
}

} // namespace

void parseHeaderData(std::span<const uint8_t> data, uint8_t* record, DateTime& dateTime) {
    // Blanking here, on each call, means a later tag wipes the fields of an earlier one; field 6
    // survives because it is rebuilt from dateTime below.
    std::memset(record, ' ', kRecordBytes);
    int unnamed = 0;
    std::size_t pos = 0;
    // A string runs to its zero byte; one that the data cuts off ends the
    // walk before it.
    auto next = [&](std::span<const uint8_t>& out) {
        const auto* begin = data.data() + pos;
        const auto* end = data.data() + data.size();
        const auto* nul = std::find(begin, end, uint8_t{0});
        if (nul == end) {
            // pos stays where it was on failure, so the caller can still take the unterminated
            // rest from there.
            return false;
        }
        out = std::span<const uint8_t>(begin, static_cast<std::size_t>(nul - begin));
        pos += out.size() + 1;
        return true;
    };
    while (pos < data.size()) {
        std::span<const uint8_t> key;
        std::span<const uint8_t> value;
        if (!next(key) || key.empty()) {
            break;
        }
        if (!next(value)) {
            // The last value may end with the data.
            value = data.subspan(pos);
            // Ends the loop. If the data stops right after a key's zero byte, the rest is empty
            // and the key gets an empty value.
            pos = data.size();
        }
        if (is(key, "CNUM")) {
            putField(record, 0, value);
        } else if (is(key, "INVNO")) {
            putField(record, 1, value);
        } else if (is(key, "RETNO")) {
            putField(record, 2, value);
        } else if (is(key, "CREATED_USER")) {
            putField(record, 5, value);
        } else if (is(key, "CREATED_DATE")) {
            // Cut to 63 characters, so date, space and time need at most 63 + 1 + 63 = 127 bytes
            // of field 6. The view points into data, which must outlive dateTime.
            dateTime.date = value.first(std::min(value.size(), kDateTimeChars));
        } else if (is(key, "CREATED_TIME")) {
            dateTime.time = value.first(std::min(value.size(), kDateTimeChars));
        } else if (!is(key, "ANGLE")) {
            // The first two unknown keys fill fields 3 and 4 in order of appearance; ANGLE is
            // dropped without using up a place.
            if (unnamed < 2) {
                putField(record, 3 + unnamed, value);
            }
            ++unnamed;
        }
    }
    std::vector<uint8_t> joined(dateTime.date.begin(), dateTime.date.end());
    if (!dateTime.date.empty() && !dateTime.time.empty()) {
        joined.push_back(' ');
    }
    joined.insert(joined.end(), dateTime.time.begin(), dateTime.time.end());
    putField(record, 6, joined);
}

int16_t importTiffHeader(const char* fileName, uint8_t* record) {
    if (fileName == nullptr || record == nullptr) {
        return rc::BadArgument;
    }
    const auto path = pathFromBytes(fileName);
    std::optional<OpenFile> file = openForReading(path);
    if (!file) {
        file = openForReadingExclusive(path);
    }
    if (!file) {
        return rc::OpenFailed;
    }
    std::array<uint8_t, kReadBytes> head{};
    const int64_t got = file->readAt(0, head.data(), head.size());
    if (got < 8) {
        return rc::ReadFailed;
    }
    if (head[0] != 0x49 || head[1] != 0x49 || head[2] != 0x2A) {
        return rc::BadFileStructure;
    }
    const uint32_t ifd = le::u32(head.data() + 4);
    std::span<const uint8_t> dir;
    std::array<uint8_t, kReadBytes> dirBuffer{};
    if (ifd == 8) {
        dir = std::span<const uint8_t>(head.data() + 8, static_cast<std::size_t>(got) - 8);
    } else {
        // A negative size counts as 0, so the unsigned comparison then rejects any offset.
        if (ifd >= static_cast<uint64_t>(std::max<int64_t>(file->size(), 0))) {
            return rc::SeekFailed;
        }
        const int64_t n = file->readAt(ifd, dirBuffer.data(), dirBuffer.size());
        if (n <= 0) {
            return rc::ReadFailed;
        }
        dir = std::span<const uint8_t>(dirBuffer.data(), static_cast<std::size_t>(n));
    }
    if (dir.size() < 2) {
        return rc::Ok;
    }
    const auto entries = static_cast<int8_t>(dir[0]);
    DateTime dateTime;
    std::vector<std::vector<uint8_t>> kept; // data of the tags read, alive for dateTime
    for (int i = 0; i < entries; ++i) {
        const std::size_t at = 2 + 12 * static_cast<std::size_t>(i);
        if (at + 12 > dir.size()) {
            break;
        }
        if (le::u16(dir.data() + at) != kHeaderTag) {
            continue;
        }
        const uint32_t count = le::u32(dir.data() + at + 4);
        const uint32_t offset = le::u32(dir.data() + at + 8);
        std::vector<uint8_t> data(std::min<std::size_t>(count, kReadBytes));
        // A count of 0 reads nothing, yet parseHeaderData still runs and blanks the record.
        if (!data.empty()) {
            if (offset >= static_cast<uint64_t>(std::max<int64_t>(file->size(), 0))) {
                return rc::SeekFailed;
            }
            const int64_t n = file->readAt(offset, data.data(), data.size());
            if (n <= 0) {
                return rc::ReadFailed;
            }
            data.resize(static_cast<std::size_t>(n));
        }
        // Growing kept moves the inner vectors without moving their bytes, so a date view from an
        // earlier tag stays valid.
        kept.push_back(std::move(data));
        parseHeaderData(kept.back(), record, dateTime);
    }
    return rc::Ok;
}

} // namespace tvx::kvscan::tiffheader
