#include "platform/dde/DdeServer.h"

#include "platform/dde/DdeProtocol.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <unistd.h>

namespace tvx::dde {

struct DdeServer::Connection {
    QPointer<QLocalSocket> socket;
    QByteArray pending;     // bytes read; those from `readPos` on are not yet answered
    qsizetype readPos = 0;  // where the next line starts in `pending`
    qsizetype openLine = 0; // bytes of the last, unfinished line in `pending`

    qsizetype unanswered() const { return pending.size() - readPos; }
    // The next whole line, without its line break; nullopt when none is in.
    std::optional<QByteArray> nextLine() {
        const qsizetype end = pending.indexOf('\n', readPos);
        if (end < 0) {
            return std::nullopt;
        }
        QByteArray line = pending.mid(readPos, end - readPos);
        readPos = end + 1;
        // Answered bytes go once they are half of what is kept, so a client
        // that sends many lines at once costs no copying per line.
        if (readPos == pending.size()) {
            pending.clear();
            readPos = 0;
        } else if (readPos > pending.size() / 2) {
            pending.remove(0, readPos);
            readPos = 0;
        }
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        return line;
    }
    bool opened = false; // HELLO named this topic
};

DdeServer::DdeServer(QString application, QString topic, QObject* parent)
    : QObject(parent), application_(std::move(application)), topic_(std::move(topic)) {}

DdeServer::~DdeServer() {
    close();
}

bool DdeServer::listen() {
    const QString path = dde::socketPath(application_, topic_);
    if (path.isEmpty()) {
        error_ =
            QStringLiteral("No private folder for the DDE socket in the user's runtime folder.");
        return false;
    }
    return listenAt(path);
}

bool DdeServer::listenAt(const QString& path) {
    close();
    // A socket file that nobody answers on is left from a program that ended.
    {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(200)) {
            probe.abort();
            error_ = QStringLiteral("Another program already serves the topic on ") + path;
            return false;
        }
    }
    QLocalServer::removeServer(path);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path)) {
        error_ = server_->errorString();
        server_.reset();
        return false;
    }
    path_ = path;
    connect(server_.get(), &QLocalServer::newConnection, this, &DdeServer::accept);
    return true;
}

void DdeServer::close() {
    for (auto& c : connections_) {
        if (c->socket) {
            c->socket->disconnect(this);
            c->socket->abort();
            c->socket->deleteLater();
        }
    }
    connections_.clear();
    if (server_) {
        server_->close();
        server_.reset();
    }
}

void DdeServer::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // The socket's folder keeps other users out already; the peer check
        // holds even where that folder was made reachable.
        const std::optional<uid_t> peer = peerUid(static_cast<int>(socket->socketDescriptor()));
        if (!peer || !peerMayConnect(*peer, ::getuid())) {
            ++refusedPeers_;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        // Qt's own buffer stays bounded too: it reads no further than the
        // server would hold.
        socket->setReadBufferSize(kMaxHeldBytes);
        connections_.push_back(std::move(connection));
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
        if (socket->bytesAvailable() > 0) {
            readFrom(socket);
        }
    }
}

void DdeServer::readFrom(QLocalSocket* socket) {
    for (auto& c : connections_) {
        if (c->socket == socket) {
            if (!take(*c)) {
                return;
            }
            break;
        }
    }
    // Served from the event loop, not from inside this notification: a
    // handler that turns the event loop must not keep this socket's next
    // notification from coming.
    scheduleServing();
}

bool DdeServer::take(Connection& c) {
    const QByteArray chunk = c.socket->readAll();
    // Every line is measured as it comes, whether it arrives in pieces or
    // with others in one read.
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = chunk.indexOf('\n', start);
        const qsizetype piece = (end < 0 ? chunk.size() : end) - start;
        if (c.openLine + piece > kMaxLineBytes) {
            ++droppedClients_;
            drop(c.socket);
            return false;
        }
        if (end < 0) {
            c.openLine += piece;
            break;
        }
        c.openLine = 0;
        start = end + 1;
    }
    c.pending += chunk;
    return withinLimits(c);
}

