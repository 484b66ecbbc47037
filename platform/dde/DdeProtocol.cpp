/*
 * Turns text into single protocol lines and back, and settles where a user's sockets live and
 * which user is at the other end. Escaping and unescaping mirror each other, except that
 * unescaping also takes \s. socketPath builds on socketFolder, which accepts only folders that
 * pass isPrivateFolder; an empty string passes failure up to the caller.
 */
#include "platform/dde/DdeProtocol.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tvx::dde {
namespace {

// The folder exists, is a real folder (not a link), belongs to the user and
// lets nobody else in.
bool isPrivateFolder(const QString& path) {
    // lstat looks at a link itself rather than its target, so a link fails S_ISDIR. Any group or
    // other bit fails the mask: 0700 & 077 is 0, while 0750 & 077 is 050.
    struct stat st {};
    const QByteArray local = QFile::encodeName(path);
    return ::lstat(local.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

QString privateSubfolder(const QString& base, const QString& name) {
    const QString folder = base + u'/' + name;
    const QByteArray local = QFile::encodeName(folder);
    ::mkdir(local.constData(), 0700); // an existing folder is checked below
    return isPrivateFolder(folder) ? folder : QString();
}

} // namespace

// Working on bytes is enough, as every byte of a multi-byte UTF-8 character is above 0x7F and
// can't match a case here. Blanks pass unchanged.
QByteArray escapeLine(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 8);
    for (char c : utf8) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::optional<QString> unescapeLine(const QByteArray& line) {
    QByteArray raw;
    raw.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c != '\\') {
            raw += c;
            continue;
        }
        // A backslash that ends the line has nothing to escape.
        if (++i == line.size()) {
            return std::nullopt;
        }
        switch (line[i]) {
        case '\\':
            raw += '\\';
            break;
        case 'n':
            raw += '\n';
            break;
        case 'r':
            raw += '\r';
            break;
        case 's':
            raw += ' ';
            break;
        default:
            return std::nullopt;
        }
    }
    // Decoding waits until the escapes are resolved. Stateless means a character cut off at the
    // end counts as an error instead of being kept for a further call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(raw);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

QString socketFolder() {
    const QString name = QStringLiteral("dde-") + QString::number(::getuid());
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime)) {
        // Once the runtime folder qualifies, a failure here gives an empty result; the temporary
        // folder isn't tried.
        return privateSubfolder(runtime, name);
    }
    QString tmp = qEnvironmentVariable("TMPDIR");
    if (tmp.isEmpty()) {
        tmp = QStringLiteral("/tmp");
    }
    return privateSubfolder(QDir::cleanPath(tmp), name);
}

QString socketPath(const QString& application, const QString& topic) {
    const QString folder = socketFolder();
    if (folder.isEmpty()) {
        return {};
    }
    // Names travel in a file name: keep the characters a name may safely hold.
    auto safe = [](const QString& name) {
        QString out;
        for (QChar c : name.toUpper()) {
            out += (c.isLetterOrNumber() || c == u'_' || c == u'-') ? c : QChar(u'_');
        }
        return out;
    };
    // Dots inside names have become underscores, so this one always separates the two: "my.app"
    // and "Main" give MY_APP.MAIN.
    return folder + u'/' + safe(application) + u'.' + safe(topic);
}

bool peerMayConnect(uid_t peerUid, uid_t ownUid) {
    return peerUid == ownUid;
}

std::optional<uid_t> peerUid(int socketDescriptor) {
    struct ucred cred {};
    socklen_t size = sizeof cred;
    // Linux fills in the credentials itself, so the peer's user id doesn't rest on anything sent
    // over the conversation.
    if (socketDescriptor < 0 ||
        ::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) {
        return std::nullopt;
    }
    return cred.uid;
}

} // namespace tvx::dde
