#pragma once
// The text table of the hit-list printout: one header cell and one row cell
// per visible grid column, each cut or padded to the column's print width,
// in a fixed-pitch font.

#include "platform/dao/Variant.h"

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tvx::output {

// A visible column of the hit-list grid, in the grid's order.
struct HitlistPrintColumn {
    std::int16_t column = 0; // the hit list's column number (0 row number, 1-5 Field1-Field5 ...)
    QString caption;
    std::string field; // the Search field it shows; empty for the row number
};

struct HitlistPrintLayout {
    std::vector<HitlistPrintColumn> columns;
    // The MaxLength of the index fields Field1-Field5 as entered.
    std::array<int, 5> fieldLengths{};
    // The normal hit list of a library: the media id and folder name
    // columns carry values.
    bool libraryList = false;
    // Library folder ids (trimmed, upper case) and their long names.
    QHash<QString, QString> folderNames;
};

// `text` followed by `width` blanks, then its first `width` characters.
QString cutOrPad(const QString& text, int width);

// The header line of printout page `page`.
QString hitlistHeaderLine(const HitlistPrintLayout& layout, int page);

// The field values of one row, by Search field name (a field the row lacks
// reads as Null).
using RowValue = std::function<dao::Variant(const std::string& field)>;

// The line of record `number` (from 1).
QString hitlistRowLine(const HitlistPrintLayout& layout, int number, const RowValue& value);

} // namespace tvx::output
