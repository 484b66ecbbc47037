#pragma once
// The DDE source side: one application and topic served on a per-user local
// socket (DdeProtocol.h). The owner answers executes and requests through two
// handlers; they run on the thread of the server (the user-interface
// thread), one at a time, so a handler that waits with the event loop
// running is never entered a second time. Each client gets its answers in
// the order it sent its lines, whatever the other clients do. The next line
// served is always one of the client that has had the least of the
// handlers' time so far, so a client whose commands took long waits behind
// the others, and a newcomer waits for no more than the command that runs.
// The queue is served from the event loop, never from inside one socket's
// notification.
//
// What the server holds is bounded per client (kMaxHeldBytes) and for all
// clients together (kMaxTotalHeldBytes); a client past a bound, or one that
// sends a line longer than kMaxLineBytes, is dropped. It keeps at most
// kMaxConnections connections (one that has not opened the topic yet makes
// room for a new one), ends a connection that has not opened the topic
// within kHelloTimeoutMs, and leaves kReservedDescriptors descriptors
// to the program's own files. Should the listening socket fail all the same
// (the system out of descriptors), it is set up again as soon as it can be.

#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;
class QTimer;

namespace tvx::dde {

class DdeServer : public QObject {
    Q_OBJECT
  public:
    // True when the command was accepted, False when refused.
    using ExecuteHandler = std::function<bool(const QString& command)>;
    // The item's text; nullopt for an item the topic does not have.
    using RequestHandler = std::function<std::optional<QString>(const QString& item)>;

    DdeServer(QString application, QString topic, QObject* parent = nullptr);
    ~DdeServer() override;

    void setExecuteHandler(ExecuteHandler handler) { execute_ = std::move(handler); }
    void setRequestHandler(RequestHandler handler) { request_ = std::move(handler); }

    // Starts serving on socketPath(application, topic). A socket left there
    // by a program that ended is replaced; one a running server answers on
    // is not (False: the topic is served already). False with the reason in
    // errorString() when the socket cannot be made.
    bool listen();
    // Serves on the given socket path (tests).
    bool listenAt(const QString& path);
    void close();
    bool isListening() const;

    QString socketPath() const { return path_; }
    QString errorString() const { return error_; }

    // Connections turned away because their peer is another user.
    int refusedPeers() const { return refusedPeers_; }
    // Connections ended because they sent too long a line or held too much.
    int droppedClients() const { return droppedClients_; }
    // Connections ended because there were too many, too few descriptors
    // were left, or they did not open the topic in time.
    int turnedAway() const { return turnedAway_; }
    // Conversations kept now.
    int connectionCount() const { return live(); }
    // Times the listening socket was set up again after it failed.
    int relistens() const { return relistens_; }
    // What the server holds for its clients now: lines not yet answered and
    // answers not yet taken.
    qsizetype heldBytes() const;

    // Ends the connections that have not opened the topic in time, and sets
    // the listening socket up again when it failed. The server does this
    // every half second by itself.
    void watch();

  private:
    struct Connection;

    void accept();
    bool startListening(const QString& path);
    int live() const;
    bool descriptorToSpare(int descriptor) const;
    void readFrom(QLocalSocket* socket);
    // Takes what the socket has read into the connection's queue; False
    // when the client broke a limit (it is dropped then).
    bool take(Connection& connection);
    bool withinLimits(Connection& connection);
    // While all clients together hold more than kMaxTotalHeldBytes, the one
    // holding the most is dropped.
    void keepTotalWithinBound();
    void drop(QLocalSocket* socket);
    void forget();
    void scheduleServing();
    void serveQueue();
    // The connection whose line is served next: one with a whole line in,
    // of the client that has had the least time; nullptr when none.
    Connection* next();
    QByteArray answer(Connection& connection, const QByteArray& line);

    QString application_;
    QString topic_;
    QString path_;
    QString error_;
    ExecuteHandler execute_;
    RequestHandler request_;
    std::unique_ptr<QLocalServer> server_;
    std::unique_ptr<QTimer> watchdog_;
    std::deque<std::unique_ptr<Connection>> connections_;
    bool serving_ = false;
    bool scheduled_ = false;
    int refusedPeers_ = 0;
    int droppedClients_ = 0;
    int turnedAway_ = 0;
    int relistens_ = 0;
    std::uint64_t arrivals_ = 0;
};

} // namespace tvx::dde
