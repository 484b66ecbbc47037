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
#include "platform/dde/tests/DdeClientRun.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/MessageBox.h"
#include "search/HitList.h"
#include "testsupport/ArchiveStandIns.h"
#include "testsupport/HitlistStandIn.h"
#include "testsupport/ImageStandIns.h"
#include "testsupport/OffscreenApp.h"
#include "testsupport/ProgramTest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace tvx::dde {
namespace {

using test::ClientRun;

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
        store_.OpenArchiveName = QStringLiteral("Invoices 2026");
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
              "SELECT * FROM [Search] WHERE ((LEFT([Note], 1) <> 'X') OR ([Note] IS NULL)) "
              "ORDER BY [Connect]");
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
    // Three records joined with themselves 18 times: hundreds of millions
    // of rows, minutes of work.
    QString from = QStringLiteral("Search a0");
    for (int i = 1; i < 18; ++i) {
        from += QStringLiteral(", Search a%1").arg(i);
    }
    const QString slow = QStringLiteral("SET_SQL_QUERY SELECT * FROM Search WHERE (SELECT "
                                        "Count(*) FROM %1 WHERE a0.Field1 & a1.Field1 & "
                                        "a17.Field1 = 'zzz') = 0")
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

TEST_F(DdeTopicTest, AboveLevelSixtyTheQueryRunsAsSent) {
    openArchive();
    services::programState().UserLevel = 99;
    const CheckedQuery checked =
        Check_HitListQuery(database_, clientQuery(QStringLiteral("SELECT * FROM Search"), 99));
    ASSERT_TRUE(checked) << checked.error.toStdString();
    EXPECT_EQ(checked.sql, QStringLiteral("SELECT * FROM Search"));
    EXPECT_FALSE(
        Check_HitListQuery(database_, clientQuery(QStringLiteral("SELECT * FROM Secret"), 99)));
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
