#pragma once
// The archive window: the work window of the open archive. Its load opens
// the archive store it is handed and its unload closes it; it is found by
// its name (commands::kArchiveWindow) and takes the archive commands of
// every other window through Action. It runs the searches into the hit
// list, shows the record of the hit list's current row in its field rows
// and the record's pages in the image window, steps through pages and
// records, fills the thumbnail window, and shows what the store's
// operations report. Which record and page it shows is its own state; the
// store gives it the record's page rows as values.

#include "archive/config/ViewSettings.h"
#include "archive/records/PostIndexStore.h"
#include "archive/records/Restructure.h"
#include "archive/store/PageList.h"
#include "commands/ArchiveCommand.h"
#include "commands/WindowNames.h"
#include "commands/windows/ArchiveWindow.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/ListSwitch.h"
#include "commands/windows/SearchFields.h"
#include "search/Query.h"
#include "windows/archive/FieldRows.h"
#include "windows/common/KeywordCellPaneWidgets.h"

#include "platform/dao/Database.h"

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

class QCheckBox;
class QListWidget;
class QRadioButton;
class QScrollBar;

namespace tvx::kvscan::controls {
class KVFPic;
} // namespace tvx::kvscan::controls
using KVFPic = tvx::kvscan::controls::KVFPic;

namespace kvcontrols {
class KVBackPanel;
class KVContainer;
} // namespace kvcontrols

namespace tvx::archive {
struct LibraryMemberConfig;
}

namespace tvx::commands {
class HitlistWindow;
class ImageWindow;
class ThumbnailWindow;
} // namespace tvx::commands

namespace tvx::search {
class HitList;
}

namespace tvx::archive {
class ArchiveStore;
}

namespace tvx::output {
class RecordPages;
struct RecordValues;
} // namespace tvx::output

