#include "archive/location/CounterFile.h"

#include "services/text/TextLookup.h"

#include "platform/fileshare/SharedFile.h"
#include "platform/forms/WaitSeconds.h"

#include <QFile>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

namespace tvx::archive {
namespace {

using fileshare::SharedFile;

constexpr std::size_t kFieldSize = 8;
constexpr std::int16_t kBusyMessage =
    13028; // "'Attempt to write index timed out'. Too much network traffic!"
constexpr std::int16_t kTextOpenError = 89;     // "Error opening file."
constexpr std::int16_t kTextReadError = 264;    // "Error reading file /$"
constexpr std::int16_t kTextWriteError = 12859; // "Error writing to disk."

// The number of the counter field: blanks, empty or 0 count as 1; anything
// but blanks and one run of digits is not a counter.
std::optional<std::int32_t> parseField(const std::string& field) {
    size_t i = 0;
    while (i < field.size() && field[i] == ' ') {
        ++i;
    }
    std::int32_t value = 0;
    while (i < field.size() && field[i] >= '0' && field[i] <= '9') {
        value = value * 10 + (field[i] - '0');
        ++i;
    }
    while (i < field.size() && field[i] == ' ') {
        ++i;
    }
    if (i != field.size()) {
        return std::nullopt;
    }
    return value == 0 ? 1 : value;
}

std::string formatField(std::int32_t value) {
    std::string text = std::to_string(value);
    text.resize(kFieldSize, ' ');
    return text;
}

std::optional<SharedFile> openExclusively(const QString& path, const CounterRetry& retry,
                                          fileshare::OpenError* error) {
    QByteArray local = QFile::encodeName(path);
    std::filesystem::path file(std::string(local.constData(), static_cast<size_t>(local.size())));
    for (int attempt = 1;; ++attempt) {
        auto opened =
            SharedFile::open(file, fileshare::Access::ReadWrite, fileshare::Share::DenyAll,
                             fileshare::Disposition::OpenAlways, error);
        if (opened) {
            return opened;
        }
        if (attempt >= retry.attempts) {
            return std::nullopt;
        }
        forms::Wait_Seconds(retry.pauseSeconds, true);
    }
}

} // namespace

QString Counter_FilePath(const QString& Path) {
    return Path.left(std::max<qsizetype>(Path.size() - 3, 0)) + "CNT";
}

CounterOutcome takeNextCounter(const QString& Path, std::int16_t Increment,
                               const CounterRetry& retry) {
    return takeCounterAt(Counter_FilePath(Path), Increment, {}, retry);
}

CounterOutcome takeCounterAt(const QString& counterPath, std::int16_t Increment,
                             const std::function<bool()>& restartWhen, const CounterRetry& retry) {
    CounterOutcome out;
    auto refuse = [&out](const QString& text) {
        out.notices.push_back(services::Notice::warning(text));
        return out;
    };
    fileshare::OpenError error = fileshare::OpenError::None;
    std::optional<SharedFile> file = openExclusively(counterPath, retry, &error);
    if (!file) {
        // Held by another workstation all along, or not to be opened at all
        // (the reason goes to the log).
        if (error == fileshare::OpenError::SharingViolation) {
            return refuse(services::Get_Text(kBusyMessage));
        }
        qWarning("The counter file %s cannot be opened: %s", qUtf8Printable(counterPath),
                 fileshare::describe(error));
        return refuse(services::Get_Text(kTextOpenError) + QStringLiteral("\r\n") + counterPath);
    }

    std::string field(kFieldSize, '\0');
    std::optional<std::int32_t> value;
    if (restartWhen && restartWhen()) {
        value = 1;
    } else {
        const std::int64_t got = file->readAt(0, field.data(), kFieldSize);
        if (got >= 0) {
            field.resize(static_cast<size_t>(got));
            value = parseField(field);
        }
    }
    if (!value) {
        // Handing out 1 again would reuse page numbers: nothing is handed
        // out until someone repairs the file.
        return refuse(services::Get_Text(kTextReadError, counterPath));
    }
    std::int64_t next = static_cast<std::int64_t>(*value) + Increment;
    if (next > kMaxCounterValue || next < 1) {
        // The next number does not fit the counter's eight characters.
        qWarning("The counter in %s has reached %d, the highest number it can hold.",
                 qUtf8Printable(counterPath), static_cast<int>(*value));
        return refuse(services::Get_Text(kTextWriteError) + QStringLiteral("\r\n") + counterPath);
    }
    std::string text = formatField(static_cast<std::int32_t>(next));
    if (!file->writeAt(0, text.data(), text.size()) || !file->sync()) {
        return refuse(services::Get_Text(kTextWriteError) + QStringLiteral("\r\n") + counterPath);
    }
    out.number = *value;
    return out;
}

} // namespace tvx::archive