bool DdeServer::withinLimits(Connection& c) {
    if (c.socket && c.unanswered() + c.socket->bytesToWrite() > kMaxHeldBytes) {
        ++droppedClients_;
        drop(c.socket);
        return false;
    }
    return true;
}

qsizetype DdeServer::heldBytes() const {
    qsizetype held = 0;
    for (const auto& c : connections_) {
        held += c->unanswered() + (c->socket ? c->socket->bytesToWrite() : 0);
    }
    return held;
}

void DdeServer::drop(QLocalSocket* socket) {
    if (socket == nullptr) {
        return;
    }
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        if ((*it)->socket == socket) {
            // While a handler runs, its connection stays in the list; the
            // null socket marks it for removal once the handler returns.
            (*it)->socket = nullptr;
            (*it)->pending.clear();
            (*it)->readPos = 0;
            break;
        }
    }
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    if (!serving_) {
        std::erase_if(connections_, [](const auto& c) { return c->socket.isNull(); });
    }
}

void DdeServer::scheduleServing() {
    if (!scheduled_) {
        scheduled_ = true;
        QMetaObject::invokeMethod(this, &DdeServer::serveQueue, Qt::QueuedConnection);
    }
}

void DdeServer::serveQueue() {
    scheduled_ = false;
    if (serving_) {
        return; // the running handler's loop comes back here when it is done
    }
    serving_ = true;
    bool answered = true;
    while (answered) {
        answered = false;
        // The clients take turns, one line each.
        for (std::size_t i = 0; i < connections_.size(); ++i) {
            Connection& c = *connections_[i];
            if (!c.socket || (c.socket->bytesAvailable() > 0 && !take(c))) {
                continue;
            }
            std::optional<QByteArray> line = c.nextLine();
            if (!line) {
                continue;
            }
            const QByteArray reply = answer(c, *line);
            // The connection may have gone while the handler ran.
            Connection& after = *connections_[i];
            if (after.socket) {
                if (reply.isEmpty()) {
                    drop(after.socket);
                } else {
                    after.socket->write(reply + '\n');
                    after.socket->flush();
                    withinLimits(after);
                }
            }
            answered = true;
        }
    }
    std::erase_if(connections_, [](const auto& c) { return c->socket.isNull(); });
    serving_ = false;
}

QByteArray DdeServer::answer(Connection& connection, const QByteArray& line) {
    const qsizetype blank = line.indexOf(' ');
    const QByteArray verb = blank < 0 ? line : line.left(blank);
    const QByteArray rest = blank < 0 ? QByteArray() : line.mid(blank + 1);
    if (verb == "HELLO") {
        const QList<QByteArray> names = rest.split(' ');
        std::optional<QString> app = names.size() == 2 ? unescapeLine(names[0]) : std::nullopt;
        std::optional<QString> topic = names.size() == 2 ? unescapeLine(names[1]) : std::nullopt;
        connection.opened = app && topic && app->compare(application_, Qt::CaseInsensitive) == 0 &&
                            topic->compare(topic_, Qt::CaseInsensitive) == 0;
        return connection.opened ? "OK" : "NO";
    }
    if (!connection.opened) {
        return {}; // not a conversation of ours: end it
    }
    const std::optional<QString> text = unescapeLine(rest);
    if (!text) {
        return "NACK";
    }
    // A handler that fails refuses; it never takes the server down.
    try {
        if (verb == "EXECUTE") {
            return execute_ && execute_(*text) ? "ACK" : "NACK";
        }
        if (verb == "REQUEST") {
            std::optional<QString> data = request_ ? request_(*text) : std::nullopt;
            return data ? "DATA " + escapeLine(*data) : QByteArray("NACK");
        }
    } catch (...) {
        // Refused below, as the comment above says.
    }
    return "NACK";
}

} // namespace tvx::dde
