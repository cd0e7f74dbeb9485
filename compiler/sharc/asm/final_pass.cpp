#include "sharc/asm/final_pass.h"

#include "asm_text.h"
#include "build_request.h"
#include "build_settings.h"
#include "diagnostics.h"
#include "listing_file.h"
#include "port.h"
#include "sharc/asm/asm_state.h"
#include "sharc/front/front_state.h"
#include "sharc/opt/optimizer.h"
#include "text_utils.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

bool HasMemoryAccess(const std::string& bare) {
    return bare.find("DM(") != std::string::npos || bare.find("PM(") != std::string::npos;
}

// Whether the blank-free text of a line may hold "DM(" or "PM(": an 'M'
// that a '(' follows, blanks aside.
bool MayAccessMemory(std::string_view line) {
    for (size_t m = line.find('M'); m != std::string_view::npos; m = line.find('M', m + 1)) {
        const size_t next = line.find_first_not_of(' ', m + 1);
        if (next != std::string_view::npos && line[next] == '(') return true;
    }
    return false;
}

// Index of the flag that the last digit of an index-register name selects, -1 when none.
int FlagOf(const std::string& name) {
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name.back()))) return -1;
    return name.back() - '0';
}

void InsertNopsOrWarn(const BuildContext& context) {
    if (context.request.noNops == 0) {
        InsertExternalAccessNops_adsp();
    } else {
        DiagnosticsOf(context).ReportCompileWarning(
            context.languageEnglish ? "Nops are disabled!" : "Nops sind ausgeschaltet!", "", "", 0);
    }
}

} // namespace

void SplitLinesForFinalPass_adsp() {
    for (int& flag : g_IRegPointsInternal)
        flag = 0;
    // One buffer for the upper-case text; each piece is copied once, into
    // its line.
    std::string text;
    for (const std::string& element : g_AsmLines) {
        if (element.empty()) continue;
        const size_t brace = element.find('{');
        text.assign(element, 0, brace);
        UpperCaseAsciiInPlace(text);
        text += '\n';
        const std::string_view all(text);
        size_t start = 0;
        for (size_t end = all.find('\n'); end != std::string::npos; end = all.find('\n', start)) {
            const std::string_view piece = TrimLeadingBlanksView(all.substr(start, end - start));
            if (!piece.empty()) g_FinalPassLines.emplace_back(piece);
            start = end + 1;
        }
    }
    g_AsmLines.clear();
}

void RecordIndexRegisterTarget_adsp(const std::string& line, int) {
    std::string bare = RemoveBlanks(line);
    size_t eq = bare.find('=');
    if (eq == std::string::npos) return;
    int flag = FlagOf(bare.substr(0, eq));
    if (flag < 0) return;
    auto loadsFrom = [&](const char* what) {
        size_t p = bare.find(what);
        return p != std::string::npos && p > 0;
    };
    g_IRegPointsInternal[flag] = loadsFrom("=DM(@IGN@LD@@PROCESSSTRUKT)") ||
                                 loadsFrom("=DM(@IGN@LD@LOKALER_WRKSPC)") ||
                                 loadsFrom("=DM(@IGN@LD@SPRING_HIGH_TIMER)");
}

bool NeedsExternalAccessNop_adsp(const std::string& bare, int lineIndex) {
    if (!bare.empty() && bare[0] == 'I' && bare.find('=') != std::string::npos)
        RecordIndexRegisterTarget_adsp(bare, lineIndex);
    size_t m = bare.find("M(");
    if (m == std::string::npos) return false;
    size_t open = m + 1;
    size_t close = bare.find(')', open);
    std::string reference = bare.substr(open, close == std::string::npos ? std::string::npos : close - open);

    size_t index = reference.find("(I");
    if (index == std::string::npos) index = reference.find(",I");
    if (index == std::string::npos) {
        std::string address = reference.substr(1);
        if (address.find('@') == std::string::npos) return ParseHexUnsigned(address) > 0x0FFFFFFFu;
        // Symbols of internal data memory carry "LD" as their data part.
        return !(address.size() > 5 && address[5] == 'L');
    }
    std::string name = reference.substr(index + 2);
    name = name.substr(0, name.find(','));
    int flag = FlagOf(name);
    return flag < 0 || g_IRegPointsInternal[flag] == 0;
}

