// archive-stress: several workstations on one archive folder at once, each a
// process of its own running the program's store code, then a check that
// the archive is consistent.
//
//   archive-stress FOLDER [--writers N] [--splitters N] [--movers N]
//                         [--editors N] [--ops N] [--seed S] [--kills N]
//                         [--kill-editors]
//   archive-stress FOLDER --check
//
// FOLDER is the archive folder (the one ending in .QBX). Writers put two
// pages into the post-index folder and store them as a user does in the
// post-index row: the first as a new record (Enter), the second appended
// to it ("+"), each moved into the page tree under a number of the page
// counter, with the used size and the change marker after it, and now and
// then the second page handed back ("-"); splitters split a
// random record of 2 or more pages at a random page; movers move a random
// page of such a record to another place; editors save a random record with
// new index values and keywords as the edit row does (a page file that
// another workstation held meanwhile is saved again, as a user would). Every
// question the store would
// ask a user gets its default answer (OK: try again). With --kills, random
// workers are killed (SIGKILL) at random moments and replaced by fresh
// ones; with --kill-editors the kills are aimed at saves instead: when a
// record's save marker appears, every running editor is killed (one of
// them is inside that save, the row committed or about to be). When all workers have ended, the
// archive is opened as a user would (clearing up after killed workstations) and checked, every page
// file's index record against its page row among the rest. One summary line; the exit code is 0
// when the archive is consistent, 1 when not, 2 for a wrong command line.

#include "archive/location/ArchiveFolder.h"
#include "archive/location/PostIndexFolder.h"
#include "archive/records/EditRecord.h"
#include "archive/records/PostIndexStore.h"
#include "archive/records/Restructure.h"
#include "archive/store/ArchiveStore.h"
#include "archive/store/KeywordCells.h"
#include "archive/store/SaveMarkers.h"
#include "archive/store/SharedArchive.h"
#include "services/state/ProgramState.h"
#include "tools/archive-stress/ArchiveCheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace tvx;

enum class Role { Writer, Splitter, Mover, Editor };

const char* roleName(Role role) {
    switch (role) {
    case Role::Writer:
        return "writer";
    case Role::Splitter:
        return "splitter";
    case Role::Mover:
        return "mover";
    case Role::Editor:
        return "editor";
    }
    return "?";
}

struct Options {
    QString folder;
    QString archivePath; // the folder without ".QBX"
    int writers = 0;
    int splitters = 0;
    int movers = 0;
    int editors = 0;
    int ops = 20;
    int kills = 0;
    bool killEditorsOnly = false;
    std::uint32_t seed = 1;
    bool checkOnly = false;
};

// What a worker did: operations that went through, were refused (the record
// changed meanwhile, or none fitted) and failed otherwise.
struct Tally {
    int done = 0;
    int refused = 0;
    int failed = 0;
};

// ---- Workers ------------------------------------------------------------------

class Worker {
  public:
    Worker(const Options& o, Role role, int index, std::uint32_t seed, QByteArray page)
        : o_(o), role_(role), rng_(seed), page_(std::move(page)) {
        services::ProgramState& s = services::programState();
        s.ArchivePath = o.archivePath;
        s.UserName = QStringLiteral("%1%2").arg(QLatin1String(roleName(role))).arg(index);
        s.UserLevel = 90;
        s.ShowTextNumbers = true; // no language library needed
        s.ExeNameText = QStringLiteral("archive-stress ");
        s.LongVersionText = QStringLiteral("1");
        for (int i = 0; i < 5; ++i) {
            input_.rows[archive::kPostIndexRow - 1][static_cast<std::size_t>(i)] =
                QStringLiteral("%1 %2 field %3").arg(s.UserName).arg(getpid()).arg(i + 1);
        }
        input_.postindexMode = true;
    }

    Tally run(int ops) {
        Tally t;
        if (store_.Open_DB().result != 1) {
            t.failed = ops;
            return t;
        }
        if (role_ == Role::Editor) {
            store_.Get_ArchivConfig();
            archive::Get_CellConfig(store_);
            if (store_.cellsInUse()) {
                keywords_ = archive::readKeywordList(store_).entries;
            }
        }
        for (int i = 0; i < ops; ++i) {
            switch (role_) {
            case Role::Writer:
                writeDocument(t);
                break;
            case Role::Splitter:
                split(t);
                break;
            case Role::Mover:
                move(t);
                break;
            case Role::Editor:
                edit(t);
                break;
            }
        }
        store_.Close_DB();
        return t;
    }

