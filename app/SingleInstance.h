#pragma once
// One running program per user. The first start holds a lock file and
// listens on a local socket in the user's runtime folder ($XDG_RUNTIME_DIR,
// else a private folder made for it); a second start finds the lock taken,
// asks the first over the socket to bring its main window to the front, and
// ends. Both live in a folder only the user can enter, and the first start
// also checks that a caller runs as the same user.

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace tvx::app {

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // `name` names the lock and the socket (the program's file name).
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the first running instance: it now holds the lock
    // and listens for later starts. False when another instance runs; it was
    // asked to come to the front (or did not answer within a few seconds).
    bool claim();

    // The folder of the lock and the socket.
    QString runtimeFolder() const { return folder_; }

  signals:
    // A later start asked this instance to come to the front.
    void activationRequested();

  private:
    void acceptConnection();
    bool askRunningInstance();

    QString name_;
    QString folder_;
    int lockFd_ = -1;
    std::unique_ptr<QLocalServer> server_;
};

// The user's runtime folder for the program's socket: $XDG_RUNTIME_DIR when
// it is set and the user's own, else a folder made for it with mode 0700.
QString Runtime_Folder();

} // namespace tvx::app
