// The retrieval road on a demo archive, driven as a user drives it: a
// query handed over by a search window, the search button pressed, the
// hit list filled, its first record shown in the field rows and its first
// page in the image window; pages and records stepped through; the hit
// list sorted. What each command code does is the program tests' table
// (programtests/ProgramCommandCodesTest.cpp).

#include "archive/location/PagePaths.h"
#include "archive/store/ArchiveStore.h"
#include "commands/windows/WindowMakers.h"
#include "search/HitList.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "testsupport/MainStandIns.h"
#include "testsupport/StoreTest.h"
#include "windows/archive/frm_Archiv.h"
#include "windows/archive/tests/StandInWindows.h"

#include "imaging/include/KVView.h"

#include "controls/button/KVButton.h"
#include "controls/label/KVLabel.h"
#include "controls/maskedtext/KVMaskedText.h"
#include "controls/panels/KVContainer.h"
#include "platform/dao/Database.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QTimer>

namespace tvx::test {
namespace {

using commands::ArchiveCommand;
using Compare = search::Condition::Compare;

class RetrievalRoadTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        boxesAllowed_ = true;
        demo::DemoOptions o = smallOptions();
        o.records = 12;
        o.maxPages = 5;
        archive_ = makeArchive(o);
        db_ = archive_.folder + "/QBXDATA.mdb";
        services::ProgramState& s = services::programState();
        s.UserLevel = 80;
        s.UserName = "Guest";
        s.ArchivePath = archive_.archivePath;
        hitList_ = std::make_unique<search::HitList>(*store_);
        registerStandInWindows(*hitList_);
        window_ = &forms::loadForm<windows::frm_Archiv>(*store_, *hitList_);
        ASSERT_TRUE(forms::isLoaded(window_));
        window_->resize(700, 420);
        window_->show();
        window_->Action(ArchiveCommand::ReinitArchiveWindow);
    }
    void TearDown() override {
        for (QWidget* w : forms::loadedForms()) {
            forms::unloadForm(w);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        commands::clearWindowMakers();
        StoreTest::TearDown();
    }

    HitlistStandIn& hitlist() {
        auto* h = dynamic_cast<HitlistStandIn*>(forms::findForm("frm_Hitlist"));
        EXPECT_NE(h, nullptr);
        return *h;
    }
    KVView* viewer() {
        auto* image = dynamic_cast<ImageStandIn*>(forms::findForm("frm_Image"));
        return image == nullptr ? nullptr : &image->KVView1();
    }
    QString pagePath(int connect, int page) const {
        const QString file = sqlite(
            db_, QStringLiteral("SELECT ImageFile FROM Images WHERE Connect = %1 AND Number = %2")
                     .arg(connect)
                     .arg(page));
        return archive::Get_ImagePath(archive_.archivePath + ".QBX", file.toInt());
    }
    // Presses the search button of the search row: the last index search
    // again, or every record.
    void pressSearch() {
        window_->cmdCommand1_Click(1);
        QTest::mouseClick(&window_->cmdSearch(0), Qt::LeftButton);
    }
    // Runs an index search as the search window hands it over.
    void runIndexSearch(const search::Query& query) {
        window_->cmdCommand1_Click(1);
        window_->runSearch(query);
    }
    // An index search of one condition.
    static search::Query indexSearch(const char* column, Compare op, search::Literal value) {
        return search::Query(search::Query::Kind::Index)
            .where(search::Condition::compare(QString::fromLatin1(column), op, std::move(value)));
    }
    QString searchField(int i) {
        return window_->txtSearch(static_cast<std::int16_t>(i)).text().trimmed();
    }
    // A change of the archive, as another workstation would make it.
    void exec(const QString& sql) { store_->ArchiveDatabase.Execute(sql.toStdString()); }
    // The Connects of the hit list's rows, in its order.
    std::vector<int> hitConnects() {
        std::vector<int> out;
        dao::Recordset rows = hitlist().hitList().data(0).Clone();
        if (rows.RecordCount() == 0) {
            return out;
        }
        for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
            out.push_back(rows.Value("Connect").toLong());
        }
        return out;
    }
    std::vector<int> sqliteConnects(const QString& where) const {
        std::vector<int> out;
        const QString rows =
            sqlite(db_, "SELECT Connect FROM Search WHERE " + where + " ORDER BY Connect");
        for (const QString& line : rows.split('\n', Qt::SkipEmptyParts)) {
            out.push_back(line.toInt());
        }
        return out;
    }
    static std::vector<int> sorted(std::vector<int> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    demo::DemoResult archive_;
    QString db_;
    std::unique_ptr<search::HitList> hitList_;
    windows::frm_Archiv* window_ = nullptr;
};

TEST_F(RetrievalRoadTest, SearchFillsTheHitListAndShowsTheFirstRecordAndItsFirstPage) {
    runIndexSearch(indexSearch("Pages", Compare::GreaterOrEqual, 2));
    HitlistStandIn& h = hitlist();
    EXPECT_TRUE(services::programState().HitlistShown);
    EXPECT_EQ(h.hitList().data(0).RecordSource(),
              "SELECT * FROM Search WHERE Pages >= 2 ORDER BY Field1 ASC, Connect");
    const int connect = hitConnects().at(0);
    const QStringList first =
        sqlite(db_,
               QStringLiteral("SELECT Field1, Field2 FROM Search WHERE Connect = %1").arg(connect))
            .split('|');
    EXPECT_EQ(window_->m_AktConnect(), connect);
    EXPECT_EQ(searchField(0), first.at(0).trimmed());
    EXPECT_EQ(searchField(1), first.at(1).trimmed());
    EXPECT_EQ(window_->m_AktImage(), 1);
    ASSERT_NE(viewer(), nullptr);
    EXPECT_EQ(viewer()->Filename(), pagePath(connect, 1));
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join("|").toStdString();

    // The next record follows the hit list; the page buttons step its pages.
    window_->Action(ArchiveCommand::NextRecord);
    const int second = hitConnects().at(1);
    EXPECT_EQ(window_->m_AktConnect(), second);
    window_->Action(ArchiveCommand::NextPage);
    EXPECT_EQ(window_->m_AktImage(), 2);
    EXPECT_EQ(viewer()->Filename(), pagePath(second, 2));
    window_->Action(ArchiveCommand::PreviousPage);
    window_->Action(ArchiveCommand::PreviousPage);
    EXPECT_EQ(window_->m_AktImage(), 1);
    EXPECT_EQ(messagesWith(12296), 1); // "First Page reached."

    // Enter in a search field runs the search again; the key is swallowed.
    const int runs = h.runs[0];
    kvcontrols::KVMaskedText& field = window_->txtSearch(0);
    QWidget* inner = field.focusProxy() != nullptr ? field.focusProxy() : &field;
    for (QWidget* child : field.findChildren<QWidget*>()) {
        if (child->focusPolicy() != Qt::NoFocus) {
            inner = child;
        }
    }
    QTest::keyClick(inner, Qt::Key_Return);
    EXPECT_EQ(h.runs[0], runs + 1);

    // The archive window with the record beside the image window with its page.
    QWidget* image = forms::findForm("frm_Image");
    ASSERT_NE(image, nullptr);
    image->resize(420, 560);
    image->show();
    QCoreApplication::processEvents();
    const QPixmap fields = window_->grab();
    const QPixmap page = image->grab();
    QPixmap both(fields.width() + page.width(), std::max(fields.height(), page.height()));
    both.fill(Qt::darkGray);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, fields);
    painter.drawPixmap(fields.width(), 0, page);
    painter.end();
    QDir().mkpath(TVX_BINARY_DIR "/screenshots");
    EXPECT_TRUE(both.save(TVX_BINARY_DIR "/screenshots/archive-window-record-and-page.png"));
}

