// Constant folding in calculation regions, constants carried to their next
// load, and the small rewrites: index temporaries, rev, compares with 0.
#include "transputer/asm/operand_text.h"
#include "transputer/asm/stack_need.h"
#include "transputer/opt/held_values.h"
#include "transputer/opt/line_list.h"
#include "transputer/opt/optimizer.h"
#include "transputer/program.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>
#include <unordered_map>
#include <vector>

namespace transputer {

namespace {

std::string_view OperandOf(const std::string& line) {
    const size_t blank = line.find(' ');
    return blank == std::string::npos ? std::string_view() : std::string_view(line).substr(blank + 1);
}

bool LoadsPlain(const std::string& line) {
    return line.starts_with("ldc ") || line.starts_with("ldl ");
}

// A line that reads nothing off the stack and leaves one value: what lies
// under it may change without changing it.
bool PushesOnly(const std::string& line) {
    return LoadsPlain(line) || line.starts_with("ldlp ");
}

bool MovableLdnl(const std::string& line) {
    const std::string_view operand = OperandOf(line);
    return line.starts_with("ldnl ") && operand.find("JGD") == std::string_view::npos &&
           operand.find("JGT") == std::string_view::npos;
}

// One fold as the instruction computes it in a word of `bits` bits; false
// when the result is not certain (a shift by the word length or more).
bool FoldInWord(const std::string& op, int32_t c1, int32_t c2, int bits, int32_t& result) {
    const uint32_t mask = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    const uint32_t a = static_cast<uint32_t>(c1) & mask, b = static_cast<uint32_t>(c2) & mask;
    uint32_t r = 0;
    if (op.starts_with("sum"))
        r = a + b;
    else if (op.starts_with("diff"))
        r = a - b;
    else if (op.starts_with("prod"))
        r = a * b;
    else if (op.starts_with("or"))
        r = a | b;
    else if (op.starts_with("and"))
        r = a & b;
    else if (op.starts_with("shl") || op.starts_with("shr")) {
        if (b >= static_cast<uint32_t>(bits)) return false;
        r = op.starts_with("shl") ? a << b : a >> b;
    } else {
        return false;
    }
    r &= mask;
    // The word as the ldc that loads it: sign-extended from its width.
    if (bits < 32 && (r & (1u << (bits - 1)))) r |= ~mask;
    result = static_cast<int32_t>(r);
    return true;
}

// The label a jump line names, or nothing for any other line.
std::string_view JumpTarget(const std::string& line) {
    if (!line.starts_with("j ") && !line.starts_with("cj ")) return {};
    std::string_view target = OperandOf(line);
    while (!target.empty() && target.back() == ' ')
        target.remove_suffix(1);
    return target;
}

std::string_view LabelName(const std::string& line) {
    if (!line.starts_with("MA")) return {};
    std::string_view name = line;
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    return name;
}

// Whether the line is `op` (with its blank) on the variable `declaration`
// itself, not on an element whose index names it.
bool OnItself(const LineList& l, int node, std::string_view op, std::string_view declaration) {
    std::string_view line = l.Text(node);
    while (!line.empty() && line.back() == ' ')
        line.remove_suffix(1);
    while (!declaration.empty() && declaration.back() == ' ')
        declaration.remove_suffix(1);
    return line.size() == op.size() + declaration.size() && line.starts_with(op) &&
           line.ends_with(declaration);
}

// The least and the greatest of a run of values, for any run.
class RangeBounds {
public:
    void Build(std::vector<int> low, std::vector<int> high) {
        size_ = low.size();
        low_.assign(2 * size_, 0);
        high_.assign(2 * size_, 0);
        std::copy(low.begin(), low.end(), low_.begin() + std::ptrdiff_t(size_));
        std::copy(high.begin(), high.end(), high_.begin() + std::ptrdiff_t(size_));
        for (size_t k = size_; k-- > 1;) {
            low_[k] = std::min(low_[2 * k], low_[2 * k + 1]);
            high_[k] = std::max(high_[2 * k], high_[2 * k + 1]);
        }
    }
    // Of the values first to last - 1.
    std::pair<int, int> Bounds(size_t first, size_t last) const {
        int low = INT_MAX, high = INT_MIN;
        for (first += size_, last += size_; first < last; first /= 2, last /= 2) {
            if (first & 1) {
                low = std::min(low, low_[first]);
                high = std::max(high, high_[first++]);
            }
            if (last & 1) {
                low = std::min(low, low_[--last]);
                high = std::max(high, high_[last]);
            }
        }
        return {low, high};
    }

private:
    size_t size_ = 0;
    std::vector<int> low_, high_;
};

// The jumps and labels by their places, for a pass that inserts no line and
// moves no jump or label: whether control between two lines stays there,
// asked in logarithmic time however far apart they are.
class ControlPlaces {
public:
    explicit ControlPlaces(const LineList& l) {
        std::unordered_map<std::string_view, int> labelPlace;
        std::vector<std::string_view> targets;
        place_.assign(size_t(l.NodeCount()), -1);
        int place = 0;
        for (int n = l.Head(); n >= 0; n = l.Next(n), ++place) {
            place_[size_t(n)] = place;
            const std::string& text = l.Text(n);
            if (const std::string_view name = LabelName(text); !name.empty()) {
                labelPlace.emplace(name, place);
                labels_.push_back(place);
            }
            if (const std::string_view target = JumpTarget(text); !target.empty()) {
                jumps_.push_back(place);
                targets.push_back(target);
            }
        }
        // A jump to no label of the list lands outside every run of lines.
        std::vector<int> low(jumps_.size()), high(jumps_.size());
        std::vector<int> from(labels_.size(), INT_MAX), to(labels_.size(), INT_MIN);
        for (size_t k = 0; k < jumps_.size(); ++k) {
            const auto label = labelPlace.find(targets[k]);
            if (label == labelPlace.end()) {
                low[k] = INT_MIN;
                high[k] = INT_MAX;
                continue;
            }
            low[k] = high[k] = label->second;
            const size_t at =
                size_t(std::lower_bound(labels_.begin(), labels_.end(), label->second) - labels_.begin());
            from[at] = std::min(from[at], jumps_[k]);
            to[at] = std::max(to[at], jumps_[k]);
        }
        targets_.Build(std::move(low), std::move(high));
        sources_.Build(std::move(from), std::move(to));
    }
    // A jump strictly between the lines lands elsewhere: a path from `first`
    // never reaches `last`.
    bool Leaves(int first, int last) const {
        const auto [a, b] = Places(first, last);
        const auto [low, high] = targets_.Bounds(Index(jumps_, a + 1), Index(jumps_, b));
        return low <= a || high >= b;
    }
    // A jump from elsewhere lands strictly between them: a path that never
    // ran `first` reaches `last`.
    bool Entered(int first, int last) const {
        const auto [a, b] = Places(first, last);
        const auto [low, high] = sources_.Bounds(Index(labels_, a + 1), Index(labels_, b));
        return low < a || high > b;
    }

private:
    std::pair<int, int> Places(int first, int last) const {
        return {place_[size_t(first)], place_[size_t(last)]};
    }
    static size_t Index(const std::vector<int>& places, int place) {
        return size_t(std::lower_bound(places.begin(), places.end(), place) - places.begin());
    }

