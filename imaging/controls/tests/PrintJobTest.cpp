// Print jobs into PDF files at a fixed resolution, checked with pdfinfo and
// rendered back with pdftoppm; the passthrough stream captured and its
// Group 4 pages decoded with libtiff.

#include "imaging/controls/ViewerPrintJobs.h"
#include "imaging/controls/tests/WidgetTestSetup.h"
#include "imaging/include/KVPrintJob.h"
#include "imaging/include/KVView.h"
#include "imaging/include/kvscan.h"
#include "testsupport/TempDir.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <filesystem>
#include <sys/stat.h>

namespace tvx::kvscan::controls {
namespace {

using tvx::test::TempDir;

// 8 x 11 inches at 600 dpi without margins: 4,800 x 6,600 printer pixels.
constexpr int kDpi = 600;
constexpr int kPageW = 4800;
constexpr int kPageH = 6600;
// pdftoppm renders at a tenth of the printer's resolution.
constexpr int kRender = 60;

// Returns standard output only. A program that cannot be started gives an empty string, which
// pdfPages turns into -1 and pdfField into an empty field.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const std::filesystem::path& pdf) {
    const QString info = run(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf.string())});
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    // -1 keeps a missing or unreadable PDF apart from a page count.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The field name goes into the pattern as it stands, so characters with a meaning in regular
// expressions would act as such. The value runs to the end of its line.
QString pdfField(const std::filesystem::path& pdf, const QString& field) {
    const QString info = run(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf.string())});
    const auto m = QRegularExpression(field + QStringLiteral(":\\s+([^\\n]*)")).match(info);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// Page `page` (from 1) rendered in grey at kRender dpi.
