// Printing and page texts as a user reaches them in the whole program: the
// print button on the page shown, on the selected records of the hit list
// and on the tagged thumbnails, File > Print image with the print dialog,
// File > Print hit list, and the page texts of records and thumbnails on
// the clipboard. The printouts go to PDF files that the poppler tools read
// back; one page of each kind is kept as a picture beside the screenshots.

#include "testsupport/PdfFiles.h"
#include "testsupport/ProgramWindowTest.h"

#include "search/HitList.h"

#include "commands/ArchiveCommand.h"
#include "commands/windows/ArchiveWindow.h"
#include "commands/windows/HitlistWindow.h"
#include "output/HitlistPrintout.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/main/frm_Main.h"

#include "controls/button/KVButton.h"
#include "imaging/include/KVFPic.h"
#include "imaging/include/KVPrintJob.h"
#include "imaging/include/KVView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>

namespace tvx::test {
namespace {

using commands::ArchiveCommand;
using kvscan::controls::PrintJob;

class PrintingTest : public ProgramWindowTest {
  protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        out_ = QString::fromStdString(dir_.path().string()) + QStringLiteral("/printed");
        QDir().mkpath(out_);
    }
    void TearDown() override {
        PrintJob::setViewerJobSetup(nullptr);
        output::setHitlistPrinterSource(nullptr);
        ProgramWindowTest::TearDown();
    }

    // The program with the demo archive open and every record in the hit
    // list, the first one shown; the print settings all on.
    void startWithHitList() {
        startProgram();
        openDemoArchive();
        menu(QStringLiteral("men_search_index"));
        QWidget* search = window(QStringLiteral("frm_Search"));
        ASSERT_NE(search, nullptr);
        click(*find<QPushButton>(*search, QStringLiteral("OK_CMD")));
        hitlist_ = window(QStringLiteral("frm_Hitlist"));
        ASSERT_NE(hitlist_, nullptr);
        grid_ = find<QAbstractItemView>(*hitlist_, QStringLiteral("tgrdHitlist0"));
        ASSERT_NE(grid_, nullptr);
        services::ProgramSettings& settings = services::programState().Settings;
        settings.StampPages = true;
        settings.PrintIndexinfo = true;
        settings.PrintTextAnnotations = true;
        settings.ExactPrint = false;
        settings.IgnoreFrontBack = false;
    }

    // The viewers' print jobs write PDF files at 100 dpi; printTo names the
    // next one.
    void printIntoFiles(int duplex = 1) {
        PrintJob::setViewerJobSetup([this, duplex](PrintJob& job) {
            jobs_.push_back(&job);
            makePdfPrinter(*job.dialogPrinter(), next_, 100);
            job.setPdfDuplex(duplex);
        });
    }
    QString printTo(const QString& name) {
        next_ = out_ + u'/' + name + QStringLiteral(".pdf");
        QFile::remove(next_);
        for (PrintJob* job : jobs_) {
            job->dialogPrinter()->setOutputFileName(next_);
        }
        return next_;
    }
    // Page `page` of a printout as a picture kept with the screenshots.
    void keepPage(const QString& pdf, int page, const QString& name) {
        const QString folder = QStringLiteral(TVX_BINARY_DIR "/screenshots/program");
        QDir().mkpath(folder);
        EXPECT_FALSE(renderPdfPage(pdf, page, folder + u'/' + name, 60).isNull())
            << name.toStdString();
    }

    void makeActive(QWidget& window) {
        QMdiSubWindow* frame = frameOf(window);
        ASSERT_NE(frame, nullptr);
        frame->mdiArea()->setActiveSubWindow(frame);
        settle();
    }
    void pressPrintButton() { click(main().cmd1(3)); }
    commands::ArchiveWindow& archive() {
        return *dynamic_cast<commands::ArchiveWindow*>(window(QStringLiteral("FRM_ARCHIV")));
    }
    commands::HitlistWindow& hitlistWindow() {
        return *dynamic_cast<commands::HitlistWindow*>(hitlist_);
    }
    // Moves the hit list to the first record with at least `pages` pages.
    int goToRecordWith(int pages) {
        search::HitList& list = hitlistWindow().hitList();
        search::HitList::Step step = list.first();
        while (step != search::HitList::Step::AtEnd && list.field("Pages").toLong() < pages) {
            step = list.next();
        }
        settle();
        return step == search::HitList::Step::AtEnd
                   ? 0
                   : static_cast<int>(list.field("Pages").toLong());
    }
    // Clicks hit-list row `row` (from 0), with Ctrl to add it to the selection.
    void clickRow(int row, Qt::KeyboardModifiers modifiers) {
        const QRect cell = grid_->visualRect(grid_->model()->index(row, 1));
        QTest::mouseClick(grid_->viewport(), Qt::LeftButton, modifiers, cell.center());
        settle();
    }

