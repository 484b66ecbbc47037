#include "windows/common/MdiChild.h"

#include "commands/WindowNames.h"
#include "commands/windows/ImageWindow.h"
#include "services/text/TextLookup.h"
#include "windows/common/DefaultPlaces.h"

#include "platform/forms/FormRegistry.h"

#include <QAction>
#include <QFontMetrics>
#include <QKeySequence>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>

#include <algorithm>

namespace tvx::windows {
namespace {

// A working copy of the image window (its copy mode set).
bool isWorkingCopy(QWidget& window) {
    auto* image = dynamic_cast<commands::ImageWindow*>(&window);
    return image != nullptr && image->CopyMode();
}

QMdiSubWindow* frameOf(QWidget& window) {
    return qobject_cast<QMdiSubWindow*>(window.parentWidget());
}

// The frame of another loaded window, nullptr when it is not in the frame.
QMdiSubWindow* frameOfForm(const QString& name, const QWidget& besides) {
    for (QWidget* form : forms::loadedForms()) {
        if (form != &besides && forms::formName(form).compare(name, Qt::CaseInsensitive) == 0 &&
            frameOf(*form) != nullptr && !isWorkingCopy(*form)) {
            return frameOf(*form);
        }
    }
    return nullptr;
}

// The thumbnail window's caption, text 12246 ("Image overview").
QString thumbnailsTitle() {
    return services::Get_Text(12246);
}

// The frame width at which a title shows whole: its text in the title
// bar's (bold) font beside the frame's icon, its three buttons and margins.
int widthForTitle(const QMdiSubWindow& frame, const QString& title) {
    QFont font = frame.font();
    font.setBold(true);
    const int bar = frame.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &frame);
    return QFontMetrics(font).horizontalAdvance(title) + 5 * bar;
}

bool is(const QWidget& window, const QString& name) {
    return forms::formName(&window).compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

void placeInMainFrame(QWidget& window) {
    auto* main = qobject_cast<QMainWindow*>(forms::findForm(commands::kMainWindow));
    if (main == nullptr) {
        return;
    }
    auto* area = qobject_cast<QMdiArea*>(main->centralWidget());
    if (area == nullptr) {
        return;
    }
    // A window keeps the size it was made with: the frame grows around it.
    const QSize client = window.size();
    QMdiSubWindow* frame = area->addSubWindow(&window);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    // Ctrl+W is the program's extended search; a frame closes with Ctrl+F4
    // (the desktop's close keys would make Ctrl+W ambiguous in the frame).
    if (QMenu* system = frame->systemMenu()) {
        for (QAction* item : system->actions()) {
            if (item->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W))) {
                item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
            }
        }
    }
    setClientSize(window, client);
    placeByDefault(window);
}

void setClientSize(QWidget& window, QSize client) {
    QMdiSubWindow* frame = frameOf(window);
    if (frame == nullptr) {
        window.resize(client);
        return;
    }
    const QMargins m = frame->contentsMargins();
    frame->resize(client.width() + m.left() + m.right(), client.height() + m.top() + m.bottom());
}

void resizeAsAsked(QWidget& window, QSize& last, QSize asked) {
    if (!last.isValid()) {
        setClientSize(window, asked);
    } else if (asked != last) {
        // What the frame or the user gave beyond (or short of) the size last
        // asked for stays; a window that its layout made larger than that
        // size had no less than its least.
        const QSize before = last.expandedTo(window.minimumSizeHint());
        setClientSize(window, (window.size() + asked - before)
                                  .expandedTo(window.minimumSize())
                                  .expandedTo(QSize(1, 1)));
    }
    last = asked;
}