QImage renderPage(const std::filesystem::path& pdf, int page) {
    // The picture is written beside the PDF under one fixed name, so a later page of the same PDF
    // overwrites it; the image is loaded before returning. With -singlefile pdftoppm adds no page
    // number to the name.
    const QString out = QString::fromStdString(pdf.string()) + QStringLiteral("-render");
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(kRender), QStringLiteral("-gray"),
         QStringLiteral("-png"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
         QString::number(page), QStringLiteral("-singlefile"), QString::fromStdString(pdf.string()),
         out});
    return QImage(out + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

// The black area of a rendered page: its bounding box.
QRect blackBox(const QImage& page, int threshold = 100) {
    // Starts as a null rectangle, which a union ignores, so the first dark pixel sets the box. A
    // page without dark pixels returns it null, and isEmpty is then true.
    QRect box;
    for (int y = 0; y < page.height(); ++y) {
        const uchar* row = page.constScanLine(y);
        for (int x = 0; x < page.width(); ++x) {
            if (row[x] < threshold) {
                // One pixel counts as width 1, so dark columns 0 to 329 give a width of 330.
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// A bilevel slot, black where `black` says.
int16_t bilevelSlot(int width, int height, int dpi, const std::function<bool(int, int)>& black) {
    const int16_t slot = KVCreateImage(nullptr, width, height, dpi, dpi, nullptr, 0);
    void* pixels = nullptr;
    const void* info = nullptr;
    KVRecLockImgPtr(slot, &pixels, &info);
    const auto* record = static_cast<const uint8_t*>(info);
    // The row length in bytes is a 16-bit little-endian value at offset 16 of the record.
    const uint32_t stride = record[16] | record[17] << 8;
    auto* bottom = static_cast<uint8_t*>(pixels);
    for (int y = 0; y < height; ++y) {
        // Rows are stored from the bottom up: the top row, y = 0, is the last one in memory,
        // height - 1 rows from the start.
        uint8_t* row = bottom + static_cast<std::size_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            if (black(x, y)) {
                // The leftmost pixel is the highest bit, and a set bit is black: x = 10 is bit
                // 0x20 of byte 1.
                row[x / 8] = static_cast<uint8_t>(row[x / 8] | (0x80 >> (x % 8)));
            }
        }
    }
    // The pixel pointer is used only between lock and unlock.
    KVRecUnlockImgPtr(slot);
    return slot;
}

int16_t blackSlot(int width, int height, int dpi = 200) {
    return bilevelSlot(width, height, dpi, [](int, int) { return true; });
}

// Tests hand their slots to keep and build their print jobs as locals, so the jobs are gone by the
// time TearDown unloads the images.
class PrintJobTest : public ::testing::Test {
  protected:
    void SetUp() override { test::prepareWidgetTests(); }
    void TearDown() override {
        for (int16_t s : slots_) {
            KVUnloadImage(s);
        }
    }
    // Returns the slot it was given, so that creating, registering and printing an image fit into
    // one expression. A slot not passed through here is not unloaded by the fixture.
    int16_t keep(int16_t slot) {
        slots_.push_back(slot);
        return slot;
    }
    // A job that prints into `name`.pdf of the test's folder.
    std::filesystem::path pdfJob(PrintJob& job, const std::string& name) {
        const auto file = dir_ / (name + ".pdf");
        // The printer is set up before the job starts, since QPrinter does not take a new
        // resolution or file name once printing has begun.
        QPrinter* p = job.dialogPrinter();
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(QString::fromStdString(file.string()));
        p->setResolution(kDpi);
        p->setPageSize(QPageSize(QSizeF(8 * 25.4, 11 * 25.4), QPageSize::Millimeter));
        p->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        return file;
    }
    TempDir dir_{"tvx-print"};
    std::vector<int16_t> slots_;
};

// The fit scale is the smaller of 4,800 / 500 = 9.6 and 6,600 / 1,000 = 6.6, so the image becomes
// 3,300 x 6,600 printer pixels, 330 x 660 as rendered. It starts at the left edge and is not
// centred.
TEST_F(PrintJobTest, FitModePrintsAtTheLeftEdgeFilledToTheHeight) {
    PrintJob job;
    const auto pdf = pdfJob(job, "fit");
    ASSERT_EQ(job.startDoc(), 1);
    EXPECT_EQ(job.printImagePage(keep(blackSlot(500, 1000))), 1);
    // Wider than high on portrait paper: turned for printing, 3,300 x 6,600 as well.
    EXPECT_EQ(job.printImagePage(keep(blackSlot(1000, 500))), 1);
    EXPECT_EQ(job.pagesPrinted(), 2);
    ASSERT_EQ(job.endDoc(), 1);

    EXPECT_EQ(pdfPages(pdf), 2);
    // 8 and 11 inches at 72 points each.
    EXPECT_EQ(pdfField(pdf, QStringLiteral("Page size")), QStringLiteral("576 x 792 pts"));
    for (int page = 1; page <= 2; ++page) {
        const QImage shot = renderPage(pdf, page);
        ASSERT_EQ(shot.size(), QSize(kPageW / 10, kPageH / 10));
        const QRect box = blackBox(shot);
        EXPECT_EQ(box.left(), 0) << page;
        EXPECT_EQ(box.top(), 0) << page;
        EXPECT_NEAR(box.width(), 330, 1) << page;
        EXPECT_NEAR(box.height(), 660, 1) << page;
    }
    // The slot is back at its orientation: printing it again gives the same.
    int16_t wide = slots_.back();
    PrintJob again;
    const auto pdf2 = pdfJob(again, "fit-again");
    // No startDoc before it: printing a page starts the job when none is running.
    EXPECT_EQ(again.printImagePage(wide), 1);
    again.endDoc();
    EXPECT_NEAR(blackBox(renderPage(pdf2, 1)).width(), 330, 1);
}

// In mode 1 an image pixel covers 600 / dpi printer pixels. A scale factor or override of 0 means
// that it is not set.
TEST_F(PrintJobTest, TrueSizeFollowsTheResolutionRules) {
    struct Case {
        const char* what;
        int slotDpi;
        int scale;
        int overrideX;
        int expectedWidth; // rendered pixels (a tenth of printer pixels)
        int expectedHeight;
    };
    // Sizes are for 400 x 200 pixels: at 200 dpi, 400 * 3 = 1,200 printer pixels or 120 rendered.
    // An override of 300 gives 2 printer pixels each, so 80. Counted as 90 dpi, 400 * 600 / 90 =
    // 2,667, so 267.
    const Case cases[] = {
        {"200 dpi on 600: 3 printer pixels a pixel", 200, 0, 0, 120, 60},
        {"scale factor 200 doubles", 200, 200, 0, 240, 120},
        {"scale factor 50 halves", 200, 50, 0, 60, 30},
        {"horizontal override alone, vertical follows", 200, 0, 300, 80, 40},
        {"a stored resolution of 0 counts as 90", 0, 0, 0, 267, 133},
        {"override with a stored 0", 0, 0, 300, 80, 40},
    };
    for (const Case& c : cases) {
        PrintJob job;
        const auto pdf = pdfJob(job, "true");
        job.settings().mode = 1;
        job.settings().dpiScaleFactor = c.scale;
        job.settings().dpiXOverride = c.overrideX;
        // 400 x 200 is turned on portrait paper: print 200 x 400 instead.
        EXPECT_EQ(job.printImagePage(keep(blackSlot(200, 400, c.slotDpi))), 1) << c.what;
        job.endDoc();
        const QRect box = blackBox(renderPage(pdf, 1));
        EXPECT_EQ(box.topLeft(), QPoint(0, 0)) << c.what;
        // Width and height are swapped against the table, because the printed slot is the upright
        // 200 x 400.
        EXPECT_NEAR(box.width(), c.expectedHeight, 1) << c.what;
        EXPECT_NEAR(box.height(), c.expectedWidth, 1) << c.what;
    }
}

TEST_F(PrintJobTest, TrueSizeCutsAWideImageSymmetrically) {
    // 1,000 columns at 50 dpi on 8 inches: 400 columns kept from the middle.
    // Columns 0..299 white, 300..699 black, 700..999 white: all black printed.
    PrintJob job;
    const auto pdf = pdfJob(job, "cut");
    // At 50 dpi a column takes 12 printer pixels, so 4,800 / 12 = 400 columns fit and 300 are cut
    // on each side. The 1,200 rows keep the image higher than wide, so it is not turned.
    job.settings().mode = 1;
    const int16_t slot =
        keep(bilevelSlot(1000, 1200, 50, [](int x, int) { return x >= 300 && x < 700; }));
    EXPECT_EQ(job.printImagePage(slot), 1);
    job.endDoc();
    const QRect box = blackBox(renderPage(pdf, 1));
    // Black from the left edge across all 480 rendered columns; a cut from one side only would
    // leave white columns in the print.
    EXPECT_EQ(box.left(), 0);
    EXPECT_NEAR(box.width(), 480, 1);
}

// The image is fitted below the band, so its top edge shows how high the band is: 5.5 mm for one
// line and more for two.
TEST_F(PrintJobTest, HeaderBandSitsAboveTheImage) {
    for (const bool twoLines : {false, true}) {
        PrintJob job;
        const auto pdf = pdfJob(job, twoLines ? "header2" : "header1");
        // 480 x 660 has the proportions of the paper, so without a header it fills the page from
        // the top.
        const int16_t slot = keep(blackSlot(480, 660));
        const char* header =
            twoLines ? "Archive 7 page 1\r\nsecond line of the header" : "Archive 7 page 1";
        ASSERT_EQ(KVSetPrintParameter(slot, header, "", 0, 0), 1);
        ASSERT_EQ(job.printImagePage(slot), 1);
        job.endDoc();
        const QImage page = renderPage(pdf, 1);
        page.save(QString::fromStdString((dir_ / "header.png").string()));
        if (twoLines) {
            page.save(QStringLiteral(TVX_BINARY_DIR "/tests/print-header.png"));
        }
        // The image's top edge: the first row black across its middle.
        int top = 0;
        // Goes down column 100, which lies in the image but to the left of the centred text; text
        // reaching that column would be taken for the image's edge.
        while (top < page.height() && page.pixelColor(100, top).value() > 100) {
            ++top;
        }
        // 5.5 mm at 600 dpi: 600 * 55 / 254 in whole numbers is 129, or 12 rendered rows.
        const int band = kDpi * 55 / 254; // 129 printer pixels
        if (twoLines) {
            // The second line must push the image down by more than 3 rendered rows beyond the
            // one-line band.
            EXPECT_GT(top, band / 10 + 3);
        } else {
            EXPECT_NEAR(top, band / 10, 1);
        }
        // Text in the band, centred.
        const QRect text = blackBox(page.copy(0, 0, page.width(), band / 10));
        EXPECT_FALSE(text.isEmpty());
        EXPECT_NEAR(text.center().x(), page.width() / 2, 40);
        // The header is used up by the page that printed it.
        PrintJob next;
        const auto pdf2 = pdfJob(next, "header-again");
        next.printImagePage(slot);
        next.endDoc();
        EXPECT_NEAR(blackBox(renderPage(pdf2, 1)).top(), 0, 1);
    }
}

// The trailer takes a page of its own after the last image, and with duplex an odd number of pages
// is filled up to an even one, the trailer being counted first.
TEST_F(PrintJobTest, TrailerAndDuplexPaddingAtTheEnd) {
    struct Case {
        int images;
        bool duplex;
        bool trailer;
        int pages;
    };
    const Case cases[] = {
        {2, true, true, 4},  // 2 + trailer = 3, padded to 4
        {3, true, true, 4},  // 3 + trailer = 4
        {3, true, false, 4}, // 3, padded
        {2, false, true, 3},
    };
    for (const Case& c : cases) {
        PrintJob job;
        const auto pdf = pdfJob(job, "trailer");
        for (int i = 0; i < c.images; ++i) {
            const int16_t slot = keep(blackSlot(100, 140));
            // Only the first image carries the trailer text, yet it is printed once, after the
            // last image. The duplex flag is set on each image.
            KVSetPrintParameter(slot, "", i == 0 && c.trailer ? "End of the hit list" : "", 0,
                                c.duplex ? 1 : 0);
            ASSERT_EQ(job.printImagePage(slot), 1);
        }
        job.endDoc();
        EXPECT_EQ(pdfPages(pdf), c.pages) << c.images << c.duplex << c.trailer;
        if (c.trailer) {
            // Page images + 1 is the one right after the images, so the trailer is found before
            // any padding page. The final "-" sends the text to standard output, where run picks
            // it up.
            const QString text = run(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-f"), QString::number(c.images + 1),
                                      QStringLiteral("-l"), QString::number(c.images + 1),
                                      QString::fromStdString(pdf.string()), QStringLiteral("-")});
            EXPECT_TRUE(text.contains(QStringLiteral("End of the hit list"))) << text.toStdString();
        }
    }
}

TEST_F(PrintJobTest, NotePageListsTheNotesInBlockOrder) {
    // An annotation block: three notes and a black box.
    QByteArray block("\0\0ANNO\x01\0\0\0", 10);
    const char* notes[] = {"First note", "Second note", "Third note"};
    // Appends one entry: a 12-byte header with size, kind and four coordinates as 16-bit
    // little-endian values, then the data. "First note" with its closing zero gives 12 + 11 = 23.
    // Only the size needs its high byte set; the other values fit in the low one.
    auto entry = [&](uint16_t kind, const QByteArray& data) {
        QByteArray e(12, '\0');
        const int size = 12 + static_cast<int>(data.size());
        e[0] = static_cast<char>(size & 0xFF);
        e[1] = static_cast<char>(size >> 8);
        e[2] = static_cast<char>(kind);
        e[4] = 10;
        e[6] = 10;
        e[8] = 50;
        e[10] = 50;
        block += e + data;
    };
    entry(6, QByteArray(notes[0]) + '\0');
    entry(3, QByteArray());
    entry(6, QByteArray(notes[1]) + '\0');
    entry(6, QByteArray(notes[2]) + '\0');
    // Length and count can be filled in only after the last entry: 10 + 23 + 12 + 24 + 23 = 92
    // bytes in 4 entries, the black box included.
    block[0] = static_cast<char>(block.size() & 0xFF);
    block[1] = static_cast<char>(block.size() >> 8);
    block[8] = 4;
    const int16_t slot = keep(blackSlot(200, 300));
    ASSERT_EQ(KVSetAnnotations(slot, block.constData()), 1);
    // The fourth argument asks for the page of notes, so one image gives two pages.
    ASSERT_EQ(KVSetPrintParameter(slot, "", "", 1, 0), 1);

    PrintJob job;
    const auto pdf = pdfJob(job, "notes");
    ASSERT_EQ(job.printImagePage(slot), 1);
    job.endDoc();
    EXPECT_EQ(pdfPages(pdf), 2);
    const QString text =
        run(QStringLiteral("pdftotext"),
            {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2"),
             QString::fromStdString(pdf.string()), QStringLiteral("-")});
    // indexOf gives -1 for a text that is not there, so a missing second or third note fails the
    // order checks as well.
    const qsizetype a = text.indexOf(QLatin1String(notes[0]));
    const qsizetype b = text.indexOf(QLatin1String(notes[1]));
    const qsizetype c = text.indexOf(QLatin1String(notes[2]));
    EXPECT_GE(a, 0);
    EXPECT_GT(b, a);
    EXPECT_GT(c, b);
}

TEST_F(PrintJobTest, EmptyAndMeasuringGridPages) {
    PrintJob job;
    const auto pdf = pdfJob(job, "grid");
    EXPECT_EQ(job.printBlankPage(), 1); // starts the job itself
    EXPECT_EQ(job.printMeasureGrid(), 1);
    job.endDoc();
    EXPECT_EQ(pdfPages(pdf), 2);
    // The empty page is not entirely blank: something darker than white is printed in its top left
    // corner.
    EXPECT_LT(renderPage(pdf, 1).pixelColor(0, 0).value(), 255);
    // Lines every 100 mm: at 0 and 236 rendered pixels (2,362 printer pixels).
    const QImage grid = renderPage(pdf, 2);
    grid.save(QStringLiteral(TVX_BINARY_DIR "/tests/print-grid.png"));
    // 100 mm are 600 * 100 / 25.4 = 2,362 printer pixels. The probes hit the first vertical line,
    // a white spot between lines, and the horizontal lines at 100 and 200 mm.
    EXPECT_LT(grid.pixelColor(236, 300).value(), 200);
    EXPECT_EQ(grid.pixelColor(100, 300).value(), 255);
    EXPECT_LT(grid.pixelColor(300, 236).value(), 200);
    EXPECT_LT(grid.pixelColor(300, 472).value(), 200);
}

// The title belongs to the process and not to a job, so it is set before the job exists. The PDF
// shows that it is cut to 31 characters.
TEST_F(PrintJobTest, TitleAndTheEndOfAViewerWithAJobRunning) {
    KVSetPrintTitle("A title of forty characters for the job..");
    std::filesystem::path pdf;
    {
        PrintJob job;
        pdf = pdfJob(job, "title");
        ASSERT_EQ(job.printImagePage(keep(blackSlot(100, 100))), 1);
        ASSERT_EQ(job.printImagePage(keep(blackSlot(100, 100))), 1);
        EXPECT_TRUE(job.running());
        // The viewer goes away here without EndDoc.
    }
    // Cleared, or later tests in this process would print under the same title. The PDF is read
    // only now, after the job's destructor has finished the file.
    KVSetPrintTitle("");
    EXPECT_EQ(pdfPages(pdf), 2);
    EXPECT_EQ(pdfField(pdf, QStringLiteral("Title")),
              QStringLiteral("A title of forty characters for"));
}

// A slot number that names no image gives -11, an unusable area -3 and an unknown printer -302.
// None of these leaves a job running, and endDoc without a job still returns 1.
TEST_F(PrintJobTest, ErrorsOfThePrintMembers) {
    PrintJob job;
    pdfJob(job, "errors");
    EXPECT_EQ(job.printImagePage(0), -11);
    EXPECT_EQ(job.printImagePage(33), -11);
    EXPECT_EQ(job.printImagePage(30), -11); // not in use
    const int16_t slot = keep(blackSlot(100, 100));
    // The first area has no width, from 10 to 10; the second reaches to 500 on an image 100 wide.
    EXPECT_EQ(job.printImageArea(slot, 10, 10, 10, 50), -3);
    EXPECT_EQ(job.printImageArea(slot, 10, 10, 500, 50), -3);
    job.settings().device = QStringLiteral("No such printer here");
    EXPECT_EQ(job.startDoc(), -302);
    EXPECT_FALSE(job.running());
    EXPECT_EQ(job.endDoc(), 1);
    EXPECT_EQ(KVSetPrintParameter(31, "x", "", 0, 0), -11);
}

// ---- Passthrough ---------------------------------------------------------------

struct TiffPage {
    // The zeros remain when the file cannot be opened, so a failed decode shows as a page without
    // size.
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t compression = 0;
    // From the top down, 8 pixels to a byte with the leftmost in the highest bit, 1 being black.
    std::vector<std::vector<uint8_t>> rows;
};

TiffPage decodeTiff(const std::filesystem::path& file) {
    TiffPage page;
    TIFF* tif = TIFFOpen(file.c_str(), "r");
    if (tif == nullptr) {
        return page;
    }
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &page.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &page.height);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &page.compression);
    uint16_t photometric = 0;
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    std::vector<uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(tif)));
    // Rows are read strictly in order, because Group 4 codes each row by its difference from the
    // one before.
    for (uint32_t y = 0; y < page.height; ++y) {
        TIFFReadScanline(tif, row.data(), y, 0);
        // In this variant a 0 bit is black, so the bits are turned over. The unused bits at the
        // end of a row turn too, which does no harm as long as x stays below the width.
        if (photometric == PHOTOMETRIC_MINISBLACK) {
            for (uint8_t& b : row) {
                b = static_cast<uint8_t>(~b); // always 1 = black here
            }
        }
        page.rows.push_back(row);
    }
    TIFFClose(tif);
    return page;
}

