/*
 * Brings errors from different layers into one wording. Numbers and exceptions both end in the
 * two-argument errorText, whose form isErrorText recognises, so a change to the wording must be
 * made in both.
 */
#include "services/messages/ErrorText.h"

#include "platform/dao/DaoError.h"
#include "platform/errors/NumberedError.h"
#include "platform/vbrt/RuntimeError.h"

#include <QRegularExpression>

namespace tvx::services {

namespace {

constexpr std::int32_t kFirstEngineError = 3000;
constexpr std::int32_t kLastEngineError = 3999;

} // namespace

QString errorText(std::int32_t number, const QString& description) {
    // The description goes in last, so a %1 within it is not taken for a place marker.
    return QStringLiteral("Error (%1): %2").arg(number).arg(description);
}

QString standardErrorText(std::int32_t number, const QString& detail) {
    const std::string insert = detail.toStdString();
    // Both ends belong to the database engine: 3000 and 3999 go to jetErrorText, 2999 and 4000 to
    // runtimeErrorText.
    const std::string description = number >= kFirstEngineError && number <= kLastEngineError
                                        ? dao::jetErrorText(number, insert)
                                        : vbrt::runtimeErrorText(number, insert);
    return errorText(number, QString::fromStdString(description));
}

QString errorText(const std::exception& failure) {
    // The cast of a pointer gives null for other exception types instead of throwing, which leads
    // to the fallback below.
    if (const auto* numbered = dynamic_cast<const errors::NumberedError*>(&failure)) {
        return errorText(numbered->number(), QString::fromStdString(numbered->description()));
    }
    return errorText(vbrt::InternalError, QString::fromLocal8Bit(failure.what()));
}

bool isErrorText(const QString& text) {
    // The pattern is compiled once and tests the beginning only. "Error (-3): x" matches, "Error
    // 3: x" does not.
    static const QRegularExpression form(QStringLiteral("^Error \\(-?\\d+\\): "));
    return form.match(text).hasMatch();
}

} // namespace tvx::services
