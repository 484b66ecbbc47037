/*
 * Gives each test known global state: the program state and archive choice are reset, message
 * boxes are diverted into a list, and TMPDIR points into the test's own folder. A test makes an
 * archive, opens it by its path, and then reads the recorded notices, boxes, warnings and
 * used-size display. Tear-down judges the boxes, closes the store and puts back the box handler
 * and TMPDIR; the program state keeps its values until the next set-up. The free functions at the
 * end sort notices and run work in a child process.
 */
#include "testsupport/StoreTest.h"

#include "archive/store/SharedArchive.h"
#include "services/state/ArchiveChoice.h"
#include "services/state/ProgramState.h"
#include "testsupport/OffscreenApp.h"

#include <QFile>
#include <QProcess>

#include <sys/wait.h>
#include <unistd.h>

namespace tvx::test {

void StoreTest::SetUp() {
    ensureOffscreenApp(); // the page renderer sets text with Qt's fonts
    services::ProgramState& s = services::programState();
    s = services::ProgramState{};
    // messagesWith and noticesWith recognise a text by this number, so they count nothing without
    // it.
    s.ShowTextNumbers = true; // messages carry their text numbers
    s.UserName = QStringLiteral("Guest");
    s.UserLevel = 60;
    s.UserSectionPrefix = QStringLiteral("Guest/");
    s.ArchiveUserPrefix = QStringLiteral("HOST/Guest/");
    s.ExeNameText = QStringLiteral("Torvanex2000 ");
    s.LongVersionText = QStringLiteral("v5.0.265");
    s.ProgramDir = folder();
    s.ProgramIniPath = folder() + QStringLiteral("/Torvanex2000.INI");
    s.CrLf = QStringLiteral("\r\n");
    services::archiveChoice() = services::ArchiveChoice{};
    // Both connections belong to the size object of the store made with the fixture; a store that
    // a test puts in its place is not recorded.
    QObject::connect(&store_->size(), &archive::ArchiveSize::indicatorChanged,
                     [this](const archive::UsedSizeDisplay& d) { display_ = d; });
    QObject::connect(&store_->size(), &archive::ArchiveSize::thresholdPassed,
                     [this](const services::Notice& n) {
                         EXPECT_EQ(n.kind, services::Notice::Kind::Information);
                         warnings_ << n.text;
                     });
    // answer_ is read when a box comes up, so a test can change the reply between two boxes.
    previous_ = forms::setMessageBoxHandler([this](const forms::MessageBoxRequest& r) {
        messages_ << r.prompt;
        return answer_;
    });
    savedTmpdir_ = qgetenv("TMPDIR");
    // dir_ was made before this point, so it lies under the earlier TMPDIR and only later
    // temporary files land here.
    std::filesystem::create_directory(dir_ / "tmp");
    qputenv("TMPDIR", QFile::encodeName(folder() + QStringLiteral("/tmp")));
}

void StoreTest::TearDown() {
    if (!boxesAllowed_) {
        EXPECT_TRUE(messages_.isEmpty())
            << "an archive operation showed a box: " << messages_.join("|").toStdString();
    }
    // The test's handler is still in place here, so a box raised while closing goes to messages_
    // and not to the screen.
    store_->Close_DB();
    forms::setMessageBoxHandler(previous_);
    // qgetenv gives an empty array for a variable that was not set, hence the removal.
    if (savedTmpdir_.isEmpty()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", savedTmpdir_);
    }
}

QString StoreTest::folder() const {
    return qpath(dir_.path());
}

demo::DemoOptions StoreTest::smallOptions() {
    demo::DemoOptions o;
    o.records = 8;
    o.maxPages = 4;
    o.colourEvery = 4;
    o.page = demo::PageGeometry{240, 320, 72};
    o.postIndexPages = 0;
    o.library = false;
    return o;
}

demo::DemoResult StoreTest::makeArchive(demo::DemoOptions options) {
    if (options.root.isEmpty()) {
        options.root = folder();
    }
    return demo::buildDemoArchive(options);
}

std::int16_t StoreTest::open(const QString& archivePath) {
    // Open_DB takes no arguments, so the path and name must be in the global state before the
    // call.
    services::programState().ArchivePath = archivePath;
    services::archiveChoice().ArchiveName = QStringLiteral("DEMO INVOICES");
    const archive::OpenOutcome out = store_->Open_DB();
    opened_ = out.notices;
    return out.result;
}

// Standard error is not read, so an empty answer can mean no rows, a failed statement or a client
// that did not start.
QString StoreTest::sqlite(const QString& database, const QString& sql) const {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), database, sql});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

int StoreTest::messagesWith(int number) const {
    int n = 0;
    // With text numbers shown, a text starts with a space and its number: 205 gives the tag "
    // 205".
    const QString tag = QStringLiteral(" ") + QString::number(number);
    for (const QString& m : messages_) {
        n += m.startsWith(tag) ? 1 : 0;
    }
    return n;
}

bool StoreTest::leaveSessionsCounted(const QString& archiveFolder, int sessions) {
    QFile lock(archiveFolder + "/" + archive::kArchiveLockName);
    // Padding to eight bytes overwrites the digits of a longer earlier count, as the file is not
    // truncated: 3 over 12 leaves "3" and seven spaces.
    const QByteArray count = QByteArray::number(sessions).leftJustified(8, ' ');
    return lock.open(QIODevice::ReadWrite) && lock.write(count) == count.size();
}

QStringList textsOf(const services::Notices& notices) {
    QStringList texts;
    for (const services::Notice& n : notices) {
        texts << n.text;
    }
    return texts;
}

int noticesWith(const services::Notices& notices, int number) {
    int n = 0;
    const QString tag = QStringLiteral(" ") + QString::number(number);
    for (const services::Notice& notice : notices) {
        n += notice.text.startsWith(tag) ? 1 : 0;
    }
    return n;
}

// The body must report through its return value, since a failed expectation is noted only in the
// child's memory. Exit code 90 means the user could not be changed, 99 that the child did not end
// normally.
int asUnprivilegedUser(const std::function<int()>& body) {
    pid_t child = fork();
    if (child == 0) {
        // The group changes first, because a process that has given up root may no longer change
        // it.
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(90);
        }
        int rc = 91;
        try {
            rc = body();
        } catch (...) {
            // An escaping error ends the child with 91, which the test sees.
        }
        // _exit skips the exit handlers and stream buffers copied from the parent, which would
        // otherwise run or be written twice.
        _exit(rc);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

} // namespace tvx::test
