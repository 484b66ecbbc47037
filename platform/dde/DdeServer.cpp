#include "platform/dde/DdeServer.h"

#include "platform/dde/DdeProtocol.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <chrono>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tvx::dde {
namespace {

// How often the server looks at its listening socket and at the connections
// that have not opened the topic.
constexpr int kWatchMs = 500;

// Memory a dropped client held past which the freed heap is handed back to
// the system.
constexpr qsizetype kTrimAfterBytes = 1 << 20;

} // namespace

struct DdeServer::Connection {
    QPointer<QLocalSocket> socket;
    QByteArray pending;               // bytes read; those from `readPos` on are not yet answered
    qsizetype readPos = 0;            // where the next line starts in `pending`
    qsizetype openLine = 0;           // bytes of the last, unfinished line in `pending`
    int wholeLines = 0;               // lines in `pending` not yet answered
    bool opened = false;              // HELLO named this topic
    QElapsedTimer since;              // from the connection's coming
    std::chrono::nanoseconds used{0}; // the handlers' time spent on its lines
    std::uint64_t arrival = 0;        // the order connections came in

    qsizetype unanswered() const { return pending.size() - readPos; }
    qsizetype held() const { return unanswered() + (socket ? socket->bytesToWrite() : 0); }
    // The next whole line, without its line break; nullopt when none is in.
    std::optional<QByteArray> nextLine() {
        const qsizetype end = wholeLines > 0 ? pending.indexOf('\n', readPos) : -1;
        if (end < 0) {
            return std::nullopt;
        }
        --wholeLines;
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
    if (!startListening(path)) {
        return false;
    }
    watchdog_ = std::make_unique<QTimer>();
    watchdog_->setInterval(kWatchMs);
    connect(watchdog_.get(), &QTimer::timeout, this, &DdeServer::watch);
    watchdog_->start();
    return true;
}

bool DdeServer::startListening(const QString& path) {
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
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        error_ = server->errorString();
        return false;
    }
    server_ = std::move(server);
    path_ = path;
    connect(server_.get(), &QLocalServer::newConnection, this, &DdeServer::accept);
    return true;
}

int DdeServer::live() const {
    int n = 0;
    for (const auto& c : connections_) {
        n += c->socket ? 1 : 0;
    }
    return n;
}

bool DdeServer::isListening() const {
    return server_ && server_->isListening();
}

