#include "platform/dde/DdeServer.h"

#include "platform/dde/DdeClient.h"
#include "platform/dde/DdeProtocol.h"
#include "platform/dde/tests/DdeClientRun.h"
#include "testsupport/OffscreenApp.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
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

// The soft limit of descriptors for as long as the object lives.
class DescriptorLimit {
  public:
    explicit DescriptorLimit(rlim_t soft) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = std::min(soft, saved_.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

  private:
    rlimit saved_{};
};

// Connects to `path` from a child process `count` times and keeps every
// connection open, saying nothing, until the child is killed. The child
// writes one byte to `ready` once it has tried them all.
pid_t holdIdleConnections(const QString& path, int count, int ready) {
    const QByteArray local = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child == 0) {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, local.constData(), sizeof address.sun_path - 1);
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0) {
                break;
            }
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                ::close(fd);
            }
        }
        [[maybe_unused]] ssize_t said = ::write(ready, "x", 1);
        for (;;) {
            ::pause();
        }
    }
    return child;
}

void endChild(pid_t child) {
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
}

bool readyFrom(int fd) {
    char byte = 0;
    return ::read(fd, &byte, 1) == 1;
}

// A thousand connections that never open the topic, at the common limit of
// 1,024 descriptors, once took every descriptor: the listening socket failed,
// its file went and the topic was silent for the rest of the run. The
// server keeps at most its share of connections, ends those that do not open
// the topic within seconds, and answers a real client throughout.
TEST_F(DdeServerTest, AThousandIdleConnectionsCannotSilenceTheTopic) {
    DescriptorLimit limit(1024);
    ASSERT_TRUE(server_.listen());
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC), 0);
    const pid_t child = holdIdleConnections(server_.socketPath(), 1020, pipeFds[1]);
    ASSERT_GT(child, 0);
    serveWhile([&] { return !readyFrom(pipeFds[0]); }, 60000);
    EXPECT_LE(server_.connectionCount(), kMaxConnections);
    EXPECT_TRUE(server_.isListening());
    EXPECT_TRUE(QFile::exists(server_.socketPath()));
    test::ClientRun run =
        test::runDdeClient({QStringLiteral("execute"), QStringLiteral("ECHO still served")});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output, QStringLiteral("still served"));
    // The idle ones are ended once their time to open the topic is up.
    serveWhile([&] { return server_.connectionCount() > 0; }, kHelloTimeoutMs + 3000);
    EXPECT_EQ(server_.connectionCount(), 0);
    EXPECT_GE(server_.turnedAway(), 1020 - kMaxConnections);
    endChild(child);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

// Should the listening socket fail all the same (the process out of
// descriptors when a client comes), the server sets it up again as soon as
// descriptors are free, and clients reach the topic as before.
TEST_F(DdeServerTest, TheListeningSocketComesBackAfterItFails) {
    ASSERT_TRUE(server_.listen());
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC), 0);
    std::vector<int> filler;
    pid_t child = -1;
    {
        rlimit now{};
        ::getrlimit(RLIMIT_NOFILE, &now);
        DescriptorLimit limit(std::min<rlim_t>(now.rlim_cur, 4096));
        // Every descriptor taken, so the server cannot accept the client.
        for (;;) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                break;
            }
            filler.push_back(fd);
        }
        child = holdIdleConnections(server_.socketPath(), 1, pipeFds[1]);
        ASSERT_GT(child, 0);
        serveWhile([&] { return !readyFrom(pipeFds[0]); }, 20000);
        serveWhile([&] { return server_.isListening(); }, 3000);
        EXPECT_FALSE(server_.isListening()); // as the system makes it fail
        for (int fd : filler) {
            ::close(fd);
        }
    }
    serveWhile([&] { return !server_.isListening(); }, 5000);
    EXPECT_TRUE(server_.isListening());
    EXPECT_EQ(server_.relistens(), 1);
    test::ClientRun run =
        test::runDdeClient({QStringLiteral("execute"), QStringLiteral("ECHO back again")});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    endChild(child);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

