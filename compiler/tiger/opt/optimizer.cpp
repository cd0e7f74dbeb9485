#include "tiger/opt/optimizer.h"

#include "build_settings.h"
#include "listing_file.h"
#include "text_utils.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

AsmPart_tiger g_OptimizerParts_tiger[4];

namespace {

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Cuts each element into upper-case lines; `partOf` picks the part of a line.
template <class F> void SplitLines(std::vector<std::string>& asmLines, F partOf) {
    for (auto& p : g_OptimizerParts_tiger)
        p.clear();
    // A part is filled from the element where it starts on: it has room for
    // every element left at its first line (parts grow only past one element
    // of several lines), not a doubling of the lines it holds.
    size_t left = asmLines.size();
    auto push = [&](std::string&& piece) {
        auto& part = g_OptimizerParts_tiger[partOf(piece)];
        if (part.empty()) part.reserve(left);
        part.push_back(std::move(piece));
    };
    for (auto& element : asmLines) {
        if (element.empty()) {
            --left;
            continue;
        }
        // An element of one line (most are) becomes the piece in its own buffer.
        if (const size_t end = element.find('\n');
            element[0] != ' ' && end != 0 && (end == std::string::npos || end + 1 == element.size())) {
            if (end == std::string::npos) element += '\n';
            UpperCaseAsciiInPlace(element);
            push(std::move(element));
            --left;
            continue;
        }
        const std::string_view text(element);
        // The lines of the element, the last one running to its end. The
        // first one is cut in the element's own buffer once the others are
        // copied out of it.
        static thread_local std::vector<std::string> later;
        later.clear();
        std::string_view first;
        for (size_t start = 0; start <= text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            const std::string_view line = TrimLeadingBlanksView(text.substr(start, end - start));
            start = end + 1;
            if (line.empty()) continue;
            if (first.empty()) {
                first = line;
                continue;
            }
            std::string piece(line.size() + 1, '\n');
            line.copy(piece.data(), line.size());
            UpperCaseAsciiInPlace(piece);
            later.push_back(std::move(piece));
        }
        if (!first.empty()) {
            const size_t from = static_cast<size_t>(first.data() - element.data()), size = first.size();
            element.erase(0, from);
            element.resize(size + 1);
            element[size] = '\n';
            UpperCaseAsciiInPlace(element);
            push(std::move(element));
        }
        for (auto& piece : later)
            push(std::move(piece));
        --left;
    }
    // Its room goes back now: the joined parts take it again.
    std::vector<std::string>().swap(asmLines);
}

// A set of characters as a table: a text is searched for the first of them
// in one pass (find_first_of asks memchr of the set at each character).
struct CharSet {
    std::array<bool, 256> in{};
    constexpr explicit CharSet(std::string_view chars) {
        for (char c : chars)
            in[static_cast<unsigned char>(c)] = true;
    }
};
constexpr CharSet kNameEnds(" ;("), kLabelEnds(" :,;)");

size_t FindOneOf(const std::string& s, const CharSet& set, size_t from = 0) {
    for (size_t i = from; i < s.size(); ++i)
        if (set.in[static_cast<unsigned char>(s[i])]) return i;
    return std::string::npos;
}

// Line `line` names `target` wherever it named `label`; true when it changed.
bool RenameLabelIn(std::string& line, const std::string& label, const std::string& target) {
    bool changed = false;
    for (;;) {
        size_t p = line.find(label);
        if (p == std::string::npos || p == 0) break;
        size_t after = p + label.size();
        if (after < line.size() && std::isdigit(static_cast<unsigned char>(line[after]))) break;
        size_t rest = FindOneOf(line, kNameEnds, p);
        const size_t name = (rest == std::string::npos ? line.size() : rest) - p;
        // A target that begins with the label would be rewritten forever:
        // the name in its place already is the target.
        if (line.compare(p, name, target) == 0) break;
        line.replace(p, name, target);
        changed = true;
    }
    return changed;
}

constexpr auto kRunChars = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[static_cast<size_t>(c)] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                    (c >= '0' && c <= '9') || c == '_' || c == '@' || c == '.';
    return t;
}();