// x = 10 is byte 1 shifted right by 5. The point must lie on the page, so callers check the size
// first.
bool tiffBlack(const TiffPage& page, int x, int y) {
    return (page.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x / 8)] >>
            (7 - x % 8)) &
           1;
}

TEST_F(PrintJobTest, PassthroughSendsAGroup4PageInChunks) {
    // The print engine makes its private folder below TMPDIR when it first
    // needs one; this test's own temporary folder keeps other processes'
    // files out of sight.
    const auto tmp = dir_ / "tmp";
    std::filesystem::create_directories(tmp);
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QByteArray::fromStdString(tmp.string()));
    PrintJob job;
    const auto pdf = pdfJob(job, "passthrough");
    // A device name with SOLID in it sends the page to the sink as a file instead of drawing it on
    // the printer.
    job.setDialogDevice(QStringLiteral("SOLID 4000 archive printer"));
    QList<QByteArray> escapes;
    std::vector<std::string> seenFiles;
    // The folder is searched inside the sink, because the file exists only while the page is being
    // sent. Returning true accepts the data; false ends the page with -311.
    job.setPassthroughSink([&](const QByteArray& bytes) {
        escapes << bytes;
        // While sending, the page's file lies in a private folder.
        for (const auto& entry : std::filesystem::directory_iterator(tmp)) {
            struct stat folder {};
            // lstat does not follow links, so a link cannot count as the folder. Only a real
            // directory open to its owner alone, mode 0700, is searched.
            if (lstat(entry.path().c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode) ||
                (folder.st_mode & 0777) != 0700) {
                continue;
            }
            for (const auto& f : std::filesystem::directory_iterator(entry.path())) {
                struct stat st {};
                lstat(f.path().c_str(), &st);
                // The file itself must be a regular one with mode 0600; an entry that fails the
                // test is not recorded, and the list must not be empty at the end.
                if (f.path().filename().string().rfind("MPXT", 0) == 0 && S_ISREG(st.st_mode) &&
                    (st.st_mode & 0777) == 0600) {
                    seenFiles.push_back(f.path().string());
                }
            }
        }
        return true;
    });
    // A 1,700 x 2,200 page at 200 dpi with a black frame and a diagonal.
    const int16_t slot = keep(bilevelSlot(1700, 2200, 200, [](int x, int y) {
        // A frame 20 pixels wide and a diagonal 5 pixels wide from the top left to the bottom
        // right corner.
        return x < 20 || y < 20 || x >= 1680 || y >= 2180 || std::abs(x - y * 1700 / 2200) < 3;
    }));
    ASSERT_EQ(KVSetPrintParameter(slot, "Passthrough header", "", 0, 0), 1);
    ASSERT_EQ(job.printImagePage(slot), 1);
    job.endDoc();
    // qgetenv gives a null array for a variable that was not set, as opposed to an empty one, so
    // the old state comes back exactly.
    if (oldTmp.isNull()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", oldTmp);
    }

    // At least the opening sequence, one piece of the file and the closing sequence.
    ASSERT_GE(escapes.size(), 3);
    EXPECT_EQ(escapes.front(), QByteArray("&%&%em13"));
    EXPECT_EQ(escapes.back(), QByteArray("&%&%em04&%&%du0&%&%j"));
    QByteArray file;
    // The pieces between the first and last escape make up the file. Each holds 30,000 bytes
    // except the last, which may be shorter but not empty.
    for (qsizetype i = 1; i + 1 < escapes.size(); ++i) {
        EXPECT_GT(escapes[i].size(), 0);
        EXPECT_LE(escapes[i].size(), 30000);
        if (i + 2 < escapes.size()) {
            EXPECT_EQ(escapes[i].size(), 30000);
        }
        file += escapes[i];
    }
    // Division rounded up: a file of 65,000 bytes would need 94,999 / 30,000 = 3 pieces.
    EXPECT_EQ(escapes.size() - 2, (file.size() + 29999) / 30000);
    EXPECT_FALSE(seenFiles.empty());
    for (const std::string& f : seenFiles) {
        EXPECT_FALSE(std::filesystem::exists(f)) << f; // deleted after sending
    }

    const auto tiff = dir_ / "sent.tif";
    dir_.write("sent.tif", file.toStdString());
    const TiffPage page = decodeTiff(tiff);
    EXPECT_EQ(page.compression, COMPRESSION_CCITTFAX4);
    // Fit: 1,700 x 2,200 below a 129-pixel band on 4,800 x 6,471: the
    // width limits, 4,800 x 6,211.
    const int band = kDpi * 55 / 254;
    // 2,200 * 4,800 / 1,700 = 6,211 rows, so with the band the page is 6,340 high.
    const int outH = 2200 * kPageW / 1700;
    EXPECT_EQ(page.width, static_cast<uint32_t>(kPageW));
    EXPECT_EQ(page.height, static_cast<uint32_t>(band + outH));
    // Stops here if rows are missing, since tiffBlack indexes them directly.
    ASSERT_EQ(page.rows.size(), page.height);
    ASSERT_EQ(page.height, static_cast<uint32_t>(band + outH));
    // The frame is 20 * 4,800 / 1,700, about 56 printer pixels wide, so points 3 to 5 pixels from
    // the edges are well inside it.
    EXPECT_TRUE(tiffBlack(page, 5, band + 5)); // the frame
    EXPECT_TRUE(tiffBlack(page, static_cast<int>(page.width) - 3, band + outH - 3));
    // This point is about (106, 708) in the image, where the diagonal is at x = 547.
    EXPECT_FALSE(tiffBlack(page, 300, band + 2000)); // inside, off the diagonal
    // The diagonal crosses the middle of the image at half its width; 8 columns either way allow
    // for rounding in the scaling.
    const int diagonalY = band + outH / 2;
    const int diagonalX = static_cast<int>(page.width) / 2;
    bool onDiagonal = false;
    for (int x = diagonalX - 8; x <= diagonalX + 8; ++x) {
        onDiagonal = onDiagonal || tiffBlack(page, x, diagonalY);
    }
    EXPECT_TRUE(onDiagonal);
    // The header burnt into the band: black pixels near its middle.
    int headerBlack = 0;
    for (int y = 0; y < band; ++y) {
        for (int x = 0; x < static_cast<int>(page.width); ++x) {
            headerBlack += tiffBlack(page, x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(headerBlack, 50);
    // No sheet went to the PDF for the passthrough page.
    EXPECT_FALSE(std::filesystem::exists(pdf) && pdfPages(pdf) > 0);
}

TEST_F(PrintJobTest, PassthroughRefusedByThePrinter) {
    PrintJob job;
    pdfJob(job, "refused");
    job.setDialogDevice(QStringLiteral("SOLID"));
    job.setPassthroughSink([](const QByteArray&) { return false; });
    // The sink's refusal comes back as -311 from the page call, but it does not end the job.
    EXPECT_EQ(job.printImagePage(keep(blackSlot(100, 140))), -311);
    EXPECT_TRUE(job.running()); // the container's EndDoc still ends it
    EXPECT_EQ(job.endDoc(), 1);
}

// A first header line as long as the program's stamp line with a long
// computer name is shown whole: on paper with margins it stays inside the
// printable width, centred there; on a passthrough page narrower than the
// paper it stays inside the page.
TEST_F(PrintJobTest, ALongFirstHeaderLineIsShownWhole) {
    const char* header = "Quillbox Retrieval v5.0  -  Computer: ACCOUNTS-WORKSTATION-0042  -  "
                         "User: Guest  -  Date/Time: 17/12/2026 14:23:53 Central European "
                         "Standard Time  -  Page: 12/345\r\nCustomer: Anna Dahl    ";
    const int band = kDpi * 55 / 254; // the first line's band, in printer pixels

    PrintJob job;
    const auto pdf = pdfJob(job, "long-header");
    const double inch = 25.4;
    // Replaces the zero margins of pdfJob with half an inch on each side, again before the job
    // starts.
    job.dialogPrinter()->setPageMargins(QMarginsF(inch / 2, inch / 2, inch / 2, inch / 2),
                                        QPageLayout::Millimeter);
    const int16_t slot = keep(blackSlot(480, 660));
    ASSERT_EQ(KVSetPrintParameter(slot, header, "", 0, 0), 1);
    ASSERT_EQ(job.printImagePage(slot), 1);
    job.endDoc();
    const QImage page = renderPage(pdf, 1);
    page.save(QStringLiteral(TVX_BINARY_DIR "/tests/print-long-header.png"));
    // Half an inch is 30 rendered pixels. The band is looked for below the top margin, over the
    // full paper width.
    const int margin = kRender / 2;
    // The higher limit of 160 also takes in the grey edges of small letters, so the box covers the
    // whole line.
    const QRect text = blackBox(page.copy(0, margin, page.width(), band / 10), 160);
    ASSERT_FALSE(text.isEmpty());
    // The clip at the printable area's edges would end a line cut there.
    EXPECT_GT(text.left(), margin + 1);
    EXPECT_LT(text.right(), page.width() - margin - 2);
    EXPECT_NEAR(text.center().x(), page.width() / 2, 6);

    // Passthrough: a narrow page, 300 x 1,000 fitted to the height, is
    // 1,941 printer pixels wide; the header is burnt into its band.
    PrintJob narrow;
    pdfJob(narrow, "long-header-passthrough");
    narrow.setDialogDevice(QStringLiteral("SOLID"));
    QByteArray file;
    narrow.setPassthroughSink([&file](const QByteArray& bytes) {
        file += bytes;
        return true;
    });
    const int16_t tall = keep(blackSlot(300, 1000));
    ASSERT_EQ(KVSetPrintParameter(tall, header, "", 0, 0), 1);
    ASSERT_EQ(narrow.printImagePage(tall), 1);
    narrow.endDoc();
    // Here the sink joined all escapes into one array, so the 8 bytes of the opening and the 20 of
    // the closing sequence are cut off to leave the file.
    file = file.mid(8, file.size() - 8 - 20); // the escapes' start and end
    dir_.write("narrow.tif", file.toStdString());
    const TiffPage sent = decodeTiff(dir_ / "narrow.tif");
    ASSERT_GT(sent.width, 0u);
    // About 1,941 pixels are expected, 300 * 6,471 / 1,000; the test only needs the page to be
    // clearly narrower than the paper.
    EXPECT_LT(sent.width, static_cast<uint32_t>(kPageW / 2));
    // Start values that the first black pixel replaces. Without one, right stays -1 and the
    // assertion after the loop stops the test.
    int left = static_cast<int>(sent.width);
    int right = -1;
    for (int y = 0; y < band; ++y) {
        for (int x = 0; x < static_cast<int>(sent.width); ++x) {
            if (tiffBlack(sent, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_GE(right, 0);
    // White columns at both ends show that the line was not cut at the page's edges.
    EXPECT_GT(left, 2);
    EXPECT_LT(right, static_cast<int>(sent.width) - 3);
    EXPECT_NEAR((left + right) / 2, static_cast<int>(sent.width) / 2, 40);
}

// The seven values are shared through the process: they preset the job's dialog, and the page
// range can be read back after it is accepted.
TEST_F(PrintJobTest, PrintDialogSharesItsValuesWithTheProcess) {
    // from, to, min, max, copies, flags, result
    const uint32_t in[7] = {2, 3, 1, 9, 0x10002, 0, 77};
    ASSERT_EQ(KVSetCommonDialog(in), 1);
    uint32_t out[7] = {};
    KVGetCommonDialog(out);
    EXPECT_EQ(out[6], 0u); // the result is cleared

    PrintJob job;
    pdfJob(job, "dialog");
    // Queued before showDialog, which blocks in its own event loop; the timer fires inside that
    // loop, finds the open dialog and accepts it.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->accept();
        }
    });
    EXPECT_EQ(job.showDialog(), 1);
    ASSERT_NE(job.dialogPrinter(false), nullptr);
    // 0x10002 keeps only its low half, 2. The argument false asks for the printer without creating
    // one, so that nullptr can show there is none.
    EXPECT_EQ(job.dialogPrinter(false)->copyCount(), 2); // the low 16 bits of copies
    KVGetCommonDialog(out);
    EXPECT_EQ(out[0], 2u);
    EXPECT_EQ(out[1], 3u);

    // Cancelled: the dialog's printer is forgotten.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->reject();
        }
    });
    EXPECT_EQ(job.showDialog(), -301);
    EXPECT_EQ(job.dialogPrinter(false), nullptr);
    // Zeros put the shared values back for the tests that follow.
    const uint32_t none[7] = {};
    KVSetCommonDialog(none);
}

