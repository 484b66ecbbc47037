#pragma once
// The main window's page box: the page field, where the user types the page
// to go to, and the page count beside it. The archive window writes what it
// shows there; the thumbnail commands read how many pages the record has.

#include "commands/windows/FormInterface.h"

#include <QString>

#include <cstdint>

namespace tvx::commands {

class PageBox : public virtual FormInterface {
  public:
    // Shows page `page` of `pages` (both as numbers; 0 of 0 when nothing
    // waits to be shown).
    virtual void showPagePosition(std::int16_t page, std::int16_t pages) = 0;
    // Empties the field and the count: no page is shown.
    virtual void clearPagePosition() = 0;
    // Enables the field and the count; disabled, they are hidden unless
    // inactive buttons are shown.
    virtual void enablePageBox(bool enabled) = 0;
    // The text in the page field, as the user typed it.
    virtual QString typedPage() const = 0;
    // The page count shown, read as a number (0 when none is shown).
    virtual int shownPageCount() const = 0;
};

} // namespace tvx::commands