// Many clients that send and never read are held to one bound together: the
// client holding the most is dropped when they pass it, and what they held
// is let go of when they go.
TEST_F(DdeServerTest, ClientsThatNeverReadAreBoundedTogether) {
    const QString answer(200, u'a');
    server_.setRequestHandler([&](const QString&) -> std::optional<QString> { return answer; });
    ASSERT_TRUE(server_.listen());
    QByteArray requests = "HELLO Torvanex2000 Quillbox_Archiv\n";
    for (int i = 0; i < 45000; ++i) { // some 9 MiB of answers each
        requests += "REQUEST DDE_Link\n";
    }
    constexpr int kGreedy = 8;
    std::vector<std::unique_ptr<RawClient>> greedy;
    for (int i = 0; i < kGreedy; ++i) {
        greedy.push_back(std::make_unique<RawClient>(server_.socketPath()));
        ASSERT_TRUE(greedy.back()->connected());
        greedy.back()->sendInBackground(requests);
    }
    qsizetype mostHeld = 0;
    serveWhile([&] {
        mostHeld = std::max(mostHeld, server_.heldBytes());
        for (const auto& g : greedy) {
            if (!g->done()) {
                return true;
            }
        }
        return server_.droppedClients() < kGreedy;
    });
    EXPECT_LE(mostHeld, kMaxTotalHeldBytes);
    EXPECT_EQ(server_.droppedClients(), kGreedy);
    serveWhile([&] { return server_.heldBytes() > 0 || server_.connectionCount() > 0; }, 5000);
    EXPECT_EQ(server_.heldBytes(), 0);
    EXPECT_EQ(server_.connectionCount(), 0);
}

// A client whose commands take long waits behind the others: one that
// comes while a dozen others have queued slow commands waits for the one
// that runs, not for a turn of them all.
TEST_F(DdeServerTest, ANewcomerWaitsForTheRunningCommandNotForEveryQueuedOne) {
    constexpr int kHogs = 12;
    constexpr int kSlowMs = 200;
    std::atomic<bool> newcomerDone = false;
    std::atomic<qint64> newcomerWaited = -1;
    std::thread newcomer;
    int started = 0;
    server_.setExecuteHandler([&](const QString& command) {
        if (command == QLatin1String("SLOW") && ++started == kHogs) {
            // Every hog has had its first command; each has more queued.
            newcomer = std::thread([&] {
                DdeClient client;
                QElapsedTimer clock;
                clock.start();
                if (client.connectTo(kApp, kTopic, QString(), 5000) &&
                    client.execute(QStringLiteral("FAST"), 30000) == DdeClient::Outcome::Accepted) {
                    newcomerWaited = clock.elapsed();
                }
                newcomerDone = true;
            });
        }
        if (command == QLatin1String("SLOW")) {
            QEventLoop wait;
            QTimer::singleShot(kSlowMs, &wait, &QEventLoop::quit);
            wait.exec();
        }
        return true;
    });
    ASSERT_TRUE(server_.listen());
    std::vector<std::unique_ptr<RawClient>> hogs;
    QByteArray slow = "HELLO Torvanex2000 Quillbox_Archiv\n";
    for (int i = 0; i < 3; ++i) {
        slow += "EXECUTE SLOW\n";
    }
    for (int i = 0; i < kHogs; ++i) {
        hogs.push_back(std::make_unique<RawClient>(server_.socketPath()));
        ASSERT_TRUE(hogs.back()->connected());
        hogs.back()->sendInBackground(slow);
    }
    serveWhile([&] { return !newcomerDone; }, 60000);
    if (newcomer.joinable()) {
        newcomer.join();
    }
    EXPECT_GE(newcomerWaited, 0);
    EXPECT_LT(newcomerWaited, 3 * kSlowMs) << "the newcomer waited " << newcomerWaited << " ms";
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
