/*
 * Reads one entry of the program's INI file into Value, and returns false with Value cleared if it
 * is absent or reading throws a RuntimeError.
 */
#include "shell/files/KeyValue.h"

#include "shell/components/IniAccess.h"
#include "shell/state/ProgramState.h"

#include "platform/vbrt/RuntimeError.h"

namespace tvx::shell {

bool Get_KeyValue(std::uint32_t /*Root*/, const QString& KeyName, const QString& ValueName,
                  QString& Value) {
    const QString key = ValueName.isEmpty() ? QStringLiteral("Default") : ValueName;
    // Serves as the default for ReadText, so an entry that is present but empty still counts as
    // found.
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

} // namespace tvx::shell
