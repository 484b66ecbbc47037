#pragma once
// Scanners through SANE, shaped as the TWAIN acquisition of kvscan needs
// them: a source manager that lists sources and remembers the one the user
// chose last, and a source with named options, page starts and
// non-blocking reads of a page's bytes.
//
// SANE is initialised while a SourceManager lives; one lives at a time.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tvx::twain {

struct SourceInfo {
    std::string name; // SANE device name
    std::string vendor;
    std::string model;
};

// Status of a source operation, SANE's codes.
enum class Status {
    Good = 0,
    Unsupported = 1,
    Cancelled = 2,
    Busy = 3,
    Invalid = 4,
    Eof = 5,
    Jammed = 6,
    NoDocuments = 7,
    CoverOpen = 8,
    IoError = 9,
    NoMemory = 10,
    AccessDenied = 11,
};

// Geometry of the page being read.
struct Frame {
    enum class Kind { Gray, Rgb, Other } kind = Kind::Gray;
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = 0; // -1 when the source does not know in advance
    int depth = 0; // bits per sample
};

// What an option allows.
struct OptionLimits {
    enum class Kind { None, Range, List, Strings } kind = Kind::None;
    double min = 0;
    double max = 0;
    double step = 0;
    std::vector<double> values;
    std::vector<std::string> strings;
};

class Source {
  public:
    ~Source();
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    const std::string& name() const { return name_; }

    bool hasOption(const std::string& option) const;
    bool isSettable(const std::string& option) const;
    // Numeric option (fixed values as their double, integers and booleans
    // as such); nothing when the option is missing or not a number.
    std::optional<double> number(const std::string& option) const;
    Status setNumber(const std::string& option, double value);
    std::optional<std::string> text(const std::string& option) const;
    Status setText(const std::string& option, const std::string& value);
    OptionLimits limits(const std::string& option) const;

    // Starts the next page; NoDocuments when the feeder is empty.
    Status start();
    bool frame(Frame& out) const;
    // Reads up to `max` bytes of the page; Good with 0 bytes when none are
    // ready yet (non-blocking), Eof at the end of the page.
    Status read(uint8_t* buffer, int max, int& length);
    // Ends the page or the batch.
    void cancel();

  private:
    friend class SourceManager;
    Source(void* handle, std::string name);
    int optionIndex(const std::string& option) const;

    void* handle_ = nullptr;
    std::string name_;
    bool nonBlocking_ = false;
};

class SourceManager {
  public:
    // Initialises SANE; nothing when it cannot (or another manager lives).
    static std::unique_ptr<SourceManager> open();
    ~SourceManager();
    SourceManager(const SourceManager&) = delete;
    SourceManager& operator=(const SourceManager&) = delete;

    std::vector<SourceInfo> sources() const;
    // Opens a source by name; the empty name opens the default source (the
    // user's last choice, else the first one listed).
    std::unique_ptr<Source> openSource(const std::string& name, Status* status = nullptr);

    // The source opened by the empty name; set by a selection.
    static std::string defaultSource();
    static void setDefaultSource(const std::string& name);

    // The selection dialog: given the sources and the current default, the
    // chosen name, or nothing when the user cancelled. Windows register
    // theirs; without one a selection is cancelled.
    using Chooser = std::function<std::optional<std::string>(const std::vector<SourceInfo>&,
                                                             const std::string&)>;
    static void setChooser(Chooser chooser);
    // Runs the chooser; true when a source was chosen (it becomes the
    // default).
    bool userSelect();

  private:
    SourceManager() = default;
};

} // namespace tvx::twain
