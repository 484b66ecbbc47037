#include "services/files/MoveFile.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tvx::services {
namespace {

QString systemError(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

MoveOutcome failed(int err) {
    return {MoveResult::Failed, systemError(err)};
}

MoveOutcome done() {
    return {MoveResult::Done, {}};
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now; false when the close reported an error (a late write error
    // of a network file system shows here).
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

bool writeAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

MoveOutcome copyBytes(const QByteArray& from, const QByteArray& to) {
    Descriptor in(::open(from.constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        return failed(errno);
    }
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) {
        return failed(errno);
    }
    Descriptor out(::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          (st.st_mode & 0777) | 0600));
    if (out.get() < 0) {
        return errno == EEXIST ? MoveOutcome{MoveResult::TargetExists, {}} : failed(errno);
    }
    // From here on the new file is ours: any failure removes it again.
    auto undo = [&to](int err) {
        ::unlink(to.constData());
        return failed(err);
    };
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return undo(errno);
        }
        if (n == 0) {
            break;
        }
        if (!writeAll(out.get(), buffer, n)) {
            return undo(errno);
        }
    }
    if (::fsync(out.get()) != 0 || !out.close()) {
        return undo(errno);
    }
    return done();
}

} // namespace

MoveOutcome copyWithoutReplacing(const QString& from, const QString& to) {
    return copyBytes(QFile::encodeName(from), QFile::encodeName(to));
}

MoveOutcome moveWithoutReplacing(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0) {
        return done();
    }
    int err = errno;
    if (err == EEXIST) {
        return {MoveResult::TargetExists, {}};
    }
    if (err == EINVAL || err == ENOSYS || err == ENOTSUP) {
        // The file system cannot rename without replacing: a second name
        // for the file, then the old name dropped, is the same move.
        if (::link(source.constData(), target.constData()) == 0) {
            if (::unlink(source.constData()) != 0) {
                err = errno;
                ::unlink(target.constData());
                return failed(err);
            }
            return done();
        }
        err = errno;
        if (err == EEXIST) {
            return {MoveResult::TargetExists, {}};
        }
        if (err == EPERM || err == ENOTSUP || err == ENOSYS) {
            // No links either (a share of another system): the name is
            // taken by creating it, and the rename replaces only our own
            // empty file.
            const int reserved =
                ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (reserved < 0) {
                return errno == EEXIST ? MoveOutcome{MoveResult::TargetExists, {}} : failed(errno);
            }
            ::close(reserved);
            if (std::rename(source.constData(), target.constData()) != 0) {
                err = errno;
                ::unlink(target.constData());
                return failed(err);
            }
            return done();
        }
    }
    if (err != EXDEV) {
        return failed(err);
    }
    // Another file system: copy, then remove the original; when the original
    // stays, the copy goes, so the file is never in both places.
    const MoveOutcome copied = copyBytes(source, target);
    if (copied.result != MoveResult::Done) {
        return copied;
    }
    if (::unlink(source.constData()) != 0) {
        err = errno;
        ::unlink(target.constData());
        return failed(err);
    }
    return done();
}

} // namespace tvx::services
