// Assembly text as the optimisers and back ends of every target read it:
// the program cut into lines and sections and joined again, and the tests
// on names, labels and numbers of a line.
#pragma once

#include <cctype>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Every element of `program` cut at LF into lines, upper case, leading
// blanks dropped (TrimLeadingBlanks), empty lines dropped; each goes to `place`.
void CutAssemblyLines(const std::vector<std::string>& program, const std::function<void(std::string)>& place);
// Cuts `program` into the sections: lines go to sections[0] until a line
// holds markers[0], from that line on to sections[1] until one holds
// markers[1], and so on (one marker fewer than sections). The sections are
// emptied first, `program` afterwards.
void SplitAssemblySections(std::vector<std::string>& program, std::initializer_list<std::string_view> markers,
                           std::initializer_list<std::vector<std::string>*> sections);
// Appends the sections in their order to `program` and empties them.
void JoinAssemblySections(std::vector<std::string>& program,
                          std::initializer_list<std::vector<std::string>*> sections);

// A character that can be part of a register, label or symbol name. Inline:
// the name scans of the optimisers ask it for every character.
inline bool IsNameChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x80) return std::isalnum(u) != 0;
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '_' ||
           c == '@' || c == '.';
}
// Position of the first occurrence of `name` at or after `from` that is a
// whole name (no name character on either side), npos when none.
size_t FindWholeName(std::string_view text, std::string_view name, size_t from = 0);
// Found at a position after the first character.
inline bool ContainsAfterFirst(std::string_view text, std::string_view part) {
    return text.size() > 1 && text.find(part, 1) != std::string_view::npos;
}
// "MA...:" label lines (jump labels of the source and internal labels).
bool IsLabelLine(const std::string& line);
// The label of a label line: its text up to the first of blank : , ; ).
std::string LabelOf(const std::string& line);

// -?[0-9][0-9A-Fa-f]* exactly.
bool IsNumberText(std::string_view text);
// The one reader of generated hexadecimal numbers, with the porting helpers'
// rule (port::StrToUL32): a leading "-" negates modulo 2^32, a text beyond 32
// bits saturates at 0xFFFFFFFF whatever its sign.
uint32_t ParseHexUnsigned(std::string_view text);
// The same reading as a signed value: generated constants write negative
// values as their 32-bit pattern (0fffffffc is -4), so this is the pattern as
// two's complement, not strtol's clamping.
int32_t ParseHexSigned(std::string_view text);
