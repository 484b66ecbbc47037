#pragma once
// The 32 x 32 mark icons of the thumbnail cells and the check-mark cursor,
// drawn once per control.

#include <QCursor>
#include <QPixmap>

namespace tvx::kvscan::controls {

class ThumbIcons {
  public:
    // Pencil: the container's first mark.
    const QPixmap& pencil();
    // Red check mark: the item's selection mark.
    const QPixmap& checkMark();
    // Half page: text on the left half and a red chequer on the right, or
    // mirrored.
    const QPixmap& halfPage(bool mirrored);
    // Stack of pages: the page file holds revisions.
    const QPixmap& pageStack();
    const QCursor& checkCursor();

  private:
    QPixmap pencil_, check_, half_[2], stack_;
    QCursor cursor_;
    bool cursorMade_ = false;
};

} // namespace tvx::kvscan::controls
