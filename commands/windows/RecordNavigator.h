#pragma once
// The archive window as it follows the hit list: every move of the hit
// list's current row comes here, and the archive window shows that record.

#include "commands/windows/FormInterface.h"

#include <cstdint>

namespace tvx::commands {

class RecordNavigator : public virtual FormInterface {
  public:
    // The hit list's current row moved (index hit list, or any in library
    // mode): shows that record unless row changes are suppressed.
    virtual void data_search_Reposition(std::int16_t Index) = 0;
    // The full-text hit list's current row moved: shows that record.
    virtual void data_FullText_Reposition() = 0;
    // The hit list's data source validates a row change; Action and Save
    // may be changed to refuse it.
    virtual void data_search_Validate(std::int16_t Index, std::int16_t& Action,
                                      std::int16_t& Save) = 0;
};

} // namespace tvx::commands
