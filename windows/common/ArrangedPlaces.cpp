#include "windows/common/ArrangedPlaces.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

namespace tvx::windows {
namespace {

// `total` pixels shared out among parts that need at least `least` each:
// evenly, except that a part whose least is more than its share keeps its
// least; the last part takes what division leaves over. Where the leasts
// add up to more than the total, each part gets its least.
std::vector<int> shareOut(int total, const std::vector<int>& least) {
    std::vector<int> size(least.size(), 0);
    std::vector<bool> fixed(least.size(), false);
    int rest = total;
    std::size_t open = least.size();
    for (bool changed = true; changed && open > 0;) {
        changed = false;
        const int share = rest / static_cast<int>(open);
        for (std::size_t i = 0; i < least.size(); ++i) {
            if (!fixed[i] && least[i] > share) {
                fixed[i] = true;
                size[i] = least[i];
                rest -= least[i];
                --open;
                changed = true;
            }
        }
    }
    if (open == 0) {
        return size;
    }
    const int share = rest / static_cast<int>(open);
    int left = rest;
    std::size_t last = 0;
    for (std::size_t i = 0; i < least.size(); ++i) {
        if (!fixed[i]) {
            size[i] = share;
            left -= share;
            last = i;
        }
    }
    size[last] += left;
    return size;
}

// The start of each part laid end to end.
std::vector<int> starts(const std::vector<int>& size) {
    std::vector<int> at(size.size(), 0);
    for (std::size_t i = 1; i < size.size(); ++i) {
        at[i] = at[i - 1] + size[i - 1];
    }
    return at;
}

struct Shelf {
    std::vector<std::size_t> windows;
    int across = 0; // the least room across the shelf its windows need side by side
    int deep = 0;   // the least depth of the shelf: its deepest window's
};

} // namespace

std::vector<QRect> tiledPlaces(QSize area, const std::vector<QSize>& least,
                               TileDirection direction) {
    // Worked out for rows (horizontal tiling): "across" is the width,
    // "deep" the height; a vertical tiling swaps them.
    const bool rows = direction == TileDirection::Horizontal;
    const int across = rows ? area.width() : area.height();
    const int deep = rows ? area.height() : area.width();
    auto acrossOf = [rows](QSize s) { return rows ? s.width() : s.height(); };
    auto deepOf = [rows](QSize s) { return rows ? s.height() : s.width(); };

    std::vector<Shelf> shelves;
    for (std::size_t i = 0; i < least.size(); ++i) {
        shelves.push_back({{i}, acrossOf(least[i]), deepOf(least[i])});
    }
    auto depth = [&shelves] {
        return std::accumulate(shelves.begin(), shelves.end(), 0,
                               [](int sum, const Shelf& s) { return sum + s.deep; });
    };
    // Too deep for the frame: two neighbouring shelves become one, the pair
    // nearest the end of those whose windows fit across it side by side.
    while (depth() > deep && shelves.size() > 1) {
        std::size_t merge = shelves.size();
        for (std::size_t s = shelves.size() - 1; s-- > 0;) {
            if (shelves[s].across + shelves[s + 1].across <= across) {
                merge = s;
                break;
            }
        }
        if (merge == shelves.size()) {
            break;
        }
        Shelf& into = shelves[merge];
        const Shelf& next = shelves[merge + 1];
        into.windows.insert(into.windows.end(), next.windows.begin(), next.windows.end());
        into.across += next.across;
        into.deep = std::max(into.deep, next.deep);
        shelves.erase(shelves.begin() + static_cast<std::ptrdiff_t>(merge) + 1);
    }

    std::vector<int> shelfLeast;
    for (const Shelf& s : shelves) {
        shelfLeast.push_back(s.deep);
    }
    const std::vector<int> shelfSize = shareOut(deep, shelfLeast);
    const std::vector<int> shelfAt = starts(shelfSize);
    std::vector<QRect> places(least.size());
    for (std::size_t s = 0; s < shelves.size(); ++s) {
        std::vector<int> windowLeast;
        for (std::size_t w : shelves[s].windows) {
            windowLeast.push_back(acrossOf(least[w]));
        }
        const std::vector<int> size = shareOut(across, windowLeast);
        const std::vector<int> at = starts(size);
        for (std::size_t k = 0; k < shelves[s].windows.size(); ++k) {
            const int a = size[k];
            const int d = shelfSize[s];
            places[shelves[s].windows[k]] =
                rows ? QRect(at[k], shelfAt[s], a, d) : QRect(shelfAt[s], at[k], d, a);
        }
    }
    return places;
}

std::vector<QRect> cascadedPlaces(QSize area, const std::vector<CascadeWindow>& windows, int step) {
    std::vector<QRect> places;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const QSize wanted = windows[i].size.expandedTo(windows[i].least);
        QPoint at(static_cast<int>(i) * step, static_cast<int>(i) * step);
        // Inside the frame: smaller where the step leaves less room, down
        // to its least; then moved back where even that does not fit.
        const QSize size(
            std::min(wanted.width(), std::max(windows[i].least.width(), area.width() - at.x())),
            std::min(wanted.height(), std::max(windows[i].least.height(), area.height() - at.y())));
        at.setX(std::max(0, std::min(at.x(), area.width() - size.width())));
        at.setY(std::max(0, std::min(at.y(), area.height() - size.height())));
        places.emplace_back(at, size.boundedTo(area));
    }
    return places;
}

} // namespace tvx::windows