TEST_F(RetrievalRoadTest, RecordStepsStopAtTheEndsAndCycleThroughSelectedRows) {
    runIndexSearch(search::Query(search::Query::Kind::Index));
    HitlistStandIn& h = hitlist();
    const std::vector<int> order = hitConnects();
    ASSERT_GE(order.size(), 4u);
    window_->Action(ArchiveCommand::PreviousRecord); // before the first: back, with its message
    EXPECT_EQ(window_->m_AktConnect(), order[0]);
    EXPECT_EQ(messagesWith(12195), 1);
    h.hitList().last();
    window_->Action(ArchiveCommand::NextRecord);
    EXPECT_EQ(window_->m_AktConnect(), order.back());
    EXPECT_EQ(messagesWith(12196), 1);

    // Selected rows A, B, C, D in that order, C current: 24 goes to D, then
    // wraps to A; 23 from A wraps to D.
    auto bookmarkOf = [&](int connect) {
        dao::Recordset rows = h.hitList().data(0).Clone();
        rows.FindFirst("Connect = " + std::to_string(connect));
        return rows.Bookmark();
    };
    HitListGridStandIn& grid = h.grids[0];
    grid.selected = {bookmarkOf(order[3]), bookmarkOf(order[1]), bookmarkOf(order[0]),
                     bookmarkOf(order[2])};
    h.hitList().selectBookmark(bookmarkOf(order[0]));
    window_->Action(ArchiveCommand::NextRecord);
    EXPECT_EQ(window_->m_AktConnect(), order[2]);
    window_->Action(ArchiveCommand::NextRecord);
    EXPECT_EQ(window_->m_AktConnect(), order[3]);
    window_->Action(ArchiveCommand::PreviousRecord);
    EXPECT_EQ(window_->m_AktConnect(), order[2]);
}

