/*
 * Shows the current page in a viewer, or an embedded document in its place, and turns the viewer's
 * reports into window state and commands for the archive window. Giving the viewer a file or a
 * slot makes it report a change, from which viewerChanged picks one of two child widgets that
 * share the client area. Other windows are looked up by name at the moment of use, and a step
 * whose window is not loaded does nothing. copyMode_ is tested as each event arrives and keeps a
 * working copy from sending commands or saving its position. unloaded_ makes the teardown run
 * once, whether closing or destruction comes first.
 */
#include "windows/image/frm_Image.h"

#include "archive/config/ViewSettings.h"
#include "archive/store/ArchiveStore.h"
#include "commands/ArchiveCommand.h"
#include "commands/WindowNames.h"
#include "commands/windows/ArchiveCommandTarget.h"
#include "commands/windows/ButtonBar.h"
#include "commands/windows/CopyOptionWindow.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/PageShower.h"
#include "commands/windows/PopupWindow.h"
#include "commands/windows/WindowMakers.h"
#include "commands/windows/WorkRows.h"
#include "commands/windows/ZoomWindow.h"
#include "controls/button/KVButton.h"
#include "controls/panels/KVContainer.h"
#include "imaging/include/KVView.h"
#include "pages/PageDocuments.h"
#include "pages/PvDecompression.h"
#include "services/files/PathNames.h"
#include "services/files/TempFiles.h"
#include "services/state/ArchiveChoice.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/common/MdiChild.h"
#include "windows/common/ProgramMessage.h"
#include "windows/common/TranslateForm.h"
#include "windows/common/WindowPositions.h"
#include "windows/image/ImageArea.h"

#include "platform/forms/FormRegistry.h"
#include "platform/forms/MessageBox.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>

#include <cmath>
#include <utility>