void placeByDefault(QWidget& window) {
    QMdiSubWindow* frame = frameOf(window);
    if (frame == nullptr || frame->mdiArea() == nullptr) {
        return;
    }
    const QSize area = frame->mdiArea()->viewport()->size();
    auto sizeOf = [&window](const QString& name) {
        const QMdiSubWindow* other = frameOfForm(name, window);
        return other != nullptr ? other->size() : QSize(0, 0);
    };
    OwnSizes own;
    own.archive = sizeOf(commands::kArchiveWindow);
    own.search = sizeOf(commands::kSearchWindow);
    own.hitlist = sizeOf(commands::kHitlistWindow);
    own.image = sizeOf(commands::kImageWindow);
    own.thumbnails = sizeOf(commands::kThumbnailWindow);
    // The column keeps room for the thumbnails beside the search window,
    // whether or not they are open yet.
    if (own.thumbnails.isEmpty()) {
        own.thumbnails = kThumbnailWindowSize + (frame->size() - window.size());
    }
    own.thumbnailsTitleWidth = widthForTitle(*frame, thumbnailsTitle());
    own.titleBarHeight = frame->contentsMargins().top();
    // The search window's content shows whole down to its least size.
    auto least = [](const QMdiSubWindow& f) {
        const QWidget* content = f.widget();
        if (content == nullptr) {
            return QSize();
        }
        const QSize border = f.size() - content->size();
        return QSize(content->minimumWidth() > 0 ? content->minimumWidth() + border.width() : 0,
                     content->minimumHeight() > 0 ? content->minimumHeight() + border.height() : 0);
    };
    const QMdiSubWindow* search =
        is(window, commands::kSearchWindow) ? frame : frameOfForm(commands::kSearchWindow, window);
    if (search != nullptr) {
        own.searchLeastWidth = least(*search).width();
        own.searchLeastHeight = least(*search).height();
    }
    // The archive window's field rows: the panel that holds them, as high
    // as they need.
    const QMdiSubWindow* archive = is(window, commands::kArchiveWindow)
                                       ? frame
                                       : frameOfForm(commands::kArchiveWindow, window);
    if (archive != nullptr && archive->widget() != nullptr) {
        if (const auto* rows = archive->widget()->findChild<QWidget*>(QStringLiteral("panText"));
            rows != nullptr && rows->isVisibleTo(archive->widget())) {
            // The rows panel with the frame's border beside it, as high as
            // the window's laid-out content needs (the cell pane stands
            // apart from it).
            const QWidget& content = *archive->widget();
            const int border =
                archive->width() - content.mapTo(archive, QPoint(0, 0)).x() - content.width();
            const QPoint at = rows->mapTo(archive, QPoint(0, 0));
            own.archiveRows =
                QSize(at.x() + rows->width() + border, at.y() + rows->minimumSizeHint().height());
        }
    }
    QRect place(QPoint(0, 0), frame->size());
    if (is(window, commands::kArchiveWindow)) {
        own.archive = frame->size();
        place = defaultPlaces(area, own).archive;
    } else if (is(window, commands::kSearchWindow)) {
        own.search = frame->size();
        place = defaultPlaces(area, own).search;
    } else if (is(window, commands::kHitlistWindow)) {
        own.hitlist = frame->size();
        place = defaultPlaces(area, own).hitlist;
    } else if (is(window, commands::kImageWindow)) {
        if (isWorkingCopy(window)) {
            // A working copy a little below and right of the main image.
            if (QMdiSubWindow* image = frameOfForm(commands::kImageWindow, window)) {
                place.moveTopLeft(image->geometry().topLeft() + QPoint(30, 30));
            }
        } else {
            own.image = frame->size();
            place = defaultPlaces(area, own).image;
        }
    } else if (is(window, commands::kThumbnailWindow)) {
        own.thumbnails = frame->size();
        place = defaultPlaces(area, own).thumbnails;
    }
    // Kept inside the area: as large as it fits, and moved in from the
    // right and bottom edges.
    const QSize size(std::min(place.width(), std::max(area.width(), 200)),
                     std::min(place.height(), std::max(area.height(), 150)));
    QPoint at = place.topLeft();
    at.setX(std::clamp(at.x(), 0, std::max(0, area.width() - size.width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, area.height() - size.height())));
    frame->setGeometry(QRect(at, size.expandedTo(QSize(1, 1))));
}

QSize leastFrameSize(const QMdiSubWindow& frame) {
    const QWidget* content = frame.widget();
    if (content == nullptr) {
        return frame.minimumSizeHint();
    }
    const QSize border = frame.size() - content->size();
    QSize least = content->minimumSize().expandedTo(content->minimumSizeHint()) + border;
    if (is(*content, commands::kHitlistWindow)) {
        least = least.expandedTo(QSize(kLeastHitlistWidth, kLeastHitlistHeight));
    } else if (is(*content, commands::kThumbnailWindow)) {
        least = least.expandedTo(
            QSize(std::max(kLeastThumbnailsWidth, widthForTitle(frame, thumbnailsTitle())),
                  kLeastThumbnailsHeight));
    } else if (is(*content, commands::kImageWindow)) {
        least = least.expandedTo(kLeastImageSize);
    }
    // Never less than the title bar with its buttons.
    return least.expandedTo(frame.minimumSizeHint());
}

void showWithFrame(QWidget& window) {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window.parentWidget())) {
        frame->show();
    }
    window.show();
}

void showBehindWorkWindows(QWidget& window) {
    QMdiSubWindow* frame = frameOf(window);
    QMdiArea* area = frame != nullptr ? frame->mdiArea() : nullptr;
    if (area == nullptr || frame->isVisible()) {
        window.show();
        return;
    }
    // The area makes a frame it shows the active one, in front of all: the
    // window that was active stays so.
    QMdiSubWindow* active = area->activeSubWindow();
    window.show();
    if (active != nullptr && active != frame && active->isVisible() &&
        area->activeSubWindow() == frame) {
        area->setActiveSubWindow(active);
    }
    // Right under the lowest of them in the stack.
    for (QMdiSubWindow* other : area->subWindowList(QMdiArea::StackingOrder)) {
        const QWidget* content = other->widget();
        if (other != frame && other->isVisible() && content != nullptr &&
            (is(*content, commands::kSearchWindow) || is(*content, commands::kThumbnailWindow))) {
            frame->stackUnder(other);
            return;
        }
    }
}

} // namespace tvx::windows
