#include "compile_error.h"
#include "port.h"
#include "text_utils.h"
#include "tiger/asm/asm_state.h"
#include "tiger/expr/expr_state.h"
#include "tiger/lib/assembler.h"
#include "tiger/lib/library.h"

#include <algorithm>
#include <cstdio>

namespace {

// Leading blanks, then one line feed and the blanks after it.
std::string DropLeadingBreak(std::string text) {
    text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
    if (!text.empty() && text[0] == '\n') {
        text.erase(0, 1);
        text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
    }
    return text;
}

// "//" comments to the end of their line.
std::string StripLineComments(std::string text) {
    text = TrimWhiteSpace(text);
    for (size_t at; (at = text.find("//")) != std::string::npos;) {
        const std::string after = text.substr(at + 2);
        const size_t n = after.find('\n');
        const std::string kept =
            n == std::string::npos ? std::string() : "\n" + TrimWhiteSpace(after.substr(n + 1));
        text = TrimWhiteSpace(TrimWhiteSpace(text.substr(0, at)) + kept);
    }
    return text;
}

bool IsTwoWordType(char type) {
    return type == 'D' || type == 'F' || type == 'H';
}

bool IsDeclaration(const std::string& piece) {
    return piece.size() >= 5 && piece[0] == '@' &&
           std::string_view("HIJKSDF").find(piece[1]) != std::string::npos &&
           std::string_view("SPRLG").find(piece[2]) != std::string::npos &&
           std::string_view("NADB").find(piece[3]) != std::string::npos && piece[4] == '@';
}

// The decimal bounds between the brackets of a declaration.
std::vector<long> Bounds(const std::string& symbol) {
    std::vector<long> bounds;
    for (size_t open = symbol.find('['); open != std::string::npos; open = symbol.find('[', open + 1)) {
        const size_t close = symbol.find(']', open);
        if (close == std::string::npos) RaiseCompileError(1);
        bounds.push_back(std::strtol(symbol.substr(open + 1, close - open - 1).c_str(), nullptr, 10));
    }
    return bounds;
}

struct Areas {
    int32_t size[2] = {0, 0};
};

void Declare(const std::string& piece, Areas& areas) {
    const std::string symbol = piece.substr(0, piece.find(' '));
    auto& local = g_AsmState_tiger.LocalAddressMap;
    const char storage = symbol[2], shape = symbol[3], type = symbol[1];
    if (storage == 'R' || storage == 'P') {
        local[symbol] = "";
        return;
    }
    if (storage != 'S') return;
    const char digit = symbol.size() > 5 ? symbol[5] : 0;
    if (digit != '1' && digit != '2') RaiseCompileError(1);
    int32_t& area = areas.size[digit - '1'];
    const bool two = IsTwoWordType(type);
    const int32_t address = area + (shape == 'A' ? (two ? 2 : 3) : 0);
    local[shape == 'N' ? symbol : symbol.substr(0, symbol.find('['))] = LibraryAddressText_tiger(address);
    const std::vector<long> b = Bounds(symbol);
    long words = 0;
    if (shape == 'N') {
        words = two ? 2 : 1;
    } else if (shape == 'A') {
        if (b.empty()) RaiseCompileError(1);
        words = two ? 2 * b[0] + 5 : type == 'S' ? b[0] + 6 : b[0] + 4;
    } else {
        if (b.size() < 2) RaiseCompileError(1);
        words = (b[0] + 1) * (b[1] + 1) * (two ? 2 : 1);
    }
    area += static_cast<int32_t>(words);
}

void HandlePiece(const std::string& piece, const std::string& terminator, Areas& areas,
                 std::vector<std::string>& work) {
    if (piece.empty()) return;
    if (StartsWith(piece, ".V_ALLIGN(4,")) {
        const char letter = piece.size() > 12 ? piece[12] : 0;
        if (letter != 'T' && letter != 'S') RaiseCompileError(1);
        int32_t& area = areas.size[letter == 'T' ? 0 : 1];
        area = (area + 3) / 4 * 4;
        return;
    }
    if (IsDeclaration(piece)) {
        Declare(piece, areas);
        return;
    }
    work.push_back(piece + terminator);
}

void CutEntry(const std::string& text, Areas& areas, std::vector<std::string>& work) {
    std::string r = text;
    while (r.find(';') != std::string::npos) {
        const size_t w = r.find(';'), n = r.find('\n');
        size_t cut = w;
        std::string terminator;
        if (n < w) {
            cut = n;
        } else {
            terminator = r.find(";;") == w ? ";;" : ";";
        }
        std::string piece = DropLeadingBreak(r.substr(0, cut));
        r.erase(0, cut + 1);
        if (r.find(';') == std::string::npos) {
            std::string rest = DropLeadingBreak(r);
            if (!rest.empty() && rest.back() == '\n') {
                rest.pop_back();
                rest = TrimTrailingBlanks(rest);
                if (!piece.empty()) RaiseCompileError(1);
                piece = std::move(rest);
                terminator.clear();
            }
        }
        HandlePiece(piece, terminator, areas, work);
    }
}

std::string AdjustLine(const std::string& pointer, int32_t value) {
    return pointer + " = " + pointer + " + " + LibraryAddressText_tiger(value) + ";;\n";
}

} // namespace

std::string LibraryAddressText_tiger(int32_t value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%x", static_cast<uint32_t>(value));
    return std::string("0") + digits;
}