namespace tvx::windows {

namespace {

// Slot number the viewer reports when the page is an embedded document and not a bitmap. Title,
// sizing and revision buttons all branch on it.
constexpr short kEmbeddedDocumentSlot = 32000;
// At the usual 15 twips per pixel (96 dpi) this is a gap of 16 pixels.
constexpr double kRevisionButtonGapTwips = 240;
// Movement up to and including this distance still counts as a click. At 15 twips per pixel, 2
// pixels (30) are a click and 3 pixels (45) are a drag.
constexpr double kDragTwips = 30;

// The archive window in the role the image window uses of it.
template <class Role> Role* archiveWindow() {
    return commands::findWindow<Role>(commands::kArchiveWindow);
}

// The main window in the role the image window uses of it.
template <class Role> Role* mainWindow() {
    return commands::findWindow<Role>(commands::kMainWindow);
}

// Without a loaded archive window the command is dropped silently, so callers need no check of
// their own.
void sendToArchive(commands::ArchiveCommand command) {
    if (auto* archive = archiveWindow<commands::ArchiveCommandTarget>()) {
        archive->Action(command);
    }
}

// The slot the main image window shows; 0 when none is loaded.
short shownBitmap() {
    // Asks the main image window, which need not be the window that runs this code. A result of 0
    // covers both a missing window and an empty viewer.
    commands::ImageWindow* image = mainImageWindow();
    return image != nullptr ? image->KVView1().hBmp() : short(0);
}

// A stored document name gives at most an extension of letters and digits.
QString safeExtension(const QString& name) {
    // For example txt passes, while tx;t! or an extension of nine letters gives an empty string.
    // The result becomes part of a temporary file name, so a name stored in the archive cannot
    // bring separators or other special characters into it.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    const QString extension = services::Get_FileExtension(name);
    return plain.match(extension).hasMatch() ? extension : QString();
}

// Deletes a temporary file, whatever stands in the way.
void deleteQuietly(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    // Some platforms refuse to delete a read-only file, so write permission is given back first.
    // Both results are ignored: a file that another program holds open may stay behind without a
    // message.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(path);
}

QString withInsert(QString text, const QString& value) {
    return text.replace(QStringLiteral("/$"), value);
}

// Runs one step of a sequence that goes on whatever the step raises: the
// embedded-document steps (a document that cannot be extracted ends in the
// read-error message of the container step) and the window position saved
// on unload (a position that cannot be written does not keep the window
// open).
template <class Step> void tolerant(Step&& step) {
    // A step that raises leaves the variables it was about to assign as they were. Callers
    // therefore declare their result empty beforehand and test it afterwards, as
    // showEmbeddedDocument does with tempPath.
    try {
        std::forward<Step>(step)();
    } catch (...) {
        // Ignored by design, see above.
    }
}

} // namespace

frm_Image::frm_Image(archive::ArchiveStore& store, bool copyMode, QWidget* parent)
    : QWidget(parent), store_(store), viewer_(new KVView(this)),
      ole_(new EmbeddedDocumentView(this)), copyMode_(copyMode) {
    // Working copies register under the same name, so a lookup by name can return either kind and
    // mainImageWindow has to tell them apart by CopyMode.
    forms::registerForm(*this, commands::kImageWindow);
    viewer_->setObjectName(QStringLiteral("KVView1"));
    ole_->hide();
    for (int i = 0; i < 2; ++i) {
        auto* button = new QPushButton(i == 0 ? QStringLiteral("<") : QStringLiteral(">"), this);
        button->setObjectName(QStringLiteral("cmdRevision(%1)").arg(i));
        button->setFixedSize(32, 24);
        button->hide();
        // The index is captured by value because the click comes long after the loop variable is
        // gone.
        connect(button, &QPushButton::clicked, this, [this, i] { revisionClicked(i); });
        revision_[static_cast<std::size_t>(i)] = button;
    }
    viewer_->installEventFilter(this);
    connect(viewer_, &KVView::Changed, this, &frm_Image::viewerChanged);
    connect(viewer_, &KVView::AnnotationsChanged, this, &frm_Image::viewerAnnotationsChanged);
    connect(viewer_, &KVView::PrintNotify, this, &frm_Image::viewerPrintNotify);
    connect(viewer_, &KVView::MouseDown, this, &frm_Image::viewerMouseDown);
    connect(viewer_, &KVView::MouseMove, this, &frm_Image::viewerMouseMove);
    connect(viewer_, &KVView::MouseUp, this, &frm_Image::viewerMouseUp);
    connect(ole_, &EmbeddedDocumentView::DblClick, this, [this] { ole_->DoVerb(); });

    setWindowTitle(services::Get_Text(12176));
    resize(640, 800);
    Translate_Form(*this);
    restorePosition();
    // Qt holds back the resize event of a hidden widget until it is shown, so the first layout is
    // done by hand after the position is known.
    layOut();

    services::ProgramState& state = services::programState();
    state.ActiveImageWindow = this;
    // A copy becomes the active image window too, but the open flag stands for the main window
    // alone. unload clears it under the same condition.
    if (!copyMode_) {
        state.ImageWindowOpen = true;
    }
    viewer_->setHideAnnotations(state.Settings.HideAnnotations);
    viewer_->setGreyscale(state.Settings.DisplayMode);
    connectImageContextCommands(store_);
}

frm_Image::~frm_Image() {
    // Destroyed without an unload (its frame went with the main window):
    // the other windows may be going too, so only the slot and the
    // temporary document are let go.
    if (!unloaded_) {
        unloaded_ = true;
        // With signals on, releasing the slot would run viewerChanged, which reaches for the
        // archive window and the store. As that path is cut off, the temporary document has to be
        // dropped explicitly below.
        viewer_->blockSignals(true);
        viewer_->sethBmp(0);
        dropTempDocument();
    }
}

QWidget& frm_Image::cmdRevision(std::int16_t Index) {
    // Every index other than 0 gives the forward button, so no argument is out of range.
    return *revision_.at(Index == 0 ? 0 : 1);
}

// Within this class the enabled states are set here alone; setRevisionButtons changes visibility
// and stacking but leaves them as they are.
void frm_Image::showRevisionButtons(bool shown, bool backEnabled, bool forwardEnabled) {
    for (QPushButton* button : revision_) {
        button->setVisible(shown);
    }
    revision_[0]->setEnabled(backEnabled);
    revision_[1]->setEnabled(forwardEnabled);
}

void frm_Image::DoUnload() {
    forms::unloadForm(this);
}

void frm_Image::restorePosition() {
    const QString name = services::archiveChoice().ArchiveName;
    if (copyMode_ || name.isEmpty()) {
        return;
    }
    // The key joins a fixed word and the archive name, so an archive called Demo uses "ImageWindow
    // Demo". savePosition has to build the same key, or a saved place is not found again.
    Get_ArchiveWindowPos(QStringLiteral("ImageWindow ") + name, QStringLiteral("ImageWindow"),
                         store_.iniFile(), *this);
}

void frm_Image::savePosition() {
    const QString name = services::archiveChoice().ArchiveName;
    if (copyMode_ || name.isEmpty()) {
        return;
    }
    tolerant([&] { Save_WindowPos(QStringLiteral("ImageWindow ") + name, *this); });
}

void frm_Image::layOut() {
    const double tpp = twipsPerPixel(*this);
    const int gap = static_cast<int>(std::lround(kRevisionButtonGapTwips / tpp));
    const QSize client = size();
    int x = 4;
    for (QPushButton* button : revision_) {
        // In a client area 700 pixels high with a 16 pixel gap, the 24 pixel buttons sit at y =
        // 660. Their x positions are 4 and 40, from 4 + 32 + 4.
        button->move(x, client.height() - button->height() - gap);
        x += button->width() + 4;
    }
    viewer_->setGeometry(0, 0, client.width(), client.height());
    // In size mode 2 the embedded view keeps the geometry it has; stretching it here would undo
    // the mode sizeEmbeddedDocument chose for a fit of 100.
    if (ole_->SizeMode() != 2) {
        ole_->setGeometry(0, 0, client.width(), client.height());
    }
}

void frm_Image::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

bool frm_Image::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::FocusIn) {
        // Copies take this role as well, so the shared pointer follows whichever image window was
        // used last.
        services::programState().ActiveImageWindow = this;
    }
    return QWidget::event(event);
}

