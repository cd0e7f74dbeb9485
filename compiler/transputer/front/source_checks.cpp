#include "transputer/front/source_checks.h"

#include "transputer/asm/btocken.h"
#include "transputer/asm/operand_text.h"
#include "transputer/front/front_state.h"
#include "transputer/program.h"

#include "compile_error.h"
#include "preprocessor.h"

#include <algorithm>

namespace transputer {

namespace {

bool IsInternalLabel(std::string_view label) {
    return label.starts_with("MASPRUNGINTERN") || label == "MAINTENDE";
}

bool IsHexDigitChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

void Place(CCompilerexception& error, const SourcePlace& place) {
    error.m_LineNumber = place.line;
    error.m_LineText = place.text;
    error.m_FileIndex = place.file;
    error.m_FileName = SourceFileName(place.file);
}

} // namespace

void CheckAssemblerLine(const std::string& line) {
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) return;
    const std::string text = line.substr(first);
    const size_t blank = text.find(' ');
    const std::string word = text.substr(0, blank);
    const auto& names = MnemonicNames();
    if (std::find(names.begin(), names.end(), word) == names.end()) {
        // The back end's other lines: labels and declarations.
        const bool typed = text.size() >= 3 &&
                           (text[0] == 'I' || text[0] == 'J' || text[0] == 'K' || text[0] == 'L') &&
                           (text[1] == 'L' || text[1] == 'G');
        if (text.starts_with("MA") || typed) return;
        RaiseCompileError(8);
    }
    if (!MakeMnemonicToken(word)->m_HasOperand) return;
    if (blank == std::string::npos || blank + 1 >= text.size()) RaiseCompileError(8);
    std::string_view operand = std::string_view(text).substr(blank + 1);
    const char c = operand[0];
    if (c == 'I' || c == 'J' || c == 'K' || c == 'L' || operand.starts_with("MA")) return;
    if (operand[0] == '-') operand.remove_prefix(1);
    if (operand.empty() || !IsHexDigitChar(operand[0])) RaiseCompileError(10);
}

void NoteSourceLine(const std::string& code, bool assembler, int line, int file, const std::string& text) {
    ForEachLine(code, [&](std::string_view l) {
        if (l.starts_with("MA")) {
            if (!IsInternalLabel(l)) g_FrontState.DefinedLabels.emplace(l);
        } else if (l.starts_with("j MA") || l.starts_with("cj MA")) {
            const std::string_view label = l.substr(l.find(' ') + 1);
            if (!IsInternalLabel(label))
                g_FrontState.LabelJumps.push_back({std::string(label), {line, file, text}});
        }
    });
    if (assembler && line > 0) g_FrontState.AssemblerLines.try_emplace(code, SourcePlace{line, file, text});
}

void CheckJumpLabels() {
    for (const auto& [label, place] : g_FrontState.LabelJumps) {
        if (g_FrontState.DefinedLabels.count(label)) continue;
        CCompilerexception error(44);
        Place(error, place);
        throw error;
    }
}

void PlaceAssemblerError(CCompilerexception& error, const std::string& line) {
    const auto found = g_FrontState.AssemblerLines.find(line);
    if (found != g_FrontState.AssemblerLines.end()) Place(error, found->second);
}

} // namespace transputer
