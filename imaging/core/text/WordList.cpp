/*
 * Builds a list of distinct words with their counts, and searches buffers without regard to ASCII
 * case. The word list rests on a 256-entry class table that both folds letters and tells
 * separators from ignored bytes. Text is scanned once, and each finished word passes the length,
 * stop word and duplicate checks before it is appended. Stop words go through the same table, so
 * they compare directly with the folded words. The search uses its own, narrower folding.
 */
#include "imaging/core/text/WordList.h"

#include "platform/codepage/Cp1252.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace tvx::kvscan::text {

namespace {

constexpr uint8_t kSeparator = 2;
constexpr int kMaxWordChars = 32;

// Bytes not set here keep class 0: punctuation, for example, vanishes from a word without ending
// it, so "a-bc" becomes "abc".
constexpr std::array<uint8_t, 256> makeClasses() {
    std::array<uint8_t, 256> c{};
    for (int b = 0; b <= 32; ++b) {
        c[b] = kSeparator;
    }
    for (int b = '0'; b <= '9'; ++b) {
        c[b] = static_cast<uint8_t>(b);
    }
    for (int b = 'A'; b <= 'Z'; ++b) {
        c[b] = static_cast<uint8_t>(b + 32);
    }
    for (int b = 'a'; b <= 'z'; ++b) {
        c[b] = static_cast<uint8_t>(b);
    }
    for (int b = 192; b <= 222; ++b) {
        // Capitals lie 32 below their small letters; 215 is no letter and stays as it is.
        c[b] = static_cast<uint8_t>(b == 215 ? b : b + 32);
    }
    for (int b = 223; b <= 254; ++b) {
        c[b] = static_cast<uint8_t>(b);
    }
    return c;
}

constexpr std::array<uint8_t, 256> kClasses = makeClasses();

// True for an empty string too, which is why take rejects empty words first.
bool allDigits(const std::string& w) {
    for (char ch : w) {
        if (ch < '0' || ch > '9') {
            return false;
        }
    }
    return true;
}

} // namespace

uint8_t ansiWordClass(uint8_t byte) {
    return kClasses[byte];
}

int32_t parseAnsi(const uint8_t* text, uint32_t length, char* out, uint32_t outSize,
                  const char16_t* stopWords, uint16_t stopWordCount, uint16_t* counts) {
    // Stop words as mapped 16-byte entries.
    std::vector<std::array<uint8_t, kStopWordChars>> stops(stopWordCount);
    // With a null stopWords the entries stay zero and match nothing, as no word contains a zero
    // byte.
    for (uint16_t i = 0; i < stopWordCount && stopWords != nullptr; ++i) {
        for (int k = 0; k < kStopWordChars; ++k) {
            const char16_t ch = stopWords[i * kStopWordChars + k];
            uint8_t b = ' ';
            if (ch != u' ') {
                auto mapped = codepage::byteOf1252(ch);
                // The question mark has class 0, so a stop word with an unmappable character
                // cannot equal any word.
                b = mapped ? *mapped : static_cast<uint8_t>('?');
                b = b == ' ' ? b : ansiWordClass(b);
            }
            stops[i][k] = b;
        }
    }
    // Done before the output check, so the counts are cleared even when there is nowhere to write
    // the list.
    if (counts != nullptr) {
        std::fill(counts, counts + kMaxWords, uint16_t{0});
    }
    if (out == nullptr || outSize == 0) {
        return 0;
    }

    uint32_t used = 0;
    int listed = 0;
    std::unordered_map<std::string, int> index;
    auto isStop = [&](const std::string& w) {
        if (w.size() > kStopWordChars) {
            return false;
        }
        // The word must fill the entry up to its blank padding: "und" matches the entry "und" but
        // "under" does not. A word of 16 characters has no padding to check.
        for (const auto& s : stops) {
            if (std::equal(w.begin(), w.end(), s.begin(),
                           [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }) &&
                (w.size() == kStopWordChars || s[w.size()] == ' ')) {
                return true;
            }
        }
        return false;
    };
    auto take = [&](const std::string& w, uint32_t rawLength) {
        // rawLength includes ignored bytes, so 31 letters and a full stop make 32 and the word is
        // dropped.
        if (rawLength >= kMaxWordChars || w.empty()) {
            return;
        }
        if (w.size() < 3 && !allDigits(w)) {
            return;
        }
        // The kMaxWords limit keeps every index inside counts.
        if (isStop(w) || listed >= kMaxWords) {
            return;
        }
        auto it = index.find(w);
        if (it != index.end()) {
            if (counts != nullptr) {
                ++counts[it->second];
            }
            return;
        }
        // The list, the word, its blank and the closing NUL stay below the
        // output size: the caller's buffer keeps a byte to spare.
        if (used + w.size() + 2 >= outSize) {
            // With outSize 12 and 6 bytes used, "beta" needs 6 + 4 + 2 = 12 and is left out, while
            // a later "7" needs 9 and still fits.
            return;
        }
        std::copy(w.begin(), w.end(), out + used);
        used += static_cast<uint32_t>(w.size());
        out[used++] = ' ';
        if (counts != nullptr) {
            counts[listed] = 1;
        }
        // The stored number is the word's place in the list and also its index in counts.
        index.emplace(w, listed++);
    };

    std::string word;
    uint32_t raw = 0;
    bool inWord = false;
    for (uint32_t i = 0; text != nullptr && i < length; ++i) {
        const uint8_t c = kClasses[text[i]];
        if (!inWord) {
            // Classes 0 and 2 cannot start a word; the smallest word class is the digit zero, 48.
            if (c < 5) {
                continue;
            }
            inWord = true;
            word.clear();
            raw = 0;
        }
        if (c == kSeparator) {
            take(word, raw);
            inWord = false;
            continue;
        }
        ++raw;
        // Bounds the memory a long run takes; raw goes on counting, so take drops that word
        // anyway.
        if (c != 0 && word.size() < kMaxWordChars) {
            word.push_back(static_cast<char>(c));
        }
    }
    // Text may end without a separator, which leaves the last word open.
    if (inWord) {
        take(word, raw);
    }
    out[used] = '\0';
    return static_cast<int32_t>(used);
}

int32_t hugeSearch(const uint8_t* buffer, uint32_t start, uint32_t end, std::string_view needle) {
    const std::size_t n = needle.size();
    // The want array holds 128 bytes. The range size is computed in 64 bits so that adding 1 to
    // the largest end does not wrap.
    if (buffer == nullptr || n == 0 || end < start || n > 128 ||
        n > static_cast<uint64_t>(end) - start + 1) {
        return -1;
    }
    auto fold = [](uint8_t b) { return b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 32) : b; };
    std::array<uint8_t, 128> want{};
    for (std::size_t k = 0; k < n; ++k) {
        want[k] = fold(static_cast<uint8_t>(needle[k]));
    }
    // Last position where the needle still fits: end 6 and a needle of 3 give 4. The check above
    // keeps it from falling below start.
    const uint64_t last = static_cast<uint64_t>(end) - n + 1;
    for (uint64_t pos = start; pos <= last; ++pos) {
        std::size_t k = 0;
        while (k < n && fold(buffer[pos + k]) == want[k]) {
            ++k;
        }
        if (k == n) {
            return static_cast<int32_t>(pos);
        }
    }
    return -1;
}

} // namespace tvx::kvscan::text
