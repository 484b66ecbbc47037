#include "windows/archive/frm_Archiv.h"

#include "imaging/include/KVView.h"

#include "archive/access/AccessRights.h"
#include "archive/config/ColdSettings.h"
#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/HitlistWindow.h"
#include "commands/windows/ImageWindow.h"
#include "commands/windows/MainWindow.h"
#include "commands/windows/SearchWindow.h"
#include "commands/windows/ThumbnailWindow.h"
#include "commands/windows/WindowMakers.h"
#include "pages/PvDecompression.h"
#include "platform/errors/NumberedError.h"
#include "search/HitList.h"
#include "services/components/IniAccess.h"
#include "services/settings/ProgramSettings.h"
#include "services/state/ArchiveChoice.h"
#include "services/state/ProgramIdentity.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/common/InputBox.h"
#include "windows/common/MdiChild.h"
#include "windows/common/ProgramMessage.h"

#include "controls/button/KVButton.h"
#include "controls/label/KVLabel.h"
#include "controls/maskedtext/KVMaskedText.h"
#include "controls/panels/KVBackPanel.h"
#include "controls/panels/KVContainer.h"
#include "platform/forms/FormRegistry.h"
#include "services/state/FlagGuard.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QVBoxLayout>

#include <stdexcept>

namespace tvx::windows {

namespace {

using commands::ArchiveCommand;

const QString kPalveraSettings = QStringLiteral("Palvera Settings");
constexpr std::int16_t kTextErrorOpening = 89;
constexpr std::int16_t kTextFolderNotOpened = 13250;
constexpr std::int16_t kTextSplitNotPossible = 12459;
constexpr std::int16_t kTextSplitQuestion = 12458;
constexpr std::int16_t kTextWriteProtected = 12953; // "Media is write protected. ..."
constexpr std::int16_t kRightsLevel = 80;
constexpr std::int16_t kTextCountNumeric = 12192;
// The keyword-cell pane beside the field rows, twips.
constexpr int kCellPaneWidth = 1755;
constexpr int kCellPaneHeight = 6045;

// The short name of an archive path: after its first separator, cut before
// its first blank.
QString shortArchiveName(const QString& path) {
    qsizetype slash = path.indexOf(u'\\');
    if (slash < 0) {
        slash = path.indexOf(u'/');
    }
    QString name = slash < 0 ? path : path.mid(slash + 1);
    const qsizetype blank = name.indexOf(u' ');
    return blank < 0 ? name : name.left(blank);
}

QString userSettingsSection() {
    return services::programState().UserName + QStringLiteral("/Settings");
}

} // namespace

// ---- Load and unload ---------------------------------------------------------

frm_Archiv::frm_Archiv(archive::ArchiveStore& store, search::HitList& hitList, QWidget* parent)
    : QWidget(parent), store_(store), hitList_(hitList) {
    forms::registerForm(*this, commands::kArchiveWindow);
    buildControls();
    // The record shown follows the hit list's current record.
    connect(&hitList_, &search::HitList::currentChanged, this,
            [this](std::int32_t, const QObject* origin) { currentRecordMoved(origin); });
    connect(&store_, &archive::ArchiveStore::pageMoved, this, &frm_Archiv::pageMoved);
    connect(&store_, &archive::ArchiveStore::recordSplit, this, &frm_Archiv::recordSplit);
    // Another workstation changed the record since it was shown: read the
    // hit list again and show the record as it is now.
    connect(&store_, &archive::ArchiveStore::recordChanged, this,
            [this](std::int32_t connect) { recordSplit(connect, 0); });
    // The archive opened: whether it uses keyword cells, then its layout.
    connect(&store_, &archive::ArchiveStore::opened, this, [this] {
        Get_CellConfig();
        applyConfiguration();
    });
    connect(&store_, &archive::ArchiveStore::folderListRead, this,
            &frm_Archiv::libraryFolderListRead);
    store_.size().reset();
    services::ProgramState& s = services::programState();
    if (s.ArchivePath.isEmpty()) {
        closed_ = true; // loaded without an archive: nothing to open or close
        return;
    }
    const archive::OpenOutcome opened = store_.Open_DB();
    showNotices(opened.notices);
    if (opened.result == 0) {
        // Which file and what is wrong with it, then what to do.
        QString text = services::Get_Text(kTextErrorOpening) + s.CrLf;
        if (!opened.failure.isEmpty()) {
            text += opened.failure + s.CrLf;
        }
        Show_Message(text + services::Get_Text(kTextFolderNotOpened),
                     forms::vbOKOnly | forms::vbExclamation);
        store_.Close_DB();
        closed_ = true;
        forms::unloadForm(this);
        return;
    }
    m_ArchivName = shortArchiveName(s.ArchivePath);
    if (auto* main = mainWindow<commands::MdiFrame>()) {
        main->form().setWindowTitle(services::kProductName + QStringLiteral(" - ") +
                                    services::archiveChoice().ArchiveName);
    }
    // The field rows, the used size and a library's folder list come up
    // with the archive.
    store_.Get_ArchivConfig(false);
    applyConfiguration();
}

frm_Archiv::~frm_Archiv() {
    if (!closed_) {
        Form_Unload();
    }
}

void frm_Archiv::buildControls() {
    setObjectName(commands::kArchiveWindow);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    panText_ = new kvcontrols::KVContainer(this);
    panText_->setObjectName(QStringLiteral("panText"));
    outer->addWidget(panText_, 1);
    rows_ = std::make_unique<FieldRows>(*panText_);

    buildCellPane();
    buildLibraryPane();
    connectFieldEntry();

    for (std::int16_t i = 0; i < 4; ++i) {
        connect(&rows_->rowSwitch(i), &kvcontrols::KVButton::Click, this,
                [this, i] { cmdCommand1_Click(i); });
    }
    for (std::int16_t k = 0; k < 6; ++k) {
        connect(&rows_->button(FieldRow::Search, k), &kvcontrols::KVButton::Click, this,
                [this, k] { cmdSearch_Click(k); });
        connect(&rows_->button(FieldRow::Scan, k), &kvcontrols::KVButton::Click, this,
                [this, k] { cmdScan_Click(k); });
    }
    connectPostRow();
    for (int i = 0; i < 5; ++i) {
        // Enter in a search field runs the search; the key goes no further.
        connect(&rows_->field(FieldRow::Search, i), &kvcontrols::KVMaskedText::KeyPress, this,
                [this](int& KeyAscii) {
                    if (KeyAscii == 13) {
                        KeyAscii = 0;
                        cmdSearch_Click(0);
                    }
                });
    }
}

// The archive's configuration on the window's controls: the field rows'
// captions, masks and widths, and the panes.
void frm_Archiv::applyConfiguration() {
    rows_->applyConfiguration(store_.config());
    Set_WindowDimensions();
}

void frm_Archiv::Form_Activate() {
    if (m_Activated) {
        return;
    }
    m_Activated = true;
    m_SearchMode = 0;
    services::ProgramState& s = services::programState();
    pages::Set_PvDecompression(kPalveraSettings, store_.iniFile(), 3);
    if (!s.LibraryMode) {
        // The COLD layout of the archive goes to the imaging library.
        m_ColdParameters = archive::Init_Cold(store_.iniFile(), store_.fullArchiveName());
    }
    services::IniAccess ini;
    const QString section = userSettingsSection();
    viewSettings_.DetailedHitlist =
        ini.ReadBool(section, QStringLiteral("Detailed Hitlist"), true, store_.iniFile());
    viewSettings_.HitsInHitlist =
        ini.ReadBool(section, QStringLiteral("Hits in Hitlist"), true, store_.iniFile());
    viewSettings_.PhoneticSearch =
        ini.ReadBool(section, QStringLiteral("Phonetic Search"), false, store_.iniFile());
    // The normal hit list runs on the open archive's database.
    hitList_.openOn(search::HitList::kNormal, store_.databaseName(), store_.readOnly());
    dao::Idle();
    if (s.UserLevel < kRightsLevel || store_.readOnly()) {
        cmdCommand1_Click(1);
    } else {
        if (!s.LibraryMode) {
            rows_->Init_OldFieldValues(store_.lastRecordFields());
        }
        cmdCommand1_Click(0);
    }
    Set_Menue_And_Buttons();
    store_.size().UpdateIndicator(0);
    // The keyword list goes into the index search window's pane and into
    // this window's own; loaded only now, the search window takes its
    // place beside this window at the size the work row gave it.
    if (store_.cellsInUse()) {
        if (auto* search =
                commands::loadWindowAs<commands::SearchWindow>(commands::kSearchWindow)) {
            Read_Keywordlist(*search);
            Show_CellStat(*search);
            fillKeywordPane(*this);
        }
    }
    // The index search window comes up with the archive, loaded if need be.
    if (QWidget* search = commands::loadWindow(commands::kSearchWindow)) {
        showWithFrame(*search);
        search->activateWindow();
    }
    if (auto* menus = mainWindow<commands::MenuStates>()) {
        const bool ascent = store_.ascentPresent();
        for (const char* name : {"men_edit_more_info", "men_edit_dummy4"}) {
            menus->setItemShown(QString::fromLatin1(name), ascent);
            menus->setItemEnabled(QString::fromLatin1(name), ascent);
        }
    }
}

void frm_Archiv::Form_Unload() {
    closed_ = true;
    services::ProgramState& s = services::programState();
    const services::FlagGuard closing(s.ArchiveClosing, true, false);
    if (auto* image = commands::findWindow<commands::ImageWindow>(commands::kImageWindow)) {
        if (!image->CopyMode()) {
            image->DoUnload();
        }
    }
    if (auto* main = mainWindow<commands::MainWindow>()) {
        main->Enable_HitlistButton(0);
        main->Enable_ZavoDuvsButton(0);
        main->Enable_PageButtons(0);
        // The archive's functions of the main window go with it.
        for (const char* name : {"men_edit_show_hitlist",
                                 "men_edit_more_info",
                                 "men_options_memo",
                                 "men_options_hide_record",
                                 "men_options_add_annotation",
                                 "men_options_edit_annotation",
                                 "men_options_delete_annotation",
                                 "men_search_fast_search",
                                 "men_search_extended_index",
                                 "men_cold_settings",
                                 "men_cold_show_importlist",
                                 "men_edit_split_record",
                                 "men_file_import",
                                 "men_file_export_archive",
                                 "men_file_test_archive",
                                 "men_file_print_hitlist",
                                 "men_options_generate_report",
                                 "men_display_show_zavoduvs",
                                 "men_edit_scan",
                                 "men_edit_search",
                                 "men_edit_edit",
                                 "men_edit_postindex",
                                 "men_edit_recognize_barcode",
                                 "men_edit_use_filter",
                                 "men_edit_delete",
                                 "men_ocr_fulltext",
                                 "men_ocr_index",
                                 "men_ocr_setup_zones"}) {
            main->setItemEnabled(QString::fromLatin1(name), false);
        }
        main->closeBrightnessPanel();
        main->Disable_MemoButton();
        for (const char* name :
             {"men_edit_show_index", "men_search_index", "men_search_fulltext", "men_edit_copy"}) {
            main->setItemEnabled(QString::fromLatin1(name), false);
        }
        main->Enable_RecordFunctionButtons(0);
        main->Enable_MemoButton(0);
    }
    Set_ImagenumberAndCaption(false);
    hideThumbnails();
    if (!store_.iniFile().isEmpty() && store_.IsOpen()) {
        services::IniAccess ini;
        const QString section = userSettingsSection();
        // The view choices are kept where the INI can be written; one that
        // cannot (a full disk, a link out of the archive folder, which the
        // opening already told) must not keep the archive from closing.
        auto write = [&](const char* key, bool v) {
            try {
                ini.WriteValue(section, QString::fromLatin1(key),
                               v ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
                               store_.iniFile());
            } catch (const errors::NumberedError& e) {
                qWarning("The view setting %s was not kept in %s: %s", key,
                         qUtf8Printable(store_.iniFile()), e.what());
            }
        };
        write("Detailed Hitlist", viewSettings_.DetailedHitlist);
        write("Hits in Hitlist", viewSettings_.HitsInHitlist);
        write("Phonetic Search", viewSettings_.PhoneticSearch);
    }
    // The hit list goes with the archive: both lists emptied and closed.
    hitList_.close();
    const QString archivePath = store_.fullArchiveName();
    store_.Close_DB();
    QCoreApplication::processEvents();
    // A keyword database used from elsewhere goes into the archive folder;
    // a failed copy leaves the folder's own as it was.
    const QString keywords = archivePath + QStringLiteral(".QBX/qbxdata.key");
    if (!s.KeywordListFile.isEmpty() && !archivePath.isEmpty() &&
        s.KeywordListFile.compare(keywords, Qt::CaseInsensitive) != 0 &&
        QFileInfo::exists(s.KeywordListFile)) {
        const QString copy = keywords + QStringLiteral(".new");
        QFile::remove(copy);
        if (QFile::copy(s.KeywordListFile, copy)) {
            const QString previous = keywords + QStringLiteral(".old");
            QFile::remove(previous);
            const bool kept = QFileInfo::exists(keywords) && QFile::rename(keywords, previous);
            if (QFile::rename(copy, keywords)) {
                QFile::remove(previous);
            } else {
                QFile::remove(copy);
                if (kept) {
                    QFile::rename(previous, keywords);
                }
            }
        }
    }
    s.KeywordListFile.clear();
    services::Read_Settings();
    pages::Set_PvDecompression(kPalveraSettings, s.ProgramIniPath, 1);
    m_Activated = false;
    m_PostindexMode = false;
    m_SkipStartImage = 0;
    m_ImageButtonsMode = 0;
    revisionPos_ = 0;
    // The main window without an archive: its bare title, no used size.
    if (auto* menus = mainWindow<commands::MenuStates>()) {
        menus->form().setWindowTitle(services::kProductName);
        menus->Set_MenuAccess();
    }
    if (commands::HitlistWindow* h = hitlist()) {
        h->DoUnload();
    }
}

void frm_Archiv::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Shown for the first time, every control has its font and caption: the
    // window takes the size they need.
    if (!shownOnce_) {
        shownOnce_ = true;
        // A size given before the rows had their fonts does not count.
        sized_ = false;
        Set_WindowDimensions();
        placeByDefault(*this);
    }
}

