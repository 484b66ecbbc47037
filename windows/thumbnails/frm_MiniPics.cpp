/*
 * Shows a record's pages in a list that fills the whole window and turns list signals into
 * requests to the archive window. The list counts from 0 while the archive window is given page
 * numbers from 1, so the handlers add 1 on the way out. Clicks and drops look the archive window
 * up by name each time and do nothing if it isn't found. Shared program state carries the clicked
 * page, the user level and whether thumbnails are shown. The position is saved once, on the first
 * close or destruction.
 */
#include "windows/thumbnails/frm_MiniPics.h"

#include "archive/store/ArchiveStore.h"
#include "commands/ArchiveCommand.h"
#include "commands/WindowNames.h"
#include "commands/windows/ArchiveCommandTarget.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/PageShower.h"
#include "commands/windows/PopupWindow.h"
#include "commands/windows/WindowMakers.h"
#include "services/state/ArchiveChoice.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/common/DefaultPlaces.h"
#include "windows/common/MdiChild.h"
#include "windows/common/WindowPositions.h"

#include "platform/forms/FormRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>

namespace tvx::windows {

namespace {

template <class Role> Role* archiveWindow() {
    return commands::findWindow<Role>(commands::kArchiveWindow);
}

// Built anew at each call, so loading and saving follow whichever archive is chosen at that
// moment.
QString positionSection() {
    return QStringLiteral("MiniWindow ") + services::archiveChoice().ArchiveName;
}

} // namespace

// Only a reference to the store is kept, so the store must outlive the window.
frm_MiniPics::frm_MiniPics(archive::ArchiveStore& store, QWidget* parent)
    : QWidget(parent), store_(store), list_(new KVFPic(this)) {
    forms::registerForm(*this, commands::kThumbnailWindow);
    list_->setObjectName(QStringLiteral("KVFPic1"));
    setWindowTitle(services::Get_Text(12246));
    resize(kThumbnailWindowSize);
    list_->setSelectMode(true);
    // Read once here: a later change of LibraryMode doesn't alter dragging in this window, which
    // is why listDropped tests the mode again.
    list_->setDragEnabled(!services::programState().LibraryMode);
    list_->installEventFilter(this);
    // The list takes the keys ("*" inverts the marks) once clicked or
    // tabbed to, and the window hands its focus to it.
    list_->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(list_);
    connect(list_, &KVFPic::Click, this, &frm_MiniPics::listClicked);
    connect(list_, &KVFPic::Drop, this, &frm_MiniPics::listDropped);
    connect(list_, &KVFPic::MouseUp, this, &frm_MiniPics::listMouseUp);
    list_->setGeometry(rect());
    // Does nothing if the pop-up window isn't loaded yet; listMouseUp calls it again after loading
    // one.
    connectThumbnailContextCommands();
}

frm_MiniPics::~frm_MiniPics() {
    // Covers destruction without a close event; after a close, unloaded_ makes this call return at
    // once.
    unload();
}

void frm_MiniPics::Action(std::int16_t ActionNumber) {
    if (ActionNumber == 28) {
        Get_Config();
    }
}

void frm_MiniPics::Get_Config() {
    Get_ArchiveWindowPos(positionSection(), QStringLiteral("MiniWindow Settings"), store_.iniFile(),
                         *this);
}

void frm_MiniPics::Save_Config() {
    Save_WindowPos(positionSection(), *this);
}

bool frm_MiniPics::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) {
        // Showing or activating sets the flag, and only unload clears it, so merely hiding the
        // window leaves it true.
        services::programState().ThumbnailsShown = true;
    }
    return QWidget::event(event);
}

void frm_MiniPics::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    list_->setGeometry(rect());
}

void frm_MiniPics::closeEvent(QCloseEvent* event) {
    unload();
    event->accept();
}

void frm_MiniPics::unload() {
    if (unloaded_) {
        return;
    }
    // Set before saving, so a second call can't store the position again. The catch below also
    // matters because the destructor comes through here and must not throw.
    unloaded_ = true;
    try {
        Save_Config();
    } catch (...) {
        // A position that cannot be stored is not worth keeping the window for.
    }
    services::programState().ThumbnailsShown = false;
}