    // Hands the next modal window, a print dialog, to `act`.
    static void onPrintDialog(bool& offered, std::function<void(QPrintDialog&)> act) {
        offered = false;
        QTimer::singleShot(0, [&offered, act = std::move(act)] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr) << "no print dialog";
            offered = true;
            act(*dialog);
        });
    }
    // "Print to File (PDF)" into `file`.
    static void toFile(QPrintDialog& dialog, const QString& file) {
        auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
        ASSERT_NE(printers, nullptr);
        const int toFile = printers->findText(QStringLiteral("Print to File (PDF)"));
        ASSERT_GE(toFile, 0);
        printers->setCurrentIndex(toFile);
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
        ASSERT_NE(name, nullptr);
        name->setText(file);
    }
    static void ok(QPrintDialog& dialog) {
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }
    // OK, the question whether to replace the file answered No, and the
    // dialog cancelled.
    static void refuseReplacing(QPrintDialog& dialog, bool& asked) {
        QTimer::singleShot(0, [&asked, &dialog] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked = true;
                box->button(QMessageBox::No)->click();
            }
            QTimer::singleShot(0, [&dialog] { dialog.reject(); });
        });
        ok(dialog);
    }
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray readFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString out_;
    QString next_;
    std::vector<PrintJob*> jobs_;
    QWidget* hitlist_ = nullptr;
    QAbstractItemView* grid_ = nullptr;
};

TEST_F(PrintingTest, ThePrintButtonPrintsThePageShownWithItsHeader) {
    startWithHitList();
    printIntoFiles();
    const QString file = printTo(QStringLiteral("shown-page"));
    QWidget* image = window(QStringLiteral("frm_Image"));
    ASSERT_NE(image, nullptr);
    makeActive(*image);
    search::HitListSource& source = hitlistWindow().hitList().data(0);
    const QString customer = QString::fromStdString(source.Field("Field1").toText());
    const QString caption = hitlistWindow().tgrdHitlist(0).ColumnCaption(1);
    const bool memo = !source.Field("Memo").isNull();
    pressPrintButton();
    EXPECT_FALSE(services::programState().PrintBusy);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
    ASSERT_EQ(pdfPages(file), memo ? 2 : 1);
    const QString text = pdfText(file, 1);
    EXPECT_TRUE(text.contains(caption + QStringLiteral(": ") + customer)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("User: "))) << text.toStdString();
    keepPage(file, 1, QStringLiteral("print-shown-page"));
}

// File > Print image: the print dialog with "Print to File (PDF)" and pages
// 1 to 3, confirmed, makes the PDF file of those pages.
TEST_F(PrintingTest, PrintImageMakesAPdfFileOfThePagesChosenInTheDialog) {
    startWithHitList();
    ASSERT_GE(goToRecordWith(4), 4);
    const bool memo = !hitlistWindow().hitList().data(0).Field("Memo").isNull();
    const QString file = out_ + QStringLiteral("/dialog.pdf");
    bool answered = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "File > Print image showed no print dialog";
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        ASSERT_NE(printers, nullptr);
        const int toFile = printers->findText(QStringLiteral("Print to File (PDF)"));
        ASSERT_GE(toFile, 0);
        printers->setCurrentIndex(toFile);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        ASSERT_NE(name, nullptr);
        name->setText(file);
        auto* range = dialog->findChild<QRadioButton*>(QStringLiteral("printRange"));
        ASSERT_NE(range, nullptr);
        range->setChecked(true);
        dialog->findChild<QSpinBox*>(QStringLiteral("from"))->setValue(1);
        dialog->findChild<QSpinBox*>(QStringLiteral("to"))->setValue(3);
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        answered = true;
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    menu(QStringLiteral("men_file_print_image"));
    ASSERT_TRUE(answered);
    EXPECT_FALSE(services::programState().PrintBusy);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
    ASSERT_EQ(pdfPages(file), memo ? 4 : 3);
    EXPECT_TRUE(pdfText(file, 1).contains(QStringLiteral("Page: 1/")));
    EXPECT_TRUE(pdfText(file, 3).contains(QStringLiteral("Page: 3/")));
    keepPage(file, 2, QStringLiteral("print-page-range"));
}

