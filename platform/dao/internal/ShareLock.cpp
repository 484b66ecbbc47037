/*
 * Counts, per file, the share handles alive in this process, keyed by device and inode so that two
 * paths to one file meet, with one mutex around the registry. The constructor looks for a parked
 * descriptor first, opens the file if none fits, and then counts itself in. The destructor counts
 * itself out and either parks its descriptor or, as the last user, removes the entry with
 * everything parked in it.
 */
#include "platform/dao/internal/ShareLock.h"

#include "platform/dao/DaoError.h"
#include "platform/fileshare/SharedFile.h"

#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace tvx::dao::internal {
namespace {

using FileId = std::pair<dev_t, ino_t>;

struct Users {
    int count = 0;
    std::vector<fileshare::SharedFile> parked;
};

std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

std::map<FileId, Users>& registry() {
    static std::map<FileId, Users> r;
    return r;
}

void dropMarks(int fd) {
    // Zeroing the struct also sets l_pid to 0, which the F_OFD commands demand.
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0; // to the end of every possible offset
    fcntl(fd, F_OFD_SETLK, &fl);
}

} // namespace

struct ShareLock::State {
    fileshare::SharedFile file;
    FileId id{};
};

ShareLock::ShareLock(const std::filesystem::path& path, bool exclusive, bool readOnly) {
    using namespace fileshare;
    const Access access = readOnly ? Access::Read : Access::ReadWrite;
    const Share share = exclusive ? Share::DenyAll : Share::DenyNone;
    std::optional<SharedFile> file;
    {
        // A descriptor of this file parked by a handle closed before serves
        // again when it fits the access asked for.
        struct stat st {};
        std::lock_guard lock(registryMutex());
        // The file is looked up by path without opening it, as closing a probe descriptor would
        // release the process's POSIX locks on it.
        if (::stat(path.c_str(), &st) == 0) {
            auto it = registry().find(FileId{st.st_dev, st.st_ino});
            if (it != registry().end()) {
                std::vector<SharedFile>& parked = it->second.parked;
                for (auto p = parked.begin(); p != parked.end(); ++p) {
                    if (p->takeShareAgain(access, share)) {
                        file = std::move(*p);
                        parked.erase(p);
                        break;
                    }
                }
            }
        }
    }
    OpenError error = OpenError::None;
    if (!file) {
        file = SharedFile::open(path, access, share, Disposition::OpenExisting, &error);
    }
    if (!file) {
        switch (error) {
        case OpenError::NotFound:
            throwJet(JetError::FileNotFound, path.string());
        case OpenError::SharingViolation:
            throwJet(JetError::FileInUse, path.string());
        case OpenError::AccessDenied:
            throwJet(JetError::CannotOpenFile, path.string());
        default:
            throwJet(JetError::CouldNotLockFile);
        }
    }
    struct stat st {};
    if (fstat(file->fd(), &st) != 0) {
        throwJet(JetError::CouldNotLockFile);
    }
    state_ = std::make_unique<State>();
    state_->file = std::move(*file);
    // Taken from the open descriptor, so the key names the file really held even if the path now
    // leads elsewhere.
    state_->id = {st.st_dev, st.st_ino};
    std::lock_guard lock(registryMutex());
    ++registry()[state_->id].count;
}

int ShareLock::descriptor() const {
    return state_ ? state_->file.fd() : -1;
}

ShareLock::~ShareLock() {
    if (!state_) {
        return;
    }
    std::lock_guard lock(registryMutex());
    auto it = registry().find(state_->id);
    if (it == registry().end()) {
        return;
    }
    // With two handles on a file, the first to close takes the count from 2 to 1 and parks; the
    // second reaches 0 and goes on to the erase.
    if (--it->second.count > 0) {
        dropMarks(state_->file.fd());
        it->second.parked.push_back(std::move(state_->file));
        return;
    }
    registry().erase(it); // closes the parked descriptors; ours closes with state_
}

} // namespace tvx::dao::internal
