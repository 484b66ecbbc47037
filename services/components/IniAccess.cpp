/*
 * Stands between callers with Qt texts and an INI layer that works on bytes. Names and values are
 * converted to code page 1252 on the way in, and what is read is converted back and then
 * interpreted by the type asked for. The typed readers all go through ReadValue, so the rules for
 * defaults and conversions sit in one place. No state is kept between calls, and reading and
 * writing turn the layer's errors into run-time errors.
 */
#include "services/components/IniAccess.h"

#include "platform/codepage/QtCodePage.h"
#include "platform/ini/IniFile.h"
#include "platform/vbrt/Conversion.h"
#include "platform/vbrt/RuntimeError.h"

#include <QFile>

#include <cmath>
#include <limits>

namespace tvx::services {
namespace {

using vbrt::RuntimeError;

// A text that loses characters is refused, since an altered name could address a different entry.
// The argument what names the offending part in the message.
std::string toCp1252(const QString& text, const char* what) {
    bool lossy = false;
    std::string bytes = codepage::fromQString(text, 1252, &lossy);
    if (lossy) {
        // Characters the settings file's code page cannot store.
        throw RuntimeError(
            vbrt::InvalidProcedureCall,
            vbrt::runtimeErrorText(vbrt::InvalidProcedureCall,
                                   std::string(what) + " \"" + text.toStdString() + "\""));
    }
    return bytes;
}

QString fromCp1252(const std::string& bytes) {
    return codepage::toQString(bytes, 1252);
}

// The path takes Qt's file name encoding; code page 1252 applies only to what is inside the file.
std::filesystem::path filePath(const QString& file) {
    QByteArray local = QFile::encodeName(file);
    return std::filesystem::path(std::string(local.constData(), static_cast<size_t>(local.size())));
}

// Reads the raw bytes of a key, turning the layer's errors into run-time errors.
std::optional<std::string> readRaw(const QString& section, const QString& key,
                                   const QString& file) {
    try {
        // An empty result means there is no value to use, which ReadValue answers with its
        // default; it is not the same as an empty value.
        return ini::readIniValue(filePath(file), toCp1252(section, "section name"),
                                 toCp1252(key, "key name"));
    } catch (const ini::IniFileError& e) {
        throw RuntimeError(vbrt::PathFileAccessError, e.what());
    }
}

// Val gives 0 for a text without a number, which would hide the default, so the start is checked
// first. "-.5", "12 pages" and "&H1F" pass; "." and "abc" do not.
bool startsWithNumber(const QString& text) {
    QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        ++i;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
    }
    if (i < t.size() && t[i].isDigit()) {
        return true;
    }
    return t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive) ||
           t.startsWith(QLatin1String("&O"), Qt::CaseInsensitive);
}

} // namespace

QVariant IniAccess::WriteValue(const QString& Section, const QString& Key, const QString& Value,
                               const QString& File, const QVariant& /*Mode*/) {
    // All three texts are converted before the file is touched, so a refused one leaves it
    // unchanged.
    std::string section = toCp1252(Section, "section name");
    std::string key = toCp1252(Key, "key name");
    std::string value = toCp1252(Value, "value");
    try {
        ini::writeIniValue(filePath(File), section, key, value);
    } catch (const ini::InvalidEntry& e) {
        throw RuntimeError(vbrt::InvalidProcedureCall, "Cannot write [" + Section.toStdString() +
                                                           "] " + Key.toStdString() + ": " +
                                                           e.what());
    } catch (const ini::IniFileError& e) {
        throw RuntimeError(vbrt::PathFileAccessError, e.what());
    }
    return {};
}

QStringList IniAccess::SetAsideKeys(const QString& File) {
    QStringList keys;
    try {
        for (const std::string& entry : ini::setAsideEntries(filePath(File))) {
            keys << fromCp1252(entry);
        }
    } catch (const ini::IniFileError&) {
        // A file that cannot be read has nothing set aside; its readers say
        // why it cannot be read.
    }
    return keys;
}

QVariant IniAccess::ReadValue(const QString& Section, const QString& Key, const QVariant& Default,
                              std::int32_t Type, const QString& File) {
    // Checked before reading, so a wrong type fails even when the key is missing.
    if (Type != Boolean && Type != Text && Type != Integer) {
        throw RuntimeError(
            vbrt::InvalidProcedureCall,
            vbrt::runtimeErrorText(vbrt::InvalidProcedureCall, std::to_string(Type)));
    }
    std::optional<std::string> raw = readRaw(Section, Key, File);
    if (!raw) {
        return Default;
    }
    QString text = fromCp1252(*raw);
    switch (Type) {
    case Text:
        return text;
    case Boolean: {
        // " true " gives true, "-1" true, "0" false, and "yes" gives the default.
        QString upper = text.trimmed().toUpper();
        if (upper == QLatin1String("TRUE")) {
            return true;
        }
        if (upper == QLatin1String("FALSE")) {
            return false;
        }
        // Without this test Val would turn a word into 0, and so into false instead of the
        // default.
        if (vbrt::IsNumeric(text)) {
            try {
                return vbrt::Val(text) != 0;
            } catch (const RuntimeError&) {
                return true; // a huge number is still not zero
            }
        }
        return Default;
    }
    default: {
        if (!startsWithNumber(text)) {
            return Default;
        }
        double value = 0;
        try {
            value = vbrt::Val(text);
        } catch (const RuntimeError&) {
            return Default; // a number too large for any integer
        }
        // In the usual rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
        double rounded = std::nearbyint(value);
        // The range is tested on the rounded value, because converting a double outside it to an
        // int is undefined. 2147483647.4 still fits, while 2147483647.5 rounds up to 2147483648
        // and gives the default.
        if (!std::isfinite(rounded) || rounded < std::numeric_limits<std::int32_t>::min() ||
            rounded > std::numeric_limits<std::int32_t>::max()) {
            return Default;
        }
        return static_cast<std::int32_t>(rounded);
    }
    }
}

bool IniAccess::ReadBool(const QString& Section, const QString& Key, bool Default,
                         const QString& File) {
    // The default travels as a QVariant of the same type, so it comes back unchanged when it is
    // used.
    return ReadValue(Section, Key, Default, Boolean, File).toBool();
}

QString IniAccess::ReadText(const QString& Section, const QString& Key, const QString& Default,
                            const QString& File) {
    return ReadValue(Section, Key, Default, Text, File).toString();
}

std::int32_t IniAccess::ReadInteger(const QString& Section, const QString& Key,
                                    std::int32_t Default, const QString& File) {
    return ReadValue(Section, Key, Default, Integer, File).toInt();
}

IniAccess& iniAccess() {
    static IniAccess instance;
    return instance;
}

} // namespace tvx::services
