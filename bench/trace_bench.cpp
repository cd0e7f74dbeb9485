// The trace window's work on a large program and a full buffer: building the
// display, matching the records into events and routine calls, and writing
// the value column.
#include "trace_model.h"
#include "trace_steps.h"

#include <benchmark/benchmark.h>

namespace {

// 2,000 lines: INIT, an EVENT with loops of traced assignments and a routine
// call, FINISH, the routine.
TraceViewData LargeView() {
    TraceViewData view;
    view.editorLines = {"DIM K AS INTEGER", "DIM X AS FLOAT", "INIT:", "?  X = 0.5", "EVENT:"};
    while (view.editorLines.size() < 1990) {
        view.editorLines.push_back("?  FOR I = 1 TO 4");
        for (int k = 0; k < 5; ++k)
            view.editorLines.push_back("?    K = K + " + std::to_string(k));
        view.editorLines.push_back("?    BUMP");
        view.editorLines.push_back("?  NEXT I");
        view.editorLines.push_back("?  X = X * 2");
    }
    view.editorLines.push_back("FINISH:");
    while (view.editorLines.size() < 1997)
        view.editorLines.push_back("  K = 0");
    view.editorLines.insert(view.editorLines.end(), {"SUB BUMP", "?  K = K + 1", "ENDSUB"});
    view.trace.bufferLength = 100000;
    view.trace.initLine = 2 + kTraceLineOffset;
    view.trace.eventLine = 4 + kTraceLineOffset;
    view.trace.finishLine = 1990 + kTraceLineOffset;
    view.variableSymbols = {{"K", "@ILN@LDK"}, {"X", "@KLN@LDX"}};
    return view;
}

// Events that walk the program's lines in order, each call into the
// routine, until the buffer is full.
TraceBuffer FullBuffer(const TraceViewData& view) {
    std::vector<int32_t> words(100000, 0);
    int at = 2, event = 1;
    const int header = 1997 + kTraceLineOffset;
    auto put = [&](int32_t value, int32_t line) {
        if (at + 2 > 100000) return;
        words[static_cast<size_t>(at)] = value;
        words[static_cast<size_t>(at + 1)] = line;
        at += 2;
    };
    while (at + 2 <= 100000) {
        for (int line = view.trace.eventLine; line < view.trace.finishLine && at + 2 <= 100000; ++line) {
            const bool call = view.editorLines[static_cast<size_t>(line - kTraceLineOffset)] == "?    BUMP";
            if (call) {
                put(line, header);
                put(line, header + 1);
            } else {
                put(line == view.trace.eventLine ? event++ : line, line);
            }
        }
    }
    words[0] = 2;
    TraceBuffer buffer;
    buffer.Accept(words, 100000);
    return buffer;
}

void BM_BuildDisplay(benchmark::State& state) {
    const TraceViewData view = LargeView();
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildTraceDisplay(view));
}
BENCHMARK(BM_BuildDisplay)->Unit(benchmark::kMillisecond);

// The first call of the routine expanded.
TraceDisplay ExpandedDisplay(const TraceViewData& view) {
    TraceDisplay display = BuildTraceDisplay(view);
    for (int d = 0; d < display.programLines; ++d)
        if (ToggleCallExpansion(view, display, d)) break;
    return display;
}

void BM_MatchRecords(benchmark::State& state) {
    const TraceViewData view = LargeView();
    const TraceDisplay display = ExpandedDisplay(view);
    const TraceBuffer buffer = FullBuffer(view);
    TraceSteps steps;
    steps.Build(view, display);
    for (auto _ : state) {
        steps.Match(buffer);
        benchmark::DoNotOptimize(steps.EventCount());
    }
}
BENCHMARK(BM_MatchRecords)->Unit(benchmark::kMillisecond);

void BM_Annotate(benchmark::State& state) {
    const TraceViewData view = LargeView();
    TraceDisplay display = ExpandedDisplay(view);
    const TraceBuffer buffer = FullBuffer(view);
    TraceSteps steps;
    steps.Build(view, display);
    steps.Match(buffer);
    for (auto _ : state) {
        steps.Annotate(display);
        benchmark::DoNotOptimize(display.lines.data());
    }
}
BENCHMARK(BM_Annotate)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
