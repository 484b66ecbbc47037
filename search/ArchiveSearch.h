#pragma once
// The page rows of a record, in page order, as the record display reads them.

#include <QString>

#include <cstdint>

namespace tvx::search {

QString pageRowsQuery(std::int32_t connect);

} // namespace tvx::search
