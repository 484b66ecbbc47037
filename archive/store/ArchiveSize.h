#pragma once
// The used size of the open archive: a running total of the bytes its page
// files use, kept in the archive INI and in the name of an empty marker file
// in the archive folder, and measured against the archive's limit.
//
// It shows nothing itself. Each change of the figures is announced with
// indicatorChanged, and a warning threshold the size has passed with
// thresholdPassed; the main window draws its used-size bar and shows the
// warning from them.

#include "services/messages/Notice.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace tvx::archive {

class ArchiveStore;

// What the used-size display shows.
struct UsedSizeDisplay {
    QString caption;   // "<used> / <limit>"
    float maximum = 0; // the bar's scale (its minimum is 0)
    float value = 0;   // the used size shown, added bytes included
    bool operator==(const UsedSizeDisplay&) const = default;
};

// The result of asking whether more bytes fit.
struct SizeCheck {
    bool fits = true;
    services::Notices notices; // why not
};

class ArchiveSize : public QObject {
    Q_OBJECT
  public:
    explicit ArchiveSize(const ArchiveStore& archive);

    // The stored total of the archive INI's folder (the open archive's INI
    // when TargetIni is empty; only then is UsedSize set). Raises a type
    // mismatch when the stored total is not a number.
    std::int64_t Get_ArchivUsedsize(const QString& TargetIni = QString());
    // New total = PlusSize when SetAbsolute, else the stored total +
    // PlusSize; written to the INI and the marker, then announced. A
    // read-only archive and an unreadable stored total are left alone.
    std::int64_t Add_UsedSize(std::int64_t PlusSize, bool SetAbsolute = false,
                              const QString& TargetIni = QString());
    // Adds PlusSize to the open archive's total and renames its change
    // marker, both under the lock every workstation takes for the total, so
    // that two workstations storing pages at once neither lose an addition
    // nor leave two markers behind.
    std::int64_t Add_UsedSizeAndMarkChange(std::int64_t PlusSize);
    // Rewrites files of the open archive and adds what they grew by, under
    // the lock every workstation takes for the total, so that no other
    // workstation's change of the same files comes between a file's length
    // before and after: `rewrite` runs while the lock is held and answers
    // the bytes the files grew by (negative when they shrank); the total
    // follows and the change marker is renamed. False, with nothing
    // rewritten, when the lock was not had or the archive is read-only.
    bool RewriteAndAddUsedSize(const std::function<std::int64_t()>& rewrite);
    // Whether PlusSize more bytes fit below the usable size (always, without
    // a maximum); the display is refreshed with them counted when they do.
    SizeCheck Check_UsedSize(std::int64_t PlusSize);
    // Announces the used size plus AddSize against the limit, and each
    // threshold passed since the last call; nothing in library mode.
    void UpdateIndicator(std::int64_t AddSize = 0);

    // The figures of a fresh load.
    void reset();

    std::int64_t UsedSize = 0;
    std::int64_t MaximumSize = 0;
    std::int64_t UsableSize = 0;
    // Percentages that warn once; a passed threshold is kept negative until
    // the size drops below it again.
    std::array<float, 4> WarningThresholds{80.0f, 85.0f, 90.0f, 95.0f};

  signals:
    void indicatorChanged(const tvx::archive::UsedSizeDisplay& display);
    void thresholdPassed(const tvx::services::Notice& warning);

  private:
    std::int64_t addUnderLock(std::int64_t PlusSize, bool SetAbsolute, const QString& TargetIni,
                              bool markChange);
    // The addition itself; the caller holds the used-size lock. Nothing
    // when the stored total cannot be read.
    std::optional<std::int64_t> addHeld(std::int64_t PlusSize, bool SetAbsolute,
                                        const QString& TargetIni, bool markChange);
    const ArchiveStore& archive_;
};

} // namespace tvx::archive
