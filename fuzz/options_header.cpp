// The options-header reader behind every source load. Two ways in:
//  - the input as a file: load -> save -> load gives the same text and process
//    settings, and the loaded text is the file's own lines after the header
//    (at most its one closing star line taken out);
//  - settings from the first bytes and the rest as program text: a saved
//    document loads back to exactly that text and those settings, and the
//    text loads back the same behind a header with some optional lines missing.
#include "compiler_registry.h"
#include "fuzz_support.h"
#include "port.h"
#include "source_document.h"

#include <cstdint>
#include <cstring>

namespace {

// The level is only written for a low-priority process.
bool SameSettings(const ProcessSettings& a, const ProcessSettings& b) {
    return a.processNumber == b.processNumber && a.delay == b.delay && a.eventSource == b.eventSource &&
           a.loops == b.loops && a.priority == b.priority && (a.priority != 1 || a.level == b.level) &&
           a.version == b.version && a.fastStop == b.fastStop && a.atsram == b.atsram &&
           a.optLevel == b.optLevel && a.saveCompil == b.saveCompil;
}

bool IsStarLine(std::string_view line) {
    return line == std::string(40, '*');
}

SourceDocument LoadOrDie(const std::filesystem::path& file) {
    SourceDocument doc;
    std::string error;
    FUZZ_CHECK(doc.Load(file.string(), error));
    return doc;
}

// The loaded text is a tail of the file's lines, less at most one star line.
void CheckTail(std::string_view file, std::string_view text) {
    // A byte-order mark in front is no part of any line.
    if (file.starts_with(port::kByteOrderMark)) file.remove_prefix(port::kByteOrderMark.size());
    const std::vector<std::string_view> all = fuzz::SourceLines(file);
    const std::vector<std::string_view> kept = fuzz::SourceLines(text);
    FUZZ_CHECK(kept.size() <= all.size());
    size_t a = all.size(), k = kept.size();
    bool starTaken = false;
    while (k > 0) {
        if (all[a - 1] == kept[k - 1]) {
            --a, --k;
        } else if (!starTaken && IsStarLine(all[a - 1])) {
            starTaken = true;
            --a;
        } else {
            std::fprintf(stderr, "program line lost: \"%.*s\"\n", int(all[a - 1].size()), all[a - 1].data());
            FUZZ_CHECK(!"every program line is kept");
        }
    }
}

int Field(const uint8_t* p, int lo, int hi) {
    int32_t v;
    std::memcpy(&v, p, 4);
    const int64_t span = int64_t(hi) - lo + 1;
    return static_cast<int>(lo + ((int64_t(v) % span) + span) % span);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path dir = fuzz::ScratchDir() / "header";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "x.bas", saved = dir / "y.bas";
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string error;

    // The input as a file.
    fuzz::WriteFile(file, input);
    SourceDocument first = LoadOrDie(file);
    CheckTail(input, first.text);
    FUZZ_CHECK(first.SaveTo(saved.string(), error));
    SourceDocument second = LoadOrDie(saved);
    FUZZ_CHECK(second.hadHeader);
    FUZZ_CHECK(second.text == first.text);
    FUZZ_CHECK(SameSettings(second.process, first.process));

    // Settings of the document's own range and any text behind them.
    constexpr size_t kFields = 10;
    if (size < 4 * kFields) return 0;
    SourceDocument doc;
    ProcessSettings& s = doc.process;
    s.processNumber = Field(data, 1, 255);
    s.delay = Field(data + 4, 0, 1 << 30);
    s.eventSource = Field(data + 8, 0, 2);
    s.loops = Field(data + 12, 0, 1 << 30);
    s.priority = Field(data + 16, 0, 1);
    s.level = Field(data + 20, 1, 9);
    s.version = Field(data + 24, 0, 100);
    s.fastStop = Field(data + 28, 0, 1);
    s.atsram = Field(data + 32, 0, 1);
    s.optLevel = Field(data + 36, 0, 2);
    s.loopsSet = s.loops > 0;
    doc.text = std::string(input.substr(4 * kFields));
    FUZZ_CHECK(doc.SaveTo(saved.string(), error));
    SourceDocument back = LoadOrDie(saved);
    FUZZ_CHECK(back.hadHeader);
    if (back.text != doc.text) {
        std::fprintf(stderr, "text changed by save and load\n");
        FUZZ_CHECK(!"a saved text loads back the same");
    }
    FUZZ_CHECK(SameSettings(back.process, doc.process));

    // The same text behind the header of an older save: some of the lines
    // after "Version" missing, maybe the closing star line too. A program
    // whose lines look like header lines ("*" first) is left out.
    if (size <= 4 * kFields) return 0;
    const uint8_t drop = data[4 * kFields];
    doc.text.erase(0, 1);
    for (std::string_view line : fuzz::Lines(doc.text))
        if (!line.empty() && line[0] == '*') return 0;
    const char* const optional[] = {"FastStop", "OrvelVersion", "ATSRAM", "OPT_LEVEL", "SAVECOMPIL"};
    std::string older;
    const std::string header = WriteOptionsHeader(doc.process);
    const std::vector<std::string_view> lines = fuzz::Lines(header);
    for (size_t k = 0; k < lines.size(); ++k) {
        bool keep = !(k + 1 == lines.size() && (drop & 0x40));
        for (int o = 0; o < 5; ++o)
            if ((drop >> o & 1) && lines[k].find(optional[o]) != std::string_view::npos) keep = false;
        if (keep) older.append(lines[k]).append("\r\n");
    }
    fuzz::WriteFile(saved, older + doc.text);
    SourceDocument old = LoadOrDie(saved);
    FUZZ_CHECK(old.hadHeader);
    if (old.text != doc.text) {
        std::fprintf(stderr, "text behind an older header changed by load (lines dropped: 0x%02X)\n", drop);
        FUZZ_CHECK(!"a text behind an older header loads back the same");
    }
    return 0;
}
