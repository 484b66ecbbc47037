#pragma once
// States of the archive store that tests set up without an archive that has
// them: a read-only archive, one without a Side column, another INI or
// title, short retry pauses. The program itself reaches these states only
// by opening an archive that is so.

#include "archive/store/ArchiveStore.h"

#include <QString>

namespace tvx::test {

struct StoreTweaks {
    static void setReadOnly(archive::ArchiveStore& store, bool readOnly) {
        store.ReadOnlyArchive = readOnly;
    }
    static void setSideColumn(archive::ArchiveStore& store, bool present) {
        store.HasSideColumn = present;
    }
    static void setIniFile(archive::ArchiveStore& store, const QString& ini) {
        store.m_IniFile = ini;
    }
    static void setOpenArchiveName(archive::ArchiveStore& store, const QString& name) {
        store.OpenArchiveName = name;
    }
    static void setWriteRetry(archive::ArchiveStore& store,
                              archive::ArchiveStore::WriteRetryPolicy policy) {
        store.WriteRetry = policy;
    }
    static void setSplitRetry(archive::ArchiveStore& store,
                              archive::ArchiveStore::WriteRetryPolicy policy) {
        store.SplitRetry = policy;
    }
    static void setSessionWait(archive::ArchiveStore& store, double seconds) {
        store.SessionWaitSeconds = seconds;
    }
};

} // namespace tvx::test
