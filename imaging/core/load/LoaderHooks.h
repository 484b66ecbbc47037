#pragma once
// Pages that the loader recognises but that other parts of the library
// turn into images: COLD pages (rendered from their text over a form
// overlay), layered pages (decoded by the layered codec binding), and the
// message box the raw fax reader shows. Those parts register here; without
// them such pages answer -501 and no message is shown.

#include "imaging/core/cluster/PageSource.h"

#include <cstddef>
#include <cstdint>

namespace tvx::kvscan::load {

// The COLD text record of a COLD page file: renders it into a new slot.
using ColdPageRenderer = int16_t (*)(void* window, const uint8_t* record, std::size_t length);
void setColdPageRenderer(ColdPageRenderer renderer);
int16_t renderColdPage(void* window, const uint8_t* record, std::size_t length);

// A layered page: the open page, the offset of its first directory, the
// kept ImageDescription value, whether page -2 (the reduced picture) was
// asked, and the page's resolutions.
struct LayeredPageRequest {
    void* window = nullptr;
    const PageSource* page = nullptr;
    uint32_t directoryOffset = 0;
    uint32_t descriptionValue = 0;
    bool reducedPicture = false;
    int xdpi = 300;
    int ydpi = 300;
};
using LayeredPageLoader = int16_t (*)(const LayeredPageRequest& request);
void setLayeredPageLoader(LayeredPageLoader loader);
int16_t loadLayeredPage(const LayeredPageRequest& request);

// A message for the user in a message box with an empty title.
using MessageBox = void (*)(const char* text);
void setLoaderMessageBox(MessageBox box);
void showLoaderMessage(const char* text);

} // namespace tvx::kvscan::load
