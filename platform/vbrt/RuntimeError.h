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
    OutOfMemory = 7,
    TypeMismatch = 13,
    InternalError = 51,
    BadFileName = 52,
    FileNotFound = 53,
    DeviceIoError = 57,
    FileAlreadyExists = 58,
    InputPastEndOfFile = 62,
    PermissionDenied = 70,
    PathFileAccessError = 75,
    PathNotFound = 76,
    InvalidFileFormat = 321,
    DllLoadError = 48,
    DllEntryPointNotFound = 453,
    PrinterError = 482,
};

// The standard description of a run-time error number ("Permission denied"
// for 70); a number without one gives "Application-defined or
// object-defined error". With `detail`, ": " and the detail follow (the
// path or the system's reason the user needs).
std::string runtimeErrorText(int number, const std::string& detail = {});

class RuntimeError : public errors::NumberedError {
  public:
    using NumberedError::NumberedError;
};

} // namespace tvx::vbrt
