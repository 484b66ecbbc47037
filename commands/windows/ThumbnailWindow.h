#pragma once
// What the other windows call of the thumbnail window (frm_MiniPics, found
// as kThumbnailWindow): its thumbnail list, item i standing for page i + 1
// of the current record, and its position commands.

#include "commands/windows/FormInterface.h"

#include <cstdint>

namespace tvx::kvscan::controls {
class KVFPic;
} // namespace tvx::kvscan::controls
using KVFPic = tvx::kvscan::controls::KVFPic;

namespace tvx::commands {

class ThumbnailWindow : public virtual FormInterface {
  public:
    // The thumbnail list (Clear, AddItem, Path, ListIndex, SelectList,
    // SelectCount, AnnoList, Refresh ...).
    virtual KVFPic& KVFPic1() = 0;
    // 28 restores the window's saved position; other numbers do nothing.
    virtual void Action(std::int16_t ActionNumber) = 0;
    // Restores the window's position for the open archive.
    virtual void Get_Config() = 0;
    // Stores the window's position for the open archive.
    virtual void Save_Config() = 0;
};

} // namespace tvx::commands
