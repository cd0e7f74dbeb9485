// tarvousb through its dispatch routine: 64 KiB bulk reads and a 64 KiB RAM
// image (128 control requests of 512 bytes).
#include "host.h"
#include "tarvousb_codes.h"

#include <benchmark/benchmark.h>

namespace {

// Times a bulk read and a RAM image load as requests through the host's dispatch routine. Both
// benchmarks set up one Unit before their loop; its constructor attaches, starts and opens in that
// order, because Start needs the board number and the requests need the handle. Between passes the
// board's URBs are cleared with the timer stopped.
struct Unit {
    tarvousb::host::Host host;
    int board = -1;
    int handle = -1;
    Unit() {
        host.Attach(board);
        host.Start(board);
        host.TarvousbOpen("Tarvousb-0", handle);
    }
};

void BM_BulkRead64KiB(benchmark::State& state) {
    Unit unit;
    const std::vector<uint8_t> data(65536, 0x5A);
    const std::vector<uint8_t> pipe1 = {1, 0, 0, 0};
    for (auto _ : state) {
        state.PauseTiming();
        // A read uses up its answer, so 64 KiB are queued again before each pass, outside the
        // timing; otherwise the length check below would end the run.
        unit.host.BoardAt(unit.board).QueueAnswer(0x81, data);
        unit.host.BoardAt(unit.board).ClearUrbs();
        state.ResumeTiming();
        auto r = unit.host.TarvousbIoctl(unit.handle, IOCTL_TARVOUSB_BULK_READ, pipe1, 65536);
        if (r.information != 65536) state.SkipWithError("short read");
    }
    state.SetBytesProcessed(state.iterations() * 65536);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BulkRead64KiB);

void BM_RamImage64KiB(benchmark::State& state) {
    Unit unit;
    const std::vector<uint8_t> image(65536, 0xA5);
    for (auto _ : state) {
        auto r = unit.host.TarvousbIoctl(unit.handle, IOCTL_TARVOUSB_LOAD_RAM_IMAGE, image, 0);
        benchmark::DoNotOptimize(r.status);
        state.PauseTiming();
        unit.host.BoardAt(unit.board).ClearUrbs();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * 65536);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RamImage64KiB);

} // namespace