void frm_Archiv::closeEvent(QCloseEvent* e) {
    if (store_.Busy()) {
        e->ignore(); // a split or move is still writing: the archive stays open
        return;
    }
    if (!closed_) {
        Form_Unload();
    }
    e->accept();
}

// ---- The store's operations ---------------------------------------------------

qint16 frm_Archiv::Open_DB() {
    const archive::OpenOutcome opened = store_.Open_DB();
    showNotices(opened.notices);
    return opened.result;
}

qint16 frm_Archiv::Close_DB() {
    return store_.Close_DB();
}

std::int32_t frm_Archiv::Split_Record(const archive::SplitRequest& request) {
    const archive::RestructureOutcome split = archive::Split_Record(store_, request);
    showNotices(split.notices);
    return split.error;
}

void frm_Archiv::splitRecordCommand() {
    if (shown_.page <= 1) {
        Show_Message(services::Get_Text(kTextSplitNotPossible), forms::vbOKOnly);
        return;
    }
    if (!archive::maySplitRecords(store_.access())) {
        mayChangeArchive(); // tells why
        return;
    }
    const int answer =
        Show_Message(services::Get_Text(kTextSplitQuestion, QString::number(shown_.page)),
                     forms::vbYesNo | forms::vbQuestion);
    if (answer != forms::vbYes) {
        return;
    }
    archive::SplitRequest request;
    request.OldConnect = shown_.connect;
    if (hitList_.current() != 0) {
        request.OldConnect = hitList_.current();
    }
    request.SplitPage = shown_.page;
    request.PageCount = shown_.pages;
    request.PersonalList = hitList_.personalActive();
    if (request.PersonalList) {
        request.Database = &hitList_.database();
    }
    Split_Record(request);
}

