#pragma once
// Counters that several workstations share: a small file beside its owner
// (the owner's path with its last three characters replaced by "CNT") whose
// first 8 characters hold the next number to hand out, left-aligned and
// padded with blanks. The file is held exclusively from the read to the
// write, so no two programs, here or on another workstation, ever get the
// same number.

#include "services/messages/Notice.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace tvx::archive {

// The highest number a counter file can hold (8 digits).
inline constexpr std::int32_t kMaxCounterValue = 99'999'999;

struct CounterRetry {
    int attempts = 11;         // opens tried in all
    double pauseSeconds = 0.4; // between them, with the window events running
};

// The counter file of an owner path.
QString Counter_FilePath(const QString& Path);

// What taking a number did: the number handed out, or 0 with the notice
// that says why none was (the file stayed busy or could not be opened,
// holds something other than a number, the next number would pass
// 99,999,999, or it could not be written); the counter is then unchanged.
struct CounterOutcome {
    std::int32_t number = 0;
    services::Notices notices;
};

// Hands out the stored number and stores it plus Increment.
CounterOutcome takeNextCounter(const QString& Path, std::int16_t Increment,
                               const CounterRetry& retry = {});

// The same for the counter file `counterPath` itself (created when
// missing). When `restartWhen` is given and answers true while the file is
// held, the count starts again at 1: deciding and restarting under the one
// lock, no two workstations restart and hand out the same number.
CounterOutcome takeCounterAt(const QString& counterPath, std::int16_t Increment,
                             const std::function<bool()>& restartWhen = {},
                             const CounterRetry& retry = {});

} // namespace tvx::archive
