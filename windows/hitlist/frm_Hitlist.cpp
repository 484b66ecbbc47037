/*
 * Builds the hit-list window and keeps its status line, focus and visibility in step with a hit
 * list it shares with other windows. Signals from the list and the grids lead to refreshStatus,
 * which queues a single writeStatus for the next turn of the event loop, so handlers may ask for
 * it freely. Of the four arrows, first and last move the hit list directly, while previous and
 * next go to the archive window as command codes. A close by the user hides the window and keeps
 * it loaded; it really closes once an unload was requested or the archive is going away.
 */
#include "windows/hitlist/frm_Hitlist.h"

#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/ArchiveCommandTarget.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/MdiFrame.h"
#include "commands/windows/SearchRunner.h"
#include "commands/windows/WindowMakers.h"
#include "controls/label/KVLabel.h"
#include "search/HitListColumns.h"
#include "services/components/IniAccess.h"
#include "services/state/ArchiveChoice.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/common/MdiChild.h"
#include "windows/common/PendingLoadSteps.h"
#include "windows/common/WindowPositions.h"

#include "platform/dao/DaoError.h"
#include "platform/forms/FormRegistry.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tvx::windows {

namespace {

constexpr std::int16_t kTextHitlist = 204;
constexpr std::int16_t kTextPersonalHitlist = 13040;

// Finds the archive window under its registered name, seen through the interface the caller needs.
// The result can be null, so callers test it before use.
template <class Role> Role* archiveWindow() {
    return commands::findWindow<Role>(commands::kArchiveWindow);
}

} // namespace

