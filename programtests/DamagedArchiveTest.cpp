// Archives as they are found damaged on shares and removable media, opened
// the way a user opens them (File > Open folder) and searched by another
// program (DDE START_SEARCH): every damage is told in the program's own
// words or mended from what the archive still holds, never answered with a
// cryptic message, a picture of garbage, or nothing at all.

#include "testsupport/DamagedArchive.h"
#include "testsupport/ProgramWindowTest.h"

#include "archive/store/SharedArchive.h"
#include "commands/ArchiveCommand.h"
#include "commands/WindowNames.h"
#include "commands/windows/ArchiveWindow.h"
#include "commands/windows/FindWindow.h"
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
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTimer>

#include <map>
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
        // "Error opening file.", the page file, and what is wrong with it.
        const QStringList lines = messages_.first().split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 3) << messages_.first().toStdString();
        EXPECT_EQ(lines[0], services::Get_Text(89));
        EXPECT_TRUE(lines[1].endsWith(QStringLiteral(".TIF"))) << lines[1].toStdString();
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Error (321): ")) ||
                    lines[2].startsWith(QStringLiteral("Error (62): ")))
            << lines[2].toStdString();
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

// A database that cannot be opened is told with its path and what is wrong
// with it, then what to do; afterwards no archive is open, so none is named
// to another program either.
TEST_F(DamagedArchiveTest, ADatabaseThatCannotBeOpenedIsNamedWithItsFault) {
    struct Case {
        const char* name;
        std::function<void(const demo::DemoResult&)> damage;
        const char* reason;
    };
    const Case cases[] = {
        {"not a database",
         [](const demo::DemoResult& a) {
             replaceFile(a.folder + QStringLiteral("/QBXDATA.mdb"), QByteArray("not a database"));
         },
         "Error (3343)"},
        {"no table Search",
         [](const demo::DemoResult& a) { damageRows(a, QStringLiteral("DROP TABLE Search")); },
         "Error (3078)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        QString db;
        EXPECT_FALSE(openDamaged([&](const demo::DemoResult& a) {
            db = a.folder + QStringLiteral("/QBXDATA.mdb");
            c.damage(a);
        }));
        ASSERT_EQ(messages_.size(), 1) << messages_.join(u'|').toStdString();
        const QStringList lines = messages_.first().split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 4) << messages_.first().toStdString();
        EXPECT_EQ(lines[0], services::Get_Text(89));
        EXPECT_EQ(lines[1], QDir::toNativeSeparators(db));
        EXPECT_TRUE(lines[2].startsWith(QLatin1String(c.reason))) << lines[2].toStdString();
        EXPECT_EQ(lines[3], services::Get_Text(13250));
        const ClientRun name =
            runDdeClient({QStringLiteral("execute"), QStringLiteral("GET_OPEN_FOLDER_NAME")});
        EXPECT_EQ(name.exitCode, 0);
        EXPECT_EQ(name.output, QString());
    }
}

// A page that cannot be loaded after one that could: the message names its
// file and what is wrong, the viewer shows nothing and names no file, and
// the page counter names the page that could not be shown.
TEST_F(DamagedArchiveTest, APageThatCannotBeLoadedLeavesNothingOfThePageBefore) {
    std::int32_t record = 0;
    ASSERT_TRUE(openDamaged([&](const demo::DemoResult& a) {
        // The second page of the first record with two is cut short.
        std::map<std::int32_t, std::vector<std::int32_t>> pages;
        for (const DemoPageRow& r : pageRowsOf(a)) {
            pages[r.connect].push_back(r.imageFile);
        }
        for (const auto& [connect, files] : pages) {
            if (connect >= firstVisibleRecord(a) && files.size() >= 2) {
                record = connect;
                cutPageFile(pagePathOf(a, files[1]), 100);
                break;
            }
        }
    }));
    ASSERT_NE(record, 0);
    settle();
    const ClientRun query = runDdeClient(
        {QStringLiteral("execute"),
         QStringLiteral("SET_SQL_QUERY SELECT * FROM Search WHERE Connect = %1").arg(record)});
    ASSERT_EQ(query.exitCode, 0) << query.errors.toStdString();
    settle();
    ASSERT_EQ(whatIsShown().page, QStringLiteral("1"));
    ASSERT_GT(whatIsShown().slot, 0);
    messages_.clear();
    auto* archive = commands::findWindow<commands::ArchiveWindow>(commands::kArchiveWindow);
    ASSERT_NE(archive, nullptr);
    archive->Action(commands::ArchiveCommand::NextPage);
    settle();
    ASSERT_EQ(messages_.size(), 1) << messages_.join(u'|').toStdString();
    const QStringList lines = messages_.first().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3) << messages_.first().toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Error ("))) << lines[2].toStdString();
    const Shown shown = whatIsShown();
    EXPECT_EQ(shown.slot, 0);
    EXPECT_EQ(shown.page, QStringLiteral("2"));
    const ClientRun name =
        runDdeClient({QStringLiteral("execute"), QStringLiteral("GET_IMAGE_NAME")});
    EXPECT_EQ(name.exitCode, 0);
    EXPECT_EQ(name.output, QString());
}

