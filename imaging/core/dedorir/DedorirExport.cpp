// Export of one archive page file for the Dedorir document system.
//
// Every output is first written to a new file beside its final name and
// renamed over it only when it is complete, so that a failed export never
// leaves a half-written page, nor a target whose last directory links to a
// page that was not written.

#include "imaging/core/dedorir/DedorirExport.h"

#include "imaging/core/cluster/PageSource.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/edoc/EmbeddedDocument.h"
#include "imaging/core/extradata/ExtraDataBlock.h"
#include "imaging/core/extradata/ExtraDataFile.h"
#include "imaging/core/files/OpenFile.h"
#include "imaging/core/load/LoadImage.h"
#include "imaging/core/pagefile/TiffDirectory.h"
#include "imaging/core/save/SaveImage.h"
#include "imaging/core/slots/SlotTable.h"
#include "platform/bytes/BigEndian.h"
#include "platform/bytes/LittleEndian.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tvx::kvscan::dedorir {

namespace fs = std::filesystem;

namespace {

// Codes returned here in addition to those in rc. The first has the same number as
// rc::BadArgument, so a caller cannot tell the two apart by value.
constexpr int16_t kNoJpegName = -3;
constexpr int16_t kBadCompression = -502;
constexpr int16_t kFolderFailed = -110;
constexpr int16_t kRenameFailed = -111;
constexpr std::size_t kCopyBlockBytes = 65532;
constexpr std::size_t kJpegCopyBytes = 60000;
// Upper limit for a strip array read from the source: 16384 LONG or 32768 SHORT values. copyPrefix
// uses the same size for its blocks.
constexpr std::size_t kArrayBufferBytes = 65536;
// Must equal the number of entries writePage adds. Fifteen entries make a directory of 2 + 15 * 12
// + 4 = 186 bytes, which from byte 8 ends exactly at byte 194, where the resolution values begin.
constexpr uint16_t kEntries = 15;

// The permission bits a newly created file gets under the process's umask,
// read without changing the umask (other threads may be creating files).
mode_t newFileMode() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The value after the label is octal, and strtoul skips the blank before it. A umask of
        // 0022 gives 0666 & ~0022 = 0644.
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(0666 & ~std::strtoul(line.c_str() + 6, nullptr, 8));
        }
    }
    // Used when the status file cannot be read or has no such line.
    return 0644;
}

// A file written beside its final name and renamed over it on commit; the
// unfinished file is removed when the object goes away uncommitted.
class StagedFile {
  public:
    StagedFile() = default;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile() {
        // After a successful commit both members are already reset, so nothing happens here. After
        // a failed commit the descriptor is gone but the path is still set, and the unfinished
        // file is removed.
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (!path_.empty()) {
            std::error_code ec;
            fs::remove(path_, ec);
        }
    }

    bool create(const fs::path& target, mode_t mode) {
        // The new file goes into the target's own folder, because rename replaces a file in one
        // step only within the same file system.
        fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
        std::string pattern = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
        // mkstemp fills in the X characters in place, so the pattern holds the real name
        // afterwards.
        fd_ = ::mkstemp(pattern.data());
        if (fd_ < 0) {
            return false;
        }
        path_ = pattern;
        target_ = target;
        // mkstemp creates the file readable by its owner alone, so the wanted mode is set
        // explicitly. If that fails, path_ is already set and the destructor removes the file.
        return ::fchmod(fd_, mode) == 0;
    }

