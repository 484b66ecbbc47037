// The open archive's configuration, read again from its INI (Get_ArchivConfig).

#include "archive/store/ArchiveStore.h"

#include "services/state/ProgramState.h"

#include <cmath>

namespace tvx::archive {

bool ArchiveStore::Get_ArchivConfig(bool DontChangeFolderList, const FieldRowMetrics& metrics) {
    const services::ProgramState& s = services::programState();
    if (!s.LibraryMode) {
        try {
            Size.Get_ArchivUsedsize();
        } catch (const std::exception&) {
            // A damaged size marker: the used size stays as it was.
        }
    }
    ArchiveConfigSource source;
    source.iniFile = m_IniFile;
    source.archivePath = s.ArchivePath;
    source.library = s.LibraryMode;
    source.metrics = metrics;
    std::optional<std::int64_t> maximum;
    const bool failed = readArchiveConfiguration(source, Config, maximum);
    if (maximum) {
        Size.MaximumSize = *maximum;
        Size.UsableSize = *maximum - static_cast<std::int64_t>(
                                         std::llround(static_cast<double>(*maximum) * 0.02));
    }
    if (s.LibraryMode && !DontChangeFolderList) {
        emit folderListRead();
    }
    return failed;
}

} // namespace tvx::archive