// The print button on the hit list prints every page of the selected
// records, aligned for a duplex printer and padded to an even count; their
// texts go to the clipboard with command 74, and the print left the
// clipboard alone.
TEST_F(PrintingTest, SelectedRecordsPrintAndCopyTheirPages) {
    startWithHitList();
    printIntoFiles(2);
    clickRow(1, Qt::ControlModifier); // rows are selected on purpose
    clickRow(2, Qt::ControlModifier);
    commands::HitListGrid& grid = hitlistWindow().tgrdHitlist(0);
    ASSERT_EQ(grid.SelBookmarksCount(), 2);
    search::HitListSource& source = hitlistWindow().hitList().data(0);
    int pages = 0;
    int memos = 0;
    for (int i = 0; i < 2; ++i) {
        source.SetBookmark(grid.SelBookmark(i));
        pages += static_cast<int>(source.Field("Pages").toLong());
        memos += source.Field("Memo").isNull() ? 0 : 1;
    }
    QApplication::clipboard()->setText(QStringLiteral("the user's own clipboard"));
    makeActive(*hitlist_);
    const QString file = printTo(QStringLiteral("selected-records"));
    pressPrintButton();
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("the user's own clipboard"));
    EXPECT_EQ(grid.SelBookmarksCount(), 0);
    const int printed = pdfPages(file);
    // Demo pages alternate front and back: no empty page is needed between
    // them, but a record that ends on a front side leaves the back empty
    // before the next front; the job is padded to an even count.
    EXPECT_GE(printed, pages + (memos > 0 ? 1 : 0));
    EXPECT_EQ(printed % 2, 0);
    EXPECT_TRUE(pdfText(file).contains(QStringLiteral("Page: 1/")));
    keepPage(file, 1, QStringLiteral("print-selected-records"));

    clickRow(1, Qt::ControlModifier); // rows are selected on purpose
    clickRow(2, Qt::ControlModifier);
    archive().Action(ArchiveCommand::CopySelectedRecordsText);
    const QString text = QApplication::clipboard()->text();
    EXPECT_EQ(text.count(QStringLiteral("Page: 1/")), 2) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("\r\nPage 1 of ")), 2) << text.toStdString();
}