    // Writes at an absolute position, so the parts of a page may be written in any order. A range
    // that is skipped and lies before the end of the file reads as zeros. pwrite may take fewer
    // bytes than asked, hence the loop.
    bool writeAt(uint64_t offset, const void* data, std::size_t count) {
        const auto* p = static_cast<const uint8_t*>(data);
        while (count > 0) {
            ssize_t n = ::pwrite(fd_, p, count, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            p += n;
            offset += static_cast<uint64_t>(n);
            count -= static_cast<std::size_t>(n);
        }
        return true;
    }

    const fs::path& path() const { return path_; }

    // Flushes, closes and renames the file over its final name.
    bool commit() {
        // The data must reach the disk before the rename, or a crash could leave the final name on
        // an incomplete file.
        bool ok = ::fsync(fd_) == 0;
        // close stands first in the condition so that it runs even when fsync has failed.
        ok = ::close(fd_) == 0 && ok;
        fd_ = -1;
        if (!ok || ::rename(path_.c_str(), target_.c_str()) != 0) {
            return false;
        }
        // The staged name no longer exists; an empty path tells the destructor that there is
        // nothing to remove.
        path_.clear();
        return true;
    }

  private:
    int fd_ = -1;
    fs::path path_;
    fs::path target_;
};

// A private folder below the system's temporary folder (mode 0700, a new
// unique name), removed with its content when the export ends.
class PrivateTempFolder {
  public:
    PrivateTempFolder() {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec) {
            base = "/tmp";
        }
        std::string pattern = (base / "tvx-dedorir-XXXXXX").string();
        // On failure path_ stays empty and ok() returns false; the caller has to check this before
        // using the folder.
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;
    ~PrivateTempFolder() {
        if (!path_.empty()) {
            std::error_code ec;
            fs::remove_all(path_, ec);
        }
    }
    bool ok() const { return !path_.empty(); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// Writes numbers in the byte order of the target. The default is little-endian, as used for a new
// file; an appended page follows the existing file.
struct ByteOrder {
    bool big = false;
    void put16(uint8_t* p, uint16_t v) const { big ? be::put16(p, v) : le::put16(p, v); }
    void put32(uint8_t* p, uint32_t v) const { big ? be::put32(p, v) : le::put32(p, v); }
};

// What the export keeps of the source's first directory.
struct SourcePage {
    uint32_t width = 0;
    uint32_t height = 0;
    // The values set here stay in force when the source has no entry for the tag.
    uint32_t compression = 1;
    uint32_t photometric = 1;
    uint32_t fillOrder = 1;
    uint32_t rowsPerStrip = 0;
    uint32_t xResolution = 0;
    uint32_t yResolution = 0;
    std::vector<uint32_t> stripOffsets;
    std::vector<uint32_t> stripCounts;
    // Field type of the strip byte counts, 3 for SHORT and 4 for LONG. It is kept so that
    // writePage stores the counts in the same width.
    uint16_t countType = 4;
    // The tile entries are kept as they stand, without reading an array: with a count of 1 the
    // value field is itself the offset or the length.
    std::optional<tiff::Entry> tileOffsets;
    std::optional<tiff::Entry> tileCounts;
    // These three flags count only together: when all are set, exportSource treats the page as
    // layered and has it decoded.
    bool layeredName = false;
    bool shortDescription = false;
    bool pageNumber = false;
    // Set when the page is anything other than one sample of one bit per pixel, so a grey page of
    // 8 bits counts as colour too.
    bool colour = false;
};

// The values of a SHORT or LONG array entry: inline, or read from the page.
int16_t readArray(const PageSource& source, const tiff::Directory& dir, const tiff::Entry& e,
                  std::vector<uint32_t>& out) {
    // Type 3 is SHORT with two bytes, type 4 is LONG with four; any other type gives size 0 and is
    // refused.
    uint32_t size = e.type == 3 ? 2 : e.type == 4 ? 4 : 0;
    if (size == 0 || e.count == 0) {
        return rc::Unsupported;
    }
    // Computed in 64 bits because the count comes from the file and count * 4 may exceed 32 bits.
    // The limit is checked before memory is allocated.
    uint64_t bytes = static_cast<uint64_t>(e.count) * size;
    if (bytes > kArrayBufferBytes) {
        return rc::Unsupported;
    }
    std::vector<uint8_t> raw(static_cast<std::size_t>(bytes));
    // TIFF keeps up to four bytes of values in the entry itself, from its byte 8 on. The raw bytes
    // are copied rather than the decoded value, because two SHORT values may share the field.
    if (bytes <= 4) {
        std::memcpy(raw.data(), dir.bytes.data() + e.at + 8, raw.size());
    } else {
        int64_t n = source.readAt(e.value, raw.data(), raw.size());
        if (n < 0) {
            return rc::SeekFailed;
        }
        // A short read means that the array runs past the end of the page file.
        if (static_cast<uint64_t>(n) < bytes) {
            return rc::ReadFailed;
        }
    }
    out.resize(e.count);
    for (uint32_t i = 0; i < e.count; ++i) {
        out[i] = size == 2 ? tiff::get16(raw.data() + i * 2, dir.bigEndian)
                           : tiff::get32(raw.data() + i * 4, dir.bigEndian);
    }
    return rc::Ok;
}

int16_t readResolution(const PageSource& source, const tiff::Entry& e, bool big, uint32_t& out) {
    uint8_t r[8];
    int64_t n = source.readAt(e.value, r, sizeof r);
    if (n < 0) {
        return rc::SeekFailed;
    }
    if (n < 8) {
        return rc::ReadFailed;
    }
    uint32_t num = tiff::get32(r, big);
    uint32_t den = tiff::get32(r + 4, big);
    // The fraction is cut to a whole number, since writePage stores it with denominator 1: 2999/10
    // becomes 299. A zero denominator leaves the numerator as the result instead of dividing by
    // it.
    out = den == 0 ? num : num / den;
    return rc::Ok;
}

// Collects the needed tags in one pass over the directory and stops at the first array or
// resolution that cannot be read. Tags that are not handled here do not reach the exported page.
int16_t readSourcePage(const PageSource& source, const tiff::Directory& dir, SourcePage& page) {
    for (int i = 0; i < dir.entryCount(); ++i) {
        tiff::Entry e = dir.entry(i);
        int16_t r = rc::Ok;
        switch (e.tag) {
        case 256:
            page.width = e.value;
            break;
        case 257:
            page.height = e.value;
            break;
        case 258:
            // Several values mean several samples. The old flag is kept in the condition because
            // tag 277 sets it as well, and neither entry may clear what the other has found.
            page.colour = page.colour || e.count != 1 || e.value != 1;
            break;
        case 259:
            page.compression = e.value;
            break;
        case 262:
            page.photometric = e.value;
            break;
        case 266:
            page.fillOrder = e.value;
            break;
        case 269: {
            char text[4] = {};
            if (e.count == 4) {
                std::memcpy(text, dir.bytes.data() + e.at + 8, 4);
            }
            // The count of 4 includes the terminating zero, and the comparison covers it too, so a
            // longer text beginning with the same letters does not match.
            page.layeredName = e.count == 4 && std::memcmp(text, "QPV", 4) == 0;
            break;
        }
        case 270:
            page.shortDescription = e.count == 4;
            break;
        case 273:
            r = readArray(source, dir, e, page.stripOffsets);
            break;
        case 277:
            page.colour = page.colour || e.value != 1;
            break;
        case 278:
            page.rowsPerStrip = e.value;
            break;
        case 279:
            page.countType = e.type;
            r = readArray(source, dir, e, page.stripCounts);
            break;
        case 282:
            r = readResolution(source, e, dir.bigEndian, page.xResolution);
            break;
        case 283:
            r = readResolution(source, e, dir.bigEndian, page.yResolution);
            break;
        case 297:
            page.pageNumber = true;
            break;
        case 324:
            page.tileOffsets = e;
            break;
        case 325:
            page.tileCounts = e;
            break;
        default:
            break;
        }
        if (r != rc::Ok) {
            return r;
        }
    }
    return rc::Ok;
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Looks at the last three characters of the whole file name, extension included: "0000001A"
// qualifies, "PAGE.TIF" does not because of T and I.
bool endsInHexDigits(const fs::path& target) {
    std::string name = target.filename().string();
    return name.size() >= 3 && std::all_of(name.end() - 3, name.end(), isHexDigit);
}

// Returns the extension with its dot, taken from the last dot: "a.tar.gz" gives ".gz". A name
// whose only dot comes first has no extension.
std::string extensionOf(const std::string& name) {
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

// Loads the page into a slot and saves it as a JPEG file beside the target.
int16_t saveAsJpeg(const char* sourcePage, const fs::path& target, void* window) {
    // No length limit here, so an extension of any length is replaced: "00000012.TIFF" becomes
    // "00000012.JPG".
    auto jpeg = replaceExtension(target, ".JPG", std::string::npos);
    if (!jpeg) {
        return kNoJpegName;
    }
    int16_t slot = load::loadImage(window, sourcePage, 1);
    if (slot < 0) {
        return slot;
    }
    // This value is not negative but is not used as a slot either; the page counts as unreadable
    // and no slot is freed.
    if (slot == 32000) {
        return rc::BadFileStructure;
    }
    int16_t r = save::saveImage(jpeg->string().c_str(), slot, 9);
    // The slot is given back whether or not the save succeeded; the result of the save is what the
    // caller gets.
    FreeImageSlot(slot, false);
    return r;
}

// Copies the page's single JPEG tile, a complete JPEG stream, into a file.
int16_t copyJpegTile(const PageSource& source, const SourcePage& page, const fs::path& target) {
    // The tile's bytes are copied unchanged into one file, which works only if a single tile holds
    // the whole page.
    if (!page.tileOffsets || !page.tileCounts || page.tileOffsets->count != 1 ||
        page.tileCounts->count != 1) {
        return rc::Unsupported;
    }
    auto jpeg = replaceExtension(target, ".JPG", std::string::npos);
    if (!jpeg) {
        return kNoJpegName;
    }
    StagedFile out;
    if (!out.create(*jpeg, newFileMode())) {
        return rc::CreateFailed;
    }
    std::vector<uint8_t> buffer(kJpegCopyBytes);
    uint64_t at = page.tileOffsets->value;
    uint64_t remaining = page.tileCounts->value;
    uint64_t written = 0;
    while (remaining > 0) {
        std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(remaining, buffer.size()));
        int64_t n = source.readAt(at, buffer.data(), want);
        // A tile that ends early fails the export. The staged file is then dropped by its
        // destructor and an existing JPEG file of that name stays untouched.
        if (n < 0 || static_cast<std::size_t>(n) < want) {
            return rc::ReadFailed;
        }
        if (!out.writeAt(written, buffer.data(), want)) {
            return rc::WriteFailed;
        }
        at += want;
        written += want;
        remaining -= want;
    }
    return out.commit() ? rc::Ok : rc::WriteFailed;
}

// Writes the page's header block (from byte 8 when appending), the packed
// record, the strip arrays and the strip data into `out`, with the page's
// directory at `directoryAt` (8 for a new file).
int16_t writePage(StagedFile& out, const PageSource& source, const SourcePage& page,
                  const uint8_t* packedRecord, uint64_t directoryAt, ByteOrder order) {
    // Each strip needs both an offset and a count; pages without strips or with arrays of
    // different length are refused before anything is written.
    const std::size_t n = page.stripOffsets.size();
    if (n == 0 || page.stripCounts.size() != n) {
        return rc::Unsupported;
    }
    // Distance between positions in the header block and positions in the file. A new file has
    // directoryAt 8 and b 0; a directory appended at 5000 has b 4992, and block byte 194 lands at
    // 5186.
    const uint64_t b = directoryAt - 8;
    const uint32_t d = packedRecord != nullptr ? kRecordPackedBytes : 0;
    const uint64_t offsetBytes = n * 4;
    const uint32_t countSize = page.countType == 3 ? 2 : 4;
    const uint64_t countBytes = n * countSize;
    // Order in the file: header block, packed record, strip offsets, strip counts, strip data.
    // Arrays of at most four bytes take no room here, as they go into their entries.
    uint64_t next = b + kHeaderBlockBytes + d;
    const uint64_t offsetsAt = next;
    if (offsetBytes > 4) {
        next += offsetBytes;
    }
    const uint64_t countsAt = next;
    if (countBytes > 4) {
        next += countBytes;
    }
    const uint64_t dataAt = next;
    // The strips are copied as one span from the lowest start to the highest end, including gaps
    // between them. Strips at 1000 and 1600 with 500 and 400 bytes give a span of 1000 to 2000;
    // with dataAt 300 they land at 300 and 900.
    uint64_t low = UINT64_MAX;
    uint64_t high = 0;
    for (std::size_t i = 0; i < n; ++i) {
        low = std::min<uint64_t>(low, page.stripOffsets[i]);
        high = std::max<uint64_t>(high, uint64_t{page.stripOffsets[i]} + page.stripCounts[i]);
    }
    // TIFF offsets have 32 bits. This check also covers the narrowing casts below, because all
    // positions stored there lie before the end of the strip data.
    if (dataAt + (high - low) > UINT32_MAX) {
        return rc::WriteFailed;
    }

    uint8_t block[kHeaderBlockBytes] = {};
    // The file header is written in little-endian order and matters for a new file alone; an
    // append leaves these eight bytes out.
    block[0] = 'I';
    block[1] = 'I';
    le::put16(block + 2, 42);
    le::put32(block + 4, 8);
    uint8_t* dir = block + 8;
    order.put16(dir, kEntries);
    int index = 0;
    // Adds the next 12-byte entry and returns its value field for the caller to fill. TIFF wants
    // entries in ascending tag order, so the order of the calls below matters, and their number
    // must stay equal to kEntries.
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count) {
        uint8_t* e = dir + 2 + 12 * index++;
        order.put16(e, tag);
        order.put16(e + 2, type);
        order.put32(e + 4, count);
        return e + 8;
    };
    auto shortEntry = [&](uint16_t tag, uint32_t v) {
        // A SHORT fills the first two bytes of the value field in either byte order; the other two
        // stay zero from the initialised block. Writing it as 32 bits would misplace it in a
        // big-endian file.
        order.put16(entry(tag, 3, 1), static_cast<uint16_t>(v));
    };
    auto longEntry = [&](uint16_t tag, uint32_t v) { order.put32(entry(tag, 4, 1), v); };
    // Moves a strip's old position into the copied span, keeping its distance from the lowest
    // strip.
    auto newOffset = [&](std::size_t i) {
        return static_cast<uint32_t>(page.stripOffsets[i] - low + dataAt);
    };
    longEntry(254, 0);
    longEntry(256, page.width);
    longEntry(257, page.height);
    shortEntry(258, 1);
    shortEntry(259, page.compression);
    shortEntry(262, page.photometric);
    shortEntry(266, page.fillOrder);
    if (d > 0) {
        // The record follows the header block directly and is referenced as the description text;
        // without a record a four-byte text is stored in the entry itself.
        order.put32(entry(270, 2, d), static_cast<uint32_t>(b + kHeaderBlockBytes));
    } else {
        std::memcpy(entry(270, 2, 4), "KV\0\0", 4);
    }
    uint8_t* offsets = entry(273, 4, static_cast<uint32_t>(n));
    // A single offset is its own value; with more strips the field holds the position of the
    // offset array.
    order.put32(offsets, n == 1 ? newOffset(0) : static_cast<uint32_t>(offsetsAt));
    shortEntry(277, 1);
    longEntry(278, page.rowsPerStrip);
    uint8_t* counts = entry(279, page.countType == 3 ? 3 : 4, static_cast<uint32_t>(n));
    // Room for one LONG or for up to two SHORT counts. In the LONG case n is 1, so no index is
    // needed.
    if (countBytes <= 4) {
        for (std::size_t i = 0; i < n; ++i) {
            countSize == 2 ? order.put16(counts + 2 * i, static_cast<uint16_t>(page.stripCounts[i]))
                           : order.put32(counts, page.stripCounts[i]);
        }
    } else {
        order.put32(counts, static_cast<uint32_t>(countsAt));
    }
    // The two resolution fractions stand right behind the directory, at block bytes 194 and 202,
    // eight bytes each.
    order.put32(entry(282, 5, 1), static_cast<uint32_t>(b + 194));
    order.put32(entry(283, 5, 1), static_cast<uint32_t>(b + 202));
    shortEntry(296, 2);
    // A next-directory offset of zero ends the chain: the written page is the last one of the
    // file.
    order.put32(dir + 2 + 12 * kEntries, 0);
    order.put32(block + 194, page.xResolution);
    order.put32(block + 198, 1);
    order.put32(block + 202, page.yResolution);
    order.put32(block + 206, 1);

    // When appending, block bytes 0 to 7 would fall on the eight bytes before the new directory,
    // which belong to the copied file, so writing starts at byte 8.
    const std::size_t from = b == 0 && directoryAt == 8 ? 0 : 8;
    if (!out.writeAt(b + from, block + from, kHeaderBlockBytes - from)) {
        return rc::WriteFailed;
    }
    if (d > 0 && !out.writeAt(b + kHeaderBlockBytes, packedRecord, d)) {
        return rc::WriteFailed;
    }
    // Holds first the offsets and then the counts; assign sets it to the exact size each time,
    // because the whole vector is written.
    std::vector<uint8_t> array;
    if (offsetBytes > 4) {
        array.assign(offsetBytes, 0);
        for (std::size_t i = 0; i < n; ++i) {
            order.put32(array.data() + 4 * i, newOffset(i));
        }
        if (!out.writeAt(offsetsAt, array.data(), array.size())) {
            return rc::WriteFailed;
        }
    }
    if (countBytes > 4) {
        array.assign(countBytes, 0);
        for (std::size_t i = 0; i < n; ++i) {
            if (countSize == 2) {
                order.put16(array.data() + 2 * i, static_cast<uint16_t>(page.stripCounts[i]));
            } else {
                order.put32(array.data() + 4 * i, page.stripCounts[i]);
            }
        }
        if (!out.writeAt(countsAt, array.data(), array.size())) {
            return rc::WriteFailed;
        }
    }
    std::vector<uint8_t> buffer(kCopyBlockBytes);
    // Copies the span in blocks without looking at strip limits. The image data stay as they are,
    // whatever the byte order of the target.
    for (uint64_t at = low; at < high;) {
        std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(high - at, buffer.size()));
        int64_t got = source.readAt(at, buffer.data(), want);
        if (got < 0) {
            return rc::SeekFailed;
        }
        if (static_cast<std::size_t>(got) < want) {
            return rc::ReadFailed;
        }
        if (!out.writeAt(dataAt + (at - low), buffer.data(), want)) {
            return rc::WriteFailed;
        }
        at += want;
    }
    return rc::Ok;
}

// Copies the first `length` bytes of `from` into `out`.
bool copyPrefix(const OpenFile& from, StagedFile& out, uint64_t length) {
    std::vector<uint8_t> buffer(kArrayBufferBytes);
    for (uint64_t at = 0; at < length;) {
        std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(length - at, buffer.size()));
        int64_t got = from.readAt(at, buffer.data(), want);
        if (got < 0 || static_cast<std::size_t>(got) < want ||
            !out.writeAt(at, buffer.data(), want)) {
            return false;
        }
        at += want;
    }
    return true;
}

// Appends the page to an existing TIFF in its own byte order. The new
// target is built beside it and replaces it only when complete.
int16_t appendPage(const PageSource& source, const SourcePage& page, const uint8_t* packed,
                   const fs::path& target) {
    const std::string targetBytes = target.string();
    // The target's extra-data block, when it has one, is written back after
    // the new page.
    std::vector<uint8_t> extra(extra::kBufferBytes);
    int32_t e = extra::ReadExtraDataRecord(targetBytes.c_str(), extra.data(), 'F');
    // Only these two failures stop the export. Any other negative result is treated like a target
    // without a block, and extraLength becomes 0.
    if (e == rc::ReadFailed || e == rc::SeekFailed) {
        return static_cast<int16_t>(e);
    }
    const uint64_t extraLength = e > 0 ? static_cast<uint64_t>(e) : 0;

    auto file = openForUpdate(target);
    if (!file) {
        return rc::OpenFailed;
    }
    uint8_t header[8];
    if (file->readAt(0, header, sizeof header) < 8) {
        return rc::ReadFailed;
    }
    auto big = tiff::headerByteOrder(header, sizeof header);
    if (!big) {
        return rc::Unsupported;
    }
    const int64_t size = file->size();
    if (size < 0) {
        return rc::SeekFailed;
    }
    const uint64_t length = static_cast<uint64_t>(size);

    // The block is left out of the copy only when it really is the file's
    // tail; anywhere else it stays where it is.
    bool blockIsTail = false;
    if (extraLength > 0 && extraLength <= length) {
        std::vector<uint8_t> tail(static_cast<std::size_t>(extraLength));
        // The last bytes of the file are compared with the block just read; a matching length
        // alone would not prove that the block stands there.
        blockIsTail = file->readAt(length - extraLength, tail.data(), tail.size()) ==
                          static_cast<int64_t>(tail.size()) &&
                      std::memcmp(tail.data(), extra.data(), tail.size()) == 0;
    }
    const uint64_t keep = blockIsTail ? length - extraLength : length;
    // TIFF directories begin at even offsets: a kept length of 1001 puts the new one at 1002, and
    // the skipped byte reads as zero.
    const uint64_t position = keep + (keep & 1);

    OpenFile& f = *file;
    tiff::DirectoryChain chain(
        [&f](uint64_t at, void* b, std::size_t n) { return f.readAt(at, b, n); }, *big,
        tiff::firstDirectoryOffset(header, *big));
    tiff::Directory dir;
    uint64_t linkAt = 0;
    // Follows the chain to its last directory, where next returns 0. A broken directory ends the
    // append, since the place of the link would then be unknown.
    for (;;) {
        int16_t r = chain.next(dir);
        if (r == 0) {
            break;
        }
        if (r != rc::Ok) {
            return r;
        }
        // Position of the directory's own next-directory field, behind the two count bytes and the
        // entries: a directory at 8 with 15 entries has it at 190. The declared count is used
        // because it determines the layout in the file.
        linkAt = dir.offset + 2 + 12 * uint64_t{dir.declaredCount()};
    }
    // Zero means that no directory was found. The link must also lie wholly within the copied
    // part, as it is overwritten there later.
    if (linkAt == 0 || linkAt + 4 > keep) {
        return rc::BadFileStructure;
    }

    struct stat info {};
    // The rename replaces the old file, so the staged one takes over its permission bits; without
    // this an append would change them.
    mode_t mode = ::stat(target.c_str(), &info) == 0 ? (info.st_mode & 07777) : newFileMode();
    StagedFile out;
    if (!out.create(target, mode)) {
        return rc::WriteFailed;
    }
    if (!copyPrefix(*file, out, keep)) {
        return rc::WriteFailed;
    }
    // The new directory must use the byte order of the file it joins, as the file header applies
    // to all directories.
    ByteOrder order{*big};
    int16_t r = writePage(out, source, page, packed, position, order);
    if (r != rc::Ok) {
        return r;
    }
    uint8_t link[4];
    // The cast loses nothing: writePage has already refused a page that ends beyond 32 bits. Until
    // this link is written, the new directory is not reachable from the chain.
    order.put32(link, static_cast<uint32_t>(position));
    if (!out.writeAt(linkAt, link, sizeof link)) {
        return rc::WriteFailed;
    }
    if (blockIsTail) {
        // Works by path on the staged file, and must come after the page data and before the
        // commit, so that the target appears under its name with its block in place.
        r = extra::PutImageExtraData(out.path().string().c_str(), extra.data(), 'F',
                                     static_cast<std::size_t>(extraLength));
        if (r != rc::Ok) {
            return r;
        }
    }
    return out.commit() ? rc::Ok : rc::WriteFailed;
}

int16_t writeNewPage(const PageSource& source, const SourcePage& page, const uint8_t* packed,
                     const fs::path& target) {
    // Without a record, and with a name not ending in hex digits, another document of the same
    // base name may be in the way. placeFile with a null source moves it into a folder and writes
    // no page itself.
    if (packed == nullptr && !endsInHexDigits(target)) {
        int16_t r = placeFile(target, nullptr);
        if (r != rc::Ok) {
            return r;
        }
    }
    StagedFile out;
    if (!out.create(target, newFileMode())) {
        return rc::CreateFailed;
    }
    // Directory position 8 makes writePage include the file header, which is little-endian and
    // therefore needs the matching byte order here.
    int16_t r = writePage(out, source, page, packed, 8, ByteOrder{false});
    if (r != rc::Ok) {
        return r;
    }
    return out.commit() ? rc::Ok : rc::WriteFailed;
}

int16_t exportDocument(const char* sourcePage, const fs::path& target, const uint8_t* packed) {
    std::string stored;
    if (edoc::readStoredName(sourcePage, stored) != rc::Ok) {
        return rc::BadFileStructure;
    }
    // The stored name comes from the page file, so only its extension is used, and only after
    // safeBaseName has accepted it; otherwise the extension is empty.
    auto name = edoc::safeBaseName(stored);
    std::string extension = name ? extensionOf(*name) : std::string();
    // Replaces at most three characters after the dot: "0001.TIF" with ".docx" becomes
    // "0001.docx", while "report.2024" becomes "report.2024.docx". A name that is empty or ends in
    // a dot stays as it is.
    auto output = replaceExtension(target, extension, 3);
    if (!output) {
        output = target;
    }
    // With a record the document goes directly to its output name; without one placeFile first
    // deals with files and folders of the same base name.
    if (packed != nullptr) {
        return edoc::extractDocument(sourcePage, output->string().c_str());
    }
    return placeFile(*output, sourcePage);
}

// Chooses the export by the page's first directory. It calls itself once for a page that has to be
// rendered first; coldFolder is then not null and marks the second pass.
int16_t exportSource(const char* sourcePage, const fs::path& target, const uint8_t* packed,
                     void* window, PrivateTempFolder* coldFolder) {
    int16_t error = rc::OpenFailed;
    auto source = openPageForReading(sourcePage, &error);
    if (!source) {
        return error;
    }
    uint8_t header[16];
    int64_t got = source->readAt(0, header, sizeof header);
    if (got < static_cast<int64_t>(sizeof header)) {
        return rc::ReadFailed;
    }
    // Accepts little-endian sources only, which is why the chain below is read with the big-endian
    // flag false.
    if (header[0] != 0x49 || header[1] != 0x49 || header[2] != 0x2A) {
        return rc::Unsupported;
    }
    const PageSource& src = *source;
    tiff::DirectoryChain chain(
        [&src](uint64_t at, void* b, std::size_t n) { return src.readAt(at, b, n); }, false,
        tiff::firstDirectoryOffset(header, false));
    tiff::Directory dir;
    int16_t r = chain.next(dir);
    if (r != rc::Ok) {
        // next returns 0 at the end of the chain; here that means a file without any directory.
        return r == 0 ? rc::BadFileStructure : r;
    }

    if (dir.declaredCount() == 1) {
        // A private page file: its one entry names the kind.
        if (dir.entryCount() != 1) {
            return rc::BadFileStructure;
        }
        tiff::Entry e = dir.entry(0);
        // The value is a position in the file, while the text is read from the directory's bytes.
        // A directory at 8 with text at 26 has it at byte 18. The test for a smaller value comes
        // first so that the subtraction cannot wrap, and seven bytes must be present for the
        // comparisons.
        if (e.tag != 270 || e.count < 7 || e.value < dir.offset ||
            e.value - dir.offset + 7 > dir.size) {
            return rc::BadFileStructure;
        }
        const uint8_t* text = dir.bytes.data() + (e.value - dir.offset);
        // A rendered file that carries this mark again is not rendered a second time; it falls
        // through and ends as a bad structure.
        if (std::memcmp(text, "KV_COLD", 7) == 0 && coldFolder == nullptr) {
            source.reset();
            PrivateTempFolder folder;
            if (!folder.ok()) {
                return rc::CreateFailed;
            }
            int16_t slot = load::loadImage(window, sourcePage, 1);
            if (slot < 0) {
                return slot;
            }
            const std::string rendered = (folder.path() / "COLD.TMP").string();
            r = save::saveImage(rendered.c_str(), slot, 4);
            FreeImageSlot(slot, false);
            if (r != rc::Ok) {
                return r;
            }
            // The folder must outlive this call, because the rendered file is read from it; it is
            // removed on return, after a failure as well.
            return exportSource(rendered.c_str(), target, packed, window, &folder);
        }
        if (std::memcmp(text, "KV_EDOC", 7) == 0) {
            source.reset();
            return exportDocument(sourcePage, target, packed);
        }
        return rc::BadFileStructure;
    }

    SourcePage page;
    r = readSourcePage(src, dir, page);
    if (r != rc::Ok) {
        return r;
    }
    // This test comes before the ones on compression, so a layered page is decoded whatever its
    // compression.
    if ((page.layeredName && page.shortDescription && page.pageNumber) ||
        (page.colour && page.compression == 1)) {
        // Layered and uncompressed colour pages are decoded and saved as
        // JPEG.
        source.reset();
        return saveAsJpeg(sourcePage, target, window);
    }
    if (page.compression == 7) {
        return copyJpegTile(src, page, target);
    }
    // Uncompressed and Group 4 strips can be copied without decoding; other methods are refused.
    if (page.compression != 1 && page.compression != 4) {
        return kBadCompression;
    }
    // Uncompressed colour has been handled above, so this concerns colour flags on a Group 4 page.
    if (page.colour) {
        return rc::Unsupported;
    }
    std::error_code ec;
    // An existing target receives the page as a further directory, otherwise a new file is made.
    if (fs::exists(target, ec)) {
        return appendPage(src, page, packed, target);
    }
    return writeNewPage(src, page, packed, target);
}

} // namespace

