// Form files come from disk and shares: the bag reader must refuse any byte
// sequence it cannot read, never read past it, and read back what it wrote.

#include "platform/propertybag/PropertyBagCodec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bag = tvx::decodePropertyBag(
        QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!bag)
        return 0;
    const auto again = tvx::decodePropertyBag(tvx::encodePropertyBag(*bag));
    if (!again || again->names() != bag->names())
        std::abort();
    return 0;
}
