#include "testsupport/ProgramTest.h"

#include "archive/location/PagePaths.h"
#include "archive/location/VersionFile.h"
#include "services/components/FileTools.h"

#include "platform/vbrt/RuntimeError.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

using namespace tvx;
namespace fs = std::filesystem;

namespace {

class PagePathsTest : public tvx::test::ProgramTest {};

} // namespace

TEST_F(PagePathsTest, PagePathFromTheNumber) {
    EXPECT_EQ(archive::Get_ImagePath("/d/ARCH.QBX", 7), "/d/ARCH.QBX/00/00/00/00000007.TIF");
    EXPECT_EQ(archive::Get_ImagePath("/d/ARCH.QBX", 12345678), "/d/ARCH.QBX/12/34/56/12345678.TIF");
    EXPECT_EQ(archive::Get_ImagePath("/d/ARCH.QBX", 99999999), "/d/ARCH.QBX/99/99/99/99999999.TIF");
    EXPECT_EQ(archive::Get_ImagePath("base/", 1),
              "base//00/00/00/00000001.TIF"); // base used as given
    // Cutting to eight digits would name another page's file.
    EXPECT_THROW(archive::Get_ImagePath("/d", 100000001), tvx::vbrt::RuntimeError);
    EXPECT_THROW(archive::Get_ImagePath("/d", -1), tvx::vbrt::RuntimeError);
}

TEST_F(PagePathsTest, ContainerPathCreatesTheMissingLevels) {
    QString archive = file("ARCH");
    fs::create_directory(dir_ / "ARCH.QBX");
    QString expected = archive + ".QBX/00/01/02/00010203.TIF";
    EXPECT_EQ(archive::Get_ContainerImagePath(archive, 10203), expected);
    EXPECT_TRUE(QFileInfo(archive + ".QBX/00/01/02").isDir());
    EXPECT_FALSE(QFileInfo::exists(expected)); // the page file itself is not made
    EXPECT_EQ(archive::Get_ContainerImagePath(archive + ".QBX", 10203), expected);
    // The extension is recognised in any case; the folder keeps its own spelling.
    fs::create_directory(dir_ / "LOWER.qbx");
    EXPECT_EQ(archive::Get_ContainerImagePath(file("LOWER.qbx"), 10204),
              file("LOWER.qbx/00/01/02/00010204.TIF"));
    EXPECT_EQ(archive::Get_ContainerImagePath(archive, 0), archive + ".QBX/tempimage.$$$");
    EXPECT_EQ(archive::Get_ContainerImagePath(archive + ".QBF", 0), archive + ".QBF/tempimage.$$$");
    EXPECT_EQ(archive::Get_ContainerImagePath(archive, 100000000), "");
    dir_.write("ARCH.QBX/11", "a file where a folder must go");
    EXPECT_EQ(archive::Get_ContainerImagePath(archive, 11000000), "");
    // An archive path without extension finds a folder spelt ".qbx" on disk.
    EXPECT_EQ(archive::Get_ContainerImagePath(file("LOWER"), 10205),
              file("LOWER.qbx/00/01/02/00010205.TIF"));
}

// Workstations storing pages at once make the same new folders at the same
// moment; each gets its page path, whoever made the folder.
TEST_F(PagePathsTest, ContainerPathsAskedForAtOnceAllGetTheirFolder) {
    const QString archive = file("ARCH");
    fs::create_directory(dir_ / "ARCH.QBX");
    constexpr int kWorkstations = 4;
    constexpr int kFolders = 400; // 20 to a folder of the first level
    std::barrier together(kWorkstations);
    std::atomic<int> missing = 0;
    std::vector<std::thread> workstations;
    for (int w = 0; w < kWorkstations; ++w) {
        workstations.emplace_back([&, w] {
            for (int f = 0; f < kFolders; ++f) {
                together.arrive_and_wait();
                const std::int32_t number = (f / 20) * 1000000 + (f % 20) * 10000 + w;
                if (archive::Get_ContainerImagePath(archive, number).isEmpty()) {
                    ++missing;
                }
            }
        });
    }
    for (std::thread& t : workstations) {
        t.join();
    }
    EXPECT_EQ(missing, 0);
    EXPECT_TRUE(QFileInfo(archive + ".QBX/19/19/00").isDir());
}

TEST_F(PagePathsTest, VersionMarkerIsCreatedThenRenamed) {
    services::programState().ArchivePath = file("ARCH");
    fs::create_directory(dir_ / "ARCH.QBX");
    QStringList markers;
    archive::Update_VersionFile();
    ASSERT_EQ(services::fileTools().FindFirst(file("ARCH.QBX/*.ver"), &markers), 1);
    QString first = markers[0];
    EXPECT_TRUE(QRegularExpression("^[0-8A-Y]{8}\\.ver$").match(first).hasMatch());
    archive::Update_VersionFile();
    ASSERT_EQ(services::fileTools().FindFirst(file("ARCH.QBX/*.ver"), &markers), 1);
    EXPECT_NE(markers[0], first);
    services::programState().LibraryMode = true;
    archive::Update_VersionFile();
    EXPECT_EQ(services::fileTools().FindFirst(file("ARCH.QBX/*.ver"), &markers), 1);
    services::programState().LibraryMode = false;
    // The marker of an archive whose folder is spelt ".qbx" lands in that folder.
    fs::create_directory(dir_ / "small.qbx");
    services::programState().ArchivePath = file("small");
    archive::Update_VersionFile();
    EXPECT_EQ(services::fileTools().FindFirst(file("small.qbx/*.ver"), &markers), 1);
    services::programState().ArchivePath = file("MISSING");
    EXPECT_THROW(archive::Update_VersionFile(), tvx::vbrt::RuntimeError);
}
