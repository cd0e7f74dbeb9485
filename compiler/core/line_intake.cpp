#include "line_intake.h"

#include "compile_error.h"
#include "text_utils.h"

bool ParseImportLine(const std::string& line, std::string& name) {
    // Most lines are none: no copy for them.
    if (!StartsWith(line, "{") && !StartsWith(line, "IMPORT ")) return false;
    std::string text = line;
    const bool braced = !text.empty() && text[0] == '{';
    if (braced)
        text = TrimLeadingBlanks(" " + text.substr(1));
    else if (!StartsWith(text, "IMPORT "))
        return false;
    if (!StartsWith(text, "IMPORT ")) RaiseCompileError(8);
    text = TrimLeadingBlanks(text.substr(7));
    if (braced) {
        const size_t close = text.find('}');
        if (close == std::string::npos || close == 0) RaiseCompileError(8);
        text.resize(close);
    }
    name = std::move(text);
    return true;
}

void SplitLinesAtColons(LineSet& set, bool keepAsmLines) {
    // The lines before the first one to split stay as they are.
    size_t first = 0;
    while (first < set.Size() && (set.texts[first].find(':') == std::string::npos ||
                                  (keepAsmLines && Contains(set.texts[first], "@asm@"))))
        ++first;
    if (first == set.Size()) {
        if (set.numbers.size() > first) set.numbers.resize(first);
        if (set.files.size() > first) set.files.resize(first);
        return;
    }
    LineSet out;
    out.texts.reserve(set.Size());
    out.numbers.reserve(set.Size());
    out.files.reserve(set.Size());
    for (size_t i = 0; i < first; ++i)
        out.Append(std::move(set.texts[i]), set.numbers[i], set.files[i]);
    for (size_t i = first; i < set.Size(); ++i) {
        std::string line = std::move(set.texts[i]);
        for (;;) {
            const size_t colon = line.find(':');
            if ((keepAsmLines && Contains(line, "@asm@")) || colon == std::string::npos) {
                out.Append(std::move(line), set.numbers[i], set.files[i]);
                break;
            }
            std::string rest = TrimLeadingBlanks(" " + line.substr(colon + 1));
            line.resize(colon);
            out.Append(std::move(line), set.numbers[i], set.files[i]);
            if (rest.empty()) break;
            line = std::move(rest);
        }
    }
    set = std::move(out);
}

bool TakeAsmLine(const std::string& line, bool& insideAsm, LineSet& current, int32_t number, int32_t file) {
    if (line.empty()) return false;
    if (!insideAsm) {
        if (!Contains(line, "ASM{")) return false;
        insideAsm = true;
        return true;
    }
    if (Contains(line, "}END_ASM"))
        insideAsm = false;
    else
        current.Append("@asm@" + TrimTrailingBlanks(line), number, file);
    return true;
}

bool TakeDeclarationLine(std::string& line, bool& declarationsAllowed, LineSet& declarations, int32_t number,
                         int32_t file) {
    if (!StartsWith(line, "DIM ") && !StartsWith(line, "@DIM ") && !StartsWith(line, "GLOBAL ")) {
        declarationsAllowed = false;
        return false;
    }
    if (!declarationsAllowed && !StartsWith(line, "@DIM ")) RaiseCompileError(21);
    if (const size_t apostrophe = line.find('\''); apostrophe != std::string::npos) line.resize(apostrophe);
    declarations.Append(line, number, file);
    return true;
}

const char* SectionLabelWord(SectionLabel label) {
    static const char* const kWords[] = {"", "LOWINIT", "INIT", "EVENT", "FINISH"};
    return kWords[static_cast<size_t>(label)];
}

SectionLabel FindSectionLabel(const std::string& line) {
    // LOWINIT before INIT: its word holds the other.
    static const SectionLabel labels[] = {SectionLabel::LowInit, SectionLabel::Init, SectionLabel::Event,
                                          SectionLabel::Finish};
    // Each word holds an I or an E: most lines hold neither.
    if (line.find('I') == std::string::npos && line.find('E') == std::string::npos) return SectionLabel::None;
    for (SectionLabel label : labels) {
        const std::string_view word = SectionLabelWord(label);
        if (!Contains(line, word)) continue;
        const std::string bare = RemoveBlanks(line);
        // The word with its colon behind it.
        for (size_t at = bare.find(word); at != std::string::npos; at = bare.find(word, at + 1))
            if (at + word.size() < bare.size() && bare[at + word.size()] == ':') return label;
        if (bare == word) RaiseCompileError(29);
        return SectionLabel::None;
    }
    return SectionLabel::None;
}
