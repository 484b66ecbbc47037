#pragma once
// Runs the command-line client `ddeclient` from the build's bin/ while the
// calling test's event loop keeps serving the server under test.

#include <QString>
#include <QStringList>

namespace tvx::test {

struct ClientRun {
    int exitCode = -1; // -1 when the client did not end normally
    QString output;    // standard output, UTF-8, without the last line break
    QString errors;
};

// `arguments` after the program name, e.g. {"execute", "GET_SEARCH_MODE"}.
ClientRun runDdeClient(const QStringList& arguments);

// A private runtime folder for the test's sockets: XDG_RUNTIME_DIR points to
// it while the object lives (the client inherits it).
class PrivateRuntimeFolder {
  public:
    PrivateRuntimeFolder();
    ~PrivateRuntimeFolder();
    PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
    PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;
    QString path() const { return path_; }

  private:
    QString path_;
    QByteArray saved_;
    bool hadSaved_ = false;
};

} // namespace tvx::test
