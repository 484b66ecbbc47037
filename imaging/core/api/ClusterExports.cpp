// Exports of the cluster files.

#include "imaging/core/cluster/ClusterCopy.h"
#include "imaging/include/kvscan.h"

extern "C" {

int16_t KVClusterAppend(const char* directory, const char* filePath) {
    return tvx::kvscan::cluster::appendPageFile(directory, filePath);
}

int16_t KVExtractImage(const char* storedPath, const char* targetPath) {
    return tvx::kvscan::cluster::extractPageFile(storedPath, targetPath);
}

} // extern "C"
