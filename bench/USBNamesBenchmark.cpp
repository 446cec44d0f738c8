// The first look-up in each of the bundle's USB name tables, which reads, decompresses and parses
// the table. Each iteration starts this program afresh, so that nothing has been read or
// allocated before; the new process times its own look-ups and prints them.

#include "RunBenchmarks.h"
#include "model/UIString.h"
#include "platform/USBNames.h"
#include "system/Bundle.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

// The benchmark passes this to the child and main compares it with argv[1], so both sides must use
// this one constant.
constexpr auto lookUpArgument = "--first-look-up";
constexpr std::int64_t appleVendorID = 0x05AC;
constexpr std::int64_t iPadProductID = 0x12AB;
constexpr int childTimeoutMs = 30'000;

// Keeps the fraction that a cast to whole milliseconds would drop: 1,500,000 ns gives 1.5.
double millisecondsBetween(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

/// In the fresh process: prints the times of the first vendor and the first product look-up.
int lookUpOnce() {
    velmora::useTextsFrom(VELMORA_BUNDLE "/Contents/Resources");
    // Made before the clock starts, so constructing it counts towards neither time.
    const velmora::USBNames names(velmora::Bundle(VELMORA_BUNDLE));
    const Clock::time_point start = Clock::now();
    const QString vendor = names.describeVendor(appleVendorID);
    const Clock::time_point vendorDone = Clock::now();
    const std::optional<QString> product =
        names.productName(appleVendorID, iPadProductID, std::nullopt);
    const Clock::time_point productDone = Clock::now();
    // Checked only after the last time is taken, so these calls add nothing to it. The exit code 1
    // makes the parent skip the benchmark with this message.
    if (names.vendors().empty() || names.products().empty()) {
        std::fprintf(stderr, "The USB name tables are missing or empty\n");
        return 1;
    }
    std::printf("%f %f %zu %zu\n", millisecondsBetween(start, vendorDone),
                millisecondsBetween(vendorDone, productDone), names.vendors().size(),
                names.products().size());
    benchmark::DoNotOptimize(vendor);
    benchmark::DoNotOptimize(product);
    return 0;
}

void BM_FirstLookUpInBothTables(benchmark::State& state) {
    double vendorMs = 0, productMs = 0, vendors = 0, products = 0;
    for (auto _ : state) {
        QProcess child;
        // applicationFilePath needs the QCoreApplication that main makes before it runs the
        // benchmarks.
        child.start(QCoreApplication::applicationFilePath(), {lookUpArgument});
        if (!child.waitForFinished(childTimeoutMs) || child.exitCode() != 0) {
            state.SkipWithError(child.readAllStandardError().constData());
            return;
        }
        const QStringList fields = QString(child.readAllStandardOutput()).split(' ');
        // Matches the four values that lookUpOnce prints, separated by single spaces; a change to
        // that format must be made here too.
        if (fields.size() != 4) {
            state.SkipWithError("the look-up printed no times");
            return;
        }
        const double vendor = fields[0].toDouble(), product = fields[1].toDouble();
        // The library expects seconds: 1.5 ms and 2.5 ms become 0.004. Starting the process and
        // waiting for it stay out of the result.
        state.SetIterationTime((vendor + product) / 1000);
        vendorMs += vendor;
        productMs += product;
        vendors = fields[2].toDouble();
        products = fields[3].toDouble();
    }
    // The times are averaged over the iterations, while the table sizes are those of the last
    // child.
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["vendor_ms"] = vendorMs / iterations;
    state.counters["product_ms"] = productMs / iterations;
    state.counters["vendors"] = vendors;
    state.counters["products"] = products;
}
BENCHMARK(BM_FirstLookUpInBothTables)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Tested before QCoreApplication is made, so that the child's look-ups don't run after Qt's
    // application set-up.
    if (argc == 2 && std::strcmp(argv[1], lookUpArgument) == 0) {
        return lookUpOnce();
    }
    const QCoreApplication application(argc, argv);
    return velmora::bench::runBenchmarks(argc, argv);
}
