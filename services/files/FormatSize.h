#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>

namespace tvx::services {

// A byte count for display in exactly Width characters: "0 KB" below 1 KB,
// then whole KB or MB, then GB or TB with two decimals, with the locale's
// grouping and decimal signs; padded with blanks on the left, or cut to its
// last Width characters.
QString Format_Size(std::int64_t Size, std::int16_t Width,
                    const QLocale& locale = QLocale::system());

} // namespace tvx::services