// Tagged thumbnails: the print button on the thumbnail window prints those
// pages, command 75 copies their texts; the tags are cleared afterwards.
TEST_F(PrintingTest, TaggedThumbnailsPrintAndCopyTheirPages) {
    startWithHitList();
    const int count = goToRecordWith(4);
    ASSERT_GE(count, 4);
    menu(QStringLiteral("men_display_show_zavoduvs"));
    QWidget* thumbnails = window(QStringLiteral("frm_MiniPics"));
    ASSERT_NE(thumbnails, nullptr);
    auto* list = find<kvscan::controls::KVFPic>(*thumbnails, QStringLiteral("KVFPic1"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->listCount(), count);
    printIntoFiles();
    const QString file = printTo(QStringLiteral("tagged-thumbnails"));
    list->SetSelectList(1, 1);
    list->SetSelectList(3, 1);
    makeActive(*thumbnails);
    pressPrintButton();
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
    EXPECT_EQ(list->selectCount(), 0);
    const bool memo = !hitlistWindow().hitList().data(0).Field("Memo").isNull();
    ASSERT_EQ(pdfPages(file), memo ? 3 : 2);
    EXPECT_TRUE(pdfText(file, 1).contains(QStringLiteral("Page: 2/%1").arg(count)));
    EXPECT_TRUE(pdfText(file, 2).contains(QStringLiteral("Page: 4/%1").arg(count)));
    keepPage(file, 1, QStringLiteral("print-tagged-thumbnails"));

    list->SetSelectList(2, 1);
    archive().Action(ArchiveCommand::CopyTaggedThumbnailsText);
    const QString text = QApplication::clipboard()->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Page: 3/%1\r\nPage 3 of %1").arg(count)))
        << text.toStdString();
    EXPECT_EQ(list->selectCount(), 0);
}

TEST_F(PrintingTest, PrintHitListPrintsTheHitListAsATable) {
    startWithHitList();
    const QString file = out_ + QStringLiteral("/hitlist.pdf");
    output::setHitlistPrinterSource([file] { return pdfPrinter(file, 100); });
    menu(QStringLiteral("men_file_print_hitlist"));
    EXPECT_FALSE(services::programState().PrintBusy);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
    ASSERT_GE(pdfPages(file), 1);
    const QString text = pdfText(file, 1);
    EXPECT_TRUE(text.contains(hitlistWindow().tgrdHitlist(0).ColumnCaption(1)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("#1")));
    keepPage(file, 1, QStringLiteral("print-hitlist"));
}

// Without a printer the page prints say so from the text table, and the
// print button is free again; the hit list's printout offers the print
// dialog, whose "Print to File (PDF)" makes the file.
TEST_F(PrintingTest, WithoutAPrinterThePagesSayWhyAndTheHitListOffersAFile) {
    if (!QPrinterInfo::defaultPrinter().isNull()) {
        GTEST_SKIP() << "this machine has a printer";
    }
    startWithHitList();
    makeActive(*window(QStringLiteral("frm_Image")));
    pressPrintButton();
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_EQ(messages_[0], services::Get_Text(173)); // "No printer is installed."
    EXPECT_FALSE(services::programState().PrintBusy);

    const QString file = out_ + QStringLiteral("/hitlist-without-printer.pdf");
    bool offered = false;
    onPrintDialog(offered, [&](QPrintDialog& dialog) {
        toFile(dialog, file);
        ok(dialog);
    });
    menu(QStringLiteral("men_file_print_hitlist"));
    EXPECT_TRUE(offered) << "the hit list's printout offered no print dialog";
    EXPECT_EQ(messages_.size(), 1) << messages_.join(u'|').toStdString();
    EXPECT_FALSE(services::programState().PrintBusy);
    ASSERT_GE(pdfPages(file), 1);
    EXPECT_TRUE(pdfText(file, 1).contains(hitlistWindow().tgrdHitlist(0).ColumnCaption(1)));

    // The file there now is not replaced without asking: answered No, then
    // the dialog cancelled, the file keeps what it holds.
    writeFile(file, "the user's own file");
    bool asked = false;
    onPrintDialog(offered, [&](QPrintDialog& dialog) {
        toFile(dialog, file);
        refuseReplacing(dialog, asked);
    });
    menu(QStringLiteral("men_file_print_hitlist"));
    EXPECT_TRUE(asked) << "the print dialog replaced the file without asking";
    EXPECT_EQ(readFile(file), QByteArray("the user's own file"));
    EXPECT_EQ(messages_.size(), 1) << messages_.join(u'|').toStdString();
}

// A print to a file chosen in File > Print image does not stick: the print
// button shows the dialog again for the file that is there now, which asks
// before replacing it. Answered Yes, the page is printed into it; answered
// No, the file keeps what it holds.
TEST_F(PrintingTest, APrintToFileNeverReplacesAFileWithoutAsking) {
    startWithHitList();
    const QString file = out_ + QStringLiteral("/chosen.pdf");
    bool offered = false;
    onPrintDialog(offered, [&](QPrintDialog& dialog) {
        toFile(dialog, file);
        ok(dialog);
    });
    menu(QStringLiteral("men_file_print_image"));
    ASSERT_TRUE(offered);
    ASSERT_GE(pdfPages(file), 1);
    writeFile(file, "the user's own file");

    makeActive(*window(QStringLiteral("frm_Image")));
    offered = false;
    bool asked = false;
    onPrintDialog(offered, [&](QPrintDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), file); // the file chosen before
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked = true;
                box->button(QMessageBox::Yes)->click();
            }
        });
        ok(dialog);
    });
    pressPrintButton();
    EXPECT_TRUE(offered) << "the print button wrote into the file chosen before";
    EXPECT_TRUE(asked);
    EXPECT_GE(pdfPages(file), 1);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();

    // Once more: answered No, and the dialog cancelled.
    writeFile(file, "the user's own file");
    offered = false;
    asked = false;
    onPrintDialog(offered, [&](QPrintDialog& dialog) { refuseReplacing(dialog, asked); });
    pressPrintButton();
    EXPECT_TRUE(offered);
    EXPECT_TRUE(asked);
    EXPECT_EQ(readFile(file), QByteArray("the user's own file"));
    EXPECT_FALSE(services::programState().PrintBusy);
}

} // namespace
} // namespace tvx::test
