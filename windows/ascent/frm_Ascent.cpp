/*
 * Shows the capture fields of one document in a modal dialog, where the user marks rows and copies
 * or exports them. Show_Ascent reads the fields into `fields_`, fills the grid from them and then
 * blocks in exec(). From there `fields_` holds the state: a click flips a mark there first and
 * then in the grid, and both clipboard and export take their marks from it. Splitting and deleting
 * capture data go straight to the database and leave the dialog's state alone.
 */
#include "windows/ascent/frm_Ascent.h"

#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/HitLists.h"
#include "commands/windows/WindowMakers.h"
#include "search/HitList.h"
#include "services/messages/ErrorText.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/common/FileFilters.h"
#include "windows/common/ProgramMessage.h"
#include "windows/common/TextTags.h"
#include "windows/common/TranslateForm.h"

#include "controls/panels/KVBackPanel.h"
#include "platform/forms/BusyCursor.h"
#include "platform/forms/CenterForm.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tvx::windows {

namespace {

constexpr std::int16_t kTextCaption = 13287;
constexpr std::int16_t kTextIndexField = 13265;
constexpr std::int16_t kTextContents = 13266;
constexpr std::int16_t kTextAsciiFilter = 260;
constexpr std::int16_t kTextAllFilter = 255;

// The database the active hit list runs on: the archive's, or the
// personal hit list's.
dao::Database& hitListDatabase(archive::ArchiveStore& store) {
    // Looked up afresh on each call, because the user can switch lists between reading and
    // exporting. Without a hit-list window the archive's database is used.
    auto* hitlist = commands::findWindow<commands::HitLists>(commands::kHitlistWindow);
    return hitlist != nullptr && hitlist->hitList().personalActive() ? store.PersonalListDatabase
                                                                     : store.ArchiveDatabase;
}

} // namespace

frm_Ascent::frm_Ascent(archive::ArchiveStore& store, QWidget* parent)
    : QDialog(parent), store_(store) {
    forms::registerForm(*this, commands::kAscentWindow);
    setModal(true);
    auto* outer = new QVBoxLayout(this); // every widget below is owned by the dialog
    outer->setContentsMargins(0, 0, 0, 0);
    auto* back = new kvcontrols::KVBackPanel(this);
    back->setObjectName(QStringLiteral("KVBackPanel1"));
    outer->addWidget(back);
    auto* layout = new QGridLayout(back);
    layout->setContentsMargins(10, 10, 10, 10);

    grid_ = new QTableWidget(0, 3, back);
    grid_->setObjectName(QStringLiteral("tgrdMemo"));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(0, 28);
    grid_->setColumnWidth(1, 160);
    grid_->setMinimumSize(460, 240);
    // A click on any column of a row counts, so the user need not hit the check box itself.
    connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) { tgrdMemo_Click(row); });
    layout->addWidget(grid_, 0, 0, 4, 1);

    auto button = [&](const char* name, std::int16_t text) {
        auto* b = new QPushButton(back);
        b->setObjectName(QString::fromLatin1(name));
        // Text number 0 stands for a button without a caption; the two arrow buttons use it and
        // get icons instead.
        if (text != 0) {
            Tag_Caption(*b, text);
        }
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the grid
        // would then press one of them.
        b->setAutoDefault(false);
        return b;
    };
    ok_ = button("cmd_OK", 382);
    clipboard_ = button("cmdClipboard", 12803);
    export_ = button("cmdExport", 496);
    up_ = button("cmdUp", 0);
    down_ = button("cmdDown", 0);
    up_->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    down_->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    // The fields keep the order the capture station gave them.
    up_->setEnabled(false);
    down_->setEnabled(false);
    auto* arrows = new QHBoxLayout;
    arrows->addWidget(up_);
    arrows->addWidget(down_);
    layout->addWidget(clipboard_, 0, 1);
    layout->addWidget(export_, 1, 1);
    layout->addLayout(arrows, 2, 1);
    layout->addWidget(ok_, 3, 1, Qt::AlignBottom);
    connect(ok_, &QPushButton::clicked, this, [this] { cmd_OK_Click(); });
    connect(clipboard_, &QPushButton::clicked, this, [this] { cmdClipboard_Click(); });
    connect(export_, &QPushButton::clicked, this, [this] { cmdExport_Click(); });

    // Load.
    Translate_Form(*this);
    grid_->setHorizontalHeaderLabels(
        {QString(), services::Get_Text(kTextIndexField), services::Get_Text(kTextContents)});
    setWindowTitle(services::Get_Text(kTextCaption));
    // Runs after the captions, headers and title are set, since translated texts change the size
    // needed, and before centring, which depends on the final size.
    adjustSize();
    forms::Center_Form(*this);
}

frm_Ascent::~frm_Ascent() = default;

