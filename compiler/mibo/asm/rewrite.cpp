#include "mibo/asm/rewrite.h"

#include "compile_error.h"
#include "mibo/asm/asm_state.h"
#include "number_literals.h"
#include "text_utils.h"

#include <cstdio>
#include <string_view>

namespace {

size_t FindAfterStart(std::string_view text, std::string_view part) {
    size_t p = text.find(part);
    if (p == 0) p = text.find(part, 1);
    return p;
}

bool IsCallLabel(std::string_view text) {
    return text.starts_with("@CALL_ADDRESS@") || text.starts_with("@CALL@LIB");
}

bool IsLabel(std::string_view text) {
    const auto& labels = g_AsmState_mibo.LabelAddressMap;
    return labels.find(text) != labels.end();
}

// The entry of the label line defines, when it is one of the map's (name
// gets its name); null for any other line.
std::string* LabelEntry(std::string_view line, std::string& name) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0 || line.find(';') != std::string_view::npos)
        return nullptr;
    RemoveBlanksInto(line, name);
    name.erase(name.find(':'));
    auto it = g_AsmState_mibo.LabelAddressMap.find(name);
    return it == g_AsmState_mibo.LabelAddressMap.end() ? nullptr : &it->second;
}

// Error 117 when the label was placed already.
void PlaceLabel(std::string& address, const std::string& name, int wordAddress) {
    if (!address.empty()) RaiseCompileError(117);
    address = std::to_string(wordAddress);
    g_AsmState_mibo.LabelRecords.emplace_back(name, wordAddress);
}

// address + a "+ constant" at the start of suffix; the offset ends at one of
// ends (found at position 1 or later), else runs to the end.
std::string Fold(const std::string& address, std::string& suffix, const char* ends) {
    std::string s = RemoveBlanks(suffix);
    if (s.empty() || s[0] != '+') return address;
    s.erase(0, 1);
    size_t end = s.find_first_of(ends, 1);
    std::string offset = s.substr(0, end);
    if (!IsNumericConstant(offset)) return address;
    uint32_t sum = static_cast<uint32_t>(std::stoul(address, nullptr, 16)) +
                   static_cast<uint32_t>(std::stoul(RemoveBlanks(offset), nullptr, 16));
    suffix = end == std::string::npos ? std::string() : s.substr(end);
    return AddressText_mibo(sum);
}

const std::string* Lookup(const std::map<std::string, std::string>& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

} // namespace

std::string AddressText_mibo(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0%x", address);
    return text;
}

std::string DefineAsmLabel_mibo(const std::string& line, int wordAddress, int* isLabel) {
    *isLabel = 0;
    std::string name;
    std::string* address = LabelEntry(line, name);
    if (!address) return line;
    *isLabel = 1;
    PlaceLabel(*address, name, wordAddress);
    return "";
}

bool PlaceAsmLabel_mibo(std::string_view line, int wordAddress) {
    static thread_local std::string name;
    std::string* address = LabelEntry(line, name);
    if (address) PlaceLabel(*address, name, wordAddress);
    return address != nullptr;
}

std::string RewriteDataAndStackReferences_mibo(const std::string& line, int stackStart) {
    size_t at = line.find('@');
    if (at == std::string::npos || line.find('@', at + 1) == std::string::npos) return line;
    const std::string prefix = line.substr(0, at);
    size_t end = line.find_first_of("() ,]", at + 1);
    std::string symbol = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
    std::string suffix = end == std::string::npos ? std::string() : line.substr(end);
    const char scope = symbol.size() > 2 ? symbol[2] : 0;
    const char kind = symbol.size() > 3 ? symbol[3] : 0;
    if (scope == 'G') {
        // Two-dimensional DATA arrays ("T") are laid out like the others.
        if ((kind == 'D' || kind == 'T') && StartsWith(suffix, "]") &&
            FindAfterStart(symbol, "@DATA[") != std::string::npos) {
            const std::string* address = Lookup(g_AsmState_mibo.SymbolExportMap, symbol + "]");
            if (!address) return line;
            suffix.erase(0, 1);
            return prefix + Fold(*address, suffix, "](") + suffix;
        }
        if (kind == 'N' || kind == 'A') {
            // An offset ends at "]" or, before a stack mode, at "(".
            if (const std::string* address = Lookup(g_AsmState_mibo.GlobalAddressMap, symbol))
                return prefix + Fold(*address, suffix, "](") + suffix;
        }
        return line;
    }
    if (scope == 'L' || scope == 'R' || scope == 'S') {
        if (StartsWith(symbol, "@@STACK_POINTER"))
            return prefix + AddressText_mibo(static_cast<uint32_t>(stackStart)) + suffix;
        if (kind == 'N' || kind == 'A')
            if (const std::string* address = Lookup(g_AsmState_mibo.SymbolExportMap, symbol))
                return prefix + Fold(*address, suffix, "(") + suffix;
    }
    return line;
}

