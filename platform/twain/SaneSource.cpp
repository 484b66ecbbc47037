/*
 * Wraps the SANE C API in two owning classes. A manager brackets sane_init and sane_exit, lists
 * devices and opens them; each opened source owns one SANE handle, through which options are
 * looked up by name and pages are started and read. A page goes through start(), then frame() for
 * its geometry, then read() until Eof. The default device name and the chooser are process-wide
 * and outlive any manager. Sources must be destroyed before their manager, because sane_exit ends
 * the validity of their handles.
 */
#include "platform/twain/SaneSource.h"

#include <sane/sane.h>

#include <cmath>
#include <cstring>
#include <utility>

namespace tvx::twain {

namespace {

// True from a successful sane_init until sane_exit; open() refuses while it is set.
bool g_managerOpen = false;

// Empty means nothing has been chosen, and openSource() then falls back to the first listed
// device.
std::string& defaultName() {
    static std::string name;
    return name;
}

SourceManager::Chooser& chooserHook() {
    static SourceManager::Chooser chooser;
    return chooser;
}

SANE_Handle h(void* p) {
    return static_cast<SANE_Handle>(p);
}

// Fixed words carry 16 fractional bits, so 98304 becomes 1.5; other words convert as plain
// integers.
double fromWord(const SANE_Option_Descriptor* d, SANE_Word w) {
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : static_cast<double>(w);
}

// Inverse of fromWord: 1.5 becomes 98304 for a fixed option. Integers round half away from zero,
// so 2.5 becomes 3, and any nonzero value means true for a boolean.
SANE_Word toWord(const SANE_Option_Descriptor* d, double v) {
    if (d->type == SANE_TYPE_FIXED) {
        return SANE_FIX(v);
    }
    if (d->type == SANE_TYPE_BOOL) {
        return v != 0 ? SANE_TRUE : SANE_FALSE;
    }
    return static_cast<SANE_Word>(std::lround(v));
}

} // namespace

Source::Source(void* handle, std::string name) : handle_(handle), name_(std::move(name)) {}

// Cancelling first ends a page that is still being read before the handle goes away.
Source::~Source() {
    if (handle_ != nullptr) {
        sane_cancel(h(handle_));
        sane_close(h(handle_));
    }
}

// Scans from 1 because SANE reserves option 0 for the option count, and stops at the first null
// descriptor. Inactive options count as missing. Callers look the index up afresh each time, since
// setting one option can activate or deactivate others.
int Source::optionIndex(const std::string& option) const {
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h(handle_), i);
        if (d == nullptr) {
            return -1;
        }
        if (d->name != nullptr && option == d->name && SANE_OPTION_IS_ACTIVE(d->cap)) {
            return i;
        }
    }
}

bool Source::hasOption(const std::string& option) const {
    return optionIndex(option) > 0;
}

bool Source::isSettable(const std::string& option) const {
    const int i = optionIndex(option);
    return i > 0 && SANE_OPTION_IS_SETTABLE(sane_get_option_descriptor(h(handle_), i)->cap);
}

std::optional<double> Source::number(const std::string& option) const {
    const int i = optionIndex(option);
    if (i <= 0) {
        return std::nullopt;
    }
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(h(handle_), i);
    if (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED && d->type != SANE_TYPE_BOOL) {
        return std::nullopt;
    }
    // The size is in bytes and an option may hold an array, so the buffer must take all of it
    // although only the first word is returned. The extra word keeps value[0] valid even for size
    // 0.
    std::vector<SANE_Word> value(static_cast<std::size_t>(d->size) / sizeof(SANE_Word) + 1);
    if (sane_control_option(h(handle_), i, SANE_ACTION_GET_VALUE, value.data(), nullptr) !=
        SANE_STATUS_GOOD) {
        return std::nullopt;
    }
    return fromWord(d, value[0]);
}

Status Source::setNumber(const std::string& option, double value) {
    const int i = optionIndex(option);
    if (i <= 0) {
        return Status::Unsupported;
    }
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(h(handle_), i);
    if (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED && d->type != SANE_TYPE_BOOL) {
        return Status::Invalid;
    }
    // The backend may round the value and write it back into this copy. The caller is not told, so
    // number() is the way to learn what was really set.
    SANE_Word w = toWord(d, value);
    return static_cast<Status>(
        sane_control_option(h(handle_), i, SANE_ACTION_SET_VALUE, &w, nullptr));
}

std::optional<std::string> Source::text(const std::string& option) const {
    const int i = optionIndex(option);
    if (i <= 0) {
        return std::nullopt;
    }
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(h(handle_), i);
    if (d->type != SANE_TYPE_STRING) {
        return std::nullopt;
    }
    // One byte beyond the option's size guarantees a terminator for the strlen below.
    std::string value(static_cast<std::size_t>(d->size) + 1, '\0');
    if (sane_control_option(h(handle_), i, SANE_ACTION_GET_VALUE, value.data(), nullptr) !=
        SANE_STATUS_GOOD) {
        return std::nullopt;
    }
    value.resize(std::strlen(value.c_str()));
    return value;
}

Status Source::setText(const std::string& option, const std::string& value) {
    const int i = optionIndex(option);
    if (i <= 0) {
        return Status::Unsupported;
    }
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(h(handle_), i);
    // The option's size includes the terminator: with size 8, at most 7 characters fit.
    if (d->type != SANE_TYPE_STRING || static_cast<SANE_Int>(value.size()) >= d->size) {
        return Status::Invalid;
    }
    std::string buffer = value;
    // Padded to the full size, as the backend may write an adjusted string back into the buffer.
    buffer.resize(static_cast<std::size_t>(d->size), '\0');
    return static_cast<Status>(
        sane_control_option(h(handle_), i, SANE_ACTION_SET_VALUE, buffer.data(), nullptr));
}

