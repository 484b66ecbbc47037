#include "archive/location/PagePaths.h"

#include "archive/location/ArchiveFolder.h"

#include "platform/vbrt/NumberFormat.h"
#include "platform/vbrt/RuntimeError.h"

#include <QDir>
#include <QFileInfo>

namespace tvx::archive {
namespace {

QString eightDigits(std::int32_t number) {
    if (number < 0 || number > kMaxPageFileNumber) {
        // Outside 0 to 99,999,999: no page file can be named by it.
        throw vbrt::RuntimeError(
            vbrt::InvalidProcedureCall,
            vbrt::runtimeErrorText(vbrt::InvalidProcedureCall, std::to_string(number)));
    }
    return vbrt::FormatNumber(number, "00000000", QLocale::c());
}

} // namespace

QString Get_ImagePath(const QString& Base, std::int32_t Number) {
    QString d = eightDigits(Number);
    return Base + u'/' + d.mid(0, 2) + u'/' + d.mid(2, 2) + u'/' + d.mid(4, 2) + u'/' + d +
           QStringLiteral(".TIF");
}

QString Get_ContainerImagePath(const QString& ArchivePath, std::int32_t Number) {
    QString folder = pageFolderPath(ArchivePath);
    if (Number == 0) {
        return folder + QStringLiteral("/tempimage.$$$");
    }
    if (Number < 0 || Number > kMaxPageFileNumber) {
        return {};
    }
    QString d = eightDigits(Number);
    QString level1 = folder + u'/' + d.mid(0, 2);
    QString level2 = level1 + u'/' + d.mid(2, 2);
    QString level3 = level2 + u'/' + d.mid(4, 2);
    if (!QFileInfo(level3).isDir()) {
        for (const QString& level : {level1, level2, level3}) {
            // Another workstation storing a page may make the same folder
            // at the same moment: its folder serves as well as our own.
            if (!QFileInfo(level).isDir() && !QDir().mkdir(level) && !QFileInfo(level).isDir()) {
                return {};
            }
        }
    }
    return level3 + u'/' + d + QStringLiteral(".TIF");
}

} // namespace tvx::archive
