/*
 * Wraps a file of any kind into a little-endian TIFF page file without an image, and takes it out
 * again. The writer cuts the source into blocks of 32,750 bytes, run-length codes each into a
 * chunk and puts the chunks behind a header that is rewritten once their total length is known.
 * Extraction and name lookup share one parser, which finds the payload through the first
 * directory, and differ in the versions they accept. Writer and extractor both delete their output
 * when a step fails after it was created.
 */
#include "imaging/core/edoc/EmbeddedDocument.h"

#include "imaging/core/cluster/PageSource.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/files/OpenFile.h"
#include "platform/bytes/LittleEndian.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace tvx::kvscan::edoc {

namespace {

// Limit for each read of the head, the directory and the payload header. It has room for 85
// directory entries, (1024 - 2) / 12, and a stored name must end within it.
constexpr std::size_t kHeaderRead = 1024;
constexpr char kPayloadMark[8] = {'K', 'V', '_', 'E', 'D', 'O', 'C', '\0'};
// The text has 19 characters, so the array ends in two zero bytes; the Software entry counts all
// 21.
constexpr char kExtraData[21] = "QUILLBOX _KV-IMAGE_";

// The bytes 0 .. 82 + n of the file: header, both directories, "KV_FPC",
// the payload header and the name.
std::vector<uint8_t> fileHeader(const std::string& name, uint32_t size, uint32_t stored) {
    // 18 fixed bytes, the name, its zero byte and the chunks, rounded up to an even length.
    // "report.doc" with nothing stored gives 10 + 19 = 29, so 30, and the extra data starts at 64
    // + 30 = 94.
    uint32_t payload = static_cast<uint32_t>(name.size()) + 19 + stored;
    payload += payload & 1;
    std::vector<uint8_t> h(64 + 19 + name.size(), 0);
    uint8_t* p = h.data();
    p[0] = 0x49;
    p[1] = 0x49;
    le::put16(p + 2, 42);
    le::put32(p + 4, 8);
    // First directory, at 8: a single ImageDescription entry (270) whose text is the whole payload
    // at 64. The next directory follows at 26.
    le::put16(p + 8, 1);
    le::put16(p + 10, 270);
    le::put16(p + 12, 2);
    le::put32(p + 14, payload);
    le::put32(p + 18, 64);
    le::put32(p + 22, 26);
    // Second directory: its ImageDescription is the 8 bytes at 56, its Software entry (305) the
    // extra data behind the payload. The zero at 52 ends the chain.
    le::put16(p + 26, 2);
    le::put16(p + 28, 270);
    le::put16(p + 30, 2);
    le::put32(p + 32, 8);
    le::put32(p + 36, 56);
    le::put16(p + 40, 305);
    le::put16(p + 42, 2);
    le::put32(p + 44, 21);
    le::put32(p + 48, 64 + payload);
    le::put32(p + 52, 0);
    std::memcpy(p + 56, "KV_FPC", 6);
    std::memcpy(p + 64, kPayloadMark, 8);
    // The version byte, payload offset 8. The vector starts out zeroed and is one byte longer than
    // the name needs, which gives the name its end mark.
    p[72] = 2;
    le::put32(p + 74, size);
    le::put32(p + 78, stored);
    std::memcpy(p + 82, name.data(), name.size());
    return h;
}

struct Payload {
    uint64_t offset = 0; // page offset of the payload
    int version = 0;
    uint32_t size = 0;
    uint32_t stored = 0;
    std::string name;
    uint64_t chunks = 0; // page offset of the first chunk
};

// Finds the payload through the first directory's ImageDescription.
int16_t readPayload(const PageSource& src, Payload& out, bool anyVersion) {
    std::array<uint8_t, kHeaderRead> head{};
    const int64_t got = src.readAt(0, head.data(), head.size());
    if (got < 8) {
        return rc::ReadFailed;
    }
    if (head[0] != 0x49 || head[1] != 0x49 || head[2] != 0x2A) {
        return rc::BadFileStructure;
    }
    const uint32_t ifd = le::u32(head.data() + 4);
    std::array<uint8_t, kHeaderRead> dir{};
    const int64_t dirBytes = src.readAt(ifd, dir.data(), dir.size());
    if (dirBytes < 2) {
        return rc::ReadFailed;
    }
    const uint16_t entries = le::u16(dir.data());
    std::optional<uint32_t> description;
    for (uint32_t i = 0; i < entries; ++i) {
        const std::size_t at = 2 + 12 * static_cast<std::size_t>(i);
        // An entry that is not wholly within the bytes read ends the search, whatever count the
        // directory claims.
        if (at + 12 > static_cast<std::size_t>(dirBytes)) {
            break;
        }
        if (le::u16(dir.data() + at) == 270) {
            description = le::u32(dir.data() + at + 8);
            break;
        }
    }
    if (!description) {
        return rc::NotFound;
    }
    std::array<uint8_t, kHeaderRead> p{};
    const int64_t n = src.readAt(*description, p.data(), p.size());
    // The fixed fields of version 2 take 18 bytes; with fewer, the reads below would take the
    // buffer's zeros for file content.
    if (n < 18 || std::memcmp(p.data(), kPayloadMark, 8) != 0) {
        return n < 0 ? rc::ReadFailed : rc::BadFileStructure;
    }
    out.offset = *description;
    out.version = p[8];
    // Version 1 has no stored length, so its name begins four bytes earlier.
    const std::size_t nameAt = out.version == 1 ? 14 : 18;
    if (out.version != 1 && out.version != 2) {
        return rc::BadExtraData;
    }
    if (out.version != 2 && !anyVersion) {
        return rc::BadExtraData;
    }
    out.size = le::u32(p.data() + 10);
    out.stored = out.version == 2 ? le::u32(p.data() + 14) : 0;
    const auto* nameBegin = p.data() + nameAt;
    const auto* end = p.data() + n;
    const auto* nul = std::find(nameBegin, end, uint8_t{0});
    if (nul == end) {
        return rc::BadFileStructure; // a name that does not end in the header
    }
    out.name.assign(nameBegin, nul);
    out.chunks = out.offset + nameAt + out.name.size() + 1;
    return rc::Ok;
}

// The error code overload keeps a failed delete from throwing, so the caller still returns the
// code of the step that failed first.
void removeQuietly(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::remove(p, ec);
}

} // namespace