bool IsRunChar(char c) {
    return kRunChars[static_cast<unsigned char>(c)];
}

// Lists of line numbers filed under the hash of a text: a look-up gives the
// lines of every text with that hash, which for the jump pass is enough (a
// line visited needlessly is left as it is). Open addressing in two arrays,
// the lists as chains in one array: no allocation per text.
class LinesByHash {
public:
    void File(uint64_t hash, int line) {
        if (2 * (m_used + 1) > m_keys.size()) Grow();
        const size_t slot = Slot(hash);
        int& head = m_heads[slot];
        if (m_keys[slot] == 0) {
            m_keys[slot] = hash;
            ++m_used;
        } else if (m_nodes[static_cast<size_t>(head)].first == line) {
            return;
        }
        m_nodes.emplace_back(line, head);
        head = static_cast<int>(m_nodes.size() - 1);
    }
    // The first node of hash's list (-1 for none); Node(n).second is the next.
    int First(uint64_t hash) const {
        if (m_keys.empty()) return -1;
        const size_t slot = Slot(hash);
        return m_keys[slot] == 0 ? -1 : m_heads[slot];
    }
    const std::pair<int, int>& Node(int n) const { return m_nodes[static_cast<size_t>(n)]; }
    // 0 marks a free slot.
    static uint64_t HashOf(std::string_view text) { return TextHash{}(text) | 1; }

private:
    size_t Slot(uint64_t hash) const {
        const size_t mask = m_keys.size() - 1;
        // The high bits of a multiple: similar texts' hashes spread over the table.
        size_t slot = static_cast<size_t>((hash * 0x9E3779B97F4A7C15ull) >> m_shift);
        while (m_keys[slot] != 0 && m_keys[slot] != hash)
            slot = (slot + 1) & mask;
        return slot;
    }
    void Grow() {
        std::vector<uint64_t> keys(std::max<size_t>(64, m_keys.size() * 2), 0);
        m_shift = 64 - std::countr_zero(keys.size());
        std::vector<int> heads(keys.size(), -1);
        keys.swap(m_keys);
        heads.swap(m_heads);
        for (size_t k = 0; k < keys.size(); ++k)
            if (keys[k] != 0) {
                const size_t slot = Slot(keys[k]);
                m_keys[slot] = keys[k];
                m_heads[slot] = heads[k];
            }
    }

    std::vector<uint64_t> m_keys;
    std::vector<int> m_heads;
    std::vector<std::pair<int, int>> m_nodes; // (line, next node)
    size_t m_used = 0;
    int m_shift = 64;
};

// The part as a list the jump pass deletes from in place, with the lines
// that hold each run of name characters beginning with "MA" (wherever it
// begins): a label's references are found there, not by reading the part.
class JumpLines {
public:
    explicit JumpLines(AsmPart_tiger& part) : m_part(part) {
        const int n = static_cast<int>(part.size());
        m_prev.resize(static_cast<size_t>(n));
        m_next.resize(static_cast<size_t>(n));
        m_alive.assign(static_cast<size_t>(n), 1);
        m_seen.assign(static_cast<size_t>(n), 0);
        for (int i = 0; i < n; ++i) {
            m_prev[static_cast<size_t>(i)] = i - 1;
            m_next[static_cast<size_t>(i)] = i + 1 < n ? i + 1 : -1;
        }
        m_head = n > 0 ? 0 : -1;
    }
    // Gives the part the lines that stayed.
    // Lines are only ever erased, so the list runs in index order and the
    // part closes up in place.
    ~JumpLines() {
        size_t kept = 0;
        for (int k = m_head; k >= 0; k = Next(k), ++kept)
            if (static_cast<size_t>(k) != kept) m_part[kept] = std::move(m_part[static_cast<size_t>(k)]);
        m_part.resize(kept);
    }
    JumpLines(const JumpLines&) = delete;
    JumpLines& operator=(const JumpLines&) = delete;