// The order of the steps matters: the grids must exist before fonts, captions and column
// visibility are applied to them, and the stored layout and place are read last. The store and the
// hit list are kept as references and must outlive the window.
frm_Hitlist::frm_Hitlist(archive::ArchiveStore& store, search::HitList& hitList, QWidget* parent)
    : QWidget(parent), store_(store), hitList_(hitList) {
    forms::registerForm(*this, commands::kHitlistWindow);
    services::ProgramState& s = services::programState();

    // The two lists, a grid each.
    stack_ = new QStackedWidget(this);
    // The origin is handed on so that currentMoved can tell moves started by this window from
    // those made elsewhere.
    connect(&hitList_, &search::HitList::currentChanged, this,
            [this](std::int32_t, const QObject* origin) { currentMoved(origin); });
    // New rows (another program's query among them) may hold no record, so
    // no move follows: the status line follows the rows.
    connect(&hitList_, &search::HitList::rowsChanged, this, [this] { refreshStatus(); });
    for (int slot = 0; slot < 2; ++slot) {
        auto* grid = new HitListView(hitList_, static_cast<std::int16_t>(slot), stack_);
        grid->setObjectName(QStringLiteral("tgrdHitlist%1").arg(slot));
        grids_[static_cast<std::size_t>(slot)] = grid;
        stack_->addWidget(grid);
        // A total counted in the background arrives after the status was first written, so the
        // line has to be written again then.
        connect(&hitList_.data(static_cast<std::int16_t>(slot)),
                &search::HitListData::recordCountKnown, this, [this] { Action(20); });
        // The slot is captured by value in the mouse and click handlers, since they run long after
        // this loop variable is gone.
        connect(grid, &HitListView::gridMouseDown, this,
                [this, slot](Qt::MouseButton, Qt::KeyboardModifiers, double x, double y) {
                    gridMouseDown(slot, x, y);
                });
        connect(grid, &HitListView::gridMouseMove, this,
                [this, slot](Qt::MouseButtons b, Qt::KeyboardModifiers, double x, double y) {
                    gridMouseMove(slot, b, x, y);
                });
        connect(grid, &HitListView::gridMouseUp, this,
                [this, slot](Qt::MouseButton b, Qt::KeyboardModifiers, double x, double y) {
                    gridMouseUp(slot, b, x, y);
                });
        connect(grid, &HitListView::selectedRowsChanged, this, [this] { Action(20); });
        connect(
            grid, &HitListView::gridClick, this,
            [this, slot](Qt::KeyboardModifiers keys, bool moved) { gridClick(slot, keys, moved); });
        // Columns the design leaves hidden until a window shows them.
        for (int c : {search::HitsColumn, search::MediaIdColumn, search::FolderNameColumn,
                      search::DisknumberColumn, search::ScanDayColumn, search::ChangeDayColumn,
                      search::CryptColumn}) {
            grid->SetColumnVisible(static_cast<std::int16_t>(c), false);
        }
        // The normal list hides this further run of columns, while the personal list keeps it. The
        // loop relies on the column constants from FromFolderColumn to SentOnColumn being
        // consecutive.
        if (slot == 0) {
            for (int c = search::FromFolderColumn; c <= search::SentOnColumn; ++c) {
                grid->SetColumnVisible(static_cast<std::int16_t>(c), false);
            }
        }
    }

    // The strip below the grids: first, previous, next, last, the status.
    panData_ = new QWidget(this);
    panData_->setObjectName(QStringLiteral("panData"));
    auto* strip = new QHBoxLayout(panData_);
    strip->setContentsMargins(0, 1, 0, 1);
    strip->setSpacing(2);
    const QString arrows[4] = {QStringLiteral("|<"), QStringLiteral("<"), QStringLiteral(">"),
                               QStringLiteral(">|")};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(arrows[i], panData_);
        button->setObjectName(QStringLiteral("cmdData%1").arg(i));
        button->setFixedWidth(28);
        // A click on an arrow leaves the keyboard focus where it was, so the grid can still be
        // worked with the keys.
        button->setFocusPolicy(Qt::NoFocus);
        cmdData_[static_cast<std::size_t>(i)] = button;
        connect(button, &QPushButton::clicked, this, [this, i] { cmdData_Click(i); });
    }
    lblData_ = new kvcontrols::KVLabel(panData_);
    lblData_->setObjectName(QStringLiteral("lbl_data"));
    lblData_->setCaption(QString());
    cmdHitlist_ = new QToolButton(panData_);
    cmdHitlist_->setObjectName(QStringLiteral("cmdHitlist"));
    cmdHitlist_->setToolTip(services::Get_Text(kTextHitlist));
    cmdScratchPad_ = new QToolButton(panData_);
    cmdScratchPad_->setObjectName(QStringLiteral("cmdScratchPad"));
    cmdScratchPad_->setToolTip(services::Get_Text(kTextPersonalHitlist));
    strip->addWidget(cmdData_[0]);
    strip->addWidget(cmdData_[1]);
    // The stretch of 1 gives the status text all the spare width, and the buttons keep their own
    // size.
    strip->addWidget(lblData_, 1);
    strip->addWidget(cmdData_[2]);
    strip->addWidget(cmdData_[3]);
    strip->addWidget(cmdHitlist_);
    strip->addWidget(cmdScratchPad_);
    panData_->setFixedHeight(24);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(stack_, 1);
    layout->addWidget(panData_);

    // Load.
    setWindowTitle(services::Get_Text(kTextHitlist));
    Translate_Form(*this);
    m_ReallyUnload = false;
    m_LayoutLoaded = false;
    readFont();
    setCaptions();
    for (HitListView* grid : grids_) {
        grid->SetColumnVisible(search::RowNumberColumn, s.Settings.ShowRownumbers);
        grid->SetColumnVisible(search::NoteColumn, s.Settings.ShowNotes);
    }
    // Without a font name in the program state the grids keep the font they were created with.
    if (!s.HitlistFontName.isEmpty()) {
        applyFont();
    }
    setFont(grids_[0]->font()); // widths are measured in the grid font
    m_Activated = false;
    setUpPersonalList();
    showPersonalListButtons();
    // The grids were added in slot order, so the active slot number is also the page index.
    stack_->setCurrentIndex(hitList_.active());
    resize(640, 300);
    // Runs after resize, because the restored place would otherwise be overwritten by the 640 by
    // 300 default.
    Action(28);
}

// Covers a window destroyed without a completed close: unloaded_ is still false then, and the
// shared state would go on saying that the window is shown. After a real close closeEvent has
// already done these resets.
frm_Hitlist::~frm_Hitlist() {
    services::ProgramState& s = services::programState();
    if (!unloaded_) {
        s.HitlistShown = false;
        s.PersonalHitlistActive = false;
        hitList_.setActive(search::HitList::kNormal);
    }
}

// Any slot other than 1 means the normal grid, so an odd number from a caller never reaches the
// range check in grid(), which would throw.
commands::HitListGrid& frm_Hitlist::tgrdHitlist(std::int16_t Slot) {
    return grid(Slot == 1 ? 1 : 0);
}

