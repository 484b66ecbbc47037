// Creating image slots for pages, and reading single rows.

#include "imaging/core/pagefile/CreateImage.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/files/FileTable.h"
#include "imaging/core/host/HostHooks.h"
#include "imaging/core/pagefile/PageHeader.h"
#include "imaging/core/slots/SlotTable.h"

#include <cstring>

namespace tvx::kvscan {

namespace {

bool isValidImageType(int type) {
    return (type >= 0 && type <= 12) || (type >= 256 && type <= 268) ||
           (type >= 401 && type <= 500);
}

// NULL, empty or a leading blank: the slot gets no output file.
bool namesFile(const char* name) {
    return name != nullptr && name[0] != '\0' && name[0] != ' ';
}

} // namespace

int16_t createImage(void* window, int32_t width, int32_t height, int32_t xdpi, int32_t ydpi,
                    const char* fileName, int32_t imageType, int32_t bitsPerSample,
                    int32_t samplesPerPixel) {
    if (!isValidImageType(imageType) || xdpi < 0 || xdpi > 0xFFFF || ydpi < 0 || ydpi > 0xFFFF ||
        bitsPerSample < 0 || bitsPerSample > 255 || samplesPerPixel < 0 || samplesPerPixel > 255) {
        return rc::BadArgument;
    }
    bool doubled = xdpi != 0 && xdpi == 2 * ydpi;
    int64_t rows = doubled ? 2 * static_cast<int64_t>(height) : height;
    // A doubled page taller than the record can count is refused instead of
    // being cut to a wrong height.
    if (rows > 0xFFFF) {
        return rc::BadArgument;
    }
    int16_t slot =
        AllocImageSlot(width, static_cast<int>(rows), bitsPerSample, samplesPerPixel, 0, 0);
    if (slot < 0) {
        return slot;
    }
    ImageSlot& s = *usedSlot(slot);
    s.DpiX = static_cast<uint16_t>(xdpi);
    s.DpiY = static_cast<uint16_t>(ydpi);
    s.StoredDpiY = static_cast<uint16_t>(doubled ? 2 * ydpi : ydpi);
    s.StoredDpiX = static_cast<uint16_t>((ydpi != 0 && ydpi == 2 * xdpi) ? 2 * xdpi : xdpi);
    s.NoRowTakenYet = 255;

    bool withFile = namesFile(fileName);
    if (withFile) {
        std::size_t n = strnlen(fileName, kFileNameBytes - 1);
        std::memcpy(s.FileName, fileName, n);
        s.FileName[n] = '\0';
    }
    s.Type = static_cast<uint16_t>((imageType == 260 && !withFile) ? 1 : imageType);
    s.TypeAsCreated = static_cast<uint16_t>(imageType);
    if (imageType == 0) {
        s.RowsAppended = s.Height;
    }

    int16_t r = CreateDisplaySlot(slot, window);
    if (r != rc::Ok) {
        FreeImageSlot(slot, true);
        return r;
    }
    s.CoderBitOffset = 0;
    s.CoderBitPosition = 7;

    switch (imageType) {
    case 2:
    case 3:
    case 4:
    case 258:
    case 259:
    case 260:
        r = AllocChangeLists(slot);
        if (r != rc::Ok) {
            return r; // the slot is freed already
        }
        break;
    default:
        break;
    }

    if (!withFile) {
        return slot;
    }
    if (imageType != 12) {
        r = CreateMinipicSlot(slot);
        if (r != rc::Ok) {
            FreeImageSlot(slot, true);
            return r;
        }
    }
    auto file = createFile(pathFromBytes(s.FileName));
    if (!file) {
        FreeImageSlot(slot, true);
        return rc::CreateFailed;
    }
    s.OutputFile = registerOpenFile(std::move(*file));
    if (imageType == 12) {
        finishLayeredCompressionIfOpen();
        r = startLayeredCompression(slot);
        if (r != rc::Ok) {
            FreeImageSlot(slot, true);
            return r;
        }
    }
    if (WritePageHeader(slot) != rc::Ok) {
        // The file stays on disk as far as it was written.
        FreeImageSlot(slot, true);
        return rc::WriteFailed;
    }
    return slot;
}

int16_t readImageRow(int slot, int32_t row, void* buffer) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    if (row < 0 || row >= s->Height) {
        return rc::BadArgument;
    }
    if (buffer == nullptr) {
        return rc::BadArgument;
    }
    uint32_t offset = s->PixelOffset + static_cast<uint32_t>(s->Height - 1 - row) * s->Stride;
    int32_t n = ReadSlotBytes(slot, offset, buffer, s->Stride);
    if (n < 0) {
        return rc::SlotReadFailed;
    }
    // The stride of a 24-bit row can pass 32,767; the result is then the
    // low 16 bits, as the caller's 16-bit word holds them.
    return static_cast<int16_t>(n);
}

} // namespace tvx::kvscan
