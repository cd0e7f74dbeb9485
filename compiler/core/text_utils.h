// Small text helpers every compiler, the editor and the trace window share,
// and the per-build counters behind internal labels and temporaries.
#pragma once

#include "compile_error.h"
#include "core_types.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

// The text tests every stage uses (std::string_view has starts_with and
// ends_with; contains comes only with C++23).
inline bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.starts_with(prefix);
}
inline bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.ends_with(suffix);
}
// Where part first occurs in text (npos when not at all). The library's
// search finds the first character with memchr, which on assembly lines beats
// a loop by hand in instructions too.
inline size_t FindShort(std::string_view text, std::string_view part, size_t from = 0) {
    return text.find(part, from);
}
inline bool Contains(std::string_view text, std::string_view part) {
    return FindShort(text, part) != std::string_view::npos;
}

// Which of the characters from blank to '_' a text holds, found in one pass:
// a search in the text or in a part of it for something with a character
// the text lacks is answered without searching.
class TextChars {
public:
    // A text to look for, its characters known when the program is compiled.
    struct Part {
        consteval Part(const char* text) : text(text), bits(BitsOf(text)) {}
        std::string_view text;
        uint64_t bits;
    };

    TextChars() = default;
    explicit TextChars(std::string_view text) {
        for (char c : text)
            m_Bits |= Bit(c);
    }
    // False only when the text cannot hold part.
    bool MayHold(Part part) const { return (m_Bits & part.bits) == part.bits; }
    // Contains(piece, part) for a piece of the text.
    bool Holds(std::string_view piece, Part part) const {
        return MayHold(part) && Contains(piece, part.text);
    }
    // piece.find(part), npos without a search when the text cannot hold part.
    size_t Find(std::string_view piece, Part part) const {
        return MayHold(part) ? FindShort(piece, part.text) : std::string_view::npos;
    }

private:
    static constexpr uint64_t Bit(char c) {
        const unsigned u = static_cast<unsigned char>(c) - 32u;
        return u < 64 ? uint64_t{1} << u : 0;
    }
    static constexpr uint64_t BitsOf(std::string_view text) {
        uint64_t bits = 0;
        for (char c : text)
            bits |= Bit(c);
        return bits;
    }
    uint64_t m_Bits = 0;
};

// A set of characters as a table: find_first_of and find_first_not_of
// without a search in the set for every character.
class CharSet {
public:
    consteval CharSet(const char* chars) {
        for (; *chars; ++chars)
            m_Bits[static_cast<unsigned char>(*chars) / 64] |= uint64_t{1}
                                                               << (static_cast<unsigned char>(*chars) % 64);
    }
    bool Has(char c) const {
        const auto u = static_cast<unsigned char>(c);
        return (m_Bits[u / 64] >> (u % 64)) & 1;
    }
    // text.find_first_of(set, from).
    size_t FindIn(std::string_view text, size_t from = 0) const {
        for (size_t i = from; i < text.size(); ++i)
            if (Has(text[i])) return i;
        return std::string_view::npos;
    }
    // text.find_first_not_of(set, from).
    size_t FindNotIn(std::string_view text, size_t from = 0) const {
        for (size_t i = from; i < text.size(); ++i)
            if (!Has(text[i])) return i;
        return std::string_view::npos;
    }

private:
    uint64_t m_Bits[4] = {};
};

// A hash of texts for the tables the assemblers ask once or more per line:
// eight bytes a step. Transparent, so a view finds a std::string key. Not
// noexcept: libstdc++ then keeps each key's hash in its node instead of
// hashing the keys of a bucket again on every look-up.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const {
        const char* p = text.data();
        const size_t n = text.size();
        uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
        auto mix = [&h](uint64_t w) {
            h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
            h ^= h >> 31;
        };
        if (n >= 8) {
            size_t i = 0;
            for (; i + 8 <= n; i += 8)
                mix(Load<uint64_t>(p + i));
            if (i < n) mix(Load<uint64_t>(p + n - 8)); // the last eight, overlapping
        } else if (n >= 4) {
            mix(uint64_t{Load<uint32_t>(p)} << 32 | Load<uint32_t>(p + n - 4));
        } else if (n > 0) {
            mix(uint64_t{static_cast<unsigned char>(p[0])} << 16 |
                uint64_t{static_cast<unsigned char>(p[n / 2])} << 8 | static_cast<unsigned char>(p[n - 1]));
        }
        h *= 0x94D049BB133111EBull;
        return static_cast<size_t>(h ^ (h >> 29));
    }

