#pragma once
// The program-wide values: one object for the whole run, read and written on
// the user-interface thread only. Windows and services reach it through
// programState(); nothing else in the program keeps state of its own between
// calls (window state aside).

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tvx::services {

// The general settings of section "Settings" of the program INI.
struct ProgramSettings {
    bool Autoindex = false;
    std::int16_t DisplayMode = 0; // 0 greyscale, 1 bi-tonal, 2 black and white
    bool ShowInactiveButtons = false;
    bool AutomaticDeletion = false;
    bool AdditionalToolbar = false;
    bool ShowBrightness = false;
    bool ShowRownumbers = false;
    bool ShowNotes = false;
    bool SaveColumnsettings = false;
    bool AutoDate = false;
    bool SkipBackside = false;
    bool RotateBackside = false;
    bool SaveImagearea = false;
    bool ExactPrint = false;
    bool IgnoreFrontBack = false;
    bool HideCells = false;
    std::int16_t CellsSearch = 0; // 1 OR, 2 AND
    bool Cells5x5 = false;
    bool HideTooltips = false;
    bool CheckNumberOfBarcodes = false;
    bool StampPages = false;
    bool HideAnnotations = false;
    bool PrintIndexinfo = false;
    bool PrintTextAnnotations = false;
    bool ClearKeywords = false;
    bool ShowFolderSize = false;
    std::int16_t MessageReminder = 0;
    std::int16_t MessageTime = 0;
    std::int16_t MessageType = 0;
    bool SendMultiTiff = false;
    std::int16_t CustomizedPostIndex = 0;
    QString CustomizedPostindexPath;
    std::int16_t LibraryDateFormat = 0;
    QString LibraryDateSeparator;
    QString ArchivDrive;
    QString LibraryDateMask;
};

// One visible keyword of the open archive's keyword list, as the keyword-cell
// panes of the archive and index search windows show it.
struct KeywordEntry {
    std::int32_t Type = 0;     // 1 graphic cell, 2 text cell
    std::int32_t Position = 0; // the keyword number stored in a record's Cells
    QString Text;
    QString GraphicText;     // the cell picture when the database holds it as text
    QByteArray GraphicBytes; // the cell picture when the database holds it as bytes
    std::int32_t Tagged = 0; // 1 while tagged in the panes
};

// An error that an operation recorded without raising it; start-up ends
// with its description when one is pending at its end.
struct PendingError {
    int number = 0;
    QString description;
};

struct ProgramState {
    // Start-up (set once).
    bool ShowTextNumbers = false;
    QString VersionText;
    QString LongVersionText;
    QString ExeNameText;
    QString CrLf = QStringLiteral("\r\n");
    QString DefaultArchivDrive;
    QString ProgramDir;     // the program folder, no trailing separator ("" for "/")
    QString ProgramIniPath; // the program INI actually used (after ReDirect)
    QString VendorINet;
    QString ComputerName;

    // Interface language and the Asian fonts handed to the imaging library.
    std::int16_t CurrentLanguage = 2;
    QString LanguageFontName1;
    QString LanguageFontName2;
    std::int16_t LanguageCharSet = 0;
    std::int16_t LanguageFontSize = 0;
    QString JapaneseFontName;
    QString TraditionalChineseFontName;
    QString SimplifiedChineseFontName;

    // The user: "Admin"/99 while start-up runs, "Guest"/60 from then on.
    QString UserName;
    std::int16_t UserLevel = 0;
    QString ArchiveUserPrefix;
    QString UserSectionPrefix;

    // Common texts fetched once at start-up.
    QString RecordText;
    QString OfText;
    QString SelectedText;
    QString FrontText;
    QString BackText;

    // The open archive.
    QString ArchivePath; // folder path without its ".QBX"
    bool LibraryMode = false;
    bool LibraryOpened = false;      // set with LibraryMode: the open folder is a library
    QString OpenArchiveText;         // not empty while an archive is open
    bool ArchiveClosing = false;     // while the archive window unloads (the hit list may go then)
    bool LibraryRangeSearch = false; // the open library allows range searches

    // Windows and commands.
    bool MainWindowLoaded = false;
    QString BackgroundImagePath; // the main window's background picture as last confirmed
    bool PrintBusy = false;
    std::int16_t PrintFromPage = 0;
    std::int16_t PrintToPage = 0;
    QPointer<QObject> ActiveImageWindow;

    // Flags the archive, hit-list, image and thumbnail windows set.
    bool HitlistShown = false;          // while the hit-list window is loaded
    bool ImageWindowOpen = false;       // while the image window is loaded
    bool SearchWindowLoaded = false;    // while the index search window is loaded
    bool ThumbnailsShown = false;       // while the thumbnail window is open
    bool EmbeddedDocumentShown = false; // while the image window shows an embedded document
    std::int16_t ClickedThumbnail = 0;  // page that archive command 9 shows
    bool KeepThumbnailSelection = false;

    // The search windows hand their query to the archive window as a value
    // (search::Query); IndexSearchSQL keeps the text of the last index
    // search's. The active hit list and its sort column.
    QString IndexSearchSQL;
    std::int16_t HitlistSortColumn = 0;
    bool PersonalHitlistActive = false;   // the personal hit list is the active one
    QString PersonalHitlistFolder;        // the personal hit list's folder (never given a value)
    bool HitlistStatusSuppressed = false; // no status-line refresh while a command walks the list
    bool RecordWriteBusy = false;         // while a window rewrites the current record
    QString HitlistFontName;
    float HitlistFontSize = 0;
    bool HitlistFontBold = false;
    bool HitlistFontUnderline = false;
    bool HitlistFontItalic = false;

    // Working copies of the image window (at most three), in the order made.
    std::array<QPointer<QObject>, 3> WorkingCopyWindows;

    // The open archive's keyword list: entry 0 stays empty, entry i
    // (1..KeywordCount) is keyword i in the order of the keyword texts.
    std::vector<KeywordEntry> KeywordTable = std::vector<KeywordEntry>(1);
    std::int16_t KeywordCount = 0;
    std::int16_t TaggedCount = 0; // tagged keywords, as the last list click counted them
    // A cell click adds its keyword to the tags (not 0) or makes it the only
    // one (0); a key released over the archive window clears it.
    std::int16_t CellSelectAdd = 0;
    QString KeywordListFile; // the keyword database of the open archive

    ProgramSettings Settings;

    std::optional<PendingError> ErrorIndication;
};

// The one state object of the run.
ProgramState& programState();

} // namespace tvx::services
