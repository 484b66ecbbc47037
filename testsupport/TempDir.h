#pragma once
// A private temporary folder that is removed with everything in it when the
// object goes away. Tests make their fixtures inside one.

#include <filesystem>
#include <string>

namespace tvx::test {

class TempDir {
  public:
    explicit TempDir(const std::string& prefix = "tvx-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

    // Writes `bytes` to a file below the folder (creating sub-folders) and
    // returns its path.
    std::filesystem::path write(const std::filesystem::path& name, const std::string& bytes) const;
    // The whole content of a file, or an empty string when it cannot be read.
    static std::string read(const std::filesystem::path& file);

  private:
    std::filesystem::path path_;
};

} // namespace tvx::test
