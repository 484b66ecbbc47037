#include "archive/store/PageList.h"

#include <QString>

namespace tvx::archive {

bool PageEntry::hasAnnotations() const {
    if (annotations.isNull()) {
        return false;
    }
    if (annotations.type() == dao::VarType::Binary) {
        return !annotations.bytes().empty();
    }
    return !QString::fromLatin1(annotations.toText()).trimmed().isEmpty();
}

const PageEntry* PageList::page(std::int16_t number) const {
    for (const PageEntry& row : rows_) {
        if (row.number == number) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace tvx::archive
