#include "text_utils.h"

#include "number_literals.h"
#include "port.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>

std::string ReplaceTabsWithBlanks(std::string text) {
    for (size_t tab = text.find('\t'); tab != std::string::npos; tab = text.find('\t', tab + 1))
        text[tab] = ' ';
    return text;
}

void TrimLeadingBlanksInPlace(std::string& text) {
    if (text.empty() || text[0] != ' ') return;
    size_t i = 1;
    while (i < text.size() && IsWhiteSpace(text[i]))
        ++i;
    text.erase(0, i);
}

void TrimTrailingBlanksInPlace(std::string& text) {
    if (text.empty() || text.back() != ' ') return;
    size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
}

void TrimBlanksInPlace(std::string& text) {
    // TrimLeadingBlanks, then TrimTrailingBlanks on what is left, in one go.
    size_t begin = 0, end = text.size();
    if (begin < end && text[0] == ' ')
        while (begin < end && IsWhiteSpace(text[begin]))
            ++begin;
    if (end > begin && text[end - 1] == ' ')
        while (end > begin && text[end - 1] == ' ')
            --end;
    text.erase(end);
    text.erase(0, begin);
}

std::string TrimLeadingBlanksCopy(std::string_view text) {
    return std::string(TrimLeadingBlanksView(text));
}

std::string TrimTrailingBlanksCopy(std::string_view text) {
    if (text.empty() || text.back() != ' ') return std::string(text);
    return std::string(TrimTrailingBlanksView(text));
}

std::string TrimBlanksCopy(std::string_view text) {
    return std::string(TrimBlanksView(text));
}

std::string TrimWhiteSpace(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && IsWhiteSpace(text[b]))
        ++b;
    while (e > b && IsWhiteSpace(text[e - 1]))
        --e;
    return std::string(text.substr(b, e - b));
}

namespace {

// Copies [from, stop) to `to` without its blanks and returns the end of what
// it wrote; `to` is `from` or before it, or in another buffer. Every character
// is written and a blank then overwritten, with no branch per character; four
// at a time, each four read before any is written.
char* CopyWithoutBlanks(const char* from, const char* stop, char* to) {
    for (; stop - from >= 4; from += 4) {
        const char a = from[0], b = from[1], c = from[2], d = from[3];
        *to = a;
        to += a != ' ';
        *to = b;
        to += b != ' ';
        *to = c;
        to += c != ' ';
        *to = d;
        to += d != ' ';
    }
    for (; from < stop; ++from) {
        const char c = *from;
        *to = c;
        to += c != ' ';
    }
    return to;
}

} // namespace

void RemoveBlanksInPlace(std::string& text) {
    // Most texts hold no blank: memchr answers that faster than a loop.
    const size_t first = text.find(' ');
    if (first == std::string::npos) return;
    char* const begin = text.data();
    char* const end = CopyWithoutBlanks(begin + first + 1, begin + text.size(), begin + first);
    text.resize(static_cast<size_t>(end - begin));
}

std::string RemoveBlanksCopy(std::string_view text) {
    std::string out(text);
    RemoveBlanksInPlace(out);
    return out;
}

void RemoveBlanksInto(std::string_view text, std::string& out) {
    if (text.data() >= out.data() && text.data() <= out.data() + out.size()) {
        out = RemoveBlanksCopy(text); // a view of `out` itself
        return;
    }
    out.resize(text.size());
    char* const begin = out.data();
    char* const end = CopyWithoutBlanks(text.data(), text.data() + text.size(), begin);
    out.resize(static_cast<size_t>(end - begin));
}

std::string ReplaceWholeWord(std::string text, std::string_view word, std::string_view replacement) {
    if (word.empty()) return text;
    static constexpr std::string_view kBefore = " +-*/<>=^(,[";
    static constexpr std::string_view kAfter = " +-*/<>=^),[]";
    std::string out;
    out.reserve(text.size() + replacement.size());
    size_t pos = 0;
    while (true) {
        size_t hit = text.find(word, pos);
        if (hit == std::string::npos) break;
        size_t end = hit + word.size();
        bool startOk = hit == 0 || kBefore.find(text[hit - 1]) != std::string_view::npos;
        bool endOk = end == text.size() || kAfter.find(text[end]) != std::string_view::npos;
        if (startOk && endOk) {
            out.append(text, pos, hit - pos);
            out.append(replacement);
            pos = end;
        } else {
            out.append(text, pos, hit + 1 - pos);
            pos = hit + 1;
        }
    }
    out.append(text, pos, std::string::npos);
    return out;
}

int FileExists(const std::string& path) {
    if (path.empty()) return 0;
    // A regular file only: opening a named pipe to test it would block.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) ? 1 : 0;
}

int IsNotDecimalConstant(std::string sizeText) {
    size_t bracket = sizeText.find(']');
    if (bracket != std::string::npos) sizeText.erase(bracket);
    sizeText = RemoveBlanks(std::move(sizeText));
    if (sizeText.empty()) return 1;
    return sizeText.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ+-*/.") != std::string::npos ? 1 : 0;
}