    std::vector<int> place_;          // by node
    std::vector<int> jumps_, labels_; // their places, in order
    RangeBounds targets_;             // by jump: its label's place
    RangeBounds sources_;             // by label: the places of the jumps to it
};

// Where `name` stands in `text` as a whole name, not as the start of a
// longer number ("@TempIndex12" holds no "@TempIndex1"); npos when nowhere.
size_t WholeName(const std::string& text, const std::string& name) {
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1))
        if (at + name.size() >= text.size() || !IsDecimalDigit(text[at + name.size()])) return at;
    return std::string::npos;
}

bool IsFoldable(const std::string& line) {
    for (const char* op : {"sum", "diff", "shl", "shr", "or", "and", "prod"})
        if (line.starts_with(op)) return true;
    return false;
}

} // namespace

int32_t ParseLdcValue(const std::string& line) {
    std::string_view operand = OperandOf(line);
    const bool negative = !operand.empty() && operand[0] == '-';
    if (negative) operand.remove_prefix(1);
    const uint32_t value = ReadHexPrefix(operand);
    return static_cast<int32_t>(negative ? 0u - value : value);
}

std::string FormatLdcLine(int32_t value) {
    char text[24];
    const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    std::snprintf(text, sizeof text, "ldc %s%x", value < 0 ? "-" : "", magnitude);
    return text;
}

