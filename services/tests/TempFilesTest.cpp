/*
 * Checks the user's private temporary folder, the creation of unique files in it and their later
 * removal. Get_TempFileName puts its file into the folder from Private_TempFolder when asked for
 * "TEMP", and otherwise into the folder named by the caller. It returns a name only after creating
 * the file, so two calls cannot receive the same one. Clear_TempFiles then deletes by pattern, in
 * the private folder alone.
 */
#include "testsupport/ProgramTest.h"

#include "services/files/TempFiles.h"

#include "platform/vbrt/RuntimeError.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

using namespace tvx;
namespace fs = std::filesystem;

namespace {

class TempFilesTest : public tvx::test::ProgramTest {};

// lstat looks at a link itself and not at its target. The mask keeps the set-id and sticky bits
// along with the permissions, so a comparison with 0700 also fails if one of those is set.
mode_t modeOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace

TEST_F(TempFilesTest, PrivateFolderIsTheUsersAlone) {
    QString folder = services::Private_TempFolder();
    EXPECT_TRUE(folder.startsWith(file("tmp/")));
    EXPECT_EQ(modeOf(folder), 0700u);
    // A loosened mode is tightened again.
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    EXPECT_EQ(services::Private_TempFolder(), folder);
    EXPECT_EQ(modeOf(folder), 0700u);
}

TEST_F(TempFilesTest, ForeignOrLinkedFolderIsPassedOver) {
    // The usual name is made from the user's number, so anyone can work it out and occupy it
    // first. Here a link to another folder does so, and it must be neither followed nor used.
    QString usual = file("tmp/torvanex2000-") + QString::number(::getuid());
    fs::create_directory(dir_ / "elsewhere");
    fs::create_directory_symlink(dir_ / "elsewhere", usual.toStdString());
    QString folder = services::Private_TempFolder();
    EXPECT_NE(folder, usual);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(QFileInfo(folder).isSymLink());
    EXPECT_EQ(modeOf(folder), 0700u);
}

TEST_F(TempFilesTest, NamesAreMadeAndTakenAtOnce) {
    QString name = services::Get_TempFileName("TEMP", "tif", "~QB");
    QFileInfo info(name);
    EXPECT_EQ(info.absolutePath(), services::Private_TempFolder());
    // Prefix and made-up part fill eight characters together, here three and five. The made-up
    // part uses no 9 and no Z.
    EXPECT_TRUE(QRegularExpression("^~QB[0-8A-Y]{5}\\.tif$").match(info.fileName()).hasMatch())
        << name.toStdString();
    // The file is already there, empty and open to its owner only, which is what reserves the
    // name.
    EXPECT_TRUE(info.isFile());
    EXPECT_EQ(info.size(), 0);
    EXPECT_EQ(modeOf(name), 0600u);

    // An empty extension leaves out the dot as well, and the slash at the end of the folder must
    // not be doubled.
    QString plain = services::Get_TempFileName(folder() + "/", "", "");
    EXPECT_TRUE(QRegularExpression("/[0-8A-Y]{8}$").match(plain).hasMatch()) << plain.toStdString();
    EXPECT_FALSE(plain.contains("//"));
    EXPECT_NE(services::Get_TempFileName(folder(), "x", ""),
              services::Get_TempFileName(folder(), "x", ""));

    // A prefix of eight characters or more is the whole name.
    QString fixed = services::Get_TempFileName(folder(), "ver", "ABCDEFGHIJ");
    EXPECT_EQ(QFileInfo(fixed).fileName(), "ABCDEFGH.ver");
    try {
        // Its eight characters equal the shortened prefix above, so the same name results. With no
        // place left to vary, the call has to fail with error 58 and not return the existing file.
        services::Get_TempFileName(folder(), "ver", "ABCDEFGH");
        FAIL() << "an existing file was handed out again";
    } catch (const tvx::vbrt::RuntimeError& e) {
        EXPECT_EQ(e.number(), 58);
    }
    // A missing folder is an error; it is not created on the way.
    EXPECT_THROW(services::Get_TempFileName(file("missing"), "x", ""), tvx::vbrt::RuntimeError);
}

TEST_F(TempFilesTest, ClearingDeletesOnlyMatchingFilesOfThePrivateFolder) {
    QString folder = services::Private_TempFolder();
    QString a = services::Get_TempFileName("TEMP", "tif", "~QB");
    // Without an extension this name has no dot, yet "~QB*.*" has to match it too.
    QString b = services::Get_TempFileName("TEMP", "", "~QB");
    QString keep = services::Get_TempFileName("TEMP", "tif", "OTHER");
    // A link inside the folder is removed at most itself, never what it points to.
    dir_.write("outside/~QBVICTIM.tif", "precious");
    fs::create_symlink(dir_ / "outside/~QBVICTIM.tif", (folder + "/~QBLINK.tif").toStdString());
    // A match in the shared folder above is not ours.
    dir_.write("tmp/~QBSHARED.tif", "someone else's");

    services::Clear_TempFiles("~QB*.*");
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_TRUE(QFileInfo::exists(keep));
    EXPECT_EQ(tvx::test::TempDir::read(dir_ / "outside/~QBVICTIM.tif"), "precious");
    EXPECT_TRUE(QFileInfo::exists(file("tmp/~QBSHARED.tif")));
    // With a path accepted in the pattern, this call would empty a folder next to the private one.
    services::Clear_TempFiles("../outside/*.*"); // names only
    EXPECT_TRUE(QFileInfo::exists(file("outside/~QBVICTIM.tif")));
}
