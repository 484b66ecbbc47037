/*
 * Runs a scanning session on a SANE source as a state machine that the caller polls, with
 * capabilities addressed by TWAIN-style numbers. The functions share one static State. enter opens
 * the manager and a source; repeated calls of scan then carry out one step at a time until a page
 * is ready as a bitmap. readImageData hands out a small header that carries the bitmap's handle
 * and clears the page, so that the next scan call can go on. Once a batch ends, by stop, by
 * failure or for want of pages, only leave followed by enter begins another.
 */
#include "imaging/core/twain/TwainSession.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/memory/SharedHandles.h"
#include "platform/bytes/LittleEndian.h"
#include "platform/twain/SaneSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace tvx::kvscan::twain {

namespace {

using tvx::twain::Frame;
using tvx::twain::OptionLimits;
using tvx::twain::Source;
using tvx::twain::SourceManager;
using tvx::twain::Status;

// The step that the next scan call will carry out. The first page of a batch passes Enable,
// Flavor, ImageInfo and Transfer in that order; later pages begin at ImageInfo. Any value but None
// makes busy answer kBusyStep.
enum Step : int { None = 0, Enable = 1, ImageInfo = 2, Transfer = 3, Flavor = 4 };

constexpr int16_t kStepAgain = 4;
constexpr int16_t kPageReady = 1;
constexpr int16_t kEnded = -3;
constexpr int16_t kCloseRequested = -6;
constexpr int kReadBudget = 4 << 20; // bytes read per polling call at most

struct ImageInfoRecord {
    int xResolution = 0;
    int yResolution = 0;
    int width = 0;
    int length = 0;
    int samplesPerPixel = 1;
    int bitsPerSample = 1;
    int bitsPerPixel = 1;
    int compression = 0;
};

// A source exists only while a manager does, and enabled only has meaning with a source. dib and
// header are registered handles, 0 when the session owns none; both are set by finishTransfer and
// given up by freePage or readImageData.
struct State {
    uint32_t connection = 0;
    bool async = false;      // cleared when a batch ends or is stopped
    bool batchEnded = false; // the source was disabled by Stop or the end of a batch
    std::unique_ptr<SourceManager> manager;
    std::unique_ptr<Source> source;
    bool enabled = false;
    int step = None;
    bool showUI = false;
    bool transferReady = false;
    bool closeRequested = false;
    // Stays set until readImageData has handed out the whole header, or the page is dropped.
    bool pageReady = false;
    int pendingCount = 0; // -1: the feeder decides
    int pagesThisBatch = 0;
    // -1 sets no limit on the pages of a batch.
    int xferCount = -1;
    bool feeder = false; // the batch comes from a document feeder
    ImageInfoRecord info;
    int pixelFlavor = 0; // chocolate: 0 is black
    bool selecting = false;
    int selectResult = 0;
    uint32_t dib = 0;
    uint32_t header = 0;
    int headerPosition = 0;
    uint16_t lastReadSize = 0;
    // The page being read.
    Frame frame;
    std::vector<uint8_t> raw;
};

State& st() {
    static State s;
    return s;
}

// Frees a page that nobody picked up. After readImageData has handed the page over both handles
// are 0, so the caller's bitmap is not touched.
void freePage() {
    State& s = st();
    if (s.dib != 0) {
        freeRegisteredBlock(s.dib);
        s.dib = 0;
    }
    if (s.header != 0) {
        freeRegisteredBlock(s.header);
        s.header = 0;
    }
    s.headerPosition = 0;
}

// Judges by the text of the source option, ignoring case: "ADF Duplex" and "Automatic Document
// Feeder" both count, "Flatbed" does not. A source without that option has no feeder.
bool feederSelected(const Source& src) {
    auto source = src.text("source");
    if (!source) {
        return false;
    }
    std::string lower = *source;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    return lower.find("feeder") != std::string::npos || lower.find("adf") != std::string::npos;
}

void disable() {
    State& s = st();
    if (s.source && s.enabled) {
        s.source->cancel();
    }
    s.enabled = false;
}

// Sets a latch: scan starts no further page until leave has cleared batchEnded.
void endBatch() {
    State& s = st();
    disable();
    s.async = false;
    s.batchEnded = true;
}

// Drops the pending step so that busy lets calls in again. A page in transfer is cancelled at the
// source, and the bytes read so far are thrown away.
void abandonStep() {
    State& s = st();
    if (s.step == Transfer && s.source) {
        s.source->cancel();
    }
    if (s.step == Enable) {
        s.enabled = true; // the enable step read back: the source is enabled
    }
    s.step = None;
    s.raw.clear();
}

// Keeps a source that is already open. On failure s.source stays null, which scan checks before
// its first step.
int16_t openSource() {
    State& s = st();
    if (s.source) {
        return rc::Ok;
    }
    if (!s.manager) {
        return rc::Refused;
    }
    Status status = Status::Good;
    s.source = s.manager->openSource("", &status);
    if (!s.source) {
        // The default source failed: try the manager's first source once.
        auto list = s.manager->sources();
        if (list.empty()) {
            return kSourceFailed;
        }
        s.source = s.manager->openSource(list.front().name, &status);
        if (!s.source) {
            return kSourceFailed;
        }
    }
    return rc::Ok;
}

void closeSource() {
    State& s = st();
    disable();
    s.source.reset();
}

void closeAll() {
    State& s = st();
    closeSource();
    s.manager.reset();
}

// Returns 0 when the session is free; callers hand any other value back. A running selection is
// reported ahead of a pending step.
int16_t busy(bool stepCounts = true) {
    const State& s = st();
    if (s.selecting) {
        return kBusySelecting;
    }
    if (stepCounts && s.step != None) {
        return kBusyStep;
    }
    return 0;
}

// ---- Capabilities ---------------------------------------------------------

enum class ItemType { Int16, UInt16, Bool, Fix32 };

struct CapEntry {
    uint16_t cap;
    ItemType type;
};

// Says which numbers setCap accepts at all and how it cuts the 32-bit argument to size. Being
// listed is not enough: kReadOnly still excludes some, and applyValue refuses those it has no case
// for.
constexpr CapEntry kCapTable[] = {
    {0x0001, ItemType::Int16},  {0x0100, ItemType::UInt16}, {0x0101, ItemType::UInt16},
    {0x0102, ItemType::UInt16}, {0x0103, ItemType::UInt16}, {0x1106, ItemType::UInt16},
    {0x110C, ItemType::UInt16}, {0x110E, ItemType::UInt16}, {0x1110, ItemType::UInt16},
    {0x111A, ItemType::UInt16}, {0x111C, ItemType::UInt16}, {0x111D, ItemType::UInt16},
    {0x111E, ItemType::UInt16}, {0x111F, ItemType::UInt16}, {0x1120, ItemType::UInt16},
    {0x1122, ItemType::UInt16}, {0x1126, ItemType::UInt16}, {0x1127, ItemType::UInt16},
    {0x1128, ItemType::UInt16}, {0x112A, ItemType::UInt16}, {0x112B, ItemType::UInt16},
    {0x112C, ItemType::UInt16}, {0x1002, ItemType::Bool},   {0x1003, ItemType::Bool},
    {0x1007, ItemType::Bool},   {0x1008, ItemType::Bool},   {0x1009, ItemType::Bool},
    {0x100A, ItemType::Bool},   {0x100B, ItemType::Bool},   {0x100D, ItemType::Bool},
    {0x100E, ItemType::Bool},   {0x1100, ItemType::Bool},   {0x1107, ItemType::Bool},
    {0x110D, ItemType::Bool},   {0x111B, ItemType::Bool},   {0x112D, ItemType::Bool},
    {0x1101, ItemType::Fix32},  {0x1103, ItemType::Fix32},  {0x1105, ItemType::Fix32},
    {0x1108, ItemType::Fix32},  {0x110A, ItemType::Fix32},  {0x1111, ItemType::Fix32},
    {0x1112, ItemType::Fix32},  {0x1113, ItemType::Fix32},  {0x1116, ItemType::Fix32},
    {0x1117, ItemType::Fix32},  {0x1118, ItemType::Fix32},  {0x1119, ItemType::Fix32},
    {0x1121, ItemType::Fix32},  {0x1123, ItemType::Fix32},  {0x1124, ItemType::Fix32},
    {0x1125, ItemType::Fix32},
};
constexpr uint16_t kReadOnly[] = {0x1003, 0x1111, 0x1112, 0x1116, 0x1117};
constexpr uint16_t kNotSupported[] = {0x1000, 0x1001, 0x1004, 0x1005,
                                      0x1006, 0x1104, 0x1109, 0x1114};

const CapEntry* capEntry(uint16_t c) {
    for (const CapEntry& e : kCapTable) {
        if (e.cap == c) {
            return &e;
        }
    }
    return nullptr;
}

// Sources with one shared "resolution" option get it for both axes, so setting x there changes y
// as well.
std::string resolutionOption(const Source& src, bool x) {
    const char* specific = x ? "x-resolution" : "y-resolution";
    return src.hasOption(specific) ? specific : "resolution";
}

// The pixel type of the source's mode and depth: 0 bilevel, 1 grey, 2 RGB.
std::optional<int32_t> pixelType(const Source& src) {
    // Colour words are tested first, so "Color Halftone" gives 2, not 0. A name without a known
    // word is decided by the depth: 1 bit gives 0, anything else or a missing depth gives 1.
    auto mode = src.text("mode");
    if (!mode) {
        return std::nullopt;
    }
    std::string m = *mode;
    std::transform(m.begin(), m.end(), m.begin(), ::tolower);
    if (m.find("color") != std::string::npos || m.find("colour") != std::string::npos) {
        return 2;
    }
    if (m.find("lineart") != std::string::npos || m.find("binary") != std::string::npos ||
        m.find("halftone") != std::string::npos) {
        return 0;
    }
    return src.number("depth").value_or(8) == 1 ? 0 : 1;
}

// Returns the first mode containing the wanted word, spelled as the source spells it. Type 0 falls
// back to a grey mode, which applyValue then turns bilevel by setting the depth to 1. An empty
// result means the type is not offered.
std::string modeFor(const Source& src, int32_t type) {
    const OptionLimits l = src.limits("mode");
    auto find = [&](const char* word) -> std::string {
        for (const auto& s : l.strings) {
            std::string lower = s;
            std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
            if (lower.find(word) != std::string::npos) {
                return s;
            }
        }
        return {};
    };
    switch (type) {
    case 0: {
        std::string lineart = find("lineart");
        return lineart.empty() ? find("gray") : lineart;
    }
    case 1:
        return find("gray");
    case 2:
        return find("color");
    default:
        return {};
    }
}

// Values the session keeps itself come from State, the others from the source's options. No value
// means the source cannot tell or the number is unknown here; queryCapability and setCap turn that
// into 0.
std::optional<int32_t> currentValue(Source& src, uint16_t c) {
    const State& s = st();
    auto whole = [](std::optional<double> v) -> std::optional<int32_t> {
        if (!v) {
            return std::nullopt;
        }
        return static_cast<int32_t>(std::trunc(*v));
    };
    switch (c) {
    case cap::XferCount:
        return s.xferCount;
    // Fixed at 0, matching applyValue, which accepts nothing else for them.
    case cap::Compression:
    case cap::XferMech:
    case cap::Units:
        return 0;
    case cap::PixelFlavor:
        return s.pixelFlavor;
    case cap::PixelType:
        return pixelType(src);
    case cap::BitDepth:
        return whole(src.number("depth"));
    case cap::FeederEnabled:
    case cap::FeederLoaded:
        return feederSelected(src) ? 1 : 0;
    case cap::XResolution:
    case cap::YResolution:
        return whole(src.number(resolutionOption(src, c == cap::XResolution)));
    case cap::XNativeResolution:
    case cap::YNativeResolution: {
        OptionLimits l = src.limits(resolutionOption(src, c == cap::XNativeResolution));
        if (l.kind == OptionLimits::Kind::Range) {
            return static_cast<int32_t>(l.max);
        }
        if (l.kind == OptionLimits::Kind::List && !l.values.empty()) {
            return static_cast<int32_t>(*std::max_element(l.values.begin(), l.values.end()));
        }
        return std::nullopt;
    }
    case cap::PhysicalWidth:
    case cap::PhysicalHeight: {
        OptionLimits l = src.limits(c == cap::PhysicalWidth ? "br-x" : "br-y");
        if (l.kind != OptionLimits::Kind::Range) {
            return std::nullopt;
        }
        // A 215.9 mm wide bed gives 8.5, reported as 8.
        return static_cast<int32_t>(l.max / 25.4); // millimetres to whole inches
    }
    case cap::Brightness:
        return whole(src.number("brightness"));
    case cap::Contrast:
        return whole(src.number("contrast"));
    case cap::Threshold:
        return whole(src.number("threshold"));
    default:
        return std::nullopt;
    }
}

std::optional<std::vector<int32_t>> valueList(Source& src, uint16_t c) {
    auto fromLimits = [](const OptionLimits& l) -> std::optional<std::vector<int32_t>> {
        std::vector<int32_t> v;
        if (l.kind == OptionLimits::Kind::Range) {
            // Steps below 1 are raised to 1, because truncated values would repeat: 50 to 52 by
            // 0.5 gives 50, 51, 52. A step of 0 also moves on this way.
            const double step = l.step < 1 ? 1 : l.step;
            for (double x = l.min; x <= l.max + 1e-9 && v.size() < 65535; x += step) {
                v.push_back(static_cast<int32_t>(std::trunc(x)));
            }
            return v;
        }
        if (l.kind == OptionLimits::Kind::List) {
            for (double x : l.values) {
                v.push_back(static_cast<int32_t>(std::trunc(x)));
            }
            return v;
        }
        return std::nullopt;
    };
    switch (c) {
    case cap::XResolution:
    case cap::YResolution:
        return fromLimits(src.limits(resolutionOption(src, c == cap::XResolution)));
    case cap::BitDepth:
        return fromLimits(src.limits("depth"));
    case cap::Brightness:
        return fromLimits(src.limits("brightness"));
    case cap::Contrast:
        return fromLimits(src.limits("contrast"));
    case cap::PixelType: {
        std::vector<int32_t> v;
        for (int32_t t = 0; t < 3; ++t) {
            if (!modeFor(src, t).empty()) {
                v.push_back(t);
            }
        }
        return v;
    }
    case cap::FeederEnabled: {
        OptionLimits l = src.limits("source");
        std::vector<int32_t> v{0};
        for (const auto& name : l.strings) {
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
            if (lower.find("feeder") != std::string::npos ||
                lower.find("adf") != std::string::npos) {
                v.push_back(1);
                break;
            }
        }
        return v;
    }
    default: {
        auto one = currentValue(src, c);
        if (!one) {
            return std::nullopt;
        }
        return std::vector<int32_t>{*one};
    }
    }
}

// Sets a capability; Good, or the source's refusal.
Status applyValue(Source& src, uint16_t c, int32_t value) {
    State& s = st();
    switch (c) {
    case cap::XferCount:
        s.xferCount = value == 0 ? -1 : value;
        return Status::Good;
    case cap::Compression:
    case cap::XferMech:
    case cap::Units:
        return value == 0 ? Status::Good : Status::Unsupported;
    case cap::PixelFlavor:
        return value == 0 ? Status::Good : Status::Unsupported;
    case cap::PixelType: {
        const std::string mode = modeFor(src, value);
        if (mode.empty()) {
            return Status::Unsupported;
        }
        Status r = src.setText("mode", mode);
        if (r != Status::Good) {
            return r;
        }
        if (src.hasOption("depth")) {
            // Read after the mode was set: with "Lineart" the type is already 0 and the depth is
            // left alone, while a grey mode chosen for type 0 still needs 1 bit. Going the other
            // way, a depth left at 1 is raised to 8, or grey would read back as bilevel.
            if (value == 0 && pixelType(src).value_or(-1) != 0) {
                r = src.setNumber("depth", 1);
            } else if (value != 0 && src.number("depth").value_or(8) == 1) {
                r = src.setNumber("depth", 8);
            }
        }
        return r;
    }
    case cap::BitDepth:
        return src.setNumber("depth", value);
    case cap::FeederEnabled: {
        OptionLimits l = src.limits("source");
        for (const auto& name : l.strings) {
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
            const bool feeder =
                lower.find("feeder") != std::string::npos || lower.find("adf") != std::string::npos;
            // Takes the first name of the wanted kind, so 0 picks the first source that is not a
            // feeder.
            if (feeder == (value != 0)) {
                return src.setText("source", name);
            }
        }
        return Status::Unsupported;
    }
    case cap::XResolution:
    case cap::YResolution:
        return src.setNumber(resolutionOption(src, c == cap::XResolution), value);
    case cap::Brightness:
        return src.setNumber("brightness", value);
    case cap::Contrast:
        return src.setNumber("contrast", value);
    case cap::Threshold:
        return src.setNumber("threshold", value);
    default:
        return Status::Unsupported;
    }
}

// ---- The page -------------------------------------------------------------

// The transferred page as a packed device-independent bitmap (header,
// colour table, rows bottom-up); 1-bit rows with 0 = black.
GlobalHandle buildDib(const Frame& f, const std::vector<uint8_t>& raw, ImageInfoRecord& info) {
    // Returns null when the frame or the amount of data gives no usable page; finishTransfer then
    // fails the transfer. The caller owns the block, and info receives the page's real layout.
    const bool rgb = f.kind == Frame::Kind::Rgb;
    if (f.bytesPerLine <= 0 || f.pixelsPerLine <= 0 || (f.kind == Frame::Kind::Other)) {
        return nullptr;
    }
    // Counts rows by the bytes received, not by the frame's announced height. A cut-off last row
    // is dropped: 2550 bytes at 1000 per line make 2 rows.
    const int lines = static_cast<int>(raw.size() / static_cast<std::size_t>(f.bytesPerLine));
    if (lines <= 0) {
        return nullptr;
    }
    const int width = f.pixelsPerLine;
    int bits = 0;
    if (rgb) {
        bits = 24;
    } else {
        bits = f.depth == 1 ? 1 : 8;
    }
    if (rgb && f.depth == 1) {
        return nullptr;
    }
    // Bitmap rows are padded to 4 bytes: 100 pixels take 16 bytes at 1 bit and 300 at 24 bits.
    const uint32_t stride = ((static_cast<uint32_t>(width) * bits + 31) / 32) * 4;
    const uint32_t colours = bits == 1 ? 2 : bits == 8 ? 256 : 0;
    // Pixels start at 48 for 1 bit, 1064 for 8 bits and 40 for 24 bits, which has no colour table.
    const uint32_t offset = 40 + colours * 4;
    const std::size_t total = offset + static_cast<std::size_t>(stride) * lines;
    GlobalHandle block = globalAlloc(total);
    if (block == nullptr) {
        return nullptr;
    }
    uint8_t* d = globalLock(block);
    le::put32(d, 40);
    le::put32(d + 4, static_cast<uint32_t>(width));
    le::put32(d + 8, static_cast<uint32_t>(lines));
    le::put16(d + 12, 1);
    le::put16(d + 14, static_cast<uint16_t>(bits));
    le::put32(d + 20, static_cast<uint32_t>(stride * lines));
    // Bitmaps store pixels per metre: 300 per inch becomes 11811.
    const uint32_t ppm = static_cast<uint32_t>(std::lround(info.xResolution / 0.0254));
    le::put32(d + 24, ppm);
    le::put32(d + 28, static_cast<uint32_t>(std::lround(info.yResolution / 0.0254)));
    le::put32(d + 32, colours);
    for (uint32_t k = 0; k < colours; ++k) {
        const uint8_t g = colours == 2 ? static_cast<uint8_t>(k * 255) : static_cast<uint8_t>(k);
        d[40 + 4 * k] = g;
        d[41 + 4 * k] = g;
        d[42 + 4 * k] = g;
    }
    const int sampleBytes = f.depth == 16 ? 2 : 1;
    for (int y = 0; y < lines; ++y) {
        const uint8_t* src = raw.data() + static_cast<std::size_t>(y) * f.bytesPerLine;
        uint8_t* dst = d + offset + static_cast<std::size_t>(lines - 1 - y) * stride;
        if (bits == 1) {
            const int bytes = (width + 7) / 8;
            for (int i = 0; i < bytes; ++i) {
                dst[i] = static_cast<uint8_t>(~src[i]); // scanner: 1 = black
            }
            if (width % 8 != 0) {
                // Sets the unused bits of the last byte to white. At width 10 two bytes are used,
                // and 0xFF >> 2 = 0x3F fills the 6 spare bits.
                dst[bytes - 1] = static_cast<uint8_t>(dst[bytes - 1] | (0xFF >> (width % 8)));
            }
        } else if (bits == 8) {
            for (int x = 0; x < width; ++x) {
                // 16-bit samples come in host order; the high byte is kept.
                dst[x] =
                    sampleBytes == 2 ? static_cast<uint8_t>(le::u16(src + 2 * x) >> 8) : src[x];
            }
        } else {
            for (int x = 0; x < width; ++x) {
                for (int c = 0; c < 3; ++c) {
                    const uint8_t* p = src + (3 * x + c) * sampleBytes;
                    const uint8_t v = sampleBytes == 2 ? static_cast<uint8_t>(le::u16(p) >> 8) : *p;
                    // Turns red, green, blue into the blue, green, red order of bitmaps.
                    dst[3 * x + (2 - c)] = v;
                }
            }
        }
    }
    info.width = width;
    info.length = lines;
    info.samplesPerPixel = rgb ? 3 : 1;
    info.bitsPerSample = bits == 24 ? 8 : bits;
    info.bitsPerPixel = bits;
    return block;
}

GlobalHandle buildStreamHeader(uint32_t dib) {
    const State& s = st();
    GlobalHandle block = globalAlloc(kStreamHeaderBytes);
    if (block == nullptr) {
        return nullptr;
    }
    uint8_t* h = globalLock(block);
    const uint8_t magic[4] = {0x00, 0x01, 0xFF, 0xFE};
    std::memcpy(h, magic, 4);
    std::memcpy(h + 4, "QHDR", 4);
    const uint8_t mark[8] = {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    std::memcpy(h + 8, mark, 8);
    h[16] = kStreamHeaderBytes;
    h[20] = 4;
    const uint32_t width = static_cast<uint16_t>(s.info.width);
    le::put16(h + 22, static_cast<uint16_t>(((width + 31) / 32) * 4));
    h[24] = s.pixelFlavor == 1 ? 0 : 1;
    h[25] = s.info.compression == 5 ? 4 : 1;
    // The handle stored here is how the caller gets the bitmap: it arrives with the header bytes
    // that readImageData copies out.
    le::put32(h + 26, dib);
    return block;
}

// With nothing pending and no step set, the scan call after this one falls through to endBatch.
int16_t failTransfer() {
    State& s = st();
    s.pendingCount = 0;
    s.raw.clear();
    return kEnded;
}

int16_t finishTransfer() {
    State& s = st();
    freePage();
    GlobalHandle dib = buildDib(s.frame, s.raw, s.info);
    s.raw.clear();
    if (dib == nullptr) {
        return failTransfer();
    }
    s.dib = registerBlock(dib);
    GlobalHandle header = buildStreamHeader(s.dib);
    if (header == nullptr) {
        // The bitmap is already registered and would otherwise stay behind with no header to hand
        // it out.
        freePage();
        return failTransfer();
    }
    s.header = registerBlock(header);
    s.headerPosition = 0;
    s.pageReady = true;
    ++s.pagesThisBatch;
    // Without a feeder a batch is one page. With one and a limit of 3, the third page makes 3 < 3
    // false and nothing stays pending; without a limit pages are tried until start fails.
    const bool more = s.feeder && (s.xferCount < 0 || s.pagesThisBatch < s.xferCount);
    s.pendingCount = more ? -1 : 0;
    return kPageReady;
}

// Starts the next page of the batch: a page is ready to transfer, or the
// feeder is empty.
int16_t startPage(bool firstPage) {
    State& s = st();
    freePage();
    // Some sources answer no option while a page is read: take the
    // resolutions now.
    const auto xres = s.source->number(resolutionOption(*s.source, true));
    const auto yres = s.source->number(resolutionOption(*s.source, false));
    s.info = ImageInfoRecord{};
    s.info.xResolution = static_cast<int>(xres.value_or(0));
    s.info.yResolution = static_cast<int>(yres.value_or(xres.value_or(0)));
    s.feeder = feederSelected(*s.source);
    const Status r = s.source->start();
    if (r == Status::Good) {
        // The first page waits in transferReady so that scan can pass Flavor; later pages go to
        // ImageInfo directly.
        if (firstPage) {
            s.transferReady = true;
        } else {
            s.step = ImageInfo;
        }
        return kStepAgain;
    }
    // An empty feeder ends the batch as any other failure to start does.
    s.pendingCount = 0;
    endBatch();
    return kEnded;
}

// Collects page bytes until the source has none ready, the budget is used up or the page ends. In
// the first two cases the step stays Transfer, and the next scan call reads on.
int16_t readStep() {
    State& s = st();
    std::vector<uint8_t> chunk(64 * 1024);
    int budget = kReadBudget;
    while (budget > 0) {
        int length = 0;
        const Status r = s.source->read(chunk.data(), static_cast<int>(chunk.size()), length);
        if (r == Status::Good) {
            if (length == 0) {
                return kStepAgain; // nothing ready yet
            }
            s.raw.insert(s.raw.end(), chunk.begin(), chunk.begin() + length);
            budget -= length;
            continue;
        }
        // Cleared before the page is finished, so that busy lets readImageData in.
        s.step = None;
        if (r == Status::Eof) {
            return finishTransfer();
        }
        s.source->cancel();
        return failTransfer();
    }
    return kStepAgain;
}

} // namespace

int16_t enter(uint32_t connection) {
    State& s = st();
    if (int16_t b = busy()) {
        return b;
    }
    if (connection == 0) {
        return rc::Refused;
    }
    s.connection = connection;
    // A manager that is still open keeps batchEnded as it is, so after a finished batch enter
    // alone leaves scan answering kEnded; leave has to come first.
    if (!s.manager) {
        s.manager = SourceManager::open();
        if (!s.manager) {
            return kManagerFailed;
        }
        s.async = true;
        s.batchEnded = false;
    }
    return openSource();
}

int16_t leave() {
    State& s = st();
    if (s.selecting) {
        selectSourceSense();
        s.selecting = false;
    }
    // The step goes first, while the source is still there to be cancelled; closeAll then takes
    // the source and the manager.
    abandonStep();
    freePage();
    s.pageReady = false;
    closeAll();
    s.async = false;
    s.batchEnded = false;
    s.transferReady = false;
    s.closeRequested = false;
    s.pendingCount = 0;
    s.pagesThisBatch = 0;
    s.xferCount = -1;
    return rc::Ok;
}

int16_t selectSource() {
    State& s = st();
    if (int16_t b = busy()) {
        return b;
    }
    if (!s.manager) {
        return rc::Refused;
    }
    // Stays set after the return, so calls such as scan and enter answer kBusySelecting until
    // selectSourceSense clears it and tries to open a source again.
    s.selecting = true;
    s.selectResult = 0;
    closeSource();
    s.selectResult = s.manager->userSelect() ? 1 : 2;
    return rc::Ok;
}

int16_t selectSourceSense() {
    State& s = st();
    if (s.step != None) {
        return kBusyStep;
    }
    if (!s.manager) {
        return rc::Refused;
    }
    if (!s.selecting) {
        return 0;
    }
    if (s.selectResult == 0) {
        return 0;
    }
    s.selectResult = 0;
    openSource();
    s.selecting = false;
    return rc::Refused;
}

// Mode 5 answers with the current value in code, mode 4 with the list in values. A source that was
// not open is opened for the query and closed again, so the session is left as it was found.
CapabilityAnswer queryCapability(uint16_t capability, int mode) {
    State& s = st();
    CapabilityAnswer a;
    if (int16_t b = busy()) {
        a.code = b;
        return a;
    }
    if (mode != 4 && mode != 5) {
        a.code = rc::BadArgument;
        return a;
    }
    const bool wasOpen = s.source != nullptr;
    if (!wasOpen && openSource() != rc::Ok) {
        return a;
    }
    if (mode == 5) {
        a.code = currentValue(*s.source, capability).value_or(0);
    } else {
        a.values = valueList(*s.source, capability);
    }
    if (!wasOpen) {
        closeSource();
    }
    return a;
}

int32_t getCap(uint32_t capability) {
    return queryCapability(static_cast<uint16_t>(capability), 5).code;
}

int32_t setCap(uint32_t capability, uint32_t value) {
    State& s = st();
    if (int16_t b = busy()) {
        return b;
    }
    const auto c = static_cast<uint16_t>(capability);
    // Answered with the current setting instead of the refusal that applyValue would give.
    if (c == cap::Compression && value == 5) {
        return getCap(c);
    }
    const CapEntry* entry = capEntry(c);
    if (entry == nullptr ||
        std::find(std::begin(kReadOnly), std::end(kReadOnly), c) != std::end(kReadOnly) ||
        std::find(std::begin(kNotSupported), std::end(kNotSupported), c) !=
            std::end(kNotSupported)) {
        return kCapNotSettable;
    }
    const bool wasOpen = s.source != nullptr;
    if (!wasOpen && openSource() != rc::Ok) {
        return 0;
    }
    int32_t v = static_cast<int32_t>(value);
    switch (entry->type) {
    case ItemType::Bool:
        v = value != 0 ? 1 : 0;
        break;
    case ItemType::Fix32:
        // The low 16 bits hold a signed whole number: 0xFFF6 becomes -10.
        v = static_cast<int16_t>(value & 0xFFFF);
        break;
    case ItemType::Int16:
        v = static_cast<int16_t>(value & 0xFFFF);
        break;
    case ItemType::UInt16:
        v = static_cast<uint16_t>(value & 0xFFFF);
        break;
    }
    const Status r = applyValue(*s.source, c, v);
    int32_t answer = kCapRefused;
    if (r == Status::Good) {
        // Reads the setting back, so the caller sees what the source made of the request.
        answer = currentValue(*s.source, c).value_or(0);
    }
    if (!wasOpen) {
        closeSource();
    }
    return answer;
}

// Does one step per call. For a first page: call 1 notes Enable, call 2 enables and starts the
// source, call 3 sets Flavor, call 4 ImageInfo, call 5 reads the frame and sets Transfer, and from
// call 6 on data is read. Those calls return kStepAgain, until the page is complete and kPageReady
// comes back.
int16_t scan(uint8_t flags) {
    State& s = st();
    if (s.selecting) {
        return kBusySelecting;
    }
    if (s.closeRequested) {
        s.closeRequested = false;
        return kCloseRequested;
    }
    if (!s.manager || !s.source) {
        return 0;
    }
    if (s.batchEnded) {
        // Stopped or finished: a new batch starts with leave and enter.
        return kEnded;
    }
    switch (s.step) {
    case Enable:
        s.step = None;
        s.enabled = true;
        s.pageReady = false;
        // Makes this same call go on to startPage below.
        s.pendingCount = -1;
        s.pagesThisBatch = 0;
        break;
    case Flavor:
        s.step = ImageInfo;
        s.pixelFlavor = 0;
        return kStepAgain;
    case ImageInfo: {
        s.step = None;
        Frame f;
        if (!s.source->frame(f)) {
            s.source->cancel();
            return failTransfer();
        }
        s.frame = f;
        s.info.width = f.pixelsPerLine;
        s.info.length = f.lines;
        s.raw.clear();
        if (f.lines > 0 && f.bytesPerLine > 0) {
            s.raw.reserve(static_cast<std::size_t>(f.lines) * f.bytesPerLine);
        }
        s.step = Transfer;
        return kStepAgain;
    }
    case Transfer:
        return readStep();
    default:
        break;
    }
    if (!s.enabled) {
        s.showUI = (flags & 1) != 0;
        s.pendingCount = 0;
        s.step = Enable;
        return kStepAgain;
    }
    // Repeated calls keep answering this until the page is picked up, so the source is not started
    // over an unclaimed page.
    if (s.pageReady) {
        return kPageReady;
    }
    if (s.transferReady) {
        s.transferReady = false;
        s.step = Flavor;
        return kStepAgain;
    }
    if (s.pendingCount != 0) {
        return startPage(s.pagesThisBatch == 0);
    }
    // Nothing pending: the batch is over. A scanner without a dialog of its
    // own never brings more, so the user interface flag changes nothing.
    endBatch();
    return kEnded;
}

int16_t stop() {
    State& s = st();
    // Runs ahead of the checks, since it can set enabled, on which the page check and the cancel
    // in endBatch depend.
    abandonStep();
    if (s.selecting) {
        return kBusySelecting;
    }
    if (s.enabled && s.pageReady) {
        // A page nobody fetched is withdrawn; its blocks stay until freePage runs in leave.
        s.pendingCount = 0;
        s.pageReady = false;
    }
    if (s.source) {
        s.source->cancel();
    }
    s.transferReady = false;
    if (s.manager && s.source) {
        endBatch();
    }
    return rc::Ok;
}

int16_t getWindow(uint8_t* info) {
    const State& s = st();
    if (info == nullptr) {
        return rc::Ok;
    }
    std::memset(info, 0, 36);
    le::put16(info, static_cast<uint16_t>(s.info.xResolution));
    le::put16(info + 2, static_cast<uint16_t>(s.info.yResolution));
    le::put16(info + 8, static_cast<uint16_t>(s.info.width));
    le::put16(info + 10, static_cast<uint16_t>(s.info.length));
    const int bpp = s.info.bitsPerPixel;
    const int spp = s.info.samplesPerPixel;
    le::put16(info + 38, static_cast<uint16_t>(spp == 3 ? bpp / spp : bpp));
    uint16_t kind = 2;
    if (spp == 3) {
        kind = bpp == 3 ? 3 : 5;
    } else if (bpp == 1) {
        kind = 0;
    }
    le::put16(info + 40, kind);
    return rc::Ok;
}

// Gives out the header in pieces as large as the caller allows, returning 1 while some of it is
// left and 4 with the last piece. headerPosition carries the progress between calls.
int16_t readImageData(uint32_t maximum, uint8_t* buffer) {
    State& s = st();
    if (int16_t b = busy()) {
        return b;
    }
    GlobalHandle header = registeredBlock(s.header);
    if (!s.pageReady || s.dib == 0 || header == nullptr) {
        s.lastReadSize = 0;
        return rc::Refused;
    }
    const int remaining = kStreamHeaderBytes - s.headerPosition;
    // Only the low 16 bits of maximum count: 65546 asks for 10 bytes.
    const int count = std::min<int>(remaining, static_cast<int>(maximum % 65536));
    if (count > 0 && buffer != nullptr) {
        std::memcpy(buffer, globalLock(header) + s.headerPosition, static_cast<std::size_t>(count));
    }
    // Without a buffer nothing is copied, so neither the size nor the position may advance.
    s.lastReadSize = static_cast<uint16_t>(buffer != nullptr ? count : 0);
    s.headerPosition += buffer != nullptr ? count : 0;
    if (s.headerPosition < kStreamHeaderBytes) {
        return 1;
    }
    // The page goes to the caller, who frees the bitmap's handle.
    freeRegisteredBlock(s.header);
    s.header = 0;
    // Forgetting the handle without freeing it is the handover; freePage would otherwise free the
    // caller's bitmap before the next page.
    s.dib = 0;
    s.headerPosition = 0;
    // Lets the next scan call go on to the next page or to the end of the batch.
    s.pageReady = false;
    return 4;
}

// Bytes copied by the last readImageData call; one turned away as busy leaves the earlier count.
uint16_t dataSize() {
    return st().lastReadSize;
}

} // namespace tvx::kvscan::twain
