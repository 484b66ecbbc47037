#pragma once
// Code 128 symbols made by an outside encoder, the zint command line (Debian
// package zint), for holding the barcode reader to what a careful reader
// returns: random data with runs of digits of every length at the start, in
// the middle and at the end (set C and the switches into and out of it),
// single characters of the other set (shifts), FNC1 (GS1-128), FNC3 (reader
// initialisation) and FNC4 (Latin-1 letters), drawn 1-4 pixels a module,
// crisp or as a scanner gives them (turned a few degrees, blurred, noisy,
// with specks and pinholes).
//
// zint is run without a shell; its module dump is drawn by the helpers of
// BarcodeSymbols.h, so a symbol is exactly zint's at whole pixels a module.

#include "imaging/core/tests/BarcodeSymbols.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace tvx::kvscan::test {

struct ZintSample {
    std::string kind;              // which feature the data exercises
    std::vector<std::string> args; // zint's arguments (without the module dump)
    std::string text;              // the text the symbol holds, Latin-1 bytes
    std::vector<int> modules;      // element widths, bar first; empty when zint failed
    int px = 2;                    // pixels a module
    int dpi = 200;                 // the page's resolution
    int height = 80;               // bar height in pixels
    bool scanned = false;          // drawn as a scan (else crisp)
    ScanDefects defects;           // how it was scanned
};

inline bool haveZintCommand() {
    return std::system("command -v zint >/dev/null 2>&1") == 0;
}

// Runs zint with `args` and --dump; the module rows it prints, or empty.
// The child only calls what is safe between fork and exec.
inline std::string runZintDump(const std::vector<std::string>& args) {
    std::vector<std::string> copy{"zint", "--dump"};
    copy.insert(copy.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : copy) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) {
        return {};
    }
    const pid_t pid = fork();
    if (pid < 0) {
        close(out[0]);
        close(out[1]);
        return {};
    }
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 2);
        }
        execvp("zint", argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string dump;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        dump.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return {};
    }
    return dump;
}

// Element widths of zint's module dump (hex digits, 1 = bar, the last
// digit padded with spaces on the right).
inline std::vector<int> modulesOfDump(const std::string& dump) {
    std::vector<bool> bits;
    for (char c : dump) {
        if (c == '\n' && !bits.empty()) {
            break; // one row is the symbol
        }
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0) {
            continue;
        }
        const int v = std::isdigit(static_cast<unsigned char>(c)) != 0
                          ? c - '0'
                          : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        for (int k = 3; k >= 0; --k) {
            bits.push_back(((v >> k) & 1) != 0);
        }
    }
    while (!bits.empty() && !bits.back()) {
        bits.pop_back(); // every symbol ends in a bar
    }
    std::vector<int> widths;
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (i == 0 || bits[i] != bits[i - 1]) {
            widths.push_back(0);
        }
        ++widths.back();
    }
    return widths;
}

namespace zintset {

// Data bytes (Latin-1) as zint takes them with --esc: controls and the
// backslash escaped, letters above 127 in UTF-8.
inline std::string zintData(const std::string& bytes) {
    std::string s;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 32 || c == 127) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02X", c);
            s += esc;
        } else if (c == '\\') {
            s += "\\\\";
        } else if (c >= 128) {
            s.push_back(static_cast<char>(0xC0 | (c >> 6)));
            s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            s.push_back(static_cast<char>(c));
        }
    }
    return s;
}

inline std::string pick(std::mt19937& rng, const std::string& alphabet, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        s.push_back(alphabet[rng() % alphabet.size()]);
    }
    return s;
}

inline const std::string& printable() {
    static const std::string s = [] {
        std::string a;
        for (int c = 32; c < 127; ++c) {
            a.push_back(static_cast<char>(c));
        }
        return a;
    }();
    return s;
}

inline const std::string& lettersNoDigits() {
    static const std::string s = [] {
        std::string a;
        for (char c : printable()) {
            if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
                a.push_back(c);
            }
        }
        return a;
    }();
    return s;
}

inline std::string digits(std::mt19937& rng, int n) {
    return pick(rng, "0123456789", n);
}

inline int gs1CheckDigit(const std::string& body) {
    int sum = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const int d = body[body.size() - 1 - i] - '0';
        sum += d * (i % 2 == 0 ? 3 : 1);
    }
    return (10 - sum % 10) % 10;
}

} // namespace zintset

