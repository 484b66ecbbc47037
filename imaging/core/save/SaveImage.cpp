// A slot written to a new file in one of the save formats.

#include "imaging/core/save/SaveImage.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/jpeg/JpegWriter.h"
#include "imaging/core/pagefile/PageFileWriter.h"
#include "imaging/core/save/BilevelWriters.h"
#include "imaging/core/save/SaveHooks.h"
#include "imaging/core/slots/SlotTable.h"

#include <filesystem>
#include <system_error>

namespace tvx::kvscan::save {

namespace {

LayeredPageSaver layeredSaver = nullptr;

bool fitsSlot(const ImageSlot& s, int32_t format) {
    if (format == 12) {
        return true;
    }
    if (s.BitsPerPixel == 1) {
        return format == 1 || format == 4 || format == 5 || format == 7 || format == 8;
    }
    if (format == 9) {
        return true; // palette slots go through their colour table
    }
    // The colour page files read three bytes a pixel: 24-bit slots only.
    return s.BitsPerPixel == 24 && (format == 1 || (format >= 401 && format <= 500));
}

int16_t runWriter(OpenFile& file, int slot, const ImageSlot& s, int32_t format) {
    switch (format) {
    case 1:
        return s.BitsPerPixel == 1 ? writeBilevelTiff(file, s, false) : SaveRgbPageFile(file, slot);
    case 4:
        return writeBilevelTiff(file, s, true);
    case 5:
        return writePcx(file, s, false);
    case 7:
        return writePcx(file, s, true);
    case 8:
        return writeBmp(file, s);
    case 9:
        return jpeg::WriteSlotAsJpeg(file, slot, 100);
    case 12:
        return saveLayeredPage(file, slot);
    default:
        return SaveJpegPageFile(file, slot, format - 400);
    }
}

} // namespace

void setLayeredPageSaver(LayeredPageSaver saver) {
    layeredSaver = saver;
}

int16_t saveLayeredPage(OpenFile& file, int slot) {
    return layeredSaver ? layeredSaver(file, slot) : rc::Unsupported;
}

int16_t saveImage(const char* fileName, int slot, int32_t saveFormat) {
    const ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    if (s->OutputFile != 0) {
        return rc::NoThumbnail; // the slot is being written as a page file
    }
    if (!fitsSlot(*s, saveFormat)) {
        return rc::Unsupported;
    }
    if (fileName == nullptr || fileName[0] == '\0') {
        return rc::CreateFailed;
    }
    const auto path = pathFromBytes(fileName);
    auto file = createFile(path);
    if (!file) {
        return rc::CreateFailed;
    }
    const int16_t result = runWriter(*file, slot, *s, saveFormat);
    file->close();
    if (result != rc::Ok) {
        // No partial file stays behind.
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    return result;
}

} // namespace tvx::kvscan::save