void InsertExternalAccessNops_adsp() {
    // Built into a new array: inserting in place would be quadratic.
    std::vector<std::string> out;
    out.reserve(g_FinalPassLines.size() + g_FinalPassLines.size() / 8);
    bool previousExternal = false;
    std::string bare;
    for (std::string& line : g_FinalPassLines) {
        // Most lines neither access memory nor load an index register: they
        // only end a run of external accesses, read without a copy.
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos || (line[first] != 'I' && !MayAccessMemory(line))) {
            if (first != std::string::npos && previousExternal && line.find(':') == std::string::npos)
                previousExternal = false;
            out.push_back(std::move(line));
            continue;
        }
        RemoveBlanksInto(line, bare);
        const int index = static_cast<int>(out.size());
        if (!bare.empty()) {
            if (previousExternal) {
                if (bare.find(':') != std::string::npos) {
                    // a label between the two accesses keeps the flag
                } else if (!HasMemoryAccess(bare)) {
                    previousExternal = false;
                } else if (NeedsExternalAccessNop_adsp(bare, index)) {
                    out.emplace_back("nop;\n");
                } else {
                    previousExternal = false;
                }
            } else {
                if (bare[0] == 'I' && bare.find('=') != std::string::npos)
                    RecordIndexRegisterTarget_adsp(bare, index);
                if (HasMemoryAccess(bare)) previousExternal = NeedsExternalAccessNop_adsp(bare, index);
            }
        }
        out.push_back(std::move(line));
    }
    g_FinalPassLines.swap(out);
}

void PadConversionWait_adsp() {
    std::vector<std::string>& lines = g_FinalPassLines;
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        bool start = RemoveBlanks(lines[i]).find("DM(20400010)=") != std::string::npos;
        out.push_back(std::move(lines[i]));
        if (!start) continue;
        for (size_t d = 1; d <= 10 && i + d < lines.size(); ++d) {
            if (RemoveBlanks(lines[i + d]).find("=DM(20400020)") == std::string::npos) continue;
            int count = 0;
            const char* filler = "jumpr(pc,1);\n";
            if (d >= 2 && d <= 4)
                count = 3;
            else if (d >= 5 && d <= 7)
                count = 2;
            else if (d >= 8 && d <= 9)
                count = 1;
            else if (d == 10) {
                count = 1;
                filler = "nop;\n";
            }
            out.insert(out.end(), count, filler);
            break;
        }
    }
    lines.swap(out);
}

void RunFinalPassOnLines_adsp(const BuildContext& context) {
    SplitLinesForFinalPass_adsp();
    InsertNopsOrWarn(context);
    if (g_System16Bit != 1) PadConversionWait_adsp();
}

void RunFinalPass_adsp(const BuildContext& context, int processorCode) {
    SplitLinesForFinalPass_adsp();
    if (processorCode == 21062) InsertNopsOrWarn(context);
    if (g_System16Bit != 1) PadConversionWait_adsp();
    g_AsmLines.reserve(g_FinalPassLines.size());
    for (std::string& line : g_FinalPassLines)
        g_AsmLines.push_back(std::move(line));
    g_FinalPassLines.clear();
    if (context.extendedOutput) WriteListingLines(context, "ORVEL.ende", g_AsmLines);
}

void RunLibraryFinalPassOnCode_adsp(const BuildContext& context, std::vector<std::string>& code) {
    g_AsmLines = code;
    RunFinalPassOnLines_adsp(context);
    code.swap(g_FinalPassLines);
    g_FinalPassLines.clear();
    g_AsmLines.clear();
}

void RunLibraryFinalPass_adsp(const BuildContext& context,
                              const std::vector<OptLibraryRoutine_adsp>& routines) {
    for (const OptLibraryRoutine_adsp& routine : routines) {
        if (routine.high) RunLibraryFinalPassOnCode_adsp(context, *routine.high);
        if (routine.low) RunLibraryFinalPassOnCode_adsp(context, *routine.low);
    }
}
