// The state of a decompression handle and the operations on it: the input
// modes, the page pump, page selection, the layer readers, thumbnail output,
// composition and the page rewrite after a rotation.
#pragma once

#include "codec/compress/CompressProps.h"
#include "codec/container/PageDescriptor.h"
#include "codec/container/PageParser.h"
#include "codec/core/Allocator.h"
#include "codec/decompress/TempFile.h"
#include "codec/include/pvcodec.h"
#include "codec/mask/MaskCoder.h"

#include <cstdint>
#include <functional>

namespace pvc {

inline constexpr size_t kInputBufferBytes = 65536;

// The last enumerator is the number of layers and sizes Decoder::layers, so a new layer must go
// before it.
enum LayerId { kLayerText = 0, kLayerThumb, kLayerMask, kLayerFore, kLayerBack, kLayerCount };

struct LayerState {
    bool expected = false;
    bool complete = false;
};

// For the thumbnail, foreground and background, `decoded` turns true only after conversion, when
// `data` holds width * height pixels of the output colour type.
struct DecodedLayer {
    Block data;
    bool decoded = false;
    int width = 0;
    int height = 0;
};

class Decoder {
  public:
    explicit Decoder(const Allocator& allocator);

    // Declared ahead of the Block members so that it is destroyed after them, as their destructors
    // free through a pointer to an Allocator. readColourLayer leaves blocks pointing at this very
    // member, so a Decoder must not change its address while they live.
    Allocator allocator;
    IPV_ReadFn read = nullptr;
    void* readUser = nullptr;
    bool readIsDefault = true;
    IPV_WriteFn write = nullptr;
    void* writeUser = nullptr;
    IPV_OutputFn output = nullptr;
    void* outputUser = nullptr;
    AbortPoll abort;

    // Indexed by the IPV_Prop_ values. Not just settings: readColourLayer overwrites the quality,
    // level and factor entries with what it finds in the layer.
    int32_t props[kPropCount];
    bool pull = false;
    bool pairTouched = false;
    bool wholeFile = false;
    bool tempWanted = true;
    TempFile temp;
    uint64_t total = 0;
    uint64_t received = 0;
    Block input;

    // The current page.
    int pageIndex = 0;
    int pageCount = 0; // 0 undetermined, 65535 read as unknown
    uint32_t parsePos = 0;
    // File offset of the first byte in pageBytes. Layer offsets in `page` are absolute, so
    // subtract this before indexing pageBytes.
    uint32_t pageStart = 0;
    bool parsing = false;
    Block pageBytes;
    size_t pageLen = 0;
    // The width and height of page.mask also serve as the page's dimensions when the other layers
    // are scaled.
    PageDescriptor page;
    PageScan scan;
    bool headerParsed = false;
    bool plainTiff = false;
    bool maskInvert = true;
    LayerState layers[kLayerCount];
    bool pageComplete = false;
    int pageType = 0;
    int orientation = -1;
    bool modified = false;
    uint32_t nextPage = 0;
    bool copiedToTemp = false;

    Block text;
    // A colour layer already flagged as decoded is not converted again, so a new colour type shows
    // only after its flag is cleared.
    DecodedLayer thumb, mask, fore, back;
    uint32_t maskRow = 0;
    Block group4Copy;
    // Page length over thumbnail length along the thumbnail's longer side, rounded up.
    int thumbFactor = 1;

    Block outputBuffer;
    Block blend;

    // Input.
    int64_t inputRead(uint64_t offset, uint8_t* buffer, size_t count);
    int64_t pullOnce();
    int push(const uint8_t* data, int32_t length);

    // Pump.
    int pumpFeed(const uint8_t* bytes, size_t count);
    int headerEnsure(int& status);
    int layerComplete(LayerId layer, int& status);
    int getLayers(int32_t& flags);
    void pageRelease();
    void pageReset();
    void clearPageState();
    int getNumberPages(int32_t& pages, int& status);
    int setPage(int32_t page, int& status);

    // Layers.
    int maskRead();
    int readColourLayer(LayerId layer);
    int layerToOutput(bool invert, int width, int height, DecodedLayer& layer, int sourceChannels);
    void dropDecoded();

    // Output.
    int thumbnail(int& status);
    int merge(bool useMask, bool useFore, bool useBack, int32_t num, int32_t den, IPV_Rect* rect,
              int& status, int32_t& flags);
    int rotate(int kind, int& status);
    int commit(int& status);
    int pageRewrite();

  private:
    int pageDerive();
    int plainTiffFallback();
    int trackLayers();
    int locate(int wanted, uint32_t from, int& status);
    bool spoolWrite(uint64_t offset, const uint8_t* data, size_t count);
    void detectWholeFile();
    // Hands `lines` lines of `lineBytes` bytes each over in buffers of
    // property 7 bytes, a line every property 25 bytes; makeLine fills line j.
    int deliverLines(int lines, int lineBytes, const std::function<void(int, uint8_t*)>& makeLine);
    uint64_t highestDirectory = 0;
};

} // namespace pvc

// The decoder has an Allocator member of its own, so changing the one here after construction does
// not affect the decoder's blocks.
struct IPV_DecompressProcess {
    char magic[4];
    pvc::Allocator allocator;
    pvc::Decoder decoder;
    explicit IPV_DecompressProcess(const pvc::Allocator& a);
};