// An archive INI with a folder in its place cannot be read: the archive
// does not open, the folder is left as it is, and the user reads which file
// and why.
TEST_F(DamagedArchiveTest, AnArchiveIniThatIsAFolderIsToldAndLeftAlone) {
    archive_ = makeDemoArchive();
    const QString ini = archive_.folder + QStringLiteral("/QBXDATA.INI");
    ASSERT_TRUE(QFile::remove(ini));
    ASSERT_TRUE(QDir().mkdir(ini));
    EXPECT_FALSE(openArchive(QStringLiteral("Demo invoices")));
    ASSERT_EQ(messages_.size(), 1) << messages_.join(u'|').toStdString();
    EXPECT_EQ(messages_.first(), services::Get_Text(89) + QStringLiteral("\r\n") +
                                     QDir::toNativeSeparators(ini) + QStringLiteral("\r\n") +
                                     QStringLiteral("Error (75): Path/File access error\r\n") +
                                     services::Get_Text(13250));
    EXPECT_TRUE(QFileInfo(ini).isDir());
    EXPECT_FALSE(QFileInfo::exists(ini + QStringLiteral(".damaged")));
}

// An archive INI that is a link to a file outside the archive folder (one
// planted in a shared folder) is never written through: the file it leads
// to keeps every byte, and the user reads which INI and where it leads.
TEST_F(DamagedArchiveTest, AnArchiveIniLinkedOutOfTheFolderIsNeverWrittenThrough) {
    archive_ = makeDemoArchive();
    const QString ini = archive_.folder + QStringLiteral("/QBXDATA.INI");
    const QString victim = archivesFolder() + QStringLiteral("/../victim.ini");
    QFile original(ini);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll().replace("Used Size=", "Used Size=1");
    original.close();
    replaceFile(victim, bytes);
    ASSERT_TRUE(QFile::remove(ini));
    ASSERT_TRUE(QFile::link(victim, ini));
    ASSERT_TRUE(openArchive(QStringLiteral("Demo invoices")));
    EXPECT_EQ(startSearch(), 0);
    QFile after(victim);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
    EXPECT_TRUE(QFileInfo(ini).isSymLink());
    ASSERT_EQ(messages_.size(), 1) << messages_.join(u'|').toStdString();
    EXPECT_EQ(messages_.first(),
              services::Get_Text(12859) + QStringLiteral("\r\n") + QDir::toNativeSeparators(ini) +
                  QStringLiteral("\r\n") + QStringLiteral("Error (75): Path/File access error: ") +
                  QDir::toNativeSeparators(QFileInfo(victim).canonicalFilePath()));
    // The view choices it cannot keep there do not keep the archive open at
    // File > Exit: the session is counted out and the link left alone.
    menu(QStringLiteral("men_file_quit"));
    settle();
    QFile lock(archive_.folder + QStringLiteral("/QBXDATA.LCK"));
    ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(lock.read(8)).trimmed(), QStringLiteral("0"));
    EXPECT_TRUE(QFileInfo(ini).isSymLink());
    QFile unchanged(victim);
    ASSERT_TRUE(unchanged.open(QIODevice::ReadOnly));
    EXPECT_EQ(unchanged.readAll(), bytes);
}