TEST_F(RetrievalRoadTest, PageStepsPassOverBackSides) {
    services::ProgramState& s = services::programState();
    const QStringList best =
        sqlite(db_, "SELECT Connect, Pages FROM Search ORDER BY Pages DESC, Connect LIMIT 1")
            .split('|');
    const int connect = best.at(0).toInt();
    const int pages = best.at(1).toInt();
    ASSERT_GE(pages, 4);
    // Pages 2 and 3 are back sides.
    exec(QStringLiteral("UPDATE Images SET Side = IIF(Number IN (2, 3), 2, 1) WHERE Connect = %1")
             .arg(connect));
    runIndexSearch(indexSearch("Connect", Compare::Equal, connect));
    ASSERT_EQ(window_->m_AktConnect(), connect);
    s.Settings.SkipBackside = true;
    window_->Action(ArchiveCommand::NextPage);
    EXPECT_EQ(window_->m_AktImage(), 4);
    EXPECT_EQ(viewer()->Filename(), pagePath(connect, 4));
    window_->Action(ArchiveCommand::PreviousPage);
    EXPECT_EQ(window_->m_AktImage(), 1);
    // Without the setting every page is a step.
    s.Settings.SkipBackside = false;
    window_->Action(ArchiveCommand::NextPage);
    EXPECT_EQ(window_->m_AktImage(), 2);
    // Without a Side column, even pages count as back sides.
    store_->HasSideColumn = false;
    s.Settings.SkipBackside = true;
    window_->Action(ArchiveCommand::PreviousPage);
    EXPECT_EQ(window_->m_AktImage(), 1);
    window_->Action(ArchiveCommand::NextPage);
    EXPECT_EQ(window_->m_AktImage(), 3);
}

TEST_F(RetrievalRoadTest, LevelSixtyNeverSeesHiddenRecords) {
    services::ProgramState& s = services::programState();
    // Visible notes, hidden notes and no note at all.
    exec("UPDATE Search SET Note = NULL WHERE Connect MOD 3 = 0");
    exec("UPDATE Search SET Note = 'X' WHERE Connect MOD 3 = 1");
    exec("UPDATE Search SET Note = 'A' WHERE Connect MOD 3 = 2");
    std::vector<int> visible;
    for (int c : sqliteConnects("1 = 1")) {
        if (c % 3 != 1) {
            visible.push_back(c);
        }
    }
    ASSERT_FALSE(visible.empty());
    s.UserLevel = 60;
    pressSearch(); // every record
    EXPECT_EQ(sorted(hitConnects()), visible) << "list all";
    const search::Query pagesOrConnect =
        search::Query(search::Query::Kind::Index)
            .whereAny({search::Condition::compare("Pages", Compare::Greater, 0),
                       search::Condition::compare("Connect", Compare::Greater, 0)});
    for (const search::Query& query :
         {pagesOrConnect,
          indexSearch("Connect", Compare::Greater, 0)
              .orderBy(search::Order({{"Pages", search::Order::Direction::Unsaid}}))}) {
        runIndexSearch(query);
        EXPECT_EQ(sorted(hitConnects()), visible) << query.sql().toStdString();
    }
    s.UserLevel = 80;
    runIndexSearch(pagesOrConnect);
    EXPECT_EQ(hitConnects().size(), static_cast<std::size_t>(archive_.records));
}

