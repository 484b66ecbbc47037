#pragma once
// The user levels at which record changes are allowed. The menus and buttons
// follow the same rules; the operations check them again, so no other road
// (a command code, a drop, a future caller) gets round them.

#include <cstdint>

namespace tvx::store {

inline constexpr std::int16_t kSplitLevel = 80; // splitting a record: 80 and up
inline constexpr std::int16_t kHideLevel = 61;  // hiding records: above the guest level
inline constexpr std::int16_t kMoveLevel = 61;  // moving pages: above 60

class ArchiveStore;

bool maySplitRecords(const ArchiveStore& store);
bool mayHideRecords(const ArchiveStore& store);
bool mayMovePages(const ArchiveStore& store);
// Rows and page files of the open archive may be written at all.
bool mayWriteArchive(const ArchiveStore& store);

} // namespace tvx::store
