/*
 * Shows a file as its type's icon above its name, centred in the widget, and hands it to the
 * desktop to open. The path decides whether a document is held: CreateEmbed sets it once its
 * checks pass, Delete empties it, and DoVerb returns false while it is empty.
 */
#include "windows/image/EmbeddedDocumentView.h"

#include <QDesktopServices>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace tvx::windows {

EmbeddedDocumentView::EmbeddedDocumentView(QWidget* parent)
    : QWidget(parent), icon_(new QLabel(this)), name_(new QLabel(this)) {
    setObjectName(QStringLiteral("OLE1"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(icon_, 0, Qt::AlignHCenter);
    layout->addWidget(name_, 0, Qt::AlignHCenter);
    layout->addStretch();
    name_->setTextInteractionFlags(Qt::NoTextInteraction);
}

bool EmbeddedDocumentView::CreateEmbed(const QString& path) {
    // Clearing first means that a refused file leaves the view empty instead of still showing the
    // earlier document.
    Delete();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isReadable() || info.size() == 0) {
        return false;
    }
    path_ = path;
    icon_->setPixmap(QFileIconProvider().icon(info).pixmap(64, 64));
    name_->setText(info.fileName());
    return true;
}

void EmbeddedDocumentView::Delete() {
    path_.clear();
    icon_->clear();
    name_->clear();
}

bool EmbeddedDocumentView::DoVerb() {
    if (path_.isEmpty()) {
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path_));
}

void EmbeddedDocumentView::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget::mouseDoubleClickEvent(event);
    // The double click opens nothing by itself; a receiver of the signal has to call DoVerb.
    emit DblClick();
}

} // namespace tvx::windows
