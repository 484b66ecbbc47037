#include "testsupport/ProgramMessages.h"

#include "langtext/TextNumberRows.h"
#include "services/messages/ErrorText.h"
#include "services/text/TextLookup.h"

#include <QRegularExpression>

namespace tvx::test {

namespace {

// The texts the system shows as they stand, in every language.
const char* const kFixedTexts[] = {
    "Internal Error #1 - Program execution terminates",
    "Illegal connect detected. Will try again!",
    "'Write index info timed out'. Too much network traffic!",
    "'Write image info timed out'. Too much network traffic!",
    "'Write import index timed out'. Too much network traffic!",
    "'Write import image timed out'. Too much network traffic!",
    "Run-time error '", // the box of an error nothing handled
};

// A table text ends where a detail may follow it directly: after the end
// of a sentence, a colon or a blank.
bool endsASentence(const QString& text) {
    return !text.isEmpty() && QStringLiteral(".!?: ").contains(text.back());
}

// The length of the start of `prompt` that `text` (with "/$" as any value
// within a line) stands for, or -1.
qsizetype matchedLength(const QString& prompt, const QString& text) {
    if (!text.contains(QLatin1String("/$"))) {
        return prompt.startsWith(text) ? text.size() : -1;
    }
    QStringList parts = text.split(QStringLiteral("/$"));
    for (QString& part : parts) {
        part = QRegularExpression::escape(part);
    }
    const QRegularExpression form(QStringLiteral("^") + parts.join(QStringLiteral(".*")));
    const QRegularExpressionMatch match = form.match(prompt);
    return match.hasMatch() ? match.capturedLength() : -1;
}

bool startsWithTableText(const QString& prompt) {
    for (const langtext::TextNumberRange& range : langtext::kTextNumberRanges) {
        for (int number = range.first; number <= range.last; ++number) {
            const QString text = services::Get_Text(static_cast<std::int16_t>(number));
            if (text.trimmed().isEmpty() || text == QLatin1String("x")) {
                continue; // no text, or one not known
            }
            const qsizetype length = matchedLength(prompt, text);
            if (length < 0) {
                continue;
            }
            const QString rest = prompt.mid(length);
            if (rest.isEmpty() || rest.startsWith(u'\r') || rest.startsWith(u'\n') ||
                endsASentence(text) || text.endsWith(QLatin1String("/$"))) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool isProgramMessage(const QString& prompt) {
    if (services::isErrorText(prompt)) {
        return true;
    }
    for (const char* fixed : kFixedTexts) {
        if (prompt.startsWith(QString::fromUtf8(fixed))) {
            return true;
        }
    }
    return startsWithTableText(prompt);
}

} // namespace tvx::test
