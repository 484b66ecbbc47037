#include "platform/dde/DdeServer.h"

#include "platform/dde/DdeClient.h"
#include "platform/dde/DdeProtocol.h"
#include "platform/dde/tests/DdeClientRun.h"
#include "testsupport/OffscreenApp.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

namespace tvx::dde {
namespace {

const QString kApp = QStringLiteral("Torvanex2000");
const QString kTopic = QStringLiteral("Quillbox_Archiv");

// A topic of two commands: ECHO text sets the item, REFUSE is refused.
class DdeServerTest : public ::testing::Test {
  protected:
    DdeServerTest() { test::ensureOffscreenApp(); }

    void SetUp() override {
        server_.setExecuteHandler([this](const QString& command) {
            executed_.append(command);
            if (command.startsWith(QLatin1String("ECHO "))) {
                item_ = command.mid(5);
                return true;
            }
            return false;
        });
        server_.setRequestHandler([this](const QString& item) -> std::optional<QString> {
            if (item.compare(QLatin1String("DDE_Link"), Qt::CaseInsensitive) == 0) {
                return item_;
            }
            return std::nullopt;
        });
    }

    test::PrivateRuntimeFolder runtime_;
    DdeServer server_{kApp, kTopic};
    QStringList executed_;
    QString item_;
};

TEST_F(DdeServerTest, TheClientsExitCodeTellsAcceptedRefusedAndNoAnswer) {
    // Nobody serves the topic yet.
    test::ClientRun none = test::runDdeClient({QStringLiteral("request")});
    EXPECT_EQ(none.exitCode, 3) << none.errors.toStdString();

    ASSERT_TRUE(server_.listen()) << server_.errorString().toStdString();
    EXPECT_EQ(server_.socketPath(), socketPath(kApp, kTopic));

    test::ClientRun accepted =
        test::runDdeClient({QStringLiteral("execute"), QStringLiteral("ECHO hello")});
    EXPECT_EQ(accepted.exitCode, 0) << accepted.errors.toStdString();
    EXPECT_EQ(accepted.output, QStringLiteral("hello"));

    // A refused execute still prints the item as it stands: unchanged.
    test::ClientRun refused =
        test::runDdeClient({QStringLiteral("execute"), QStringLiteral("REFUSE it")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.output, QStringLiteral("hello"));

    test::ClientRun request = test::runDdeClient({QStringLiteral("request")});
    EXPECT_EQ(request.exitCode, 0);
    EXPECT_EQ(request.output, QStringLiteral("hello"));

    test::ClientRun noItem = test::runDdeClient(
        {QStringLiteral("--item"), QStringLiteral("Other"), QStringLiteral("request")});
    EXPECT_EQ(noItem.exitCode, 1);

    test::ClientRun otherTopic = test::runDdeClient(
        {QStringLiteral("--topic"), QStringLiteral("Elsewhere"), QStringLiteral("request")});
    EXPECT_EQ(otherTopic.exitCode, 3);

    EXPECT_EQ(test::runDdeClient({QStringLiteral("execute")}).exitCode, 2);
    EXPECT_EQ(executed_, QStringList({QStringLiteral("ECHO hello"), QStringLiteral("REFUSE it")}));
}

TEST_F(DdeServerTest, CommandsArriveAsSentLineBreaksAndAllAndRepliesComeBackWhole) {
    ASSERT_TRUE(server_.listen());
    const QString command = QStringLiteral("ECHO  two blanks\nSELECT \\n * -- Größe 文書\r\nend");
    test::ClientRun run = test::runDdeClient({QStringLiteral("execute"), command});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_EQ(executed_.size(), 1);
    EXPECT_EQ(executed_.first(), command);
    EXPECT_EQ(run.output, command.mid(5));
}

TEST_F(DdeServerTest, ARunningServerKeepsItsTopicAndAStaleSocketIsReplaced) {
    ASSERT_TRUE(server_.listen());
    DdeServer second(kApp, kTopic);
    EXPECT_FALSE(second.listen());
    EXPECT_FALSE(second.errorString().isEmpty());
    server_.close();

    // A socket file nobody answers on, as a program that ended leaves it.
    const QString path = socketPath(kApp, kTopic);
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    EXPECT_TRUE(second.listen()) << second.errorString().toStdString();
}

TEST_F(DdeServerTest, HandlersRunOneAtATimeEvenWhenTheyWaitWithEventsRunning) {
    int depth = 0;
    int deepest = 0;
    server_.setExecuteHandler([&](const QString&) {
        deepest = std::max(deepest, ++depth);
        QEventLoop wait;
        QTimer::singleShot(300, &wait, &QEventLoop::quit);
        wait.exec(); // as a search that shows a message box would
        --depth;
        return true;
    });
    ASSERT_TRUE(server_.listen());
    QString bin = qEnvironmentVariable("TVX_BIN_DIR");
    if (bin.isEmpty()) {
        bin = QStringLiteral(TVX_BINARY_DIR "/bin");
    }
    QProcess a;
    QProcess b;
    a.start(bin + QStringLiteral("/ddeclient"), {QStringLiteral("execute"), QStringLiteral("A")});
    b.start(bin + QStringLiteral("/ddeclient"), {QStringLiteral("execute"), QStringLiteral("B")});
    QDeadlineTimer deadline(30000);
    while ((a.state() != QProcess::NotRunning || b.state() != QProcess::NotRunning) &&
           !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        a.waitForFinished(2);
        b.waitForFinished(2);
    }
    EXPECT_EQ(a.exitCode(), 0);
    EXPECT_EQ(b.exitCode(), 0);
    EXPECT_EQ(deepest, 1);
}

// Turns the event loop as long as `busy` says, up to `ms`.
template <typename Busy> void serveWhile(Busy busy, int ms = 60000) {
    QDeadlineTimer deadline(ms);
    while (busy() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Several programs drive the topic at once, each an execute whose handler
// turns the event loop and then a request, in turn: every client gets every
// answer, in the order it asked, whatever the others do.
TEST_F(DdeServerTest, ConcurrentClientsEachGetEveryAnswerInOrder) {
    server_.setExecuteHandler([](const QString&) {
        QEventLoop wait;
        QTimer::singleShot(15, &wait, &QEventLoop::quit);
        wait.exec(); // as a search that shows its progress does
        return true;
    });
    server_.setRequestHandler([](const QString& item) -> std::optional<QString> { return item; });
    ASSERT_TRUE(server_.listen());
    constexpr int kClients = 8;
    constexpr int kRounds = 6;
    std::atomic<int> finished = 0;
    std::atomic<int> wrong = 0;
    std::vector<std::thread> clients;
    for (int n = 0; n < kClients; ++n) {
        clients.emplace_back([&, n] {
            DdeClient client;
            if (!client.connectTo(kApp, kTopic, QString(), 5000)) {
                wrong += kRounds;
            } else {
                for (int round = 0; round < kRounds; ++round) {
                    const QString name = QStringLiteral("client %1 round %2").arg(n).arg(round);
                    if (client.execute(QStringLiteral("SET ") + name, 5000) !=
                            DdeClient::Outcome::Accepted ||
                        client.request(name, 5000) != name) {
                        ++wrong;
                    }
                }
            }
            ++finished;
        });
    }
    serveWhile([&] { return finished < kClients; });
    for (std::thread& t : clients) {
        t.join();
    }
    EXPECT_EQ(wrong, 0);
}

// A raw client of the socket, for what the client library never does.
class RawClient {
  public:
    explicit RawClient(const QString& path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray local = QFile::encodeName(path);
        std::strncpy(address.sun_path, local.constData(), sizeof address.sun_path - 1);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() {
        if (writer_.joinable()) {
            writer_.join();
        }
        ::close(fd_);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;
    bool connected() const { return connected_; }

    // Sends the bytes from a thread of its own (the server answers in this
    // one); never reads.
    void sendInBackground(QByteArray bytes) {
        writer_ = std::thread([this, bytes = std::move(bytes)] {
            qsizetype sent = 0;
            while (sent < bytes.size()) {
                const ssize_t n = ::send(fd_, bytes.constData() + sent,
                                         static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
                if (n <= 0) {
                    break; // the server ended the connection
                }
                sent += n;
            }
            done_ = true;
        });
    }
    bool done() const { return done_; }
    // True once the server has ended the connection (what it sent before
    // is skipped).
    bool endedByServer() {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno == ECONNRESET)) {
                return true;
            }
            if (n < 0) {
                return false;
            }
        }
    }

  private:
    int fd_ = -1;
    bool connected_ = false;
    std::thread writer_;
    std::atomic<bool> done_ = false;
};

// A client that sends and never reads is dropped once it holds more than
// the bound, and the server's memory for it stays within the bound.
TEST_F(DdeServerTest, AClientThatNeverReadsIsDroppedAtTheBound) {
    const QString answer(200, u'a');
    server_.setRequestHandler([&](const QString&) -> std::optional<QString> { return answer; });
    ASSERT_TRUE(server_.listen());
    RawClient greedy(server_.socketPath());
    ASSERT_TRUE(greedy.connected());
    QByteArray requests = "HELLO Torvanex2000 Quillbox_Archiv\n";
    for (int i = 0; i < 200000; ++i) {
        requests += "REQUEST DDE_Link\n";
    }
    greedy.sendInBackground(requests);
    qsizetype mostHeld = 0;
    serveWhile([&] {
        mostHeld = std::max(mostHeld, server_.heldBytes());
        return !greedy.done() || server_.droppedClients() == 0;
    });
    EXPECT_EQ(server_.droppedClients(), 1);
    EXPECT_LE(mostHeld, kMaxHeldBytes);
    serveWhile([&] { return !greedy.endedByServer(); }, 5000);
    EXPECT_TRUE(greedy.endedByServer());
    EXPECT_EQ(server_.heldBytes(), 0);

    // Others are served as before.
    test::ClientRun run =
        test::runDdeClient({QStringLiteral("execute"), QStringLiteral("ECHO still here")});
    EXPECT_EQ(run.exitCode, 0);
}

// A line longer than the limit ends the connection unread, however it
// arrives: with others in one read, or while a handler of the same client
// turns the event loop.
TEST_F(DdeServerTest, ALineOverTheLimitEndsTheConnectionHoweverItArrives) {
    server_.setExecuteHandler([this](const QString& command) {
        executed_.append(command.left(20));
        if (command == QLatin1String("WAIT")) {
            QEventLoop wait;
            QTimer::singleShot(300, &wait, &QEventLoop::quit);
            wait.exec();
        }
        return true;
    });
    ASSERT_TRUE(server_.listen());
    const QByteArray hello = "HELLO Torvanex2000 Quillbox_Archiv\n";
    const QByteArray longLine = "EXECUTE ECHO " + QByteArray(kMaxLineBytes, 'x') + '\n';
    for (const QByteArray& sent : {hello + "EXECUTE WAIT\n" + longLine + "EXECUTE AFTER\n",
                                   hello + longLine + "EXECUTE AFTER\n"}) {
        executed_.clear();
        const int droppedBefore = server_.droppedClients();
        RawClient client(server_.socketPath());
        ASSERT_TRUE(client.connected());
        client.sendInBackground(sent);
        serveWhile([&] { return server_.droppedClients() == droppedBefore; }, 20000);
        EXPECT_EQ(server_.droppedClients(), droppedBefore + 1);
        serveWhile([&] { return !client.endedByServer(); }, 5000);
        for (const QString& command : executed_) {
            EXPECT_EQ(command, QStringLiteral("WAIT")) << command.toStdString();
        }
    }
}

TEST_F(DdeServerTest, AConversationThatDoesNotOpenTheTopicIsEnded) {
    ASSERT_TRUE(server_.listen());
    QLocalSocket socket;
    socket.connectToServer(server_.socketPath());
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write("EXECUTE ECHO sneaked\n");
    socket.flush();
    QDeadlineTimer deadline(5000);
    while (socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (socket.state() == QLocalSocket::ConnectedState) {
            socket.waitForDisconnected(5);
        }
    }
    EXPECT_NE(socket.state(), QLocalSocket::ConnectedState);
    EXPECT_TRUE(executed_.isEmpty());
}

// The socket's folder keeps other users out; here the server listens in an
// open folder so that another user reaches the socket, and the peer check is
// what turns it away.
TEST_F(DdeServerTest, AConnectionFromAnotherUserIsRefused) {
    if (::getuid() != 0) {
        GTEST_SKIP() << "needs root to run a client as another user";
    }
    QTemporaryDir open;
    ::chmod(QFile::encodeName(open.path()).constData(), 0777);
    const QString path = open.path() + QStringLiteral("/topic");
    ASSERT_TRUE(server_.listenAt(path));
    ::chmod(QFile::encodeName(path).constData(), 0777);
    const QByteArray local = QFile::encodeName(path);

    pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(90);
        }
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, local.constData(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::_exit(91); // the socket must be reachable for this test to mean anything
        }
        const char hello[] = "HELLO Torvanex2000 Quillbox_Archiv\nEXECUTE ECHO intruder\n";
        // The server may hang up before a byte is sent: no SIGPIPE for that.
        [[maybe_unused]] ssize_t sent = ::send(fd, hello, sizeof hello - 1, MSG_NOSIGNAL);
        char reply[64] = {};
        ssize_t got = ::read(fd, reply, sizeof reply - 1);
        ::_exit(got > 0 ? 1 : 0); // 0: the server said nothing and hung up
    }
    ASSERT_GT(child, 0);
    int status = 0;
    QDeadlineTimer deadline(20000);
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            break;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(server_.refusedPeers(), 1);
    EXPECT_TRUE(executed_.isEmpty());
}

} // namespace
} // namespace tvx::dde