void FoldCalcConstants(int processorCode) {
    const int bits = processorCode == 200 ? 16 : 32;
    KeptLines out(g_AsmLines);
    bool inRegion = false;
    int n = 0;
    for (size_t j = 0; j < g_AsmLines.size(); ++j) {
        std::string& line = g_AsmLines[j];
        if (j < 5 || line.empty()) {
            out.Keep(j);
            continue;
        }
        if (line.starts_with("opt_calc_off")) {
            inRegion = false;
        } else if (inRegion && n >= 2 && IsFoldable(line)) {
            int32_t result = 0;
            if (FoldInWord(line, ParseLdcValue(out[out.size() - 2]), ParseLdcValue(out.back()), bits,
                           result)) {
                out.pop_back();
                out.back() = FormatLdcLine(result);
                g_CalcRegionSeen = 1;
                // Scanning the region again from its start would meet the
                // same lines up to here: one ldc fewer in the run.
                n -= 1;
                continue;
            }
            n = 0;
        } else if (inRegion) {
            n = line.starts_with("ldc ") ? n + 1 : 0;
        }
        if (line.starts_with("opt_calc_on")) {
            inRegion = true;
            n = 0;
            g_CalcRegionSeen = 1;
        }
        out.Keep(j);
    }
    out.Finish();
}

void PropagateCalcConstants(int extraSweeps) {
    LineList l(std::move(g_AsmLines));
    bool changed = true;
    // Built for the first rule that asks: most regions hold no candidate.
    std::optional<ControlPlaces> places;
    auto control = [&]() -> const ControlPlaces& {
        if (!places) places.emplace(l);
        return *places;
    };
    for (int sweep = 0; sweep <= extraSweeps && changed; ++sweep) {
        changed = false;
        // Whether each line lies inside a region, as a forward scan sees it.
        std::vector<char> inside;
        {
            bool region = false;
            for (int n = l.ScanStart(); n >= 0; n = l.Next(n)) {
                if (l.StartsWith(n, "opt_calc_off"))
                    region = false;
                else if (l.StartsWith(n, "opt_calc_on"))
                    region = true;
                if (static_cast<size_t>(n) >= inside.size()) inside.resize(size_t(n) + 1, 0);
                inside[size_t(n)] = region ? 1 : 0;
            }
        }
        auto inRegion = [&](int n) { return size_t(n) < inside.size() && inside[size_t(n)] != 0; };
        int j = l.ScanStart();
        while (j >= 0 && l.Next(j) >= 0) {
            const std::string& text = l.Text(j);
            if (text.size() < 3 || !(text[0] == 'I' || text[0] == 'J' || text[0] == 'K' || text[0] == 'L') ||
                text[2] != 'N' || text.find("ILN@REGSAV") != std::string::npos) {
                j = l.Next(j);
                continue;
            }
            const std::vector<int> refs = l.References(j, text.substr(3));
            // A FIFO's element operands read its pointer without naming it:
            // no store of the pointer may go.
            const bool readUnnamed = text.compare(3, 12, "BUFFPOINTER_") == 0;
            // A load takes the stored constant only when every path to it ran
            // the store; a store goes only when every path from it meets the
            // next store.
            // Only the variable's own loads and stores count: an element's
            // index that names it keeps its element.
            if (refs.size() == 2 && !readUnnamed && inRegion(refs[0]) && inRegion(refs[1]) &&
                OnItself(l, refs[0], "stl ", text) && OnItself(l, refs[1], "ldl ", text) &&
                l.StartsWith(l.Prev(refs[0]), "ldc ") && !control().Entered(refs[0], refs[1])) {
                const int before = l.Prev(j), load = l.Prev(refs[0]);
                l.SetText(refs[1], l.Text(load));
                l.Remove(refs[0]);
                l.Remove(load);
                l.Remove(j);
                changed = true;
                j = l.Next(before);
                continue;
            }
            for (size_t m = 0; refs.size() >= 2 && m + 1 < refs.size(); ++m) {
                const int r = refs[m], next = refs[m + 1], load = l.Prev(r);
                if (!inRegion(r) || !OnItself(l, r, "stl ", text) || !l.StartsWith(load, "ldc ")) continue;
                if (OnItself(l, next, "ldl ", text) && !control().Entered(r, next)) {
                    l.SetText(next, l.Text(load));
                } else if (!readUnnamed && OnItself(l, next, "stl ", text) && !control().Leaves(r, next)) {
                    l.Remove(r);
                    l.Remove(load);
                } else {
                    continue;
                }
                changed = true;
                break;
            }
            j = l.Next(j);
        }
    }
    g_AsmLines = l.Take();
}

