/*
 * Draws stored text as page images and writes new page files that hold such text. The layout and
 * the text drawer are kept once for the whole process and have to be set before rendering.
 * Rendering splits the text into lines, has the drawer paint them on a bilevel canvas, and merges
 * that canvas with an optional form into a new image slot. Page files take the other way: a fixed
 * TIFF header is written first, then the text is added as extra data, which the loader later hands
 * back for rendering.
 */
#include "imaging/core/cold/ColdPages.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/extradata/PageExtraData.h"
#include "imaging/core/files/OpenFile.h"
#include "imaging/core/load/LoadImage.h"
#include "imaging/core/load/LoaderHooks.h"
#include "imaging/core/pagefile/CreateImage.h"
#include "imaging/core/slotops/SlotOperations.h"
#include "imaging/core/slots/SlotTable.h"
#include "platform/bytes/LittleEndian.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

namespace tvx::kvscan::cold {

namespace {

// The array is built on first use, so it is there even for a call made while other static objects
// are still being set up.
std::array<uint8_t, kParameterBytes>& parameters() {
    static std::array<uint8_t, kParameterBytes> p{};
    return p;
}

ColdTextDrawer& drawer() {
    static ColdTextDrawer d = nullptr;
    return d;
}

// The COLD page loader hands its records here once the library is loaded.
const bool g_registered = [] {
    load::setColdPageRenderer(&renderColdRecord);
    return true;
}();

constexpr int16_t kFontFailed = -330;
constexpr int16_t kBitmapFailed = -331;

// The two names occupy 128 bytes each, at 12 and 140. A name filling its field has no terminator,
// so the search is bounded and the field's end serves instead. An empty name or a leading space
// means no form.
std::string formFile(int kind) {
    const uint8_t* field = parameters().data() + (kind == 2 ? 140 : 12);
    const auto* end = static_cast<const uint8_t*>(std::memchr(field, 0, 128));
    std::string name(field, end == nullptr ? field + 128 : end);
    if (name.empty() || name[0] == ' ') {
        return {};
    }
    return name;
}

} // namespace

int16_t setColdParameters(const uint8_t* p) {
    if (p == nullptr) {
        return rc::BadArgument;
    }
    (void)g_registered;
    std::memcpy(parameters().data(), p, kParameterBytes);
    // This overwrites whatever resolution the caller's layout had. It also makes the field
    // nonzero, so a resolution of 0 tells the renderer that no layout was ever set.
    le::put16(parameters().data() + 10, 200);
    return rc::Ok;
}

const uint8_t* coldParameters() {
    return parameters().data();
}

void setColdTextDrawer(ColdTextDrawer d) {
    drawer() = d;
}

int16_t renderColdText(void* window, const char* text, std::size_t length, int kind) {
    const uint8_t* p = parameters().data();
    const int pageWidth = le::u16(p);
    const int pageHeight = le::u16(p + 2);
    const int x = le::u16(p + 4);
    const int y0 = le::u16(p + 6);
    const int lineStep = le::u16(p + 8) + kLineAdvance;
    const int dpi = le::u16(p + 10);
    // Checked before a form is loaded, so even a page that would take its size from a form needs a
    // layout with nonzero width and height.
    if (dpi == 0 || pageWidth == 0 || pageHeight == 0) {
        return rc::NotSet;
    }
    if (text == nullptr) {
        length = 0;
    }

    int16_t form = 0;
    // Adding half the divisor rounds to the nearest pixel: a width of 2,100 at 200 dpi is 420,000
    // / 254 = 1,653.5 and becomes 1,654.
    int width = (pageWidth * dpi + 127) / 254;
    int height = (pageHeight * dpi + 127) / 254;
    int bitsPerSample = 1;
    int samples = 1;
    // Kinds 1 and 2 draw over their own form; any other kind on blank paper.
    const std::string formName = kind == 1 || kind == 2 ? formFile(kind) : std::string();
    if (!formName.empty()) {
        form = load::loadImage(nullptr, formName.c_str(), 1);
        if (form < 0) {
            return form;
        }
        const ImageSlot* f = usedSlot(form);
        if (f == nullptr) {
            return rc::BadSlot;
        }
        // The form's size and depth replace those worked out from the layout, while the resolution
        // and text position still come from the layout.
        width = f->Width;
        height = f->Height;
        bitsPerSample = f->BitsPerSample;
        samples = f->SamplesPerPixel;
    }
    // Once a form is loaded, error exits go through here so that its slot is given back.
    auto fail = [&](int16_t code) {
        if (form > 0) {
            FreeImageSlot(form, false);
        }
        return code;
    };

    // Lines end at a carriage return; the byte after it (a line feed) is
    // passed over.
    std::vector<ColdLine> lines;
    int y = y0;
    for (std::size_t pos = 0; pos < length;) {
        const void* cr = std::memchr(text + pos, '\r', length - pos);
        const std::size_t end =
            cr == nullptr ? length : static_cast<std::size_t>(static_cast<const char*>(cr) - text);
        // Lines starting below the page are left out. The others, empty ones included, keep views
        // into the caller's text, which must stay valid until the drawer returns.
        if (y < height) {
            lines.push_back({x, y, std::string_view(text + pos, end - pos)});
        }
        y += lineStep;
        // For "AB\r\nCD" the first line ends at 2 and the next starts at 4. A final carriage
        // return puts the position past the length, which ends the loop without adding an empty
        // line.
        pos = cr == nullptr ? length : end + 2;
    }
    // A bilevel canvas, rows on 32-bit boundaries as drawing surfaces keep
    // them: a page of the largest layout stays a few hundred megabytes.
    const int stride = (width + 31) / 32 * 4;
    std::vector<uint8_t> canvas;
    try {
        canvas.assign(static_cast<std::size_t>(stride) * height, 0);
    } catch (const std::bad_alloc&) {
        return fail(kBitmapFailed);
    }
    // Tested even when there are no lines, so an empty text also fails without a drawer.
    if (drawer() == nullptr) {
        return fail(kFontFailed);
    }
    if (!lines.empty()) {
        const int16_t drawn =
            drawer()(canvas.data(), width, height, stride, p + 268, lines.data(), lines.size());
        if (drawn != rc::Ok) {
            return fail(drawn);
        }
    }

    // The slot is made after drawing has succeeded, so a font or canvas failure leaves no
    // half-made page behind.
    const int16_t page =
        createImage(window, width, height, dpi, dpi, nullptr, 1, bitsPerSample, samples);
    if (page < 0) {
        return fail(page);
    }
    ImageSlot& s = *usedSlot(page);
    const ImageSlot* f = form > 0 ? usedSlot(form) : nullptr;
    const int rows = std::min<int>(height, s.Height);
    for (int r = 0; r < rows; ++r) {
        const uint8_t* text = canvas.data() + static_cast<std::size_t>(r) * stride;
        uint8_t* row = slotRowFromTop(s, r);
        if (s.BitsPerPixel == 1) {
            // Canvas and bilevel slot both use 1 for black, so rows are copied unchanged and the
            // form can be merged with OR. The copy counts on the slot's packed row being no longer
            // than the stride.
            std::memcpy(row, text, s.PackedRowBytes);
            if (f != nullptr && r < f->Height) {
                // A bilevel form: every black pixel of text and form stays.
                const uint8_t* formRow = slotRowFromTop(*f, r);
                for (int i = 0; i < s.PackedRowBytes; ++i) {
                    row[i] |= formRow[i];
                }
            }
            continue;
        }
        // A grey or colour form: the form's pixels with the text drawn
        // black over them, so the text survives the merge.
        const int bytesPerPixel = s.BitsPerPixel / 8;
        // Rows below the form, or a form of another depth, give white paper under the text.
        if (f != nullptr && r < f->Height && f->BitsPerPixel == s.BitsPerPixel) {
            std::memcpy(row, slotRowFromTop(*f, r),
                        static_cast<std::size_t>(s.Width) * bytesPerPixel);
        } else {
            std::memset(row, 0xFF, static_cast<std::size_t>(s.Width) * bytesPerPixel);
        }
        for (int px = 0; px < width && px < s.Width; ++px) {
            // The leftmost pixel is the high bit: pixel 10 is bit 5 of byte 1.
            if ((text[px >> 3] >> (7 - (px & 7))) & 1) {
                std::memset(row + static_cast<std::ptrdiff_t>(px) * bytesPerPixel, 0,
                            static_cast<std::size_t>(bytesPerPixel));
            }
        }
    }
    s.RowsAppended = static_cast<uint16_t>(rows);
    s.DisplayDirty = 1;
    if (form > 0) {
        FreeImageSlot(form, false);
    }
    return page;
}

// Kinds other than 2 are stored as 1. The text goes in after the file is closed, because the
// update opens it by name, and its code becomes the result.
int16_t createColdImage(const char* fileName, const char* text, int kind) {
    if (fileName == nullptr) {
        return rc::BadArgument;
    }
    std::array<uint8_t, 93> h{};
    // The TIFF header points to a first directory at 8 with one entry, whose link leads to a
    // second at 26 with two. The strings follow at 56, 64 and 72 with counts of 8, 8 and 21,
    // ending exactly at 93. Moving one means changing the offsets that refer to it. The zeroed
    // array supplies the string terminators and the zero link that ends the directory chain.
    uint8_t* p = h.data();
    p[0] = 0x49;
    p[1] = 0x49;
    le::put16(p + 2, 42);
    le::put32(p + 4, 8);
    le::put16(p + 8, 1);
    le::put16(p + 10, 270);
    le::put16(p + 12, 2);
    le::put32(p + 14, 8);
    le::put32(p + 18, 56);
    le::put32(p + 22, 26);
    le::put16(p + 26, 2);
    le::put16(p + 28, 270);
    le::put16(p + 30, 2);
    le::put32(p + 32, 8);
    le::put32(p + 36, 64);
    le::put16(p + 40, 305);
    le::put16(p + 42, 2);
    le::put32(p + 44, 21);
    le::put32(p + 48, 72);
    std::memcpy(p + 56, "KV_COLD", 7);
    std::memcpy(p + 64, "KV_FPC", 6);
    std::memcpy(p + 72, "MIRAFOLD _KV-IMAGE_", 19);
    const auto path = pathFromBytes(fileName);
    std::optional<OpenFile> file = createFile(path);
    if (!file) {
        return rc::CreateFailed;
    }
    if (!file->writeAt(0, h.data(), h.size())) {
        // Closed before removal, since Windows may refuse to delete a file that is still open.
        file->close();
        std::error_code ec;
        std::filesystem::remove(path, ec);
        return rc::WriteFailed;
    }
    file->close();
    return extra::updateColdData(fileName, text == nullptr ? "" : text, kind == 2 ? 2 : 1);
}

int16_t renderColdRecord(void* window, const uint8_t* record, std::size_t length) {
    // `record` is the kind-D data: a leading 1 and the COLD page kind, then
    // the text.
    if (record == nullptr) {
        return rc::BadArgument;
    }
    // Bytes 1, 2, 'H', 'i' render "Hi" as kind 2. Data without the leading 1, or shorter than two
    // bytes, is taken as plain text of kind 1.
    if (length >= 2 && record[0] == 1) {
        return renderColdText(window, reinterpret_cast<const char*>(record + 2), length - 2,
                              record[1] == 2 ? 2 : 1);
    }
    return renderColdText(window, reinterpret_cast<const char*>(record), length, 1);
}

} // namespace tvx::kvscan::cold
