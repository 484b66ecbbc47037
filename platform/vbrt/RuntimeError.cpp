#include "platform/vbrt/RuntimeError.h"

namespace tvx::vbrt {

RuntimeError::RuntimeError(int number, const std::string& description)
    : std::runtime_error(description), number_(number) {}

} // namespace tvx::vbrt
