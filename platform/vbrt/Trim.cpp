/*
 * Finds the first and last characters that are not U+0020 and copies the part between them.
 */
#include "platform/vbrt/Trim.h"

namespace tvx::vbrt {

namespace {

qsizetype firstKept(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ') {
        ++i;
    }
    return i;
}

// Stopping at `from` keeps Trim's length from going negative: for three blanks both ends are 3.
qsizetype endKept(const QString& text, qsizetype from) {
    qsizetype end = text.size();
    while (end > from && text.at(end - 1) == u' ') {
        --end;
    }
    return end;
}

} // namespace

QString Trim(const QString& text) {
    const qsizetype first = firstKept(text);
    return text.mid(first, endKept(text, first) - first);
}

QString LTrim(const QString& text) {
    return text.mid(firstKept(text));
}

QString RTrim(const QString& text) {
    return text.left(endKept(text, 0));
}

} // namespace tvx::vbrt
