/*
 * Answers questions about mount points, folders and files straight from the system, keeping
 * nothing between calls, so the methods can be called in any order. GetDrive reads the mount table
 * afresh and compares it with the resolved path or the share name. FolderExists and FindFirst
 * share matchEntries, which tests a plain name directly and lists a folder only for a wildcard.
 * The two size queries throw when their target is unusable; the others answer with false, a count
 * or a text.
 */
#include "services/components/FileTools.h"

#include "platform/vbrt/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace tvx::services {
namespace {

struct Mount {
    QString point;
    QString source;
    QString type;
};

// "\040" and the like in /proc/self/mountinfo fields.
QString unescapeMountField(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // Three characters must follow the backslash. "\040" gives 4 * 8 = 32, a blank; anything
        // that is not three octal digits is kept as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            int value = 0;
            bool octal = true;
            for (size_t j = 1; j <= 3; ++j) {
                char c = field[i + j];
                octal = octal && c >= '0' && c <= '7';
                value = value * 8 + (c - '0');
            }
            if (octal) {
                out.push_back(static_cast<char>(value));
                // Together with the loop's own step this passes all four characters of the escape.
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return QFile::decodeName(QByteArray::fromStdString(out));
}

// When the table cannot be opened the list is empty, and GetDrive then answers "/" for a local
// path and "" for a network path.
std::vector<Mount> mounts() {
    std::vector<Mount> list;
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        std::string word;
        while (fields >> word) {
            f.push_back(word);
        }
        // id parent dev root point options [optional...] - type source superoptions
        size_t dash = 0;
        // The number of optional fields varies, so type and source can only be found from the "-"
        // after them. The search starts behind the six fixed fields, where a mount point called
        // "-" cannot be mistaken for it.
        for (size_t i = 6; i < f.size(); ++i) {
            if (f[i] == "-") {
                dash = i;
                break;
            }
        }
        if (f.size() < 5 || dash == 0 || dash + 2 >= f.size()) {
            continue;
        }
        list.push_back(Mount{unescapeMountField(f[4]), unescapeMountField(f[dash + 2]),
                             QString::fromStdString(f[dash + 1])});
    }
    return list;
}

bool isNetworkPath(const QString& path) {
    return path.startsWith(QLatin1String("\\\\")) || path.startsWith(QLatin1String("//"));
}

// "//server/share" of a network path, lower-cased, or "" when it names none.
QString shareOf(const QString& path) {
    QString p = path;
    // With one kind of slash both spellings give the same share: "\\srv\Scan\a.tif" becomes
    // "//srv/scan".
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts = p.mid(2).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() < 2) {
        return {};
    }
    return (QLatin1String("//") + parts[0] + QLatin1Char('/') + parts[1]).toLower();
}

// Characters other than the wildcards are escaped, so a dot matches only a dot, and the anchoring
// makes the whole name count: "a?.tif" takes "AB.TIF" but not "abc.tif".
QRegularExpression patternExpression(const QString& pattern) {
    QString rx;
    for (QChar c : pattern) {
        if (c == QLatin1Char('*')) {
            rx += QLatin1String(".*");
        } else if (c == QLatin1Char('?')) {
            rx += QLatin1Char('.');
        } else {
            rx += QRegularExpression::escape(QString(c));
        }
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(rx),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption);
}

bool hasWildcard(const QString& s) {
    return s.contains(QLatin1Char('*')) || s.contains(QLatin1Char('?'));
}

enum class Want { Files, Folders };

// Only the last part of the pattern may hold wildcards; the folder part is taken literally. A name
// without wildcards gives 0 or 1.
std::int32_t matchEntries(const QString& pattern, Want want, QStringList* names) {
    QFileInfo info(pattern);
    QString folder = info.path();
    QString leaf = info.fileName();
    QStringList found;
    if (!hasWildcard(leaf)) {
        QFileInfo exact(pattern);
        bool ok = want == Want::Files ? exact.isFile() : exact.isDir();
        // A path ending in a slash has an empty last part and counts as 0, even when the folder
        // exists.
        if (ok && !leaf.isEmpty()) {
            found << leaf;
        }
    } else {
        QDir dir(folder);
        // Names starting with a dot are included, but "." and ".." are not, or "*" would count
        // them as folders. The names are filtered below by matchesFilePattern, for its rule on a
        // final ".*".
        QDir::Filters filters = (want == Want::Files ? QDir::Files : QDir::Dirs) | QDir::Hidden |
                                QDir::System | QDir::NoDotAndDotDot;
        for (const QString& name : dir.entryList(filters, QDir::Name)) {
            if (matchesFilePattern(name, leaf)) {
                found << name;
            }
        }
    }
    // The caller's list is replaced, so it ends up empty when nothing matches.
    if (names != nullptr) {
        *names = found;
    }
    return static_cast<std::int32_t>(found.size());
}

} // namespace

