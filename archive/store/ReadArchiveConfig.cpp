// The open archive's configuration, read again from its INI (Get_ArchivConfig).

#include "archive/store/ArchiveStore.h"

#include "services/state/ProgramState.h"

#include <cmath>

namespace tvx::archive {

bool ArchiveStore::Get_ArchivConfig(bool DontChangeFolderList) {
    const services::ProgramState& s = services::programState();
    if (!s.LibraryMode) {
        try {
            Get_ArchivUsedsize();
        } catch (const std::exception&) {
            // A damaged size marker: the used size stays as it was.
        }
    }
    ArchiveConfigSource source;
    source.iniFile = m_IniFile;
    source.archivePath = s.ArchivePath;
    source.library = s.LibraryMode;
    source.metrics = Hooks.rowMetrics ? Hooks.rowMetrics() : FieldRowMetrics{};
    std::optional<std::int64_t> maximum;
    const bool failed = readArchiveConfiguration(source, Config, maximum);
    if (maximum) {
        MaximumSize = *maximum;
        UsableSize = MaximumSize - static_cast<std::int64_t>(
                                       std::llround(static_cast<double>(MaximumSize) * 0.02));
    }
    if (s.LibraryMode && !DontChangeFolderList && Hooks.showFolderClick) {
        Hooks.showFolderClick();
    }
    return failed;
}

} // namespace tvx::archive