// Each item is a control byte, count - 1 in the low seven bits, followed by one byte to repeat
// (high bit set) or by count literal bytes. Position 0 is kept free for the length, which is known
// only at the end.
std::size_t compressChunk(const uint8_t* block, std::size_t n, uint8_t* out) {
    std::size_t w = 2;
    std::size_t i = 0;
    while (i < n) {
        const std::size_t r = n - i;
        const std::size_t limit = std::min<std::size_t>(128, r);
        const uint8_t* p = block + i;
        // The last four bytes or fewer go out as a literal even when they are equal. From here on
        // at least five bytes remain, so the looks ahead stay inside the block.
        if (r <= 4) {
            out[w++] = static_cast<uint8_t>(r - 1);
            std::memcpy(out + w, p, r);
            w += r;
            break;
        }
        if (p[0] == p[1] && p[1] == p[2]) {
            std::size_t count = 3;
            while (count < limit && p[count] == p[0]) {
                ++count;
            }
            out[w++] = static_cast<uint8_t>((count - 1) | 0x80);
            out[w++] = p[0];
            i += count;
            continue;
        }
        // The literal grows until three equal bytes begin at k, or stops two bytes short of the
        // limit, since those two may start a run. {1, 2, 3, 4, 5} gives k = 3, and 4, 5 follow as
        // the tail; a long stretch without runs goes out 126 bytes at a time.
        std::size_t k = 1;
        while (k + 2 < limit && !(p[k] == p[k + 1] && p[k + 1] == p[k + 2])) {
            ++k;
        }
        if (k + 2 >= limit) {
            k = limit - 2;
        }
        out[w++] = static_cast<uint8_t>(k - 1);
        std::memcpy(out + w, p, k);
        w += k;
        i += k;
    }
    // Fits 16 bits: a full block without any run takes 33,013 bytes, about one control byte per
    // 126.
    le::put16(out, static_cast<uint16_t>(w));
    return w;
}

