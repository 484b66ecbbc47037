#pragma once
// Values the original read from the system registry. Here they are read
// from the program INI: section KeyName, key ValueName ("Default" for the
// key's unnamed value). Root is accepted for the callers' sake; every caller
// reads the machine-wide root.

#include <QString>

#include <cstdint>

namespace tvx::services {

// True and Value set when the key holds a value; False and Value empty
// otherwise (also when the program INI cannot be read).
bool Get_KeyValue(std::uint32_t Root, const QString& KeyName, const QString& ValueName,
                  QString& Value);

} // namespace tvx::services
