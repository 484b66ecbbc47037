/*
 * Looks a value up in the program INI and reports whether it was found, treating a failed read
 * like a missing key.
 */
#include "services/files/KeyValue.h"

#include "services/components/IniAccess.h"
#include "services/state/ProgramState.h"

#include "platform/vbrt/RuntimeError.h"

namespace tvx::services {

bool Get_KeyValue(std::uint32_t /*Root*/, const QString& KeyName, const QString& ValueName,
                  QString& Value) {
    const QString key = ValueName.isEmpty() ? QStringLiteral("Default") : ValueName;
    // Passed as the default, this marker tells a missing key from one whose value is empty.
    const QString missing = QStringLiteral("\x01missing");
    QString read;
    try {
        read = iniAccess().ReadText(KeyName, key, missing, programState().ProgramIniPath);
    } catch (const vbrt::RuntimeError&) {
        read = missing;
    }
    if (read == missing) {
        Value.clear();
        return false;
    }
    Value = read;
    return true;
}

} // namespace tvx::services
