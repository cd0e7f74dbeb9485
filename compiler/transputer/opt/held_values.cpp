/*
 * Tells how many values on the evaluation stack at a line later code still reads. StepOf reduces a
 * line to what it reads and leaves, Advance plays that on the three registers, and Before does so
 * line after line, then works backwards so that the lines passed keep answers too. Edits to the
 * list arrive through TextChanged and NextChanged, which forget the walks that relied on them.
 */
#include "transputer/opt/held_values.h"

#include "transputer/asm/stack_need.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace transputer {

namespace {

// A net of -1 doesn't tell the reads: "stl" takes one value and leaves none, while "sum" takes two
// and leaves one.
bool PopsOnly(std::string_view text) {
    if (text.size() < 2) return false;
    // By the first letter: "st", "cj", "fp", "move", "in", "out", "runp", "tin".
    switch (text[0]) {
    case 's':
        return text[1] == 't';
    case 'c':
        return text[1] == 'j';
    case 'f':
        return text[1] == 'p';
    case 'i':
        return text[1] == 'n';
    case 'm':
        return text.starts_with("move");
    case 'o':
        return text.starts_with("out");
    case 'r':
        return text.starts_with("runp");
    case 't':
        return text.starts_with("tin");
    default:
        return false;
    }
}

} // namespace

StackStep StepOf(std::string_view text) {
    const StackNeed need = LineStackNeed(text);
    if (need.clears) return {0, need.net, true};
    if (need.net < 0 && PopsOnly(text)) return {-need.net, 0};
    // No push is one of the T2's LONG operations, which take three words and
    // leave two.
    if (need.net > 0) return {0, need.net};
    if (text.starts_with('l'))
        for (std::string_view longOp : {"lsum", "ldiff", "lmul", "ldiv", "lshl", "lshr"})
            if (text.starts_with(longOp)) return {3, 2};
    // An operation leaves one value, so it reads 1 - net: a net of -1 means two operands. A line
    // that doesn't begin with a small letter moves nothing.
    const bool touchesTop = !text.empty() && text.front() >= 'a' && text.front() <= 'z';
    return touchesTop ? StackStep{1 - need.net, 1} : StackStep{};
}

namespace {

// The values of the start (`held`, at the bottom) and the new ones above
// them after one line; returns how many of the start's it read.
template <typename Step> int Advance(const Step& step, int& held, int& above) {
    int reads = 0;
    for (int r = 0; r < step.reads && held + above > 0; ++r) {
        if (above > 0) {
            --above;
        } else {
            --held;
            ++reads;
        }
    }
    for (int w = 0; w < step.leaves; ++w) {
        // A push onto a full stack loses the bottom value, one of the start's while there is one:
        // "ldc" on three held values leaves two under a new one.
        if (held + above == 3) {
            if (held > 0)
                --held; // pushed out
            else
                --above;
        }
        ++above;
    }
    return reads;
}

// Three held is shape 0, two held 1 or 2, one held 3 to 5, by the new values above. With none held
// the walk has ended, so Before asks for no shape.
int ShapeOf(int held, int above) {
    constexpr int kFirst[4] = {0, 3, 1, 0};
    return kFirst[held] + above;
}

} // namespace

// The upper bound keeps line counts within the 16 bits of Walk. The list keeps a bare pointer to
// its one observer, and the destructor calls the list, so the list must outlive this object.
HeldValues::HeldValues(LineList& lines, int look) : m_Lines(lines), m_Look(std::clamp(look, 1, 30000)) {
    m_Lines.Observe(this);
}

HeldValues::~HeldValues() {
    m_Lines.Observe(nullptr);
}

HeldValues::Line& HeldValues::At(int node) {
    const size_t block = static_cast<size_t>(node) >> kBlockBits;
    if (block >= m_Blocks.size()) m_Blocks.resize(block + 1);
    if (!m_Blocks[block]) {
        // Zeroed in one go: a value-initialised array is zeroed line by line.
        static_assert(std::is_trivial_v<Line>);
        m_Blocks[block] = std::make_unique_for_overwrite<Line[]>(size_t{1} << kBlockBits);
        std::memset(static_cast<void*>(m_Blocks[block].get()), 0, sizeof(Line) << kBlockBits);
    }
    return m_Blocks[block][static_cast<size_t>(node) & ((size_t{1} << kBlockBits) - 1)];
}

