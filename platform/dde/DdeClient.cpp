/*
 * Runs one conversation as strict question and answer on a blocking socket. connectTo must succeed
 * first, since its HELLO opens the topic; execute and request then each send one escaped line
 * through exchange and interpret the single line that returns. Without a connection, exchange
 * gives nullopt at once, which execute reports as NoAnswer and request as nullopt.
 */
#include "platform/dde/DdeClient.h"

#include "platform/dde/DdeProtocol.h"

#include <QDeadlineTimer>
#include <QLocalSocket>

namespace tvx::dde {

DdeClient::DdeClient() = default;
DdeClient::~DdeClient() = default;

bool DdeClient::connectTo(const QString& application, const QString& topic, const QString& path,
                          int timeoutMs) {
    const QString target = path.isEmpty() ? socketPath(application, topic) : path;
    if (target.isEmpty()) {
        return false;
    }
    socket_ = std::make_unique<QLocalSocket>();
    socket_->connectToServer(target);
    if (!socket_->waitForConnected(timeoutMs)) {
        socket_.reset();
        return false;
    }
    // Blanks are replaced after escapeLine, which would otherwise double the new backslash: "My
    // App" travels as My\sApp, so the blank between the two names stays the only one.
    const std::optional<QByteArray> reply =
        exchange("HELLO " + escapeLine(application).replace(' ', "\\s") + ' ' +
                     escapeLine(topic).replace(' ', "\\s"),
                 timeoutMs);
    // A missing reply is nullopt and compares unequal too, so silence and NO both discard the
    // socket.
    if (reply != QByteArray("OK")) {
        socket_.reset();
        return false;
    }
    return true;
}

bool DdeClient::isConnected() const {
    return socket_ && socket_->state() == QLocalSocket::ConnectedState;
}

DdeClient::Outcome DdeClient::execute(const QString& command, int timeoutMs) {
    const std::optional<QByteArray> reply = exchange("EXECUTE " + escapeLine(command), timeoutMs);
    if (!reply) {
        return Outcome::NoAnswer;
    }
    return *reply == "ACK" ? Outcome::Accepted : Outcome::Refused;
}

std::optional<QString> DdeClient::request(const QString& item, int timeoutMs) {
    const std::optional<QByteArray> reply = exchange("REQUEST " + escapeLine(item), timeoutMs);
    if (!reply || !reply->startsWith("DATA ")) {
        return std::nullopt;
    }
    return unescapeLine(reply->mid(5));
}

std::optional<QByteArray> DdeClient::exchange(const QByteArray& line, int timeoutMs) {
    if (!isConnected()) {
        return std::nullopt;
    }
    socket_->write(line + '\n');
    if (!socket_->waitForBytesWritten(timeoutMs)) {
        return std::nullopt;
    }
    // The reply gets a full timeoutMs of its own, counted after the write.
    QDeadlineTimer deadline(timeoutMs);
    while (!socket_->canReadLine()) {
        if (socket_->bytesAvailable() > kMaxLineBytes || deadline.hasExpired() ||
            !socket_->waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            // The wait can fail although the line has just come in, so look once more.
            if (socket_->canReadLine()) {
                break;
            }
            return std::nullopt;
        }
    }
    QByteArray reply = socket_->readLine(kMaxLineBytes + 2);
    if (reply.endsWith('\n')) {
        reply.chop(1);
    }
    return reply;
}

} // namespace tvx::dde