// Both bounds are checked before each copy, so a refused item writes nothing, though earlier items
// are already in `out`. Empty input gives 0 bytes.
std::optional<std::size_t> expandChunk(std::span<const uint8_t> items, uint8_t* out,
                                       std::size_t capacity) {
    std::size_t r = 0;
    std::size_t w = 0;
    while (r < items.size()) {
        const uint8_t c = items[r++];
        const std::size_t count = static_cast<std::size_t>(c & 0x7F) + 1;
        if (w + count > capacity) {
            return std::nullopt;
        }
        if (c & 0x80) {
            if (r >= items.size()) {
                return std::nullopt;
            }
            std::memset(out + w, items[r++], count);
        } else {
            if (r + count > items.size()) {
                return std::nullopt;
            }
            std::memcpy(out + w, items.data() + r, count);
            r += count;
        }
        w += count;
    }
    return w;
}

std::string storedName(const std::string& path) {
    const auto cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The test for "." and ".." comes after the filtering, because dropping a control character can
// leave just such a name. Dropping ':' takes the meaning from a drive prefix: "C:evil.doc" becomes
// "Cevil.doc".
std::optional<std::string> safeBaseName(std::string_view stored) {
    const auto cut = stored.find_last_of("\\/");
    std::string_view last = cut == std::string_view::npos ? stored : stored.substr(cut + 1);
    std::string name;
    for (char ch : last) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 32 && b != 127 && ch != ':') {
            name.push_back(ch);
        }
    }
    if (name.empty() || name == "." || name == "..") {
        return std::nullopt;
    }
    return name;
}

int16_t archiveDocument(const char* source, const char* target) {
    if (source == nullptr || target == nullptr) {
        return rc::BadArgument;
    }
    const auto sourcePath = pathFromBytes(source);
    std::optional<OpenFile> in = openForReading(sourcePath);
    if (!in) {
        in = openForUpdate(sourcePath);
    }
    if (!in) {
        return rc::OpenFailed;
    }
    const int64_t size = in->size();
    // The header keeps the size in 32 bits.
    if (size < 0 || size > UINT32_MAX) {
        return rc::SeekFailed;
    }
    const std::string name = storedName(source);
    const auto targetPath = pathFromBytes(target);
    std::optional<OpenFile> out = createFile(targetPath);
    if (!out) {
        return rc::CreateFailed;
    }
    // The file is closed before the delete because Windows may refuse to remove an open file.
    auto fail = [&](int16_t code) {
        out->close();
        removeQuietly(targetPath);
        return code;
    };
    // This first header holds the place, since its length depends on the name alone; the stored
    // length is filled in after the last chunk. An empty source writes no chunk at all.
    std::vector<uint8_t> header = fileHeader(name, static_cast<uint32_t>(size), 0);
    if (!out->writeAt(0, header.data(), header.size())) {
        return fail(rc::WriteFailed);
    }
    std::vector<uint8_t> block(kBlockBytes);
    std::vector<uint8_t> chunk(kChunkBufferBytes);
    uint64_t position = header.size();
    uint64_t stored = 0;
    for (int64_t done = 0; done < size;) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<int64_t>(size - done, kBlockBytes));
        // A short read means that the source shrank after its size was taken.
        if (in->readAt(static_cast<uint64_t>(done), block.data(), want) !=
            static_cast<int64_t>(want)) {
            return fail(rc::ReadFailed);
        }
        const std::size_t length = compressChunk(block.data(), want, chunk.data());
        if (!out->writeAt(position, chunk.data(), length)) {
            return fail(rc::WriteFailed);
        }
        position += length;
        stored += length;
        done += static_cast<int64_t>(want);
    }
    if (stored > UINT32_MAX - 64 - 19 - name.size()) {
        return fail(rc::WriteFailed);
    }
    header = fileHeader(name, static_cast<uint32_t>(size), static_cast<uint32_t>(stored));
    uint64_t payload = name.size() + 19 + stored;
    payload += payload & 1;
    const uint8_t zero = 0;
    // The chunks end at `position`, which is one short of 64 + payload exactly when the payload
    // was rounded up; the zero byte fills that gap.
    if (!out->writeAt(0, header.data(), header.size()) ||
        (position < 64 + payload && !out->writeAt(position, &zero, 1)) ||
        !out->writeAt(64 + payload, kExtraData, sizeof kExtraData)) {
        return fail(rc::WriteFailed);
    }
    return rc::Ok;
}