void frm_MiniPics::listClicked() {
    if (list_->listIndex() == -1) {
        QApplication::beep();
        return;
    }
    // The command carries no page number, so the page has to be stored before Action is called.
    // List index 3 is stored as 4.
    services::programState().ClickedThumbnail = static_cast<std::int16_t>(list_->listIndex() + 1);
    if (auto* archive = archiveWindow<commands::ArchiveCommandTarget>()) {
        archive->Action(commands::ArchiveCommand::ShowClickedThumbnail);
    }
}

// Needs a level above 60 and no library mode. Dragging index 2 onto index 0 asks the archive
// window for Move_Image(3, 1).
void frm_MiniPics::listDropped(short& StartIndex, short& EndIndex) {
    const services::ProgramState& state = services::programState();
    if (state.UserLevel <= 60 || state.LibraryMode) {
        return;
    }
    if (auto* archive = archiveWindow<commands::PageShower>()) {
        archive->Move_Image(static_cast<std::int16_t>(StartIndex + 1),
                            static_cast<std::int16_t>(EndIndex + 1));
    }
}

// Runs over the whole list, unlike the menu's invert command, which stops at the main window's
// page count. Any nonzero mark becomes 0, and 0 becomes -1.
void frm_MiniPics::invertMarks() {
    for (int i = 0; i < list_->listCount(); ++i) {
        list_->SetSelectList(i, list_->SelectList(i) != 0 ? 0 : -1);
    }
    list_->Refresh();
}

// Handles keys delivered to the window itself; those going to the list are caught in eventFilter.
void frm_MiniPics::keyPressEvent(QKeyEvent* event) {
    if (event->text() == QStringLiteral("*")) {
        invertMarks();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool frm_MiniPics::eventFilter(QObject* watched, QEvent* event) {
    // The list has the focus: "*" reaches the window through it.
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->text() == QStringLiteral("*")) {
            invertMarks();
            // Returning true stops the event here, so the list doesn't process the key as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frm_MiniPics::listMouseUp(short Button, short, int X, int Y) {
    if (Button != 2 || list_->listCount() <= 0) {
        return;
    }
    auto* popup = commands::loadWindowAs<commands::PopupWindow>(commands::kPopUpWindow);
    if (popup == nullptr) {
        return;
    }
    // The pop-up may just have been loaded and would then have no mark commands connected. For one
    // already connected the call returns without adding second handlers.
    connectThumbnailContextCommands();
    const std::int16_t level = services::programState().UserLevel;
    auto set = [popup](const char* name, bool enabled) {
        popup->setItemEnabled(QString::fromLatin1(name), enabled);
    };
    set("men_zavoduvs_ocr", level != 60);
    // At level 65, for example, the OCR entry is enabled with these two entries disabled, and
    // send-to stays off until 70.
    if (level != 60) {
        set("men_zavoduvs_ocr_fulltext", false);
        set("men_zavoduvs_ocr_zones", false);
    }
    set("men_zavoduvs_send_to", level >= 70);
    popup->popUp(commands::PopupWindow::Menu::Thumbnails, list_->mapToGlobal(QPoint(X, Y)));
}

void frm_MiniPics::showPages(const QString& folder, const std::vector<Thumbnail>& pages,
                             bool keepCurrent) {
    list_->Clear();
    // An empty folder leaves the list's previous path in place.
    if (!folder.isEmpty()) {
        list_->setPath(folder);
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
        list_->AddItem(pages[i].imageFile);
        // Marks are assigned by position, which matches the page index because the list was
        // emptied first.
        list_->SetAnnoList(static_cast<int>(i), pages[i].marks);
    }
    if (!keepCurrent) {
        list_->setListIndex(0);
    }
    list_->Refresh();
}

void frm_MiniPics::clearPages() {
    list_->Clear();
    list_->Refresh();
}

void registerThumbnailWindow(archive::ArchiveStore& store) {
    // The maker holds the store by reference and may run much later, so the store must live as
    // long as the registration.
    commands::registerWindowMaker(commands::kThumbnailWindow, [&store]() -> QWidget* {
        frm_MiniPics& window = forms::loadForm<frm_MiniPics>(store);
        placeInMainFrame(window);
        return &window;
    });
}

} // namespace tvx::windows
