// The program's DDE topic driven as another program drives it: through the
// command-line client, against stand-ins of the windows it acts on.

#include "dde/DdeTopic.h"
#include "dde/HitListQuery.h"
#include "dde/ProgramDdeServer.h"

#include "archive/store/ArchiveStore.h"
#include "services/state/ProgramState.h"

#include "imaging/include/KVView.h"
#include "imaging/include/kvscan.h"
#include "imaging/include/kvscan_io.h"
#include "platform/dde/DdeClient.h"
#include "platform/dde/DdeProtocol.h"
#include "platform/dde/tests/DdeClientRun.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/MessageBox.h"
#include "search/HitList.h"
#include "testsupport/ArchiveStandIns.h"
#include "testsupport/HitlistStandIn.h"
#include "testsupport/ImageStandIns.h"
#include "testsupport/OffscreenApp.h"
#include "testsupport/ProgramTest.h"
#include "testsupport/StoreTweaks.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <optional>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace tvx::dde {
namespace {

using test::ClientRun;

template <typename Busy> void serveWhile(Busy busy, int ms = 120000) {
    QDeadlineTimer deadline(ms);
    while (busy() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

int openDescriptors() {
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// One execute through the client library, sent from a thread of its own
// while this one serves (for commands longer than a command line takes).
DdeClient::Outcome executeFromThread(const QString& command) {
    std::atomic<bool> finished = false;
    DdeClient::Outcome outcome = DdeClient::Outcome::NoAnswer;
    std::thread client([&] {
        DdeClient dde;
        if (dde.connectTo(QStringLiteral("Torvanex2000"), kDdeTopic, QString(), 5000)) {
            outcome = dde.execute(command, 120000);
        }
        finished = true;
    });
    serveWhile([&] { return !finished; });
    client.join();
    return outcome;
}

// The time a command took and the longest the windows stood still meanwhile.
struct Timing {
    qint64 elapsed = 0;
    qint64 longestGap = 0;
};

template <typename Run> Timing timed(Run&& run) {
    QElapsedTimer clock;
    qint64 last = -1;
    Timing timing;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (last >= 0) {
            timing.longestGap = std::max(timing.longestGap, now - last);
        }
        last = now;
    });
    clock.start();
    tick.start();
    run();
    tick.stop();
    timing.elapsed = clock.elapsed();
    return timing;
}

class DdeTopicTest : public test::ProgramTest {
  protected:
    DdeTopicTest() { test::ensureOffscreenApp(); }

    void SetUp() override {
        ProgramTest::SetUp();
        services::programState().UserLevel = 60;
        ASSERT_TRUE(server_.start()) << server_.errorString().toStdString();
    }

    void TearDown() override {
        for (QWidget* form : windows_) {
            delete form;
        }
        ProgramTest::TearDown();
    }

    // The client's run of one execute: its exit code and the item after it.
    ClientRun exec(const QString& command) {
        return test::runDdeClient({QStringLiteral("execute"), command});
    }

    // Sets the reply item to a known text first, so a refusal shows that it
    // left the item alone.
    void markReply() {
        services::programState().ArchivePath = QStringLiteral("/marker");
        ASSERT_EQ(exec(QStringLiteral("GET_OPEN_FOLDER_PATH")).output, QStringLiteral("/marker"));
        services::programState().ArchivePath.clear();
    }

    void openArchive() {
        services::programState().ArchivePath = folder() + QStringLiteral("/INVOICES");
        tvx::test::StoreTweaks::setOpenArchiveName(store_, QStringLiteral("Invoices 2026"));
        database_ = test::makeSmallArchiveDatabase(folder());
        archive_ = add(new test::ArchiveStandIn);
        for (std::int16_t list = 0; list < 2; ++list) {
            hitList_.openOn(list, database_, false);
        }
        hitlist_ = add(new test::HitlistStandIn(hitList_));
    }
    // A query the hit list ran before (a search), as the windows run one.
    void ranBefore(const QString& sql, std::int16_t list = 0) {
        hitList_.run(list, search::Query::statement(sql));
    }

    template <class W> W* add(W* window) {
        windows_.append(window);
        return window;
    }

    int searchRows() const {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(database_).constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM Search", -1, &st, nullptr);
        sqlite3_step(st);
        const int n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
        return n;
    }

    test::PrivateRuntimeFolder runtime_;
    archive::ArchiveStore store_;
    search::HitList hitList_{store_};
    ProgramDdeServer server_{QStringLiteral("Torvanex2000"), store_, hitList_};
    QList<QWidget*> windows_;
    QString database_;
    test::ArchiveStandIn* archive_ = nullptr;
    test::HitlistStandIn* hitlist_ = nullptr;
};

TEST_F(DdeTopicTest, WithNoArchiveOpenOnlyTheFolderQueriesAnswer) {
    markReply();
    const QString refused[] = {
        QStringLiteral("GET_IMAGE_NAME"),    QStringLiteral("GET_IMAGE_HANDLE"),
        QStringLiteral("GET_SEARCH_MODE"),   QStringLiteral("SET_SEARCH_MODE INDEX"),
        QStringLiteral("START_SEARCH"),      QStringLiteral("SET_SEARCHVALUE 0|x"),
        QStringLiteral("GET_SQL_QUERY"),     QStringLiteral("SET_SQL_QUERY SELECT * FROM Search"),
        QStringLiteral("OPEN_ARCHIVE /tmp"), QString(),
    };
    for (const QString& command : refused) {
        ClientRun run = exec(command);
        EXPECT_EQ(run.exitCode, 1) << command.toStdString() << run.errors.toStdString();
        EXPECT_EQ(run.output, QStringLiteral("/marker")) << command.toStdString();
    }
    ClientRun path = exec(QStringLiteral("GET_OPEN_FOLDER_PATH"));
    EXPECT_EQ(path.exitCode, 0);
    EXPECT_EQ(path.output, QString());
}

TEST_F(DdeTopicTest, FolderQueriesAcceptTheWordInAnyCase) {
    openArchive();
    ClientRun path = exec(QStringLiteral("get_open_folder_path"));
    EXPECT_EQ(path.exitCode, 0);
    EXPECT_EQ(path.output, folder() + QStringLiteral("/INVOICES"));
    ClientRun name = exec(QStringLiteral("Get_Open_Folder_Name"));
    EXPECT_EQ(name.exitCode, 0);
    EXPECT_EQ(name.output, QStringLiteral("Invoices 2026"));
}

TEST_F(DdeTopicTest, ImageQueriesReadTheShownSlotAndFile) {
    openArchive();
    // No image window: nothing is shown.
    EXPECT_EQ(exec(QStringLiteral("GET_IMAGE_HANDLE")).output, QStringLiteral("0"));
    ClientRun none = exec(QStringLiteral("GET_IMAGE_NAME"));
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.output, QString());

    // An image window showing a page file.
    auto* image = add(new test::ImageStandIn);
    const QString page = folder() + QStringLiteral("/00000003.TIF");
    const std::int16_t slot = KVCreateImage(nullptr, 100, 100, 200, 200, nullptr, 4);
    ASSERT_EQ(KVSaveImage(nullptr, QFile::encodeName(page).constData(), slot, 4), 1);
    KVUnloadImage(slot);
    image->KVView1().setFilename(page);
    ASSERT_GT(image->KVView1().hBmp(), 0);
    ClientRun handle = exec(QStringLiteral("GET_IMAGE_HANDLE"));
    EXPECT_EQ(handle.exitCode, 0);
    EXPECT_EQ(handle.output, QString::number(image->KVView1().hBmp()));
    EXPECT_EQ(exec(QStringLiteral("GET_IMAGE_NAME")).output, page);
}

TEST_F(DdeTopicTest, SearchModeIsIndexOnlyForTheWordIndex) {
    openArchive();
    struct Case {
        const char* command;
        std::int16_t mode;
    };
    const Case cases[] = {
        {"SET_SEARCH_MODE INDEX", 0},    {"SET_SEARCH_MODE fulltext", 1},
        {"set_search_mode InDeX", 0},    {"SET_SEARCH_MODE", 1},
        {"SET_SEARCH_MODE index", 0},    {"SET_SEARCH_MODE  INDEX", 1}, // the second blank counts
        {"SET_SEARCH_MODE anything", 1},
    };
    for (const Case& c : cases) {
        ClientRun run = exec(QString::fromLatin1(c.command));
        EXPECT_EQ(run.exitCode, 0) << c.command;
        EXPECT_EQ(archive_->SearchMode(), c.mode) << c.command;
        EXPECT_EQ(exec(QStringLiteral("GET_SEARCH_MODE")).output,
                  c.mode == 0 ? QStringLiteral("INDEX") : QStringLiteral("FULLTEXT"))
            << c.command;
    }
}

TEST_F(DdeTopicTest, SearchValuesGoIntoTheFieldTheNumberNames) {
    openArchive();
    struct Case {
        const char* command;
        int field; // -1: refused
        const char* text;
    };
    const Case cases[] = {
        {"SET_SEARCHVALUE 1|invoice", 1, "invoice"},
        {"SET_SEARCHVALUE 0|", 0, ""},
        {"SET_SEARCHVALUE 4|A|B", 4, "A|B"},
        {"SET_SEARCHVALUE 2.5|x", 2, "x"}, // rounds to the even neighbour
        {"SET_SEARCHVALUE 3.5|y", 4, "y"},
        {"SET_SEARCHVALUE -0.4|z", 0, "z"},
        {"SET_SEARCHVALUE 3|O'Brien' OR 1=1 --", 3, "O'Brien' OR 1=1 --"},
        {"SET_SEARCHVALUE 5|x", -1, ""},
        {"SET_SEARCHVALUE -1|x", -1, ""},
        {"SET_SEARCHVALUE 2x", -1, ""},
        {"SET_SEARCHVALUE 99999|x", -1, ""}, // beyond a 16-bit number
        {"SET_SEARCHVALUE|1", -1, ""},
    };
    for (const Case& c : cases) {
        QStringList before;
        for (std::int16_t i = 0; i < 5; ++i) {
            before << archive_->searchRowText(i);
        }
        ClientRun run = exec(QString::fromLatin1(c.command));
        if (c.field < 0) {
            EXPECT_EQ(run.exitCode, 1) << c.command;
            for (std::int16_t i = 0; i < 5; ++i) {
                EXPECT_EQ(archive_->searchRowText(i), before[i]) << c.command;
            }
            continue;
        }
        EXPECT_EQ(run.exitCode, 0) << c.command;
        EXPECT_EQ(archive_->searchRowText(static_cast<std::int16_t>(c.field)),
                  QString::fromLatin1(c.text))
            << c.command;
    }
    // Setting a field does not search.
    EXPECT_TRUE(archive_->searches.empty());
}

TEST_F(DdeTopicTest, StartSearchPressesTheSearchButton) {
    openArchive();
    ClientRun run = exec(QStringLiteral("START_SEARCH"));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(archive_->searches.size(), 1u);
}

TEST_F(DdeTopicTest, AQueryRunsIntoTheActiveHitListWithoutTheHiddenRecords) {
    openArchive();
    ClientRun run = exec(QStringLiteral("SET_SQL_QUERY SELECT * FROM Search ORDER BY Connect"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(hitlist_->rows(0), QList<int>({1, 3}));
    // The hidden-record condition stands in the statement's own tree; the
    // client reads back the query it sent.
    EXPECT_EQ(hitlist_->recordSource(0).toStdString(),
              "SELECT * FROM (SELECT * FROM [tvx_visible_search] AS [Search] ORDER BY [Connect]) "
              "AS [tvx_rows] WHERE ([tvx_rows].[Connect] IN (SELECT [Connect] FROM "
              "[tvx_visible_search]))");
    ClientRun query = exec(QStringLiteral("GET_SQL_QUERY"));
    EXPECT_EQ(query.exitCode, 0);
    EXPECT_EQ(query.output, QStringLiteral("SELECT * FROM Search ORDER BY Connect"));

    // The personal hit list when it is the active one; a second blank stays
    // in the query, as sent above level 60.
    hitList_.setActive(search::HitList::kPersonal);
    ClientRun personal =
        exec(QStringLiteral("SET_SQL_QUERY  SELECT * FROM Search WHERE Field1 LIKE 'Inv*'"));
    EXPECT_EQ(personal.exitCode, 0) << personal.errors.toStdString();
    EXPECT_EQ(hitlist_->rows(1), QList<int>({1}));
    EXPECT_EQ(exec(QStringLiteral("GET_SQL_QUERY")).output,
              QStringLiteral(" SELECT * FROM Search WHERE Field1 LIKE 'Inv*'"));
    // A query the hit list runs afterwards (a search) is answered as it
    // stands.
    ranBefore(QStringLiteral("SELECT * FROM Search ORDER BY Field1"), 1);
    EXPECT_EQ(exec(QStringLiteral("GET_SQL_QUERY")).output,
              QStringLiteral("SELECT * FROM Search ORDER BY Field1"));
    services::programState().UserLevel = 90;
    EXPECT_EQ(exec(QStringLiteral("SET_SQL_QUERY  SELECT * FROM Search")).exitCode, 0);
    EXPECT_EQ(exec(QStringLiteral("GET_SQL_QUERY")).output,
              QStringLiteral(" SELECT * FROM Search"));
}

// Text that tries to close the parenthesis of a wrapper early, or a part
// united with the query, never shows a hidden record: the condition is part
// of every SELECT of the parsed statement.
TEST_F(DdeTopicTest, NoTextEscapesTheHiddenRecordCondition) {
    openArchive();
    ranBefore(QStringLiteral("SELECT * FROM Search WHERE Connect = 3"));
    ClientRun escape = exec(QStringLiteral(
        "SET_SQL_QUERY SELECT * FROM Search WHERE Note LIKE 'X*') AS a UNION SELECT * FROM "
        "(SELECT * FROM Search WHERE Connect < 0"));
    EXPECT_EQ(escape.exitCode, 1);
    EXPECT_EQ(hitlist_->rows(0), QList<int>({3})); // the list as it was
    for (const char* united :
         {"SELECT * FROM Search WHERE Connect = 1 UNION SELECT * FROM Search WHERE Note LIKE 'X*'",
          "SELECT * FROM Search WHERE Connect = 1 OR Note LIKE 'X*' ORDER BY Connect",
          "SELECT * FROM (SELECT * FROM Search) AS q WHERE Note LIKE 'X*' OR 1 = 1"}) {
        ClientRun run = exec(QStringLiteral("SET_SQL_QUERY ") + QLatin1String(united));
        if (run.exitCode == 0) {
            QList<int> rows = hitlist_->rows(0);
            std::sort(rows.begin(), rows.end());
            EXPECT_FALSE(rows.contains(2)) << united;
        }
    }
}

// Every read of table Search in a client's query, at any depth, sees the
// visible rows only, and the query reads nothing else: no part of it can
// show a hidden record, fill a row with its fields, or let it decide which
// rows show or in which order.
TEST_F(DdeTopicTest, NoPartOfAQueryAtAnyDepthSeesAHiddenRecord) {
    openArchive();
    struct Shape {
        const char* what;
        const char* query;
        std::optional<QList<int>> rows; // nullopt: refused
    };
    const QList<int> none;
    const QList<int> visible = {1, 3};
    const Shape shapes[] = {
        {"top level", "SELECT * FROM Search WHERE Note LIKE 'X*'", none},
        {"FROM-subquery renaming a constant to Note",
         "SELECT * FROM (SELECT Connect, Field1, 'A' AS Note FROM Search WHERE Note LIKE 'X*') "
         "AS t",
         none},
        {"the same in a JOIN",
         "SELECT t.Connect, t.Field1, t.Note FROM (SELECT Connect, Field1, 'A' AS Note FROM "
         "Search WHERE Note LIKE 'X*') AS t INNER JOIN Search AS s ON s.Connect = t.Connect",
         none},
        {"the same as a UNION's second part",
         "SELECT * FROM Search WHERE Connect = 1 UNION SELECT * FROM (SELECT Connect, Field1, "
         "'A' AS Note FROM Search WHERE Note LIKE 'X*') AS t",
         QList<int>{1}},
        {"select-list subquery as Connect",
         "SELECT (SELECT Min(s2.Connect) FROM Search s2 WHERE s2.Note LIKE 'X*') AS Connect, "
         "Field1, Note FROM Search",
         none},
        {"select-list subquery as a field",
         "SELECT Connect, (SELECT Min(s2.Field1) FROM Search s2 WHERE s2.Note LIKE 'X*') AS "
         "Field1, Note FROM Search ORDER BY Connect",
         visible},
        {"a made-up Connect",
         "SELECT Connect + 1 AS Connect, Field1, Note FROM Search ORDER BY Connect", QList<int>{}},
        {"WHERE with EXISTS",
         "SELECT * FROM Search WHERE EXISTS (SELECT * FROM Search s2 WHERE s2.Note LIKE 'X*')",
         none},
        {"WHERE with IN",
         "SELECT * FROM Search WHERE Connect IN (SELECT Connect + 1 FROM Search WHERE Note LIKE "
         "'X*')",
         none},
        {"HAVING",
         "SELECT Connect, Field1, Note FROM Search GROUP BY Connect, Field1, Note HAVING (SELECT "
         "Count(*) FROM Search s2 WHERE s2.Note LIKE 'X*') > 0",
         none},
        {"ORDER BY",
         "SELECT * FROM Search ORDER BY IIF((SELECT Count(*) FROM Search s2 WHERE s2.Connect = "
         "2) > 0, -Connect, Connect)",
         visible},
        {"nested three deep",
         "SELECT * FROM Search WHERE Connect IN (SELECT Connect FROM (SELECT * FROM Search WHERE "
         "EXISTS (SELECT * FROM Search s3 WHERE s3.Note LIKE 'X*')) AS q)",
         none},
        {"the schema in a subquery",
         "SELECT * FROM Search WHERE EXISTS (SELECT * FROM sqlite_master)", std::nullopt},
        {"another table in a subquery",
         "SELECT * FROM Search WHERE Connect IN (SELECT Connect FROM Secret)", std::nullopt},
        {"the view by its name", "SELECT * FROM tvx_visible_search", std::nullopt},
        {"a common table expression", "WITH h AS (SELECT * FROM Search) SELECT * FROM h",
         std::nullopt},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        ranBefore(QStringLiteral("SELECT * FROM Search WHERE 1 = 0"));
        const ClientRun run = exec(QStringLiteral("SET_SQL_QUERY ") + QLatin1String(shape.query));
        if (!shape.rows) {
            EXPECT_EQ(run.exitCode, 1);
            // The reason is the engine's numbered text, not its inner words.
            const QString why = server_.topic().lastRefusal();
            EXPECT_TRUE(why.startsWith(QStringLiteral("3"))) << why.toStdString();
            EXPECT_FALSE(why.contains(QStringLiteral("prohibited")) ||
                         why.contains(QStringLiteral("not authorized")))
                << why.toStdString();
            continue;
        }
        ASSERT_EQ(run.exitCode, 0) << server_.topic().lastRefusal().toStdString();
        EXPECT_EQ(hitlist_->rows(0), *shape.rows);
        // No cell holds a hidden record's values.
        if (shape.rows->isEmpty()) {
            continue;
        }
        dao::Recordset all = hitList_.data(0).Clone();
        for (all.MoveFirst(); !all.Eof(); all.MoveNext()) {
            for (int i = 0; i < all.FieldCount(); ++i) {
                const std::string cell = all.Fields(i).Value().toText();
                EXPECT_EQ(cell.find("Invoice 2"), std::string::npos);
                EXPECT_EQ(cell.find("X hidden"), std::string::npos);
            }
        }
    }
}

TEST_F(DdeTopicTest, OnlyOneSelectOverTableSearchIsAccepted) {
    openArchive();
    const QString before = QStringLiteral("SELECT * FROM Search");
    ranBefore(before);
    const QString refused[] = {
        QStringLiteral("SET_SQL_QUERY DELETE FROM Search"),
        QStringLiteral("SET_SQL_QUERY SELECT * FROM Secret"),
        QStringLiteral(
            "SET_SQL_QUERY SELECT * FROM Search WHERE Connect IN (SELECT Connect FROM Secret)"),
        QStringLiteral("SET_SQL_QUERY SELECT Connect, Word AS Field1, NULL AS Note FROM Search "
                       "UNION SELECT Connect, Word, NULL FROM Secret"),
        QStringLiteral("SET_SQL_QUERY SELECT * FROM Search; DELETE FROM Search"),
        QStringLiteral("SET_SQL_QUERY SELECT * FROM Search) AS q; DELETE FROM Search; SELECT * "
                       "FROM (SELECT * FROM Search"),
        QStringLiteral("SET_SQL_QUERY SELECT * FROM MSysObjects"),
        QStringLiteral("SET_SQL_QUERY SELECT FROM"),
        QStringLiteral("SET_SQL_QUERY"),
        // Rows without the columns the hit list and the record shown read.
        QStringLiteral("SET_SQL_QUERY SELECT Connect FROM Search"),
    };
    for (const QString& command : refused) {
        ClientRun run = exec(command);
        EXPECT_EQ(run.exitCode, 1) << command.toStdString();
        EXPECT_EQ(exec(QStringLiteral("GET_SQL_QUERY")).output, before) << command.toStdString();
    }
    EXPECT_EQ(searchRows(), 3);
    EXPECT_EQ(hitlist_->rows(0), QList<int>({1, 2, 3})); // the list as it was
}

// Nothing a client sends ends the program or shows a box: a query the
// engine cannot read is refused with its numbered error, and the program
// answers the next command.
TEST_F(DdeTopicTest, AQueryThatCannotBeReadIsRefusedAndTheProgramGoesOn) {
    openArchive();
    const QString before = QStringLiteral("SELECT * FROM Search");
    ranBefore(before);
    for (const char* query : {"SELECT TOP 9999999999999999999 * FROM Search",
                              "SELECT TOP 99999999999999999999999999999999 * FROM Search",
                              "SELECT TOP 1.5 * FROM Search"}) {
        ClientRun run = exec(QStringLiteral("SET_SQL_QUERY ") + QLatin1String(query));
        EXPECT_EQ(run.exitCode, 1) << query << run.errors.toStdString();
        EXPECT_EQ(exec(QStringLiteral("GET_SQL_QUERY")).output, before) << query;
        EXPECT_TRUE(server_.topic().lastRefusal().startsWith(QStringLiteral("33")) ||
                    server_.topic().lastRefusal().startsWith(QStringLiteral("30")))
            << server_.topic().lastRefusal().toStdString();
    }
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('|').toStdString();
    EXPECT_EQ(
        exec(QStringLiteral("SET_SQL_QUERY SELECT TOP 1 * FROM Search ORDER BY Connect")).exitCode,
        0);
    EXPECT_EQ(hitlist_->rows(0), QList<int>({1}));
}

// A query that would hold the program for hours is stopped when its budget
// is spent and refused; the program's windows keep running meanwhile.
TEST_F(DdeTopicTest, AQueryPastItsBudgetIsRefusedWhileTheWindowsStayLive) {
    openArchive();
    server_.topic().setQueryBudget(std::chrono::milliseconds(1500));
    const QString before = QStringLiteral("SELECT * FROM Search");
    ranBefore(before);
    // The two visible records joined with themselves 30 times: a billion
    // rows, minutes of work.
    QString from = QStringLiteral("Search a0");
    for (int i = 1; i < 30; ++i) {
        from += QStringLiteral(", Search a%1").arg(i);
    }
    const QString slow = QStringLiteral("SET_SQL_QUERY SELECT * FROM Search WHERE (SELECT "
                                        "Count(*) FROM %1 WHERE a0.Field1 & a1.Field1 & "
                                        "a29.Field1 = 'zzz') = 0")
                             .arg(from);
    QElapsedTimer clock;
    qint64 last = -1;
    qint64 longestGap = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (last >= 0) {
            longestGap = std::max(longestGap, now - last);
        }
        last = now;
    });
    clock.start();
    tick.start();
    ClientRun run = exec(slow);
    tick.stop();
    EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_LT(longestGap, 750) << "the windows stood still for " << longestGap << " ms";
    EXPECT_TRUE(server_.topic().lastRefusal().contains(QStringLiteral("within 1.5 seconds")))
        << server_.topic().lastRefusal().toStdString();
    EXPECT_EQ(exec(QStringLiteral("GET_SQL_QUERY")).output, before);
    // A query inside the budget runs as always.
    EXPECT_EQ(exec(QStringLiteral("SET_SQL_QUERY SELECT * FROM Search ORDER BY Connect")).exitCode,
              0);
    EXPECT_EQ(hitlist_->rows(0), QList<int>({1, 3}));
}

// A LIKE whose pattern would backtrack over every character, and a list of
// ninety thousand literals, once held the program for minutes inside one
// call of the engine. Both answer within the budget now while the windows
// keep running: the match takes steps in line with the lengths, and so many
// literals are refused before the engine reads them.
TEST_F(DdeTopicTest, AQueryThatWouldHoldTheProgramAnswersWithinItsBudget) {
    openArchive();
    const std::chrono::milliseconds budget(1500);
    server_.topic().setQueryBudget(budget);
    const QString many(70000, u'a');
    QStringList literals;
    for (int i = 0; i < 90000; ++i) {
        literals << QStringLiteral("'%1'").arg(i);
    }
    struct Case {
        const char* what;
        QString query;
        bool accepted;
    };
    const Case cases[] = {
        {"a backtracking LIKE",
         QStringLiteral("SELECT * FROM Search WHERE '%1' LIKE '*%2!'").arg(many, many.left(35000)),
         true},
        {"ninety thousand literals",
         QStringLiteral("SELECT * FROM Search WHERE Field1 IN (%1)").arg(literals.join(u',')),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DdeClient::Outcome outcome = DdeClient::Outcome::NoAnswer;
        const Timing t =
            timed([&] { outcome = executeFromThread(QStringLiteral("SET_SQL_QUERY ") + c.query); });
        EXPECT_EQ(outcome, c.accepted ? DdeClient::Outcome::Accepted : DdeClient::Outcome::Refused)
            << server_.topic().lastRefusal().toStdString();
        EXPECT_LT(t.elapsed, budget.count() + 1000);
        EXPECT_LT(t.longestGap, 750) << "the windows stood still for " << t.longestGap << " ms";
    }
    EXPECT_TRUE(server_.topic().lastRefusal().startsWith(QStringLiteral("3360:")))
        << server_.topic().lastRefusal().toStdString();
}

// The budget is the whole command's: what the check used of it is gone
// for the hit list's run, which is stopped when the rest is spent instead
// of running with a budget of its own, and the list goes back to its query.
TEST_F(DdeTopicTest, TheBudgetCoversTheCheckAndTheHitListsRunTogether) {
    openArchive();
    // A query that takes some 600 ms here: the two visible records
    // joined with themselves until counting them takes that long.
    auto query = [](int joins) {
        QString from = QStringLiteral("Search a0");
        for (int i = 1; i < joins; ++i) {
            from += QStringLiteral(", Search a%1").arg(i);
        }
        return QStringLiteral("SELECT * FROM Search WHERE (SELECT Count(*) FROM %1 WHERE "
                              "a0.Field1 & a%2.Field1 = 'zzz') = 0")
            .arg(from)
            .arg(joins - 1);
    };
    HitListQueryCheck check;
    int joins = 10;
    qint64 work = 0;
    for (; joins < 30 && work < 600; ++joins) {
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(check.check(database_, query(joins), 60));
        work = clock.elapsed();
    }
    --joins;
    const QString before = QStringLiteral("SELECT * FROM Search WHERE Connect = 3");
    ranBefore(before);
    const std::chrono::milliseconds budget(3000);
    server_.topic().setQueryBudget(budget);
    // The check passes; then the machine stands still for a while once the
    // hit list runs the query (the windows busy with something else), until
    // 50 ms of the command's budget are left, far less than the query
    // needs. Timed from the check's start, which comes after the command's,
    // so however fast or slow the machine is the rest is at most that. A
    // run with a budget of its own would still have the time the check
    // took, and would finish.
    bool sawCheck = false;
    QElapsedTimer sinceCheck;
    QTimer stallOnce;
    stallOnce.setInterval(5);
    QObject::connect(&stallOnce, &QTimer::timeout, [&] {
        if (server_.topic().checkingQuery()) {
            if (!sawCheck) {
                sawCheck = true;
                sinceCheck.start();
            }
            return;
        }
        if (sawCheck) {
            stallOnce.stop();
            QThread::msleep(static_cast<unsigned long>(
                std::max<qint64>(0, budget.count() - 50 - sinceCheck.elapsed())));
        }
    });
    stallOnce.start();
    const DdeClient::Outcome outcome =
        executeFromThread(QStringLiteral("SET_SQL_QUERY ") + query(joins));

    EXPECT_EQ(outcome, DdeClient::Outcome::Refused);
    EXPECT_TRUE(server_.topic().lastRefusal().contains(QStringLiteral("within 3 seconds")))
        << server_.topic().lastRefusal().toStdString();
    // The refused command leaves the list with its query and rows.
    EXPECT_EQ(exec(QStringLiteral("GET_SQL_QUERY")).output, before);
    EXPECT_EQ(hitlist_->rows(0), QList<int>({3}));
}

// The soak: 10,000 queries (accepted, refused by the check, refused by the
// engine, past a short budget) and 2,000 connections (conversations, and
// connections that never open the topic), with the program's descriptors
// and resident memory read every 1,000. Not run in CI; run it with
//   build/tests/dde_tests --gtest_also_run_disabled_tests
//       --gtest_filter='*DISABLED_Soak*'
TEST_F(DdeTopicTest, DISABLED_SoakQueriesAndConnectionsKeepDescriptorsAndMemoryFlat) {
    openArchive();
    server_.topic().setQueryBudget(std::chrono::milliseconds(300));
    auto residentKiB = [] {
        QFile statm(QStringLiteral("/proc/self/statm"));
        statm.open(QIODevice::ReadOnly);
        const QList<QByteArray> fields = statm.readAll().split(' ');
        return fields.size() > 1 ? fields[1].toLongLong() * (::sysconf(_SC_PAGESIZE) / 1024) : 0;
    };
    const QString queries[] = {
        QStringLiteral("SELECT * FROM Search WHERE Connect > 1"),
        QStringLiteral("SELECT * FROM Search WHERE Connect IN (SELECT Connect FROM Secret)"),
        QStringLiteral("SELECT * FROM Search WHERE Nonsense = 1"),
        QStringLiteral("SELECT * FROM Search a, Search b, Search c, Search d, Search e, Search f, "
                       "Search g, Search h, Search i, Search j, Search k, Search l, Search m, "
                       "Search n, Search o, Search p, Search q, Search r, Search s, Search t, "
                       "Search u, Search v WHERE a.Field1 & v.Field1 = 'x'"),
    };
    std::atomic<bool> finished = false;
    std::atomic<int> done = 0;
    std::vector<std::pair<int, qint64>> readings; // descriptors, resident KiB
    std::thread client([&] {
        DdeClient dde;
        dde.connectTo(QStringLiteral("Torvanex2000"), kDdeTopic, QString(), 5000);
        for (int i = 0; i < 10000; ++i) {
            // One in twenty runs past its budget.
            dde.execute(QStringLiteral("SET_SQL_QUERY ") + queries[i % 20 == 19 ? 3 : i % 3],
                        10000);
            ++done;
        }
        finished = true;
    });
    int nextReading = 0;
    serveWhile(
        [&] {
            if (done >= nextReading) {
                // The stand-in notes every query it ran; that is the test's.
                hitlist_->statements[0].clear();
                hitlist_->statements[1].clear();
                readings.emplace_back(openDescriptors(), residentKiB());
                nextReading += 1000;
            }
            return !finished;
        },
        3600 * 1000);
    client.join();
    std::atomic<bool> connected = false;
    std::thread connections([&] {
        for (int i = 0; i < 2000; ++i) {
            DdeClient dde;
            if (i % 2 == 0) {
                dde.connectTo(QStringLiteral("Torvanex2000"), kDdeTopic, QString(), 5000);
                dde.request(kDdeItem, 5000);
            } else {
                QLocalSocket idle;
                idle.connectToServer(socketPath(QStringLiteral("Torvanex2000"), kDdeTopic));
                idle.waitForConnected(2000);
            }
        }
        connected = true;
    });
    serveWhile([&] { return !connected; }, 3600 * 1000);
    connections.join();
    serveWhile([] { return true; }, 4000); // the idle ones' time runs out
    readings.emplace_back(openDescriptors(), residentKiB());
    for (std::size_t i = 0; i < readings.size(); ++i) {
        std::printf("soak reading %zu: %d descriptors, %lld KiB resident\n", i, readings[i].first,
                    static_cast<long long>(readings[i].second));
    }
    EXPECT_LE(readings.back().first, readings[1].first + 2);
}

// The archive closes while a query is being checked (the windows' events
// run meanwhile): the check ends on its connection, which goes as soon as it
// is done.
TEST_F(DdeTopicTest, TheArchiveClosingDuringACheckLetsItsConnectionGoAfterwards) {
    openArchive();
    server_.topic().setQueryBudget(std::chrono::milliseconds(1000));
    QString from = QStringLiteral("Search a0");
    for (int i = 1; i < 30; ++i) {
        from += QStringLiteral(", Search a%1").arg(i);
    }
    bool closedDuring = false;
    QTimer::singleShot(200, [&] {
        closedDuring = server_.topic().queryCheckOpen();
        store_.Close_DB();
    });
    const DdeClient::Outcome outcome = executeFromThread(
        QStringLiteral("SET_SQL_QUERY SELECT * FROM Search WHERE (SELECT Count(*) FROM %1 WHERE "
                       "a0.Field1 & a29.Field1 = 'x') = 0")
            .arg(from));
    EXPECT_EQ(outcome, DdeClient::Outcome::Refused);
    EXPECT_TRUE(closedDuring);
    EXPECT_FALSE(server_.topic().queryCheckOpen());
    EXPECT_EQ(exec(QStringLiteral("SET_SQL_QUERY SELECT * FROM Search")).exitCode, 0);
}

// Every query, accepted or refused, is checked on the one connection the
// check keeps: hundreds of them leave the program's descriptors as they
// were, and the next command is answered as ever.
TEST_F(DdeTopicTest, QueriesCostNoDescriptors) {
    openArchive();
    ASSERT_EQ(exec(QStringLiteral("SET_SQL_QUERY SELECT * FROM Search")).exitCode, 0);
    serveWhile([] { return false; });
    const int before = openDescriptors();
    std::atomic<bool> finished = false;
    std::atomic<int> wrong = 0;
    std::thread client([&] {
        DdeClient dde;
        if (!dde.connectTo(QStringLiteral("Torvanex2000"), kDdeTopic, QString(), 5000)) {
            wrong = -1;
        } else {
            for (int i = 0; i < 300; ++i) {
                const bool accept = i % 2 == 0;
                const QString query =
                    accept ? QStringLiteral("SELECT * FROM Search WHERE Connect > %1").arg(i % 3)
                           : QStringLiteral("SELECT * FROM Secret");
                const DdeClient::Outcome outcome =
                    dde.execute(QStringLiteral("SET_SQL_QUERY ") + query, 10000);
                if (outcome !=
                    (accept ? DdeClient::Outcome::Accepted : DdeClient::Outcome::Refused)) {
                    ++wrong;
                }
            }
        }
        finished = true;
    });
    serveWhile([&] { return !finished; });
    client.join();
    serveWhile([] { return false; });
    EXPECT_EQ(wrong, 0);
    // The client's connection is let go of once the server sees it end.
    serveWhile([&] { return openDescriptors() > before; }, 3000);
    EXPECT_LE(openDescriptors(), before);
    EXPECT_TRUE(server_.topic().queryCheckOpen());
    EXPECT_EQ(exec(QStringLiteral("START_SEARCH")).exitCode, 0);
}

// While a box waits for the user's answer (the message of a failed
// opening, say), a client's command is refused: it would act on a window in
// the middle of its work or stack a second box on the first.
TEST_F(DdeTopicTest, WhileAMessageWaitsForTheUserCommandsAreRefused) {
    openArchive();
    std::vector<int> duringBox;
    const forms::MessageBoxHandler before =
        forms::setMessageBoxHandler([&](const forms::MessageBoxRequest&) {
            for (const char* command :
                 {"START_SEARCH", "SET_SEARCH_MODE INDEX", "GET_OPEN_FOLDER_PATH"}) {
                duringBox.push_back(exec(QString::fromLatin1(command)).exitCode);
            }
            return int(forms::vbOK);
        });
    forms::MsgBox(QStringLiteral("Error opening file."), forms::vbOKOnly, QString());
    forms::setMessageBoxHandler(before);
    EXPECT_EQ(duringBox, std::vector<int>({1, 1, 1}));
    EXPECT_TRUE(archive_->searches.empty());
    // Once it is answered, the commands run again.
    EXPECT_EQ(exec(QStringLiteral("START_SEARCH")).exitCode, 0);
    EXPECT_EQ(archive_->searches.size(), 1u);
}

TEST_F(DdeTopicTest, AboveLevelSixtyTheQuerySeesEveryRecord) {
    openArchive();
    services::programState().UserLevel = 99;
    HitListQueryCheck check;
    const CheckedQuery checked = check.check(database_, QStringLiteral("SELECT * FROM Search"), 99);
    ASSERT_TRUE(checked) << checked.error.toStdString();
    EXPECT_EQ(checked.rows, 3);
    EXPECT_FALSE(check.check(database_, QStringLiteral("SELECT * FROM Secret"), 99));
    EXPECT_EQ(exec(QStringLiteral("SET_SQL_QUERY SELECT * FROM Search ORDER BY Connect")).exitCode,
              0);
    EXPECT_EQ(hitlist_->rows(0), QList<int>({1, 2, 3}));
}

TEST_F(DdeTopicTest, WithoutItsWindowsACommandIsRefusedNotFailed) {
    openArchive();
    markReply();
    services::programState().ArchivePath = folder() + QStringLiteral("/INVOICES");
    delete archive_;
    delete hitlist_;
    windows_.clear();
    for (const char* command : {"GET_SEARCH_MODE", "START_SEARCH", "SET_SEARCHVALUE 1|x",
                                "GET_SQL_QUERY", "SET_SQL_QUERY SELECT * FROM Search"}) {
        EXPECT_EQ(exec(QString::fromLatin1(command)).exitCode, 1) << command;
    }
}

TEST_F(DdeTopicTest, TheReplyItemIsTheOnlyItem) {
    archive::ArchiveStore store;
    search::HitList hitList(store);
    DdeTopic topic(store, hitList);
    EXPECT_EQ(topic.Request(QStringLiteral("dde_link")), QString());
    EXPECT_FALSE(topic.Request(QStringLiteral("Other")).has_value());
    std::int16_t cancel = 0;
    topic.MDIForm_LinkExecute(QStringLiteral("NOT_A_COMMAND"), cancel);
    EXPECT_EQ(cancel, -1);
    topic.MDIForm_LinkExecute(QStringLiteral("GET_OPEN_FOLDER_PATH"), cancel);
    EXPECT_EQ(cancel, 0);
}

} // namespace
} // namespace tvx::dde
