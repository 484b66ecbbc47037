/*
 * Two edits that change the caller's text in place and never change its length.
 */
#include "services/files/TextEdits.h"

namespace tvx::services {

// The loop ends at the first character that can step up without a wrap: in A9z the z becomes a,
// the 9 becomes 0 and the A becomes B, giving B0a.
void Inc_AlnumValue(QString& Value) {
    for (qsizetype i = Value.size() - 1; i >= 0; --i) {
        char16_t c = Value[i].unicode();
        if ((c >= u'0' && c <= u'8') || (c >= u'A' && c <= u'Y') || (c >= u'a' && c <= u'y')) {
            Value[i] = QChar(static_cast<char16_t>(c + 1));
            return;
        }
        if (c == u'9') {
            Value[i] = u'0';
        } else if (c == u'Z') {
            Value[i] = u'A';
        } else if (c == u'z') {
            Value[i] = u'a';
        }
        // any other character stays, and the carry moves on
    }
}

void Replace_Chars(QString& Text, const QString& FromSet, const QString& ToSet) {
    if (FromSet.size() != ToSet.size()) {
        return;
    }
    for (qsizetype i = 0; i < Text.size(); ++i) {
        qsizetype j = FromSet.indexOf(Text[i]);
        if (j >= 0) {
            // The sets are equally long, so j is valid in ToSet too. With a character listed twice
            // in FromSet, its first place counts.
            Text[i] = ToSet[j];
            return;
        }
    }
}

} // namespace tvx::services
