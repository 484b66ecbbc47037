/*
 * Keeps open files in a map under increasing handles that start at 0x100, so a slot record can
 * refer to a file by number.
 */
#include "imaging/core/files/FileTable.h"

#include <map>

namespace tvx::kvscan {

namespace {
std::map<int32_t, OpenFile>& table() {
    static std::map<int32_t, OpenFile> files;
    return files;
}
int32_t g_nextHandle = 0x100;
} // namespace

int32_t registerOpenFile(OpenFile file) {
    int32_t handle = g_nextHandle++;
    if (g_nextHandle <= 0) {
        g_nextHandle = 0x100;
    }
    table()[handle] = std::move(file);
    return handle;
}

// The pointer stays valid while other files are added or closed, but not after this handle is
// closed.
OpenFile* openFileOf(int32_t handle) {
    auto it = table().find(handle);
    return it == table().end() ? nullptr : &it->second;
}

void closeOpenFile(int32_t handle) {
    table().erase(handle);
}

} // namespace tvx::kvscan