// Closes the gaps in the record: bytes 18 to 19 and 30 to 31 are left out, so byte 20 moves to 18
// and byte 32 to 28. The result is 28 + 996 = 1024 bytes, read from a record of at least 1028.
void packRecord(const uint8_t* record, uint8_t* packed) {
    std::memcpy(packed + 0, record + 0, 4);
    std::memcpy(packed + 4, record + 4, 12);
    std::memcpy(packed + 16, record + 16, 2);
    std::memcpy(packed + 18, record + 20, 4);
    std::memcpy(packed + 22, record + 24, 4);
    std::memcpy(packed + 26, record + 28, 2);
    std::memcpy(packed + 28, record + 32, 996);
}

std::optional<fs::path> replaceExtension(const fs::path& path, const std::string& extension,
                                         std::size_t maxLength) {
    std::string name = path.filename().string();
    if (name.empty() || name.back() == '.') {
        return std::nullopt;
    }
    std::size_t dot = name.rfind('.');
    std::string stem = name;
    // The limit counts the characters after the dot. A longer ending is taken as part of the name
    // and the new extension is added behind it; a leading dot does not start an extension.
    if (dot != std::string::npos && dot > 0 && name.size() - dot - 1 <= maxLength) {
        stem = name.substr(0, dot);
    }
    return path.parent_path() / (stem + extension);
}

