#include "sharc/asm/branch_targets.h"

#include "compile_error.h"
#include "control_flow.h"
#include "sharc/opt/opt_text.h"
#include "sharc/program.h"
#include "sharc/stmt/stmt_state.h"
#include "text_utils.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

// Lower-case hexadecimal of the 32-bit two's complement, no prefix.
std::string Hex(long long value) {
    char digits[8];
    char* end = digits + sizeof digits;
    char* at = end;
    auto v = static_cast<uint32_t>(value);
    do {
        *--at = "0123456789abcdef"[v & 0xF];
        v >>= 4;
    } while (v);
    return std::string(at, end);
}

// The text behind the first "=" (all of it without one) begins, blanks
// left out, with "MA" and one more character: a label load.
bool LoadsLabel(std::string_view line) {
    const size_t eq = line.find('=');
    const std::string_view after = eq == std::string_view::npos ? line : line.substr(eq + 1);
    const size_t m = NonBlankAt(after, 0), a = NonBlankAt(after, 1);
    return NonBlankAt(after, 2) != std::string_view::npos && after[m] == 'M' && after[a] == 'A';
}

// Generated labels begin with "MA" (user and internal labels) or "@CALL@LIB"
// (library routines); anything else is an address written as a number.
bool IsLabelName(const std::string& target) {
    return StartsWith(target, "MA") || StartsWith(target, "@CALL@LIB");
}

bool LookupLabel(const std::string& name, long long& address) {
    auto it = g_LabelAddressMap.find(name);
    if (it == g_LabelAddressMap.end()) return false;
    address = it->second;
    return true;
}

// A label that must resolve: error 44 when it is not defined.
bool ResolveOrFail(const std::string& target, long long& address) {
    if (LookupLabel(target, address)) return true;
    if (!IsLabelName(target)) return false;
    CCompilerexception error(44);
    auto it = g_GotoPositions_adsp.find(target);
    if (it != g_GotoPositions_adsp.end()) {
        error.m_FileName = it->second.fileName;
        error.m_LineNumber = it->second.lineNumber;
        error.m_LineText = it->second.lineText;
    }
    throw error;
}

// "JUMP @CALL_ADDRESS@n": the target becomes 0 and the call is recorded.
std::string RewriteRuntimeCall(const std::string& line, size_t marker, int wordAddress) {
    std::string head = line.substr(0, marker);
    std::string text = TrimLeadingBlanks(line.substr(marker + 14));
    size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
        ++digits;
    int routine = digits ? std::atoi(text.substr(0, digits).c_str()) : 0;
    // The tail starts behind the number, so a modifier group such as "(DB)"
    // survives whether or not a blank stands before it.
    std::string tail = text.substr(digits);
    g_RuntimeCallFixups.push_back(std::make_unique<CCallauswerten>(wordAddress, routine));
    return head + " 0 " + tail;
}

// Steps 1 and 3: JUMP or CALL followed by a blank.
bool ResolveJumpOrCall(std::string& line, const char* keyword, int wordAddress) {
    size_t at = line.find(keyword);
    if (at == std::string::npos) return false;
    size_t marker = line.find("@CALL_ADDRESS@");
    if (marker != std::string::npos && marker > 0) {
        line = RewriteRuntimeCall(line, marker, wordAddress);
        return true;
    }
    if (opt::ContainsBare(line, "(PC,"))
        line = ResolveRelativeLabel_adsp(line, static_cast<int>(at + 6), 1, wordAddress);
    else
        line = ResolveRelativeLabel_adsp(line, static_cast<int>(at + 5), 0, wordAddress);
    return false;
}

} // namespace