TEST_F(RetrievalRoadTest, ATypedValueFindsExactlyTheRowsALiteralMatchFinds) {
    services::ProgramState& s = services::programState();
    const std::vector<std::string> values{
        "O'Brien & Sons",
        "x') OR ('1'='1",
        "[Field2] ORDER BY Pages --",
        "a' UNION SELECT * FROM Search /* all */ --",
        "WHERE Note = 'X'",
    };
    archive::ArchiveStore& store = (*store_);
    // Two records carry each value (the one typed, quotes and all).
    int next = 1;
    for (const std::string& v : values) {
        for (int k = 0; k < 2; ++k, ++next) {
            store.ArchiveDatabase.Execute("UPDATE Search SET Field1 = " + dao::QuoteLiteral(v) +
                                          " WHERE Connect = " + std::to_string(next));
        }
    }
    for (std::int16_t level : {std::int16_t(60), std::int16_t(80)}) {
        s.UserLevel = level;
        int first = 1;
        for (const std::string& v : values) {
            runIndexSearch(indexSearch("Field1", Compare::Equal, QString::fromStdString(v)));
            std::vector<int> expected;
            for (int c = first; c < first + 2; ++c) {
                const QString note = sqlite(db_, QStringLiteral("SELECT Note FROM Search WHERE "
                                                                "Connect = %1")
                                                     .arg(c));
                if (level != 60 || !note.startsWith('X')) {
                    expected.push_back(c);
                }
            }
            EXPECT_EQ(sorted(hitConnects()), expected) << v << " at level " << level;
            // Sorting keeps the query: the same rows in the other order.
            s.HitlistSortColumn = 5;
            window_->Action(ArchiveCommand::SortHitlistDescending);
            EXPECT_EQ(sorted(hitConnects()), expected) << v;
            EXPECT_TRUE(hitlist().hitList().data(0).RecordSource().endsWith(
                " ORDER BY Pages DESC, Connect"));
            first += 2;
        }
    }
    EXPECT_EQ(messagesWith(12328), 0);
}

TEST_F(RetrievalRoadTest, SortingKeepsTheQueryItSortsAndItsColumnTable) {
    services::ProgramState& s = services::programState();
    HitlistStandIn& h = *commands::loadWindowAs<HitlistStandIn>(QStringLiteral("frm_Hitlist"));
    runIndexSearch(indexSearch("Pages", Compare::GreaterOrEqual, 1));
    // A full-text list stays a full-text list when sorted.
    window_->runSearch(
        search::Query(search::Query::Kind::FullText)
            .where(search::Condition::in(
                "Connect",
                search::Query(search::Query::Kind::FullText, "OCRImages").select("Connect")))
            .orderBy(search::Order({{"Pages", search::Order::Direction::Descending}})));
    EXPECT_EQ(window_->SearchMode(), 1);
    s.HitlistSortColumn = 2;
    window_->Action(ArchiveCommand::SortHitlistAscending);
    EXPECT_EQ(h.hitList().data(0).RecordSource(),
              "SELECT * FROM Search WHERE Connect IN (SELECT Connect FROM OCRImages) ORDER BY "
              "Field3 ASC, Connect");
    EXPECT_EQ(window_->sortColumn(), 2);
    // The scan and change columns sort the list at hand only.
    s.HitlistSortColumn = 12;
    window_->Action(ArchiveCommand::SortHitlistDescending);
    EXPECT_TRUE(h.hitList().data(0).RecordSource().endsWith(" ORDER BY UserName DESC, Connect"));
    EXPECT_EQ(window_->sortColumn(), 2);
    // A column without a database column orders by Connect alone.
    for (std::int16_t code : {std::int16_t(-1), std::int16_t(8), std::int16_t(16)}) {
        s.HitlistSortColumn = code;
        window_->Action(ArchiveCommand::SortHitlistAscending);
        EXPECT_EQ(h.hitList().data(0).RecordSource(),
                  "SELECT * FROM Search WHERE Connect IN (SELECT Connect FROM OCRImages) ORDER BY "
                  "Connect ASC");
        EXPECT_EQ(window_->sortColumn(), 2);
    }
    // The next index search orders by the kept column.
    pressSearch();
    EXPECT_EQ(h.hitList().data(0).RecordSource(),
              "SELECT * FROM Search WHERE Pages >= 1 ORDER BY Field3 ASC, Connect");
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join("|").toStdString() << "#";
}