int16_t extractDocument(const char* pageFile, const char* output) {
    if (pageFile == nullptr || output == nullptr) {
        return rc::BadArgument;
    }
    int16_t error = rc::OpenFailed;
    std::optional<PageSource> src = openPageForReading(pageFile, &error);
    if (!src) {
        return error;
    }
    Payload payload;
    // Parsing and the length check below come before the output is created, so a file refused
    // there leaves no output behind.
    if (int16_t r = readPayload(*src, payload, false); r != rc::Ok) {
        return r;
    }
    // The chunks must lie inside the file: a shorter file was cut off.
    if (payload.chunks + payload.stored > src->size()) {
        return rc::ReadFailed;
    }
    const auto outPath = pathFromBytes(output);
    std::optional<OpenFile> out = createFile(outPath);
    if (!out) {
        return rc::CreateFailed;
    }
    auto fail = [&](int16_t code) {
        out->close();
        removeQuietly(outPath);
        return code;
    };
    std::vector<uint8_t> chunk(kChunkBufferBytes);
    std::vector<uint8_t> expanded(kChunkBufferBytes);
    uint64_t pos = payload.chunks;
    uint64_t remaining = payload.stored;
    uint64_t written = 0;
    while (remaining > 0) {
        uint8_t lengthField[2];
        if (remaining < 2 || src->readAt(pos, lengthField, 2) != 2) {
            return fail(rc::ReadFailed);
        }
        const uint16_t length = le::u16(lengthField);
        // The length counts its own two bytes. A smaller value would stop `pos` from advancing as
        // it should, and a larger one than `remaining` would read the extra data as items.
        if (length < 2 || length > remaining) {
            return fail(rc::BadFileStructure);
        }
        const std::size_t items = length - 2u;
        if (src->readAt(pos + 2, chunk.data(), items) != static_cast<int64_t>(items)) {
            return fail(rc::ReadFailed);
        }
        auto produced = expandChunk(std::span<const uint8_t>(chunk.data(), items), expanded.data(),
                                    expanded.size());
        if (!produced) {
            return fail(rc::BadFileStructure);
        }
        if (!out->writeAt(written, expanded.data(), *produced)) {
            return fail(rc::WriteFailed);
        }
        written += *produced;
        pos += length;
        remaining -= length;
    }
    // Chunks can each be well formed and still add up to the wrong size, which shows only after
    // the last one is written.
    if (written != payload.size) {
        return fail(rc::BadFileStructure);
    }
    return rc::Ok;
}

// Accepts version 1 as well, since the name is all it needs, and leaves `name` untouched on
// failure. A version it does not know is answered as a bad structure, where extraction answers
// BadExtraData. Names are cut to 255 bytes.
int16_t readStoredName(const char* pageFile, std::string& name) {
    if (pageFile == nullptr) {
        return rc::BadArgument;
    }
    int16_t error = rc::OpenFailed;
    std::optional<PageSource> src = openPageForReading(pageFile, &error);
    if (!src) {
        return error;
    }
    Payload payload;
    const int16_t r = readPayload(*src, payload, true);
    if (r != rc::Ok) {
        return r == rc::BadFileStructure || r == rc::BadExtraData ? rc::BadFileStructure : r;
    }
    name = payload.name.substr(0, 255);
    return rc::Ok;
}

// Nothing comes back both when the file cannot be read as a wrapped one and when its name has no
// usable part.
std::optional<std::string> documentName(const char* pageFile) {
    std::string stored;
    if (readStoredName(pageFile, stored) != rc::Ok) {
        return std::nullopt;
    }
    return safeBaseName(stored);
}

} // namespace tvx::kvscan::edoc