std::string ResolveRelativeLabel_adsp(const std::string& line, int position, int relative, int wordAddress) {
    size_t pos = std::min(static_cast<size_t>(position < 0 ? 0 : position), line.size());
    const std::string_view rest = std::string_view(line).substr(pos);

    size_t until = rest.find(" UNTIL ");
    if (until != std::string::npos) {
        std::string head = line.substr(0, pos);
        std::string tail(rest.substr(until));
        std::string target = RemoveBlanks(std::string(rest.substr(0, until)));
        if (StartsWith(target, "(PC,")) {
            head += "( PC , ";
            tail = " ) " + tail;
            target = target.substr(4);
            if (!target.empty()) target.pop_back();
        }
        long long address;
        if (!ResolveOrFail(target, address)) return line;
        // The loop end is the loop's last instruction; its label stands behind it.
        return head + Hex(address - wordAddress - 1) + tail;
    }

    // Every branch passes here: the blank-free text and the label are kept
    // buffers, and the new line is put together once.
    thread_local std::string bare, label;
    RemoveBlanksInto(rest, bare);
    if (relative == 1) {
        if (bare.size() > 1 && bare[1] == 'M') return line; // register-indirect target
        size_t pc = bare.find("PC,");
        if (pc == std::string::npos) return line;
        size_t close = bare.find(')', pc + 3);
        label.assign(bare, pc + 3, close == std::string::npos ? std::string::npos : close - pc - 3);
        long long address;
        if (!ResolveOrFail(label, address)) return line;
        const std::string hex = Hex(address - wordAddress);
        const size_t tail = close == std::string::npos ? bare.size() : close;
        std::string out;
        out.reserve(pos + pc + 3 + hex.size() + bare.size() - tail);
        out.append(line, 0, pos).append(bare, 0, pc + 3).append(hex).append(bare, tail);
        return out;
    }

    // An absolute branch to a label cannot be loaded at any address: only
    // PC-relative branches reach labels.
    std::string target = bare.substr(0, bare.find('('));
    if (IsLabelName(target)) RaiseCompileError(8);
    return line;
}

namespace {

// The line is the caller's copy, changed in place.
std::string ResolveLine(std::string line, int wordAddress) {
    if (line.find("JUMP ") != std::string::npos && ResolveJumpOrCall(line, "JUMP ", wordAddress)) return line;

    size_t at = line.find("JUMPR(");
    if (at != std::string::npos)
        line = ResolveRelativeLabel_adsp(line, static_cast<int>(at + 6), 1, wordAddress);

    if (line.find("CALL ") != std::string::npos && ResolveJumpOrCall(line, "CALL ", wordAddress)) return line;

    at = line.find("CALLR(");
    if (at != std::string::npos)
        line = ResolveRelativeLabel_adsp(line, static_cast<int>(at + 6), 1, wordAddress);

    if (line.find(" UNTIL ") != std::string::npos) {
        size_t doAt = line.find("DO ");
        if (doAt != std::string::npos)
            line = ResolveRelativeLabel_adsp(line, static_cast<int>(doAt + 3), 1, wordAddress);
    }

    // Label loads: "R4 = MASELECT3" (jump tables, computed jumps).
    if (!LoadsLabel(line)) return line;
    std::string bare = RemoveBlanks(line);
    size_t eq = bare.find('=');
    std::string after = eq == std::string::npos ? bare : bare.substr(eq + 1);
    if (after.size() >= 3 && StartsWith(after, "MA")) {
        std::string left = eq == std::string::npos ? std::string() : bare.substr(0, eq + 1);
        long long address;
        if (LookupLabel(after, address)) {
            if (StartsWith(line, "R") && StartsWith(after, "MASELECT")) return left + "0" + Hex(address);
            // A leading 0 keeps the offset a number when its first digit is a letter.
            return left + "0" + Hex(address - wordAddress - 1);
        }
        if (StartsWith(line, "I")) RaiseCompileError(44);
    }
    return line;
}

} // namespace

std::string ResolveBranchTargets_adsp(const std::string& line, int wordAddress) {
    return ResolveLine(line, wordAddress);
}

bool ResolveBranchTargets_adsp(std::string_view line, int wordAddress, std::string& out) {
    // Only jumps, calls, DO loops and label loads ("= MA...") change.
    // Each search starts with a memchr for a letter that most lines lack.
    const auto holds = [line](std::string_view part) { return line.find(part) != std::string_view::npos; };
    if (!holds("JUMP") && !holds("CALL") && (!holds("UNTIL") || !holds(" UNTIL ")) && !LoadsLabel(line))
        return false;
    out = ResolveLine(std::string(line), wordAddress);
    return true;
}