// After a split: the hit list is read again, back on the split record
// (the grid follows it), and that record is shown again with its new page
// count; a full-text list's hit counts follow the moved pages as it is
// read again.
void frm_Archiv::recordSplit(std::int32_t oldConnect, std::int32_t /*newConnect*/) {
    if (hitList_.data().HasRecordset()) {
        hitList_.requery(this, oldConnect);
    }
    Show_Record();
}

void frm_Archiv::Move_Image(std::int16_t OldIndex, std::int16_t NewIndex) {
    if (NewIndex > 0) {
        showNotices(archive::Move_Image(store_, shown_, OldIndex, NewIndex).notices);
        return;
    }
    const archive::MoveQuestion question = archive::prepareMoveImage(store_, shown_);
    if (question.refused) {
        showNotices(question.notices);
        return;
    }
    const QString answer = Show_InputBox(question.prompt, question.title);
    showNotices(archive::Move_ImageTo(store_, shown_, answer).notices);
}

void frm_Archiv::pageMoved(std::int32_t /*connect*/, std::int16_t newPage) {
    services::ProgramState& s = services::programState();
    if (s.ThumbnailsShown) {
        const services::FlagGuard keep(s.KeepThumbnailSelection, true, false);
        Action(ArchiveCommand::ShowThumbnails);
    }
    s.ClickedThumbnail = std::min<std::int16_t>(newPage, shown_.pages);
    if (!thumbnailsMaximised()) {
        Action(ArchiveCommand::ShowClickedThumbnail);
    }
}