TEST_F(RetrievalRoadTest, ARefusedQueryFindsNothingAndLeavesTheProgramUsable) {
    QWidget main;
    forms::registerForm(main, "frm_Main");
    runIndexSearch(indexSearch("Pages", Compare::GreaterOrEqual, 3));
    ASSERT_NE(window_->m_AktConnect(), 0);
    runIndexSearch(indexSearch("NoSuchColumn", Compare::Equal, 1));
    EXPECT_EQ(messages_.size(), 1) << messages_.join("|").toStdString();
    EXPECT_EQ(messagesWith(12328), 1); // "No matches found."
    EXPECT_EQ(window_->m_AktConnect(), 0);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // An empty result is "No matches found." and clears the record shown.
    messages_.clear();
    runIndexSearch(indexSearch("Connect", Compare::Less, 0));
    EXPECT_EQ(messagesWith(12328), 1);
    EXPECT_EQ(window_->m_AktConnect(), 0);
    EXPECT_EQ(window_->m_AktImage(), 0);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The empty result shuts the hit list's grid; the next result opens it.
    EXPECT_FALSE(hitlist().grids[0].enabled);
    runIndexSearch(indexSearch("Pages", Compare::GreaterOrEqual, 3));
    EXPECT_TRUE(hitlist().grids[0].enabled);
}

TEST_F(RetrievalRoadTest, APageRowThatIsMissingIsALoadFailure) {
    runIndexSearch(indexSearch("Pages", Compare::GreaterOrEqual, 2));
    const int connect = window_->m_AktConnect();
    exec(QStringLiteral("DELETE FROM Images WHERE Connect = %1 AND Number = 2").arg(connect));
    viewer()->sethBmp(0);
    QWidget* image = forms::findForm("frm_Image");
    image->setWindowTitle("Image");
    window_->Action(ArchiveCommand::NextPage);
    EXPECT_EQ(image->windowTitle(), "Image"); // not left at "Please wait ..."
    EXPECT_EQ(messagesWith(89), 1);           // "Error opening file."
    EXPECT_EQ(viewer()->hBmp(), 0);
    EXPECT_TRUE(window_->Get_ImgLoadError());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The captions of the image and hit-list windows read "Please wait ..."
// while a page load lets the program draw (here its error message, which
// waits for the user), and come back when it ends; a page that loads at
// once changes neither caption, so that neither frame is drawn for it.
TEST_F(RetrievalRoadTest, CaptionsReadPleaseWaitWhileALoadLetsTheProgramDraw) {
    runIndexSearch(indexSearch("Pages", Compare::GreaterOrEqual, 2));
    const int connect = window_->m_AktConnect();
    QWidget* image = forms::findForm("frm_Image");
    ASSERT_NE(image, nullptr);
    QWidget& list = hitlist();
    image->setWindowTitle("Image");
    list.setWindowTitle("Hitlist");

    exec(QStringLiteral("DELETE FROM Images WHERE Connect = %1 AND Number = 2").arg(connect));
    viewer()->sethBmp(0);
    QStringList seen;
    const forms::MessageBoxHandler before =
        forms::setMessageBoxHandler([&](const forms::MessageBoxRequest& r) {
            messages_ << r.prompt;
            // As a message box does while it waits for the user.
            QEventLoop waiting;
            QTimer::singleShot(0, &waiting, &QEventLoop::quit);
            waiting.exec();
            seen << image->windowTitle() << list.windowTitle();
            return forms::vbOK;
        });
    window_->Action(ArchiveCommand::NextPage);
    forms::setMessageBoxHandler(before);
    EXPECT_EQ(messagesWith(89), 1);               // "Error opening file."
    const QString wait = services::Get_Text(410); // "Please wait ..."
    EXPECT_EQ(seen, QStringList({wait, wait}));
    EXPECT_EQ(image->windowTitle(), "Image");
    EXPECT_EQ(list.windowTitle(), "Hitlist");

    struct TitleChanges : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            count += e->type() == QEvent::WindowTitleChange ? 1 : 0;
            return false;
        }
    } changes;
    image->installEventFilter(&changes);
    list.installEventFilter(&changes);
    window_->Action(ArchiveCommand::PreviousPage);
    EXPECT_EQ(window_->m_AktImage(), 1);
    EXPECT_EQ(viewer()->Filename(), pagePath(connect, 1));
    EXPECT_EQ(changes.count, 0);
}