void FoldFloatZeroLoads() {
    KeptLines out(g_AsmLines);
    const size_t count = g_AsmLines.size();
    for (size_t k = 0; k < count; ++k) {
        std::string& line = g_AsmLines[k];
        const size_t o = out.size();
        const size_t remaining = count - k; // this line included
        // Only slot 0 itself: "stl 0A" writes another local and must stay.
        if (o >= 8 && line.starts_with("fpi32tor32") && out[o - 3] == "ldc 0" && out[o - 2] == "stl 0" &&
            out[o - 1] == "ldlp 0" && o - 3 + 5 < o + remaining) {
            out.resize(o - 3);
            out.Add("fpldzerosn");
            continue;
        }
        out.Keep(k);
    }
    out.Finish();
}

void on_list::InlineIndexTemporaries(LineList& l) {
    // Index temporaries are named by their token; a line holds "@TempIndex12",
    // which is no use of "@TempIndex1".
    std::unordered_map<std::string, std::vector<int>> uses;
    for (int n = l.ScanStart(); n >= 0; n = l.Next(n)) {
        const std::string& text = l.Text(n);
        for (size_t at = text.find("@TempIndex"); at != std::string::npos;
             at = text.find("@TempIndex", at + 1)) {
            size_t end = at + 10;
            while (end < text.size() && IsDecimalDigit(text[end]))
                ++end;
            uses[text.substr(at, end - at)].push_back(n);
        }
    }
    // Nothing to inline: every declaration is named in its own line.
    if (uses.empty()) return;
    int i = l.ScanStart();
    while (i >= 0) {
        if (!l.StartsWith(i, "ILN@TempIndex")) {
            i = l.Next(i);
            continue;
        }
        const std::string declaration = l.Text(i);
        const int set = l.Next(i), store = l.Step(i, 2);
        if (store < 0 || l.Text(store) != "stl " + declaration ||
            !(l.StartsWith(set, "ldc ") || l.StartsWith(set, "ldl "))) {
            i = l.Next(i);
            continue;
        }
        const std::string name = declaration.substr(3);
        const std::string& setText = l.Text(set);
        const std::string replacement = setText.starts_with("ldc ")
                                            ? std::to_string(ReadHexPrefix(OperandOf(setText)))
                                            : std::string(OperandOf(setText).substr(3));
        // Only an index read once, by its element, goes into it: the range
        // checks of debug mode read the temporary and store the corrected
        // index into it before the element is reached.
        int use = -1, count = 0;
        size_t at = std::string::npos;
        for (int n : uses[name]) {
            if (n == i || n == set || n == store) continue;
            const size_t found = WholeName(l.Text(n), name);
            if (found == std::string::npos) continue;
            if (++count == 1) use = n, at = found;
        }
        if (count > 1 || (use >= 0 && l.Text(use).compare(at + name.size(), 1, "]") != 0)) {
            i = l.Next(i);
            continue;
        }
        if (use >= 0) {
            std::string text = l.Text(use);
            text.replace(at, name.size() + 1, replacement + "]");
            l.SetText(use, std::move(text));
        }
        const int next = l.Next(store);
        l.Remove(store);
        l.Remove(set);
        l.Remove(i);
        i = next;
    }
}

