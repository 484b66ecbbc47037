#include "platform/ini/IniFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace tvx::ini {
namespace {

// Profile files are a few kilobytes; anything this large is not one.
constexpr std::int64_t kMaxIniBytes = 64LL * 1024 * 1024;

std::string errorText(const std::filesystem::path& file, const char* what, int err) {
    return std::string(what) + " " + file.string() + ": " + std::strerror(err);
}

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Whether `inner` lies in `folder` or below it (both made absolute and
// free of links as far as they exist).
bool insideFolder(const std::filesystem::path& inner, const std::filesystem::path& folder) {
    std::error_code ec;
    const std::filesystem::path a = std::filesystem::weakly_canonical(inner, ec);
    if (ec) {
        return false;
    }
    const std::filesystem::path b = std::filesystem::weakly_canonical(folder, ec);
    if (ec) {
        return false;
    }
    auto ai = a.begin();
    for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
        if (bi->empty()) {
            continue; // a trailing separator
        }
        if (ai == a.end() || *ai != *bi) {
            return false;
        }
    }
    return true;
}

// The file a write must replace: a symbolic link is followed, so the link
// stays a link and its target gets the new content, as long as the target
// stays in the folder of the file named. A link planted in a shared folder
// (an archive's) must not make the program rewrite a file elsewhere with
// the user's rights.
std::filesystem::path writeTarget(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path target = file;
    for (int hops = 0; hops < 16 && std::filesystem::is_symlink(target, ec); ++hops) {
        std::filesystem::path next = std::filesystem::read_symlink(target, ec);
        if (ec) {
            break;
        }
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    if (target != file) {
        const std::filesystem::path folder =
            file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
        if (!insideFolder(target, folder)) {
            throw IniFileError(file.string() + " is a link to " + target.string() +
                               ", outside its folder; it is not written through");
        }
    }
    return target;
}

std::string randomSuffix() {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device rd;
    std::string s;
    for (int i = 0; i < 8; ++i) {
        s.push_back(digits[rd() % 36]);
    }
    return s;
}

} // namespace

IniDocument loadIni(const std::filesystem::path& file) {
    int raw = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (raw < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return IniDocument();
        }
        throw IniFileError(errorText(file, "cannot open", errno));
    }
    Fd fd(raw);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        throw IniFileError(errorText(file, "cannot read", errno));
    }
    if (S_ISDIR(st.st_mode)) {
        throw IniFileError(file.string() + " is a folder, not a settings file");
    }
    if (static_cast<std::int64_t>(st.st_size) > kMaxIniBytes) {
        throw IniFileError(file.string() + " is too large to be a settings file");
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw IniFileError(errorText(file, "cannot read", errno));
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
        if (static_cast<std::int64_t>(bytes.size()) > kMaxIniBytes) {
            throw IniFileError(file.string() + " is too large to be a settings file");
        }
    }
    return IniDocument::parse(bytes);
}

void saveIni(const std::filesystem::path& file, const IniDocument& doc) {
    std::filesystem::path target = writeTarget(file);
    std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    struct stat old {};
    bool existed = ::stat(target.c_str(), &old) == 0;

    // The new content goes into a file of its own in the same folder, so the
    // rename below replaces the old file in one step.
    std::filesystem::path temp;
    int raw = -1;
    for (int attempt = 0; attempt < 20 && raw < 0; ++attempt) {
        std::string name = ".";
        name += target.filename().string();
        name += '.';
        name += randomSuffix();
        name += ".tmp";
        temp = folder / name;
        raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (raw < 0 && errno != EEXIST) {
            throw IniFileError(errorText(target, "cannot write", errno));
        }
    }
    if (raw < 0) {
        throw IniFileError(target.string() + ": cannot create a temporary file beside it");
    }
    Fd fd(raw);
    auto fail = [&](const char* what) {
        int err = errno;
        ::unlink(temp.c_str());
        throw IniFileError(errorText(target, what, err));
    };
    if (existed && ::fchmod(fd.get(), old.st_mode & 07777) != 0) {
        fail("cannot keep the permissions of");
    }
    if (!writeAll(fd.get(), doc.serialize())) {
        fail("cannot write");
    }
    if (::fsync(fd.get()) != 0) {
        fail("cannot write");
    }
    if (::close(fd.release()) != 0) {
        fail("cannot write");
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        fail("cannot replace");
    }
    // Make the rename itself durable; a folder that cannot be synced (some
    // network file systems) still holds the complete new file.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

std::optional<std::string> readIniValue(const std::filesystem::path& file, std::string_view section,
                                        std::string_view key) {
    std::optional<std::string> value = loadIni(file).value(section, key);
    if (value && value->size() > kMaxValueBytes) {
        return std::nullopt;
    }
    return value;
}

std::vector<std::string> setAsideEntries(const std::filesystem::path& file) {
    const IniDocument doc = loadIni(file);
    std::vector<std::string> entries;
    for (const std::string& section : doc.sections()) {
        for (const std::string& key : doc.keys(section)) {
            const std::optional<std::string> value = doc.value(section, key);
            if (value && value->size() > kMaxValueBytes) {
                entries.push_back("[" + section + "] " + key);
            }
        }
    }
    return entries;
}

void writeIniValue(const std::filesystem::path& file, std::string_view section,
                   std::string_view key, std::string_view value) {
    IniDocument::checkEntry(section, key, value);
    if (value.size() > kMaxValueBytes) {
        // It could not be read back.
        throw InvalidEntry("a value of " + std::to_string(value.size()) + " bytes, more than " +
                           std::to_string(kMaxValueBytes));
    }
    IniDocument doc = loadIni(file);
    if (doc.value(section, key) == std::optional<std::string>(std::string(value)) &&
        std::filesystem::exists(file)) {
        return; // nothing changes: leave the file and its time stamp alone
    }
    doc.setValue(section, key, value);
    saveIni(file, doc);
}

} // namespace tvx::ini
