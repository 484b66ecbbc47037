/*
 * Turns a field value and its column's kind into cell text, either as a QString or as bytes
 * appended in the archive's code page. The byte form handles row numbers, stored text and whole
 * numbers itself and sends the rest through hitListCellText, so a changed rule for those cells has
 * to be made in both functions.
 */
#include "search/HitListCells.h"

#include "archive/config/LibraryConfig.h"

#include "platform/codepage/QtCodePage.h"
#include "platform/vbrt/NumberFormat.h"
#include "platform/vbrt/OleDate.h"

#include <QLocale>

#include <charconv>

namespace tvx::search {

namespace {

// A day number as the original's "General Date": the date alone at
// midnight, the date and the time otherwise.
QString generalDate(double day) {
    const std::optional<vbrt::OleDateParts> parts =
        vbrt::SplitOleDate(day, vbrt::OleTimeRounding::Second);
    // A number that cannot be split into a date is shown as the plain number.
    if (!parts) {
        return QString::fromStdString(dao::Variant(day).toText());
    }
    return vbrt::GeneralDate(parts->date, parts->time);
}

void appendNumber(std::string& out, long long value) {
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion always fits.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

} // namespace

QString hitListCellText(const ColumnSpec& spec, const dao::Variant& v, long long row,
                        int codePage) {
    // This stands before the null check because a row number does not depend on the value: row 0
    // shows 1 even for a null.
    if (spec.kind == CellKind::RowNumber) {
        return QString::number(row + 1);
    }
    if (spec.kind == CellKind::None || v.isNull()) {
        return {};
    }
    switch (spec.kind) {
    case CellKind::Date:
        return generalDate(v.toDouble());
    case CellKind::DayNumber:
        return QString::fromStdString(dao::Variant(v.toDouble()).toText());
    case CellKind::MediaId:
        return vbrt::FormatNumber(v.toDouble(), "00000");
    case CellKind::FolderName: {
        // Both ids are trimmed, so padding in the field does not prevent a match. An unknown id
        // gives an empty cell.
        const QString id = codepage::toQString(v.toText(), codePage).trimmed();
        for (const archive::LibraryMemberConfig& member : archive::LibraryMembers()) {
            if (member.memberId.trimmed() == id) {
                return member.displayName;
            }
        }
        return {};
    }
    default:
        break;
    }
    // Value columns arrive here, and a date among them must not appear as its day number.
    if (v.type() == dao::VarType::Date) {
        return generalDate(v.toDouble());
    }
    if (v.isText()) {
        return codepage::toQString(v.rawText(), codePage);
    }
    return QString::fromStdString(v.toText());
}

void appendHitListCellBytes(std::string& out, const ColumnSpec& spec, const dao::Variant& v,
                            long long row, int codePage) {
    // The common cells go straight through: a stored text is already in the
    // archive's code page, a row number or a whole number is digits.
    if (spec.kind == CellKind::RowNumber) {
        appendNumber(out, row + 1);
        return;
    }
    if (spec.kind == CellKind::None || v.isNull()) {
        return;
    }
    if (spec.kind == CellKind::Value) {
        if (v.isText()) {
            out += v.rawText();
            return;
        }
        // Dates, fractions and other types leave the switch and are formatted by the general path
        // below.
        switch (v.type()) {
        case dao::VarType::Integer:
        case dao::VarType::Long:
            appendNumber(out, v.toLong());
            return;
        default:
            break;
        }
    }
    out += codepage::fromQString(hitListCellText(spec, v, row, codePage), codePage);
}

} // namespace tvx::search
