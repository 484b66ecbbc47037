#pragma once
// Numbers from a counter file that several workstations share, with the
// message that says why none could be handed out.

#include "archive/location/CounterFile.h"

#include <QString>

#include <cstdint>

namespace tvx::windows {

// The stored number (the counter then holds it plus Increment), or 0 after
// telling the user why none was handed out.
std::int32_t Get_NextCounter(const QString& Path, std::int16_t Increment,
                             const archive::CounterRetry& retry = {});

} // namespace tvx::windows
