/*
 * The lock decides which start is first; the socket only carries the request between the two.
 * claim() tries the lock once: the winner listens and answers from the event loop through
 * acceptConnection(), the loser sends one line through askRunningInstance() and waits for a
 * one-line reply. Both sides build the same paths from folder_ and name_, so they must agree on
 * these to meet.
 */
#include "app/SingleInstance.h"

#include "platform/vbrt/RuntimeError.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tvx::app {
namespace {

const QByteArray kActivate = "ACTIVATE\n";
const QByteArray kDone = "OK\n";

bool isOwnPrivateFolder(const QByteArray& path) {
    struct stat st {};
    // lstat does not follow a symbolic link, so a link to a folder is refused too. Mode 0700
    // passes; 0750 leaves 050 after the mask and fails.
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

// Only the same user may ask this instance for anything.
bool peerIsSameUser(QLocalSocket& socket) {
    struct ucred cred {};
    socklen_t size = sizeof cred;
    int fd = static_cast<int>(socket.socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 &&
           cred.uid == ::getuid();
}

} // namespace

QString Runtime_Folder() {
    QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && isOwnPrivateFolder(QFile::encodeName(xdg))) {
        return xdg;
    }
    QString base = qEnvironmentVariable("TMPDIR", QStringLiteral("/tmp"));
    QString folder = base + QStringLiteral("/torvanex2000-runtime-") + QString::number(::getuid());
    QByteArray local = QFile::encodeName(folder);
    ::mkdir(local.constData(), 0700);
    // The result of mkdir is not looked at, since it also fails when the folder is left from an
    // earlier run; this check decides for a new and an old folder alike.
    if (isOwnPrivateFolder(local)) {
        return folder;
    }
    // The folder exists but does not belong to this user alone: the program
    // cannot start safely.
    throw vbrt::RuntimeError(vbrt::PermissionDenied,
                             vbrt::runtimeErrorText(vbrt::PermissionDenied, folder.toStdString()));
}

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), name_(name), folder_(Runtime_Folder()) {}

SingleInstance::~SingleInstance() {
    // Closing the server removes its socket file, so it comes before the lock is released: a later
    // start that gets the lock then cannot lose its new socket to this one.
    if (server_) {
        server_->close();
    }
    if (lockFd_ >= 0) {
        ::close(lockFd_); // releases the lock
    }
}

bool SingleInstance::claim() {
    QByteArray lockPath = QFile::encodeName(folder_ + u'/' + name_ + QStringLiteral(".lock"));
    lockFd_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0) {
        throw vbrt::RuntimeError(
            vbrt::PathFileAccessError,
            vbrt::runtimeErrorText(vbrt::PathFileAccessError,
                                   lockPath.toStdString() + ": " + std::strerror(errno)));
    }
    // The lock lasts as long as the descriptor stays open, so lockFd_ is kept for the object's
    // life. The system drops it when the process dies, and a leftover lock file blocks nobody.
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd_);
        lockFd_ = -1;
        askRunningInstance();
        return false;
    }
    // The lock is ours, so a socket file left by a program that died is stale.
    QString socketPath = folder_ + u'/' + name_ + QStringLiteral(".socket");
    QLocalServer::removeServer(socketPath);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath)) {
        throw vbrt::RuntimeError(vbrt::PathFileAccessError,
                                 vbrt::runtimeErrorText(vbrt::PathFileAccessError,
                                                        socketPath.toStdString() + ": " +
                                                            server_->errorString().toStdString()));
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    return true;
}

void SingleInstance::acceptConnection() {
    while (QLocalSocket* raw = server_->nextPendingConnection()) {
        // Owned by the server until deleted here once the exchange is over.
        QLocalSocket* socket = raw;
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(*socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A request may arrive in pieces: after "ACTI" there is no line yet and the handler
            // waits; once "VATE\n" follows, the 9 bytes match kActivate, newline included.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > 64) {
                    socket->abort(); // not a request of ours
                }
                return;
            }
            if (socket->readLine(64) == kActivate) {
                socket->write(kDone);
                // Sent before the signal, so the caller need not wait for the slots to finish.
                socket->flush();
                emit activationRequested();
            }
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::askRunningInstance() {
    QString socketPath = folder_ + u'/' + name_ + QStringLiteral(".socket");
    // The first instance may still be starting: give it a few seconds to listen.
    QElapsedTimer clock;
    clock.start();
    // The limit is tested only between tries. One begun just before 5000 ms can still wait 500 +
    // 1000 + 2000 ms, about 8.5 s in all.
    while (clock.elapsed() < 5000) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(500)) {
            socket.write(kActivate);
            socket.waitForBytesWritten(1000);
            bool answered = socket.waitForReadyRead(2000) && socket.readLine(64) == kDone;
            socket.disconnectFromServer();
            // Once connected there is no second try, whatever the answer.
            return answered;
        }
        QThread::msleep(100);
    }
    return false;
}

} // namespace tvx::app