  private:
    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

    // A page put into the post-index folder under a name of this worker's
    // own, waiting to be stored; its name, or "" when it cannot be written.
    QString stagePage() {
        const QString folder = archive::postIndexFolder(o_.archivePath);
        QDir().mkpath(folder);
        const QString name =
            QStringLiteral("W%1-%2.TIF").arg(getpid()).arg(++staged_, 6, 10, QLatin1Char('0'));
        const QByteArray local = QFile::encodeName(folder + name);
        const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            return {};
        }
        const bool written = ::write(fd, page_.constData(), static_cast<size_t>(page_.size())) ==
                             static_cast<ssize_t>(page_.size());
        ::close(fd);
        if (!written) {
            QFile::remove(folder + name);
            return {};
        }
        return name;
    }

    archive::WaitingPage waiting(const QString& name) const {
        return {archive::postIndexFolder(o_.archivePath), name, 0};
    }

    // Stores (or hands back) a page as the post-index row's keys do; the
    // user's default answer to the question of a locked table is OK (try
    // again).
    template <typename Store> archive::PostIndexOutcome storeAnswering(Store&& store) {
        for (;;) {
            archive::PostIndexOutcome out = store();
            if (out.status != archive::PostIndexStatus::Locked) {
                return out;
            }
        }
    }

    // A document of two pages from the post-index folder: the first page as
    // a new record, the second appended; the used size follows each page.
    void writeDocument(Tally& t) {
        const QString first = stagePage();
        const QString second = stagePage();
        if (first.isEmpty() || second.isEmpty()) {
            ++t.failed;
            return;
        }
        const archive::PostIndexOutcome stored = storeAnswering(
            [&] { return archive::Save_PostindexImage(store_, waiting(first), input_, undo_); });
        if (stored.status != archive::PostIndexStatus::Done) {
            ++t.failed;
            return;
        }
        const archive::PostIndexOutcome appended = storeAnswering([&] {
            return archive::Append_PostindexImage(store_, waiting(second), stored.connect, 1,
                                                  input_, undo_);
        });
        if (appended.status != archive::PostIndexStatus::Done) {
            ++t.refused; // another workstation changed the record first
            return;
        }
        // Now and then "-": the second page goes back to the post-index
        // folder (unless another workstation changed the record meanwhile).
        if (uniform(0, 3) == 0) {
            const archive::PostIndexOutcome back = storeAnswering([&] {
                return archive::handBackPostindexImage(
                    store_, archive::postIndexFolder(o_.archivePath), undo_);
            });
            if (back.status == archive::PostIndexStatus::Done) {
                QFile::remove(archive::postIndexFolder(o_.archivePath) + back.waitingName);
            } else if (back.status == archive::PostIndexStatus::Failed) {
                ++t.failed;
                return;
            }
        }
        ++t.done;
    }

    // A random record of 2 or more pages: (Connect, Pages), or (0, 0).
    std::pair<std::int32_t, std::int16_t> pickRecord() {
        std::vector<std::pair<std::int32_t, std::int16_t>> candidates;
        try {
            dao::Recordset rs = store_.database().OpenRecordset(
                "SELECT Connect, Pages FROM Search WHERE Pages >= 2", dao::RecordsetType::Snapshot);
            for (; !rs.Eof(); rs.MoveNext()) {
                candidates.emplace_back(rs.Value("Connect").toLong(),
                                        static_cast<std::int16_t>(rs.Value("Pages").toLong()));
            }
        } catch (const std::exception&) {
            // A list that cannot be read now leaves nothing to split this round.
        }
        if (candidates.empty()) {
            return {0, 0};
        }
        return candidates[static_cast<std::size_t>(
            uniform(0, static_cast<int>(candidates.size()) - 1))];
    }

    void count(Tally& t, std::int32_t error) {
        if (error == 0) {
            ++t.done;
        } else if (error == dao::JetError::WriteConflict) {
            ++t.refused; // another workstation changed the record first
        } else {
            ++t.failed;
        }
    }

    void split(Tally& t) {
        const auto [connect, pages] = pickRecord();
        if (connect == 0) {
            ++t.refused;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return;
        }
        archive::SplitRequest r;
        r.OldConnect = connect;
        r.SplitPage = static_cast<std::int16_t>(uniform(2, pages));
        r.PageCount = pages;
        count(t, archive::Split_Record(store_, r).error);
    }

    void move(Tally& t) {
        const auto [connect, pages] = pickRecord();
        if (connect == 0) {
            ++t.refused;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return;
        }
        const archive::ShownRecord shown{connect, pages, 0};
        const int from = uniform(1, pages);
        int to = uniform(1, pages - 1);
        if (to >= from) {
            ++to;
        }
        count(t, archive::Move_Image(store_, shown, static_cast<std::int16_t>(from),
                                     static_cast<std::int16_t>(to))
                     .error);
    }

    // A random record saved with new values and keywords; a page file that
    // another workstation held is saved again, as the user would.
    void edit(Tally& t) {
        std::vector<std::int32_t> connects;
        try {
            dao::Recordset rs = store_.database().OpenRecordset("SELECT Connect FROM Search",
                                                                dao::RecordsetType::Snapshot);
            for (; !rs.Eof(); rs.MoveNext()) {
                connects.push_back(rs.Value("Connect").toLong());
            }
        } catch (const std::exception&) {
            // A list that cannot be read now counts as a refused round below.
        }
        if (connects.empty()) {
            ++t.refused;
            return;
        }
        archive::EditedRecord r;
        r.connect =
            connects[static_cast<std::size_t>(uniform(0, static_cast<int>(connects.size()) - 1))];
        const int n = uniform(1, 9999);
        for (std::size_t i = 0; i < r.fields.size(); ++i) {
            const archive::FieldDefinition& f = store_.config().fields[i];
            const QString value = QStringLiteral("E%1-%2").arg(getpid()).arg(n);
            r.fields[i] = f.length > 0 ? value.left(f.length) : value;
        }
        for (std::size_t k = 1; k < keywords_.size(); ++k) {
            keywords_[k].Tagged = uniform(0, 3) == 0 ? 1 : 0;
        }
        r.keywords = &keywords_;
        for (int attempt = 0;; ++attempt) {
            const archive::EditOutcome out = archive::Save_EditedRecord(store_, r);
            if (out.status == archive::EditStatus::Saved) {
                ++t.done;
                return;
            }
            if (out.status != archive::EditStatus::PagesPending || attempt >= 20) {
                // The record went (handed back) or the engine stayed locked.
                ++(out.status == archive::EditStatus::PagesPending ? t.failed : t.refused);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    const Options& o_;
    Role role_;
    std::mt19937 rng_;
    QByteArray page_;
    archive::ArchiveStore store_;
    archive::IndexInput input_;
    archive::PostIndexUndoList undo_;
    std::vector<services::KeywordEntry> keywords_ = std::vector<services::KeywordEntry>(1);
    int staged_ = 0;
};

struct Running {
    pid_t pid = 0;
    Role role = Role::Writer;
    int readFd = -1;
};

Running spawn(const Options& o, Role role, int index, std::uint32_t seed, const QByteArray& page,
              int ops) {
    int fds[2];
    if (pipe(fds) != 0) {
        return {};
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(fds[0]);
        Tally t;
        {
            Worker w(o, role, index, seed, page);
            t = w.run(ops);
        }
        const std::string line = std::to_string(t.done) + ' ' + std::to_string(t.refused) + ' ' +
                                 std::to_string(t.failed) + '\n';
        (void)!::write(fds[1], line.data(), line.size());
        _exit(0);
    }
    ::close(fds[1]);
    return {pid, role, fds[0]};
}

Tally readTally(int fd) {
    char buffer[128] = {};
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    Tally t;
    if (n > 0) {
        std::sscanf(buffer, "%d %d %d", &t.done, &t.refused, &t.failed);
    }
    return t;
}

// The bytes of a page file of the archive, the model of the writers' pages.
QByteArray modelPage(const QString& folder) {
    QDirIterator it(folder, {QStringLiteral("*.tif")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QLatin1String("/") + archive::kSetAsideFolderName + u'/')) {
            continue;
        }
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            return f.readAll();
        }
    }
    return {};
}