// Returns false without opening the dialog when nothing could be read, and true once the user has
// closed it. An empty `CryptID` is passed on as "no value", not as an empty string. A read that
// succeeds with no fields still opens the dialog, with an empty grid.
bool frm_Ascent::Show_Ascent(std::int32_t Connect, const QString& CryptID) {
    std::optional<std::vector<archive::CaptureField>> read;
    try {
        read = archive::readCaptureFields(hitListDatabase(store_), Connect,
                                          CryptID.isEmpty() ? std::nullopt
                                                            : std::optional<QString>(CryptID));
    } catch (const dao::DaoError&) {
        read.reset(); // a table that cannot be read holds nothing to show
    }
    if (!read) {
        return false;
    }
    fields_ = std::move(*read);
    fillGrid();
    exec();
    return true;
}

// Row r of the grid is element r of `fields_`; the click handler relies on this, so the grid must
// not be sorted or filtered by itself. setItem hands each item to the table, which deletes the one
// it replaces.
void frm_Ascent::fillGrid() {
    grid_->setRowCount(static_cast<int>(fields_.size()));
    for (int r = 0; r < static_cast<int>(fields_.size()); ++r) {
        const archive::CaptureField& f = fields_[static_cast<std::size_t>(r)];
        auto* mark = new QTableWidgetItem;
        // Qt::ItemIsUserCheckable is left out so that Qt doesn't toggle the box by itself, for
        // example on the space key, which would leave the box and `marked` out of step.
        mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        mark->setCheckState(f.marked ? Qt::Checked : Qt::Unchecked);
        grid_->setItem(r, 0, mark);
        grid_->setItem(r, 1, new QTableWidgetItem(f.name));
        grid_->setItem(r, 2, new QTableWidgetItem(f.value));
    }
}

void frm_Ascent::tgrdMemo_Click(int row) {
    // Checked while the row is still signed: cast to size_t, -1 would become a huge index.
    if (row < 0 || row >= static_cast<int>(fields_.size())) {
        return;
    }
    archive::CaptureField& f = fields_[static_cast<std::size_t>(row)];
    f.marked = !f.marked;
    grid_->setCurrentCell(row, 0);
    grid_->item(row, 0)->setCheckState(f.marked ? Qt::Checked : Qt::Unchecked);
}

void frm_Ascent::cmd_OK_Click() {
    forms::unloadForm(this);
}

void frm_Ascent::cmdClipboard_Click() {
    // All fields are handed over, marked or not, so what the marks mean for the text is decided in
    // captureClipboardText.
    QApplication::clipboard()->setText(archive::captureClipboardText(fields_));
    grid_->setFocus();
}

void frm_Ascent::cmdExport_Click() {
    // The marks travel by position, without field names: fields marked yes, no, yes give {true,
    // false, true}. The export covers the active hit list, not just the document shown, so this
    // order is all that ties a mark to its field.
    std::vector<bool> marks;
    for (const archive::CaptureField& f : fields_) {
        marks.push_back(f.marked);
    }
    // Drops the ampersand that marks the shortcut key on a button, so "&Save" would give the title
    // "Save".
    QFileDialog dialog(this, export_->text().remove(u'&'));
    dialog.setObjectName(QStringLiteral("dlg_Export"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(qtFileFilter(services::Get_Text(kTextAsciiFilter) + u'|' +
                                      services::Get_Text(kTextAllFilter)));
    // Added only when the typed name has no suffix: "list" becomes "list.txt", while "list.csv"
    // stays as it is.
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // The dialog asks before a file that exists is replaced; a cancelled
    // dialog writes nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString path = dialog.selectedFiles().constFirst();
    auto* hitlist = commands::findWindow<commands::HitLists>(commands::kHitlistWindow);
    if (hitlist == nullptr || path.isEmpty()) {
        return;
    }
    const services::ProgramState& s = services::programState();
    archive::CaptureExportOutcome out;
    {
        // The inner block ends the busy cursor before showNotices puts up its messages.
        forms::BusyCursor hourglass;
        try {
            search::HitList& list = hitlist->hitList();
            out = archive::exportCaptureData(hitListDatabase(store_),
                                             list.data(list.active()).Clone(), marks,
                                             s.LibraryMode && !list.personalActive(), path);
        } catch (const dao::DaoError& e) {
            // When the export throws, `out` was never assigned, so this warning is the only notice
            // shown.
            out.notices.push_back(services::Notice::warning(services::errorText(e)));
        }
    }
    showNotices(out.notices);
    grid_->setFocus();
}

// Works on the archive's database whichever hit list is active. Database errors are not caught
// here and reach the caller.
void frm_Ascent::Split_Ascent(std::int32_t OldConnect, std::int32_t NewConnect) {
    archive::Split_Ascent(store_.ArchiveDatabase, OldConnect, NewConnect);
}

// The caller chooses the database, unlike in Split_Ascent; an empty `CryptID` again means "no
// value".
void frm_Ascent::Delete_Ascent(dao::Database& TargetDB, std::int32_t Connect,
                               const QString& CryptID) {
    archive::Delete_Ascent(TargetDB, Connect,
                           CryptID.isEmpty() ? std::nullopt : std::optional<QString>(CryptID));
}

void registerAscentWindow(archive::ArchiveStore& store) {
    // The maker holds `store` by reference and loads the form only when called, so the store must
    // outlive the registration.
    commands::registerWindowMaker(commands::kAscentWindow,
                                  [&store] { return &forms::loadForm<frm_Ascent>(store); });
}

} // namespace tvx::windows
