// The optimiser driver, the reference test and the passes that remove dead
// variables and temporaries.
#include "transputer/opt/optimizer.h"

#include "build_progress.h"
#include "transputer/asm/operand_text.h"
#include "transputer/asm/stack_need.h"
#include "transputer/opt/held_values.h"
#include "transputer/opt/line_list.h"
#include "transputer/program.h"

#include "preprocessor.h"

#include <algorithm>
#include <cstring>

namespace transputer {

namespace {

bool IsScalarDeclaration(const std::string& line) {
    return line.size() >= 3 && (line[0] == 'I' || line[0] == 'J' || line[0] == 'K' || line[0] == 'L') &&
           line[2] == 'N';
}

bool Contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// The operand of R after `open` up to its "]", when there is one.
bool IndexName(std::string_view r, std::string_view& name) {
    const size_t close = r.find(']');
    if (close == std::string_view::npos) return false;
    name = r.substr(0, close);
    return true;
}

// The first `c` in `text`, npos when none: a listing's lines are too short
// for a library search to pay for its call.
size_t FindIn(std::string_view text, char c) {
    for (size_t k = 0; k < text.size(); ++k)
        if (text[k] == c) return k;
    return std::string_view::npos;
}

// R: the operand without its three type letters; empty when the line has no
// operand as the test reads it.
bool OperandTail(std::string_view text, std::string_view& r) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    const size_t blank = FindIn(text, ' ');
    if (blank == std::string_view::npos || blank < 2) return false;
    std::string_view operand = text.substr(blank + 1);
    r = operand.size() > 3 ? operand.substr(3) : std::string_view();
    return true;
}

} // namespace

int ReferencedNameViews(std::string_view line, std::string_view (&names)[4]) {
    std::string_view r;
    if (!OperandTail(line, r)) return 0;
    size_t open = FindIn(r, '[');
    if (open == std::string_view::npos) {
        names[0] = r;
        return 1;
    }
    int count = 0;
    names[count++] = r.substr(0, open);
    for (int k = 0; k < 3 && open != std::string_view::npos; ++k) {
        r = r.substr(open + 1);
        std::string_view name;
        if (IndexName(r, name)) names[count++] = name;
        open = r.find('[');
    }
    return count;
}

int LineReferencesSymbol(const std::string& line, const std::string& name) {
    std::string_view views[4];
    const int count = ReferencedNameViews(line, views);
    for (int k = 0; k < count; ++k)
        if (views[k] == name) return 1;
    return 0;
}

void SplitAssemblyLines() {
    size_t count = 0, breaks = 0;
    for (const std::string& element : g_AsmLines) {
        // Found by memchr: most elements are one line, and the rest few.
        size_t n = 0;
        const char* end = element.data() + element.size();
        for (const char* at = element.data();
             (at = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)))) != nullptr; ++at)
            ++n;
        count += n + 1;
        breaks += n;
    }
    if (breaks == 0) {
        // One line each: trimmed where they stand.
        KeptLines kept(g_AsmLines);
        for (size_t k = 0; k < g_AsmLines.size(); ++k) {
            std::string& line = g_AsmLines[k];
            const size_t first = line.find_first_not_of(' ');
            if (first == std::string::npos) continue;
            if (first > 0) line.erase(0, first);
            kept.Keep(k);
        }
        kept.Finish();
        return;
    }
    std::vector<std::string> lines;
    lines.reserve(count);
    for (std::string& element : g_AsmLines) {
        const char* const end = element.data() + element.size();
        const char* at = static_cast<const char*>(std::memchr(element.data(), '\n', element.size()));
        if (!at) {
            // One line: moved, not copied.
            const size_t first = element.find_first_not_of(' ');
            if (first == std::string::npos) continue;
            if (first > 0) element.erase(0, first);
            lines.push_back(std::move(element));
            continue;
        }
        for (const char* start = element.data();;) {
            std::string_view line(start, size_t((at ? at : end) - start));
            while (!line.empty() && line[0] == ' ')
                line.remove_prefix(1);
            if (!line.empty()) lines.emplace_back(line);
            if (!at) break;
            start = at + 1;
            at = static_cast<const char*>(std::memchr(start, '\n', size_t(end - start)));
        }
        std::string().swap(element);
    }
    g_AsmLines = std::move(lines);
}

