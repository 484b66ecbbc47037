#pragma once
// The mask of a masked text field: the mask string as set, the characters of
// class '?', and per template position its class: '*' any character, '%' a
// digit, '#' a digit or one of ",.-+", 'U' a letter made upper case, 'L' a
// letter made lower case, '?' a character of the list, 'K' a literal.
// Positions are numbered 1 .. n; text indexes are 0-based.

#include "controls/maskedtext/MaskSurface.h"

#include <QString>

namespace kvcontrols {

inline constexpr QChar kLiteralClass = u'K';
inline constexpr QChar kBlank = u' ';

struct MaskModel {
    QString mask;
    QString charList;
    QString positionClasses;
    bool plainMode = true;

    // The class of position p (1-based), or a null character beyond the template.
    QChar classAt(int p) const {
        return p >= 1 && p <= positionClasses.size() ? positionClasses.at(p - 1) : QChar();
    }
    bool isInputPosition(int p) const {
        const QChar c = classAt(p);
        return !c.isNull() && c != kLiteralClass;
    }
    bool isLiteralPosition(int p) const { return classAt(p) == kLiteralClass; }
};

// The template of `mask` and its position classes (a backslash makes the next
// mask character a literal; a trailing backslash adds nothing).
void parseMask(const QString& mask, QString& templateText, QString& positionClasses);

// True when position p accepts ch; for 'U' and 'L' ch is converted in place.
bool isCharAllowed(const MaskModel& model, QChar& ch, int p);

// The current shown text with each position i replaced by character i of `s`
// where position i accepts it; `s` is first cut to the inner maximum length.
QString applyMaskToText(const MaskModel& model, const MaskSurface& surface, const QString& s);

// Builds the position classes and the template from the mask, makes the
// template the shown text and puts the caret on the first input position.
void buildMaskTemplate(MaskModel& model, MaskSurface& surface);

} // namespace kvcontrols
