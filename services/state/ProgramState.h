#pragma once
// The program-wide values: one object for the whole run, read and written on
// the user-interface thread only. Windows and services reach it through
// programState(); nothing else in the program keeps state of its own between
// calls (window state aside).

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <optional>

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
    QString OpenArchiveText; // not empty while an archive is open

    // Windows and commands.
    bool MainWindowLoaded = false;
    bool PrintBusy = false;
    std::int16_t PrintFromPage = 0;
    std::int16_t PrintToPage = 0;
    QPointer<QObject> ActiveImageWindow;

    // Flags the archive, hit-list, image and thumbnail windows set.
    bool HitlistShown = false;          // while the hit-list window is loaded
    bool ThumbnailsShown = false;       // while the thumbnail window is open
    bool EmbeddedDocumentShown = false; // while the image window shows an embedded document
    bool SuppressReposition = false;    // hit-list row changes show no other record
    std::int16_t ClickedThumbnail = 0;  // page that archive command 9 shows
    bool KeepThumbnailSelection = false;

    // Hand-over between the search windows, the archive window and the hit list.
    QString IndexSearchSQL;
    QString FulltextSearchSQL;
    std::int16_t HitlistSlot = 0; // 0 normal, 1 personal hit list
    std::int16_t HitlistSortColumn = 0;

    ProgramSettings Settings;

    std::optional<PendingError> ErrorIndication;
};

// The one state object of the run.
ProgramState& programState();

} // namespace tvx::services
