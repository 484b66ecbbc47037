/*
 * Answers from rows held in memory which row is page n and whether a row carries annotations.
 */
#include "archive/store/PageList.h"

#include <algorithm>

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
    const PageEntry* byNumber = nullptr;
    bool numbered = true; // rows 1 .. n in order
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].number == number && byNumber == nullptr) {
            byNumber = &rows_[i];
        }
        numbered = numbered && rows_[i].number == static_cast<std::int16_t>(i + 1);
    }
    // Damaged numbering falls back on position: with rows numbered 1, 3, 4, page 3 is the third
    // row, while page 4 lies past the end and is matched by number.
    if (numbered || number < 1 || static_cast<std::size_t>(number) > rows_.size()) {
        return byNumber;
    }
    return &rows_[static_cast<std::size_t>(number) - 1];
}

std::int16_t PageList::count() const {
    // Capped so that the count fits 16 bits.
    return static_cast<std::int16_t>(std::min<std::size_t>(rows_.size(), 32767));
}

} // namespace tvx::archive
