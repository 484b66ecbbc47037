/*
 * Checks the first directory of a layered page, works out where the codec's data end and which
 * bytes must be restored for it, and lets DecodePVPage build the slot that is then labelled here.
 */
#include "imaging/core/palvera/PvLayeredLoader.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/palvera/PvDecoding.h"
#include "imaging/core/palvera/PvPageMarks.h"
#include "imaging/core/slots/SlotTable.h"

#include <algorithm>

namespace tvx::kvscan::palvera {

int16_t LoadLayeredPage(const load::LayeredPageRequest& request) {
    if (request.page == nullptr) {
        return rc::BadArgument;
    }
    if (request.directoryOffset != kFirstDirectoryAt) {
        return rc::Refused;
    }
    const PageSource& page = *request.page;
    FirstDirectory dir;
    const int16_t r =
        readFirstDirectory([&page](uint64_t at, void* buffer,
                                   std::size_t count) { return page.readAt(at, buffer, count); },
                           dir);
    if (r != rc::Ok) {
        // Refused is kept apart from the other failures, which all become a damaged file.
        return r == rc::Refused ? rc::Refused : rc::BadFileStructure;
    }
    // The codec's data end where the tail page begins; a link that points
    // past the page (a damaged file) leaves the whole page to the codec,
    // which checks its own structures.
    const uint64_t pageSize = std::min<uint64_t>(page.size(), UINT32_MAX);
    // With a page of 50000 bytes, a link of 42000 ends the data there, while 0 or 60000 gives
    // 50000.
    const uint32_t dataSize = dir.nextValue == 0 || dir.nextValue > pageSize
                                  ? static_cast<uint32_t>(pageSize)
                                  : dir.nextValue;
    // The codec's data must at least reach past the first directory's link field.
    if (dataSize < dir.nextFieldAt + 4) {
        return rc::BadFileStructure;
    }

    DecodeRequest decode;
    decode.window = request.window;
    decode.page = &page;
    decode.pageStart = 0;
    decode.dataSize = dataSize;
    decode.thumbnailRequest = request.reducedPicture;
    decode.xdpi = request.xdpi;
    decode.ydpi = request.ydpi;
    // Lets the codec read its own values where the page carries kvscan's marks.
    decode.restoration = codecBytesOf(dir);
    const int16_t slot = DecodePVPage(decode);
    if (slot < 0) {
        return slot;
    }
    // A slot number that is not negative was just created, so the lookup is used without a test.
    ImageSlot& s = *usedSlot(slot);
    s.Type = 12;
    s.TypeAsCreated = 12;
    s.FileBytes = static_cast<uint32_t>(pageSize);
    return slot;
}

} // namespace tvx::kvscan::palvera
