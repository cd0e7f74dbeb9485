#include "asm/rewrite.h"

#include "compile_error.h"
#include "number_literals.h"
#include "state.h"
#include "text_utils.h"

#include <cstdio>

namespace {

size_t FindAfterStart(const std::string& text, const char* part) {
    size_t p = text.find(part);
    if (p == 0) p = text.find(part, 1);
    return p;
}

bool IsCallLabel(const std::string& text) {
    return StartsWith(text, "@CALL_ADDRESS@") || StartsWith(text, "@CALL@LIB");
}

bool IsLabel(const std::string& text) {
    return g_AsmState_mibo.LabelAddressMap.count(text) != 0;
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
    if (line.find(';') != std::string::npos) return line;
    size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) return line;
    std::string name = RemoveBlanks(line);
    name = name.substr(0, name.find(':'));
    auto it = g_AsmState_mibo.LabelAddressMap.find(name);
    if (it == g_AsmState_mibo.LabelAddressMap.end()) return line;
    *isLabel = 1;
    if (!it->second.empty()) RaiseCompileError(117);
    it->second = std::to_string(wordAddress);
    g_AsmState_mibo.LabelRecords.emplace_back(name, wordAddress);
    return "";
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

std::string StripImmediateOperands_mibo(const std::string& text) {
    static const char* const kDelimiters = " []()+,=/-";
    std::string key, piece, rest = text;
    for (size_t p = rest.find_first_of(kDelimiters); p != std::string::npos;
         p = rest.find_first_of(kDelimiters)) {
        key += piece;
        size_t runEnd = rest.find_first_not_of(kDelimiters, p);
        if (runEnd == std::string::npos) runEnd = rest.size();
        const std::string run = rest.substr(p, runEnd - p);
        const std::string token = rest.substr(0, p);
        piece = rest.substr(0, runEnd);
        rest = rest.substr(runEnd);
        if (token.empty()) continue;
        if (IsNumericConstant(token)) {
            piece = "IMM" + run;
            std::string trimmed = TrimTrailingBlanks(key);
            if (EndsWith(trimmed, "-")) trimmed.pop_back();
            key = trimmed;
        } else if (IsLabel(token) || IsCallLabel(token)) {
            piece = "IMM" + run;
        } else {
            const std::string bare = RemoveBlanks(key);
            static const char* const kJumps[] = {"JMP", "JE", "JG", "JGE", "JNE", "JL", "JLE", "JIN", "JNIN"};
            if (StartsWith(token, "MA") && StartsWith(key, "J"))
                for (const char* jump : kJumps)
                    if (bare == jump) RaiseCompileError(118);
            if (StartsWith(key, "C") && bare == "CALL") RaiseCompileError(118);
            if (StartsWith(key, "L") && bare == "LOOP") RaiseCompileError(118);
        }
    }
    if (!rest.empty()) {
        if (IsNumericConstant(rest) || IsLabel(rest) || IsCallLabel(rest)) {
            rest = "IMM";
        } else {
            if (!key.empty() && StartsWith(rest, "MA")) RaiseCompileError(118);
            if ((StartsWith(piece, "LDC") && StartsWith(rest, "@@STACK_POINTER")) ||
                (StartsWith(piece, "ADDS") && StartsWith(rest, "@@MY_STACK")))
                rest = "IMM";
        }
    }
    std::string result = RemoveBlanks(key + piece + rest);
    if (size_t p = result.find("-IMM"); p != std::string::npos) result.erase(p, 4);
    if (size_t p = result.find("IMM"); p != std::string::npos) result.erase(p, 3);
    return result;
}

std::string BuildMnemonicKey_mibo(const std::string& line) {
    return RemoveBlanks(StripImmediateOperands_mibo(StripStackModeSuffixes_mibo(TrimLeadingBlanks(line))));
}