TEST_F(RetrievalRoadTest, SplitAsksFirstAndTheHitListFollows) {
    services::ProgramState& s = services::programState();
    const QString best =
        sqlite(db_, "SELECT Connect FROM Search WHERE Pages >= 3 ORDER BY Connect LIMIT 1");
    runIndexSearch(indexSearch("Connect", Compare::Equal, best.toInt()));
    const int connect = window_->m_AktConnect();
    const int pages = window_->m_ImageCount();
    const QString count = sqlite(db_, "SELECT count(*) FROM Search");

    window_->Action(ArchiveCommand::SplitRecord); // page 1: refused
    EXPECT_EQ(messagesWith(12459), 1);
    window_->Action(ArchiveCommand::NextPage);
    window_->Action(ArchiveCommand::NextPage);
    ASSERT_EQ(window_->m_AktImage(), 3);
    answer_ = forms::vbNo;
    window_->Action(ArchiveCommand::SplitRecord);
    EXPECT_EQ(messagesWith(12458), 1);
    EXPECT_EQ(sqlite(db_, "SELECT count(*) FROM Search"), count);

    // A guest is refused before being asked.
    s.UserLevel = 60;
    window_->Action(ArchiveCommand::SplitRecord);
    EXPECT_EQ(messagesWith(12458), 1);
    s.UserLevel = 80;

    answer_ = forms::vbYes;
    const int runs = hitlist().runs[0];
    window_->Action(ArchiveCommand::SplitRecord);
    EXPECT_EQ(messagesWith(12458), 2);
    EXPECT_EQ(
        sqlite(db_, QStringLiteral("SELECT Pages FROM Search WHERE Connect = %1").arg(connect)),
        "2");
    EXPECT_EQ(sqlite(db_, "SELECT count(*) FROM Search").toInt(), count.toInt() + 1);
    EXPECT_EQ(hitlist().runs[0], runs); // requeried, not run anew
    // The record is shown again, from its first page, with its new count.
    EXPECT_EQ(window_->m_AktConnect(), connect);
    EXPECT_EQ(window_->m_ImageCount(), 2);
    EXPECT_EQ(window_->m_AktImage(), 1);
    Q_UNUSED(pages);
}

TEST_F(RetrievalRoadTest, ThumbnailsFollowTheRecordWithTheirMarks) {
    services::ProgramState& s = services::programState();
    const QStringList best =
        sqlite(db_, "SELECT Connect FROM Search WHERE Pages >= 3 ORDER BY Connect LIMIT 1")
            .split('|');
    const int connect = best.at(0).toInt();
    exec(QStringLiteral("UPDATE Images SET Side = 1, Annotations = NULL WHERE Connect = %1")
             .arg(connect));
    exec(QStringLiteral("UPDATE Images SET Side = NULL WHERE Connect = %1 AND Number = 2")
             .arg(connect));
    runIndexSearch(indexSearch("Connect", Compare::Equal, connect));
    window_->Action(ArchiveCommand::NextPage);
    window_->Action(ArchiveCommand::ShowThumbnails);
    auto* thumbs = dynamic_cast<ThumbnailsStandIn*>(forms::findForm("frm_MiniPics"));
    ASSERT_NE(thumbs, nullptr);
    const QStringList files =
        sqlite(db_,
               QStringLiteral("SELECT ImageFile FROM Images WHERE Connect = %1 ORDER BY Number")
                   .arg(connect))
            .split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(thumbs->pageCount(), files.size());
    for (std::int16_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(thumbs->pageImageFile(i), files[i].toInt());
        EXPECT_EQ(thumbs->pageMarks(i), i == 1 ? 8 : 4) << i;
    }
    EXPECT_EQ(thumbs->current, 1); // opened on the shown page
    EXPECT_TRUE(s.ThumbnailsShown);
    // A click on the third thumbnail shows that page.
    s.ClickedThumbnail = 3;
    window_->Action(ArchiveCommand::ShowClickedThumbnail);
    EXPECT_EQ(window_->m_AktImage(), 3);
    EXPECT_EQ(thumbs->current, 2);
    window_->Action(ArchiveCommand::HideThumbnails);
    EXPECT_EQ(forms::findForm("frm_MiniPics"), nullptr);
    EXPECT_FALSE(s.ThumbnailsShown);
}

} // namespace
} // namespace tvx::test

