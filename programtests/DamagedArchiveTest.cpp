// exploratory
#include "testsupport/DamagedArchive.h"
#include "testsupport/ProgramWindowTest.h"

#include "dde/ProgramDdeServer.h"
#include "platform/dde/tests/DdeClientRun.h"
#include "imaging/include/KVView.h"
#include "windows/main/frm_Main.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

namespace tvx::test {
namespace {

struct Damage {
    const char* name;
    std::function<void(const demo::DemoResult&)> apply;
};

class DamagedArchiveTest : public ProgramWindowTest, public ::testing::WithParamInterface<int> {};

const std::vector<Damage>& damages() {
    static const std::vector<Damage> list = {
        {"null pages", [](const demo::DemoResult& a) { damageRows(a, "UPDATE Search SET Pages = NULL"); }},
        {"null number", [](const demo::DemoResult& a) { damageRows(a, "UPDATE Images SET Number = NULL"); }},
        {"null imagefile", [](const demo::DemoResult& a) { damageRows(a, "UPDATE Images SET ImageFile = NULL"); }},
        {"text imagefile", [](const demo::DemoResult& a) { damageRows(a, "UPDATE Images SET ImageFile = 'abc'"); }},
        {"pages 30000", [](const demo::DemoResult& a) { damageRows(a, "UPDATE Search SET Pages = 30000"); }},
        {"pages -5", [](const demo::DemoResult& a) { damageRows(a, "UPDATE Search SET Pages = -5"); }},
        {"corrupt bytes", [](const demo::DemoResult& a) { for (auto r : pageRowsOf(a)) overwritePageBytes(pagePathOf(a, r.imageFile), 400, 2000); }},
        {"cut 100", [](const demo::DemoResult& a) { for (auto r : pageRowsOf(a)) cutPageFile(pagePathOf(a, r.imageFile), 100); }},
        {"byte 8", [](const demo::DemoResult& a) { for (auto r : pageRowsOf(a)) overwritePageBytes(pagePathOf(a, r.imageFile), 8, 1); }},
        {"garbage ini", [](const demo::DemoResult& a) { replaceFile(a.folder + "/QBXDATA.INI", QByteArray("\x01\x02garbage\xff[[[\n=\n", 20)); }},
        {"empty ini", [](const demo::DemoResult& a) { replaceFile(a.folder + "/QBXDATA.INI", {}); }},
        {"missing ini", [](const demo::DemoResult& a) { QFile::remove(a.folder + "/QBXDATA.INI"); }},
        {"second marker", [](const demo::DemoResult& a) { replaceFile(a.folder + "/1.size", {}); }},
    };
    return list;
}

TEST_P(DamagedArchiveTest, Explore) {
    PrivateRuntimeFolder runtime;
    startProgram();
    dde::ProgramDdeServer server(QStringLiteral("Torvanex2000"));
    ASSERT_TRUE(server.start());
    const Damage& d = damages()[static_cast<std::size_t>(GetParam())];
    demo::DemoResult a = makeDemoArchive();
    d.apply(a);
    const bool opened = openArchive(QStringLiteral("DEMO"));
    QStringList afterOpen = messages_;
    ClientRun run = runDdeClient({"execute", "START_SEARCH"});
    settle();
    QWidget* image = window("frm_Image");
    int hbmp = -1;
    if (image) { auto* v = image->findChild<KVView*>("KVView1"); if (v) hbmp = v->hBmp(); }
    QFile ini(a.folder + "/QBXDATA.INI");
    ini.open(QIODevice::ReadOnly);
    printf("=== %s: opened=%d dde=%d\n  open msgs: %s\n  all msgs: %s\n  txt_image=%s hbmp=%d status=%s\n  ini: %s\n  markers: %s\n",
           d.name, opened, run.exitCode, qPrintable(afterOpen.join(" | ")), qPrintable(messages_.join(" | ")),
           qPrintable(main().txt_image().text()), hbmp, "",
           qPrintable(QString::fromLatin1(ini.readAll().left(300)).replace('\n', "\\n")),
           qPrintable(QDir(a.folder).entryList({"*.size"}).join(",")));
    screenshot(QString("damaged-%1").arg(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(All, DamagedArchiveTest, ::testing::Range(0, 13));

} // namespace
} // namespace tvx::test