bool matchesFilePattern(const QString& name, const QString& pattern) {
    if (patternExpression(pattern).match(name).hasMatch()) {
        return true;
    }
    // "*.*" and "~QB*.*" also take names without a dot.
    if (pattern.endsWith(QLatin1String(".*")) && !name.contains(QLatin1Char('.'))) {
        // For "README" and "*.*" the full pattern fails for want of a dot; without its last two
        // characters it is "*", which matches.
        return patternExpression(pattern.left(pattern.size() - 2)).match(name).hasMatch();
    }
    return false;
}

bool FileTools::IsWritable(const QString& Path) {
    QByteArray local = QFile::encodeName(Path);
    // An existing file is judged by its own permission. The folder's counts only for a missing
    // file, which would have to be created there.
    if (::access(local.constData(), F_OK) == 0) {
        return ::access(local.constData(), W_OK) == 0;
    }
    QByteArray folder = QFile::encodeName(QFileInfo(Path).absolutePath());
    return ::access(folder.constData(), W_OK) == 0;
}

QString FileTools::GetDrive(const QString& Path) {
    std::vector<Mount> all = mounts();
    if (isNetworkPath(Path)) {
        QString share = shareOf(Path);
        for (const Mount& m : all) {
            QString source = m.source;
            source.replace(QLatin1Char('\\'), QLatin1Char('/'));
            // The mount source is brought to the slashes and case of shareOf before comparing. A
            // path naming no share matches nothing.
            if (!share.isEmpty() && source.toLower() == share) {
                return m.point;
            }
        }
        return {};
    }
    // The deepest mount point above the path; a path that does not exist yet
    // is answered for the part of it that does.
    QString absolute = QDir::cleanPath(QFileInfo(Path).absoluteFilePath());
    QFileInfo existing(absolute);
    // Walk up to the nearest folder that exists; stop when a step no longer
    // moves (an empty or odd path would otherwise spin here for ever).
    while (!existing.exists() && existing.absoluteFilePath() != QLatin1String("/")) {
        QFileInfo parent(existing.absolutePath());
        if (parent.absoluteFilePath() == existing.absoluteFilePath() ||
            parent.absoluteFilePath().isEmpty()) {
            break;
        }
        existing = parent;
    }
    // Links are resolved first, so a link into another file system is answered with the mount
    // point it leads to. The canonical path is empty when nothing exists, hence the fallback.
    QString resolved =
        existing.canonicalFilePath().isEmpty() ? absolute : existing.canonicalFilePath();
    QString best = QStringLiteral("/");
    for (const Mount& m : all) {
        // The added slash keeps "/media/usb" from holding "/media/usb2/x". The root is tested
        // apart, because with a slash added it would be "//".
        bool holds = resolved == m.point || m.point == QLatin1String("/") ||
                     resolved.startsWith(m.point + QLatin1Char('/'));
        if (holds && m.point.size() > best.size()) {
            best = m.point;
        }
    }
    return best;
}

std::int32_t FileTools::FolderExists(const QString& Pattern) {
    return matchEntries(Pattern, Want::Folders, nullptr);
}

std::int32_t FileTools::FindFirst(const QString& Pattern, QStringList* Names) {
    return matchEntries(Pattern, Want::Files, Names);
}

// A folder of that name gives false; a link counts by what it points to.
bool FileTools::FileExists(const QString& Path) {
    return QFileInfo(Path).isFile();
}

std::int64_t FileTools::DriveFreeSpace(const QString& Drive) {
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(Drive).constData(), &st) != 0) {
        throw vbrt::RuntimeError(vbrt::PathNotFound, "Path not found: " + Drive.toStdString());
    }
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // bytes are 4096000. Both are widened first so that the product is formed in 64 bits.
    return static_cast<std::int64_t>(st.f_bavail) * static_cast<std::int64_t>(st.f_frsize);
}

std::int64_t FileTools::FileSize(const QString& Path) {
    QFileInfo info(Path);
    // A folder also fails this test and raises the same error as a missing file.
    if (!info.isFile()) {
        throw vbrt::RuntimeError(vbrt::FileNotFound, "File not found: " + Path.toStdString());
    }
    return info.size();
}

FileTools& fileTools() {
    static FileTools instance;
    return instance;
}

} // namespace tvx::services