int frm_Hitlist::panData_Height() const {
    return panData_->height();
}

// The guard to call before working on a slot's rows: false for a slot that does not exist as well
// as for one without rows.
bool frm_Hitlist::SearchOK(std::int16_t Index) {
    if (Index != 0 && Index != 1) {
        return false;
    }
    return hitList_.hasRows(Index);
}

// Entry point for numbered commands: 1 reads the column layout, 20 refreshes the status, 28 reads
// the layout and then restores the place. Other numbers are ignored.
void frm_Hitlist::Action(std::int16_t ActionNumber) {
    switch (ActionNumber) {
    case 1:
        Get_ArchivConfig();
        break;
    case 20:
        refreshStatus();
        break;
    case 28: {
        Get_ArchivConfig();
        restorePosition();
        break;
    }
    default:
        break;
    }
}

// The first key must stay the same text that closeEvent saves under, or the stored place is not
// found again.
void frm_Hitlist::restorePosition() {
    // The place the user left the window for this archive, else the
    // archive's own default.
    Get_ArchiveWindowPos(QStringLiteral("HitlistWindow ") + services::archiveChoice().ArchiveName,
                         services::programState().ArchiveUserPrefix +
                             QStringLiteral("HitlistWindow"),
                         store_.m_IniFile, *this);
}

void frm_Hitlist::refreshStatus() {
    // Written once the event loop turns again, once for any number of
    // refreshes in between.
    if (statusQueued_) {
        return;
    }
    statusQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the write, so a refresh requested while writing queues a new one. Three
        // calls to Action(20) in one handler thus give one write.
        statusQueued_ = false;
        writeStatus();
    });
}

// Asks the hit list for the full count, where writeStatus may settle for the rows read so far. The
// const is cast away because the result is also kept in rowCount_.
std::int32_t frm_Hitlist::m_RowCount() const {
    auto* self = const_cast<frm_Hitlist*>(this);
    self->rowCount_ = self->hitList_.count(hitList_.active());
    return rowCount_;
}

void frm_Hitlist::writeStatus() {
    const services::ProgramState& s = services::programState();
    // The old caption stays and nothing is queued again here, so whoever clears one of these
    // conditions needs a later refresh to bring the line up to date.
    if (s.HitlistStatusSuppressed || s.RecordWriteBusy || !store_.IsOpen()) {
        return;
    }
    const std::int16_t slot = hitList_.active();
    QString current = QStringLiteral("0");
    QString selected = QStringLiteral("0");
    if (!SearchOK(slot)) {
        rowCount_ = 0;
    } else {
        // Every row of the result once its count has come in from the
        // thread that counts it; until then the rows read so far, as the
        // data control counted them.
        search::HitListData& data = hitList_.data(slot);
        const search::HitListModel& rows = grid(slot).hitListModel();
        if (const std::optional<std::int32_t> known = data.KnownRecordCount()) {
            rowCount_ = *known;
        } else {
            // With 100 of 240 rows read the line says 100 at first. The background count then
            // reports through recordCountKnown, which queues another write showing 240. If all
            // rows are read, 100 is already the total and no count is started.
            rowCount_ = rows.rowCount();
            if (!rows.allRowsRead()) {
                data.CountInBackground();
            }
        }
        // Rows count from 0 and the user sees them from 1: row 11 is shown as 12.
        current = QString::number(hitList_.currentRow(slot) + 1);
        selected = QString::number(grid(slot).SelBookmarksCount());
    }
    lblData_->setCaption(s.RecordText + current + s.OfText + QString::number(rowCount_) +
                         s.SelectedText + selected);
}

// Moves the focus to the active grid only for moves from outside this window and outside library
// mode; the status is refreshed in every case.
void frm_Hitlist::currentMoved(const QObject* origin) {
    const services::ProgramState& s = services::programState();
    if (!s.LibraryMode && origin != this) {
        // The grid keeps the focus while the user moves on, unless a
        // maximised window (the image window) has it.
        HitListView& active = grid(hitList_.active());
        if (auto* frame = commands::findWindow<commands::MdiFrame>(commands::kMainWindow)) {
            QWidget* child = frame->ActiveForm();
            if (child != nullptr && child->isVisible() && commands::WindowState(*child) != 2 &&
                isVisible()) {
                active.setFocus();
            }
        }
    }
    Action(20);
}

