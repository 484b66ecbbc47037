#pragma once
// What the other windows call of the capture-export window (frm_Ascent,
// found as kAscentWindow): the capture data stored with a document.

#include "commands/windows/FormInterface.h"

#include <QString>

#include <cstdint>

namespace tvx::dao {
class Database;
} // namespace tvx::dao

namespace tvx::commands {

class AscentWindow : public virtual FormInterface {
  public:
    // Shows the capture data of record Connect (of library folder CryptID
    // when given) modally; False when it has none.
    virtual bool Show_Ascent(std::int32_t Connect, const QString& CryptID = QString()) = 0;
    // Copies the capture row of OldConnect to a new row for NewConnect, in a
    // transaction of its own; shows nothing.
    virtual void Split_Ascent(std::int32_t OldConnect, std::int32_t NewConnect) = 0;
    // Deletes the capture rows of record Connect from TargetDB.
    virtual void Delete_Ascent(dao::Database& TargetDB, std::int32_t Connect,
                               const QString& CryptID = QString()) = 0;
};

} // namespace tvx::commands
