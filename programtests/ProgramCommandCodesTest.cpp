// What each archive command code does in the whole program: one row per
// code with a handler, the state it is sent in and what it changed, on a
// record of several pages in a searched hit list; every other code changes
// nothing and says nothing.

#include "imaging/include/KVPrintJob.h"
#include "output/HitlistPrintout.h"
#include "testsupport/PdfFiles.h"
#include "testsupport/ProgramWindowTest.h"

#include "archive/store/ArchiveStore.h"
#include "commands/ArchiveCommand.h"
#include "commands/WindowNames.h"
#include "commands/windows/ArchiveWindow.h"
#include "commands/windows/FindWindow.h"
#include "search/HitListColumns.h"
#include "services/components/IniAccess.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/hitlist/frm_Hitlist.h"
#include "windows/main/frm_Main.h"

#include "controls/button/KVButton.h"
#include "controls/label/KVLabel.h"
#include "controls/maskedtext/KVMaskedText.h"
#include "imaging/include/KVFPic.h"
#include "imaging/include/KVView.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPushButton>

#include <functional>
#include <set>

namespace tvx::test {
namespace {

// The state a command code can change, as the user sees it.
struct Seen {
    // Read from the fixture's shownPage(), apart from the text in `page`. It starts from 1 while a
    // page is shown and is 0 once code 33 has cleared the page position.
    int shownPage;      // the page shown (from 1)
    // Text a user can type over, so it may differ from shownPage for a while: code 11 is sent with
    // "3" in this field and another page still shown.
    QString page;       // the main window's page field
    // Kept as the caption's text; checks that need the number convert it with toInt().
    QString pages;      // its page count
    std::int32_t shown; // the record shown
    // -1 when there is no hit list window, as after code 18 has unloaded it.
    int row;            // the hit list's current row
    // False both for a hidden window and for an unloaded one; `row` helps to tell the two apart.
    bool hitlist;       // the hit list is on the screen
    bool thumbnails;    // the thumbnail window is loaded
    QString archiveTitle;
    bool pageButtons; // the search row's next-page button
    bool databaseOpen;
    // Memberwise, so a field added to Seen joins the "nothing changed" comparisons for unhandled
    // codes and for code 19 without further work. PrintTo has to be extended by hand.
    bool operator==(const Seen&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Seen. A
// failed comparison of two states then prints readable text instead of raw bytes.
void PrintTo(const Seen& s, std::ostream* out) {
    *out << "page " << s.shownPage << " \"" << s.page.toStdString() << "\""
         << "/" << s.pages.toStdString() << ", record " << s.shown << ", row " << s.row
         << (s.hitlist ? ", hit list" : "") << (s.thumbnails ? ", thumbnails" : "") << ", \""
         << s.archiveTitle.toStdString() << "\"" << (s.pageButtons ? ", page buttons" : "")
         << (s.databaseOpen ? ", open" : "");
}

using commands::ArchiveCommand;
using kvscan::controls::PrintJob;

// Drives the real windows and reads the outcome back from them. The helpers look windows up by
// name at each call instead of keeping pointers, because codes in the table load and unload
// windows between two calls.
class ProgramCommandCodesTest : public ProgramWindowTest {
  public:
    // The table's rows reach the fixture through a reference.
    using ProgramWindowTest::archive_;
    using ProgramWindowTest::click;
    using ProgramWindowTest::dir_;
    using ProgramWindowTest::find;
    using ProgramWindowTest::frameOf;
    using ProgramWindowTest::main;
    using ProgramWindowTest::messages_;
    using ProgramWindowTest::store_;
    using ProgramWindowTest::window;

    // The order matters: the archive needs the running program, and the search window's OK button
    // needs the open archive to fill the hit list that the record codes move through.
    void SetUp() override {
        ProgramWindowTest::SetUp();
        startProgram();
        openDemoArchive();
        QWidget* search = window(QStringLiteral("frm_Search"));
        ASSERT_NE(search, nullptr);
        click(*find<QPushButton>(*search, QStringLiteral("OK_CMD")));
        // A record of at least three pages.
        for (int i = 0; i < 30 && main().lblImage().caption().toInt() < 3; ++i) {
            // Steps on until the page count reads 3 or more, at most 30 records. With counts 1, 2,
            // 5 it stops after two steps.
            menu(QStringLiteral("men_display_next_record"));
        }
        // Code 11 goes to page 3, code 75 tags page 3 and code 25 prints pages 2 to 3, so a
        // shorter record would make those rows meaningless.
        ASSERT_GE(main().lblImage().caption().toInt(), 3);
        // The test expects an empty message list after each code, so whatever the start and the
        // search left there must go first.
        messages_.clear();
    }

    commands::ArchiveWindow& archiveWindow() {
        auto* a = commands::findWindow<commands::ArchiveWindow>(commands::kArchiveWindow);
        EXPECT_NE(a, nullptr);
        return *a;
    }
    // Null when the window isn't loaded, since qobject_cast passes a null pointer through. The row
    // for code 18 relies on this.
    windows::frm_Hitlist* hitlist() {
        return qobject_cast<windows::frm_Hitlist*>(window(QStringLiteral("frm_Hitlist")));
    }
    KVView& viewer() { return *find<KVView>(*window(QStringLiteral("frm_Image")), "KVView1"); }
    kvcontrols::KVButton& nextPageButton() {
        return *find<kvcontrols::KVButton>(archiveWindow().form(), QStringLiteral("cmdSearch_5"));
    }
    // Takes one snapshot of the screen and the store. A missing hit list, thumbnail or archive
    // window gives a plain value (-1, false or an empty title), so it can be called after windows
    // have been unloaded.
    Seen seen() {
        windows::frm_Hitlist* list = hitlist();
        QWidget* archive = window(QStringLiteral("frm_Archiv"));
        return Seen{shownPage(),
                    main().txt_image().text(),
                    main().lblImage().caption(),
                    shownRecord(),
                    list != nullptr ? list->grid(0).currentIndex().row() : -1,
                    list != nullptr && list->isVisible(),
                    window(QStringLiteral("frm_MiniPics")) != nullptr,
                    archive != nullptr ? archive->windowTitle() : QString(),
                    nextPageButton().buttonEnabled(),
                    store_.IsOpen()};
    }
    // The Connect value of a hit list row, to compare with the record shown. The row's bookmark is
    // set on a clone and not on the recordset the list itself works with, so that looking up a row
    // is kept apart from moving to it.
    std::int32_t connectOfRow(int row) {
        windows::frm_Hitlist* list = hitlist();
        dao::Recordset rs = list->hitList().data(0).Clone();
        rs.SetBookmark(list->grid(0).hitListModel().bookmarkOfRow(row));
        return rs.Value("Connect").toLong();
    }
    // The Pages column from top to bottom in the list's present order, for the two sort codes.
    std::vector<long> pagesInOrder() {
        windows::frm_Hitlist* list = hitlist();
        search::HitListModel& model = list->grid(0).hitListModel();
        // The model's row count covers the rows fetched so far. Asking for up to 1000 more makes
        // the order check reach past the rows the grid has needed for display.
        model.fetchUpTo(model.rowCount() + 1000);
        std::vector<long> pages;
        for (int row = 0; row < model.rowCount(); ++row) {
            pages.push_back(model.value(row, search::PagesColumn).toLong());
        }
        return pages;
    }
    // A reference to the open archive's ini path; the rows for codes 1 and 64 change a field name
    // in that file and expect the program to read it again.
    QString& archiveIni() { return store_.m_IniFile; }

    // Both hooks are set through static functions and outlast a single test. The viewer hook
    // captures this fixture and writes to its jobs_, so it has to be taken out before the fixture
    // goes.
    void TearDown() override {
        PrintJob::setViewerJobSetup(nullptr);
        output::setHitlistPrinterSource(nullptr);
        ProgramWindowTest::TearDown();
    }
    // The viewers' print jobs write the PDF file `name` (in the test's
    // folder); its path.
    QString printInto(const QString& name) {
        const QString file =
            QString::fromStdString(dir_.path().string()) + u'/' + name + QStringLiteral(".pdf");
        // Page counts are read from this file afterwards, so an earlier print under the same name
        // must not be left to be counted.
        QFile::remove(file);
        // A viewer keeps its print job: the jobs made so far print there too.
        for (PrintJob* job : jobs_) {
            // The setup hook below reaches jobs when they are set up, not ones already in use.
            // Without this loop a second print from the same viewer would still go to the file of
            // the row before.
            job->dialogPrinter()->setOutputFileName(file);
        }
        PrintJob::setViewerJobSetup([this, file](PrintJob& job) {
            // Remembered so that a later printInto() can redirect the job; the pointer is not
            // owned here.
            jobs_.push_back(&job);
            makePdfPrinter(*job.dialogPrinter(), file, 100);
        });
        return file;
    }
    // Some codes depend on which MDI window is active. The settle() lets the activation take
    // effect before the code is sent.
    void makeActive(QWidget& w) {
        QMdiSubWindow* frame = frameOf(w);
        ASSERT_NE(frame, nullptr);
        frame->mdiArea()->setActiveSubWindow(frame);
        settle();
    }
    // The thumbnails of the record shown, page `page` (from 1) tagged.
    kvscan::controls::KVFPic& tagThumbnail(int page) {
        // Loads the window through the program's own command if an earlier row closed it; code 10
        // leaves it closed and code 43 is the first row to need it again.
        if (window(QStringLiteral("frm_MiniPics")) == nullptr) {
            archiveWindow().Action(ArchiveCommand::ShowThumbnails);
            settle();
        }
        auto* list = find<kvscan::controls::KVFPic>(*window(QStringLiteral("frm_MiniPics")),
                                                    QStringLiteral("KVFPic1"));
        // The list counts from 0 and the caller from 1: page 3 is entry 2. The second argument 1
        // sets the tag, 0 clears it.
        list->SetSelectList(page - 1, 1);
        return *list;
    }
    // Names of the TIF files in the archive's post-index folder. A folder that doesn't exist gives
    // an empty list, so the count starts at 0.
    QStringList postIndexFiles() {
        return QDir(archive_.folder + QStringLiteral("/POSTIDX"))
            .entryList({QStringLiteral("*.TIF")}, QDir::Files);
    }
    // Carries a value from a row's arrange step to its check: the PDF path for the printing codes,
    // but for code 51 the number of post-index files as text.
    QString printed_;
    // Print jobs seen by the setup hook during this test, not owned.
    std::vector<PrintJob*> jobs_;
};

// One code: what is arranged before it is sent, and what it must have done.
struct CodeRow {
    int code;
    const char* does;
    // Runs before the `before` snapshot is taken, so its own changes count as the starting state
    // and not as the code's effect.
    std::function<void(ProgramCommandCodesTest&)> arrange;
    // Gets the fixture as well as both snapshots, because many effects (files, clipboard,
    // database, single controls) are not part of Seen.
    std::function<void(ProgramCommandCodesTest&, const Seen& before, const Seen& after)> check;
};

// The rows share one running program and are not independent: each starts from the state the row
// before it left behind. Moving, adding or removing a row can break later ones.
TEST_F(ProgramCommandCodesTest, EachCodeDoesWhatItSays) {
    using Fixture = ProgramCommandCodesTest;
    auto nothing = [](Fixture&) {};
    // Order is part of the table. Code 5 goes from page 1 to 2 and code 4 back to 1; code 24 moves
    // down a row so that code 23 has one to return to; code 22 leaves the ascending order code 6
    // counts on. Code 18 unloads the hit list, so rows that read it come earlier, and code 2
    // closes the database after the last row that queries it.
    const std::vector<CodeRow> table = {
        {5, "next page", nothing,
         [](Fixture&, const Seen&, const Seen& after) { EXPECT_EQ(after.shownPage, 2); }},
        {4, "previous page", nothing,
         [](Fixture&, const Seen&, const Seen& after) { EXPECT_EQ(after.shownPage, 1); }},
        {11, "the page typed into the page field",
         [](Fixture& t) { t.main().txt_image().setText(QStringLiteral("3")); },
         [](Fixture&, const Seen&, const Seen& after) { EXPECT_EQ(after.shownPage, 3); }},
        {7, "the thumbnails of the record", nothing,
         [](Fixture& t, const Seen&, const Seen& after) {
             // ASSERT leaves just this lambda, before the missing window is dereferenced; the
             // table goes on with the next row.
             ASSERT_TRUE(after.thumbnails);
             auto* list = t.find<kvscan::controls::KVFPic>(*t.window("frm_MiniPics"), "KVFPic1");
             EXPECT_EQ(QString::number(list->listCount()), after.pages);
         }},
        {9, "the page of the clicked thumbnail",
         [](Fixture&) { services::programState().ClickedThumbnail = 2; },
         [](Fixture&, const Seen&, const Seen& after) { EXPECT_EQ(after.shownPage, 2); }},
        {8, "the thumbnails away", nothing,
         [](Fixture&, const Seen&, const Seen& after) { EXPECT_FALSE(after.thumbnails); }},
        {10, "the thumbnails closed",
         [](Fixture& t) { t.archiveWindow().Action(commands::ArchiveCommand::ShowThumbnails); },
         [](Fixture&, const Seen&, const Seen& after) { EXPECT_FALSE(after.thumbnails); }},
        {24, "the next record from page 1", nothing,
         [](Fixture& t, const Seen& before, const Seen& after) {
             // Row and record are checked separately: the grid's current row must move, and the
             // record shown must be the one that row stands for.
             EXPECT_EQ(after.row, before.row + 1);
             EXPECT_EQ(after.shown, t.connectOfRow(after.row));
             EXPECT_EQ(after.shownPage, 1);
         }},
        {23, "the previous record", nothing,
         [](Fixture& t, const Seen& before, const Seen& after) {
             EXPECT_EQ(after.row, before.row - 1);
             EXPECT_EQ(after.shown, t.connectOfRow(after.row));
         }},
        {53, "the hit list in descending order of the column",
         [](Fixture&) { services::programState().HitlistSortColumn = 5; }, // Pages
         [](Fixture& t, const Seen&, const Seen&) {
             const std::vector<long> pages = t.pagesInOrder();
             // Reading backwards turns descending into ascending: 7, 3, 3, 1 becomes 1, 3, 3, 7,
             // which passes. Equal neighbours are allowed.
             EXPECT_TRUE(std::is_sorted(pages.rbegin(), pages.rend()));
             // A list with the same page count in every row would count as sorted both ways, so
             // the ends must differ.
             EXPECT_GT(pages.front(), pages.back());
         }},
        {22, "the hit list in ascending order of the column",
         [](Fixture&) { services::programState().HitlistSortColumn = 5; },
         [](Fixture& t, const Seen&, const Seen&) {
             const std::vector<long> pages = t.pagesInOrder();
             EXPECT_TRUE(std::is_sorted(pages.begin(), pages.end()));
             EXPECT_LT(pages.front(), pages.back());
         }},
        {48, "the shown page's annotations stored",
         [](Fixture& t) { t.viewer().setAnnotationsChanged(1); },
         [](Fixture& t, const Seen&, const Seen&) {
             // The arrange step set the flag to 1, so 0 here shows that the code dealt with the
             // changed annotations.
             EXPECT_EQ(t.viewer().AnnotationsChangedFlag(), 0);
         }},
        {49, "no split on the first page", nothing,
         [](Fixture& t, const Seen& before, const Seen& after) {
             EXPECT_EQ(before.shownPage, 1);
             // Exactly one message, the refusal, and no other beside it.
             EXPECT_EQ(t.messages_, QStringList{services::Get_Text(12459)});
             EXPECT_EQ(after.pages, before.pages);
             // This message is expected, while the loop that runs the table fails on any left over
             // after the check.
             t.messages_.clear();
         }},
        {54, "the image lost: the view buttons off, the page kept",
         [](Fixture& t) { t.viewer().sethBmp(0); },
         [](Fixture& t, const Seen& before, const Seen& after) {
             // Setting the bitmap slot to 0 stands for the lost image. Code 32, the next row,
             // expects this same button to be on again.
             EXPECT_FALSE(t.main().cmd2(4).buttonEnabled()); // fit width
             EXPECT_EQ(after.shownPage, before.shownPage);
             EXPECT_EQ(after.page, before.page);
             EXPECT_EQ(after.shown, before.shown);
         }},
        {32, "an image shown: the page, record and view buttons on", nothing,
         [](Fixture& t, const Seen&, const Seen& after) {
             EXPECT_TRUE(after.pageButtons);
             EXPECT_TRUE(t.main().cmd2(4).buttonEnabled());
         }},
        {6, "the page shown printed with its header",
         [](Fixture& t) {
             // The hit list is in ascending order of pages (22): its last
             // record has the most, and is shown from its first page.
             t.hitlist()->hitList().last();
             // Called after the record has changed and before the image window becomes active, so
             // the output file is in place when the code is sent.
             t.printed_ = t.printInto(QStringLiteral("code6"));
             t.makeActive(*t.window("frm_Image"));
         },
         [](Fixture& t, const Seen& before, const Seen& after) {
             ASSERT_GE(pdfPages(t.printed_), 1);
             // The page with its header: the record's first field among it.
             const QString customer =
                 QString::fromStdString(t.hitlist()->hitList().field("Field1").toText()).trimmed();
             EXPECT_TRUE(pdfText(t.printed_, 1).contains(customer))
                 << pdfText(t.printed_, 1).toStdString();
             EXPECT_EQ(after.shown, before.shown);
             // Printing must have released the busy state by the time the code returns and events
             // have settled.
             EXPECT_FALSE(services::programState().PrintBusy);
         }},
        {21, "every page of the current record printed (no row selected)",
         [](Fixture& t) { t.printed_ = t.printInto(QStringLiteral("code21")); },
         [](Fixture& t, const Seen& before, const Seen& after) {
             ASSERT_GE(pdfPages(t.printed_), before.pages.toInt());
             const QString text = pdfText(t.printed_);
             // The header of the first page and, below, of the last are looked for. arg() fills
             // both %1 marks of the second pattern, so a record of 5 pages needs "Page: 1/5" and
             // "Page: 5/5".
             EXPECT_TRUE(text.contains(QStringLiteral("Page: 1/%1").arg(before.pages)));
             EXPECT_TRUE(text.contains(QStringLiteral("Page: %1/%1").arg(before.pages)));
             EXPECT_EQ(after.shown, before.shown);
         }},
        {74, "the texts of the current record's pages on the clipboard",
         [](Fixture&) { QApplication::clipboard()->setText(QStringLiteral("before")); },
         [](Fixture&, const Seen& before, const Seen& after) {
             const QString text = QApplication::clipboard()->text();
             // The clipboard held "before" when the code was sent, so a code that copied nothing
             // fails here.
             EXPECT_TRUE(text.startsWith(QStringLiteral("Page: 1/%1").arg(before.pages)))
                 << text.toStdString();
             // One header per page: a record of 5 pages must give five, which catches a page left
             // out or copied twice.
             EXPECT_EQ(text.count(QStringLiteral("Page: ")), before.pages.toInt());
             EXPECT_EQ(after.shown, before.shown);
         }},
        {43, "the tagged thumbnail's page printed, the tag cleared",
         [](Fixture& t) {
             t.tagThumbnail(2);
             t.printed_ = t.printInto(QStringLiteral("code43"));
         },
         [](Fixture& t, const Seen& before, const Seen&) {
             ASSERT_GE(pdfPages(t.printed_), 1);
             EXPECT_TRUE(
                 pdfText(t.printed_, 1).contains(QStringLiteral("Page: 2/%1").arg(before.pages)));
             // tagThumbnail(1) adds a tag on page 1. If printing had left page 2 tagged the count
             // would be 2, so 1 shows the old tag was cleared.
             EXPECT_EQ(t.tagThumbnail(1).selectCount(), 1); // only the one tagged now
             // Takes the probe's tag off again, or code 75 would find page 1 tagged beside page 3.
             t.tagThumbnail(1).SetSelectList(0, 0);
         }},
        {75, "the tagged thumbnail's page text on the clipboard",
         [](Fixture& t) { t.tagThumbnail(3); },
         [](Fixture&, const Seen& before, const Seen&) {
             const QString text = QApplication::clipboard()->text();
             // Code 74 left text starting with "Page: 1/" on the clipboard, so that leftover can't
             // pass for this result.
             EXPECT_TRUE(text.startsWith(QStringLiteral("Page: 3/%1").arg(before.pages)))
                 << text.toStdString();
             EXPECT_EQ(text.count(QStringLiteral("Page: ")), 1);
         }},
        {52, "the hit list printed as a table",
         [](Fixture& t) {
             t.printed_ =
                 QString::fromStdString(t.dir_.path().string()) + QStringLiteral("/code52.pdf");
             // A local copy for the lambda to capture by value: the source is called later, when
             // the code prints, and must not depend on printed_ staying the same.
             const QString file = t.printed_;
             // The hit list table gets its printer from this source and not from a viewer's print
             // job, so printInto() would not redirect it.
             output::setHitlistPrinterSource([file] { return pdfPrinter(file, 100); });
         },
         [](Fixture& t, const Seen&, const Seen&) {
             ASSERT_GE(pdfPages(t.printed_), 1);
             EXPECT_TRUE(
                 pdfText(t.printed_, 1).contains(t.hitlist()->tgrdHitlist(0).ColumnCaption(1)));
         }},
        {25, "the page range the print dialog chose printed",
         [](Fixture& t) {
             // The menu's print dialog leaves the range chosen here.
             services::programState().PrintFromPage = 2;
             services::programState().PrintToPage = 3;
             t.printed_ = t.printInto(QStringLiteral("code25"));
         },
         [](Fixture& t, const Seen& before, const Seen&) {
             ASSERT_GE(pdfPages(t.printed_), 2);
             // The first sheet of the file must be page 2 of the record and the second page 3, so
             // both the start and the order of the range are checked.
             EXPECT_TRUE(
                 pdfText(t.printed_, 1).contains(QStringLiteral("Page: 2/%1").arg(before.pages)));
             EXPECT_TRUE(
                 pdfText(t.printed_, 2).contains(QStringLiteral("Page: 3/%1").arg(before.pages)));
         }},
        {51, "the page shown copied into the post-index folder",
         [](Fixture& t) {
             services::programState().UserLevel = 80;
             QDir().mkpath(t.archive_.folder + QStringLiteral("/POSTIDX"));
             // The count beforehand, held as text in printed_. Comparing with it, instead of
             // expecting one file, allows for files already in the folder.
             t.printed_ = QString::number(t.postIndexFiles().size());
         },
         [](Fixture& t, const Seen& before, const Seen& after) {
             EXPECT_EQ(t.postIndexFiles().size(), t.printed_.toInt() + 1);
             EXPECT_EQ(after.shown, before.shown);
             EXPECT_EQ(after.shownPage, before.shownPage);
         }},
        {26, "the buttons as last set, again",
         [](Fixture& t) { t.nextPageButton().setButtonEnabled(false); },
         [](Fixture&, const Seen&, const Seen& after) { EXPECT_TRUE(after.pageButtons); }},
        {33, "the page and record buttons off, the page position cleared", nothing,
         [](Fixture&, const Seen&, const Seen& after) {
             EXPECT_FALSE(after.pageButtons);
             EXPECT_EQ(after.shownPage, 0);
         }},
        {1, "the caption and the search window's fields again",
         [](Fixture& t) {
             // A title the program would not set itself, so finding the archive's name afterwards
             // proves it was written again.
             t.window("frm_Archiv")->setWindowTitle(QStringLiteral("something else"));
             services::iniAccess().WriteValue(QStringLiteral("Archive Settings"),
                                              QStringLiteral("Name Field0"),
                                              QStringLiteral("Client"), t.archiveIni());
         },
         [](Fixture& t, const Seen&, const Seen& after) {
             EXPECT_EQ(after.archiveTitle, t.store_.OpenArchiveName);
             EXPECT_EQ(
                 t.find<kvcontrols::KVLabel>(*t.window("frm_Search"), "TPLName_pnl0")->caption(),
                 QStringLiteral("Client"));
         }},
        {64, "the archive's configuration again",
         [](Fixture& t) {
             // Another name than the "Client" that code 1 wrote, so the label can't pass with the
             // value from that row.
             services::iniAccess().WriteValue(QStringLiteral("Archive Settings"),
                                              QStringLiteral("Name Field0"),
                                              QStringLiteral("Buyer"), t.archiveIni());
         },
         [](Fixture& t, const Seen&, const Seen&) {
             EXPECT_EQ(
                 t.find<kvcontrols::KVLabel>(*t.window("frm_Archiv"), "lblSearch_0")->caption(),
                 QStringLiteral("Buyer"));
         }},
        {19, "nothing once the window is active",
         [](Fixture& t) { t.frameOf(*t.window("frm_Search"))->hide(); },
         [](Fixture& t, const Seen& before, const Seen& after) {
             // Compares the whole snapshot, as for the codes without a handler. The search window
             // isn't part of Seen, hence the separate check that it stays hidden.
             EXPECT_EQ(after, before);
             EXPECT_FALSE(t.window("frm_Search")->isVisible());
         }},
        {15, "the hit list shown again",
         [](Fixture& t) {
             t.frameOf(*t.hitlist())->close(); // closing only hides it
             ASSERT_NE(t.hitlist(), nullptr);
         },
         [](Fixture&, const Seen& before, const Seen& after) {
             // Confirms the arrange step worked: without a hidden list to begin with, the next
             // check would pass whatever the code did.
             EXPECT_FALSE(before.hitlist);
             EXPECT_TRUE(after.hitlist);
         }},
        {18, "the hit list unloaded", nothing,
         [](Fixture& t, const Seen&, const Seen&) {
             EXPECT_EQ(t.hitlist(), nullptr);
             EXPECT_FALSE(services::programState().HitlistShown);
         }},
        {27, "the edit row saved into the record shown, which stays",
         [](Fixture& t) {
             services::programState().UserLevel = 80;
             t.click(*t.find<kvcontrols::KVButton>(*t.window("frm_Archiv"),
                                                   QStringLiteral("cmdCommand1_2")));
             t.find<kvcontrols::KVMaskedText>(*t.window("frm_Archiv"), "txtEdit_0")
                 ->setText(QStringLiteral("Saved by 27"));
         },
         [](Fixture& t, const Seen& before, const Seen& after) {
             // Read from the database by the Connect value of the record shown, not from the
             // window, where the typed text would appear even if nothing had been saved.
             dao::Recordset r = t.store_.ArchiveDatabase.OpenRecordset(
                 "SELECT Field1 FROM Search WHERE Connect = " + std::to_string(before.shown),
                 dao::RecordsetType::Snapshot);
             EXPECT_EQ(r.Value("Field1").toText(), "Saved by 27");
             EXPECT_EQ(after.shown, before.shown);
             EXPECT_EQ(after.shownPage, before.shownPage);
         }},
        {2, "the archive database closed", nothing,
         [](Fixture&, const Seen&, const Seen& after) { EXPECT_FALSE(after.databaseOpen); }},
        {3, "the archive database open again", nothing,
         [](Fixture&, const Seen&, const Seen& after) { EXPECT_TRUE(after.databaseOpen); }},
    };

    // Every code without a handler first, while everything is on the screen.
    std::set<int> handled;
    // Built from the table, so a row added there is taken out of the "does nothing" sweep by
    // itself.
    for (const CodeRow& row : table) {
        handled.insert(row.code);
    }
    // Taken once and compared after every unhandled code, so small changes can't add up unnoticed
    // over the sweep.
    const Seen start = seen();
    // Goes below zero and past 75, the highest code in the table, to cover values outside the
    // handled range as well.
    for (int code = -2; code <= 80; ++code) {
        if (handled.count(code) == 0) {
            archiveWindow().Action(static_cast<std::int16_t>(code));
            settle();
            EXPECT_EQ(seen(), start) << "code " << code;
            EXPECT_TRUE(messages_.isEmpty())
                << "code " << code << ": " << messages_.join(u'|').toStdString();
            // Keeps one code's message from being reported against the codes after it.
            messages_.clear();
        }
    }

    for (const CodeRow& row : table) {
        // Adds the code and its description to each failure inside the row, including those raised
        // in the lambdas.
        SCOPED_TRACE(testing::Message() << "code " << row.code << ": " << row.does);
        row.arrange(*this);
        // Lets events started by the arrange step finish before the snapshot; otherwise their late
        // effects would look like the code's.
        settle();
        const Seen before = seen();
        archiveWindow().Action(static_cast<std::int16_t>(row.code));
        settle();
        // seen() is evaluated before the check's body runs, so `after` doesn't include what a
        // check changes itself, such as the tags set for code 43.
        row.check(*this, before, seen());
        EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
        messages_.clear();
    }
}

} // namespace
} // namespace tvx::test
