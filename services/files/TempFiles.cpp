/*
 * Makes and clears temporary files in a folder that only the user can enter. Get_TempFileName (for
 * the word TEMP) and Clear_TempFiles both go through Private_TempFolder, which takes the base
 * folder from the environment, checks the folder remembered for it and makes one if need be. A
 * file name is claimed by creating the file, not by looking whether it exists. Failures are thrown
 * as RuntimeError, but Clear_TempFiles swallows the one for a folder that cannot be made. The
 * folder map and the random generator are statics without a lock, so calls belong on one thread.
 */
#include "services/files/TempFiles.h"

#include "services/components/FileTools.h"

#include "platform/vbrt/RuntimeError.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace tvx::services {
namespace {

using vbrt::RuntimeError;

QString baseTempFolder() {
    // The first variable with a text wins; one that is set but empty is passed over like one that
    // is not set.
    for (const char* name : {"TMPDIR", "TEMP", "TMP"}) {
        QString value = qEnvironmentVariable(name);
        if (!value.isEmpty()) {
            return value;
        }
    }
    return QStringLiteral("/tmp");
}

// True when `path` is a real folder of ours that nobody else can enter;
// tightens the mode of our own folder when needed.
bool isPrivateFolder(const QByteArray& path) {
    struct stat st {};
    // lstat looks at the link itself, so a symbolic link fails S_ISDIR here instead of being
    // followed to a folder elsewhere.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        return false;
    }
    // The owner is already checked, so chmod touches the user's own folder only. Mode 0755 leaves
    // 055 after the mask and is cut to 0700; mode 0700 leaves 0 and needs no call.
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0) {
        return false;
    }
    return true;
}

QString makePrivateFolder(const QString& base) {
    QString fixed = base + QStringLiteral("/torvanex2000-") + QString::number(::getuid());
    QByteArray fixedLocal = QFile::encodeName(fixed);
    // EEXIST is the normal case after an earlier run. It says nothing about who owns the entry or
    // whether it is a folder, so isPrivateFolder decides.
    if (::mkdir(fixedLocal.constData(), 0700) == 0 || errno == EEXIST) {
        if (isPrivateFolder(fixedLocal)) {
            return fixed;
        }
    }
    // The usual name is taken by something that is not ours: a folder of a
    // unique name serves this run.
    QByteArray pattern = QFile::encodeName(fixed + QStringLiteral("-XXXXXX"));
    // mkdtemp writes the unique name over the X characters in pattern itself, so the decoded
    // buffer is the folder's path, and it creates the folder with mode 0700.
    if (::mkdtemp(pattern.data()) != nullptr) {
        return QFile::decodeName(pattern);
    }
    // No private folder for temporary files can be made there.
    throw RuntimeError(vbrt::PathFileAccessError,
                       vbrt::runtimeErrorText(vbrt::PathFileAccessError,
                                              base.toStdString() + ": " + std::strerror(errno)));
}

std::mt19937& generator() {
    // Seeded once for the run; seeding at each call would cost a random_device read for each
    // character.
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}

QString randomName(const QString& prefix) {
    // A prefix such as ~QB keeps its 3 characters and gets 5 random ones; one of 8 or more leaves
    // the loop nothing to do.
    QString name = prefix.left(8);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    while (name.size() < 8) {
        bool capital = unit(generator()) > 0.5;
        // r stays below 1, so the products are cut to 0-24 and 0-8: 0.5 gives 12 and the letter M,
        // or 4 and the digit 4.
        double r = unit(generator());
        name += capital ? QChar(u'A' + static_cast<int>(r * 25))
                        : QChar(u'0' + static_cast<int>(r * 9));
    }
    return name;
}

} // namespace

QString Private_TempFolder() {
    static std::map<QString, QString> folders; // by base folder, which tests change
    QString base = baseTempFolder();
    auto it = folders.find(base);
    // The remembered folder is checked at each call, because it can be deleted or replaced during
    // the run; then a new one takes its entry in the map.
    if (it != folders.end() && isPrivateFolder(QFile::encodeName(it->second))) {
        return it->second;
    }
    QString folder = makePrivateFolder(base);
    folders[base] = folder;
    return folder;
}

QString Get_TempFileName(const QString& Directory, const QString& Extension,
                         const QString& Prefix) {
    bool privateFolder = Directory == QLatin1String("TEMP");
    QString folder = privateFolder ? Private_TempFolder() : Directory;
    // An empty Directory gets no slash, which would turn it into the root folder; the name is then
    // relative to the current folder.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) &&
        !folder.endsWith(QLatin1Char('\\'))) {
        folder += QLatin1Char('/');
    }
    // A full-length prefix leaves no random part, so a second attempt would only try the same name
    // again.
    const int attempts = Prefix.size() >= 8 ? 1 : 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        QString name = folder + randomName(Prefix);
        if (!Extension.isEmpty()) {
            name += QLatin1Char('.') + Extension;
        }
        QByteArray local = QFile::encodeName(name);
        // O_EXCL makes the test for an existing file and the creation one step, so two programs
        // cannot both get the same name. The umask can narrow 0666 further for files outside the
        // private folder.
        int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                        privateFolder ? 0600 : 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        // A taken name only leads to the next attempt; other errors, such as a folder that does
        // not exist, would come back for each name and end the search at once.
        if (errno != EEXIST) {
            throw RuntimeError(
                vbrt::PathFileAccessError,
                vbrt::runtimeErrorText(vbrt::PathFileAccessError,
                                       name.toStdString() + ": " + std::strerror(errno)));
        }
    }
    // A single attempt gets here only through EEXIST, so the fixed name is known to be taken.
    if (attempts == 1) {
        throw RuntimeError(vbrt::FileAlreadyExists,
                           vbrt::runtimeErrorText(vbrt::FileAlreadyExists,
                                                  (folder + Prefix.left(8)).toStdString()));
    }
    // Every name tried was taken.
    throw RuntimeError(vbrt::PathFileAccessError,
                       vbrt::runtimeErrorText(vbrt::PathFileAccessError, folder.toStdString()));
}

void Clear_TempFiles(const QString& Pattern) {
    if (Pattern.contains(QLatin1Char('/'))) {
        return; // a pattern names files of the private folder only
    }
    QString folder;
    try {
        folder = Private_TempFolder();
    } catch (const RuntimeError&) {
        return; // no folder, so no files of ours
    }
    QStringList names;
    if (fileTools().FindFirst(folder + QLatin1Char('/') + Pattern, &names) == 0) {
        return;
    }
    for (const QString& name : names) {
        QByteArray local = QFile::encodeName(folder + QLatin1Char('/') + name);
        struct stat st {};
        // Links, folders and other users' entries stay even when their names match. The result of
        // unlink is not looked at, so one file that stays does not stop the rest.
        if (::lstat(local.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::getuid()) {
            ::unlink(local.constData());
        }
    }
}

} // namespace tvx::services
