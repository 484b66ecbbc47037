#include "platform/errors/NumberedError.h"

#include <utility>

namespace tvx::errors {

NumberedError::NumberedError(std::int32_t number, std::string description)
    : std::runtime_error(description), number_(number), description_(std::move(description)) {}

NumberedError::NumberedError(std::int32_t number, std::string description,
                             const std::string& whatText)
    : std::runtime_error(whatText), number_(number), description_(std::move(description)) {}

// Defined here so the type's identity (vtable, type info) lives in one
// object file, which keeps catching it across the shared libraries reliable.
NumberedError::~NumberedError() = default;

} // namespace tvx::errors
