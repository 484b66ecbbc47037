#include "testsupport/ImageStandIns.h"

#include "commands/WindowNames.h"

#include "imaging/include/KVView.h"
#include "imaging/include/kvscan.h"

#include "platform/forms/FormRegistry.h"

#include <QVBoxLayout>

namespace tvx::test {

// An empty name means the image window's own.
ImageStandIn::ImageStandIn(const QString& name) {
    forms::registerForm(*this, name.isEmpty() ? commands::kImageWindow : name);
    setWindowTitle(QStringLiteral("Image"));
    auto* layout = new QVBoxLayout(this);
    viewer_ = new KVView(this);
    viewer_->setObjectName(QStringLiteral("KVView1"));
    layout->addWidget(viewer_, 1);
    resize(420, 560);
}

std::int16_t ImageStandIn::showBlankPage(int width, int height) {
    const std::int16_t slot = KVCreateImage(nullptr, width, height, 100, 100, nullptr, 0);
    viewer_->sethBmp(slot);
    return slot;
}

void ImageStandIn::DoUnload() {
    forms::unloadForm(this);
}

ThumbnailsStandIn::ThumbnailsStandIn() {
    forms::registerForm(*this, commands::kThumbnailWindow);
}

} // namespace tvx::test
