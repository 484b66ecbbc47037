#include "windows/common/MaskedValue.h"

#include "controls/maskedtext/MaskModel.h"

namespace tvx::windows {

QString valueForMask(const QString& value, const QString& mask, const QString& charList) {
    if (mask.isEmpty() || value.isEmpty()) {
        return value;
    }
    kvcontrols::MaskModel model;
    model.mask = mask;
    model.charList = charList;
    model.plainMode = false;
    QString shown;
    kvcontrols::parseMask(mask, shown, model.positionClasses);
    const qsizetype n = shown.size();
    const qsizetype length = value.size();
    // Every place the value fits at: each character on a position that
    // takes it (a blank on any input position) or on the same literal. The
    // place that puts the most of the value's characters on literals wins,
    // the leftmost of equals.
    qsizetype best = -1;
    int bestLiterals = -1;
    for (qsizetype at = 0; at + length <= n; ++at) {
        int literals = 0;
        bool fits = true;
        for (qsizetype j = 0; j < length && fits; ++j) {
            const auto p = static_cast<int>(at + j + 1);
            QChar ch = value.at(j);
            if (model.isLiteralPosition(p)) {
                fits = ch == shown.at(p - 1);
                literals += fits ? 1 : 0;
            } else if (ch != kvcontrols::kBlank) {
                fits = kvcontrols::isCharAllowed(model, ch, p);
            }
        }
        if (fits && literals > bestLiterals) {
            best = at;
            bestLiterals = literals;
        }
    }
    if (best < 0) {
        return value;
    }
    for (qsizetype j = 0; j < length; ++j) {
        const auto p = static_cast<int>(best + j + 1);
        QChar ch = value.at(j);
        if (model.isInputPosition(p)) {
            if (ch != kvcontrols::kBlank) {
                kvcontrols::isCharAllowed(model, ch, p); // the case the position gives
            }
            shown[p - 1] = ch;
        }
    }
    return shown;
}

} // namespace tvx::windows
