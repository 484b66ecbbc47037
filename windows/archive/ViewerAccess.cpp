/*
 * Finds the viewer and the thumbnail list inside their windows and forwards calls to them through
 * two thin wrappers. Each wrapper holds one plain pointer and tests it on every call, so callers
 * can chain calls without checking first. With a null pointer, setters do nothing and getters
 * return a neutral value. The wrappers keep no state of their own, so a read reflects what the
 * control reports at that moment.
 */
#include "windows/archive/ViewerAccess.h"

#include "imaging/include/KVFPic.h"
#include "imaging/include/KVView.h"

#include <QWidget>

namespace tvx::windows {

namespace {

// The search covers nested children too. The object name wins; failing that, the first child of
// the control's type is taken, so a window whose control carries another name still works. Null
// means there is no such control at all.
template <class Control> Control* findControl(QWidget& window, const QString& name) {
    if (auto* byName = window.findChild<Control*>(name)) {
        return byName;
    }
    return window.findChild<Control*>();
}

} // namespace

KVView* findViewer(QWidget& imageWindow) {
    return findControl<KVView>(imageWindow, QStringLiteral("KVView1"));
}

KVFPic* findThumbnailList(QWidget& thumbnailWindow) {
    return findControl<KVFPic>(thumbnailWindow, QStringLiteral("KVFPic1"));
}

std::int16_t ViewerAccess::hBmp() const {
    return viewer_ != nullptr ? viewer_->hBmp() : std::int16_t(0);
}
void ViewerAccess::setHBmp(std::int16_t slot) {
    if (viewer_ != nullptr) {
        viewer_->sethBmp(slot);
    }
}
QString ViewerAccess::filename() const {
    return viewer_ != nullptr ? viewer_->Filename() : QString();
}
void ViewerAccess::setFilename(const QString& path) {
    if (viewer_ != nullptr) {
        viewer_->setFilename(path);
    }
}
void ViewerAccess::setFitImage(std::int16_t mode) {
    if (viewer_ != nullptr) {
        viewer_->setFitImage(mode);
    }
}
// False can also mean that there is no viewer; valid() tells the two apart.
bool ViewerAccess::autoPaint() const {
    return viewer_ != nullptr && viewer_->AutoPaint() != 0;
}
void ViewerAccess::setAutoPaint(bool on) {
    if (viewer_ != nullptr) {
        // The control takes its switches as numbers, with -1 for on and 0 for off.
        viewer_->setAutoPaint(on ? -1 : 0);
    }
}
void ViewerAccess::setGreyscale(std::int16_t mode) {
    if (viewer_ != nullptr) {
        viewer_->setGreyscale(mode);
    }
}
void ViewerAccess::setOrientation(std::int16_t degrees) {
    if (viewer_ != nullptr) {
        viewer_->setOrientation(degrees);
    }
}
std::int16_t ViewerAccess::revisions() const {
    return viewer_ != nullptr ? viewer_->Revisions() : std::int16_t(0);
}
// Any nonzero flag counts as changed, not just the -1 that setAnnotationsChanged writes.
bool ViewerAccess::annotationsChanged() const {
    return viewer_ != nullptr && viewer_->AnnotationsChangedFlag() != 0;
}
void ViewerAccess::setAnnotationsChanged(bool changed) {
    if (viewer_ != nullptr) {
        viewer_->setAnnotationsChanged(changed ? -1 : 0);
    }
}

void ThumbnailAccess::clear() {
    if (list_ != nullptr) {
        list_->Clear();
    }
}
void ThumbnailAccess::setPath(const QString& path) {
    if (list_ != nullptr) {
        list_->setPath(path);
    }
}
void ThumbnailAccess::addItem(std::int32_t value) {
    if (list_ != nullptr) {
        list_->AddItem(value);
    }
}
std::int16_t ThumbnailAccess::annoList(std::int16_t index) const {
    return list_ != nullptr ? list_->AnnoList(index) : std::int16_t(0);
}
void ThumbnailAccess::setAnnoList(std::int16_t index, std::int16_t flags) {
    if (list_ != nullptr) {
        list_->SetAnnoList(index, flags);
    }
}
std::int16_t ThumbnailAccess::listCount() const {
    return list_ != nullptr ? list_->listCount() : std::int16_t(0);
}
std::int16_t ThumbnailAccess::listIndex() const {
    // Without a list this is -1 rather than 0, because 0 is the index of the first item.
    return list_ != nullptr ? list_->listIndex() : std::int16_t(-1);
}
void ThumbnailAccess::setListIndex(std::int16_t index) {
    if (list_ != nullptr) {
        list_->setListIndex(index);
    }
}
void ThumbnailAccess::setSelected(std::int16_t index, bool selected) {
    if (list_ != nullptr) {
        list_->SetSelectList(index, selected ? -1 : 0);
    }
}
bool ThumbnailAccess::selected(std::int16_t index) const {
    return list_ != nullptr && list_->SelectList(index) != 0;
}
std::int32_t ThumbnailAccess::item(std::int16_t index) const {
    // The 0 for a missing list looks the same as an item whose value is 0.
    return list_ != nullptr ? list_->List(index) : 0;
}
void ThumbnailAccess::refresh() {
    if (list_ != nullptr) {
        list_->Refresh();
    }
}

} // namespace tvx::windows