void RemoveDeadInitialisations() {
    for (size_t i = 5; i + 1 < g_AsmLines.size(); ++i) {
        if (g_AsmLines[i].starts_with("InitEnd")) {
            g_AsmLines.erase(g_AsmLines.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

namespace {

bool LoadsPlain(const LineList& l, int node) {
    return l.StartsWith(node, "ldc ") || l.StartsWith(node, "ldl ");
}

// An ldnl the rules may move: not of a DATA structure.
bool MovableLdnl(const LineList& l, int node) {
    if (!l.StartsWith(node, "ldnl ")) return false;
    const std::string& text = l.Text(node);
    const std::string_view operand = std::string_view(text).substr(text.find(' ') + 1);
    return operand.find("JGD") == std::string_view::npos && operand.find("JGT") == std::string_view::npos;
}

// A load that needs no register beyond its value's: it may move above
// values held where it lands.
bool OneRegister(const LineList& l, int node) {
    return LineStackNeed(l.Text(node)).peak <= 1;
}

// A line that reads nothing off the stack and leaves one value above it.
bool PushesOnly(const LineList& l, int node) {
    return (LoadsPlain(l, node) || l.StartsWith(node, "ldlp ")) && OneRegister(l, node);
}

// A declaration or other line the processor never runs.
bool RunsNothing(const LineList& l, int node) {
    const std::string& text = l.Text(node);
    return text.empty() || text[0] < 'a' || text[0] > 'z';
}

// Code whose peak is `peak` fits where `node` stands.
bool FitsBefore(HeldValues& held, int node, int peak) {
    // At most the three registers are held: code that needs none fits
    // anywhere, code that needs more than three nowhere.
    if (peak <= 0) return true;
    if (peak > 3) return false;
    return held.Before(node) + peak <= 3;
}

void RemoveAll(LineList& l, std::initializer_list<int> nodes) {
    for (int n : nodes)
        l.Remove(n);
}

// True when control reaches `to` from `from` only through the lines between
// them: no label (another path may join there) and no jump.
bool StraightLine(const LineList& l, int from, int to) {
    for (int n = l.Next(from); n != to; n = l.Next(n))
        if (n < 0 || l.StartsWith(n, "MA") || l.StartsWith(n, "j ") || l.StartsWith(n, "cj ")) return false;
    return true;
}

// True when `node` may change what the load `moved` reads once it runs
// after it: a store to its variable, or a line that writes through an
// address or calls. Lines that only work on the stack change nothing.
bool MayChangeLoad(const LineList& l, int node, int moved) {
    if (RunsNothing(l, node) || !l.StartsWith(moved, "ldl ")) return false;
    const std::string& text = l.Text(node);
    const std::string_view mnemonic = std::string_view(text).substr(0, text.find(' '));
    if (mnemonic == "stl")
        return std::string_view(text).substr(4) == std::string_view(l.Text(moved)).substr(4);
    static constexpr std::string_view kStackOnly[] = {
        "ldc", "ldl", "ldlp", "ldnl", "ldnlp", "sum", "diff", "add", "sub",  "prod", "mul", "div", "rem",
        "and", "or",  "xor",  "not",  "shl",   "shr", "dup",  "rev", "wsub", "bsub", "eqc", "gt",  "adc"};
    return std::find(std::begin(kStackOnly), std::end(kStackOnly), mnemonic) == std::end(kStackOnly);
}

// True when no line between `from` and `to` may change what `moved` reads.
bool NoneChangesLoad(const LineList& l, int from, int to, std::initializer_list<int> moved) {
    for (int n = l.Next(from); n != to; n = l.Next(n))
        for (int m : moved)
            if (MayChangeLoad(l, n, m)) return false;
    return true;
}

// Integer temporaries: T1 to T4 on the first pair of references that fits.
bool IntegerTemporaryRules(LineList& l, HeldValues& held, const std::vector<int>& refs) {
    for (size_t k = 0; k + 1 < refs.size(); ++k) {
        const int a = refs[k], b = refs[k + 1];
        // Each rule takes a store and a load of it, and drops the store: no
        // later load may read the value (a range check of debug mode reads
        // its position twice).
        if (!l.StartsWith(a, "stl ") || !l.StartsWith(b, "ldl ")) continue;
        if (k + 2 < refs.size() && l.StartsWith(refs[k + 2], "ldl ")) continue;
        if (l.Next(a) == b) {
            RemoveAll(l, {b, a});
            return true;
        }
        const int after = l.Next(b), second = l.Step(a, 2);
        // The line between now runs above the stored value: it must not
        // read it. A line that runs nothing leaves the two values in their
        // order, so that no operation needs turning.
        if (second == b) {
            const int between = l.Next(a);
            const bool idle = RunsNothing(l, between);
            const bool swaps = l.StartsWith(after, "sum") || l.StartsWith(after, "prod");
            const bool turns = !swaps && (l.StartsWith(after, "diff") || l.StartsWith(after, "gt"));
            if ((swaps || turns) && (idle || PushesOnly(l, between)) && StraightLine(l, a, b) &&
                FitsBefore(held, a, LineStackNeed(l.Text(between)).peak)) {
                if (swaps || idle) {
                    RemoveAll(l, {b, a});
                } else {
                    l.SetText(b, "rev");
                    l.Remove(a);
                }
                return true;
            }
        }
        if (l.Next(second) == b && MovableLdnl(l, l.Prev(b)) && LoadsPlain(l, l.Prev(a)) &&
            OneRegister(l, l.Prev(a)) && StraightLine(l, a, b) && NoneChangesLoad(l, a, b, {l.Prev(a)}) &&
            FitsBefore(held, b, LineStackNeed(l.Text(l.Prev(a))).peak)) {
            const int load = l.Prev(a);
            l.SetText(b, l.Text(load));
            RemoveAll(l, {a, load});
            return true;
        }
        const int a1 = l.Prev(a), b1 = l.Prev(b);
        if (!(l.StartsWith(after, "sum") || l.StartsWith(after, "diff")) ||
            !(l.StartsWith(a1, "prod") || l.StartsWith(a1, "div")))
            continue;
        const int a2 = l.Prev(a1), a3 = l.Prev(a2);
        if ((LoadsPlain(l, b1) || l.StartsWith(b1, "sum") || l.StartsWith(b1, "diff")) && LoadsPlain(l, a2) &&
            LoadsPlain(l, a3) && OneRegister(l, a2) && OneRegister(l, a3) && StraightLine(l, a, b) &&
            NoneChangesLoad(l, a, b, {a2, a3}) &&
            FitsBefore(held, b, CodeStackNeed(l.Text(a3) + "\n" + l.Text(a2) + "\n" + l.Text(a1)).peak)) {
            l.SetText(b, l.Text(a1));
            l.InsertBefore(b, l.Text(a3));
            l.InsertBefore(b, l.Text(a2));
            RemoveAll(l, {a, a1, a2, a3});
            return true;
        }
    }
    return false;
}

// Float temporaries: K1 and K2.
bool FloatTemporaryRules(LineList& l, HeldValues& held, int declaration, const std::vector<int>& refs) {
    for (size_t k = 0; k + 1 < refs.size(); ++k) {
        const int a = refs[k], b = refs[k + 1], p = k == 0 ? declaration : refs[k - 1];
        if (l.Step(a, 2) == b && l.StartsWith(a, "ldlp ") && l.StartsWith(b, "ldlp ") &&
            l.StartsWith(l.Next(a), "fpstnlsn") && l.StartsWith(l.Next(b), "fpldnlsn") &&
            (k + 2 == refs.size() || l.StartsWith(l.Next(refs[k + 2]), "fpstnlsn"))) {
            RemoveAll(l, {l.Next(b), b, l.Next(a), a});
            return true;
        }
        if (!(l.StartsWith(a, "ldlp ") && l.StartsWith(l.Next(a), "fpldnlsn") && l.StartsWith(p, "ldlp ") &&
              l.StartsWith(l.Next(p), "fpstnlsn")))
            continue;
        auto back = [&](int steps) { return l.Step(p, -steps); };
        // The moved lines' integer values must fit above those held at `a`.
        auto fits = [&](std::initializer_list<int> moved) {
            std::string code;
            for (int n : moved)
                code += l.Text(n) + "\n";
            return FitsBefore(held, a, CodeStackNeed(code).peak);
        };
        if (l.StartsWith(back(2), "fpdup") && l.StartsWith(back(3), "fpldnlsn") && back(4) >= 0 &&
            fits({back(4), back(3), back(2), back(1)})) {
            const int p1 = back(1), p2 = back(2), p3 = back(3), p4 = back(4), pn = l.Next(p);
            l.SetText(l.Next(a), l.Text(p1));
            l.SetText(a, l.Text(p2));
            l.InsertBefore(a, l.Text(p4));
            l.InsertBefore(a, l.Text(p3));
            RemoveAll(l, {pn, p, p1, p2, p3, p4});
            return true;
        }
        if (l.StartsWith(back(2), "fpldnlsn") && l.StartsWith(back(3), "ldnlp ") &&
            l.StartsWith(back(5), "fpi32tor32") && l.StartsWith(back(6), "ldlp ") &&
            fits({back(6), back(5), back(4), back(3), back(2), back(1)})) {
            const int p1 = back(1), p2 = back(2), p3 = back(3), p4 = back(4), p5 = back(5), p6 = back(6);
            const int pn = l.Next(p);
            l.SetText(l.Next(a), l.Text(p1));
            l.SetText(a, l.Text(p2));
            for (int moved : {p6, p5, p4, p3})
                l.InsertBefore(a, l.Text(moved));
            RemoveAll(l, {pn, p, p1, p2, p3, p4, p5, p6});
            return true;
        }
    }
    return false;
}

} // namespace

void on_list::RemoveDeadVariablesAndTemporaries(LineList& l) {
    HeldValues held(l);
    std::vector<int> refs;
    bool repeat = true;
    while (repeat) {
        repeat = false;
        int i = l.ScanStart();
        while (i >= 0 && l.Next(i) >= 0) {
            const std::string& text = l.Text(i);
            if (!IsScalarDeclaration(text) || Contains(text, "ILN@REGSAV")) {
                i = l.Next(i);
                continue;
            }
            // Only a temporary's references are read past the second.
            const bool integerTemporary = (Contains(text, "ILN@Temp") || Contains(text, "ILNTEMP@")) &&
                                          !Contains(text, "ILN@TempIndex");
            const bool floatTemporary = !integerTemporary && Contains(text, "KLN@Temp");
            l.References(i, std::string_view(text).substr(3), refs,
                         integerTemporary || floatTemporary ? SIZE_MAX : 2);
            const int before = l.Prev(i);
            auto removedDeclaration = [&](std::initializer_list<int> nodes) {
                RemoveAll(l, nodes);
                l.Remove(i);
                i = before >= 0 ? l.Next(before) : l.ScanStart();
            };
            if (refs.empty()) {
                removedDeclaration({});
                continue;
            }
            if (refs.size() == 1) {
                const int r = refs[0], r1 = l.Prev(r), r2 = l.Step(r, -2);
                if (l.StartsWith(r, "stl ") && LoadsPlain(l, r1)) {
                    removedDeclaration({r, r1});
                    continue;
                }
                if (l.StartsWith(r, "stl ") && l.StartsWith(r1, "ldnl ") && LoadsPlain(l, r2)) {
                    removedDeclaration({r, r1, r2});
                    continue;
                }
                if (l.StartsWith(r, "ldlp ") && l.StartsWith(l.Next(r), "fpstnlsn")) {
                    removedDeclaration({l.Next(r), r});
                    continue;
                }
                i = l.Next(i);
                continue;
            }
            if (integerTemporary)
                repeat = IntegerTemporaryRules(l, held, refs) || repeat;
            else if (floatTemporary)
                repeat = FloatTemporaryRules(l, held, i, refs) || repeat;
            i = l.Next(i);
        }
    }
}

namespace {

// A list pass on g_AsmLines as they stand.
void OnAsmLines(void (*pass)(LineList&)) {
    LineList l(std::move(g_AsmLines));
    pass(l);
    g_AsmLines = l.Take();
}

} // namespace

void RemoveDeadVariablesAndTemporaries() {
    OnAsmLines(on_list::RemoveDeadVariablesAndTemporaries);
}
void InlineIndexTemporaries() {
    OnAsmLines(on_list::InlineIndexTemporaries);
}
void RemoveRevInstructions() {
    OnAsmLines(on_list::RemoveRevInstructions);
}
void FoldCompareWithConstant() {
    OnAsmLines(on_list::FoldCompareWithConstant);
}

void OptimizeAssembly(const BuildContext& context, int processorCode) {
    SplitAssemblyLines();
    RemoveDeadInitialisations();
    g_CalcRegionSeen = 0;
    FoldCalcConstants(processorCode);
    if (g_CalcRegionSeen) {
        PropagateCalcConstants(0);
        FoldCalcConstants(processorCode);
    }
    FoldFloatZeroLoads();
    ReportBuildProgress(context, 56, 56);
    {
        // One list from the first dead-variable pass to the second: the
        // passes between rewrite few lines, and the index follows them.
        LineList l(std::move(g_AsmLines));
        on_list::RemoveDeadVariablesAndTemporaries(l);
        ReportBuildProgress(context, 90, 90);
        if (processorCode != 200) on_list::InlineIndexTemporaries(l);
        on_list::RemoveRevInstructions(l);
        on_list::FoldCompareWithConstant(l);
        on_list::RemoveDeadVariablesAndTemporaries(l);
        g_AsmLines = l.Take();
    }
    if (g_CalcRegionSeen) {
        FoldCalcConstants(processorCode);
        PropagateCalcConstants(1);
        RemoveDeadVariablesAndTemporaries();
    }
}

} // namespace transputer