int16_t exportFile(const char* sourcePage, const char* target, const uint8_t* record,
                   void* window) {
    if (sourcePage == nullptr || target == nullptr || *target == '\0') {
        return rc::BadArgument;
    }
    try {
        uint8_t packed[kRecordPackedBytes];
        // A record whose first byte is zero counts as no record, which also changes how a name
        // already in use is handled.
        const bool withRecord = record != nullptr && record[0] != 0;
        if (withRecord) {
            packRecord(record, packed);
        }
        return exportSource(sourcePage, pathFromBytes(target), withRecord ? packed : nullptr,
                            window, nullptr);
    } catch (const std::bad_alloc&) {
        // Failed allocations and file system exceptions are turned into result codes here, as the
        // callers work with numbers.
        return rc::NoMemory;
    } catch (const fs::filesystem_error&) {
        return kFolderFailed;
    }
}

namespace {

struct SameName {
    std::optional<fs::path> file;
    std::optional<fs::path> folder;
};

// Entries of `dir` named `base` or `base.*`, the first of each kind by name.
SameName findSameName(const fs::path& dir, const std::string& base) {
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // The dot is part of the comparison: base "0012" finds "0012" and "0012.TIF" but not
        // "00123.TIF".
        if (name == base || name.rfind(base + ".", 0) == 0) {
            entries.push_back(*it);
        }
    }
    // The order in which a folder lists its entries is not defined; sorting makes the choice the
    // same on each run.
    std::sort(entries.begin(), entries.end());
    SameName found;
    for (const auto& entry : entries) {
        std::error_code e2;
        bool isDir = entry.is_directory(e2);
        if (isDir && !found.folder) {
            found.folder = entry.path();
        } else if (!isDir && !found.file) {
            found.file = entry.path();
        }
    }
    return found;
}

} // namespace