void ResetBuildCounters() {
    g_InternalLabelCounter = 0;
    g_TempIntCounter = 0;
    g_TempLongCounter = 0;
    g_TempDouCounter = 0;
    g_TempVergCounter = 0;
    g_TempIndexCounter = 0;
}

std::string NewInternalJumpLabel() {
    // Put together in place: a number's own string and then a second one
    // with the prefix in front cost two allocations.
    static constexpr std::string_view kPrefix = "MASPRUNGINTERN";
    char text[kPrefix.size() + 16];
    std::memcpy(text, kPrefix.data(), kPrefix.size());
    char* const end = std::to_chars(text + kPrefix.size(), text + sizeof text, g_InternalLabelCounter++).ptr;
    return std::string(text, end);
}

std::string MakeTempName(int& counter, const char* prefix, const char* source, std::string& key) {
    ++counter;
    char digits[16];
    char* const end = std::to_chars(digits, digits + sizeof digits, counter).ptr;
    key.assign(source);
    key.append(digits, end);
    const size_t prefixSize = std::strlen(prefix);
    std::string name;
    name.reserve(prefixSize + key.size());
    name.append(prefix, prefixSize);
    name += key;
    return name;
}

bool DataReferenceKey(const std::string& name, std::string& key) {
    if (name.compare(0, 3, "JGD") != 0 && name.compare(0, 3, "JGB") != 0) return false;
    key = name.substr(3);
    size_t bracket = key.find(']');
    if (bracket != std::string::npos) key.erase(bracket + 1);
    return true;
}

int DataTypeCodeOfLetter(const std::string& name) {
    switch (name.empty() ? '\0' : name[0]) {
    case 'I':
        return 3;
    case 'J':
        return 2;
    case 'K':
        return 5;
    case 'L':
        return 4;
    default:
        RaiseCompileError(9);
    }
}

std::string IntegerLiteralToHex(const std::string& literal) {
    if (literal.find('.') != std::string::npos) return literal;
    uint32_t value = 0;
    // Up to nine decimal digits, the common case, need no floating point.
    if (!ReadShortDecimal(literal, value)) {
        if (literal.find('H') != std::string::npos) {
            value = ReadHexLiteral(literal, false);
        } else if (literal.find('B') != std::string::npos) {
            value = ReadBinaryLiteral(literal);
        } else {
            if (literal.find_first_of("ABCDFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos) RaiseCompileError(8);
            double v = std::trunc(port::StrToDouble(literal));
            if (!std::isfinite(v)) RaiseCompileError(8);
            // No range check: the value wraps to its low 32 bits.
            double wrapped = std::fmod(v, 4294967296.0);
            if (wrapped < 0) wrapped += 4294967296.0;
            value = static_cast<uint32_t>(wrapped);
        }
    }
    // As "%x" writes it, without going through the formatter.
    char buffer[8];
    char* end = buffer + sizeof buffer;
    char* p = end;
    do {
        *--p = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    return std::string(p, end);
}

void CutRemComment(std::string& line) {
    const size_t first = line.find("REM");
    if (first != std::string::npos && first + 3 == line.size()) line += ' ';
    const size_t p = line.find("REM ");
    if (p == std::string::npos || p < 2) return;
    size_t k = p;
    while (k > 0 && line[k - 1] == ' ')
        --k;
    if (k > 0 && line[k - 1] == ':') {
        line.resize(k - 1);
        return;
    }
    static const std::string allowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZ_!1234567890@'";
    if (allowed.find(line[p - 1]) == std::string::npos) RaiseCompileError(8);
}

// a-z to A-Z, the rest as it is. Eight characters at a time: a byte under
// 0x80 plus 0x80 - 'a' reaches the top bit from 'a' on, plus 0x80 - '{' from
// past 'z'; no sum carries into the next byte.
void UpperCaseAsciiInPlace(std::string& text) {
    constexpr uint64_t kOnes = 0x0101010101010101u, kHigh = kOnes * 0x80;
    char* p = text.data();
    char* const stop = p + text.size();
    auto eight = [](char* at) {
        uint64_t word;
        std::memcpy(&word, at, 8);
        const uint64_t low = word & ~kHigh;
        const uint64_t fromA = low + kOnes * (0x80 - 'a'), pastZ = low + kOnes * (0x80 - 'z' - 1);
        const uint64_t lower = fromA & ~pastZ & ~word & kHigh;
        if (lower == 0) return;
        word -= lower >> 2; // 0x20 in each such byte
        std::memcpy(at, &word, 8);
    };
    if (stop - p < 8) {
        for (; p < stop; ++p)
            if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
        return;
    }
    for (; stop - p >= 8; p += 8)
        eight(p);
    // The rest as the last eight, overlapping: capitals stay capitals.
    if (p < stop) eight(stop - 8);
}
