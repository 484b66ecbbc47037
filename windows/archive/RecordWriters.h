#pragma once
// The archive window's writers of new records and pages: each runs the
// store's writer, shows what it reports, and while the engine keeps refusing
// a row asks the user whether to go on (OK tries again from where it
// stopped, Cancel gives up). The results are those the callers take: the
// new record's Connect, or 1 for written pages; 0 when nothing (more) was
// written.

#include "archive/store/IndexInput.h"

#include <QString>

#include <array>
#include <cstdint>

namespace tvx::archive {
class ArchiveStore;
}

namespace tvx::windows {

std::int32_t Write_IndexInfo(archive::ArchiveStore& store, std::int16_t Pages,
                             const archive::IndexInput& input);
std::int16_t Write_ImageInfo(archive::ArchiveStore& store, std::int32_t Connect,
                             std::int16_t CountNumber, std::int16_t BatchOffset,
                             std::int32_t ImageNumber, std::int16_t IndexSource, std::int16_t Side,
                             const archive::IndexInput& input);
std::int32_t WriteImportIndex(archive::ArchiveStore& store, const std::array<QString, 5>& Fields,
                              std::int16_t PageCount);
std::int16_t WriteImportImage(archive::ArchiveStore& store, std::int32_t Connect,
                              std::int16_t ContNumber, std::int32_t ImageNumber,
                              const std::array<QString, 5>& Fields);

} // namespace tvx::windows
