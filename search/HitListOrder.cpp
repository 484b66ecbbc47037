/*
 * Turns a numeric sort code into an ORDER BY clause in stages: a grid column becomes a sort code,
 * the code picks a column, and the resulting terms stay a comparable value until they are written
 * as text. The text begins with a blank so that Query::sql() can append it directly to a
 * statement, and an order without terms adds nothing.
 */
#include "search/HitListOrder.h"

#include <QStringList>

namespace tvx::search {

QString Order::sql() const {
    if (terms_.empty()) {
        return QString();
    }
    QStringList parts;
    for (const Term& term : terms_) {
        switch (term.direction) {
        case Direction::Ascending:
            parts << term.column + QStringLiteral(" ASC");
            break;
        case Direction::Descending:
            parts << term.column + QStringLiteral(" DESC");
            break;
        case Direction::Unsaid:
            parts << term.column;
            break;
        }
    }
    return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

std::int16_t sortColumnOfGridColumn(std::int16_t gridColumn) {
    // Grid columns 1 to 6 become 0 to 5 while 7 stays 7, so code 6 never results; column 0 gives
    // -1, which sortOrder() sorts by Connect alone.
    return gridColumn < 7 ? static_cast<std::int16_t>(gridColumn - 1) : gridColumn;
}

Order sortOrder(std::int16_t sortColumn, bool descending) {
    QString column;
    if (sortColumn >= 0 && sortColumn <= 4) {
        column = QStringLiteral("Field") + QString::number(sortColumn + 1);
    } else {
        switch (sortColumn) {
        case 5:
            column = QStringLiteral("Pages");
            break;
        case 7:
        case 9:
        case 11:
            column = QStringLiteral("Disknumber");
            break;
        case 12:
            column = QStringLiteral("UserName");
            break;
        case 13:
            column = QStringLiteral("ScanDateTime");
            break;
        case 14:
            column = QStringLiteral("Changer");
            break;
        case 15:
            column = QStringLiteral("LastChangeDateTime");
            break;
        default:
            break;
        }
    }
    const Order::Direction direction =
        descending ? Order::Direction::Descending : Order::Direction::Ascending;
    if (column.isEmpty()) {
        return Order({{QStringLiteral("Connect"), direction}});
    }
    // Connect breaks ties with no direction written, so code 0 descending gives " ORDER BY Field1
    // DESC, Connect".
    return Order({{column, direction}, {QStringLiteral("Connect"), Order::Direction::Unsaid}});
}

bool sortCodeIsKept(std::int16_t sortCode) {
    return (sortCode >= 0 && sortCode <= 5) || sortCode == 7 || sortCode == 9 || sortCode == 11;
}

} // namespace tvx::search
