#pragma once
// The archive store: the open archive (or library) of the archive window.
// It opens, upgrades and closes the archive database, reads the archive
// INI, keeps the used size, fills the page index record and restructures
// documents. The archive window owns the one store of the program
// (archiveStore()) and calls Open_DB when it loads and Close_DB when it
// unloads; the other windows read the open archive's values here.
//
// Rights: the operations that change records check the user level and the
// archive's read-only state themselves, not only the menus that lead to
// them.

#include "archive/access/AccessRights.h"
#include "archive/config/ArchiveConfig.h"
#include "archive/store/StoreHooks.h"
#include "pages/PageIndexRecord.h"

#include "platform/dao/Database.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

namespace tvx::archive {

class UsedSizeIndicator;

// What a split or move did, for the caller and the tests.
struct RestructureOutcome {
    std::int32_t error = 0;      // 0 when every step went through
    QString message;             // the message shown for the error
    std::int32_t newConnect = 0; // the split's new record
    QStringList unwrittenPages;  // page files whose index record could not be rewritten
};

struct SplitRequest {
    std::int32_t OldConnect = 0;
    std::int16_t SplitPage = 0; // m_AktImage: the first page of the new record
    std::int16_t PageCount = 0; // Pages of the shown record
    // The personal hit list: its own database, the FromFolder columns, no
    // full-text rows; page files lie in the open archive all the same.
    bool PersonalList = false;
    dao::Database* Database = nullptr; // null: the open archive's database
};

class ArchiveStore {
  public:
    ArchiveStore() = default;
    ArchiveStore(const ArchiveStore&) = delete;
    ArchiveStore& operator=(const ArchiveStore&) = delete;

    // ---- Open, close, upgrade --------------------------------------------
    // 1 when the database is open and usable, else 0 (the window then shows
    // its message and unloads).
    std::int16_t Open_DB();
    // Always 0; safe to call twice or before Open_DB.
    std::int16_t Close_DB();
    // Adds the columns of layout level 1 (Note, Memo), 2 (Annotations) or
    // 3 (Side) that the tables lack. Raises dao::DaoError when the engine
    // refuses; the table views are open again in every case.
    void UpgradeDB(std::int16_t& UpgradeLevel);
    QString GetIniFile() const { return m_IniFile; }
    bool IsOpen() const { return ArchiveDatabase.IsOpen(); }
    // What the access rights look at.
    ArchiveAccess access() const { return {IsOpen(), ReadOnlyArchive}; }

    // ---- Configuration (archive INI) --------------------------------------
    // Reads the archive configuration: False when read to the end, True when
    // an error stopped it. The field rows' layout is in Config.layout.
    bool Get_ArchivConfig(bool DontChangeFolderList = false);
    // Per-user view settings of the archive (window position, hit-list,
    // brightness, image areas, scanner, library and extended-search options).
    void Save_Config();
    std::int16_t Get_Config();

    // ---- Page index record -------------------------------------------------
    void Fill_ImageIndexData_Struc(std::int32_t Connect, std::int16_t Number,
                                   std::int32_t ImageFile, std::int16_t IndexSource,
                                   std::int16_t Side);

    // ---- Used size -----------------------------------------------------------
    std::int64_t Get_ArchivUsedsize(const QString& TargetIni = QString());
    std::int64_t Add_UsedSize(std::int64_t PlusSize, bool SetAbsolute = false,
                              const QString& TargetIni = QString());
    bool Check_UsedSize(std::int64_t PlusSize);
    void UpdateIndicator(std::int64_t AddSize = 0);

    // ---- Restructuring -------------------------------------------------------
    std::int32_t Split_Record(const SplitRequest& request);
    // NewIndex > 0 moves page OldIndex there; otherwise the shown page
    // (m_AktImage) moves to a position the user types.
    void Move_Image(std::int16_t OldIndex, std::int16_t NewIndex);

    // ---- Adding documents ------------------------------------------------------
    std::int32_t Write_IndexInfo(std::int16_t Pages);
    std::int16_t Write_ImageInfo(std::int32_t Connect, std::int16_t CountNumber,
                                 std::int16_t BatchOffset, std::int32_t ImageNumber,
                                 std::int16_t IndexSource, std::int16_t Side);
    std::int32_t WriteImportIndex(const std::array<QString, 5>& Fields, std::int16_t PageCount);
    std::int16_t WriteImportImage(std::int32_t Connect, std::int16_t ContNumber,
                                  std::int32_t ImageNumber, const std::array<QString, 5>& Fields);

    // True while a split, move or write runs (their waits let window events
    // run): the window refuses commands that would interleave, and its
    // unload waits.
    bool Busy() const { return busy_ > 0; }

    // The last outcome of Split_Record / Move_Image (for the window and tests).
    const RestructureOutcome& LastOutcome() const { return lastOutcome_; }

    // ---- Values of the archive window ------------------------------------------
    QString m_IniFile;
    QString m_AktDatabaseName;
    QString m_FullArchivName; // ArchivePath of the open archive
    bool HasSideColumn = false;
    dao::Recordset SearchView;
    dao::Recordset ImagesView;
    dao::Recordset PageRows;
    std::int16_t m_AktImage = 0;   // page shown (from 1)
    std::int16_t ShownPages = 0;   // Pages of the shown record
    std::int32_t ShownConnect = 0; // Connect of the shown record

    // ---- Program-wide values of the open archive -----------------------------
    QString OpenArchiveName;
    bool ReadOnlyArchive = false;
    dao::Database ArchiveDatabase;
    bool FulltextPresent = false;
    dao::Recordset OcrSearchView;
    dao::Recordset OcrImagesView;
    bool AscentPresent = false;
    dao::Recordset AscentView;
    dao::Database PersonalListDatabase;
    // The window's keyword database and view (released by Close_DB).
    dao::Database KeywordDatabase;
    dao::Recordset KeywordView;
    bool CellsInUse = false;
    QString RecordCellText;
    pages::ImageIndexData SharedIndexData;

    // ---- Configuration values ----------------------------------------------------
    ArchiveConfiguration Config;
    ViewSettings View;

    // ---- Used size ------------------------------------------------------------------
    std::int64_t UsedSize = 0;
    std::int64_t MaximumSize = 0;
    std::int64_t UsableSize = 0;
    std::array<float, 4> WarningThresholds{80.0f, 85.0f, 90.0f, 95.0f};
    // The display; null: found through the main window.
    UsedSizeIndicator* Indicator = nullptr;

    StoreHooks Hooks;

    // How often and how far apart the document writers try a row that the
    // engine refuses (typically while another workstation holds the table).
    struct WriteRetryPolicy {
        int tries = 10;
        double pauseSeconds = 0.4;
    } WriteRetry;
    // How often a split is tried again after a lock conflict, and the pause.
    WriteRetryPolicy SplitRetry{10, 0.2};

    // Resets the window values to a fresh load.
    void ResetWindowValues();

  private:
    friend class BusyScope;
    UsedSizeIndicator* indicator() const;
    dao::Database& splitDatabase(const SplitRequest& request);
    int busy_ = 0;
    RestructureOutcome lastOutcome_;
};

// The program's store (the archive window's).
ArchiveStore& archiveStore();

// While an object lives, the store counts as busy.
class BusyScope {
  public:
    explicit BusyScope(ArchiveStore& store) : store_(store) { ++store_.busy_; }
    ~BusyScope() { --store_.busy_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    ArchiveStore& store_;
};

} // namespace tvx::archive
