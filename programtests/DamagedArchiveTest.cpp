// Archives as they are found damaged on shares and removable media, opened
// the way a user opens them (File > Open folder) and searched by another
// program (DDE START_SEARCH): every damage is told in the program's own
// words or mended from what the archive still holds, never answered with a
// cryptic message, a picture of garbage, or nothing at all.

#include "testsupport/DamagedArchive.h"
#include "testsupport/ProgramWindowTest.h"

#include "archive/store/SharedArchive.h"
#include "dde/ProgramDdeServer.h"
#include "services/components/IniAccess.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"

#include "platform/dde/tests/DdeClientRun.h"
#include "platform/forms/MessageBox.h"

#include "imaging/include/KVView.h"
#include "search/HitListSource.h"
#include "windows/hitlist/frm_Hitlist.h"
#include "windows/main/frm_Main.h"
#include "windows/openarchive/frm_OpenArchiv.h"

#include "controls/label/KVLabel.h"

#include "testsupport/QtPath.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

#include <optional>

namespace tvx::test {
namespace {

// What the program shows once another program started the search: the
// record shown first, its page and page count, the viewer's slot.
struct Shown {
    std::int32_t connect = 0;
    QString page;
    QString pages;
    int slot = 0;
};

class DamagedArchiveTest : public ProgramWindowTest {
  protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        if (!std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())
                 .starts_with("WithAGarbage")) {
            startProgram();
        }
        ASSERT_TRUE(dde_.start()) << dde_.errorString().toStdString();
    }
    // A demo archive with `damage` done to it, opened with File > Open
    // folder; true when the archive window loaded.
    bool openDamaged(const std::function<void(const demo::DemoResult&)>& damage) {
        // A folder of its own for each archive a test opens.
        demo::DemoOptions options = demoOptions();
        ++archives_;
        options.name = QStringLiteral("DEMO%1").arg(archives_);
        options.longName = QStringLiteral("Damaged demo %1").arg(archives_);
        archive_ = makeDemoArchive(options);
        damage(archive_);
        return openArchive(options.longName);
    }
    // Another program starts the search; the client's exit code.
    int startSearch() {
        const int code =
            runDdeClient({QStringLiteral("execute"), QStringLiteral("START_SEARCH")}).exitCode;
        settle();
        return code;
    }
    Shown whatIsShown() {
        Shown shown;
        shown.page = main().txt_image().text();
        shown.pages = main().lblImage().caption();
        if (auto* h = qobject_cast<windows::frm_Hitlist*>(window(QStringLiteral("frm_Hitlist")))) {
            search::HitListSource& source = h->hitList().data(0);
            if (source.HasRecordset() && !source.Eof() && !source.Bof()) {
                shown.connect = source.Field("Connect").toLong();
            }
        }
        if (QWidget* image = window(QStringLiteral("frm_Image"))) {
            if (auto* viewer = image->findChild<KVView*>(QStringLiteral("KVView1"))) {
                shown.slot = viewer->hBmp();
            }
        }
        return shown;
    }
    QStringList sizeMarkers() const {
        return QDir(archive_.folder).entryList({QStringLiteral("*.size")}, QDir::Files);
    }

    PrivateRuntimeFolder runtime_;
    dde::ProgramDdeServer dde_{QStringLiteral("Torvanex2000"), store_, hitList_};
    int archives_ = 0;
};

