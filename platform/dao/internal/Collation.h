#pragma once
// The text order of the archive databases: letter case never counts, an
// accented letter sorts right after its plain letter (Arger < ärger < Argument),
// the ligatures ß, æ and œ sort as ss, ae and oe, symbols come before digits and
// digits before letters. Two texts are equal when they differ only in case.
// The order is registered on every connection as the collation kCollationName;
// text columns, their indexes and the layer's text literals use it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tvx::dao::internal {

inline constexpr const char* kCollationName = "NOCASE1252";

// Compares two UTF-8 texts: negative, 0 or positive.
int compareText(std::string_view a, std::string_view b);

// UCase and LCase of a UTF-8 text: letter case as code page 1252 knows it
// (platform/codepage/Cp1252.h); other characters are kept.
std::string upperText(std::string_view utf8);
std::string lowerText(std::string_view utf8);

// Bounds of every text that begins with `prefix` (case and accents
// ignored): each such text t has lower <= t < upper. `upper` is missing when
// no text lies above the prefix. Empty when the prefix itself is empty.
struct PrefixRange {
    std::string lower;
    std::optional<std::string> upper;
};
std::optional<PrefixRange> prefixRange(std::string_view prefix);

} // namespace tvx::dao::internal
