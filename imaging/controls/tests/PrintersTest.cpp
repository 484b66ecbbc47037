// The printer functions over a catalog the test installs: the list with its
// record layout and the caller's capacity, paper sources and sizes, and the
// setup dialog with its settings file.

#include "imaging/controls/tests/WidgetTestSetup.h"
#include "imaging/include/KVPrinters.h"
#include "imaging/include/kvscan.h"
#include "testsupport/TempDir.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tvx::kvscan::controls {
namespace {

using tvx::test::TempDir;

// Serves whatever is in the public list at the moment of the call, so a test can edit entries
// after installation and the next printer function sees the change.
class FakeCatalog : public PrinterCatalog {
  public:
    QList<PrinterDescription> list;
    QList<PrinterDescription> printers() override { return list; }
};

// Takes exactly size bytes and does not stop at a zero byte, so padding is part of the comparison.
// There is no bounds check: at + size must stay inside the buffer.
std::string field(const std::vector<uint8_t>& buffer, std::size_t at, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(buffer.data() + at), size);
}

class PrintersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::prepareWidgetTests();
        catalog = std::make_shared<FakeCatalog>();
        PrinterCatalog::install(catalog);
    }
    // install is static, so what SetUp installed would outlive the fixture; passing null keeps
    // this test's fake from being the last one installed.
    void TearDown() override { PrinterCatalog::install(nullptr); }
    std::shared_ptr<FakeCatalog> catalog;
};

TEST_F(PrintersTest, ListRecordsAreBlankPaddedAndBounded) {
    for (int i = 0; i < 45; ++i) {
        catalog->list << PrinterDescription{QStringLiteral("Printer %1").arg(i),
                                            QStringLiteral("Model %1").arg(i),
                                            QStringLiteral("ipp://host/%1").arg(i),
                                            {},
                                            {}};
    }
    // Longer than the 128-byte name field, to force truncation.
    catalog->list[1].name = QString(130, QLatin1Char('N'));
    catalog->list[2].makeAndModel.clear(); // no driver, no port: blanks
    catalog->list[2].deviceUri.clear();

    // Room for 41 records of 384 bytes, though 40 are expected; the 0xEE filler makes a write into
    // the spare record visible.
    std::vector<uint8_t> buffer(41 * 384, 0xEE);
    EXPECT_EQ(GetPrinterNames2(buffer.data(), 41), 40); // 45 printers, 40 listed
    // A record holds three 128-byte fields: model at 0, name at 128, port at 256.
    EXPECT_EQ(field(buffer, 0, 9), "Model 0  ");
    EXPECT_EQ(field(buffer, 128, 10), "Printer 0 ");
    EXPECT_EQ(field(buffer, 256, 15), "ipp://host/0   ");
    // The second record's name starts at 384 + 128 = 512. Of the 130 letters 127 survive, and the
    // last byte of the field stays blank.
    EXPECT_EQ(field(buffer, 384 + 128, 128), std::string(127, 'N') + " ");
    EXPECT_EQ(field(buffer, 2 * 384, 128), std::string(128, ' '));
    EXPECT_EQ(field(buffer, 2 * 384 + 256, 128), std::string(128, ' '));
    EXPECT_EQ(buffer[40 * 384], 0xEE); // nothing past the 40th record

    // The caller's capacity holds: 3 records and not a byte more.
    std::vector<uint8_t> small(3 * 384 + 1, 0xEE);
    // The capacity counts records, not bytes; the one extra byte behind them is the guard.
    EXPECT_EQ(GetPrinterNames2(small.data(), 3), 3);
    EXPECT_EQ(small.back(), 0xEE);
    EXPECT_EQ(GetPrinterNames2(nullptr, 3), -3);
    EXPECT_EQ(GetPrinterNames2(small.data(), 0), 0);

    QByteArray driver;
    QByteArray port;
    EXPECT_EQ(PrinterCatalog::driverAndPort(QStringLiteral("Printer 3"), driver, port), 1);
    EXPECT_EQ(driver, QByteArray("Model 3"));
    EXPECT_EQ(port, QByteArray("ipp://host/3"));
    // Only the first nine characters come back, the blank after "driver" included.
    catalog->list[3].makeAndModel = QStringLiteral("A driver name of 18");
    PrinterCatalog::driverAndPort(QStringLiteral("Printer 3"), driver, port);
    EXPECT_EQ(driver, QByteArray("A driver "));
    // A listed printer without driver and port gives the same -1 as an unknown name.
    EXPECT_EQ(PrinterCatalog::driverAndPort(QStringLiteral("Printer 2"), driver, port), -1);
    EXPECT_EQ(PrinterCatalog::driverAndPort(QStringLiteral("Nobody"), driver, port), -1);
}

