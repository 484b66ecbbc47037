// The two stages of a compression run. The analysis stage converts, segments
// and classifies every input line; the coding stage packs the mask, feeds the
// thumbnail, foreground and background builders and, after the last line,
// writes the whole page through the write callback.
#pragma once

#include "codec/analysis/Classifier.h"
#include "codec/analysis/Segmenter.h"
#include "codec/compress/CompressProps.h"
#include "codec/container/PageDescriptor.h"
#include "codec/core/Allocator.h"
#include "codec/core/ByteWriter.h"
#include "codec/layers/ColourBuilder.h"
#include "codec/layers/ThumbBuilder.h"

#include <cstdint>

namespace pvc {

struct PipelineIo {
    IPV_ReadFn read = nullptr;
    void* readUser = nullptr;
    IPV_WriteFn write = nullptr;
    void* writeUser = nullptr;
    bool append = false;
};

// What the page written reports back to the caller's handle.
struct PageWritten {
    int32_t maskBytes = 0;
    int32_t foregroundBytes = 0;
    int32_t backgroundBytes = 0;
    int32_t headerBytes = 0;
};

class Pipeline {
  public:
    explicit Pipeline(const Allocator* allocator);

    // Plans both stages from the settled properties; 0, -1 or the allocator's
    // code, -100 for a scheme combination no page can carry.
    int start(const CompressProps& props, int channels);
    int analysisLatency() const { return segmenter_.latency() + classifier_.latency(); }

    // One input line (at the caller's layout) and its override line or null.
    int feed(const uint8_t* input, const uint8_t* overrideLine);
    // After the last input line: flushes both stages and writes the page.
    int finish(const PipelineIo& io, PageWritten& written);

  private:
    uint8_t* history(int line);
    uint8_t* overrideSlot(int line);
    int analyse(int i);
    void codeLine(int d, const uint8_t* analysis, const uint8_t* classes);
    void packMask(int d, const uint8_t* classes);
    int writePage(const PipelineIo& io, PageWritten& written);
    void fillDescriptor(PageDescriptor& page, uint16_t index, uint16_t count) const;
    int writeColourLayer(const ColourBuilder* builder, const ThumbBuilder* thumb,
                         LayerRecord& record, int64_t budget, int quality, int levels,
                         ByteWriter& out);

    const Allocator* allocator_;
    CompressProps props_{};
    int width_ = 0;
    int height_ = 0;
    int colourType_ = 0;
    int channels_ = 1;
    int mode_ = 201;
    bool maskOn_ = false;
    bool overrideOn_ = false;
    int historyLines_ = 0;
    int overrideLines_ = 0;
    int inputLines_ = 0;
    int codeLatency_ = 0;

    Segmenter segmenter_;
    Classifier classifier_;
    ThumbBuilder thumb_;
    ColourBuilder foreground_;
    ColourBuilder background_;

    Block analysisBlock_;
    Block codingBlock_;
    Block overrideRing_;
    uint8_t* history_ = nullptr;
    uint8_t* segLine_ = nullptr;
    uint8_t* classLine_ = nullptr;
    uint8_t* buffer_ = nullptr;
    uint8_t* maskPlane_ = nullptr;
};

} // namespace pvc