void frm_Image::closeEvent(QCloseEvent* event) {
    unload();
    event->accept();
}

void frm_Image::unload() {
    if (unloaded_) {
        return;
    }
    // Set before any other step, so a repeated close finds the work done and the destructor later
    // skips its own reduced cleanup.
    unloaded_ = true;
    // Releasing the shown slot reports action 6 at once, which drops the
    // temporary document.
    viewer_->sethBmp(0);
    if (auto* buttons = mainWindow<commands::ButtonBar>()) {
        buttons->Set_ToolbarButtons(0);
    }
    services::ProgramState& state = services::programState();
    // Closing a working copy must leave these flags alone, as the main window may still be open
    // and showing a document.
    if (!copyMode_) {
        state.EmbeddedDocumentShown = false;
        state.ImageWindowOpen = false;
    }
    edocMode_ = false;
    savePosition();
}

// ---- What the viewer reports ------------------------------------------------------

void frm_Image::viewerChanged(short Action) {
    if (copyMode_) {
        return;
    }
    switch (Action) {
    case 1:
    case 2:
    case 3:
        // Both calls check for themselves whether they apply: the first returns unless a document
        // is shown, the second unless areas are being recorded.
        sizeEmbeddedDocument();
        recordImageArea();
        break;
    case 4:
    case 255:
        if (viewer_->hBmp() == kEmbeddedDocumentSlot) {
            showEmbeddedDocument();
        } else {
            showPageImage();
        }
        // Sent after the switch, so a receiver that asks this window finds its mode and title
        // already matching the new page. It is also sent when the embedded document could not be
        // opened.
        sendToArchive(commands::ArchiveCommand::ImageShown);
        setRevisionButtons();
        break;
    case 5:
        sendToArchive(commands::ArchiveCommand::ImageDropped);
        ole_->hide();
        viewer_->show();
        dropTempDocument();
        break;
    case 6:
        if (store_.IsOpen()) {
            auto* pages = archiveWindow<commands::PageShower>();
            // The archive window hears of a drop here if its last load raised no error and the
            // main viewer is really empty. Action 5 above reports the drop without these
            // conditions.
            if (pages != nullptr && !pages->Get_ImgLoadError() && shownBitmap() == 0) {
                sendToArchive(commands::ArchiveCommand::ImageDropped);
            }
            ole_->Delete();
            dropTempDocument();
            ole_->hide();
            viewer_->show();
        }
        break;
    default:
        break;
    }
}

