/*
 * Decodes a JPEG stream into a newly created image slot. ReadJpegIntoSlot owns the Decoding block
 * and the sample row, so both outlive a jump out of libjpeg, and it cleans up by what `created`
 * and `slot` record. Inside, decode reads the header, checks it, creates the slot, copies row by
 * row and only then judges whether the data was damaged. A negative result at any stage frees the
 * slot.
 */
#include "imaging/core/jpeg/JpegReader.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/pagefile/CreateImage.h"
#include "imaging/core/slots/SlotTable.h"

#include <memory>
#include <vector>

namespace tvx::kvscan::jpeg {

namespace {

// Everything libjpeg touches, in one block of plain data: a long jump out
// of libjpeg skips no destructor.
struct Decoding {
    jpeg_decompress_struct cinfo;
    ErrorManager error;
    SourceManager source;
    // These two record progress for the cleanup. They live here because locals of decode changed
    // after setjmp have no dependable value after a jump.
    bool created;
    int16_t slot;
};

int16_t decode(Decoding& d, void* window, const ByteRange& range, uint16_t imageType,
               std::vector<uint8_t>& samples) {
    // Creating the decompressor can already raise an error, so the error manager and the jump
    // target come first.
    d.cinfo.err = installErrorManager(d.error);
    if (setjmp(d.error.jump) != 0) {
        return rc::Refused; // libjpeg refused the data
    }
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    attachSource(&d.cinfo, d.source, range);
    jpeg_read_header(&d.cinfo, TRUE);

    const int components = d.cinfo.num_components;
    if (components != 1 && components != 3) {
        return rc::Unsupported;
    }
    // Checked before a slot is allocated: a side of 10,100 passes, 10,101 does not.
    if (d.cinfo.image_width > kMaxColourPageSide || d.cinfo.image_height > kMaxColourPageSide) {
        return rc::PageTooLarge;
    }
    d.cinfo.out_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    int xdpi = 90;
    int ydpi = 90;
    // Unit 1 means dots per inch. If either density is zero, both stay at 90.
    if (d.cinfo.density_unit == 1 && d.cinfo.X_density != 0 && d.cinfo.Y_density != 0) {
        xdpi = d.cinfo.X_density;
        ydpi = d.cinfo.Y_density;
    }
    const int width = static_cast<int>(d.cinfo.image_width);
    const int height = static_cast<int>(d.cinfo.image_height);
    const int16_t slot =
        createImage(window, width, height, xdpi, ydpi, nullptr, imageType, 8, components);
    if (slot < 0) {
        return slot;
    }
    // Recorded at once, so that a jump from any later libjpeg call still gets the slot freed.
    d.slot = slot;
    ImageSlot& s = *usedSlot(slot);
    const bool doubled = hasDoubledRows(s);

    jpeg_start_decompress(&d.cinfo);
    if (d.cinfo.output_components != components) {
        return rc::Unsupported;
    }
    samples.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(components));
    JSAMPROW rowPointer = samples.data();
    int row = 0;
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        if (jpeg_read_scanlines(&d.cinfo, &rowPointer, 1) != 1) {
            break;
        }
        // With doubled rows, JPEG row 5 fills stored rows 10 and 11. The test against Height keeps
        // the copy inside the slot.
        for (int copy = 0; copy < (doubled ? 2 : 1) && row < s.Height; ++copy, ++row) {
            uint8_t* out = slotRowFromTop(s, row);
            if (components == 3) {
                for (int x = 0; x < width; ++x) {
                    // The slot holds blue first, libjpeg delivers red first.
                    out[3 * x] = samples[3 * x + 2];
                    out[3 * x + 1] = samples[3 * x + 1];
                    out[3 * x + 2] = samples[3 * x];
                }
            } else {
                for (int x = 0; x < width; ++x) {
                    out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = samples[x];
                }
            }
        }
    }
    // Reads on to the end of the image, so damage behind the last row is noted before the flag is
    // tested.
    jpeg_finish_decompress(&d.cinfo);
    if (d.error.damagedData) {
        return rc::Refused; // damaged data is refused, not shown with made-up samples
    }
    // Counts stored rows, including the doubled ones.
    s.RowsAppended = static_cast<uint16_t>(row);
    return slot;
}

} // namespace

int16_t ReadJpegIntoSlot(void* window, const ByteRange& range, uint16_t imageType) {
    auto d = std::make_unique<Decoding>();
    d->created = false;
    d->slot = 0;
    std::vector<uint8_t> samples;
    const int16_t result = decode(*d, window, range, imageType, samples);
    if (d->created) {
        jpeg_destroy_decompress(&d->cinfo);
    }
    // Slot 0 means the failure came before a slot was created.
    if (result < 0 && d->slot > 0) {
        FreeImageSlot(d->slot, true);
    }
    return result;
}

} // namespace tvx::kvscan::jpeg
