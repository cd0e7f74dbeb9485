// The simulated link: status reads per second, and a process with 64 KiB of
// code loaded through the primitives into the resident driver.
#include "link.h"
#include "link_card.h"
#include "orvelload.h"
#include "port.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

struct NullConsole : ports::Console {
    void Write(std::string_view) override {}
};
struct NoKeys : ports::Keyboard {
    int ReadKey() override { return 'n'; }
};
struct FastClock : ports::DosClock {
    // Each call moves the time on by one hundredth and wraps from 99 to 0, so a wait ends after a
    // number of calls.
    int now = 0;
    int Hundredths() override { return now = (now + 1) % 100; }
};

void BM_StatusReads(benchmark::State& state) {
    ports::sim::SimLinkCard card;
    card.HoldInput(-1);
    dos::LinkPort link{card, 336, dos::kSednaPollLimit};
    for (auto _ : state)
        benchmark::DoNotOptimize(dos::LinkReceiveByte(link));
    // Items are the reads counted by the card, since one receive call can poll many times.
    state.SetItemsProcessed(static_cast<int64_t>(card.StatusReads()));
}
BENCHMARK(BM_StatusReads)->Unit(benchmark::kMillisecond);

void BM_CodeLoad64KiB(benchmark::State& state) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "tarvo-link-bench.bin";
    std::string code(65536, '\0');
    for (size_t i = 0; i < code.size(); ++i)
        code[i] = static_cast<char>(i * 13);
    // The zero bytes are added as strings of length 1, because a literal would end at them. The
    // last \x01 closes its literal early, or the hex escape would swallow the F2F2 after it.
    port::WriteFileBytes(file, "4000001F\x01" + std::to_string(code.size()) + "F70000F" +
                                   std::string(1, '\0') + code + "0F1000F0F" + std::string(1, '\0') +
                                   "F\x01"
                                   "F2F2000000");
    NullConsole out;
    NoKeys keys;
    FastClock clock;
    for (auto _ : state) {
        // A new card that is already booted keeps each load independent of the one before.
        ports::sim::LinkCardState booted;
        booted.booted = true;
        ports::sim::SimLinkCard card({}, booted);
        dos::Orvelload loader({card, out, keys, clock});
        if (loader.LoadProcessOverLink(file.string(), 336) != 1) state.SkipWithError("not loaded");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(code.size()));
    std::filesystem::remove(file);
}
BENCHMARK(BM_CodeLoad64KiB)->Unit(benchmark::kMillisecond);

} // namespace
