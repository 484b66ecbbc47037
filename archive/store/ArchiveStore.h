#pragma once
// The open archive (or library) as a model without widgets: it opens,
// upgrades and closes the archive database, reads the archive INI's
// configuration, keeps the used size (ArchiveSize), fills the page index
// record and answers what the windows ask of the archive (a record's page
// rows, the last record's fields); the operations of records/ restructure
// and add documents through it. The program's start-up owns the one store
// and hands it to the windows and the DDE topic that need it; the archive
// window calls Open_DB when it loads and Close_DB when it unloads.
//
// Nothing here shows anything or looks for a window, and no window moves a
// cursor of the store: it asks, and gets values. An operation hands back
// what it did and what the user should be told (services::Notice); what
// changed is announced with the signals below, which the windows follow.
// What a window shows (the record, the page) is the window's own state.
//
// Rights: the operations that change records check the user level and the
// archive's read-only state themselves, not only the menus that lead to
// them.

#include "archive/access/AccessRights.h"
#include "archive/config/ArchiveConfig.h"
#include "archive/store/ArchiveSize.h"
#include "archive/store/IndexInput.h"
#include "archive/store/PageList.h"
#include "pages/PageIndexRecord.h"
#include "services/messages/Notice.h"

#include "platform/dao/Database.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace tvx::archive {

// What opening the archive did: 1 when the database is open and usable,
// else 0 (the window then shows its message and unloads); the layout
// upgrades it announced and the errors they met, in order.
struct OpenOutcome {
    std::int16_t result = 0;
    services::Notices notices;
    // With result 0: the file that could not be opened and what is wrong
    // with it, in the system's words ("Error (3049): Cannot open database
    // ...").
    QString failure;
};

class ArchiveSession;

class ArchiveStore : public QObject {
    Q_OBJECT
  public:
    ArchiveStore();
    ~ArchiveStore() override;
    ArchiveStore(const ArchiveStore&) = delete;
    ArchiveStore& operator=(const ArchiveStore&) = delete;

    // ---- Open, close, upgrade --------------------------------------------
    // Opens the archive of ArchivePath; older layouts are brought up to date
    // on the way (each with its notice). Announces opened() at its end.
    OpenOutcome Open_DB();
    // Always 0; safe to call twice or before Open_DB.
    std::int16_t Close_DB();
    // Adds the columns of layout level 1 (Note, Memo), 2 (Annotations) or
    // 3 (Side) that the tables lack, all of a level or none. Raises
    // dao::DaoError when the engine refuses; the table views are open again
    // in every case.
    void UpgradeDB(std::int16_t& UpgradeLevel);
    bool IsOpen() const { return ArchiveDatabase.IsOpen(); }
    // What the access rights look at.
    ArchiveAccess access() const { return {IsOpen(), ReadOnlyArchive}; }

    // ---- Configuration (archive INI) --------------------------------------
    // Reads the archive configuration and the used size again: False when
    // read to the end, True when an error stopped it. The field rows' layout
    // (Config.layout) follows the window's metrics. In library mode the
    // folder list is announced (folderListRead) unless DontChangeFolderList.
    bool Get_ArchivConfig(bool DontChangeFolderList = false,
                          const FieldRowMetrics& metrics = FieldRowMetrics{});

    // ---- What the windows read ------------------------------------------------
    // The page rows of record `connect`, in page order, from the open
    // archive or from `database` (a personal list's). Raises dao::DaoError.
    PageList pageRows(std::int32_t connect);
    PageList pageRows(std::int32_t connect, dao::Database& database);
    // Page `number` of record `connect` as it is now (another workstation
    // may have changed the record since it was shown); nothing when the
    // record has no such page (PageList::page). Raises dao::DaoError.
    std::optional<PageEntry> page(std::int32_t connect, std::int16_t number,
                                  dao::Database& database);
    // Field1-Field5 of the archive's last record in table order (the scan
    // row counts on from them); nothing for an archive without records.
    std::optional<std::array<dao::Variant, 5>> lastRecordFields();
    // Opens the full-text tables when they are not open yet; whether the
    // archive has them (FulltextPresent).
    bool openFullText();