void BuildLibraryRoutineText_tiger(CLibObject_tiger& routine, std::vector<std::string>& work, int high) {
    auto& a = g_AsmState_tiger;
    a.JumpRecords.clear();
    a.LabelAddressMap.clear();
    ++a.LabelEpoch;      // the pattern memo's answers are asked again
    a.ShapeMemo.clear(); // its label answers go with the labels
    // The lines remembered hold for the labels they met; given back whole,
    // since this runs once per routine.
    if (!a.LineMemo.empty()) decltype(a.LineMemo)().swap(a.LineMemo);
    a.LocalAddressMap.clear();
    CLibRoutineSet_tiger& set = routine.Set(high != 0);
    // The call labels of the library's own routines; only those the code can
    // name (itself and its callees), so that a large library stays linear.
    const std::string suffix = high ? "HIGH_" : "LOW_";
    std::vector<std::string> named = set.calleeNames;
    named.push_back(routine.GetName());
    for (const std::string& name : named)
        for (const char* prefix : {"@CALL@LIBPROC@", "@CALL@LIB@"})
            a.LabelAddressMap[prefix + name + suffix] = "0";
    Areas areas;
    work.clear();
    for (std::string& entry : set.codeLines) {
        std::string text = StripLineComments(entry);
        std::string().swap(entry);
        if (text.empty()) continue;
        text = port::ToUpperAscii(text + "\n");
        if (text.find(';') == std::string::npos) {
            const size_t colon = text.find(':');
            const std::string bare = text.substr(0, text.find_last_not_of(kWhiteSpaceChars) + 1);
            if (colon != std::string::npos && colon > 0 && colon + 1 == bare.size())
                work.push_back(TrimLeadingBlanks(text));
            continue;
        }
        CutEntry(text, areas, work);
    }
    set.codeLines.clear();
    set.ownStack1Words = areas.size[0];
    set.ownStack2Words = areas.size[1];
    set.treeStack1Words += areas.size[0];
    set.treeStack2Words += areas.size[1];

    // Stack addresses relative to the pointers after the frame moved them.
    std::vector<std::string> keys;
    keys.reserve(a.LocalAddressMap.size());
    for (const auto& entry : a.LocalAddressMap)
        keys.push_back(entry.first);
    int32_t lastSlot = -1;
    for (const auto& parameter : set.parameters)
        if (!parameter->inRegister) lastSlot = std::max(lastSlot, parameter->blockOffset);
    for (const std::string& key : keys) {
        const char storage = key[2];
        if (storage == 'P' || storage == 'R') {
            const std::string name = port::ToUpperAscii(key.substr(std::min<size_t>(6, key.size())));
            const auto it = std::find_if(set.parameters.begin(), set.parameters.end(),
                                         [&](const auto& p) { return p->GetName() == name; });
            if (it == set.parameters.end()) RaiseCompileError(1);
            const int32_t value = (*it)->blockOffset - areas.size[1] - (lastSlot + 4) - set.savedStack2Words;
            std::string target = key;
            if (storage == 'P') target[2] = 'S';
            a.LocalAddressMap[target] = LibraryAddressText_tiger(value);
        } else {
            std::string& text = a.LocalAddressMap[key];
            const int32_t address = static_cast<int32_t>(std::strtoul(text.c_str(), nullptr, 16));
            text = LibraryAddressText_tiger(address - areas.size[key.size() > 5 && key[5] == '1' ? 0 : 1]);
        }
    }

    if (areas.size[0] || areas.size[1]) {
        std::vector<std::string> framed;
        framed.reserve(work.size() + 8);
        for (std::string& line : work) {
            const bool end = StartsWith(line, "MA_@INTERN@_SAVE_END:");
            if (end || StartsWith(line, "MA_@INTERN@_SAVE_RESTORE:")) {
                const int sign = end ? 1 : -1;
                if (areas.size[0]) framed.push_back(AdjustLine(g_Stack1Pointer_tiger, sign * areas.size[0]));
                if (areas.size[1]) framed.push_back(AdjustLine(g_Stack2Pointer_tiger, sign * areas.size[1]));
            }
            framed.push_back(std::move(line));
        }
        work = std::move(framed);
    }

    std::vector<std::string> lines;
    lines.reserve(work.size());
    for (size_t k = 0; k < work.size(); ++k) {
        std::string line = std::move(work[k]);
        const size_t semicolon = line.find(';', 1);
        if (semicolon == std::string::npos) {
            const size_t colon = line.find(':');
            a.LabelAddressMap[colon == std::string::npos ? line : line.substr(0, colon)] = "";
            std::string rest = colon == std::string::npos ? line : line.substr(colon + 1);
            if (!rest.empty() && rest[0] == '\n') rest.erase(0, 1);
            if (!rest.empty() && rest.find(':') == std::string::npos) RaiseCompileError(1);
            if (!rest.empty()) {
                // The rest holds further labels: it is walked as a line of its own.
                line.resize(colon + 1);
                work.insert(work.begin() + static_cast<long>(k) + 1, std::move(rest));
            }
            lines.push_back(std::move(line));
            continue;
        }
        while (line.find(";;") == std::string::npos && k + 1 < work.size())
            line += std::move(work[++k]);
        lines.push_back(std::move(line));
    }
    work = std::move(lines);
}
