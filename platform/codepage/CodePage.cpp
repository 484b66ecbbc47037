/*
 * Converts text between UTF-8 and four Windows code pages. Code page 1252 goes through its own
 * character functions, the three double-byte pages through iconv. Input that cannot be converted
 * does not stop a conversion: a replacement goes into the output and the work continues behind the
 * bad sequence. No result at all means that the code page is not supported or that iconv has no
 * converter for it.
 */
#include "platform/codepage/CodePage.h"

#include "platform/codepage/Cp1252.h"
#include "platform/codepage/Utf8.h"

#include <cerrno>
#include <iconv.h>
#include <memory>

namespace tvx::codepage {
namespace {

const char* iconvName(int codePage) {
    switch (codePage) {
    case 1252:
        // The 1252 conversions do not open iconv, but the entry is needed: isSupported and
        // fromUtf8 take a null name for an unsupported page.
        return "CP1252";
    case 932:
        return "CP932";
    case 950:
        return "CP950";
    case 936:
        return "CP936";
    default:
        return nullptr;
    }
}

// Lets a unique_ptr close the converter on every way out, exceptions included.
struct IconvCloser {
    void operator()(iconv_t cd) const { iconv_close(cd); }
};

// Runs iconv over the whole input; an unconvertible or invalid sequence is
// replaced by `replacement` and the input advances by `skip(in)` bytes.
template <typename Skip>
std::string convert(iconv_t cd, std::string_view input, std::string_view replacement, Skip skip,
                    bool* lossy) {
    std::string out;
    out.reserve(input.size() * 2 + 8);
    // iconv's signature asks for a non-const pointer, though it only moves the pointer and leaves
    // the text as it is.
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char buffer[1024];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        // Kept before the result is looked at, because iconv may have converted part of the input
        // before it stopped.
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        if (rc != static_cast<size_t>(-1)) {
            break;
        }
        // Only the buffer is full: `in` and `inLeft` already stand behind the converted part, so
        // the next round carries on from there.
        if (errno == E2BIG) {
            continue;
        }
        // EILSEQ or EINVAL: an unmappable or cut sequence.
        if (lossy != nullptr) {
            *lossy = true;
        }
        out.append(replacement);
        // `skip` has to return at least 1 and at most the bytes left, or the loop would not end or
        // `inLeft` would wrap. Both skip functions keep to this for the non-empty rest they get.
        size_t n = skip(std::string_view(in, inLeft));
        in += n;
        inLeft -= n;
        // Puts the converter back into its initial state, so that the bad sequence does not affect
        // what follows.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

// Length of one UTF-8 sequence starting at s[0] (1 for a stray byte).
size_t utf8SequenceLength(std::string_view s) {
    if (s.empty()) {
        return 0;
    }
    auto c = static_cast<unsigned char>(s[0]);
    // The leading bits give the length: 0xE2 shifted right by 4 is 0xE, so three bytes. A
    // continuation byte such as 0x80 matches no pattern and counts as 1.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (n > s.size()) {
        return s.size();
    }
    for (size_t i = 1; i < n; ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // Stops before the first byte that does not continue the sequence: for E2 41 42 only
            // E2 is skipped, and the letters 41 and 42 are still converted.
            return i;
        }
    }
    return n;
}

// Length of one character of a double-byte code page: a lead byte above 0x80
// takes the next byte with it, except the single-byte katakana of 932.
size_t mbcsSequenceLength(std::string_view s, int codePage) {
    if (s.empty()) {
        return 0;
    }
    auto c = static_cast<unsigned char>(s[0]);
    // Also covers a lead byte at the very end, which has no second byte to take along.
    if (c < 0x81 || s.size() < 2) {
        return 1;
    }
    if (codePage == 932 && c >= 0xA0 && c <= 0xDF) {
        return 1;
    }
    return 2;
}

std::string utf8From1252(std::string_view bytes) {
    std::string out;
    // Leaves a quarter extra for characters above ASCII, which take two or three bytes in UTF-8;
    // the string still grows if that is too little.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes) {
        appendUtf8(out, codePointOf1252(static_cast<unsigned char>(ch)));
    }
    return out;
}

std::string utf8To1252(std::string_view utf8, bool* lossy) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        // A run of plain ASCII goes across as it stands.
        std::size_t run = pos;
        while (run < utf8.size() && static_cast<unsigned char>(utf8[run]) < 0x80) {
            ++run;
        }
        out.append(utf8.data() + pos, run - pos);
        pos = run;
        if (pos == utf8.size()) {
            break;
        }
        bool valid = true;
        // The loop depends on decodeUtf8 moving `pos` forward, for an invalid sequence too.
        char32_t cp = decodeUtf8(utf8, pos, &valid);
        // An invalid sequence and a valid character that 1252 lacks end the same way, as one '?'
        // with `lossy` set.
        auto b = valid ? byteOf1252(cp) : std::nullopt;
        if (!b && lossy != nullptr) {
            *lossy = true;
        }
        out.push_back(b ? static_cast<char>(*b) : '?');
    }
    return out;
}

} // namespace

bool isSupported(int codePage) {
    return iconvName(codePage) != nullptr;
}

std::optional<std::string> toUtf8(std::string_view bytes, int codePage) {
    if (codePage == 1252) {
        return utf8From1252(bytes);
    }
    const char* name = iconvName(codePage);
    if (name == nullptr) {
        return std::nullopt;
    }
    iconv_t cd = iconv_open("UTF-8", name);
    // iconv_open reports failure as -1 and not as null, so this check has to come before the guard
    // takes the handle.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    std::unique_ptr<void, IconvCloser> guard(cd);
    // The replacement is U+FFFD in UTF-8. With no `lossy` pointer passed, a caller can tell a
    // replacement only from the text itself.
    return convert(
        cd, bytes, "\xEF\xBF\xBD",
        [codePage](std::string_view rest) { return mbcsSequenceLength(rest, codePage); }, nullptr);
}

std::optional<std::string> fromUtf8(std::string_view utf8, int codePage, bool* lossy) {
    const char* name = iconvName(codePage);
    if (name == nullptr) {
        return std::nullopt;
    }
    // Cleared here because the conversions only ever set it to true. For an unsupported code page
    // it keeps the caller's value.
    if (lossy != nullptr) {
        *lossy = false;
    }
    if (codePage == 1252) {
        return utf8To1252(utf8, lossy);
    }
    iconv_t cd = iconv_open(name, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    std::unique_ptr<void, IconvCloser> guard(cd);
    return convert(cd, utf8, "?", utf8SequenceLength, lossy);
}

// Language numbers other than 4, 5 and 6 get 1252, so the result is a code page that isSupported
// accepts.
int codePageOfLanguage(int language) {
    switch (language) {
    case 4:
        return 932;
    case 5:
        return 950;
    case 6:
        return 936;
    default:
        return 1252;
    }
}

} // namespace tvx::codepage