bool frm_Archiv::mayChangeArchive() {
    const services::ProgramState& s = services::programState();
    if (s.UserLevel >= kRightsLevel && !store_.readOnly() && !s.LibraryMode && store_.IsOpen()) {
        return true;
    }
    // The commands that change records are offered only to the levels that
    // may use them (the menus' states); a write-protected folder is what a
    // user can meet here, and is told.
    if (store_.readOnly()) {
        showNotices({services::Notice::warning(services::Get_Text(kTextWriteProtected))});
    }
    return false;
}

// ---- Windows found by name -------------------------------------------------------

commands::HitlistWindow* frm_Archiv::hitlist() const {
    return commands::findWindow<commands::HitlistWindow>(commands::kHitlistWindow);
}

bool frm_Archiv::hasRows(std::int16_t slot) const {
    return (slot == 0 || slot == 1) && hitList_.hasRows(slot);
}

bool frm_Archiv::thumbnailsMaximised() const {
    const QWidget* thumbnails = forms::findForm(commands::kThumbnailWindow);
    return thumbnails != nullptr && commands::WindowState(*thumbnails) == 2;
}

bool frm_Archiv::hitlistMaximised() const {
    const QWidget* h = forms::findForm(commands::kHitlistWindow);
    return h != nullptr && commands::WindowState(*h) == 2;
}

