/*
 * Translates a mask into a template text and a string of position classes, and decides which
 * character each position takes. parseMask adds to both strings together, so they have equal
 * length and one index serves both. buildMaskTemplate must run before the other functions can
 * judge a text by a new mask, because they read the stored classes, not the mask.
 */
#include "controls/maskedtext/MaskModel.h"

#include "controls/maskedtext/MaskEditor.h"

namespace kvcontrols {

namespace {

bool isMaskClass(QChar c) {
    return c == u'*' || c == u'%' || c == u'#' || c == u'U' || c == u'L' || c == u'?';
}

constexpr QChar kUpperUmlauts[] = {u'\u00C4', u'\u00D6', u'\u00DC'}; // Ä Ö Ü
constexpr QChar kLowerUmlauts[] = {u'\u00E4', u'\u00F6', u'\u00FC'}; // ä ö ü

bool isOneOf(QChar c, std::initializer_list<QChar> set) {
    for (QChar s : set)
        if (s == c)
            return true;
    return false;
}

} // namespace

void parseMask(const QString& mask, QString& templateText, QString& positionClasses) {
    templateText.clear();
    positionClasses.clear();
    const qsizetype m = mask.size();
    for (qsizetype i = 0; i < m; ++i) {
        const QChar c = mask.at(i);
        if (isMaskClass(c)) {
            templateText += kBlank;
            // The mask character itself is the class. Mask "%%\%" yields two blanks and a literal
            // "%", with the classes "%%K".
            positionClasses += c;
        } else if (c == u'\\') {
            if (i + 1 < m) {
                ++i;
                templateText += mask.at(i);
                positionClasses += kLiteralClass;
            }
        } else {
            templateText += c;
            positionClasses += kLiteralClass;
        }
    }
}

bool isCharAllowed(const MaskModel& model, QChar& ch, int p) {
    if (ch.isNull())
        return false;
    const QChar k = model.classAt(p);
    if (k == u'*')
        return true;
    if (k == u'%')
        return QStringLiteral("1234567890").contains(ch);
    if (k == u'#')
        return QStringLiteral("1234567890,.-+").contains(ch);
    if (k == u'U') {
        // ch is changed even if it is then refused, so a caller may use it only after a true
        // result. Letters such as é are refused, as only the listed umlauts are accepted beyond A
        // to Z.
        ch = ch.toUpper();
        return (ch >= u'A' && ch <= u'Z') ||
               isOneOf(ch, {kUpperUmlauts[0], kUpperUmlauts[1], kUpperUmlauts[2]});
    }
    if (k == u'L') {
        ch = ch.toLower();
        return (ch >= u'a' && ch <= u'z') ||
               isOneOf(ch, {kLowerUmlauts[0], kLowerUmlauts[1], kLowerUmlauts[2]});
    }
    if (k == u'?')
        return model.charList.contains(ch); // exact, case-sensitive; empty list accepts nothing
    return false;
}

QString applyMaskToText(const MaskModel& model, const MaskSurface& surface, const QString& s) {
    if (model.plainMode)
        return s;
    QString cur = surface.shownText();
    // QString::left returns the whole string for a negative length, hence the lower bound of 0.
    const QString cut = s.left(std::max(0, surface.innerMaxLength()));
    for (qsizetype i = 0; i < cut.size() && i < cur.size(); ++i) {
        QChar ch = cut.at(i);
        // Refused characters leave what is shown: "1x.34" laid on an empty "%%.%%" gives "1 .34".
        if (isCharAllowed(model, ch, int(i) + 1))
            cur[i] = ch;
    }
    return cur;
}

void buildMaskTemplate(MaskModel& model, MaskSurface& surface) {
    surface.setShownText(QString());
    QString templateText;
    parseMask(model.mask, templateText, model.positionClasses);
    // Classes and length must both be set before moveCaret, which searches with them.
    surface.setInnerMaxLength(int(templateText.size()));
    surface.setShownText(templateText);
    MaskEditor(model, surface).moveCaret(CaretMove::First);
}

} // namespace kvcontrols
