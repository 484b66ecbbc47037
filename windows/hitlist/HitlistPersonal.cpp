// The personal hit list (slot 1): the user's own list of records sent from
// the archives, shown in the second grid. cmdScratchPad switches to it,
// cmdHitlist back to the normal list; rows dragged out of the normal grid
// and dropped on cmdScratchPad are copied into it (archive command 62).
// While it is shown the archive window works on the personal archive.

#include "archive/records/PersonalList.h"
#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/ArchiveWindow.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/ImageWindow.h"
#include "commands/windows/ListSwitch.h"
#include "commands/windows/MenuStates.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/common/ProgramMessage.h"
#include "windows/hitlist/frm_Hitlist.h"

#include "controls/button/KVButton.h"
#include "imaging/include/KVView.h"
#include "platform/dao/DaoError.h"
#include "platform/forms/FormRegistry.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QUuid>

namespace tvx::windows {

namespace {

constexpr std::int16_t kTextHitlist = 204;
constexpr std::int16_t kTextPersonalHitlist = 13040;
const QString kRowsMime = QStringLiteral("application/x-torvanex-hitlist-rows");

commands::ArchiveWindow* archiveWindow() {
    return commands::findWindow<commands::ArchiveWindow>(commands::kArchiveWindow);
}

commands::ListSwitch* listSwitch() {
    return commands::findWindow<commands::ListSwitch>(commands::kArchiveWindow);
}

KVView* mainViewer() {
    auto* image = commands::findWindow<commands::ImageWindow>(commands::kImageWindow);
    return image != nullptr ? &image->KVView1() : nullptr;
}

void setMainViewerImage(std::int16_t slot) {
    if (KVView* viewer = mainViewer()) {
        viewer->sethBmp(slot);
    }
}

void setMenuAccess() {
    if (auto* menus = commands::findWindow<commands::MenuStates>(commands::kMainWindow)) {
        menus->Set_MenuAccess();
    }
    if (commands::ListSwitch* lists = listSwitch()) {
        lists->Set_Menue_And_Buttons();
    }
}

// The drag pictures: one sheet or a stack, each with a plus where a drop
// adds rows and crossed out where it does not.
QPixmap dragPicture(bool several, bool droppable) {
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    if (several) {
        p.setBrush(QColor(230, 230, 230));
        p.drawRect(8, 2, 16, 20);
        p.drawRect(5, 5, 16, 20);
    }
    p.setBrush(Qt::white);
    p.drawRect(2, 8, 16, 20);
    for (int y = 13; y < 26; y += 4) {
        p.drawLine(5, y, 15, y);
    }
    p.setPen(QPen(droppable ? QColor(0, 128, 0) : QColor(200, 0, 0), 3));
    if (droppable) {
        p.drawLine(25, 19, 25, 29);
        p.drawLine(20, 24, 30, 24);
    } else {
        p.drawLine(21, 20, 30, 29);
        p.drawLine(30, 20, 21, 29);
    }
    return picture;
}

} // namespace

void frm_Hitlist::setUpPersonalList() {
    dragToken_ = QUuid::createUuid().toByteArray();
    cmdHitlist_->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    cmdScratchPad_->setIcon(style()->standardIcon(QStyle::SP_DirHomeIcon));
    cmdScratchPad_->setAcceptDrops(true);
    cmdScratchPad_->installEventFilter(this);
    connect(cmdScratchPad_, &QToolButton::clicked, this, [this] { cmdScratchPad_Click(); });
    connect(cmdHitlist_, &QToolButton::clicked, this, [this] { cmdHitlist_Click(); });
}

void frm_Hitlist::showPersonalListButtons() {
    // A library's records are listed from its members: they are not sent
    // to a personal list.
    const bool offered = !services::programState().LibraryMode;
    cmdScratchPad_->setVisible(offered);
    cmdHitlist_->setVisible(offered);
}

void frm_Hitlist::cmdScratchPad_Click() {
    services::ProgramState& s = services::programState();
    archive::ArchiveStore& store = store_;
    commands::ArchiveWindow* archive = archiveWindow();
    commands::ListSwitch* lists = listSwitch();
    if (hitList_.personalActive() || archive == nullptr || lists == nullptr || !store.IsOpen()) {
        return;
    }
    if (s.PersonalHitlistFolder.isEmpty()) {
        s.PersonalHitlistFolder = archive::personalListFolder(s.ProgramIniPath);
    }
    const QString personal = archive::personalListArchive(s.PersonalHitlistFolder, s.UserName);
    if (const services::Notices refused = archive::openPersonalList(store, personal);
        !refused.empty()) {
        showNotices(refused);
        return;
    }
    if (!hitList_.database(search::HitList::kPersonal).IsOpen()) {
        hitList_.openOn(search::HitList::kPersonal, store.PersonalListDatabase);
    }

    // The personal list is shown; its record follows below, once its rows
    // are read.
    hitList_.setActive(search::HitList::kPersonal, this, false);
    if (KVView* viewer = mainViewer()) {
        m_NormalImageSlot = viewer->hBmp();
    }
    m_NormalPostIndexMode = archive->PostindexMode() ? 1 : 0;
    s.PersonalHitlistActive = true;
    m_NormalCaption = windowTitle();
    // The archive window works under the personal list, without keyword
    // cells, until the switch back.
    m_Normal = store.enterPersonalList(personal);
    setWindowTitle(services::Get_Text(kTextPersonalHitlist));
    stack_->setCurrentIndex(1);
    Action(20);
    setMenuAccess();
    if (s.LibraryMode) {
        lists->clearLibraryFields();
    } else {
        lists->Set_WindowDimensions();
        lists->Do_ClearFields(1);
        archive->cmdCommand1_Click(1);
    }
    // The personal list runs its own query again (the records sent to it
    // meanwhile among its rows); before its first search it lists every
    // record it holds. Either way its current record is shown.
    if (hitList_.query(search::HitList::kPersonal)) {
        try {
            hitList_.requery(this);
        } catch (const dao::DaoError&) {
            // The grid keeps the rows it shows; the next search reads anew.
        }
    } else {
        archive->runSearch(search::Query::listAll());
    }
    grid(1).setFocus();
    if (!SearchOK(1)) {
        setMainViewerImage(0);
        lists->Do_ClearFields(1);
        if (archive->keywordEntries() >= 1) {
            archive->Show_CellPositions(*archive);
        }
    }
}

void frm_Hitlist::cmdHitlist_Click() {
    services::ProgramState& s = services::programState();
    archive::ArchiveStore& store = store_;
    if (!hitList_.personalActive()) {
        return;
    }
    commands::ArchiveWindow* archive = archiveWindow();
    commands::ListSwitch* lists = listSwitch();
    s.PersonalHitlistActive = false;
    store.leavePersonalList(m_Normal);
    setWindowTitle(m_NormalCaption.isEmpty() ? services::Get_Text(kTextHitlist) : m_NormalCaption);
    stack_->setCurrentIndex(0);
    // The normal list's current record is shown again.
    hitList_.setActive(search::HitList::kNormal, this);
    if (archive != nullptr && s.LibraryMode && m_NormalImageSlot == 0) {
        setMainViewerImage(0);
    }
    m_NormalImageSlot = 0;
    Action(20);
    if (lists != nullptr) {
        lists->Set_WindowDimensions();
    }
    m_NormalCaption.clear();
    if (!SearchOK(0)) {
        setMainViewerImage(0);
    }
    setMenuAccess();
    if (archive != nullptr && m_NormalPostIndexMode != 0) {
        archive->cmdCommand1_Click(3);
    }
}

std::unique_ptr<QMimeData> frm_Hitlist::rowDragData() const {
    // What is dragged names this window's normal grid: a drop takes the
    // rows selected there, never rows another program offers.
    auto data = std::make_unique<QMimeData>();
    data->setData(kRowsMime, dragToken_);
    return data;
}

void frm_Hitlist::startRowDrag() {
    // Rows of the normal grid, for the personal list's button.
    const bool several = grid(0).SelBookmarksCount() >= 2;
    emit rowDragStarted();
    QDrag drag(grids_[0]);
    drag.setMimeData(rowDragData().release());
    drag.setPixmap(dragPicture(several, true));
    drag.setDragCursor(dragPicture(several, true), Qt::CopyAction);
    drag.setDragCursor(dragPicture(several, false), Qt::IgnoreAction);
    drag.exec(Qt::CopyAction);
}

bool frm_Hitlist::rowsDropped(QObject* target, QEvent* event) {
    if (target != cmdScratchPad_) {
        return false;
    }
    const auto fromNormalGrid = [this](const QDropEvent* e) {
        return e->mimeData() != nullptr && e->mimeData()->data(kRowsMime) == dragToken_ &&
               !hitList_.personalActive();
    };
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        if (fromNormalGrid(e)) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (!fromNormalGrid(e)) {
            e->ignore();
            return true;
        }
        e->setDropAction(Qt::CopyAction);
        e->accept();
        toArchive(62);
        return true;
    }
    default:
        return false;
    }
}

} // namespace tvx::windows