private:
    template <class Word> static Word Load(const char* p) {
        Word w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }
};

// Where the comment of a source line starts: its first "'", npos when none.
inline size_t CommentStart(std::string_view line) {
    return line.find('\'');
}
// The REM rule of an upper-case statement line whose "'" comment is cut: a
// line that ends in "REM" gets a blank; "REM " behind a statement needs a
// colon, which goes with the comment; behind a name character (a word that
// merely ends in REM) the line stays; anything else is compile error 8.
void CutRemComment(std::string& line);

// One blank per tab.
std::string ReplaceTabsWithBlanks(std::string text);
// A blank rule as a callable: a text the caller keeps is copied once,
// without what the rule cuts, and a text handed over is cut in place. A call
// by value would copy the first and move the result out once more. It still
// converts to a plain std::string(std::string) function.
template <void (*Cut)(std::string&), std::string (*Copy)(std::string_view)> struct BlankRule {
    std::string operator()(const std::string& text) const { return Copy(text); }
    std::string operator()(std::string&& text) const {
        Cut(text);
        return std::string(std::move(text));
    }
    using Plain = std::string (*)(std::string);
    constexpr operator Plain() const {
        return [](std::string text) {
            Cut(text);
            return text;
        };
    }
};
// The rules in place, for a caller that keeps the string.
void TrimLeadingBlanksInPlace(std::string& text);
void TrimTrailingBlanksInPlace(std::string& text);
void TrimBlanksInPlace(std::string& text);
void RemoveBlanksInPlace(std::string& text);
// a-z to A-Z, every other byte (0x80 and up too) as it is; eight characters a step.
void UpperCaseAsciiInPlace(std::string& text);
std::string TrimLeadingBlanksCopy(std::string_view text);
std::string TrimTrailingBlanksCopy(std::string_view text);
std::string TrimBlanksCopy(std::string_view text);
std::string RemoveBlanksCopy(std::string_view text);
// Only when the first character is a blank: drops all leading white space
// (blank, tab, LF, VT, FF, CR). A text that starts with a tab keeps it.
inline constexpr BlankRule<TrimLeadingBlanksInPlace, TrimLeadingBlanksCopy> TrimLeadingBlanks{};
// Drops trailing blanks (the blank character only).
inline constexpr BlankRule<TrimTrailingBlanksInPlace, TrimTrailingBlanksCopy> TrimTrailingBlanks{};
// TrimLeadingBlanks, then TrimTrailingBlanks.
inline constexpr BlankRule<TrimBlanksInPlace, TrimBlanksCopy> TrimBlanks{};
// The characters IsWhiteSpace takes, for find_first_not_of and the like.
inline constexpr const char* kWhiteSpaceChars = " \t\n\v\f\r";
// "0" to "9".
inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// Blank, tab, LF, VT, FF or CR.
inline bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
// The same three rules on a view, for a caller that copies nothing.
inline std::string_view TrimLeadingBlanksView(std::string_view text) {
    if (text.empty() || text[0] != ' ') return text;
    size_t i = 1;
    while (i < text.size() && IsWhiteSpace(text[i]))
        ++i;
    return text.substr(i);
}
inline std::string_view TrimTrailingBlanksView(std::string_view text) {
    size_t end = text.find_last_not_of(' ');
    return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}
