#include "imaging/core/print/PrintTitle.h"

#include "imaging/core/kvscan.h"

#include <cstring>

namespace tvx::kvscan {

namespace {
constexpr std::size_t kMaxTitle = 31;
std::string g_title;
} // namespace

const std::string& printTitle() {
    return g_title;
}

} // namespace tvx::kvscan

extern "C" int16_t KVSetPrintTitle(const char* title) {
    tvx::kvscan::g_title = title == nullptr
                               ? std::string()
                               : std::string(title, strnlen(title, tvx::kvscan::kMaxTitle));
    return 1;
}
