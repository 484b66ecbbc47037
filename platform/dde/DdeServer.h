#pragma once
// The DDE source side: one application and topic served on a per-user local
// socket (DdeProtocol.h). The owner answers executes and requests through two
// handlers; they run on the thread of the server (the user-interface
// thread), one at a time, so a handler that waits with the event loop
// running is never entered a second time. Each client gets its answers in
// the order it sent its lines, whatever the other clients do: the clients
// take turns, a line each, and the queue is served from the event loop, never
// from inside one socket's notification. What the server holds per client
// is bounded (kMaxHeldBytes); a client past it, or one that sends a line
// longer than kMaxLineBytes, is dropped.

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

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

    QString socketPath() const { return path_; }
    QString errorString() const { return error_; }

    // Connections turned away because their peer is another user.
    int refusedPeers() const { return refusedPeers_; }
    // Connections ended because they sent too long a line or held too much.
    int droppedClients() const { return droppedClients_; }
    // What the server holds for its clients now: lines not yet answered and
    // answers not yet taken.
    qsizetype heldBytes() const;

  private:
    struct Connection;

    void accept();
    void readFrom(QLocalSocket* socket);
    // Takes what the socket has read into the connection's queue; False
    // when the client broke a limit (it is dropped then).
    bool take(Connection& connection);
    bool withinLimits(Connection& connection);
    void drop(QLocalSocket* socket);
    void scheduleServing();
    void serveQueue();
    QByteArray answer(Connection& connection, const QByteArray& line);

    QString application_;
    QString topic_;
    QString path_;
    QString error_;
    ExecuteHandler execute_;
    RequestHandler request_;
    std::unique_ptr<QLocalServer> server_;
    std::deque<std::unique_ptr<Connection>> connections_;
    bool serving_ = false;
    bool scheduled_ = false;
    int refusedPeers_ = 0;
    int droppedClients_ = 0;
};

} // namespace tvx::dde