    int Head() const { return m_head; }
    int Next(int k) const { return k < 0 ? -1 : m_next[static_cast<size_t>(k)]; }
    int Prev(int k) const { return k < 0 ? -1 : m_prev[static_cast<size_t>(k)]; }
    std::string& Text(int k) { return m_part[static_cast<size_t>(k)]; }

    void Erase(int k) {
        const int p = Prev(k), n = Next(k);
        if (p >= 0)
            m_next[static_cast<size_t>(p)] = n;
        else
            m_head = n;
        if (n >= 0) m_prev[static_cast<size_t>(n)] = p;
        m_alive[static_cast<size_t>(k)] = 0;
    }

    // Every reference to label (not on line `keep`) now names target.
    void Rename(int keep, const std::string& label, const std::string& target) {
        if (++m_stamp == 0) {
            std::fill(m_seen.begin(), m_seen.end(), 0);
            m_stamp = 1;
        }
        auto visit = [&](int i) {
            if (i == keep || !m_alive[static_cast<size_t>(i)] || m_seen[static_cast<size_t>(i)] == m_stamp)
                return;
            m_seen[static_cast<size_t>(i)] = m_stamp;
            if (RenameLabelIn(Text(i), label, target) && m_indexed) Index(i);
        };
        if (!StartsWith(label, "MA") || !std::all_of(label.begin(), label.end(), IsRunChar)) {
            for (int i = m_head; i >= 0; i = Next(i))
                visit(i);
            return;
        }
        // Indexed when first needed (most parts rename nothing), as the lines stand then.
        if (!m_indexed) {
            for (int i = m_head; i >= 0; i = Next(i))
                Index(i);
            m_indexed = true;
        }
        // The label is renamed only where a digit does not follow it. A run
        // that goes on from such a place keeps the label's first digits, and
        // its head (the run up to the first digit) begins with a label that
        // has none.
        const std::string_view name(label);
        std::vector<int> lines;
        auto gather = [&](const std::vector<int>& from) {
            lines.insert(lines.end(), from.begin(), from.end());
        };
        if (FirstDigit(name) < name.size()) {
            for (int n = m_byKey.First(LinesByHash::HashOf(KeyOf(name))); n >= 0; n = m_byKey.Node(n).second)
                lines.push_back(m_byKey.Node(n).first);
        } else {
            for (auto it = m_heads.lower_bound(name);
                 it != m_heads.end() && it->compare(0, name.size(), name) == 0; ++it)
                gather(m_byHead.find(*it)->second);
        }
        for (int i : lines)
            visit(i);
    }

private:
    using RunLines = std::unordered_map<std::string, std::vector<int>, TextHash, std::equal_to<>>;

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    // Where the first digit of the run is (its size without one).
    static size_t FirstDigit(std::string_view run) {
        size_t p = 0;
        while (p < run.size() && !IsDigit(run[p]))
            ++p;
        return p;
    }
    // The run up to the end of its first digits (all of it without digits).
    static std::string_view KeyOf(std::string_view run) {
        size_t end = FirstDigit(run);
        while (end < run.size() && IsDigit(run[end]))
            ++end;
        return run.substr(0, end);
    }
    // The entry of `name` in the table (a new one also among `names`).
    static RunLines::value_type& Entry(RunLines& table, std::string_view name,
                                       std::set<std::string, std::less<>>* names) {
        auto it = table.find(name);
        if (it == table.end()) {
            it = table.emplace(std::string(name), std::vector<int>()).first;
            if (names) names->emplace(name);
        }
        return *it;
    }
    static void File(RunLines::value_type& entry, int k) {
        if (entry.second.empty() || entry.second.back() != k) entry.second.push_back(k);
    }