void on_list::RemoveRevInstructions(LineList& l) {
    // An element with a computed index needs registers beyond its value's:
    // moved above the other load, it must still fit over the values held
    // there, or the bottom one is pushed out.
    HeldValues held(l);
    auto fits = [&](int first, std::initializer_list<std::string_view> was,
                    std::initializer_list<std::string_view> now) {
        const int after = CodeStackNeed(now).peak;
        return after <= CodeStackNeed(was).peak || held.Before(first) + after <= 3;
    };
    // From the sixth line on; only the rev itself is dropped, so a line keeps
    // the lines before it. An ldnl moves with the load of its address, which
    // must read nothing: an operation there would take the moved value.
    for (int k = l.ScanStart(); k >= 0;) {
        const int next = l.Next(k);
        if (!l.StartsWith(k, "rev")) {
            k = next;
            continue;
        }
        const int o1 = l.Prev(k), o2 = l.Prev(o1), o3 = l.Prev(o2);
        const std::string &t1 = l.Text(o1), &t2 = l.Text(o2), &t3 = l.Text(o3);
        // Two loads of no element need the same: swapped, they fit where they were.
        const bool elements = t1.find('[') != std::string::npos || t2.find('[') != std::string::npos;
        if (LoadsPlain(t1) && LoadsPlain(t2) && (!elements || fits(o2, {t2, t1}, {t1, t2}))) {
            std::string first = t2;
            l.SetText(o2, t1);
            l.SetText(o1, std::move(first));
        } else if (LoadsPlain(t1) && MovableLdnl(t2) && fits(o3, {t3, t2, t1}, {t1, t3, t2})) {
            const int d = l.Next(k), e = d >= 0 ? l.Next(d) : -1;
            if (PushesOnly(t3)) {
                // o3 o2 o1 become o1 o3 o2.
                std::string a = t3, b = t2;
                l.SetText(o3, t1);
                l.SetText(o2, std::move(a));
                l.SetText(o1, std::move(b));
            } else if (t1.starts_with("ldc ") && e >= 0 && l.StartsWith(d, "diff") && l.Text(e) == "eqc 0") {
                // The value compared with a constant: "eqc" takes the constant.
                std::string compare = "eqc " + std::string(OperandOf(t1));
                l.SetText(e, std::move(compare));
                l.Remove(d);
                l.Remove(o1);
                l.Remove(k);
                k = e;
                continue;
            } else {
                k = next;
                continue;
            }
        } else if (MovableLdnl(t1) && PushesOnly(t2) && LoadsPlain(t3) &&
                   fits(o3, {t3, t2, t1}, {t2, t1, t3})) {
            // o3 o2 o1 become o2 o1 o3.
            std::string a = t3;
            l.SetText(o3, t2);
            l.SetText(o2, t1);
            l.SetText(o1, std::move(a));
        } else {
            k = next;
            continue;
        }
        l.Remove(k);
        k = next;
    }
}

void on_list::FoldCompareWithConstant(LineList& l) {
    // `before`: the live lines ahead of `k`; a fold drops two of them.
    int before = 0;
    for (int n = l.Head(); n >= 0; ++before) {
        const int next = l.Next(n);
        if (before >= 5 && l.Text(n) == "eqc 0" && l.StartsWith(l.Prev(n), "diff")) {
            const int o1 = l.Prev(n), o2 = l.Prev(o1), o3 = l.Prev(o2), o4 = l.Prev(o3);
            // The constant may leave only from under a value's own loads.
            int constant = -1;
            if (l.StartsWith(o2, "ldc "))
                constant = o2;
            else if (l.StartsWith(o2, "ldl ") && l.StartsWith(o3, "ldc "))
                constant = o3;
            else if (MovableLdnl(l.Text(o2)) && PushesOnly(l.Text(o3)) && l.StartsWith(o4, "ldc "))
                constant = o4;
            if (constant >= 0) {
                l.SetText(n, "eqc " + std::string(OperandOf(l.Text(constant))));
                l.Remove(o1);
                l.Remove(constant);
                before -= 2;
            }
        }
        n = next;
    }
}

} // namespace transputer
