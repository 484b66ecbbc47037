#pragma once
// Text between Qt and the byte strings of a code page: the one conversion
// every caller above the byte-string layers uses.
//
// Policy: a character the code page cannot hold becomes '?', and `lossy`
// (when given) reports that it happened, so a caller that must refuse such
// text rather than store it changed (a settings file, a key name) checks the
// flag. Code page 1252 maps every byte both ways (see Cp1252.h); in the
// double-byte code pages a byte sequence without a character becomes U+FFFD.
// A code page this layer does not convert is taken as 1252, the archive's own.

#include <QString>

#include <string>
#include <string_view>

namespace tvx::codepage {

QString toQString(std::string_view bytes, int codePage);

std::string fromQString(const QString& text, int codePage, bool* lossy = nullptr);

} // namespace tvx::codepage