    // Entries of a line stay when its text changes: a look-up reads the line.
    // A run at the start of the line is not filed: a label found first there
    // is not renamed in that line, and one found further on is filed there.
    void Index(int k) {
        const std::string& line = Text(k);
        const size_t size = line.size();
        for (size_t p = line.find("MA", 1); p != std::string::npos; p = line.find("MA", p + 1)) {
            // The run read once: up to its first digit, its first digits, the rest.
            size_t end = p;
            while (end < size && IsRunChar(line[end]) && !IsDigit(line[end]))
                ++end;
            const size_t digit = end - p;
            while (end < size && IsDigit(line[end]))
                ++end;
            const size_t key = end - p;
            while (end < size && IsRunChar(line[end]))
                ++end;
            const std::string_view run = std::string_view(line).substr(p, end - p);
            m_byKey.File(LinesByHash::HashOf(run.substr(0, key)), k);
            // Most runs have the head of the one before.
            const std::string_view head = run.substr(0, digit);
            if (!m_lastHead || m_lastHead->first != head) m_lastHead = &Entry(m_byHead, head, &m_heads);
            File(*m_lastHead, k);
        }
    }

    AsmPart_tiger& m_part;
    std::vector<int> m_prev, m_next;
    std::vector<char> m_alive;
    std::vector<uint32_t> m_seen;
    uint32_t m_stamp = 0;
    LinesByHash m_byKey;
    RunLines m_byHead;
    RunLines::value_type* m_lastHead = nullptr;
    std::set<std::string, std::less<>> m_heads;
    bool m_indexed = false;
    int m_head = -1;
};

bool JumpPassOnce(JumpLines& lines) {
    bool changed = false;
    // k is the line at position `at` of the part as it stands.
    int at = 0;
    for (int k = lines.Head(); k >= 0 && lines.Next(k) >= 0;) {
        std::string& line = lines.Text(k);
        const int following = lines.Next(k);
        const std::string& next = lines.Text(following);
        auto advance = [&] {
            k = lines.Next(k);
            ++at;
        };
        // Only a jump or a label can start a chain (most lines are neither).
        if (!line.starts_with("MA")) {
            if (line.starts_with("JUMP") && next.starts_with("JUMP") && !Contains(line, "JUMP @CALL_")) {
                lines.Erase(following);
                changed = true;
            }
            advance();
            continue;
        }
        // A jump that shares its line with other instructions does more than
        // jump: the label that leads to it stays. (The cheapest test first:
        // most labels are not followed by a jump.)
        if (!next.starts_with("JUMP") || line.find(':') == std::string::npos || Contains(line, "MASELECT") ||
            !Contains(next, "MA") || next.find(';') != next.find(";;")) {
            advance();
            continue;
        }
        size_t t0 = next.find("MA"), t1 = FindOneOf(next, kNameEnds, t0);
        std::string target = next.substr(t0, t1 == std::string::npos ? std::string::npos : t1 - t0);
        std::string label = line.substr(0, FindOneOf(line, kLabelEnds));
        if (target == label) {
            advance();
            continue;
        }
        lines.Rename(following, label, target);
        const int before = lines.Prev(k);
        lines.Erase(k);
        changed = true;
        // Goes on at max(at - 2, 0) + 1.
        if (at >= 2) {
            k = before;
            --at;
        } else {
            k = lines.Next(lines.Head());
            at = 1;
        }
    }
    return changed;
}

// Every instruction of the blank-free line, its condition aside, writes S:
// the line does nothing else (no other register or memory, flag or jump).
bool OnlyStoresOf(const std::string& s, std::string_view flat) {
    // The pieces up to ";;" or the line's end (a last piece past the end would start again at 0).
    const size_t end = std::min(flat.find(";;"), flat.size());
    size_t from = 0;
    for (bool first = true; from < end; first = false) {
        size_t semicolon = flat.find(';', from);
        if (semicolon == std::string_view::npos || semicolon > end) semicolon = end;
        std::string_view piece = flat.substr(from, semicolon - from);
        from = semicolon + 1;
        if (first && piece.starts_with("IF")) {
            // "IF cond, store" or the condition before "; DO, store".
            const size_t comma = piece.find(',');
            if (comma == std::string_view::npos) continue;
            piece.remove_prefix(comma + 1);
        }
        if (piece.starts_with("DO,")) piece.remove_prefix(3);
        const size_t store = piece.find('=');
        if (store == std::string_view::npos || piece.find(s) > store) return false;
    }
    return true;
}

