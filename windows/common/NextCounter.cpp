/*
 * Takes a number from the shared counter file and shows that attempt's notices before handing the
 * number back.
 */
#include "windows/common/NextCounter.h"

#include "windows/common/ProgramMessage.h"

namespace tvx::windows {

std::int32_t Get_NextCounter(const QString& Path, std::int16_t Increment,
                             const archive::CounterRetry& retry) {
    const archive::CounterOutcome taken = archive::takeNextCounter(Path, Increment, retry);
    showNotices(taken.notices);
    return taken.number;
}

} // namespace tvx::windows
