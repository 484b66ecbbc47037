#pragma once
// Text crosses the layer's interface as bytes of the database's code page
// and is stored as UTF-8, so the files read well in any SQLite tool. Code
// page 1252 converts without loss in both directions; the conversion is the
// platform's code-page layer (platform/codepage/CodePage.h).

#include <string>
#include <string_view>

namespace tvx::dao::internal {

class TextCodec {
  public:
    explicit TextCodec(int codePage = 1252) : codePage_(codePage) {}
    int codePage() const { return codePage_; }
    std::string toUtf8(std::string_view bytes) const;
    std::string fromUtf8(std::string_view utf8) const;
    // Whether `utf8` is the same bytes in the code page (no conversion).
    bool passesThrough(std::string_view utf8) const;

  private:
    int codePage_;
};

} // namespace tvx::dao::internal
