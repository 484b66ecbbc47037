#pragma once
// Temporary files of the print engine: created in a folder of their own
// (mode 0700) below the temporary folder, never through a symbolic link,
// with mode 0600, under a fresh name, with a bounded number of tries.

#include <string>

namespace tvx::kvscan::controls {

// Creates an empty file named <prefix><random>.TIF in the process's
// private print folder and answers its path; empty when no file could be
// made after 100 names.
std::string createPrivateTempFile(const char* prefix);

} // namespace tvx::kvscan::controls
