/*
 * Checks how numbers are taken from a counter file, using real files in the test's own folder. The
 * file holds the next number to hand out, left-aligned in eight characters. Tests write the file,
 * take numbers through the fixture and compare both the number and the bytes left behind. The last
 * one lets separate processes compete for one file.
 */
#include "testsupport/ProgramTest.h"

#include "archive/location/CounterFile.h"

#include "platform/fileshare/SharedFile.h"

#include <QProcess>

#include <set>

using namespace tvx;
using namespace tvx::archive;
using tvx::test::TempDir;

namespace {

class CounterFileTest : public tvx::test::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        services::programState().ShowTextNumbers = true; // message 13028 shows as " 13028"
    }
    void TearDown() override {
        EXPECT_TRUE(messages_.isEmpty()) << "a counter never shows a box itself";
        ProgramTest::TearDown();
    }
    QString owner() const { return file("QBXDATA.INI"); }
    // Takes a number; what the outcome says goes to notices_.
    std::int32_t take(const CounterRetry& retry = {}) {
        const CounterOutcome out = takeNextCounter(owner(), 1, retry);
        for (const services::Notice& n : out.notices) {
            EXPECT_EQ(n.kind, services::Notice::Kind::Warning);
            notices_ << n.text;
        }
        // Number 0 and a notice must come together; either one without the other fails the calling
        // test.
        EXPECT_EQ(out.number == 0, !out.notices.empty());
        return out.number;
    }
    // Grows over all calls in one test, so a loop that counts notices per case must clear it
    // first.
    QStringList notices_;
    std::string counter() const { return TempDir::read(dir_ / "QBXDATA.CNT"); }
    const archive::CounterRetry quick{3, 0.01};
};

} // namespace

TEST_F(CounterFileTest, CounterFileLiesBesideItsOwner) {
    EXPECT_EQ(archive::Counter_FilePath("/a/QBXDATA.INI"), "/a/QBXDATA.CNT");
    EXPECT_EQ(archive::Counter_FilePath("/a/POSTIDX/QBXPOST.CNT"), "/a/POSTIDX/QBXPOST.CNT");
}

TEST_F(CounterFileTest, NewCounterStartsAtOneAndStoresTheNext) {
    EXPECT_EQ(take(), 1);
    EXPECT_EQ(counter(), "2       ");
    EXPECT_EQ(take(), 2);
    EXPECT_EQ(counter(), "3       ");
    EXPECT_TRUE(notices_.isEmpty());
}

TEST_F(CounterFileTest, BlankOrZeroCountsAsOneAndTextAfterTheFieldStays) {
    struct Case {
        std::string stored;
        int handedOut;
        // The whole file after the take: "41" has two characters but is written back as a full
        // field of eight, "42      ".
        std::string after;
    } cases[] = {
        {"", 1, "2       "},          {"        ", 1, "2       "},
        {"0       ", 1, "2       "},  {"41", 41, "42      "},
        {"  77    ", 77, "78      "}, {"12345678tail", 12345678, "12345679tail"},
    };
    for (const auto& c : cases) {
        dir_.write("QBXDATA.CNT", c.stored);
        EXPECT_EQ(take(), c.handedOut) << '"' << c.stored << '"';
        EXPECT_EQ(counter(), c.after);
    }
}

TEST_F(CounterFileTest, GarbageHandsOutNothing) {
    for (std::string garbage :
         {std::string("12ab    "), std::string("abc"), std::string("1 2     "),
          std::string("\0\0\0\0\0\0\0\0", 8), std::string("-5      ")}) {
        dir_.write("QBXDATA.CNT", garbage);
        notices_.clear();
        EXPECT_EQ(take(), 0);
        // The damaged file must stay as it was: starting over at 1 would hand out numbers already
        // in use.
        EXPECT_EQ(counter(), garbage);
        ASSERT_EQ(notices_.size(), 1);
        EXPECT_TRUE(notices_[0].startsWith(" 264")) << notices_[0].toStdString(); // read error
    }
}

TEST_F(CounterFileTest, NumbersPastEightDigitsAreRefused) {
    dir_.write("QBXDATA.CNT", "99999998");
    EXPECT_EQ(take(), 99999998);
    EXPECT_EQ(counter(), "99999999");
    // Handing out 99999999 would mean storing 100000000, which has nine digits, so the last number
    // handed out is 99999998.
    EXPECT_EQ(take(), 0);
    EXPECT_EQ(counter(), "99999999");
    ASSERT_EQ(notices_.size(), 1);
    EXPECT_TRUE(notices_[0].startsWith(" 12859")) << notices_[0].toStdString(); // no room
}

TEST_F(CounterFileTest, BusyFileIsRetriedThenGivesZeroAndTheMessage) {
    dir_.write("QBXDATA.CNT", "5");
    auto holder = tvx::fileshare::SharedFile::open(
        dir_ / "QBXDATA.CNT", tvx::fileshare::Access::ReadWrite, tvx::fileshare::Share::DenyAll,
        tvx::fileshare::Disposition::OpenExisting);
    ASSERT_TRUE(holder);
    EXPECT_EQ(take(quick), 0);
    // Comparing the whole list also proves that the retries add up to a single notice.
    EXPECT_EQ(notices_, QStringList{" 13028"});
    EXPECT_EQ(counter(), "5");
    holder->close();
    // The refused take used up no number, so 5 is still next.
    EXPECT_EQ(take(quick), 5);
}

TEST_F(CounterFileTest, ManyProcessesNeverGetTheSameNumber) {
    constexpr int kProcesses = 8;
    constexpr int kEach = 500;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < kProcesses; ++i) {
        auto p = std::make_unique<QProcess>();
        // All processes are started before the first is waited for, so that their takes overlap.
        p->start(TVX_COUNTER_HAMMER, {owner(), QString::number(kEach)});
        processes.push_back(std::move(p));
    }
    // A multiset keeps duplicates and sorts: 1, 2, 2 would fail in the loop below, where the
    // second 2 meets the expected 3.
    std::multiset<int> numbers;
    for (auto& p : processes) {
        ASSERT_TRUE(p->waitForFinished(120000));
        ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
            // The split leaves an empty piece after the final line break, which would otherwise
            // count as number 0.
            if (!line.isEmpty()) {
                numbers.insert(line.toInt());
            }
        }
    }
    ASSERT_EQ(numbers.size(), static_cast<size_t>(kProcesses * kEach));
    int expected = 1;
    for (int n : numbers) {
        ASSERT_EQ(n, expected++) << "a number twice, or a gap";
    }
    // 8 times 500 takes hand out 1 to 4000, leaving 4001 as the next.
    EXPECT_EQ(counter(), "4001    ");
}
