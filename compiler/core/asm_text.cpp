#include "asm_text.h"

#include "port.h"
#include "text_utils.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

namespace {

void ToUpperInPlace(std::string& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// The lines of one element, upper-cased straight into their own strings: no
// copy of the whole element and none per trim, as this runs over every line
// of a build.
// Calls fn(from, end) for the text of every non-empty line of an element.
template <class Fn> void CutElementLines(const std::string& element, Fn fn) {
    size_t start = 0;
    while (start <= element.size()) {
        size_t end = element.find('\n', start);
        if (end == std::string::npos) end = element.size();
        size_t from = start;
        // Leading blanks go only where the line starts with a space.
        if (from < end && element[from] == ' ')
            while (from < end && IsWhiteSpace(element[from]))
                ++from;
        if (from < end) fn(from, end);
        start = end + 1;
    }
}

template <class Place> void CutElement(const std::string& element, Place& place) {
    CutElementLines(element, [&](size_t from, size_t end) {
        std::string line(element, from, end - from);
        ToUpperInPlace(line);
        place(std::move(line));
    });
}

} // namespace

void CutAssemblyLines(const std::vector<std::string>& program,
                      const std::function<void(std::string)>& place) {
    for (const std::string& element : program)
        if (!element.empty()) CutElement(element, place);
}

namespace {

// How many elements ahead the split asks for an element's text: a large
// program's lines lie scattered over the heap and are read once.
constexpr size_t kAhead = 8;

// Upper-cases an element in place, eight characters at a time, and returns
// at most how many lines it holds (its line breaks, and one more when it does
// not end in one); this is the split's one read of every element's text.
size_t UpperAndCountLines(std::string& text) {
    constexpr uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
    char* p = text.data();
    const size_t n = text.size();
    size_t breaks = 0, k = 0;
    for (; k + 8 <= n; k += 8) {
        uint64_t w;
        std::memcpy(&w, p + k, 8);
        const uint64_t low7 = w & ~kHigh;
        // Bytes below 0x80 from 'a' to 'z' lose their 0x20.
        const uint64_t fromA = low7 + (0x80 - 'a') * kOnes, pastZ = low7 + (0x80 - 'z' - 1) * kOnes;
        const uint64_t lower = fromA & ~pastZ & ~w & kHigh;
        w ^= lower >> 2;
        std::memcpy(p + k, &w, 8);
        // Bytes equal to LF: zero after the xor, found without carries.
        const uint64_t x = w ^ ('\n' * kOnes);
        breaks += static_cast<size_t>(__builtin_popcountll(~(((x & ~kHigh) + ~kHigh) | x) & kHigh));
    }
    for (; k < n; ++k) {
        if (p[k] >= 'a' && p[k] <= 'z') p[k] = static_cast<char>(p[k] - 'a' + 'A');
        breaks += p[k] == '\n';
    }
    return breaks + (n > 0 && p[n - 1] != '\n');
}

} // namespace

void SplitAssemblySections(std::vector<std::string>& program, std::initializer_list<std::string_view> markers,
                           std::initializer_list<std::vector<std::string>*> sections) {
    for (std::vector<std::string>* section : sections)
        section->clear();
    // A line that holds the next marker opens the next section. An element
    // without it keeps every line in the current one, so the lines are looked
    // at only in an element that holds it.
    size_t current = 0;
    auto holdsMarker = [&](std::string_view text) {
        return current < markers.size() && text.find(markers.begin()[current]) != std::string_view::npos;
    };
    // First every section's lines are counted (at most: blank lines are
    // counted too), so that every section array is allocated once at its
    // size: growing them by doubling touched twice the memory, and fresh
    // pages are the dearest part of this step on a large program. The
    // largest section gets room for the whole program, for
    // JoinAssemblySections to take over.
    std::vector<size_t> counts(sections.size());
    for (size_t e = 0; e < program.size(); ++e) {
        if (e + kAhead < program.size()) __builtin_prefetch(program[e + kAhead].data());
        std::string& element = program[e];
        const size_t lines = UpperAndCountLines(element);
        if (!holdsMarker(element)) {
            counts[current] += lines;
            continue;
        }
        CutElementLines(element, [&](size_t from, size_t end) {
            if (holdsMarker(std::string_view(element).substr(from, end - from))) ++current;
            ++counts[current];
        });
    }
    size_t total = 0, largest = 0;
    for (size_t s = 0; s < counts.size(); ++s) {
        total += counts[s];
        if (counts[s] > counts[largest]) largest = s;
    }
    for (size_t s = 0; s < counts.size(); ++s)
        sections.begin()[s]->reserve(s == largest ? total : counts[s]);

    // An element's own buffer carries its first line, so that no element is
    // freed here: hundreds of thousands of small frees make glibc sweep them
    // all at its next large allocation. Its place is held until the lines
    // behind it are copied out of it.
    current = 0;
    for (size_t e = 0; e < program.size(); ++e) {
        if (e + kAhead < program.size()) __builtin_prefetch(program[e + kAhead].data());
        std::string& element = program[e];
        const bool marked = holdsMarker(element);
        std::vector<std::string>* firstSection = nullptr;
        size_t firstAt = 0, firstFrom = 0, firstEnd = 0;
        CutElementLines(element, [&](size_t from, size_t end) {
            if (marked && holdsMarker(std::string_view(element).substr(from, end - from))) ++current;
            std::vector<std::string>& section = *sections.begin()[current];
            if (firstSection) {
                section.emplace_back(element, from, end - from);
                return;
            }
            firstSection = &section;
            firstAt = section.size();
            firstFrom = from;
            firstEnd = end;
            section.emplace_back();
        });
        if (!firstSection) continue; // blank lines only
        element.resize(firstEnd);
        element.erase(0, firstFrom);
        (*firstSection)[firstAt] = std::move(element);
    }
    program.clear();
}

void JoinAssemblySections(std::vector<std::string>& program,
                          std::initializer_list<std::vector<std::string>*> sections) {
    size_t total = program.size();
    for (const std::vector<std::string>* section : sections)
        total += section->size();
    // A section with room for everything becomes the program, the others
    // moved in around it: no second array of the program's size.
    const std::vector<std::string>* room = nullptr;
    if (program.empty())
        for (const std::vector<std::string>* section : sections)
            if (section->capacity() >= total && (!room || section->size() > room->size())) room = section;
    if (room) {
        std::vector<std::string> before;
        bool behind = false;
        for (std::vector<std::string>* section : sections) {
            if (section == room) {
                behind = true;
                program.swap(*section);
            } else if (!behind) {
                for (std::string& line : *section)
                    before.push_back(std::move(line));
            } else {
                for (std::string& line : *section)
                    program.push_back(std::move(line));
            }
            section->clear();
        }
        program.insert(program.begin(), std::make_move_iterator(before.begin()),
                       std::make_move_iterator(before.end()));
        return;
    }
    program.reserve(total);
    for (std::vector<std::string>* section : sections) {
        for (std::string& line : *section)
            program.push_back(std::move(line));
        section->clear();
    }
}

size_t FindWholeName(std::string_view text, std::string_view name, size_t from) {
    if (name.empty()) return std::string_view::npos;
    for (size_t pos = text.find(name, from); pos != std::string_view::npos; pos = text.find(name, pos + 1)) {
        const bool before = pos == 0 || !IsNameChar(text[pos - 1]);
        const size_t end = pos + name.size();
        const bool after = end >= text.size() || !IsNameChar(text[end]);
        if (before && after) return pos;
    }
    return std::string_view::npos;
}

bool IsLabelLine(const std::string& line) {
    return StartsWith(line, "MA") && ContainsAfterFirst(line, ":");
}

std::string LabelOf(const std::string& line) {
    return line.substr(0, line.find_first_of(" :,;)"));
}

bool IsNumberText(std::string_view text) {
    if (!text.empty() && text[0] == '-') text.remove_prefix(1);
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

uint32_t ParseHexUnsigned(std::string_view text) {
    return port::StrToUL32(text, 16);
}

int32_t ParseHexSigned(std::string_view text) {
    return static_cast<int32_t>(port::StrToUL32(text, 16));
}