TEST_F(PrintersTest, BinsAndPapersOfAPrinter) {
    catalog->list << PrinterDescription{
        QStringLiteral("Office"),
        QStringLiteral("Laser"),
        QStringLiteral("socket://10.0.0.9"),
        {QStringLiteral("auto"), QStringLiteral("tray-1"), QStringLiteral("manual-feed")},
        {{QStringLiteral("iso_a4_210x297mm"), QSizeF(210, 297)},
         {QStringLiteral("na_letter_8.5x11in"), QSizeF(215.9, 279.4)},
         {QStringLiteral("odd"), QSizeF(100, 123)}}};

    // A bin record is 28 bytes, the bin number at 0 and a blank-padded 24-byte name at 4. Two
    // records take 56 bytes, and byte 57 is the guard.
    std::vector<uint8_t> bins(2 * 28 + 1, 0xEE);
    // The result is the number of bins the printer has, not the number written, so a caller can
    // tell that its buffer was too small.
    EXPECT_EQ(GetPrinterBins("Office", bins.data(), 2), 3); // three bins, room for two
    EXPECT_EQ(bins[0], 1);
    EXPECT_EQ(field(bins, 4, 24), "auto" + std::string(20, ' '));
    EXPECT_EQ(bins[28], 2);
    EXPECT_EQ(field(bins, 28 + 4, 6), "tray-1");
    EXPECT_EQ(bins.back(), 0xEE);
    EXPECT_EQ(GetPrinterBins("", bins.data(), 0), 3); // the default printer

    // A paper record is 76 bytes: paper number at 0, width at 4, length at 8, name from 12. Sizes
    // are in tenths of a millimetre, so 210 mm reads as 2100.
    std::vector<uint8_t> papers(3 * 76);
    EXPECT_EQ(GetPrinterPapers("Office", papers.data(), 3), 3);
    // Joins four bytes, lowest first: 2100 is stored as 0x34 0x08 0 0. The buffer is captured by
    // reference and read at the time of the check.
    auto u32 = [&](std::size_t at) {
        return papers[at] | papers[at + 1] << 8 | papers[at + 2] << 16 | papers[at + 3] << 24;
    };
    EXPECT_EQ(u32(0), 9u); // A4
    EXPECT_EQ(u32(4), 2100u);
    EXPECT_EQ(u32(8), 2970u);
    EXPECT_EQ(u32(76), 1u);       // Letter
    EXPECT_EQ(u32(2 * 76), 256u); // a size of its own
    EXPECT_EQ(field(papers, 12, 16), "iso_a4_210x297mm");

    EXPECT_EQ(GetPrinterBins("Unknown", bins.data(), 2), -1);
    EXPECT_EQ(GetPrinterPapers("Unknown", papers.data(), 3), -1);
    EXPECT_EQ(TestExtDeviceMode("Office"), 1);
    EXPECT_EQ(TestExtDeviceMode("Unknown"), -1);
    catalog->list.clear();
    EXPECT_EQ(GetPrinterBins("", bins.data(), 2), -1); // no default printer
}

// The setup dialog answered by a timer as the user would.
void answerDialog(bool accept) {
    // Call this before the function that opens the dialog, since that function does not return
    // until the dialog is answered. The zero timer fires once events run inside it, and it answers
    // one dialog. If no modal dialog is active by then, nothing happens.
    QTimer::singleShot(0, [accept] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            accept ? dialog->accept() : dialog->reject();
        }
    });
}

TEST_F(PrintersTest, SetupDialogKeepsItsSettingsInTheFile) {
    catalog->list << PrinterDescription{
        QStringLiteral("Office"), QStringLiteral("Laser"), QStringLiteral("socket://x"), {}, {}};
    TempDir dir("tvx-setup");
    const std::string file = (dir / "office.dm").string();

    answerDialog(false); // cancelled: the new file stays empty
    EXPECT_EQ(ShowExtDeviceMode("Office", file.c_str()), -1);
    // Fatal on purpose: file_size throws when the file is missing.
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::filesystem::file_size(file), 0u);

    answerDialog(true); // confirmed: the settings are written
    EXPECT_EQ(ShowExtDeviceMode("Office", file.c_str()), 1);
    const std::string written = TempDir::read(file);
    EXPECT_EQ(written.substr(0, 4), "KVDM");

    answerDialog(false); // cancelled again: the file keeps its content
    EXPECT_EQ(ShowExtDeviceMode("Office", file.c_str()), -1);
    EXPECT_EQ(TempDir::read(file), written);
    // No answer is queued here, so an unknown printer has to fail before a dialog waits for the
    // user.
    EXPECT_EQ(ShowExtDeviceMode("Unknown", file.c_str()), -1);
}

} // namespace
} // namespace tvx::kvscan::controls
