#pragma once
// The archive window as it shows the pages of the record it shows: page n
// in the image window, the page shown and its revision, moving a page.

#include "commands/windows/FormInterface.h"

#include <cstdint>

namespace tvx::commands {

class PageShower : public virtual FormInterface {
  public:
    // Shows page ImageNumber (from 1) of the current record in revision
    // Revision (1 = the page itself) in the image window: 1 on success. With
    // LoadOnly the page is only loaded and its slot returned (the caller
    // frees it; 32000 for an embedded document). 0 on failure.
    virtual std::int16_t Show_Image(std::int16_t ImageNumber, bool SetFocus, bool LoadOnly,
                                    std::int16_t Revision) = 0;
    // Moves page OldIndex of the current record to NewIndex (both from 1);
    // OldIndex 0 takes the shown page and asks the user for the position.
    virtual void Move_Image(std::int16_t OldIndex, std::int16_t NewIndex) = 0;
    // The page shown (from 1), and its revision position.
    virtual std::int16_t Get_ActiveImage() = 0;
    virtual std::int16_t m_AktImage() const = 0;
    virtual std::int16_t m_RevisionPos() const = 0;
    // True when the last Show_Image found no displayable page.
    virtual bool Get_ImgLoadError() = 0;
    // Writes the main window's page field and the image window's caption.
    virtual void Set_ImagenumberAndCaption(bool Setmode) = 0;
};

} // namespace tvx::commands