// The viewer prints through its own job; a viewer destroyed with its job
// running ends the job, and the pages printed so far come out.
TEST_F(PrintJobTest, ViewerPrintsThroughItsJobAndEndsItWhenItGoes) {
    installViewerPrintJobs();
    const auto pdf = dir_ / "viewer.pdf";
    // The callback sets up the printer of the viewer's own job, which the test cannot reach
    // directly. It holds pdf by reference, so it is removed again before the test ends.
    setViewerPrintJobSetup([&](PrintJob& job) {
        QPrinter* p = job.dialogPrinter();
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(QString::fromStdString(pdf.string()));
        p->setResolution(kDpi);
        p->setPageSize(QPageSize(QSizeF(8 * 25.4, 11 * 25.4), QPageSize::Millimeter));
        p->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    });
    {
        KVView view;
        view.resize(400, 300);
        // The print members are property setters without a result, so success, 1, or the error
        // code is read from InternalErrorNr.
        view.setStartDoc(1);
        EXPECT_EQ(view.InternalErrorNr(), 1);
        const int16_t first = keep(blackSlot(500, 1000));
        view.setPrintImage(first);
        EXPECT_EQ(view.InternalErrorNr(), 1);
        view.setPrintEmptyPage(1);
        // The failed call reports -11 but adds no page and does not end the job: the file has the
        // image and the empty page, two in all.
        view.setPrintImage(33);
        EXPECT_EQ(view.InternalErrorNr(), -11);
        // No EndDoc: the viewer goes with the job running.
    }
    setViewerPrintJobSetup(nullptr);
    EXPECT_EQ(pdfPages(pdf), 2);
    const QRect box = blackBox(renderPage(pdf, 1));
    EXPECT_NEAR(box.width(), 330, 1);
}

} // namespace
} // namespace tvx::kvscan::controls