// ---- Work rows and layout ---------------------------------------------------------

void frm_Archiv::cmdCommand1_Click(std::int16_t Index) {
    for (int i = 0; i < 4; ++i) {
        const bool on = i == Index;
        rows_->container(i).setVisible(on);
        kvcontrols::KVButton& b = rows_->rowSwitch(i);
        b.setForeColor(on ? 0x8000u : 0u);
        QFont f = b.font();
        f.setBold(on);
        b.setFont(f);
    }
    // The row now shown may need more room than the one before it.
    if (rolledOut_ && shownOnce_) {
        setClientSize(*this, size().expandedTo(sizeHint()));
    }
    QCoreApplication::processEvents();
    if (Index < 0 || Index > 3) {
        return;
    }
    services::ProgramState& s = services::programState();
    // While the edit and post-index rows are set up the viewer does not
    // paint; it paints once at the end.
    auto* image = commands::findWindow<commands::ImageWindow>(commands::kImageWindow);
    KVView* viewer = image != nullptr ? &image->KVView1() : nullptr;
    auto autoPaint = [viewer](bool on) {
        if (viewer != nullptr) {
            viewer->setAutoPaint(on ? -1 : 0);
        }
    };
    if (Index == 3) {
        autoPaint(false);
        const bool saveImagearea = s.Settings.SaveImagearea;
        s.Settings.SaveImagearea = false;
        enterPostIndexRow();
        s.Settings.SaveImagearea = saveImagearea;
        kvcontrols::KVMaskedText& first = rows_->field(FieldRow::PostIndex, 0);
        if (!first.isHidden()) {
            first.setFocus();
            txtPost_GotFocus(0);
        }
        autoPaint(true);
        return;
    }
    if (Index == 2) {
        autoPaint(false);
    }
    const bool fromPostIndex = m_PostindexMode;
    m_PostindexMode = false;
    if (shown_.pages < 1) {
        if (viewer != nullptr) {
            viewer->sethBmp(0);
        }
    } else if (fromPostIndex && (Index != 1 || !hitList_.personalActive())) {
        if (s.ThumbnailsShown) {
            Action(ArchiveCommand::ShowThumbnails);
        }
        Show_Image(shown_.page, hitlistMaximised(), false, 1);
    }
    const FieldRow row = static_cast<FieldRow>(Index);
    kvcontrols::KVMaskedText& first = rows_->field(row, 0);
    if (!first.isHidden()) {
        first.setFocus();
        if (Index == 2) {
            txtEdit_GotFocus(0);
        }
    }
    if (Index == 2) {
        autoPaint(true);
    }
}