// First and last pass this window as the origin, so currentMoved leaves the focus alone. Codes 23
// and 24 let the archive window make the step to the previous or next record.
void frm_Hitlist::cmdData_Click(int index) {
    if (!SearchOK(hitList_.active())) {
        return;
    }
    switch (index) {
    case 0:
        hitList_.first(this);
        break;
    case 1:
        toArchive(23);
        break;
    case 2:
        toArchive(24);
        break;
    case 3:
        hitList_.last(this);
        break;
    default:
        break;
    }
}

void frm_Hitlist::toArchive(std::int16_t code) {
    if (auto* archive = archiveWindow<commands::ArchiveCommandTarget>()) {
        archive->Action(code);
    }
}

// Without an archive window the mode counts as 0.
std::int16_t frm_Hitlist::archiveSearchMode() const {
    auto* runner = archiveWindow<commands::SearchRunner>();
    return runner != nullptr ? runner->SearchMode() : std::int16_t{0};
}

// Can run twice for one showing, from showEvent and from changeEvent. That does no harm: the flags
// are just set again and the status writes merge into one.
void frm_Hitlist::Form_Activate() {
    services::programState().HitlistShown = true;
    m_Activated = true;
    Action(20);
}

void frm_Hitlist::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Form_Activate();
}

void frm_Hitlist::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The event also comes when the window loses activation, hence the second test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        Form_Activate();
    }
}

void frm_Hitlist::setVisible(bool visible) {
    if (visible) {
        // closeEvent hides the MDI frame along with the window, and a widget inside a hidden frame
        // would stay invisible.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
            frame != nullptr && frame->isHidden()) {
            frame->show();
        }
    }
    QWidget::setVisible(visible);
}

bool frm_Hitlist::eventFilter(QObject* watched, QEvent* event) {
    // Returning true ends the event here, so the watched widget does not handle the same drop
    // again.
    if (rowsDropped(watched, event)) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frm_Hitlist::DoUnload() {
    // Must be set before the unload starts, since closeEvent reads it to tell an unload from a
    // close by the user.
    m_ReallyUnload = true;
    forms::unloadForm(this);
}

void frm_Hitlist::closeEvent(QCloseEvent* event) {
    services::ProgramState& s = services::programState();
    // Saved before the paths part, so the place is kept whether the window hides or really closes.
    if (!store_.m_IniFile.isEmpty()) {
        Save_WindowPos(QStringLiteral("HitlistWindow ") + services::archiveChoice().ArchiveName,
                       *this);
    }
    // With no archive open, or one being closed, there is nothing to come back to, so even a close
    // by the user becomes a real one.
    if (s.ArchivePath.isEmpty() || s.ArchiveClosing) {
        m_ReallyUnload = true;
    }
    if (!m_ReallyUnload) {
        // Closed by the user while the archive is open: the hit list stays
        // and the window only hides; the archive window shows it again.
        cmdHitlist_Click();
        if (s.Settings.SaveColumnsettings) {
            Save_ColumnSettings();
        }
        // Ignoring the event keeps the window loaded. Its frame is hidden separately, or it would
        // stay behind empty in the MDI area.
        event->ignore();
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            frame->hide();
        }
        hide();
        return;
    }
    m_Activated = false;
    s.HitlistShown = false;
    s.PersonalHitlistActive = false;
    hitList_.setActive(search::HitList::kNormal);
    if (s.Settings.SaveColumnsettings) {
        Save_ColumnSettings();
    }
    // Tells the destructor that the shared state has been reset.
    unloaded_ = true;
    event->accept();
}

// The maker runs later and holds both arguments by reference, so they must live as long as it
// stays registered. The place is restored after the window is put into the main frame, because the
// constructor's own restore ran before there was a frame to position.
void registerHitlistWindow(archive::ArchiveStore& store, search::HitList& hitList) {
    commands::registerWindowMaker(commands::kHitlistWindow, [&store, &hitList]() -> QWidget* {
        frm_Hitlist& window = forms::loadForm<frm_Hitlist>(store, hitList);
        placeInMainFrame(window);
        window.restorePosition();
        return &window;
    });
}

} // namespace tvx::windows