void frm_Image::dropTempDocument() {
    // The member is emptied before the file is deleted, so a second call gets an empty path and
    // does nothing. That lets several actions call this without tracking who was first.
    deleteQuietly(std::exchange(tempDocPath_, QString()));
}

void frm_Image::sizeEmbeddedDocument() {
    if (viewer_->hBmp() != kEmbeddedDocumentSlot) {
        return;
    }
    // A fit of 100 selects size mode 2, and -2 selects mode 3 stretched over the window. Any other
    // fit, such as -1 for the page width, leaves the embedded view as it was.
    if (viewer_->FitImage() == 100) {
        ole_->setSizeMode(2);
    } else if (viewer_->FitImage() == -2) {
        ole_->setSizeMode(3);
        ole_->setGeometry(0, 0, width(), height());
    }
}

void frm_Image::recordImageArea() {
    if (!services::programState().Settings.SaveImagearea) {
        return;
    }
    auto* archive = archiveWindow<commands::WorkRows>();
    if (archive == nullptr) {
        return;
    }
    archive::ViewSettings& view = archive->viewSettings();
    // Row 2 wins if both rows are shown. Each row has its own set of five areas, indexed by the
    // current field; a position below 0 or above 4 records nothing.
    if (archive->workRowShown(2)) {
        const int field = archive->EditPos();
        if (field >= 0 && field < 5) {
            view.EditImageAreas[static_cast<std::size_t>(field)] = ImageAreaText(*viewer_);
        }
    } else if (archive->workRowShown(3)) {
        const int field = archive->PostIndexPos();
        if (field >= 0 && field < 5) {
            view.PostImageAreas[static_cast<std::size_t>(field)] = ImageAreaText(*viewer_);
        }
    }
}

void frm_Image::showEmbeddedDocument() {
    services::programState().EmbeddedDocumentShown = true;
    edocMode_ = true;
    const QString pageFile = viewer_->Filename();
    QString name;
    // If the name cannot be read it stays empty: the title then ends in the bare separator and the
    // temporary file gets no extension.
    tolerant([&] { name = pages::embeddedDocumentName(pageFile); });
    setWindowTitle(services::Get_Text(12176) + QStringLiteral(" - ") + name);
    QString tempPath;
    tolerant([&] {
        tempPath = services::Get_TempFileName(QStringLiteral("TEMP"), safeExtension(name),
                                              QStringLiteral("~QB"));
    });
    if (!tempPath.isEmpty()) {
        tolerant([&] { pages::extractEmbeddedDocument(pageFile, tempPath); });
        // Restricted to the owner after the extraction, so the permissions apply to the file as it
        // was finally written.
        QFile::setPermissions(tempPath, QFile::ReadOwner | QFile::WriteOwner);
    }
    // This is the one place where a failure of the earlier steps surfaces. A path that is empty or
    // holds no usable document ends in the message, and the widgets keep their visibility.
    if (!ole_->CreateEmbed(tempPath)) {
        Show_Message(withInsert(services::Get_Text(264), tempPath), forms::vbExclamation);
    } else {
        viewer_->hide();
        ole_->show();
        ole_->raise();
    }
    // The previous file goes only after the embedded view was given the new one. The new path is
    // kept even when opening failed, so a later drop still removes that file.
    deleteQuietly(tempDocPath_);
    tempDocPath_ = tempPath;
    showWithFrame(*this);
    raise();
}

