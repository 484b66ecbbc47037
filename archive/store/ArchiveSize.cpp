#include "archive/store/ArchiveSize.h"

#include "archive/location/ArchiveFolder.h"
#include "archive/location/VersionFile.h"
#include "archive/store/ArchiveStore.h"
#include "archive/store/SharedArchive.h"
#include "archive/store/StoreSupport.h"
#include "services/components/FileTools.h"
#include "services/components/IniAccess.h"
#include "services/files/FormatSize.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"

#include "platform/vbrt/RuntimeError.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace tvx::archive {

namespace {

constexpr std::int16_t kTextFolderFull = 12183;
constexpr std::int16_t kTextSizeWarning = 13381;
constexpr int kTypeMismatch = 13;
const QString kUsedSizeKey = QStringLiteral("Used Size");
const QString kMarkerSuffix = QStringLiteral(".size");

// A stored total: whole bytes, written as plain digits. Anything else is a
// type mismatch, so a damaged marker is never taken for 0.
std::int64_t parseTotal(const QString& text) {
    bool ok = false;
    const QString trimmed = text.trimmed();
    std::int64_t value = trimmed.toLongLong(&ok);
    if (!ok) {
        double d = trimmed.toDouble(&ok);
        if (!ok || !std::isfinite(d) || std::fabs(d) > 9.2e14) {
            // The used size is not a number.
            throw vbrt::RuntimeError(
                kTypeMismatch,
                vbrt::runtimeErrorText(kTypeMismatch, "\"" + text.toStdString() + "\""));
        }
        value = std::llround(d);
    }
    return value;
}

} // namespace

ArchiveSize::ArchiveSize(const ArchiveStore& archive) : archive_(archive) {}

void ArchiveSize::reset() {
    UsedSize = 0;
    MaximumSize = 0;
    UsableSize = 0;
    WarningThresholds = {80.0f, 85.0f, 90.0f, 95.0f};
}

std::int64_t ArchiveSize::Get_ArchivUsedsize(const QString& TargetIni) {
    const QString ini = TargetIni.isEmpty() ? archive_.iniFile() : TargetIni;
    const QString folder = folderOfIni(ini);
    std::int64_t used = 0;
    const QStringList markers = sizeMarkers(folder);
    if (markers.size() > 1) {
        // Two markers: neither can be trusted, the page files tell.
        used = pageFileBytes(folder);
    } else if (!markers.isEmpty()) {
        const QString& marker = markers.first();
        used = parseTotal(marker.left(marker.size() - kMarkerSuffix.size()));
    } else {
        used = parseTotal(services::iniAccess().ReadText(kArchiveSettings, kUsedSizeKey,
                                                         QStringLiteral("0"), ini));
    }
    if (TargetIni.isEmpty()) {
        UsedSize = used;
    }
    return used;
}

std::int64_t ArchiveSize::Add_UsedSize(std::int64_t PlusSize, bool SetAbsolute,
                                       const QString& TargetIni) {
    return addUnderLock(PlusSize, SetAbsolute, TargetIni, false);
}

std::int64_t ArchiveSize::Add_UsedSizeAndMarkChange(std::int64_t PlusSize) {
    return addUnderLock(PlusSize, false, QString(), true);
}

std::int64_t ArchiveSize::addUnderLock(std::int64_t PlusSize, bool SetAbsolute,
                                       const QString& TargetIni, bool markChange) {
    const QString ini = TargetIni.isEmpty() ? archive_.iniFile() : TargetIni;
    if (TargetIni.isEmpty() && archive_.readOnly()) {
        return UsedSize; // a read-only archive is never written
    }
    std::optional<std::int64_t> total;
    {
        // Every workstation reads and writes the total under this lock, so
        // none loses another's addition.
        UsedSizeLock lock(folderOfIni(ini));
        if (!lock.held()) {
            // Writing without it could undo another workstation's total.
            return TargetIni.isEmpty() ? UsedSize : 0;
        }
        settleSizeMarkers(ini);
        total = addHeld(PlusSize, SetAbsolute, TargetIni, markChange);
    }
    if (!total) {
        return TargetIni.isEmpty() ? UsedSize : 0;
    }
    try {
        UpdateIndicator(0);
    } catch (const std::exception&) {
        // The used size's errors are ignored: the total is stored, only its
        // bar is not redrawn.
    }
    return *total;
}