// Puts a document under the given name, or with a null sourceEd only clears the name for a page.
// Existing documents are kept: they are moved into a folder as numbered files and not overwritten
// by the move.
int16_t placeFile(const fs::path& path, const char* sourceEd) {
    fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::string name = path.filename().string();
    // The base ends at the first dot, so "0012.A.DOC" belongs to "0012".
    std::string base = name.substr(0, name.find('.'));
    SameName same = findSameName(dir, base);
    // A folder of that name already collects the numbered files, so a new document joins them. It
    // takes precedence over a file of the same base name.
    if (sourceEd != nullptr && same.folder) {
        return nextNumberedFile(*same.folder, sourceEd, path);
    }
    if (!same.file) {
        return sourceEd != nullptr ? edoc::extractDocument(sourceEd, path.string().c_str())
                                   : rc::Ok;
    }
    std::error_code ec;
    const std::string found = same.file->filename().string();
    // A TIFF file stays where it is. The test is on upper or lower case letters anywhere in the
    // name, so ".tiff" matches as well.
    if (found.find(".TIF") != std::string::npos || found.find(".tif") != std::string::npos) {
        if (sourceEd == nullptr) {
            return rc::Ok;
        }
        // create_directory returns false when the name already exists, which counts as a failure
        // here too.
        if (!fs::create_directory(path, ec) || ec) {
            return kFolderFailed;
        }
        return nextNumberedFile(path, sourceEd, path);
    }
    // Another document of that name: it moves into a new folder of its
    // name as the first of the numbered files.
    fs::path moved = *same.file;
    // The folder is to take the file's exact name, so the file steps aside first under a name one
    // character shorter: "0012.DOC" becomes "0012.DO".
    moved.replace_filename(found.substr(0, found.size() - 1));
    // rename would silently replace an existing file, so the interim name must be free.
    if (fs::exists(moved, ec) || ::rename(same.file->c_str(), moved.c_str()) != 0) {
        return kRenameFailed;
    }
    std::string extension = extensionOf(found);
    // The limit of four includes the dot: ".DOC" is kept and gives "00000001.DOC", a longer
    // extension is dropped.
    if (extension.size() > 4) {
        extension.clear();
    }
    if (!fs::create_directory(*same.file, ec) || ec ||
        ::rename(moved.c_str(), (*same.file / ("00000001" + extension)).c_str()) != 0) {
        return kFolderFailed;
    }
    if (sourceEd == nullptr) {
        return rc::Ok;
    }
    // The moved file holds number 1, so the new document becomes "00000002" with the extension of
    // path.
    return nextNumberedFile(*same.file, sourceEd, path);
}

