/*
 * Compresses an image slot row by row into an open file. WriteSlotAsJpeg looks up the slot, owns
 * the encoder state and both row buffers, and destroys the compressor whether encode returns
 * normally or by a jump. encode sets the parameters, converts each row through slotRowAsRgb and
 * hands it to libjpeg, whose output reaches the file through the destination manager. After a
 * failure, bytes already written stay in the file.
 */
#include "imaging/core/jpeg/JpegWriter.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/jpeg/JpegBinding.h"
#include "imaging/core/jpeg/SlotRgbRows.h"
#include "imaging/core/slots/SlotTable.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace tvx::kvscan::jpeg {

namespace {

struct Encoding {
    jpeg_compress_struct cinfo;
    ErrorManager error;
    DestinationManager destination;
    bool created;
};

int16_t encode(Encoding& e, OpenFile& file, const ImageSlot& s, int quality,
               std::vector<uint8_t>& rgb, std::vector<uint8_t>& grey) {
    e.cinfo.err = installErrorManager(e.error);
    if (setjmp(e.error.jump) != 0) {
        // The message code still names the error that caused the jump, which tells a failed write
        // from a picture libjpeg rejects.
        return e.error.pub.msg_code == JERR_FILE_WRITE ? rc::WriteFailed : rc::Unsupported;
    }
    jpeg_create_compress(&e.cinfo);
    e.created = true;
    attachDestination(&e.cinfo, e.destination, file);

    const bool doubled = hasDoubledRows(s);
    // A doubled slot of 2,200 rows gives a JPEG of 1,100, taken from rows 0, 2, 4 and so on.
    const int rows = doubled ? s.Height / 2 : s.Height;
    // A 24-bit slot made for one sample per pixel holds grey in all three
    // bytes: it is stored as the one-component JPEG its page file declares.
    const bool greyscale = s.BitsPerPixel == 24 && s.RequestedSamplesPerPixel == 1;
    e.cinfo.image_width = s.Width;
    e.cinfo.image_height = static_cast<JDIMENSION>(rows);
    e.cinfo.input_components = greyscale ? 1 : 3;
    e.cinfo.in_color_space = greyscale ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space set above and would overwrite quality and
    // density, so those follow.
    jpeg_set_defaults(&e.cinfo);
    // Out-of-range qualities are clamped: 0 becomes 1 and 150 becomes 100.
    jpeg_set_quality(&e.cinfo, std::clamp(quality, 1, 100), TRUE);
    e.cinfo.write_JFIF_header = TRUE;
    e.cinfo.density_unit = 1;
    e.cinfo.X_density = s.DpiX;
    e.cinfo.Y_density = s.DpiY;
    jpeg_start_compress(&e.cinfo, TRUE);

    // Sized to the row, whatever the width.
    rgb.resize(static_cast<std::size_t>(s.Width) * 3);
    grey.resize(s.Width);
    for (int y = 0; y < rows; ++y) {
        slotRowAsRgb(s, doubled ? 2 * y : y, rgb.data());
        JSAMPROW row = rgb.data();
        if (greyscale) {
            for (std::size_t x = 0; x < grey.size(); ++x) {
                // The weights add up to 1,000 and 500 rounds to nearest, so equal bytes keep their
                // value: 77 gives 77,500 / 1,000 = 77.
                grey[x] = static_cast<uint8_t>(
                    (299u * rgb[3 * x] + 587u * rgb[3 * x + 1] + 114u * rgb[3 * x + 2] + 500u) /
                    1000u);
            }
            row = grey.data();
        }
        jpeg_write_scanlines(&e.cinfo, &row, 1);
    }
    // Flushes the last partial buffer, so a write can still fail here and jump back.
    jpeg_finish_compress(&e.cinfo);
    return rc::Ok;
}

} // namespace

int16_t WriteSlotAsJpeg(OpenFile& file, int slot, int quality) {
    const ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    auto e = std::make_unique<Encoding>();
    e->created = false;
    std::vector<uint8_t> rgb;
    std::vector<uint8_t> grey;
    const int16_t result = encode(*e, file, *s, quality, rgb, grey);
    if (e->created) {
        jpeg_destroy_compress(&e->cinfo);
    }
    return result;
}

} // namespace tvx::kvscan::jpeg
