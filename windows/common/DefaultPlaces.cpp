#include "windows/common/DefaultPlaces.h"

#include <algorithm>
#include <optional>

namespace tvx::windows {
namespace {

// The image window at full height beside a column of `column` pixels has at
// least half the frame.
bool leavesHalf(int width, int column) {
    return 2 * (width - column) >= width && width - column >= kLeastImageWidth;
}

int searchLeastWidth(const OwnSizes& own) {
    return own.searchLeastWidth > 0 ? std::min(own.searchLeastWidth, own.search.width())
                                    : own.search.width();
}

int searchLeastHeight(const OwnSizes& own) {
    return own.searchLeastHeight > 0 ? std::min(own.searchLeastHeight, own.search.height())
                                     : own.search.height();
}

int thumbnailsTitleWidth(const OwnSizes& own) {
    return std::max(kLeastThumbnailsWidth, own.thumbnailsTitleWidth);
}

// The archive window heads a column with the search window and the hit list
// under it; the image window stands beside the column at full height. Only
// where nothing covers anything and the image keeps half the frame.
std::optional<DefaultPlaces> inColumn(QSize area, const OwnSizes& own) {
    const int w = area.width();
    const int h = area.height();
    const int top = own.archive.height();
    int searchHeight = own.search.height();
    if (top + searchHeight + kLeastHitlistHeight > h) {
        searchHeight = searchLeastHeight(own);
    }
    if (top + searchHeight + kLeastHitlistHeight > h) {
        return std::nullopt;
    }
    const int title = thumbnailsTitleWidth(own);
    const int wideThumbnails = std::max(title, own.thumbnails.width());
    // The widest column that still leaves the image half the frame: the
    // search window at its own width, else at its least, with the
    // thumbnails beside it at their own width, else at their title's; else
    // the thumbnails go to the image window's right edge.
    std::optional<int> column;
    int search = own.search.width();
    for (int thumbnails : {wideThumbnails, title, 0}) {
        for (int s : {own.search.width(), searchLeastWidth(own)}) {
            const int c = std::max({own.archive.width(), s + thumbnails, kLeastHitlistWidth});
            if (leavesHalf(w, c)) {
                column = c;
                search = s;
                break;
            }
        }
        if (column) {
            break;
        }
    }
    if (!column) {
        return std::nullopt;
    }
    search = std::min(search, *column);
    DefaultPlaces p;
    p.archive = QRect(QPoint(0, 0), own.archive);
    p.search = QRect(0, top, search, searchHeight);
    p.hitlist = QRect(0, top + searchHeight, *column, h - top - searchHeight);
    p.image = QRect(*column, 0, w - *column, h);
    const int beside = *column - search;
    p.thumbnails = beside >= title ? QRect(search, top, beside, searchHeight)
                                   : QRect(w - wideThumbnails, 0, wideThumbnails, h);
    return p;
}

// The archive window heads a band across the top, the image window takes
// the whole width under it.
DefaultPlaces inBand(QSize area, const OwnSizes& own) {
    const int w = area.width();
    const int h = area.height();
    const QSize rows =
        own.archiveRows.isEmpty() ? own.archive : own.archiveRows.boundedTo(own.archive);
    // The band is as high as the archive window where the image keeps half
    // the frame under it, else as high as its rows: the image window then
    // lies over the part of the archive window under its rows.
    const int band = 2 * (h - own.archive.height()) >= h ? own.archive.height() : rows.height();
    const int room = w - own.archive.width();
    DefaultPlaces p;
    p.archive = QRect(QPoint(0, 0), own.archive);
    const int search = std::min(own.search.width(), room - kLeastHitlistWidth);
    if (search >= searchLeastWidth(own) && searchLeastHeight(own) <= band) {
        p.search = QRect(own.archive.width(), 0, search, std::min(own.search.height(), band));
        p.hitlist = QRect(p.search.right() + 1, 0, w - p.search.right() - 1, band);
    } else {
        // The hit list beside the archive window, over its keyword cells
        // where the frame has less room than the hit list's least, but
        // never over its rows nor its title.
        if (room >= kLeastHitlistWidth) {
            p.hitlist = QRect(own.archive.width(), 0, room, band);
        } else {
            // Under the archive window's title bar, which keeps showing.
            const int left = std::max(rows.width(), w - kLeastHitlistWidth);
            p.hitlist = QRect(left, own.titleBarHeight, w - left, band - own.titleBarHeight);
        }
    }
    p.image = QRect(0, band, w, h - band);
    const int over = band + own.titleBarHeight;
    if (p.search.isNull()) {
        // Under the band at the right edge: the page shows from the image
        // window's left edge, and the search window stays in front of it
        // after a search. The thumbnails stand beside it.
        p.search = QRect(QPoint(std::max(0, w - own.search.width()), over), own.search);
        const int title = thumbnailsTitleWidth(own);
        p.thumbnails = QRect(std::max(0, p.search.left() - title), over, title, h - over);
    } else {
        const int thumbnails = std::max(thumbnailsTitleWidth(own), own.thumbnails.width());
        p.thumbnails = QRect(w - thumbnails, over, thumbnails, h - over);
    }
    return p;
}

} // namespace

DefaultPlaces defaultPlaces(QSize area, const OwnSizes& own) {
    if (std::optional<DefaultPlaces> p = inColumn(area, own)) {
        return *p;
    }
    return inBand(area, own);
}

} // namespace tvx::windows