    // ---- Page index record -------------------------------------------------
    // Fills SharedIndexData for a page from the window's row chosen by
    // IndexSource (1 scan, 2 search, 3 edit, any other the post-index row).
    void Fill_ImageIndexData_Struc(std::int32_t Connect, std::int16_t Number,
                                   std::int32_t ImageFile, std::int16_t IndexSource,
                                   std::int16_t Side, const IndexInput& input);

    // True while a split, move or write runs (their waits let window events
    // run): the window refuses commands that would interleave, and its
    // unload waits.
    bool Busy() const { return busy_ > 0; }

    // ---- The archive worked under ----------------------------------------------
    // The archive the windows work under is the open one, or the user's
    // personal hit list while that is shown: its name stands for the
    // archive's and keyword cells are off. Entering hands back what leaving
    // restores. workUnder names the archive worked under (m_FullArchivName)
    // and hands back the name before.
    struct WorkedUnder {
        QString fullName;
        bool cellsInUse = false;
    };
    WorkedUnder enterPersonalList(const QString& personalArchive);
    void leavePersonalList(const WorkedUnder& normal);
    QString workUnder(const QString& fullArchiveName);

    // ---- Files and tables of the open archive --------------------------------
    QString m_IniFile; // the open archive's INI
    QString m_AktDatabaseName;
    QString m_FullArchivName; // ArchivePath of the open archive
    bool HasSideColumn = false;
    // The table views the document writers add rows through.
    dao::Recordset SearchView;
    dao::Recordset ImagesView;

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

    // ---- Used size ------------------------------------------------------------------
    ArchiveSize Size;

    // How often and how far apart the document writers try a row that the
    // engine refuses (typically while another workstation holds the table).
    struct WriteRetryPolicy {
        int tries = 10;
        double pauseSeconds = 0.4;
    } WriteRetry;
    // How often a split is tried again after a lock conflict, and the pause.
    WriteRetryPolicy SplitRetry{10, 0.2};
    // How long opening waits for another workstation that is clearing up
    // after a killed one; after that the archive opens read-only.
    double SessionWaitSeconds = 30.0;

    // ---- A document being added --------------------------------------------------
    // A document is added in one transaction: the record that Write_IndexInfo
    // (or WriteImportIndex) adds stays uncommitted until the page rows of its
    // pages are written, and commits with the last of them. Another change
    // of the archive, or closing it, first rolls back a document left open.
    struct OpenDocument {
        std::int32_t connect = 0; // 0: none open
        std::int16_t pages = 0;   // the record's page count
    } PendingDocument;
    // Rolls back the open document (its record and the page rows so far).
    void RollbackOpenDocument();

  signals:
    // Open_DB has run (the window reads its keyword-cell configuration).
    void opened();
    // Close_DB is about to close the databases: whoever keeps a connection
    // of its own to them lets go of it.
    void closing();
    // Library mode: Get_ArchivConfig read the folder list; the window lays
    // itself out with or without it and stores the choice.
    void folderListRead();
    // A record was split: the active hit list is requeried (while it is
    // shown) and the current record shown again.
    void recordSplit(std::int32_t oldConnect, std::int32_t newConnect);
    // A page of the shown record moved to newPage: the thumbnails are
    // refilled (while they are shown) and the page shown.
    void pageMoved(std::int32_t connect, std::int16_t newPage);
    // A split or move found record `connect` changed by another workstation
    // since it was shown, and changed nothing: the window shows it afresh.
    void recordChanged(std::int32_t connect);

  private:
    friend class BusyScope;
    int busy_ = 0;
    // This workstation's presence in the open archive (see SharedArchive.h).
    std::unique_ptr<ArchiveSession> session_;
};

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
