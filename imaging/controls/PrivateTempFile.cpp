/*
 * Creates empty TIF files with random names inside one folder that is made on first need and
 * reused by later calls. createPrivateTempFile holds g_mutex throughout, because privateFolder
 * hands back a reference to the shared g_folder.
 */
#include "imaging/controls/PrivateTempFile.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tvx::kvscan::controls {

namespace {

constexpr int kMaxTries = 100;

std::string tempRoot() {
    for (const char* name : {"TMPDIR", "TEMP", "TMP"}) {
        const char* v = std::getenv(name);
        if (v != nullptr && *v != '\0') {
            return v;
        }
    }
    return "/tmp";
}

std::mutex g_mutex;
std::string g_folder; // the process's own folder, made with mkdtemp (mode 0700)

// The folder, made again when it went away (a cleaner emptied the
// temporary folder, TMPDIR changed).
const std::string& privateFolder(bool renew) {
    // lstat does not follow links, so a symbolic link standing at this path counts as missing and
    // a new folder is made.
    struct stat st {};
    if (renew || g_folder.empty() || lstat(g_folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::string pattern = tempRoot() + "/tvx-print-XXXXXX";
        // mkdtemp writes the final name into pattern. On failure g_folder becomes empty, so the
        // next call tries again.
        g_folder = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    return g_folder;
}

} // namespace

std::string createPrivateTempFile(const char* prefix) {
    std::lock_guard lock(g_mutex);
    const std::string& folder = privateFolder(false);
    if (folder.empty()) {
        return {};
    }
    for (int i = 0; i < kMaxTries; ++i) {
        char name[64];
        // The prefix must not be null; up to 50 characters fit beside the 13 fixed ones and the
        // terminator.
        std::snprintf(name, sizeof name, "/%s%08X.TIF", prefix,
                      QRandomGenerator::global()->generate());
        const std::string path = folder + name;
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a name already taken is worth another try.
        if (errno != EEXIST) {
            return {};
        }
    }
    return {};
}

} // namespace tvx::kvscan::controls
