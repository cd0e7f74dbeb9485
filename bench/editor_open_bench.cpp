// Opening a large source in the editor window, offscreen: the document reads
// the file into its view, which colours what it shows, against a bare
// QPlainTextEdit that is given the same text with setPlainText. Each
// iteration opens both in turn, each in a new shown window and each painted
// once, so that the pair's ratio ("x bare", the median of the pairs) holds
// however the machine's speed drifts.
#include "orvel_doc.h"
#include "orvel_view.h"

#include "port.h"
#include "reserved_words.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A source of `lines` lines of keywords, numbers and a comment each.
std::filesystem::path Source(int lines) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("editor-open-bench-" + std::to_string(getpid()) + "-" + std::to_string(lines) + ".bas");
    std::string text;
    text.reserve(size_t(lines) * 40);
    text += "INIT:\r\n";
    for (int i = 1; i < lines - 1; ++i)
        text += "  IF (PAR_1 > " + std::to_string(i) + ") THEN PAR_2 = PAR_2 + 1 ' line " +
                std::to_string(i) + "\r\n";
    text += "FINISH:\r\n";
    port::WriteFileBytes(path, text);
    return path;
}

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Shows the window with its text and lets it paint once.
void Show(QPlainTextEdit& edit) {
    edit.resize(800, 600);
    edit.show();
    QApplication::processEvents();
}

// Each open starts from a heap that gave its free pages back, as in a
// program that has not opened a large file before: the one after would
// otherwise find the pages the one before left.
double Timed(benchmark::State& state, const std::function<std::unique_ptr<QPlainTextEdit>()>& open) {
    const double start = Seconds();
    std::unique_ptr<QPlainTextEdit> edit = open();
    Show(*edit);
    const double seconds = Seconds() - start;
    state.PauseTiming();
    edit.reset();
    malloc_trim(0);
    state.ResumeTiming();
    return seconds;
}

void BM_OpenLargeSource(benchmark::State& state) {
    const std::filesystem::path path = Source(int(state.range(0)));
    std::string bytes;
    port::ReadFileBytes(path, bytes);
    const QString text = QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    std::unique_ptr<COrvel2Doc> doc;
    const std::function<std::unique_ptr<QPlainTextEdit>()> viewOpen = [&] {
        doc = std::make_unique<COrvel2Doc>();
        auto view = std::make_unique<COrvel2View>(doc.get());
        doc->SetView(view.get());
        std::string error;
        if (!doc->OnOpenDocument(path.string(), error)) state.SkipWithError(error.c_str());
        return view;
    };
    const std::function<std::unique_ptr<QPlainTextEdit>()> bareOpen = [&] {
        auto bare = std::make_unique<QPlainTextEdit>();
        bare->setLineWrapMode(QPlainTextEdit::NoWrap);
        bare->setPlainText(text);
        return bare;
    };
    std::vector<double> ratios;
    double viewSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        // Each goes first in turn.
        const bool viewFirst = ratios.size() % 2 == 0;
        const double first = Timed(state, viewFirst ? viewOpen : bareOpen);
        const double second = Timed(state, viewFirst ? bareOpen : viewOpen);
        const double view = viewFirst ? first : second, bare = viewFirst ? second : first;
        viewSeconds += view;
        bareSeconds += bare;
        ratios.push_back(view / bare);
    }
    std::filesystem::remove(path);
    std::sort(ratios.begin(), ratios.end());
    const double n = double(ratios.size());
    state.counters["view ms"] = n > 0 ? viewSeconds * 1e3 / n : 0;
    state.counters["bare ms"] = n > 0 ? bareSeconds * 1e3 / n : 0;
    state.counters["x bare"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
}

// Enough pairs for a median, which a run that only checks the bench works
// (TARVO_BENCH_SMOKE set) does without.
double MinSeconds() {
    return std::getenv("TARVO_BENCH_SMOKE") ? 1e-6 : 4;
}

BENCHMARK(BM_OpenLargeSource)
    ->ArgName("lines")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(MinSeconds());

} // namespace

int main(int argc, char** argv) {
    // No display needed, and none used where there is one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a runtime folder Qt makes one in the temporary folder and leaves it.
    std::filesystem::path runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtime = std::filesystem::temp_directory_path() / ("editor-open-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.string()));
    }
    {
        QApplication app(argc, argv);
        FillReservedWords();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    if (!runtime.empty()) std::filesystem::remove_all(runtime);
}