// IsSymbolWritten_tiger of a symbol and a line that hold no blanks: the
// parts of the line are looked at in place, none copied.
bool SymbolWrittenIn(std::string_view s, std::string_view t) {
    constexpr size_t npos = std::string_view::npos;
    for (;;) {
        const size_t at = t.find(s);
        if (at == npos) return false;
        size_t f = t.find('+');
        if (f != npos) {
            const size_t open = t.find('['), close = t.find(']');
            if ((open == npos || open < f) && close != npos && close > 0) f = t.find('+', close + 1);
        }
        if (f == npos) {
            const size_t eq = t.find('=');
            return eq != npos && at < eq;
        }
        if (SymbolWrittenIn(s, t.substr(0, f))) return true;
        t = t.substr(f + 1);
    }
}

// S is written by every line that holds it (loads and other uses fail).
bool OnlyWritten(const std::string& s, std::string_view flat, bool definitionPart) {
    size_t q = flat.find(s);
    if (q == std::string_view::npos) return true;
    if (definitionPart && flat == s + ";\n") return true;
    if (!OnlyStoresOf(s, flat)) return false;
    if (!SymbolWrittenIn(s, flat)) return false;
    if (q > 0) {
        size_t after = q + s.size();
        if (flat[q - 1] != '+' || after >= flat.size() || flat[after] != ']') return false;
    }
    return true;
}

// Deletes every line from `from` on that holds s; the number deleted.
size_t DeleteHolding(AsmPart_tiger& part, size_t from, const std::string& s) {
    size_t before = part.size();
    auto first = part.begin() + static_cast<std::ptrdiff_t>(std::min(from, part.size()));
    part.erase(
        std::remove_if(first, part.end(), [&](const std::string& l) { return Contains(RemoveBlanks(l), s); }),
        part.end());
    return before - part.size();
}

} // namespace

void SplitProgramParts_tiger(std::vector<std::string>& asmLines) {
    int current = 0;
    static constexpr std::string_view kOpens[3] = {
        "@EVENTPOINTER:", "@FINISHPOINTER:", "@SAVECONTEXTPOINTER:"};
    SplitLines(asmLines, [&](const std::string& piece) {
        if (current < 3 && Contains(piece, kOpens[current])) ++current;
        return current;
    });
}

void JoinProgramParts_tiger(std::vector<std::string>& asmLines) {
    auto& parts = g_OptimizerParts_tiger;
    size_t total = asmLines.size();
    for (const auto& part : parts)
        total += part.size();
    // The lines join in the room of the part that has the most (the body of
    // the program) when it holds them all: a list of their own would take
    // new memory for every line.
    auto* largest = std::max_element(std::begin(parts), std::end(parts), [](const auto& a, const auto& b) {
        return a.capacity() < b.capacity();
    });
    if (asmLines.empty() && largest->capacity() >= total) {
        asmLines.swap(*largest);
        size_t at = 0;
        for (auto* part = std::begin(parts); part != std::end(parts); ++part) {
            if (part == largest) {
                at = asmLines.size();
                continue;
            }
            // The parts before it go in front of its lines, those after it behind them.
            asmLines.insert(asmLines.begin() + static_cast<std::ptrdiff_t>(at),
                            std::make_move_iterator(part->begin()), std::make_move_iterator(part->end()));
            at += part->size();
            AsmPart_tiger().swap(*part);
        }
        return;
    }
    // Room for all at once: grown by doubling, the list took new memory
    // past what it had and moved its lines again.
    asmLines.reserve(total);
    for (auto& part : parts) {
        for (auto& line : part)
            asmLines.push_back(std::move(line));
        // The parts' room goes back for the passes that follow.
        AsmPart_tiger().swap(part);
    }
}

void RemoveJumpChains_tiger(AsmPart_tiger& part) {
    JumpLines lines(part);
    while (JumpPassOnce(lines)) {
    }
}