void DdeServer::close() {
    watchdog_.reset();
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

void DdeServer::watch() {
    for (auto& c : connections_) {
        if (c->socket && !c->opened && c->since.elapsed() > kHelloTimeoutMs) {
            ++turnedAway_;
            drop(c->socket);
        }
    }
    if (!serving_) {
        forget();
    }
    // The listening socket fails when the system has no descriptor left for
    // a connection that comes; it then removes its file, and no program
    // could reach the topic again. It is set up anew as soon as it can be.
    if (watchdog_ && !path_.isEmpty() && !isListening()) {
        server_.reset();
        if (startListening(path_)) {
            ++relistens_;
        }
    }
}

bool DdeServer::descriptorToSpare(int descriptor) const {
    // Descriptors are handed out lowest first: one this high means few are
    // left above it.
    rlimit limit{};
    if (descriptor < 0 || ::getrlimit(RLIMIT_NOFILE, &limit) != 0 ||
        limit.rlim_cur == RLIM_INFINITY) {
        return descriptor >= 0;
    }
    return static_cast<rlim_t>(descriptor) + kReservedDescriptors < limit.rlim_cur;
}

void DdeServer::accept() {
    while (server_) {
        QLocalSocket* socket = server_->nextPendingConnection();
        if (socket == nullptr) {
            break;
        }
        const int descriptor = static_cast<int>(socket->socketDescriptor());
        if (live() >= kMaxConnections) {
            // A connection that has not opened the topic yet makes room: a
            // client opens it with its first line, so the oldest of them is
            // the one least likely to be a client at all.
            Connection* idle = nullptr;
            for (auto& c : connections_) {
                if (c->socket && !c->opened && (idle == nullptr || c->arrival < idle->arrival)) {
                    idle = c.get();
                }
            }
            if (idle != nullptr) {
                ++turnedAway_;
                drop(idle->socket);
            }
        }
        if (live() >= kMaxConnections || !descriptorToSpare(descriptor)) {
            ++turnedAway_;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The socket's folder keeps other users out already; the peer check
        // holds even where that folder was made reachable.
        const std::optional<uid_t> peer = peerUid(descriptor);
        if (!peer || !peerMayConnect(*peer, ::getuid())) {
            ++refusedPeers_;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        connection->since.start();
        connection->arrival = ++arrivals_;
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
    int lines = 0;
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
        ++lines;
        start = end + 1;
    }
    c.pending += chunk;
    c.wholeLines += lines;
    return withinLimits(c);
}

bool DdeServer::withinLimits(Connection& c) {
    if (c.socket && c.held() > kMaxHeldBytes) {
        ++droppedClients_;
        drop(c.socket);
        return false;
    }
    keepTotalWithinBound();
    return !c.socket.isNull();
}

void DdeServer::keepTotalWithinBound() {
    for (;;) {
        qsizetype total = 0;
        Connection* largest = nullptr;
        for (auto& c : connections_) {
            if (!c->socket) {
                continue;
            }
            total += c->held();
            if (largest == nullptr || c->held() > largest->held()) {
                largest = c.get();
            }
        }
        if (total <= kMaxTotalHeldBytes || largest == nullptr) {
            return;
        }
        ++droppedClients_;
        drop(largest->socket);
    }
}

qsizetype DdeServer::heldBytes() const {
    qsizetype held = 0;
    for (const auto& c : connections_) {
        held += c->held();
    }
    return held;
}

void DdeServer::drop(QLocalSocket* socket) {
    if (socket == nullptr) {
        return;
    }
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        if ((*it)->socket == socket) {
            // The entry stays in the list (a handler may be running for it);
            // the null socket marks it for removal.
            const bool large = (*it)->held() > kTrimAfterBytes;
            (*it)->socket = nullptr;
            (*it)->pending = QByteArray();
            (*it)->readPos = 0;
            (*it)->wholeLines = 0;
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
            if (large) {
                // What it held goes back to the system, not only to the heap,
                // once Qt has let go of its buffers too.
                QTimer::singleShot(0, this, [] { ::malloc_trim(0); });
            }
            break;
        }
    }
    // The entry goes once nothing that may hold it runs any more.
    scheduleServing();
}

void DdeServer::forget() {
    std::erase_if(connections_, [](const auto& c) { return c->socket.isNull(); });
}

void DdeServer::scheduleServing() {
    if (!scheduled_) {
        scheduled_ = true;
        QMetaObject::invokeMethod(this, &DdeServer::serveQueue, Qt::QueuedConnection);
    }
}

DdeServer::Connection* DdeServer::next() {
    Connection* chosen = nullptr;
    for (std::size_t i = 0; i < connections_.size(); ++i) {
        Connection* c = connections_[i].get();
        if (!c->socket || (c->socket->bytesAvailable() > 0 && !take(*c))) {
            continue;
        }
        if (c->socket && c->wholeLines > 0 &&
            (chosen == nullptr || c->used < chosen->used ||
             (c->used == chosen->used && c->arrival < chosen->arrival))) {
            chosen = c;
        }
    }
    return chosen;
}

void DdeServer::serveQueue() {
    scheduled_ = false;
    if (serving_) {
        return; // the running handler's loop comes back here when it is done
    }
    serving_ = true;
    while (Connection* c = next()) {
        const std::optional<QByteArray> line = c->nextLine();
        if (!line) {
            break; // not expected: next() chose it for a whole line
        }
        QElapsedTimer took;
        took.start();
        const QByteArray reply = answer(*c, *line);
        c->used += std::chrono::nanoseconds(took.nsecsElapsed());
        // The connection may have gone while the handler ran; its entry
        // stays until the queue is done.
        if (c->socket) {
            if (reply.isEmpty()) {
                drop(c->socket);
            } else {
                c->socket->write(reply + '\n');
                c->socket->flush();
                withinLimits(*c);
            }
        }
    }
    forget();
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
