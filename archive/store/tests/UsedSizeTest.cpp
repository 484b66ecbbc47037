// The used size: its two stored forms, the maximum, the bar and the
// threshold warnings.

#include "testsupport/StoreTest.h"
#include "testsupport/StoreTweaks.h"

#include "archive/config/ArchiveConfig.h"
#include "archive/location/PagePaths.h"
#include "archive/store/SharedArchive.h"
#include "services/components/IniAccess.h"
#include "services/state/ProgramState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/wait.h>
#include <unistd.h>

namespace tvx::test {
namespace {

// Each test gets a fresh demo archive with store_ pointed at its INI but not opened, so the size
// functions run without an open database. The helpers set and read the two stored forms directly,
// past the store: the marker file's name and the INI key.
class UsedSizeTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        archive_ = makeArchive();
        ini_ = archive_.folder + "/QBXDATA.INI";
        tvx::test::StoreTweaks::setIniFile(*store_, ini_);
    }
    // The archive folder's size markers.
    QStringList markers() const { return QDir(archive_.folder).entryList({"*.size"}, QDir::Files); }
    // Leaves exactly one marker, or none for an empty name. The file stays empty since the size is
    // in its name alone. A failing ASSERT returns from this helper only, not from the test that
    // called it.
    void setMarker(const QString& name) {
        for (const QString& m : markers()) {
            QFile::remove(archive_.folder + "/" + m);
        }
        if (!name.isEmpty()) {
            QFile f(archive_.folder + "/" + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    void setKey(const QString& value) {
        services::iniAccess().WriteValue(archive::kArchiveSettings, "Used Size", value, ini_);
    }
    // The default ? tells a missing key from a stored number.
    QString key() {
        return services::iniAccess().ReadText(archive::kArchiveSettings, "Used Size", "?", ini_);
    }

    demo::DemoResult archive_;
    QString ini_;
};

TEST_F(UsedSizeTest, TheMarkerWinsOverTheKeyAndNothingMeansZero) {
    EXPECT_EQ(store_->size().Get_ArchivUsedsize(), archive_.usedBytes);
    setMarker("1048576.size");
    setKey("5");
    EXPECT_EQ(store_->size().Get_ArchivUsedsize(), 1048576);
    EXPECT_EQ(store_->size().UsedSize, 1048576);
    setMarker("");
    EXPECT_EQ(store_->size().Get_ArchivUsedsize(), 5);
    services::iniAccess().WriteValue(archive::kArchiveSettings, "Used Size", "", ini_);
    QFile::remove(ini_);
    EXPECT_EQ(store_->size().Get_ArchivUsedsize(), 0);
    // Another archive's INI leaves the window's value alone.
    EXPECT_EQ(store_->size().Get_ArchivUsedsize(ini_), 0);
}

TEST_F(UsedSizeTest, AddingRenamesTheMarkerAndWritesTheKey) {
    setMarker("1048576.size");
    EXPECT_EQ(store_->size().Add_UsedSize(2048), 1050624);
    EXPECT_EQ(key(), "1050624");
    EXPECT_EQ(markers(), QStringList{"1050624.size"});
    EXPECT_EQ(store_->size().Add_UsedSize(-1050624), 0);
    EXPECT_EQ(markers(), QStringList{"0.size"});
    EXPECT_EQ(key(), "0");
    EXPECT_EQ(store_->size().Add_UsedSize(500, true), 500);
    EXPECT_EQ(markers(), QStringList{"500.size"});
    setMarker("");
    EXPECT_EQ(store_->size().Add_UsedSize(0), 500); // from the key
    EXPECT_EQ(markers(), QStringList{"500.size"});
    // The bar shows the new total.
    ASSERT_TRUE(display_);
    EXPECT_EQ(display_->value, 500.0f);
}

TEST_F(UsedSizeTest, AnUnreadableMarkerLeavesTheTotalAsItWas) {
    setMarker("12ab.size");
    setKey("777");
    store_->size().UsedSize = 4096;
    // 12ab is no number: reading throws, while adding does not, returns the unchanged UsedSize and
    // writes neither form.
    EXPECT_THROW(store_->size().Get_ArchivUsedsize(), std::exception);
    EXPECT_EQ(store_->size().Add_UsedSize(100), 4096);
    EXPECT_EQ(markers(), QStringList{"12ab.size"});
    EXPECT_EQ(key(), "777");
}

TEST_F(UsedSizeTest, MaximumSizeTextsAndUsableSize) {
    struct Case {
        const char* text;
        std::int64_t bytes;
    };
    // A comma marks megabytes, and what follows it is dropped: 650,00 is 650 * 1048576 =
    // 681574400, and 12,5 counts as 12 * 1048576 = 12582912. Without a comma the number is bytes.
    // Leading blanks are skipped; empty or non-numeric text gives 0.
    for (Case c : {Case{"650,00", 681574400}, Case{"650", 650}, Case{"", 0}, Case{"12,5", 12582912},
                   Case{"abc", 0}, Case{" 100000", 100000}}) {
        EXPECT_EQ(archive::parseMaximumSize(c.text), c.bytes) << c.text;
    }
    services::iniAccess().WriteValue(archive::kArchiveSettings, "Maximum Size", "100000", ini_);
    store_->Get_ArchivConfig();
    EXPECT_EQ(store_->size().MaximumSize, 100000);
    EXPECT_EQ(store_->size().UsableSize, 98000);
    store_->size().UsedSize = 97000;
    // 97000 + 1000 reaches 98000 exactly and still fits; one byte more does not, and brings the
    // one warning.
    EXPECT_TRUE(store_->size().Check_UsedSize(1000).fits);
    const archive::SizeCheck full = store_->size().Check_UsedSize(1001);
    EXPECT_FALSE(full.fits);
    ASSERT_EQ(full.notices.size(), 1u);
    EXPECT_EQ(full.notices[0], services::Notice::warning(" 12183"));
    store_->size().UsableSize = 0; // no maximum
    EXPECT_TRUE(store_->size().Check_UsedSize(1'000'000'000).fits);
}

TEST_F(UsedSizeTest, EachThresholdWarnsOnceUntilTheSizeDropsBelowIt) {
    store_->workUnder(QString()); // the limit is the maximum itself
    store_->size().MaximumSize = 1000;
    store_->size().UsedSize = 500;
    store_->size().UpdateIndicator();
    EXPECT_TRUE(warnings_.isEmpty());
    store_->size().UsedSize = 960;
    store_->size().UpdateIndicator();
    // 960 of 1000 is 96 percent, past 80, 85, 90 and 95, so one update gives four warnings.
    EXPECT_EQ(warnings_, (QStringList{" 13381", " 13381", " 13381", " 13381"}));
    store_->size().UpdateIndicator();
    EXPECT_EQ(warnings_.size(), 4);
    store_->size().UsedSize = 820;
    store_->size().UpdateIndicator();
    // A negative sign marks a threshold that has warned. At 82 percent 85, 90 and 95 are armed
    // again and 80 stays spent; at 86 percent below, only 85 warns, which makes five.
    EXPECT_EQ(store_->size().WarningThresholds, (std::array<float, 4>{-80, 85, 90, 95}));
    store_->size().UsedSize = 860;
    store_->size().UpdateIndicator();
    EXPECT_EQ(warnings_.size(), 5);
    // A shown size counts the added bytes too.
    warnings_.clear();
    store_->size().UsedSize = 100;
    // 100 + 840 is 94 percent, so 95 does not warn. Had the drop to 100 been shown by itself
    // first, 80 and 85 would have been armed again.
    store_->size().UpdateIndicator(840);
    EXPECT_EQ(warnings_, QStringList{" 13381"}); // 90 warns; 80 and 85 stay disarmed
}

TEST_F(UsedSizeTest, TheDriveLimitCountsForTheCaptionAndWarningsTheMaximumForTheBar) {
    store_->workUnder(archive_.archivePath);
    store_->size().MaximumSize = std::int64_t(1) << 60; // larger than any disk
    store_->size().UsedSize = 0;
    store_->size().UpdateIndicator();
    ASSERT_TRUE(display_);
    EXPECT_EQ(display_->maximum, float(store_->size().MaximumSize));
    EXPECT_TRUE(display_->caption.startsWith("0 KB / ")) << display_->caption.toStdString();
    // 2^60 bytes are 1048576 TB. While the drive's limit is below a terabyte, a caption ending in
    // TB would show that the maximum was used in its place.
    EXPECT_FALSE(display_->caption.endsWith("TB")) << display_->caption.toStdString();
}

TEST_F(UsedSizeTest, NoMaximumMeansNoWarningsAndLibrariesShowNothing) {
    store_->workUnder(archive_.archivePath);
    store_->size().MaximumSize = 0;
    store_->size().UsedSize = 1 << 20;
    store_->size().UpdateIndicator();
    EXPECT_TRUE(warnings_.isEmpty());
    ASSERT_TRUE(display_);
    EXPECT_GT(display_->maximum, display_->value);
    // Emptied so that a display seen afterwards can only come from the library-mode update.
    display_.reset();
    services::programState().LibraryMode = true;
    store_->size().UpdateIndicator();
    EXPECT_FALSE(display_);
    // The INI and the marker are still written in library mode.
    store_->size().Add_UsedSize(10, true);
    // The archive already held its demo pages, yet the marker ends at 10, as the number passed
    // with true replaces the total.
    EXPECT_EQ(markers(), QStringList{"10.size"});
}

TEST_F(UsedSizeTest, WorkstationsAddingAtOnceLoseNoAddition) {
    setMarker("1000.size");
    setKey("1000");
    constexpr int kWorkers = 4;
    constexpr int kAdds = 40;
    std::vector<pid_t> children;
    for (int w = 0; w < kWorkers; ++w) {
        // Real processes, not threads, because each workstation has its own memory and shares only
        // the files of the archive.
        const pid_t child = fork();
        if (child == 0) {
            // Each child is a workstation of its own with its own store.
            archive::ArchiveStore store;
            tvx::test::StoreTweaks::setIniFile(store, ini_);
            for (int i = 0; i < kAdds; ++i) {
                store.size().Add_UsedSize(w + 1);
            }
            // _exit ends the child without running the exit handlers and static destructors it
            // copied from the test process.
            _exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // 1000 + 40 * 10 = 1400; an addition that overwrote another's would leave less. Marker and key
    // must both end there.
    const std::int64_t expected = 1000 + kAdds * (1 + 2 + 3 + 4);
    EXPECT_EQ(markers(), QStringList{QString::number(expected) + ".size"});
    EXPECT_EQ(key(), QString::number(expected));
}

TEST_F(UsedSizeTest, OpeningAfterAKilledWorkstationClearsUpAndMeasuresAgain) {
    const QString folder = archive_.folder + "/";
    // A killed workstation: its session still counted, a temporary INI copy,
    // a staged page file whose document never committed, and a used size
    // that has not caught up.
    auto leaveUnclean = [&](int sessions) {
        ASSERT_TRUE(leaveSessionsCounted(archive_.folder, sessions));
        QFile tmp(folder + ".QBXDATA.INI.x1y2z3.tmp");
        ASSERT_TRUE(tmp.open(QIODevice::WriteOnly));
        tmp.close();
        const QString staged = archive::Get_ImagePath(archive_.folder, 77777);
        QDir().mkpath(QFileInfo(staged).path());
        // QFile::copy does not overwrite, and the first round leaves this file in place, so the
        // second would fail without the removal.
        QFile::remove(staged);
        ASSERT_TRUE(QFile::copy(archive::Get_ImagePath(archive_.folder, 1), staged));
        // Marker, key and real total all differ, so the checks can tell which of them an opening
        // went by.
        setMarker("123.size");
        setKey("99");
    };
    // Not alone: another workstation has the archive open, so nothing of
    // the others is touched; only the INI follows the marker.
    services::Notices quiet;
    {
        // A live session, held until the end of this block; its end leaves the store alone for the
        // second part.
        std::unique_ptr<archive::ArchiveSession> other =
            archive::ArchiveSession::join(ini_, store_->database(), quiet);
        ASSERT_TRUE(other);
        leaveUnclean(2); // the other one and the killed one
        ASSERT_EQ(open(archive_.archivePath), 1);
        // The key takes 123 from the marker; the size is not measured while another has the
        // archive open.
        EXPECT_EQ(key(), "123");
        EXPECT_TRUE(QFileInfo::exists(archive::Get_ImagePath(archive_.folder, 77777)));
        EXPECT_TRUE(QFileInfo::exists(folder + ".QBXDATA.INI.x1y2z3.tmp"));
        store_->Close_DB();
    }
    // Alone: the recovery runs.
    leaveUnclean(1);
    ASSERT_EQ(open(archive_.archivePath), 1);
    const std::int64_t bytes = archive::pageFileBytes(archive_.folder);
    // The staged copy of page 1 is no longer counted, as it has been moved out of the page
    // folders, so the sum is the original one.
    EXPECT_EQ(bytes, archive_.usedBytes);
    EXPECT_EQ(markers(), QStringList{QString::number(bytes) + ".size"});
    EXPECT_EQ(key(), QString::number(bytes));
    EXPECT_FALSE(QFileInfo::exists(folder + ".QBXDATA.INI.x1y2z3.tmp"));
    EXPECT_FALSE(QFileInfo::exists(archive::Get_ImagePath(archive_.folder, 77777)));
    EXPECT_TRUE(QFileInfo::exists(folder + archive::kSetAsideFolderName + "/00077777.TIF"));
    EXPECT_TRUE(opened_.empty()) << textsOf(opened_).join('|').toStdString();
    // A clean close and the next opening leave everything as it is.
    store_->Close_DB();
    // A marker 5 bytes off the real sum shows that nothing is measured after a clean close: a
    // measurement would give bytes, but the key takes bytes + 5.
    setMarker(QString::number(bytes + 5) + ".size");
    ASSERT_EQ(open(archive_.archivePath), 1);
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(key(), QString::number(bytes + 5));
}

// A stray second marker ("1.size" beside the real one) tells nothing: the
// used size is measured from the page files again, never taken from
// whichever marker sorts first.
TEST_F(UsedSizeTest, TwoMarkersMakeTheUsedSizeBeMeasuredAgain) {
    const std::int64_t bytes = archive::pageFileBytes(archive_.folder);
    auto strayMarker = [&] {
        QFile f(archive_.folder + "/1.size");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    strayMarker();
    ASSERT_EQ(markers().size(), 2);
    EXPECT_EQ(store_->size().Get_ArchivUsedsize(ini_), bytes);

    ASSERT_EQ(open(archive_.archivePath), 1);
    EXPECT_EQ(markers(), QStringList{QString::number(bytes) + ".size"});
    EXPECT_EQ(key(), QString::number(bytes));
    EXPECT_EQ(store_->size().Get_ArchivUsedsize(), bytes);

    // One appearing while the archive is open: the next addition measures.
    strayMarker();
    // The total is measured first and 100 added to it, so the number in 1.size does not count;
    // both markers give way to one.
    EXPECT_EQ(store_->size().Add_UsedSize(100), bytes + 100);
    EXPECT_EQ(markers(), QStringList{QString::number(bytes + 100) + ".size"});
    EXPECT_EQ(key(), QString::number(bytes + 100));
}

TEST_F(UsedSizeTest, TheLargeDemoArchiveKeepsItsTotalInTheMarkerAndTheIni) {
    demo::LargeOptions o;
    o.root = folder() + "/large";
    o.records = 40;
    o.sharedPages = 3;
    QDir().mkpath(o.root);
    const demo::DemoResult large = demo::buildLargeArchive(o);
    // Keeps the comparisons below from passing on an empty archive, where all would be 0.
    ASSERT_GT(large.usedBytes, 0);
    EXPECT_EQ(large.usedBytes, archive::pageFileBytes(large.folder));
    EXPECT_EQ(QDir(large.folder).entryList({"*.size"}, QDir::Files),
              QStringList{QString::number(large.usedBytes) + ".size"});
    EXPECT_EQ(services::iniAccess().ReadText(archive::kArchiveSettings, "Used Size", "?",
                                             large.folder + "/QBXDATA.INI"),
              QString::number(large.usedBytes));
}

} // namespace
} // namespace tvx::test
