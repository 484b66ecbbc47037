#pragma once
// The program's run-time error: a number and a description, as the user sees
// them in the message that ends an unhandled failure. Operations that the
// windows call raise it where the original components reported a failure;
// handlers that must go on catch it and keep the last one as the pending
// error indication.

#include "platform/errors/NumberedError.h"

#include <string>

namespace tvx::vbrt {

// The error numbers the program raises.
enum ErrorNumber : int {
    InvalidProcedureCall = 5,
    Overflow = 6,
    FileNotFound = 53,
    PermissionDenied = 70,
    PathFileAccessError = 75,
    PathNotFound = 76,
    DllLoadError = 48,
    DllEntryPointNotFound = 453,
};

class RuntimeError : public errors::NumberedError {
  public:
    using NumberedError::NumberedError;
};

} // namespace tvx::vbrt