kvcontrols::KVButton& frm_Archiv::cmdCommand1(std::int16_t Index) {
    return rows_->rowSwitch(Index);
}

kvcontrols::KVContainer& frm_Archiv::KVContainer2(std::int16_t Index) {
    return rows_->container(Index);
}

bool frm_Archiv::workRowShown(std::int16_t Index) const {
    return !rows_->container(Index).isHidden();
}

bool frm_Archiv::editSwitchShown() const {
    return !rows_->rowSwitch(2).isHidden();
}

void frm_Archiv::Set_Menue_And_Buttons() {
    auto* menus = mainWindow<commands::MenuStates>();
    if (menus == nullptr) {
        return;
    }
    const services::ProgramState& s = services::programState();
    const bool rights = s.UserLevel >= kRightsLevel;
    const bool writable =
        rights && !s.LibraryMode && !store_.readOnly() && !s.PersonalHitlistActive;
    auto enable = [&](const char* name, bool on) {
        menus->setItemEnabled(QString::fromLatin1(name), on);
    };
    for (const char* name :
         {"men_edit_search", "men_search_index", "men_cold_settings", "men_cold_show_importlist"}) {
        enable(name, true);
    }
    enable("men_search_fast_search", rights);
    for (const char* name : {"men_file_import", "men_options_generate_report", "men_edit_scan",
                             "men_edit_edit", "men_edit_postindex"}) {
        enable(name, writable);
    }
    for (const char* name : {"men_file_test_archive", "men_file_export_archive"}) {
        enable(name, rights && !s.LibraryMode);
    }
    for (const char* name : {"men_search_extended_index", "men_search_fulltext"}) {
        enable(name, !hitList_.personalActive());
    }
}

void frm_Archiv::Set_WindowDimensions() {
    const services::ProgramState& s = services::programState();
    auto* outer = static_cast<QBoxLayout*>(layout());
    if (s.LibraryMode) {
        // The library pane fills the window; its layouts size the window
        // (a rolled-up window keeps its height).
        panText_->hide();
        outer->setContentsMargins(0, 0, 0, 0);
        panLibrary_->show();
        panLibrary_->lower();
        lstCells_->resize(lstCells_->width(), twips(5430));
        return;
    }
    panLibrary_->hide();
    panText_->setVisible(rolledOut_);
    const bool cellsShown = store_.cellsInUse() && !s.Settings.HideCells;
    // The cell pane stands at the text panel's right edge, 90 twips over it.
    outer->setContentsMargins(0, 0, cellsShown ? twips(kCellPaneWidth - 90) : 0, 0);
    if (cellsShown) {
        lstCells_->resize(lstCells_->width(), twips(5580));
        lstCells_->setVisible(s.Settings.Cells5x5);
        panShowCells_->show();
        panShowCells_->raise();
    } else {
        panShowCells_->hide();
    }
    if (rolledOut_) {
        // The window takes the size its rows and panes ask for; in the
        // main window's frame the frame grows around it. Once sized, it
        // keeps the size the frame or the user gave it, and only grows or
        // shrinks by the room of the keyword cells' pane when that comes or
        // goes (the personal hit list has none). Measured once the style has
        // set the fonts of every control.
        ensurePolished();
        const QSize rows = sizeHint().expandedTo(QWidget::minimumSizeHint());
        const QSize pane(twips(kCellPaneWidth - 90),
                         std::max(0, twips(kCellPaneHeight) - rows.height()));
        const QSize asked(rows.width(), rows.height() + (cellsShown ? pane.height() : 0));
        if (!sized_) {
            setClientSize(*this, asked);
        } else if (cellsShown != sizedWithCells_) {
            setClientSize(*this, (cellsShown ? size() + pane : size() - pane).expandedTo(asked));
        } else if (width() < asked.width() || height() < asked.height()) {
            setClientSize(*this, size().expandedTo(asked));
        }
        sized_ = true;
        sizedWithCells_ = cellsShown;
    }
    placeCellPane();
}