// Records whose rows hold Null, a text or a count no record has: the page
// count is taken from the record's page rows, pages without a number are
// the rows in their order, and a row that names no page file gets the
// message of a page that cannot be loaded, with the page's number, never
// "Data type conversion error.".
TEST_F(DamagedArchiveTest, DamagedRowsAreShownFromWhatTheRowsHold) {
    struct Case {
        const char* damage;
        bool pageShown; // the first page is on screen, else its message
    };
    const Case cases[] = {
        {"UPDATE Search SET Pages = NULL", true},
        {"UPDATE Search SET Pages = 30000", true},
        {"UPDATE Search SET Pages = -5", true},
        {"UPDATE Images SET Number = NULL", true},
        {"UPDATE Images SET ImageFile = NULL", false},
        {"UPDATE Images SET ImageFile = 'page one'", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        messages_.clear();
        ASSERT_TRUE(openDamaged(
            [&](const demo::DemoResult& a) { damageRows(a, QString::fromLatin1(c.damage)); }));
        EXPECT_EQ(startSearch(), 0);
        const Shown shown = whatIsShown();
        int rows = 0;
        for (const DemoPageRow& r : pageRowsOf(archive_)) {
            rows += r.connect == shown.connect ? 1 : 0;
        }
        ASSERT_GT(rows, 0);
        if (c.pageShown) {
            EXPECT_EQ(shown.pages, QString::number(rows));
            EXPECT_EQ(shown.page, QStringLiteral("1"));
            EXPECT_GT(shown.slot, 0);
            EXPECT_EQ(messages_, QStringList());
        } else {
            EXPECT_EQ(shown.slot, 0);
            ASSERT_EQ(messages_.size(), 1) << messages_.join(u'|').toStdString();
            // "Error opening file." and the page that could not be loaded.
            EXPECT_EQ(messages_.first(), services::Get_Text(89) + QStringLiteral("\r\n") +
                                             services::Get_Text(67) + QStringLiteral(": 1"));
        }
        screenshot(QStringLiteral("damaged-rows-%1").arg(&c - cases));
    }
}

// Page files damaged in their bytes are refused by the page reader and
// told with the message of a page that cannot be loaded and its path,
// not drawn as stripes, a blank strip or nothing.
TEST_F(DamagedArchiveTest, DamagedPageFilesSaySo) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> damage;
    };
    const Case cases[] = {
        {"bytes changed in the page's code",
         [](const QString& path) { overwritePageBytes(path, 400, 2000); }},
        {"cut to 100 bytes", [](const QString& path) { cutPageFile(path, 100); }},
        {"no directory entries (byte 8)",
         [](const QString& path) { replaceBytes(path, 8, QByteArray(1, '\0')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        ASSERT_TRUE(openDamaged([&](const demo::DemoResult& a) {
            for (const DemoPageRow& r : pageRowsOf(a)) {
                c.damage(pagePathOf(a, r.imageFile));
            }
        }));
        EXPECT_EQ(startSearch(), 0);
        const Shown shown = whatIsShown();
        EXPECT_EQ(shown.slot, 0);
        ASSERT_EQ(messages_.size(), 1) << messages_.join(u'|').toStdString();
        EXPECT_TRUE(messages_.first().startsWith(QStringLiteral("Error opening file.")));
        EXPECT_TRUE(messages_.first().endsWith(QStringLiteral(".TIF")))
            << messages_.first().toStdString();
        screenshot(QStringLiteral("damaged-page-%1").arg(&c - cases));
    }
}

// An archive INI that is garbage, empty or missing is never written over:
// opening keeps it beside a repaired one that names the index fields after
// their columns and holds the used size, tells the user, and the archive
// opens with its fields and can be searched.
TEST_F(DamagedArchiveTest, ADamagedArchiveIniIsKeptBesideARepairedOne) {
    struct Case {
        const char* name;
        std::optional<QByteArray> bytes; // nothing: no INI at all
    };
    const Case cases[] = {
        {"garbage", QByteArrayLiteral("\x01\x02garbage\xff[[[\n=\n")},
        {"empty", QByteArray()},
        {"missing", std::nullopt},
        {"only a used size", QByteArray("[Archive Settings]\r\nUsed Size=1212346\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        QString ini;
        ASSERT_TRUE(openDamaged([&](const demo::DemoResult& a) {
            ini = a.folder + QStringLiteral("/QBXDATA.INI");
            if (c.bytes) {
                replaceFile(ini, *c.bytes);
            } else {
                QFile::remove(ini);
            }
        }));
        EXPECT_EQ(startSearch(), 0);
        ASSERT_EQ(messages_.size(), 1) << messages_.join(u'|').toStdString();
        // "Error reading file /$" with the damaged file's path.
        EXPECT_TRUE(messages_.first().startsWith(services::Get_Text(264, ini)))
            << messages_.first().toStdString();
        // ... and where it was kept.
        EXPECT_EQ(messages_.first().endsWith(ini + QStringLiteral(".damaged")),
                  c.bytes.has_value());
        // The damaged file, as it was, beside the repaired one.
        QFile kept(ini + QStringLiteral(".damaged"));
        EXPECT_EQ(kept.exists(), c.bytes.has_value());
        if (c.bytes && kept.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(kept.readAll(), *c.bytes);
        }
        services::IniAccess& access = services::iniAccess();
        const QString settings = QStringLiteral("Archive Settings");
        EXPECT_EQ(access.ReadText(settings, QStringLiteral("Name Field0"), QString(), ini),
                  QStringLiteral("Field1"));
        EXPECT_EQ(access.ReadText(settings, QStringLiteral("Used Size"), QString(), ini),
                  QString::number(archive::pageFileBytes(archive_.folder + u'/')));
        // The archive window shows its fields, and the search shows a page.
        QWidget* archiveWindow = window(QStringLiteral("FRM_ARCHIV"));
        ASSERT_NE(archiveWindow, nullptr);
        auto* label = archiveWindow->findChild<kvcontrols::KVLabel*>(QStringLiteral("lblSearch_0"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->caption(), QStringLiteral("Field1"));
        EXPECT_GT(whatIsShown().slot, 0);
        screenshot(QStringLiteral("damaged-ini-%1").arg(&c - cases));
    }
}

// A stray second size marker is no used size: opening measures the page
// files again and keeps one marker with their total.
TEST_F(DamagedArchiveTest, ASecondSizeMarkerMakesTheUsedSizeBeMeasuredAgain) {
    ASSERT_TRUE(
        openDamaged([](const demo::DemoResult& a) { replaceFile(a.folder + "/1.size", {}); }));
    EXPECT_EQ(startSearch(), 0);
    const std::int64_t bytes = archive::pageFileBytes(archive_.folder + u'/');
    EXPECT_EQ(sizeMarkers(), QStringList{QString::number(bytes) + QStringLiteral(".size")});
    EXPECT_EQ(services::iniAccess().ReadText(QStringLiteral("Archive Settings"),
                                             QStringLiteral("Used Size"), QString(),
                                             archive_.folder + QStringLiteral("/QBXDATA.INI")),
              QString::number(bytes));
    EXPECT_EQ(messages_, QStringList());
}

// While the message of a failed opening waits for the user, another
// program's command is refused: it would stack a second box on the first.
TEST_F(DamagedArchiveTest, WhileTheOpeningsMessageIsUpCommandsAreRefused) {
    archive_ = makeDemoArchive();
    replaceFile(archive_.folder + QStringLiteral("/QBXDATA.mdb"), QByteArray("not a database"));
    int boxes = 0;
    int during = -1;
    forms::setMessageBoxHandler([&](const forms::MessageBoxRequest& r) {
        messages_ << r.prompt;
        if (++boxes == 1) {
            during =
                runDdeClient({QStringLiteral("execute"), QStringLiteral("START_SEARCH")}).exitCode;
        }
        return int(forms::vbOK);
    });
    EXPECT_FALSE(openArchive(QStringLiteral("Demo invoices")));
    EXPECT_EQ(during, 1);
    EXPECT_EQ(boxes, 1) << messages_.join(u'|').toStdString();
}

// A program INI of garbage names no folder of archives: the open dialog
// shows an empty folder line, not the name of its label, and OK opens
// nothing.
TEST_F(DamagedArchiveTest, WithAGarbageProgramIniTheOpenDialogShowsNoPlaceholder) {
    replaceFile(qpath(dir_.path()) + QStringLiteral("/Torvanex2000.INI"),
                QByteArrayLiteral("\x01\x02garbage\xff[[[\n=\nArchivDrive\n"));
    startProgram();
    QString shown = QStringLiteral("(no dialog)");
    QTimer::singleShot(0, [&shown] {
        auto* dialog = qobject_cast<windows::frm_OpenArchiv*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = dialog->lblArchivID();
        dialog->cmd_OK_Click();
        dialog->cmd_beenden_Click();
    });
    menu(QStringLiteral("men_file_open_archive"));
    EXPECT_EQ(shown, QString());
    EXPECT_EQ(window(QStringLiteral("FRM_ARCHIV")), nullptr);
}

} // namespace
} // namespace tvx::test
