#include "windows/archive/ViewerAccess.h"

#include <QMetaObject>
#include <QVariant>
#include <QWidget>

namespace tvx::windows {

namespace {

QObject* findControl(QWidget& window, const char* className, const QString& name) {
    if (auto* byName = window.findChild<QObject*>(name)) {
        return byName;
    }
    for (QObject* child : window.findChildren<QObject*>()) {
        if (qstrcmp(child->metaObject()->className(), className) == 0) {
            return child;
        }
    }
    return nullptr;
}

std::int16_t intProperty(const QObject* o, const char* name) {
    return o == nullptr ? 0 : static_cast<std::int16_t>(o->property(name).toInt());
}

void set(QObject* o, const char* name, const QVariant& value) {
    if (o != nullptr) {
        o->setProperty(name, value);
    }
}

} // namespace

QObject* findViewer(QWidget& imageWindow) {
    return findControl(imageWindow, "KVView", QStringLiteral("KVView1"));
}

QObject* findThumbnailList(QWidget& thumbnailWindow) {
    return findControl(thumbnailWindow, "KVFPic", QStringLiteral("KVFPic1"));
}

std::int16_t ViewerAccess::hBmp() const {
    return intProperty(viewer_, "hBmp");
}
void ViewerAccess::setHBmp(std::int16_t slot) {
    set(viewer_, "hBmp", slot);
}
void ViewerAccess::setFilename(const QString& path) {
    set(viewer_, "Filename", path);
}
void ViewerAccess::setFitImage(std::int16_t mode) {
    set(viewer_, "FitImage", mode);
}
bool ViewerAccess::autoPaint() const {
    return viewer_ != nullptr && viewer_->property("AutoPaint").toBool();
}
void ViewerAccess::setAutoPaint(bool on) {
    set(viewer_, "AutoPaint", on);
}
void ViewerAccess::setGreyscale(std::int16_t mode) {
    set(viewer_, "Greyscale", mode);
}
void ViewerAccess::setOrientation(std::int16_t degrees) {
    set(viewer_, "Orientation", degrees);
}
std::int16_t ViewerAccess::revisions() const {
    return intProperty(viewer_, "Revisions");
}
bool ViewerAccess::annotationsChanged() const {
    return intProperty(viewer_, "AnnotationsChanged") != 0;
}

void ThumbnailAccess::clear() {
    if (list_ != nullptr) {
        QMetaObject::invokeMethod(list_, "Clear");
    }
}
void ThumbnailAccess::setPath(const QString& path) {
    set(list_, "Path", path);
}
void ThumbnailAccess::addItem(std::int32_t value) {
    if (list_ != nullptr) {
        QMetaObject::invokeMethod(list_, "AddItem", Q_ARG(int, value));
    }
}
std::int16_t ThumbnailAccess::annoList(std::int16_t index) const {
    int flags = 0;
    if (list_ != nullptr) {
        QMetaObject::invokeMethod(list_, "AnnoList", Q_RETURN_ARG(int, flags), Q_ARG(int, index));
    }
    return static_cast<std::int16_t>(flags);
}
void ThumbnailAccess::setAnnoList(std::int16_t index, std::int16_t flags) {
    if (list_ != nullptr) {
        QMetaObject::invokeMethod(list_, "setAnnoList", Q_ARG(int, index), Q_ARG(int, flags));
    }
}
std::int16_t ThumbnailAccess::listCount() const {
    return intProperty(list_, "ListCount");
}
std::int16_t ThumbnailAccess::listIndex() const {
    return list_ == nullptr ? -1 : intProperty(list_, "ListIndex");
}
void ThumbnailAccess::setListIndex(std::int16_t index) {
    set(list_, "ListIndex", index);
}
void ThumbnailAccess::refresh() {
    if (list_ != nullptr) {
        QMetaObject::invokeMethod(list_, "Refresh");
    }
}

} // namespace tvx::windows
