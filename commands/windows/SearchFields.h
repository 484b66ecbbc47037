#pragma once
// The archive window as the extended search reads it: the captions of the
// index fields it shows, and in a library the member folder the user chose
// in the folder list and whether the search is to stay in it.

#include "commands/windows/FormInterface.h"

#include <QString>

#include <cstdint>

namespace tvx::commands {

class SearchFields : public virtual FormInterface {
  public:
    // The caption of index field `field` (0-4): the scan row's in an
    // archive (empty for a field the archive does not define), the field
    // row's in a library.
    virtual QString fieldCaption(std::int16_t field) = 0;
    // The member folder chosen in the library's folder list (its index
    // among the library's members), -1 when none is chosen.
    virtual std::int32_t chosenFolder() const = 0;
    // "Search in one folder" is chosen.
    virtual bool searchInOneFolder() const = 0;
};

} // namespace tvx::commands