inline std::string_view TrimBlanksView(std::string_view text) {
    return TrimTrailingBlanksView(TrimLeadingBlanksView(text));
}
// Drops leading and trailing white space (blank, tab, LF, VT, FF, CR).
std::string TrimWhiteSpace(std::string_view text);
// Drops every blank; tabs stay.
inline constexpr BlankRule<RemoveBlanksInPlace, RemoveBlanksCopy> RemoveBlanks{};
// Where the text without its blanks would have character n (from 0): its
// index in text, npos when that text is shorter.
inline size_t NonBlankAt(std::string_view text, size_t n) {
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] != ' ' && n-- == 0) return i;
    return std::string_view::npos;
}
// The same into out (replaced), whose buffer the caller keeps.
void RemoveBlanksInto(std::string_view text, std::string& out);
// Replaces every stand-alone occurrence of `word`: preceded by the start or
// one of " +-*/<>=^(,[" and followed by the end or one of " +-*/<>=^),[]".
std::string ReplaceWholeWord(std::string text, std::string_view word, std::string_view replacement);

// Non-zero when the file can be opened for binary reading.
int FileExists(const std::string& path);

// An array-size text, cut before its first "]" and without blanks: 1 when
// empty or holding a capital letter or one of "+-*/.", else 0.
int IsNotDecimalConstant(std::string sizeText);

// dest[key] = value for every pair of src; other keys of dest stay. Works
// with any map of strings (the targets keep their own symbol maps).
template <class Dest, class Src> void CopyStringToStringMap(Dest& dest, const Src& src) {
    for (const auto& [key, value] : src)
        dest[key] = value;
}

// Per-build counters; every compile driver and library builder sets them to
// 0 at its start (ResetBuildCounters does all of them).
extern int& g_InternalLabelCounter;
extern int& g_TempIntCounter;
extern int& g_TempLongCounter;
extern int& g_TempDouCounter;
extern int& g_TempVergCounter;
extern int& g_TempIndexCounter;
void ResetBuildCounters();

// "MASPRUNGINTERN" + counter, then the counter goes up by one.
std::string NewInternalJumpLabel();

// Transputer temporaries: counter+1, variableMap["@TempInt"+n] =
// "ILN@TempInt"+n, returns the internal name ("KLN@TempDou"+n for doubles).
// The map is the target's variable table.
template <class Map> std::string NewTempIntVariable(Map& variableMap);
template <class Map> std::string NewTempDoubleVariable(Map& variableMap);

// Data-type code of a transputer internal name: I 3, J 2, K 5, L 4; names
// beginning "JGD"/"JGB" are resolved through the variable table first
// (error 16 when missing); another first letter is error 9.
template <class Map> int GetDataTypeCode(const std::string& name, const Map& variableMap);

// Hexadecimal digits (lower case, no prefix) of an integer literal: "nnH"
// hex, "nnB" binary, else decimal truncated to 32 bits; a literal with "."
// comes back unchanged; a misplaced suffix or bad digit is error 8.
std::string IntegerLiteralToHex(const std::string& literal);

// ---- implementation of the templates ----
std::string MakeTempName(int& counter, const char* prefix, const char* source, std::string& key);
// True for a DATA/FIFO reference ("JGD"/"JGB"); `key` gets its structure key.
bool DataReferenceKey(const std::string& name, std::string& key);
int DataTypeCodeOfLetter(const std::string& name);

template <class Map> std::string NewTempIntVariable(Map& variableMap) {
    std::string key;
    std::string name = MakeTempName(g_TempIntCounter, "ILN", "@TempInt", key);
    variableMap[key] = name;
    return name;
}

template <class Map> std::string NewTempDoubleVariable(Map& variableMap) {
    std::string key;
    std::string name = MakeTempName(g_TempDouCounter, "KLN", "@TempDou", key);
    variableMap[key] = name;
    return name;
}

template <class Map> int GetDataTypeCode(const std::string& name, const Map& variableMap) {
    std::string key;
    if (DataReferenceKey(name, key)) {
        auto it = variableMap.find(key);
        if (it == variableMap.end()) RaiseCompileError(16);
        return DataTypeCodeOfLetter(it->second);
    }
    return DataTypeCodeOfLetter(name);
}