void frm_Archiv::placeCellPane() {
    if (services::programState().LibraryMode || !panShowCells_->isVisibleTo(this)) {
        return;
    }
    const int width = twips(kCellPaneWidth);
    panShowCells_->setGeometry(this->width() - width, 0, width,
                               std::max(height(), twips(kCellPaneHeight)));
}

QSize frm_Archiv::minimumSizeHint() const {
    QSize least = QWidget::minimumSizeHint();
    if (!services::programState().LibraryMode && panShowCells_ != nullptr &&
        panShowCells_->isVisibleTo(this)) {
        least.setHeight(std::max(least.height(), twips(kCellPaneHeight)));
    }
    return least;
}

void frm_Archiv::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeCellPane();
}

void frm_Archiv::ctlRollUp1_SetState(bool rolledOut) {
    rolledOut_ = rolledOut;
    panText_->setVisible(rolledOut);
}

// ---- Controls handed out -----------------------------------------------------------

kvcontrols::KVButton& frm_Archiv::cmdSearch(std::int16_t Index) {
    return rows_->button(FieldRow::Search, Index);
}
kvcontrols::KVMaskedText& frm_Archiv::txtSearch(std::int16_t Index) {
    return rows_->field(FieldRow::Search, Index);
}
void frm_Archiv::setSearchRowText(std::int16_t field, const QString& text) {
    rows_->field(FieldRow::Search, field).setText(text);
}
QString frm_Archiv::searchRowText(std::int16_t field) const {
    return rows_->field(FieldRow::Search, field).text();
}
kvcontrols::KVButton& frm_Archiv::cmd_ClearFields() {
    return *cmdClearFields_;
}
kvcontrols::KVLabel& frm_Archiv::lblScan(std::int16_t Index) {
    return *rows_->row(FieldRow::Scan).labels.at(static_cast<std::size_t>(Index));
}

void frm_Archiv::Do_ClearFields(std::int16_t Index) {
    rows_->Do_ClearFields(Index);
    resetKeywordTags();
}

void frm_Archiv::Save_Textfields(std::int16_t mode) {
    rows_->Save_Textfields(mode, m_PostindexMode ? -1 : 0);
}

void frm_Archiv::Do_Fieldalign() {
    rows_->Do_Fieldalign();
}

bool frm_Archiv::Test_CountField() {
    if (rows_->nonNumericCountField() < 0) {
        return true;
    }
    Show_Message(services::Get_Text(kTextCountNumeric), forms::vbOKOnly);
    return false;
}

bool frm_Archiv::FieldMustExist(std::int16_t Index) const {
    return rows_->m_FieldMustExist.at(static_cast<std::size_t>(Index)) == 1;
}
bool frm_Archiv::FieldVerifyDate(std::int16_t Index) const {
    return rows_->m_FieldVerifyDate.at(static_cast<std::size_t>(Index)) == 1;
}
QString frm_Archiv::FieldMask(std::int16_t Index) const {
    return rows_->m_FieldMask.at(static_cast<std::size_t>(Index));
}
QString frm_Archiv::Fieldname(std::int16_t Index) {
    return lblScan(Index).caption();
}
QString frm_Archiv::FieldCharTable(std::int16_t Index) const {
    return rows_->m_FieldMaskChars.at(static_cast<std::size_t>(Index));
}
std::int16_t frm_Archiv::FieldLen(std::int16_t Index) const {
    return static_cast<std::int16_t>(rows_->fieldLength(Index));
}
std::int16_t frm_Archiv::FieldTag(std::int16_t Index) const {
    return rows_->m_FieldAttribut.at(static_cast<std::size_t>(Index));
}

std::int16_t frm_Archiv::FoldersInLib() {
    return store_.config().library.FolderCount;
}

QString frm_Archiv::SetGet_FullArchivName() {
    return store_.fullArchiveName();
}

QString frm_Archiv::SetGet_FullArchivName(const QString& NewName) {
    return store_.workUnder(NewName);
}

std::int16_t frm_Archiv::SearchMode(std::int16_t SetSearchMode) {
    m_SearchMode = SetSearchMode;
    return 0;
}

} // namespace tvx::windows
