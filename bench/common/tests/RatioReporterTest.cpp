// The ratio reporter pairs each case's own run with the peer's run however
// the library names them: plain, with a fixed iteration count, with
// arguments and with manual timing.

#include "bench/common/RatioReporter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each iteration reports `ms` milliseconds, so the times are exact.
void takes(benchmark::State& state, double ms) {
    for (auto _ : state) {
        // SetIterationTime takes seconds, hence the division. The reported value counts only for
        // benchmarks that have UseManualTime set, as the registrations in these tests do.
        state.SetIterationTime(ms / 1000.0);
    }
}

// Registers name/ours and name/peer with the same settings. An iterations value of 0 leaves the
// count to the library, and a negative arg means no argument. Both settings add parts to the run's
// name, which the pairing has to cope with: with_argument/ours becomes
// with_argument/ours/8/iterations:2/manual_time.
void registerPair(const std::string& name, const char* peer, double ours, double theirs,
                  int iterations, int arg = -1) {
    auto* a = benchmark::RegisterBenchmark((name + "/ours").c_str(), takes, ours);
    auto* b = benchmark::RegisterBenchmark((name + "/" + peer).c_str(), takes, theirs);
    for (auto* bm : {a, b}) {
        bm->UseManualTime();
        if (iterations > 0) {
            bm->Iterations(iterations);
        }
        if (arg >= 0) {
            bm->Arg(arg);
        }
    }
}

} // namespace

TEST(RatioReporterTest, EveryPairPrintsItsRatio) {
    registerPair("plain", "peer", 1.0, 2.0, 0);
    registerPair("fixed_iterations", "peer", 4.0, 1.0, 3);
    registerPair("with_argument", "peer", 2.0, 3.0, 2, 8);
    // The peer here is called other while the reporter looks for peer, so this case must get no
    // ratio line.
    registerPair("no_peer_run", "other", 1.0, 1.0, 2);

    tvx::bench::RatioReporter reporter("peer", tvx::bench::RatioReporter::Clock::Real);
    testing::internal::CaptureStdout();
    // Without a filter this runs whatever the process has registered so far. Registrations outlast
    // their test, so the later tests pass a name filter.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios("peer / ours");
    const std::string out = testing::internal::GetCapturedStdout();
    // Searching from the title on keeps output from the runs themselves out of the checks, which
    // matters for the name that must be absent.
    const std::string ratios = out.substr(out.find("peer / ours"));

    // The ratio is peer time over our time: 2.0 / 1.0 gives 2.00, and the next case's 1.0 / 4.0
    // gives 0.25.
    EXPECT_NE(ratios.find("plain                          2.00"), std::string::npos) << out;
    EXPECT_NE(ratios.find("fixed_iterations               0.25"), std::string::npos) << out;
    // The argument stays in the printed name, while the iteration count and the manual-time suffix
    // are dropped.
    EXPECT_NE(ratios.find("with_argument/8                1.50"), std::string::npos) << out;
    EXPECT_EQ(ratios.find("no_peer_run"), std::string::npos) << out;
}

TEST(RatioReporterTest, RepeatedCasesAreReadByTheirMedians) {
    for (const char* side : {"repeated/ours", "repeated/peer"}) {
        // Index 9 is the first letter after "repeated/", so ours takes 2 ms and the peer 5 ms.
        // With aggregates only, the reporter gets no single runs and must take the ratio 2.50 from
        // the aggregates.
        benchmark::RegisterBenchmark(side, takes, side[9] == 'o' ? 2.0 : 5.0)
            ->UseManualTime()
            ->Iterations(2)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
    }
    tvx::bench::RatioReporter reporter("peer", tvx::bench::RatioReporter::Clock::Real);
    testing::internal::CaptureStdout();
    benchmark::RunSpecifiedBenchmarks(&reporter, "repeated");
    reporter.printRatios("medians", true);
    const std::string out = testing::internal::GetCapturedStdout();
    // The leading newline ties the match to a title at the start of a line.
    const std::string ratios = out.substr(out.find("\nmedians"));
    EXPECT_NE(ratios.find("repeated                       2.50"), std::string::npos) << out;
    EXPECT_NE(ratios.find("(real time 2.50"), std::string::npos) << out;
    EXPECT_NE(ratios.find("medians)"), std::string::npos) << out;
    EXPECT_FALSE(reporter.anyFailed());
}

TEST(RatioReporterTest, SeveralPeersEachGetTheirRatio) {
    registerPair("two_peers", "first", 2.0, 4.0, 2);
    // registerPair has already added ours and the first peer, so only the second peer is added
    // here. Our 2 ms against 4 ms and 3 ms gives 2.00 and 1.50.
    benchmark::RegisterBenchmark("two_peers/second", takes, 3.0)->UseManualTime()->Iterations(2);
    tvx::bench::RatioReporter reporter(std::vector<std::string>{"first", "second"},
                                       tvx::bench::RatioReporter::Clock::Real);
    testing::internal::CaptureStdout();
    benchmark::RunSpecifiedBenchmarks(&reporter, "two_peers");
    reporter.printRatios("peers / ours");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string ratios = out.substr(out.find("peers / ours"));
    EXPECT_NE(ratios.find("two_peers vs first             2.00"), std::string::npos) << out;
    EXPECT_NE(ratios.find("two_peers vs second            1.50"), std::string::npos) << out;
    // The lines must follow the order of the peer list given to the reporter.
    EXPECT_LT(ratios.find("vs first"), ratios.find("vs second")) << out;
}