// The temporary file of an earlier document is left in place here; it goes when the viewer reports
// action 5 or 6, or when the next document replaces it.
void frm_Image::showPageImage() {
    services::programState().EmbeddedDocumentShown = false;
    edocMode_ = false;
    setWindowTitle(services::Get_Text(12176));
    ole_->hide();
    viewer_->show();
    ole_->Delete();
    if (auto* zoom = mainWindow<commands::ZoomWindow>()) {
        zoom->followZoomWindow();
    }
}

void frm_Image::setRevisionButtons() {
    const bool shown = viewer_->Revisions() > 0 && viewer_->hBmp() != kEmbeddedDocumentSlot;
    for (QPushButton* button : revision_) {
        button->setVisible(shown);
        // The viewer is a sibling that fills the whole client area, so without raising, the
        // buttons could lie hidden beneath it.
        button->raise();
    }
}

void frm_Image::revisionClicked(int Index) {
    if (copyMode_) {
        return;
    }
    auto* archive = archiveWindow<commands::PageShower>();
    if (archive == nullptr) {
        return;
    }
    const int step = Index == 0 ? -1 : 1;
    // At revision position 2 the back button asks for 1 and the forward button for 3. No bounds
    // are applied here.
    archive->Show_Image(archive->m_AktImage(), false, false,
                        static_cast<std::int16_t>(archive->m_RevisionPos() + step));
}

void frm_Image::viewerAnnotationsChanged() {
    if (!copyMode_) {
        sendToArchive(commands::ArchiveCommand::AnnotationsChanged);
    }
}

// Action is both question and answer: the viewer reads the changed value when the signal returns,
// so the connection has to stay direct. 11 passes through unchanged, and 0 is the answer when the
// option window cannot be loaded.
void frm_Image::viewerPrintNotify(short& Action) {
    if (Action == 11) {
        return;
    }
    auto* dialog = commands::loadWindowAs<commands::CopyOptionWindow>(commands::kCopyOptionWindow);
    if (dialog == nullptr) {
        Action = 0;
        return;
    }
    QWidget& form = dialog->form();
    if (auto* modal = qobject_cast<QDialog*>(&form)) {
        // exec blocks until the user closes the dialog; the scale and target read below are
        // therefore the final choices.
        modal->exec();
    }
    viewer_->setPrintMode(dialog->ExactScale() ? 1 : 0);
    Action = dialog->CopyTarget();
}

// ---- Keys ---------------------------------------------------------------------------

