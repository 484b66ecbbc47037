#include "windows/common/DefaultPlaces.h"

#include <algorithm>

namespace tvx::windows {

DefaultPlaces defaultPlaces(QSize area, const OwnSizes& own) {
    const int w = area.width();
    const int h = area.height();
    DefaultPlaces p;
    p.archive = QRect(QPoint(0, 0), own.archive);
    const bool stacked = own.archive.height() + own.search.height() + kLeastHitlistHeight <= h;
    const int thumbnailsWidth = std::max(kLeastThumbnailsWidth, own.thumbnailsTitleWidth);
    if (stacked) {
        // The column is as wide as the thumbnails beside the search window
        // need, at their own width where the image window keeps its least
        // width, else at the width of their title, else as wide as the
        // archive and search windows.
        const int narrow = std::max(own.archive.width(), own.search.width());
        int column = narrow;
        for (int thumbnails :
             {std::max(thumbnailsWidth, own.thumbnails.width()), thumbnailsWidth}) {
            const int wide = std::max(narrow, own.search.width() + thumbnails);
            if (w - wide >= kLeastImageWidth) {
                column = wide;
                break;
            }
        }
        const int listTop = own.archive.height() + own.search.height();
        p.search = QRect(QPoint(0, own.archive.height()), own.search);
        p.hitlist = QRect(0, listTop, column, h - listTop);
        p.image = QRect(column, 0, w - column, h);
        const int beside = column - own.search.width();
        p.thumbnails =
            beside >= thumbnailsWidth
                ? QRect(own.search.width(), own.archive.height(), beside, own.search.height())
                : QRect(w - own.thumbnails.width(), 0, own.thumbnails.width(), h);
    } else {
        const int column = own.archive.width();
        // Beside the archive window at its own width, else in all the room
        // left beside it where its content still shows whole there.
        int searchWidth = own.search.width();
        if (column + searchWidth > w && own.searchLeastWidth > 0 &&
            column + own.searchLeastWidth <= w) {
            searchWidth = w - column;
        }
        p.search = QRect(column, 0, searchWidth, own.search.height());
        p.hitlist = QRect(0, own.archive.height(), column, h - own.archive.height());
        p.image = QRect(column, own.search.height(), w - column, h - own.search.height());
        const int right = column + searchWidth;
        if (w - right >= thumbnailsWidth) {
            p.thumbnails = QRect(right, 0, w - right, own.search.height());
        } else {
            // Beside the hit list under the archive window, at their own
            // width where the hit list keeps its least, else at their
            // title's; only without that room at the right edge.
            p.thumbnails = QRect(w - own.thumbnails.width(), 0, own.thumbnails.width(), h);
            for (int thumbnails :
                 {std::max(thumbnailsWidth, own.thumbnails.width()), thumbnailsWidth}) {
                if (column - thumbnails >= kLeastHitlistWidth) {
                    p.hitlist.setWidth(column - thumbnails);
                    p.thumbnails = QRect(column - thumbnails, own.archive.height(), thumbnails,
                                         h - own.archive.height());
                    break;
                }
            }
        }
    }
    if (p.image.width() < kLeastImageWidth) {
        p.image = QRect(QPoint(w - own.image.width(), 0), own.image);
    }
    return p;
}

} // namespace tvx::windows