// Numbers the document one above the largest number found, so gaps are not filled. The name
// argument supplies only the extension.
int16_t nextNumberedFile(const fs::path& folder, const char* sourceEd, const fs::path& name) {
    uint32_t largest = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        if (it->is_directory(e2)) {
            continue;
        }
        std::string file = it->path().filename().string();
        uint32_t number = 0;
        // Reads at most eight leading digits, which keeps the number within 32 bits.
        // "00000012.DOC" counts as 12, a name without leading digits as 0.
        for (std::size_t i = 0; i < file.size() && i < 8 && file[i] >= '0' && file[i] <= '9'; ++i) {
            number = number * 10 + static_cast<uint32_t>(file[i] - '0');
        }
        largest = std::max(largest, number);
    }
    // A listing that broke off may have missed the largest number, and the next one could then hit
    // an existing file.
    if (ec) {
        return kFolderFailed;
    }
    // The name's own extension, also one longer than three characters
    // (".docx"), so that the numbered file still opens as what it is.
    std::string extension = extensionOf(name.filename().string());
    char number[16];
    std::snprintf(number, sizeof number, "%08u", largest + 1);
    return edoc::extractDocument(sourceEd, (folder / (number + extension)).string().c_str());
}

} // namespace tvx::kvscan::dedorir
