/*
 * Shows a please-wait box with a progress bar while long work runs, and drives it from a watcher
 * registered with the long-work service. The first begin loads the window, progress calls fill its
 * bar at a limited rate, and the matching last end unloads it. Painting happens inside those
 * calls, because the work keeps the normal event loop from running.
 */
#include "windows/wait/frm_Wait.h"

#include "commands/WindowNames.h"
#include "commands/windows/WindowMakers.h"
#include "services/state/LongWork.h"
#include "services/state/ProgramIdentity.h"
#include "services/text/TextLookup.h"

#include "controls/floodbar/KVFloodBar.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace tvx::windows {

frm_Wait::frm_Wait(QWidget* parent) : QDialog(parent) {
    forms::registerForm(*this, commands::kWaitWindow);
    // The hourglass for the whole screen while the window is loaded.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors form a stack, so each one set must be restored exactly once; this flag
    // records whether that is still owed.
    cursorSet_ = true;
    setWindowTitle(services::kProductName);
    auto* layout = new QHBoxLayout(this); // owned by the dialog
    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("lbl_Wait"));
    // "Please wait" in the current language.
    label_->setText(services::Get_Text(410));
    progress_ = new kvcontrols::KVFloodBar(this);
    progress_->setObjectName(QStringLiteral("panProgress"));
    progress_->setMinimum(0);
    progress_->setMaximum(100);
    progress_->setShowPercentage(true);
    progress_->setFixedHeight(18);
    auto* words = new QVBoxLayout; // owned by the layout
    words->addWidget(label_);
    words->addWidget(progress_);
    layout->addWidget(picture);
    layout->addLayout(words, 1);
    resize(300, 90);
    // The middle of the screen.
    if (QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // A 300 by 90 window on a 1920 by 1080 screen lands at 810, 495. The size must be set
        // before this.
        move(area.width() / 2 - width() / 2, area.height() / 2 - height() / 2);
    }
}

frm_Wait::~frm_Wait() {
    if (cursorSet_) {
        QApplication::restoreOverrideCursor();
    }
}

void frm_Wait::DoUnload() {
    if (cursorSet_) {
        QApplication::restoreOverrideCursor();
        // Cleared before unloading so the destructor doesn't restore a second time and remove an
        // override set by someone else.
        cursorSet_ = false;
    }
    forms::unloadForm(this);
}

void frm_Wait::showProgress(std::int64_t done, std::int64_t total) {
    if (total > 0) {
        // Capping done at total keeps the bar at 100 or below: 3 of 4 gives 75, 5 of 4 gives 100.
        // The doubles avoid an integer division.
        progress_->setValue(static_cast<float>(100.0 * static_cast<double>(std::min(done, total)) /
                                               static_cast<double>(total)));
    }
}

namespace {

// Long work seen in the wait window; the windows are painted meanwhile.
class WaitWindowWatcher final : public services::LongWorkWatcher {
  public:
    void begin() override {
        // Nested work shares one window: only the outermost begin opens it, and only the end that
        // brings the depth back to 0 closes it.
        if (depth_++ > 0) {
            return;
        }
        window_ = &forms::loadForm<frm_Wait>();
        window_->show();
        window_->raise();
        clock_.start();
        paint();
    }
    void progress(std::int64_t done, std::int64_t total) override {
        // Reports within 100 ms of the last paint are dropped, so the bar may never show the final
        // value.
        if (window_ == nullptr || clock_.elapsed() < kPaintEveryMs) {
            return;
        }
        clock_.restart();
        window_->showProgress(done, total);
        paint();
    }
    void end() override {
        if (--depth_ > 0) {
            return;
        }
        if (window_ != nullptr) {
            window_->DoUnload();
        }
        window_ = nullptr;
    }

  private:
    static constexpr qint64 kPaintEveryMs = 100;
    static void paint() {
        // Excluded input isn't discarded; it stays queued and is delivered once events are
        // processed normally again.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::ExcludeSocketNotifiers);
    }

    int depth_ = 0;
    // Becomes null by itself if the window is destroyed elsewhere, which the null tests in
    // progress and end rely on.
    QPointer<frm_Wait> window_;
    QElapsedTimer clock_;
};

} // namespace

void registerWaitWindow() {
    commands::registerWindowMaker(commands::kWaitWindow,
                                  [] { return &forms::loadForm<frm_Wait>(); });
    // Static, so the pointer handed to the service stays valid after this function returns.
    static WaitWindowWatcher watcher;
    services::setLongWorkWatcher(&watcher);
}

} // namespace tvx::windows