// A missing or unconstrained option gives Kind::None. Numbers go through fromWord, so fixed limits
// come out in the same unit as number() and setNumber().
OptionLimits Source::limits(const std::string& option) const {
    OptionLimits l;
    const int i = optionIndex(option);
    if (i <= 0) {
        return l;
    }
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(h(handle_), i);
    switch (d->constraint_type) {
    case SANE_CONSTRAINT_RANGE:
        l.kind = OptionLimits::Kind::Range;
        l.min = fromWord(d, d->constraint.range->min);
        l.max = fromWord(d, d->constraint.range->max);
        l.step = fromWord(d, d->constraint.range->quant);
        break;
    case SANE_CONSTRAINT_WORD_LIST:
        l.kind = OptionLimits::Kind::List;
        // Element 0 holds the count: {3, 75, 150, 300} gives three values, read from index 1.
        for (SANE_Int k = 1; k <= d->constraint.word_list[0]; ++k) {
            l.values.push_back(fromWord(d, d->constraint.word_list[k]));
        }
        break;
    case SANE_CONSTRAINT_STRING_LIST:
        l.kind = OptionLimits::Kind::Strings;
        for (int k = 0; d->constraint.string_list[k] != nullptr; ++k) {
            l.strings.emplace_back(d->constraint.string_list[k]);
        }
        break;
    default:
        break;
    }
    return l;
}

Status Source::start() {
    const SANE_Status s = sane_start(h(handle_));
    if (s == SANE_STATUS_GOOD) {
        // SANE accepts the I/O mode only after sane_start. A backend that refuses it still has a
        // started page, whose reads then block.
        nonBlocking_ = sane_set_io_mode(h(handle_), SANE_TRUE) == SANE_STATUS_GOOD;
    }
    return static_cast<Status>(s);
}

// Leaves `out` untouched on failure. Before start() SANE gives only an estimate, so call this once
// the page has started. Single-colour frames of three-pass scanners become Other.
bool Source::frame(Frame& out) const {
    SANE_Parameters p{};
    if (sane_get_parameters(h(handle_), &p) != SANE_STATUS_GOOD) {
        return false;
    }
    out.kind = p.format == SANE_FRAME_GRAY  ? Frame::Kind::Gray
               : p.format == SANE_FRAME_RGB ? Frame::Kind::Rgb
                                            : Frame::Kind::Other;
    out.bytesPerLine = p.bytes_per_line;
    out.pixelsPerLine = p.pixels_per_line;
    out.lines = p.lines;
    out.depth = p.depth;
    return true;
}

Status Source::read(uint8_t* buffer, int max, int& length) {
    SANE_Int got = 0;
    const SANE_Status s = sane_read(h(handle_), buffer, max, &got);
    length = got;
    return static_cast<Status>(s);
}

void Source::cancel() {
    sane_cancel(h(handle_));
}

std::unique_ptr<SourceManager> SourceManager::open() {
    // sane_init and sane_exit act on the whole process, so a second manager's end would shut SANE
    // down under the first.
    if (g_managerOpen) {
        return nullptr;
    }
    SANE_Int version = 0;
    if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) {
        return nullptr;
    }
    g_managerOpen = true;
    return std::unique_ptr<SourceManager>(new SourceManager());
}

SourceManager::~SourceManager() {
    sane_exit();
    g_managerOpen = false;
}

std::vector<SourceInfo> SourceManager::sources() const {
    std::vector<SourceInfo> list;
    const SANE_Device** devices = nullptr;
    // SANE_TRUE limits the list to devices attached to this machine. The array belongs to SANE and
    // lasts only until the next listing or sane_exit, hence the copies.
    if (sane_get_devices(&devices, SANE_TRUE) != SANE_STATUS_GOOD || devices == nullptr) {
        return list;
    }
    for (int i = 0; devices[i] != nullptr; ++i) {
        list.push_back({devices[i]->name ? devices[i]->name : "",
                        devices[i]->vendor ? devices[i]->vendor : "",
                        devices[i]->model ? devices[i]->model : ""});
    }
    return list;
}

std::unique_ptr<Source> SourceManager::openSource(const std::string& name, Status* status) {
    std::string wanted = name.empty() ? defaultName() : name;
    if (wanted.empty()) {
        auto list = sources();
        if (list.empty()) {
            if (status != nullptr) {
                *status = Status::Invalid;
            }
            return nullptr;
        }
        wanted = list.front().name;
    }
    SANE_Handle handle = nullptr;
    const SANE_Status s = sane_open(wanted.c_str(), &handle);
    if (status != nullptr) {
        *status = static_cast<Status>(s);
    }
    if (s != SANE_STATUS_GOOD) {
        return nullptr;
    }
    // The source keeps the resolved name, so name() is filled in even when the caller passed an
    // empty one.
    return std::unique_ptr<Source>(new Source(handle, wanted));
}

std::string SourceManager::defaultSource() {
    return defaultName();
}

void SourceManager::setDefaultSource(const std::string& name) {
    defaultName() = name;
}

void SourceManager::setChooser(Chooser chooser) {
    chooserHook() = std::move(chooser);
}

bool SourceManager::userSelect() {
    if (!chooserHook()) {
        return false;
    }
    // The chooser runs even when the device list is empty; a cancelled choice leaves the old
    // default in place.
    auto chosen = chooserHook()(sources(), defaultName());
    if (!chosen) {
        return false;
    }
    defaultName() = *chosen;
    return true;
}

} // namespace tvx::twain