int IsSymbolWritten_tiger(const std::string& symbol, const std::string& line) {
    return SymbolWrittenIn(RemoveBlanks(symbol), RemoveBlanks(line)) ? 1 : 0;
}

int IsLibraryVariableDefinition_tiger(const std::string& line) {
    std::string t = RemoveBlanks(line);
    size_t end = t.find(";\n");
    if (end == std::string::npos) return 0;
    t = Upper(t.substr(0, end));
    auto in = [](char c, const char* set) {
        return c && std::string_view(set).find(c) != std::string_view::npos;
    };
    return !t.empty() && t.back() != ';' && t.size() >= 9 && t[0] == '@' && in(t[1], "ILHJKFSD") &&
                   (t[2] == 'L' || t[2] == 'S') && t[3] == 'N' && t[4] == '@' && in(t[5], "012E") &&
                   (t.compare(6, 5, "TEMP@") == 0 || t[6] == '@')
               ? 1
               : 0;
}

namespace {

// One sweep, or with untilDone sweeps until one deletes nothing: the lines
// without blanks and the lines each symbol is on are made once for all of
// them, as the lines a sweep deletes only drop out of those lists.
int SweepWriteOnlyVariables(bool untilDone) {
    auto& parts = g_OptimizerParts_tiger;
    // The lines without blanks, once (those a symbol can be on), one after
    // the other in one buffer: where each begins and its size (kNone: not
    // made, no symbol is on it). Deleted lines are marked and dropped at the end.
    constexpr uint32_t kNone = UINT32_MAX;
    std::string flatText;
    std::vector<std::pair<uint32_t, uint32_t>> flatAt[3];
    std::vector<char> gone[3];
    for (int p = 0; p < 3; ++p) {
        flatAt[p].assign(parts[p].size(), {0, kNone});
        gone[p].assign(parts[p].size(), 0);
    }
    auto makeFlat = [&](int p, size_t i) {
        const std::string& raw = parts[p][i];
        const size_t from = flatText.size();
        flatText.resize(from + raw.size());
        char* out = flatText.data() + from;
        for (char c : raw)
            if (c != ' ') *out++ = c;
        flatText.resize(static_cast<size_t>(out - flatText.data()));
        flatAt[p][i] = {static_cast<uint32_t>(from), static_cast<uint32_t>(flatText.size() - from)};
    };
    auto flatOf = [&](int p, size_t i) {
        const auto [from, size] = flatAt[p][i];
        return size == kNone ? std::string_view() : std::string_view(flatText).substr(from, size);
    };
    // Definitions ahead of INITEND, then the lines that hold each of them:
    // a symbol begins with "@", so only there.
    size_t stop = 0;
    std::unordered_map<std::string, std::vector<std::pair<int, size_t>>, TextHash, std::equal_to<>> uses;
    std::set<size_t> lengths;
    for (; stop < parts[0].size(); ++stop) {
        makeFlat(0, stop);
        const std::string_view f = flatOf(0, stop);
        if (f.starts_with("INITEND")) break;
        if (!f.starts_with("@") || Contains(f, "[")) continue;
        std::string symbol(f.substr(0, f.find(';')));
        lengths.insert(symbol.size());
        uses.emplace(std::move(symbol), std::vector<std::pair<int, size_t>>());
    }
    for (int p = 0; p < 3; ++p)
        for (size_t i = 0; i < parts[p].size(); ++i) {
            if (parts[p][i].find('@') == std::string::npos) continue;
            if (p > 0 || i > stop) makeFlat(p, i);
            const std::string_view f = flatOf(p, i);
            for (size_t at = f.find('@'); at != std::string_view::npos; at = f.find('@', at + 1))
                for (size_t n : lengths) {
                    if (at + n > f.size()) break;
                    auto it = uses.find(f.substr(at, n));
                    if (it != uses.end() && (it->second.empty() || it->second.back() != std::pair(p, i)))
                        it->second.emplace_back(p, i);
                }
        }
    int result = 0, swept = 0;
    // A sweep again gives what one over the parts closed up would: the
    // lines that stayed, in their order, and the definitions ahead of the
    // same INITEND line.
    do {
        swept = 0;
        size_t live = 0, liveBefore = 0;
        for (const char g : gone[0])
            live += g ? 0 : 1;
        for (size_t k = 0; k < stop; ++k) {
            if (gone[0][k]) continue;
            if (liveBefore + 1 >= live) break;
            const std::string_view f = flatOf(0, k);
            if (f.starts_with("@") && !Contains(f, "[")) {
                const std::string symbol(f.substr(0, f.find(';')));
                const auto& lines = uses[symbol];
                auto counts = [&](const std::pair<int, size_t>& u) {
                    return !gone[u.first][u.second] && (u.first > 0 || u.second >= k);
                };
                // From the last line back: a variable that is read is mostly read
                // after its stores, and one line that reads it settles the answer.
                bool written = true;
                for (auto u = lines.rbegin(); u != lines.rend(); ++u)
                    if (counts(*u) && !OnlyWritten(symbol, flatOf(u->first, u->second), u->first == 0)) {
                        written = false;
                        break;
                    }
                if (written) {
                    for (const auto& u : lines)
                        if (counts(u)) {
                            gone[u.first][u.second] = 1;
                            live -= u.first == 0 ? 1 : 0;
                            result = swept = 1;
                        }
                    // The definition went too; the next line takes its place.
                    if (gone[0][k]) continue;
                }
            }
            ++liveBefore;
        }
    } while (untilDone && swept && !(stop < gone[0].size() && gone[0][stop]));
    for (int p = 0; p < 3; ++p) {
        size_t kept = 0;
        for (size_t i = 0; i < parts[p].size(); ++i)
            if (!gone[p][i]) {
                if (kept != i) parts[p][kept] = std::move(parts[p][i]);
                ++kept;
            }
        parts[p].resize(kept);
    }
    // Its INITEND line gone, the next sweep starts on the parts as they are now.
    if (untilDone && swept) SweepWriteOnlyVariables(true);
    return result;
}

} // namespace

