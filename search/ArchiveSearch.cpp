/*
 * The record number goes into the SQL text as plain decimal digits.
 */
#include "search/ArchiveSearch.h"

namespace tvx::search {

QString pageRowsQuery(std::int32_t connect) {
    return QStringLiteral("SELECT * FROM Images WHERE Connect = %1 ORDER BY Number").arg(connect);
}

} // namespace tvx::search
