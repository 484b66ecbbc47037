#pragma once
// Counters that several workstations share: a small file beside its owner
// (the owner's path with its last three characters replaced by "CNT") whose
// first 8 characters hold the next number to hand out, left-aligned and
// padded with blanks. The file is held exclusively from the read to the
// write, so no two programs, here or on another workstation, ever get the
// same number.

#include <QString>

#include <cstdint>

namespace tvx::archive {

// The highest number a counter file can hold (8 digits).
inline constexpr std::int32_t kMaxCounterValue = 99'999'999;

struct CounterRetry {
    int attempts = 11;         // opens tried in all
    double pauseSeconds = 0.4; // between them, with the window events running
};

// The counter file of an owner path.
QString Counter_FilePath(const QString& Path);

// Hands out the stored number and stores it plus Increment. Returns 0 (and
// tells the user why) when the file stays busy or cannot be opened, holds
// something other than a number, or the next number would pass 99,999,999;
// the counter is then unchanged.
std::int32_t Get_NextCounter(const QString& Path, std::int16_t Increment);
std::int32_t Get_NextCounter(const QString& Path, std::int16_t Increment,
                             const CounterRetry& retry);

} // namespace tvx::archive
