#pragma once
// The user levels at which record changes are allowed. The menus and buttons
// follow the same rules; the operations check them again, so no other road
// (a command code, a drop, a future caller) gets round them.

#include <cstdint>

namespace tvx::archive {

inline constexpr std::int16_t kSplitLevel = 80; // splitting a record: 80 and up
inline constexpr std::int16_t kHideLevel = 61;  // hiding records: above the guest level
inline constexpr std::int16_t kMoveLevel = 61;  // moving pages: above 60
inline constexpr std::int16_t kMemoLevel = 61;  // writing memos: above the guest level
// The post-index road (storing waiting pages, handing them back, copying
// pages into the post-index folder): 80 and up.
inline constexpr std::int16_t kPostIndexLevel = 80;
// Changing a record's index fields and keywords in the edit row: 80 and up.
inline constexpr std::int16_t kEditLevel = 80;

// What the rights depend on of the open archive.
struct ArchiveAccess {
    bool open = false;
    bool readOnly = false;
};

// Rows and page files of the open archive may be written at all.
bool mayWriteArchive(const ArchiveAccess& archive);
bool maySplitRecords(const ArchiveAccess& archive);
bool mayHideRecords(const ArchiveAccess& archive);
bool mayMovePages(const ArchiveAccess& archive);
bool mayWriteMemos(const ArchiveAccess& archive);
// Never in a library, whose records belong to its member archives.
bool mayEditRecords(const ArchiveAccess& archive);
// Never in a library, whose pages belong to its member archives.
bool mayUsePostIndex(const ArchiveAccess& archive);

} // namespace tvx::archive