// A program INI that cannot be written (here a link out of the program's
// folder) keeps no window places, but closing the search window still
// closes the archive with it: the session is counted out.
TEST_F(DamagedArchiveTest, WindowPlacesThatCannotBeKeptDoNotKeepTheArchiveOpen) {
    openDemoArchive();
    EXPECT_EQ(startSearch(), 0);
    const QString ini = services::programState().ProgramIniPath;
    const QString target =
        QFileInfo(QFileInfo(ini).absolutePath() + QStringLiteral("/../") +
                  QDir(QFileInfo(ini).absolutePath()).dirName() + QStringLiteral(".ini"))
            .absoluteFilePath();
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(ini, target));
    QFile before(target);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    ASSERT_TRUE(QFile::remove(ini));
    ASSERT_TRUE(QFile::link(target, ini));
    QWidget* search = window(QStringLiteral("frm_Search"));
    ASSERT_NE(search, nullptr);
    frameOf(*search)->close();
    settle();
    EXPECT_EQ(window(QStringLiteral("frm_Archiv")), nullptr);
    QFile lock(archive_.folder + QStringLiteral("/QBXDATA.LCK"));
    ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(lock.read(8)).trimmed(), QStringLiteral("0"));
    QFile after(target);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
    ASSERT_TRUE(QFile::remove(ini));
    ASSERT_TRUE(QFile::rename(target, ini));
}

// A field name of ten megabytes in the archive INI is set aside: it reads as
// missing, so the fields are laid out at once, and the user reads which key
// was set aside.
TEST_F(DamagedArchiveTest, AnOverlongIniValueIsSetAsideAndTold) {
    QString ini;
    ASSERT_TRUE(openDamaged([&](const demo::DemoResult& a) {
        ini = a.folder + QStringLiteral("/QBXDATA.INI");
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        const qsizetype at = bytes.indexOf("Name Field0=");
        ASSERT_GE(at, 0);
        const qsizetype end = bytes.indexOf('\n', at);
        bytes.replace(at, end - at,
                      "Name Field0=" + QByteArray(10 * 1024 * 1024, 'A') + QByteArray("\r"));
        replaceFile(ini, bytes);
    }));
    ASSERT_EQ(messages_.size(), 1) << messages_.first().left(200).toStdString();
    EXPECT_EQ(messages_.first(), services::Get_Text(264, QDir::toNativeSeparators(ini)) +
                                     QStringLiteral("\r\n[Archive Settings] Name Field0: ") +
                                     QStringLiteral("Error (6): Overflow"));
    QWidget* archiveWindow = window(QStringLiteral("FRM_ARCHIV"));
    ASSERT_NE(archiveWindow, nullptr);
    auto* label = archiveWindow->findChild<kvcontrols::KVLabel*>(QStringLiteral("lblSearch_0"));
    ASSERT_NE(label, nullptr);
    EXPECT_LT(label->caption().size(), 100);
}

// Garbage in a journal beside the database is the engine's to delete as it
// opens the archive; a copy is kept, and the user reads which file and where
// the copy is.
TEST_F(DamagedArchiveTest, AJournalTheEngineUsesUpIsKeptAndTold) {
    QString journal;
    const QByteArray garbage = QByteArray(3000, 'g');
    ASSERT_TRUE(openDamaged([&](const demo::DemoResult& a) {
        journal = a.folder + QStringLiteral("/QBXDATA.mdb-journal");
        replaceFile(journal, garbage);
    }));
    EXPECT_FALSE(QFileInfo::exists(journal));
    QFile kept(journal + QStringLiteral(".kept"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), garbage);
    ASSERT_EQ(messages_.size(), 1) << messages_.join(u'|').toStdString();
    EXPECT_EQ(messages_.first(), services::Get_Text(264, QDir::toNativeSeparators(journal)) +
                                     QStringLiteral("\r\n") +
                                     QDir::toNativeSeparators(kept.fileName()));
    EXPECT_EQ(startSearch(), 0);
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