HeldValues::Line* HeldValues::Known(int node) const {
    const size_t block = static_cast<size_t>(node) >> kBlockBits;
    if (block >= m_Blocks.size() || !m_Blocks[block]) return nullptr;
    return &m_Blocks[block][static_cast<size_t>(node) & ((size_t{1} << kBlockBits) - 1)];
}

HeldValues::Line& HeldValues::Stepped(Line& line, int node) {
    if (!line.stepKnown) {
        const std::string& text = m_Lines.Text(node);
        const StackStep step = StepOf(text);
        line.reads = static_cast<int8_t>(step.reads);
        line.leaves = static_cast<int8_t>(step.leaves);
        line.ends = step.all || text.starts_with("j ");
        line.stepKnown = true;
    }
    return line;
}

int HeldValues::Before(int node) {
    if (node < 0) return 0;
    // Walk until a line whose walk in the shape there is known, or the walk
    // ends, or twice the look-ahead: the lines of the first half then know
    // theirs too.
    m_Path.clear();
    int held = 3, above = 0;
    const Walk* rest = nullptr;
    for (int n = node;;) {
        const int shape = ShapeOf(held, above);
        Line& line = At(n);
        Walk& known = line.walks[shape];
        if (known.known >= m_Look) {
            rest = &known;
            break;
        }
        if (!line.stepKnown) Stepped(line, n);
        if (line.ends) {
            known = Walk{};
            known.known = static_cast<uint16_t>(m_Look);
            rest = &known;
            break;
        }
        const int reads = Advance(line, held, above);
        const int next = m_Lines.Next(n);
        // Such a walk is complete and doesn't follow the next line. That holds for the last line
        // too: lines are only inserted before another, so it never gains one behind it.
        if (held == 0 || next < 0) {
            known = Walk{};
            known.count = static_cast<uint8_t>(reads);
            known.known = static_cast<uint16_t>(m_Look);
            rest = &known;
            break;
        }
        m_Path.push_back({&known, reads});
        if (m_Path.size() >= 2 * static_cast<size_t>(m_Look)) break;
        n = next;
    }
    // Each walk is the line's own reads at 0, then those of the next line's walk moved on by one.
    // In "ldc", "sum", "stl", "j " the sum reads the new value and one held, giving {0}; the ldc
    // gets {1}, so Before returns 1.
    for (size_t k = m_Path.size(); k-- > 0;) {
        const Stop& stop = m_Path[k];
        Walk w{};
        w.followsNext = true;
        for (int r = 0; r < stop.reads; ++r)
            w.reads[w.count++] = 0;
        if (rest) {
            for (int r = 0; r < rest->count && rest->reads[r] + 1 < m_Look; ++r)
                w.reads[w.count++] = static_cast<uint16_t>(rest->reads[r] + 1);
            w.known = static_cast<uint16_t>(std::min(m_Look, rest->known + 1));
        } else {
            // No end was found, so the last line knows only itself. With a look of 4, eight lines
            // know 4, 4, 4, 4, 4, 3, 2, 1 from the first on.
            w.known = 1;
        }
        Walk& stored = *stop.walk;
        stored = w;
        rest = &stored;
    }
    return rest->count;
}

void HeldValues::DropBehind(int node, bool ownLine) {
    for (int n = node; n >= 0; n = m_Lines.Prev(n), ownLine = false) {
        Line* line = Known(n);
        if (!line) return;
        bool dropped = false;
        for (Walk& w : line->walks) {
            // A walk that ended on its own line is spoilt only by a new text there; one that went
            // on is spoilt by either change, and so are the walks before that passed through it.
            if (w.known > 0 && (ownLine || w.followsNext)) {
                w.known = 0;
                dropped = true;
            }
        }
        // A line before relies only on walks of this one.
        if (!dropped) return;
    }
}

void HeldValues::TextChanged(int node) {
    if (Line* line = Known(node)) line->stepKnown = false;
    DropBehind(node, true);
}

void HeldValues::NextChanged(int node) {
    DropBehind(node, false);
}

} // namespace transputer