void frm_Image::keyReleaseEvent(QKeyEvent* event) {
    if (copyMode_) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    // The mask leaves out the keypad modifier, so the page keys of the numeric pad work like the
    // separate ones.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    commands::ArchiveCommand command{};
    bool known = true;
    if (mods == Qt::NoModifier && event->key() == Qt::Key_PageUp) {
        command = commands::ArchiveCommand::NextPage;
    } else if (mods == Qt::NoModifier && event->key() == Qt::Key_PageDown) {
        command = commands::ArchiveCommand::PreviousPage;
    } else if (mods == Qt::ShiftModifier && event->key() == Qt::Key_PageUp) {
        command = commands::ArchiveCommand::PreviousRecord;
    } else if (mods == Qt::ShiftModifier && event->key() == Qt::Key_PageDown) {
        command = commands::ArchiveCommand::NextRecord;
    } else {
        known = false;
    }
    if (known) {
        sendToArchive(command);
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

// ---- Context menu -------------------------------------------------------------------

void frm_Image::viewerMouseDown(short, short, int X, int Y) {
    // Positions are kept in twips so that the drag threshold means the same distance at any screen
    // resolution.
    const double tpp = twipsPerPixel(*this);
    rightDragMoved_ = false;
    downX_ = X * tpp;
    downY_ = Y * tpp;
}

void frm_Image::viewerMouseMove(short, short, int X, int Y) {
    const double tpp = twipsPerPixel(*this);
    if (std::fabs(X * tpp - downX_) > kDragTwips || std::fabs(Y * tpp - downY_) > kDragTwips) {
        // Stays set until the next press, so dragging away and back to the starting point still
        // counts as a drag.
        rightDragMoved_ = true;
    }
}

void frm_Image::viewerMouseUp(short Button, short, int X, int Y) {
    if (Button != 2 || viewer_->hBmp() == 0 || rightDragMoved_) {
        return;
    }
    setFocus();
    showContextMenu(viewer_->mapToGlobal(QPoint(X, Y)));
}

void frm_Image::showContextMenu(QPoint at) {
    auto* popup = commands::loadWindowAs<commands::PopupWindow>(commands::kPopUpWindow);
    if (popup == nullptr) {
        return;
    }
    // Loading may just have created a new pop-up window whose items have no connections yet.
    connectImageContextCommands(store_);
    const services::ProgramState& state = services::programState();
    commands::ImageWindow* mainImage = mainImageWindow();
    // The format comes from the main window even if the click was in a copy, so the layer item
    // follows the main page.
    const short mainFormat = mainImage != nullptr ? mainImage->KVView1().ImageFormat() : short(0);
    popup->setItemShown(u"men_image_palvera_layers", true);
    popup->setItemEnabled(u"men_image_palvera_layers", mainFormat == 12);
    const pages::PVDecompressionParams& layers = pages::pvDecompressionParams();
    // The order has to match the item numbers: 0 bitonal, 1 foreground, 2 background.
    const std::int32_t layerOn[3] = {layers.bitonal, layers.foreground, layers.background};
    for (int i = 0; i < 3; ++i) {
        popup->setItemChecked(QStringLiteral("men_image_palvera_layer(%1)").arg(i),
                              layerOn[i] != 0);
    }
    // Level 60 alone is barred from changing positions, while sending needs 70 or more. A user at
    // level 65 may therefore do the first but not the second.
    popup->setItemEnabled(u"men_image_change_position", state.UserLevel != 60 && !copyMode_);
    popup->setItemEnabled(u"men_image_ocr", false);
    popup->setItemEnabled(u"men_image_send_to", state.UserLevel >= 70 && !copyMode_);
    popup->setItemEnabled(u"men_image_copy_ocr", !copyMode_);
    popup->setItemEnabled(u"men_image_create_copy", !copyMode_);
    popup->popUp(commands::PopupWindow::Menu::Image, at);
}

// ---- Layered pages --------------------------------------------------------------

void frm_Image::ReLoadPVF() {
    // The layer choice has to reach the decompression before the page is loaded again, or the old
    // layers would be shown.
    pages::Pass_PvDecompression(pages::pvDecompressionParams());
    auto* rows = archiveWindow<commands::WorkRows>();
    auto* pages = archiveWindow<commands::PageShower>();
    if (rows == nullptr || pages == nullptr) {
        return;
    }
    if (rows->PostindexMode()) {
        // Assigning the viewer its own file name makes it read the page again, without going
        // through the archive window.
        viewer_->setFilename(viewer_->Filename());
        return;
    }
    // The command carries no page number, so the page is placed in the shared state before it is
    // sent.
    services::programState().ClickedThumbnail = pages->Get_ActiveImage();
    sendToArchive(commands::ArchiveCommand::ShowClickedThumbnail);
}

bool frm_Image::eventFilter(QObject* watched, QEvent* event) {
    // The page keys reach the window while the viewer has the focus.
    if (watched == viewer_ && event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown) {
            keyReleaseEvent(key);
            // Page keys end here even when their modifiers match no command, such as Ctrl with
            // Page Up, so the viewer does not act on them as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

commands::ImageWindow* mainImageWindow() {
    for (commands::ImageWindow* image :
         commands::findWindows<commands::ImageWindow>(commands::kImageWindow)) {
        if (!image->CopyMode()) {
            return image;
        }
    }
    return nullptr;
}

// ---- Registration -------------------------------------------------------------------

void registerImageWindow(archive::ArchiveStore& store) {
    // The maker keeps a reference to the store, which therefore has to outlive the registration.
    commands::registerWindowMaker(commands::kImageWindow, [&store]() -> QWidget* {
        frm_Image& window = forms::loadForm<frm_Image>(store, false);
        placeInMainFrame(window);
        // The constructor restored the position before the window had its frame, so it is repeated
        // now that the placement is done.
        window.restorePosition();
        return &window;
    });
}

} // namespace tvx::windows