int usage(const char* why) {
    std::fprintf(stderr,
                 "archive-stress: %s\n"
                 "usage: archive-stress FOLDER.QBX [--writers N] [--splitters N] [--movers N]\n"
                 "                      [--editors N] [--ops N] [--seed S] [--kills N]\n"
                 "                      [--kill-editors]\n"
                 "       archive-stress FOLDER.QBX --check\n",
                 why);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        auto number = [&](int& target) {
            bool ok = false;
            if (i + 1 < argc) {
                target = QString::fromLocal8Bit(argv[++i]).toInt(&ok);
            }
            return ok && target >= 0;
        };
        int value = 0;
        if (arg == QLatin1String("--writers")) {
            if (!number(o.writers)) {
                return usage("--writers takes a count");
            }
        } else if (arg == QLatin1String("--splitters")) {
            if (!number(o.splitters)) {
                return usage("--splitters takes a count");
            }
        } else if (arg == QLatin1String("--movers")) {
            if (!number(o.movers)) {
                return usage("--movers takes a count");
            }
        } else if (arg == QLatin1String("--editors")) {
            if (!number(o.editors)) {
                return usage("--editors takes a count");
            }
        } else if (arg == QLatin1String("--ops")) {
            if (!number(o.ops)) {
                return usage("--ops takes a count");
            }
        } else if (arg == QLatin1String("--kills")) {
            if (!number(o.kills)) {
                return usage("--kills takes a count");
            }
        } else if (arg == QLatin1String("--seed")) {
            if (!number(value)) {
                return usage("--seed takes a number");
            }
            o.seed = static_cast<std::uint32_t>(value);
        } else if (arg == QLatin1String("--kill-editors")) {
            o.killEditorsOnly = true;
        } else if (arg == QLatin1String("--check")) {
            o.checkOnly = true;
        } else if (arg.startsWith(QLatin1String("--")) || !o.folder.isEmpty()) {
            return usage("unknown argument");
        } else {
            o.folder = QDir(arg).absolutePath();
        }
    }
    if (!o.folder.endsWith(QLatin1String(".QBX"), Qt::CaseInsensitive) ||
        !QFileInfo(o.folder).isDir()) {
        return usage("FOLDER must be an archive folder ending in .QBX");
    }
    o.archivePath = o.folder.chopped(4);

    auto report = [](const stress::CheckResult& r) {
        for (const QString& n : r.notices) {
            std::fprintf(stderr, "archive-stress: on opening: %s\n", qPrintable(n));
        }
        for (const QString& p : r.problems) {
            std::fprintf(stderr, "archive-stress: %s\n", qPrintable(p));
        }
    };
    if (o.checkOnly) {
        const stress::CheckResult r = stress::checkArchive(o.archivePath);
        report(r);
        std::printf("archive-stress: %d records, %d page rows, %lld bytes, %d index records "
                    "unlike their rows; %s\n",
                    r.records, r.pageRows, static_cast<long long>(r.usedSize), r.recordMismatches,
                    r.problems.isEmpty() ? "consistent" : "INCONSISTENT");
        return r.problems.isEmpty() ? 0 : 1;
    }

    const auto started = std::chrono::steady_clock::now();
    const stress::CheckResult before = stress::checkArchive(o.archivePath);
    const QByteArray page = modelPage(o.folder);
    if (o.writers > 0 && page.isEmpty()) {
        return usage("the archive has no page file to model the writers' pages on");
    }

    std::mt19937 rng(o.seed);
    std::vector<Running> running;
    int spawned = 0;
    auto start = [&](Role role, int ops) {
        ++spawned;
        Running r = spawn(o, role, spawned, o.seed * 7919u + static_cast<std::uint32_t>(spawned),
                          page, ops);
        if (r.pid > 0) {
            running.push_back(r);
        }
    };
    for (int i = 0; i < o.writers; ++i) {
        start(Role::Writer, o.ops);
    }
    for (int i = 0; i < o.splitters; ++i) {
        start(Role::Splitter, o.ops);
    }
    for (int i = 0; i < o.movers; ++i) {
        start(Role::Mover, o.ops);
    }
    for (int i = 0; i < o.editors; ++i) {
        start(Role::Editor, o.ops);
    }

    Tally totals[4];
    int killed = 0;
    std::set<std::int32_t> seenMarkers = archive::saveMarkers(o.folder);
    auto nextKill = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 300)(rng));
    while (!running.empty()) {
        for (auto it = running.begin(); it != running.end();) {
            int status = 0;
            if (waitpid(it->pid, &status, WNOHANG) == it->pid) {
                const Tally t = readTally(it->readFd);
                Tally& sum = totals[static_cast<int>(it->role)];
                sum.done += t.done;
                sum.refused += t.refused;
                sum.failed += t.failed;
                it = running.erase(it);
            } else {
                ++it;
            }
        }
        if (o.killEditorsOnly && killed < o.kills && std::chrono::steady_clock::now() >= nextKill) {
            // A marker that was not there before belongs to a save running now.
            const std::set<std::int32_t> markers = archive::saveMarkers(o.folder);
            bool fresh = false;
            for (const std::int32_t m : markers) {
                fresh = fresh || seenMarkers.count(m) == 0;
            }
            seenMarkers = markers;
            if (fresh) {
                std::vector<Role> replaced;
                for (auto it = running.begin(); it != running.end();) {
                    if (it->role == Role::Editor) {
                        kill(it->pid, SIGKILL);
                        waitpid(it->pid, nullptr, 0);
                        ::close(it->readFd);
                        it = running.erase(it);
                        ++killed;
                        replaced.push_back(Role::Editor);
                    } else {
                        ++it;
                    }
                }
                for (const Role role : replaced) {
                    start(role, std::max(o.ops / 2, 1));
                }
                nextKill =
                    std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 300)(rng));
            }
        } else if (!o.killEditorsOnly && killed < o.kills && !running.empty() &&
                   std::chrono::steady_clock::now() >= nextKill) {
            const std::size_t victim = static_cast<std::size_t>(
                std::uniform_int_distribution<int>(0, static_cast<int>(running.size()) - 1)(rng));
            const Running r = running[victim];
            kill(r.pid, SIGKILL);
            waitpid(r.pid, nullptr, 0);
            ::close(r.readFd);
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(victim));
            ++killed;
            start(r.role, std::max(o.ops / 2, 1)); // a fresh workstation in its place
            nextKill = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 300)(rng));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    stress::CheckResult after = stress::checkArchive(o.archivePath);
    const Tally& w = totals[0];
    const Tally& s = totals[1];
    const Tally& m = totals[2];
    const Tally& e = totals[3];
    if (killed == 0 && before.problems.isEmpty()) {
        // Without kills, every document and every split is in the archive.
        const int expected = before.records + w.done + w.refused + s.done;
        if (after.records != expected) {
            after.problems << QStringLiteral("%1 records where %2 were expected")
                                  .arg(after.records)
                                  .arg(expected);
        }
        if (w.failed > 0) {
            after.problems << QStringLiteral("%1 documents were not written").arg(w.failed);
        }
    }
    if (killed == 0 && e.failed > 0) {
        after.problems << QStringLiteral("%1 edits kept page files unwritten").arg(e.failed);
    }
    report(after);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("archive-stress: %d writers, %d splitters, %d movers, %d editors, %d kills: %d "
                "documents (%d failed), %d splits (%d refused, %d failed), %d moves (%d refused, "
                "%d failed), %d edits (%d refused, %d failed); %d records, %d page rows, %lld "
                "bytes, %d index records unlike their rows; %.1f s; %s\n",
                o.writers, o.splitters, o.movers, o.editors, killed, w.done, w.failed, s.done,
                s.refused, s.failed, m.done, m.refused, m.failed, e.done, e.refused, e.failed,
                after.records, after.pageRows, static_cast<long long>(after.usedSize),
                after.recordMismatches, seconds,
                after.problems.isEmpty() ? "consistent" : "INCONSISTENT");
    return after.problems.isEmpty() ? 0 : 1;
}