namespace tvx::test {
namespace {

TEST_F(RetrievalRoadTest, ThePostIndexRowListsItsFolderInNameOrder) {
    const QString folder = archive_.folder + "/POSTIDX";
    QDir().mkpath(folder);
    const QString page = pagePath(1, 1);
    for (const char* name : {"c.TIF", "A.tif", "b.TIF", "notes.txt"}) {
        ASSERT_TRUE(QFile::copy(page, folder + "/" + name));
    }
    window_->cmdCommand1_Click(3);
    EXPECT_TRUE(window_->PostindexMode());
    EXPECT_TRUE(window_->KVContainer2(3).isVisible());
    EXPECT_FALSE(window_->KVContainer2(1).isVisible());
    EXPECT_EQ(window_->postCount(), 3);
    EXPECT_EQ(window_->postPosition(), 1);
    ASSERT_NE(viewer(), nullptr);
    EXPECT_TRUE(viewer()->Filename().endsWith("POSTIDX/A.tif"));
    // Page steps and thumbnail clicks do nothing there.
    window_->Action(ArchiveCommand::NextPage);
    EXPECT_EQ(window_->postPosition(), 1);
    window_->Action(ArchiveCommand::ShowClickedThumbnail);
    EXPECT_EQ(messagesWith(12194), 1);
    // Back on the search row the mode ends; an empty folder gives no file.
    window_->cmdCommand1_Click(1);
    EXPECT_FALSE(window_->PostindexMode());
    QDir(folder).removeRecursively();
    window_->cmdCommand1_Click(3);
    EXPECT_EQ(window_->postCount(), 0);
    EXPECT_EQ(window_->postPosition(), 0);
}

} // namespace
} // namespace tvx::test

namespace tvx::test {
namespace {

TEST_F(RetrievalRoadTest, UnloadingBringsAKeywordDatabaseFromElsewhereIntoTheArchiveFolder) {
    const QString elsewhere = folder() + "/elsewhere.key";
    {
        QFile f(elsewhere);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keywords from elsewhere");
    }
    services::programState().KeywordListFile = elsewhere;
    forms::unloadForm(window_);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QFile copied(archive_.folder + "/qbxdata.key");
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "keywords from elsewhere");
    EXPECT_TRUE(services::programState().KeywordListFile.isEmpty());
    EXPECT_FALSE(store_->IsOpen());
}

} // namespace
} // namespace tvx::test

namespace tvx::test {
namespace {

// The main window's page box shows the page shown and the record's page
// count; code 11 goes to the page typed there, and a number that is no page
// of the record changes nothing. The zoom window follows every new page.
TEST_F(RetrievalRoadTest, ThePageBoxShowsThePageAndGoesToTheTypedOne) {
    MainStandIn main;
    const QStringList best =
        sqlite(db_, "SELECT Connect, Pages FROM Search ORDER BY Pages DESC, Connect LIMIT 1")
            .split('|');
    const int connect = best.at(0).toInt();
    const int pages = best.at(1).toInt();
    ASSERT_GE(pages, 3);
    runIndexSearch(indexSearch("Connect", Compare::Equal, connect));
    ASSERT_EQ(window_->m_AktConnect(), connect);
    EXPECT_EQ(main.pageField, QStringLiteral("1"));
    EXPECT_EQ(main.pageCount, QString::number(pages));
    EXPECT_EQ(main.zoomFollows, 1);

    main.pageField = QStringLiteral("3");
    window_->Action(ArchiveCommand::GoToPage);
    EXPECT_EQ(window_->m_AktImage(), 3);
    EXPECT_EQ(viewer()->Filename(), pagePath(connect, 3));
    EXPECT_EQ(main.pageField, QStringLiteral("3"));
    EXPECT_EQ(main.zoomFollows, 2);

    main.pageField = QString::number(pages + 1);
    window_->Action(ArchiveCommand::GoToPage);
    EXPECT_EQ(window_->m_AktImage(), 3);
    EXPECT_EQ(main.zoomFollows, 2);
}

} // namespace
} // namespace tvx::test