int RemoveWriteOnlyVariables_tiger() {
    return SweepWriteOnlyVariables(false);
}

int RemoveAllWriteOnlyVariables_tiger() {
    return SweepWriteOnlyVariables(true);
}

int RemoveWriteOnlyLibraryVariables_tiger(AsmPart_tiger& part) {
    int result = 0;
    for (size_t k = 0; k + 1 < part.size(); ++k) {
        const std::string flat = RemoveBlanks(part[k]);
        if (!IsLibraryVariableDefinition_tiger(part[k]) || Contains(flat, "[")) continue;
        const std::string s = flat.substr(0, flat.find(';'));
        bool written = true;
        for (size_t i = k; i < part.size() && written; ++i)
            written = OnlyWritten(s, RemoveBlanks(part[i]), true);
        if (written && DeleteHolding(part, k + 1, s)) result = 1;
    }
    return result;
}

int OptimizeAssembly_tiger(const BuildContext& context, std::vector<std::string>& asmLines, int, int, int,
                           int level) {
    SplitProgramParts_tiger(asmLines);
    RemoveJumpChains_tiger(g_OptimizerParts_tiger[0]);
    RemoveJumpChains_tiger(g_OptimizerParts_tiger[1]);
    if (level >= 2) RemoveAllWriteOnlyVariables_tiger();
    JoinProgramParts_tiger(asmLines);
    if (context.extendedOutput) WriteListingLines(context, "ORVEL.opt", asmLines, "");
    return 1;
}

void OptimizeLibraryRoutine_tiger(std::vector<std::string>& code, int level) {
    SplitLines(code, [](const std::string&) { return 1; });
    auto& part = g_OptimizerParts_tiger[1];
    RemoveJumpChains_tiger(part);
    if (level >= 1)
        while (RemoveWriteOnlyLibraryVariables_tiger(part)) {
        }
    code = std::move(part);
    part.clear();
}