std::optional<std::int64_t> ArchiveSize::addHeld(std::int64_t PlusSize, bool SetAbsolute,
                                                 const QString& TargetIni, bool markChange) {
    const QString ini = TargetIni.isEmpty() ? archive_.iniFile() : TargetIni;
    std::int64_t total = PlusSize;
    if (!SetAbsolute) {
        try {
            total = Get_ArchivUsedsize(TargetIni) + PlusSize;
        } catch (const std::exception&) {
            // The stored total cannot be read: adding to a guess would
            // destroy it, so it stays as it is.
            return std::nullopt;
        }
    }
    if (TargetIni.isEmpty()) {
        UsedSize = total;
    }
    // The marker first: it is what is read, and the INI is set to it
    // when a crash came between the two.
    writeUsedSize(ini, total);
    if (markChange) {
        try {
            Update_VersionFile();
        } catch (const std::exception&) {
            // The pages are stored and counted; a marker that cannot be
            // renamed only delays that watchers see the change.
        }
    }
    return total;
}

bool ArchiveSize::RewriteAndAddUsedSize(const std::function<std::int64_t()>& rewrite) {
    if (archive_.readOnly()) {
        return false;
    }
    {
        UsedSizeLock lock(folderOfIni(archive_.iniFile()));
        if (!lock.held()) {
            return false;
        }
        // Measured before the files grow, so the growth counts once.
        settleSizeMarkers(archive_.iniFile());
        const std::int64_t grown = rewrite();
        if (!addHeld(grown, false, QString(), true)) {
            // The total cannot be read: the files are rewritten, the
            // marker still tells the others.
            markArchiveChanged();
        }
    }
    try {
        UpdateIndicator(0);
    } catch (const std::exception&) {
        // As above: the used size's errors are ignored.
    }
    return true;
}

SizeCheck ArchiveSize::Check_UsedSize(std::int64_t PlusSize) {
    const bool fits = UsedSize + PlusSize <= UsableSize;
    if (UsableSize <= 0 || fits) {
        UpdateIndicator(PlusSize);
        return {};
    }
    return {false, {services::Notice::warning(services::Get_Text(kTextFolderFull))}};
}

void ArchiveSize::UpdateIndicator(std::int64_t AddSize) {
    if (services::programState().LibraryMode) {
        return;
    }
    const std::int64_t shown = UsedSize + AddSize;
    // Without a maximum the archive may grow as far as its medium lets it:
    // the limit is the free space, the bar shows how much of it is used and
    // no threshold warns.
    const bool noMaximum = MaximumSize <= 0;
    std::int64_t limit = MaximumSize;
    std::int64_t freeSpace = -1;
    const QString& archivePath = archive_.fullArchiveName();
    if (!archivePath.isEmpty()) {
        try {
            freeSpace =
                services::fileTools().DriveFreeSpace(services::fileTools().GetDrive(archivePath));
        } catch (const std::exception&) {
            // A drive that tells no free space limits nothing: the maximum holds.
        }
        if (freeSpace >= 0 && (noMaximum || freeSpace < MaximumSize)) {
            limit = freeSpace;
        }
    }
    UsedSizeDisplay display;
    display.caption = services::Format_Size(shown, 8).trimmed() + QStringLiteral(" / ") +
                      services::Format_Size(limit, 12).trimmed();
    display.maximum = noMaximum ? static_cast<float>(shown + std::max<std::int64_t>(limit, 0))
                                : static_cast<float>(MaximumSize);
    display.value = static_cast<float>(shown);
    emit indicatorChanged(display);
    if (noMaximum) {
        return;
    }
    for (float& t : WarningThresholds) {
        const double level = static_cast<double>(limit) * std::fabs(static_cast<double>(t)) / 100.0;
        if (t > 0 && static_cast<double>(shown) >= level) {
            // Disarmed before it is announced: a window that shows the
            // warning lets events run, and another update must not repeat it.
            const int percent = static_cast<int>(t);
            t = -t;
            emit thresholdPassed(services::Notice::information(
                services::Get_Text(kTextSizeWarning, QString::number(percent))));
        } else if (t <= 0 && static_cast<double>(shown) < level) {
            t = std::fabs(t);
        }
    }
}

} // namespace tvx::archive