// Data for the `index`-th symbol: the kinds take turns, and the length of
// the run of digits walks through 1 to 14 within each kind.
inline ZintSample zintCode128Data(int index, std::mt19937& rng) {
    using namespace zintset;
    ZintSample s;
    const int kinds = 8;
    const int kind = index % kinds;
    const int run = 1 + (index / kinds) % 14;
    auto letters = [&](int lo, int hi) {
        return pick(rng, lettersNoDigits(), lo + static_cast<int>(rng() % (hi - lo + 1)));
    };
    std::string data;
    std::vector<std::string> extra;
    int type = 20; // Code 128
    switch (kind) {
    case 0: // digits first, then letters (or digits only)
        s.kind = "digits at the start";
        data = digits(rng, run) + (rng() % 4 == 0 ? std::string() : letters(1, 6));
        break;
    case 1:
        s.kind = "digits in the middle";
        data = letters(1, 5) + digits(rng, run) + letters(1, 5);
        break;
    case 2:
        s.kind = "digits at the end";
        data = letters(1, 6) + digits(rng, run);
        break;
    case 3: // a set switch close to the end
        s.kind = "switch near the end";
        data = letters(0, 4) + digits(rng, 4 + run % 7) + letters(1, 2) +
               digits(rng, 1 + static_cast<int>(rng() % 3));
        if (rng() % 2 == 0) {
            data += letters(1, 1);
        }
        break;
    case 4: { // shifts: one control character among lower case, or the reverse
        s.kind = "shift";
        static const std::string controls = {'\t', '\r', '\n', 29, 27, 4, 1, 3};
        const std::string control(1, controls[rng() % controls.size()]);
        if (rng() % 2 == 0) {
            data = pick(rng, "abcdefghijklmnopqrstuvwxyz", 2 + static_cast<int>(rng() % 4)) +
                   control +
                   pick(rng, "abcdefghijklmnopqrstuvwxyz", 2 + static_cast<int>(rng() % 4));
        } else {
            data = pick(rng, controls, 2) + pick(rng, "abcdefghijklmnopqrstuvwxyz", 1) +
                   pick(rng, controls, 2) + pick(rng, "ABCXYZ", 1);
        }
        if (rng() % 2 == 0) {
            data += digits(rng, run);
        }
        break;
    }
    case 5: { // GS1-128: FNC1 first, and after every field of open length but the last
        s.kind = "FNC1 (GS1-128)";
        type = 16;
        std::string gtin = digits(rng, 13);
        gtin += static_cast<char>('0' + gs1CheckDigit(gtin));
        const std::string batch = pick(rng, "0123456789ABCDEFXYZ", 1 + run % 10);
        const std::string serial = digits(rng, run);
        std::string zintText = "[01]" + gtin;
        s.text = "01" + gtin;
        if (rng() % 2 == 0) {
            zintText += "[10]" + batch + "[21]" + serial;
            s.text += "10" + batch + '\x1D' + "21" + serial;
        } else {
            zintText += "[21]" + serial;
            s.text += "21" + serial;
        }
        s.args = {"--barcode=16", "--data=" + zintText};
        break;
    }
    case 6:
        s.kind = "FNC3 (reader initialisation)";
        data = letters(1, 4) + digits(rng, run);
        extra.push_back("--init");
        break;
    default: { // FNC4: Latin-1 letters, alone and in runs
        s.kind = "FNC4 (Latin-1)";
        static const std::string latin1 = "\xE4\xF6\xFC\xC4\xD6\xDC\xDF\xE9\xE8\xE0\xE7\xF8\xE5\xC5"
                                          "\xF1\xA3\xA7\xB0";
        data = letters(1, 3) + pick(rng, latin1, 1 + static_cast<int>(rng() % 5)) +
               (rng() % 2 == 0 ? digits(rng, run) : letters(1, 3));
        break;
    }
    }
    if (s.args.empty()) {
        s.text = data;
        s.args = {"--barcode=" + std::to_string(type), "--esc", "--data=" + zintData(data)};
        s.args.insert(s.args.end(), extra.begin(), extra.end());
    }
    return s;
}

// The seed of the set the benchmark and the tests read.
inline constexpr uint32_t kZintSetSeed = 1;

// The whole set: `count` symbols from `seed`; every third one crisp, the
// others as scans.
inline std::vector<ZintSample> zintCode128Set(uint32_t seed, int count) {
    std::mt19937 rng(seed);
    std::vector<ZintSample> set;
    for (int i = 0; i < count; ++i) {
        ZintSample s = zintCode128Data(i, rng);
        s.modules = modulesOfDump(runZintDump(s.args));
        s.px = 1 + static_cast<int>(rng() % 4);
        s.dpi = rng() % 2 == 0 ? 200 : 300;
        s.height = s.dpi / 4 + static_cast<int>(rng() % static_cast<unsigned>(s.dpi / 4));
        s.scanned = i % 3 != 0;
        if (s.scanned) {
            ScanDefects& d = s.defects;
            d.angleDegrees = (static_cast<int>(rng() % 601) - 300) / 100.0; // -3 .. +3
            // Blur and noise a scanner gives at this module size: a module of
            // one pixel takes only a light blur.
            d.soften = s.px == 1 ? 0.12 : 0.15 + 0.17 * (rng() % 100) / 100.0;
            d.noise = 15 + static_cast<int>(rng() % 25);
            d.threshold = 100 + static_cast<int>(rng() % 56);
            d.salt = (rng() % 9) / 1000.0; // up to 0.8 % of the pixels turned
            d.seed = rng();
        }
        set.push_back(std::move(s));
    }
    return set;
}

// Draws the sample on a white page, `quiet` pixels left and right of it
// and as much above and below as its turn needs besides.
inline TestPage drawZintSample(const ZintSample& s, int quiet = 40) {
    const int codeWidth = moduleCount(s.modules) * s.px;
    const int rise = static_cast<int>(std::abs(std::sin(s.defects.angleDegrees * M_PI / 180.0)) *
                                      codeWidth / 2) +
                     1;
    TestPage page(codeWidth + 2 * quiet, s.height + 2 * (quiet + rise));
    if (s.scanned) {
        drawScannedBarcode(page, s.modules, quiet, quiet + rise, s.px, s.height, s.defects);
    } else {
        drawBarcode(page, s.modules, quiet, quiet + rise, s.px, s.height);
    }
    return page;
}

} // namespace tvx::kvscan::test