namespace tvx::windows {

class frm_Archiv : public QWidget,
                   public commands::ArchiveWindow,
                   public commands::SearchFields,
                   public commands::ListSwitch,
                   public KeywordCellPaneWidgets {
    Q_OBJECT
  public:
    // Form_Load: opens the archive named by ArchivePath in `store`. When it
    // cannot be opened the window says so and unloads itself. The window
    // runs its searches into `hitList` and shows its current record.
    frm_Archiv(archive::ArchiveStore& store, search::HitList& hitList, QWidget* parent = nullptr);
    ~frm_Archiv() override;

    // ---- Commands -------------------------------------------------------------
    // The command dispatcher: every archive command code of the program
    // arrives here; a code without a handler does nothing. A command that
    // fails tells the user and leaves the window usable.
    void Action(qint16 ActionNumber) override;
    using commands::ArchiveWindow::Action;

    // ---- The store's operations ---------------------------------------------
    qint16 Open_DB();
    qint16 Close_DB();
    // Splits the shown record at a page; the store's error code.
    std::int32_t Split_Record(const archive::SplitRequest& request);
    // NewIndex > 0 moves page OldIndex there (a drop on a thumbnail);
    // otherwise the shown page moves to the position the user types.
    void Move_Image(std::int16_t OldIndex, std::int16_t NewIndex) override;

    // ---- Searches -------------------------------------------------------------
    void runSearch(const search::Query& query) override;
    search::Query searchAgain() const override;
    std::int16_t SearchMode() override { return m_SearchMode; }
    std::int16_t SearchMode(std::int16_t SetSearchMode) override;
    void setSearchRowText(std::int16_t field, const QString& text) override;
    QString searchRowText(std::int16_t field) const override;
    kvcontrols::KVButton& cmdSearch(std::int16_t Index);
    kvcontrols::KVMaskedText& txtSearch(std::int16_t Index);
    kvcontrols::KVButton& cmd_ClearFields();
    void Do_ClearFields(std::int16_t Index) override;
    void clearLibraryFields() override;
    // The search row's buttons: 0 search (the query searchAgain gives),
    // 1/2 record, 3 clear, 4/5 page.
    void cmdSearch_Click(std::int16_t Index);
    // The scan row's buttons: 3 clear, 4/5 page.
    void cmdScan_Click(std::int16_t Index);
    std::int16_t sortColumn() const { return m_SortColumn; }

    // ---- Records and pages --------------------------------------------------
    // Shows the hit list's current record: its fields, its first page (or
    // the page of a full-text hit), its keywords; in a library only its
    // keywords. Nothing is painted in between.
    void showCurrentRecord();
    std::int16_t Show_Record();
    std::int16_t Show_Image(std::int16_t ImageNumber, bool SetFocus, bool LoadOnly,
                            std::int16_t Revision) override;
    std::int16_t Get_ActiveImage() override;
    std::int16_t m_AktImage() const override;
    std::int16_t m_RevisionPos() const override { return revisionPos_; }
    bool Get_ImgLoadError() override { return m_ImgLoadError; }
    std::int32_t Get_CryptID() { return 0; }
    void Set_ImagenumberAndCaption(bool Setmode) override;
    QString SetGet_FullArchivName() override;
    QString SetGet_FullArchivName(const QString& NewName) override;
    // Enables, shows or hides the page and record buttons: -1 on, 0 off.
    void Set_ImageButtons(std::int16_t Setmode);
    // ---- The post-index row ---------------------------------------------------
    // Shows the post-index file at the list position m_PostPos; 1 when the
    // viewer was given it.
    std::int16_t Show_Postimage();
    std::int16_t postPosition() const { return m_PostPos; }
    std::int16_t postCount() const { return m_PostCount; }
    // The waiting pages listed, in name order.
    const QStringList& postList() const { return lstPost_; }
    // The post row's controls and the main window's page and view controls
    // for a shown waiting page (True) or none (False).
    void Set_PostImageButtons(bool Setmode);
    // The post row's buttons: 1 stores the shown page as a new record (Enter
    // in the last field), 2 appends it to the record shown ("+"), 3 clears
    // the row; 0, 4 and 5 have no effect.
    void cmdPost_Click(std::int16_t Index);
    // The post row's keys: Enter moves on and stores from the last field;
    // with the first field's whole text selected "+" appends the shown page
    // and "-" hands the page stored last back into the folder.
    void txtPost_KeyDown(std::int16_t Index, int& KeyCode, int Shift);
    void txtPost_KeyUp(std::int16_t Index, int& KeyCode, int Shift);
    void txtPost_KeyPress(std::int16_t Index, int& KeyAscii);
    // The pages stored from the post-index folder, newest last.
    const archive::PostIndexUndoList& postUndoList() const { return postUndo_; }
    // Checks field Index (-1: all) of the work row shown: a required field
    // holds text, a date field a date, a check-digit field its check digit.
    // At the first failure it beeps, gives the field the focus and answers
    // False.
    bool Test_FieldsOK(std::int16_t Index);
    // Saves the edit row into the record shown and its page files (command
    // 27); True when everything was written. A record command that follows
    // a failed save stays on the record.
    bool Save_EditedRecord();
    // Closes the keyword lists of the fields that have one.
    void Close_KeywordDatabases();
    // Marks in the thumbnail window the pages of the hit rows selected in
    // the hit-list grid (a per-page full-text list); the selection is used up.
    void Tag_ZavoDuvs();
    // The page count and Connect of the record shown.
    std::int16_t m_ImageCount() const;
    std::int32_t m_AktConnect() const;

    // ---- Work rows, layout and menus ----------------------------------------
    void cmdCommand1_Click(std::int16_t Index) override;
    kvcontrols::KVButton& cmdCommand1(std::int16_t Index);
    kvcontrols::KVContainer& KVContainer2(std::int16_t Index);
    bool workRowShown(std::int16_t Index) const override;
    bool editSwitchShown() const override;
    bool PostindexMode() override { return m_PostindexMode; }
    std::int16_t EditPos() override { return m_EditPos; }
    std::int16_t PostIndexPos() override { return m_PostIndexPos; }
    void Set_Menue_And_Buttons() override;
    void Set_WindowDimensions() override;
    // The rows' least size, as high as the keyword cells' pane where it
    // shows beside them: arranging the windows never cuts the pane off.
    QSize minimumSizeHint() const override;
    bool ctlRollUp1_State() const override { return rolledOut_; }
    void ctlRollUp1_SetState(bool rolledOut) override;
    archive::ViewSettings& viewSettings() override { return viewSettings_; }
    FieldRows& fieldRows() { return *rows_; }
    // The previous values of the scan row (or, `mode` naming the post-index
    // row as the field actions do, of the post-index row) are its texts now.
    void Save_Textfields(std::int16_t mode);
    // The visible scan fields filled to their length.
    void Do_Fieldalign();
    // False, after saying so, when a counting scan field holds no number.
    bool Test_CountField();
    // Field definitions by field index (0-4).
    bool FieldMustExist(std::int16_t Index) const;
    bool FieldVerifyDate(std::int16_t Index) const;
    QString FieldMask(std::int16_t Index) const;
    QString Fieldname(std::int16_t Index);
    QString FieldCharTable(std::int16_t Index) const;
    std::int16_t FieldLen(std::int16_t Index) const;
    std::int16_t FieldTag(std::int16_t Index) const;

    // ---- Field captions and library panes -------------------------------------
    kvcontrols::KVLabel& lblScan(std::int16_t Index);
    kvcontrols::KVLabel& lblFieldname(std::int16_t Index);
    std::int16_t lst_folders_ListIndex() const;
    std::int16_t lst_folders_NewIndex() const;
    std::int32_t lst_folders_ItemData(std::int16_t Index) const;
    bool opt_SearchMode_Value(std::int16_t Index) const;
    QString fieldCaption(std::int16_t field) override;
    std::int32_t chosenFolder() const override;
    bool searchInOneFolder() const override { return opt_SearchMode_Value(1); }
    // The library pane's folder-list button: shows or hides the member
    // folders, lays the window out for that and the keyword cells, and
    // keeps the choice for the user ("Show Folderlist").
    void cmd_ShowFolder_Click();
    // Date masks for the range fields of date fields, then the range
    // fields (and, as configured, the keyword tags) cleared.
    void Init_LibraryRangeFields();
    // The library's close button: the window unloads.
    void cmd_Close_Click();
    std::int16_t FoldersInLib();
    QString SearchLibDate(const QString& DateText, std::int16_t Reverse);

    // ---- Keyword cells ------------------------------------------------------------
    void Read_Keywordlist(commands::KeywordCellPane& CellForm) override;
    void Show_CellStat(commands::KeywordCellPane& CellForm) override;
    void Color_Cells(commands::KeywordCellPane& CellForm, std::int16_t Index) override;
    void Tag_Cells(commands::KeywordCellPane& CellForm, std::int16_t Index) override;
    void Show_CellPositions(commands::KeywordCellPane& CellForm) override;
    void Refresh_Cells(commands::KeywordCellPane& CellForm) override;
    // Whether the open archive uses keyword cells (the store decides).
    void Get_CellConfig();
    // The range fields cleared and, when configured, every keyword tag.
    void cmd_ClearFields_Click();

  signals:
    // Every command the window takes, as it arrives: the windows that follow
    // the archive window's commands listen.
    void actionRequested(qint16 code);
    // A record was shown (its Connect) and a page of it (its number).
    void recordShown(std::int32_t connect);
    void pageShown(std::int16_t page);

  protected:
    // Form_Unload: waits while the store restructures a record.
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // Form_KeyUp: a released key clears the cell key flag.
    void keyReleaseEvent(QKeyEvent* e) override;

  private:
    // A layout of the library pane, twips: the window with its frame, the
    // folder list's height (0 unchanged), the keyword cells' Left (-1
    // hidden), and the Top of the rows of options and buttons.
    struct LibraryLayout {
        int width = 0;
        int height = 0;
        int folderListHeight = 0;
        int cellsLeft = -1;
        std::array<int, 3> rowTop{};
    };
    struct LibraryControls {
        kvcontrols::KVLabel* lblFrom = nullptr;
        kvcontrols::KVLabel* lblTo = nullptr;
        std::array<kvcontrols::KVLabel*, 5> lblFieldname{};
        std::array<kvcontrols::KVMaskedText*, 5> from{};
        std::array<kvcontrols::KVMaskedText*, 5> to{};
        std::array<kvcontrols::KVContainer*, 3> frames{};
        std::array<QRadioButton*, 2> optSearchMode{};
        std::array<QRadioButton*, 2> optAndOr{};
        QCheckBox* chkShowFoldername = nullptr;
        QCheckBox* chkShowMediaID = nullptr;
        kvcontrols::KVButton* cmdSearch = nullptr;
        kvcontrols::KVButton* cmdShowFolder = nullptr;
        kvcontrols::KVButton* cmdClose = nullptr;
        QListWidget* lstFolders = nullptr;
    };

    // The keyword list of a field with code 9: a look-up table indexed on
    // the entered text (column Connect) and a word table indexed on Connect
    // (column Word). Nothing opens one yet; an empty file means none.
    struct FieldKeywordList {
        QString file;
        dao::Database database;
        dao::Recordset lookup;
        dao::Recordset words;
    };

    void buildControls();
    // Keys and focus of the index fields.
    void connectFieldEntry();
    static void selectWholeText(kvcontrols::KVMaskedText& field);
    void txtScan_GotFocus(std::int16_t Index);
    void txtEdit_GotFocus(std::int16_t Index);
    void txtPost_GotFocus(std::int16_t Index);
    // Restores a field's stored view of the page ("Save Imagearea").
    void restoreImageArea(const QString& area);
    bool isLastField(FieldRow row, std::int16_t Index);
    void txtScan_KeyPress(std::int16_t Index, int& KeyAscii);
    void txtEdit_KeyPress(std::int16_t Index, int& KeyAscii);
    void lookUpKeyword(FieldRow row, std::int16_t Index);
    // Pixels of a measure in twips.
    int twips(int value) const;

    // The keyword-cell pane.
    void buildCellPane();
    // The cell pane at the window's right edge (outside a library).
    void placeCellPane();
    void fillKeywordPane(commands::KeywordCellPane& CellForm);
    void lst_Cells_Click();
    void vscr_cells_Change();
    // Every keyword untagged through the list's "none" entry, when cells
    // are in use and the setting Clear Keywords is on.
    void resetKeywordTags();

    // The library pane.
    void buildLibraryPane();
    void libraryFolderListRead();
    void applyLibraryLayout(const LibraryLayout& layout);
    void Show_Cells_No_Folders();
    void Show_No_Cells_No_Folder();
    void Show_Cells_And_Folder();
    void Show_No_Cells_But_Folder();
    void chk_ShowFoldername_Click();
    void chk_ShowMediaID_Click();
    void opt_SearchMode_Click(std::int16_t Index);
    void lst_folders_Click();
    void txt_from_KeyPress(std::int16_t Index, int& KeyAscii);
    const archive::LibraryMemberConfig* lastAddedFolder() const;
    void applyConfiguration();
    void Form_Activate();
    void Form_Unload();
    void dispatch(commands::ArchiveCommand command, std::int16_t code);
    void reloadArchiveSettings();
    // Refuses a command that would change the archive when the user may
    // not (level, read-only archive, library), telling why.
    bool mayChangeArchive();

    // Search and order.
    void showSearchOutcome(bool hasRows, bool extended);
    void sortHitlist(bool descending);
    void showHitlist();
    void hideHitlist();
    // Runs a query into a list of the hit list; False when the engine
    // refused it (the reason goes to the log).
    bool runIntoHitList(std::int16_t list, const search::Query& query);
    // The hit list's current record moved: shown, unless this window moved
    // it (and shows it itself).
    void currentRecordMoved(const QObject* origin);

    // Records and pages.
    void stepRecord(bool forward);
    void stepPage(bool forward);
    void goToPage();
    // The database the shown record's page rows are read from: the active
    // hit list's (the open archive's, or the personal list's).
    dao::Database& pagesDatabase();

    // The post-index row: its folder, its file list, the file shown.
    QString postIndexFolder() const;
    void enterPostIndexRow();
    void connectPostRow();
    // The shown waiting page leaves the list (stored or deleted); the next
    // one is shown.
    void dropShownWaitingPage();
    // Stores the shown waiting page as a new record or appends it to the
    // record shown; true when it was stored.
    bool storeShownWaitingPage(bool append);
    void handBackStoredPage();
    // After "+" or "-": the first field shows what it showed at key-down.
    void restorePostText();
    archive::IndexInput indexInput() const;
    // Command 51 (the page shown) and 50 (the tagged thumbnails).
    void copyShownPageToPostIndex();
    void copyTaggedPagesToPostIndex();

    // Printing and page texts (the jobs are output/'s).
    void printCommand(commands::ArchiveCommand command);
    void printShownPage();
    void printPageRange();
    void printSelectedRecords(bool copyText);
    void printTaggedThumbnails(bool copyText);
    void Print_HitlistContent();
    output::RecordValues currentRecordValues() const;
    // The page rows of record `connect` (of the record shown) for a print
    // or page-text run.
    output::RecordPages recordPages(std::int32_t connect);
    output::RecordPages recordPages();

    // Thumbnails.
    // The thumbnail list of the thumbnail window; null when none is loaded.
    commands::ThumbnailWindow* thumbnailList() const;
    void showThumbnails();
    void hideThumbnails();
    void showClickedThumbnail();

    // The store's announcements.
    void recordSplit(std::int32_t oldConnect, std::int32_t newConnect);
    void pageMoved(std::int32_t connect, std::int16_t newPage);
    void splitRecordCommand();
    // Code 62: the normal hit list's selected rows (else its current row)
    // copied into the personal hit list.
    void addToPersonalHitlist();

    bool thumbnailsMaximised() const;
    bool hitlistMaximised() const;
    commands::HitlistWindow* hitlist() const;
    // Whether hit list `slot` has a result with a row, asked without
    // counting the rows.
    bool hasRows(std::int16_t slot) const;
    // The main window in the role a step uses of it; null when none is
    // loaded.
    template <class Role> static Role* mainWindow() {
        return commands::findWindow<Role>(commands::kMainWindow);
    }

    archive::ArchiveStore& store_;
    search::HitList& hitList_;
    // The record shown and its page shown, with that page's row as it was
    // read when it was shown.
    archive::ShownRecord shown_;
    std::optional<archive::PageEntry> pageShown_;
    std::unique_ptr<FieldRows> rows_;
    kvcontrols::KVContainer* panText_ = nullptr;
    kvcontrols::KVContainer* panShowCells_ = nullptr;
    kvcontrols::KVBackPanel* panLibrary_ = nullptr;
    kvcontrols::KVButton* cmdClearFields_ = nullptr;
    QListWidget* lstCells_ = nullptr;
    QScrollBar* vscrCells_ = nullptr;
    std::array<kvcontrols::KVLabel*, 5> panCells_{};
    std::array<KVFPic*, 5> kvfCells_{};
    kvcontrols::KVLabel* lblCells_ = nullptr;
    bool cellListBusy_ = false; // lst_Cells_Click runs
    bool saveFailed_ = false;   // the last command was a save that failed
    bool stayOnRecord_ = false; // the record command at hand follows a failed save
    std::array<FieldKeywordList, 5> fieldKeywordLists_;
    // The COLD layout handed to the imaging library at the first activation.
    std::array<std::uint8_t, 388> m_ColdParameters{};
    LibraryControls library_;
    std::optional<LibraryLayout> libraryLayout_;
    bool m_ShowFolderlist = false;
    bool m_SearchAllFolders = true;
    std::int16_t m_LastFolder = 0;
    std::int16_t m_FolderCount = 0;
    std::int16_t lastFolderAdded_ = -1;

    archive::ViewSettings viewSettings_;
    // The last index search, which the search button repeats (the hit
    // list holds the query each list runs).
    std::optional<search::Query> lastIndexSearch_;
    QString m_ArchivName;
    std::int16_t m_SearchMode = 0;
    std::int16_t m_SortColumn = 0;
    std::int16_t m_ImageButtonsMode = 0;
    bool m_NavFlag = false;
    std::int16_t m_SkipStartImage = 0;
    std::int16_t revisionPos_ = 0;
    std::int16_t m_RevisionCount = 0;
    bool m_ImgLoadError = false;
    QString m_ImagePath;
    bool m_PostindexMode = false;
    std::int16_t m_PostCount = 0;
    std::int16_t m_PostPos = 0;
    QStringList lstPost_;
    archive::PostIndexUndoList postUndo_;
    bool m_CtrlDown = false;
    bool ctrlPlusTaken_ = false; // Ctrl with "+" acted at key press already
    int m_PostSelLength = 0;
    QString m_PostText;
    std::int16_t m_EditPos = 0;
    std::int16_t m_PostIndexPos = 0;
    bool m_Activated = false;
    bool rolledOut_ = true;
    bool shownOnce_ = false;
    // Set_WindowDimensions sized the window once, with or without the
    // keyword cells' pane.
    bool sized_ = false;
    bool sizedWithCells_ = false;
    bool closed_ = false;
};

} // namespace tvx::windows