std::string StripStackModeSuffixes_mibo(std::string text) {
    static const char* const kWords[] = {"(ABS)", "(REL)",  "(NOP)", "(DUP)",   "(DUP2)", "(UP)",
                                         "(REV)", "(DOWN)", "(UP2)", "(DOWN2)", "(HIGH)", "(CRIT)"};
    while (FindAfterStart(text, "(") != std::string::npos) {
        bool cut = false;
        for (const char* word : kWords) {
            size_t p = FindAfterStart(text, word);
            if (p == std::string::npos) continue;
            text.erase(p, std::string_view(word).size());
            cut = true;
            break;
        }
        if (!cut) break;
    }
    return text;
}

void StripImmediateOperands_mibo(std::string_view text, std::string& result) {
    static constexpr CharSet kDelimiters(" []()+,=/-");
    constexpr size_t npos = std::string_view::npos;
    // The text as words and the delimiter runs after them; a piece is a word
    // and its run. key holds the pieces before the current one, which is the
    // text itself or "IMM" and its run.
    static thread_local std::string key;
    key.clear();
    std::string_view piece, run;
    bool immediate = false;
    auto addPiece = [&](std::string& to) {
        if (immediate) to += "IMM";
        to += immediate ? run : piece;
    };
    std::string_view rest = text;
    for (size_t p = kDelimiters.FindIn(rest); p != npos; p = kDelimiters.FindIn(rest)) {
        addPiece(key);
        size_t runEnd = kDelimiters.FindNotIn(rest, p);
        if (runEnd == npos) runEnd = rest.size();
        run = rest.substr(p, runEnd - p);
        const std::string_view token = rest.substr(0, p);
        piece = rest.substr(0, runEnd);
        immediate = false;
        rest = rest.substr(runEnd);
        if (token.empty()) continue;
        if (IsNumericConstant(token)) {
            immediate = true;
            const size_t end = key.find_last_not_of(' ');
            key.erase(end == std::string::npos ? 0 : end + 1);
            if (!key.empty() && key.back() == '-') key.pop_back();
        } else if (IsLabel(token) || IsCallLabel(token)) {
            immediate = true;
        } else if ((token.starts_with("MA") && key.starts_with("J")) || key.starts_with("C") ||
                   key.starts_with("L")) {
            static thread_local std::string bare;
            RemoveBlanksInto(key, bare);
            static constexpr std::string_view kJumps[] = {"JMP", "JE",  "JG",  "JGE", "JNE",
                                                          "JL",  "JLE", "JIN", "JNIN"};
            if (token.starts_with("MA") && key.starts_with("J"))
                for (std::string_view jump : kJumps)
                    if (bare == jump) RaiseCompileError(118);
            if (key.starts_with("C") && bare == "CALL") RaiseCompileError(118);
            if (key.starts_with("L") && bare == "LOOP") RaiseCompileError(118);
        }
    }
    bool restImmediate = false;
    if (!rest.empty()) {
        if (IsNumericConstant(rest) || IsLabel(rest) || IsCallLabel(rest)) {
            restImmediate = true;
        } else {
            if (!key.empty() && rest.starts_with("MA")) RaiseCompileError(118);
            if (!immediate && ((piece.starts_with("LDC") && rest.starts_with("@@STACK_POINTER")) ||
                               (piece.starts_with("ADDS") && rest.starts_with("@@MY_STACK"))))
                restImmediate = true;
        }
    }
    result.clear();
    for (char c : key)
        if (c != ' ') result += c;
    static thread_local std::string last;
    last.clear();
    addPiece(last);
    last += restImmediate ? std::string_view("IMM") : rest;
    for (char c : last)
        if (c != ' ') result += c;
    if (size_t p = result.find("-IMM"); p != std::string::npos) result.erase(p, 4);
    if (size_t p = result.find("IMM"); p != std::string::npos) result.erase(p, 3);
}

void BuildMnemonicKeyInto_mibo(std::string_view line, std::string& key) {
    line = TrimLeadingBlanksView(line);
    // The stack modes are cut from a copy, when there is a "(" to start one.
    if (FindAfterStart(line, "(") == std::string_view::npos) {
        StripImmediateOperands_mibo(line, key);
        return;
    }
    StripImmediateOperands_mibo(StripStackModeSuffixes_mibo(std::string(line)), key);
}

std::string BuildMnemonicKey_mibo(const std::string& line) {
    std::string key;
    BuildMnemonicKeyInto_mibo(line, key);
    return key;
}
