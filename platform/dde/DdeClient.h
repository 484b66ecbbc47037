#pragma once
// The DDE client side: opens a conversation with a program's topic over the
// per-user socket (DdeProtocol.h), sends executes and reads items. Blocking
// calls, for other programs and the command-line client `ddeclient`.

#include <QString>

#include <memory>
#include <optional>

class QLocalSocket;

namespace tvx::dde {

class DdeClient {
  public:
    enum class Outcome {
        Accepted, // the server carried the execute out
        Refused,  // the server refused it
        NoAnswer, // no program serves the topic, or it did not answer in time
    };

    DdeClient();
    ~DdeClient();
    DdeClient(const DdeClient&) = delete;
    DdeClient& operator=(const DdeClient&) = delete;

    // Opens the conversation with the topic of the application on the user's
    // socket (or on `path`, when given). False when no program serves it.
    bool connectTo(const QString& application, const QString& topic,
                   const QString& path = QString(), int timeoutMs = 2000);
    bool isConnected() const;

    // An execute; the server answers once the command is done, so a long
    // search is waited for up to `timeoutMs`.
    Outcome execute(const QString& command, int timeoutMs = 120000);
    // The text of an item; nullopt when the topic has no such item or the
    // program does not answer.
    std::optional<QString> request(const QString& item, int timeoutMs = 10000);

  private:
    std::optional<QByteArray> exchange(const QByteArray& line, int timeoutMs);

    std::unique_ptr<QLocalSocket> socket_;
};

} // namespace tvx::dde
