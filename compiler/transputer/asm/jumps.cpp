// Jumps, labels and run-time calls. A jump whose distance is not final is
// written with no bytes and recorded; ResolveJumps inserts them all once the
// body is complete, each after every jump inside its distance.
#include "transputer/asm/asm_state.h"
#include "transputer/asm/btocken.h"
#include "transputer/asm/operand_text.h"

#include "compile_error.h"

#include <numeric>
#include <vector>

namespace transputer {

int Cj::AssembleLine(const std::string& line, Bytes& out, int position) {
    try {
        if (line.empty()) RaiseCompileError(1);
        ParseOperand(line);
        if (!m_Operand.starts_with("MA")) RaiseCompileError(1);
        const uint32_t index = g_AsmState.Labels.Intern(m_Operand);
        auto record = [&] {
            g_JumpRecords.push_back({position, FunctionByte(), index});
            return 1;
        };
        const LabelTable::Label& label = g_AsmState.Labels[index];
        if (!label.defined) return record();
        const int32_t distance = label.latest.position - position;
        if (distance > 0) return record();
        // A jump recorded after the label still has to get its bytes, so
        // this distance is not final yet.
        if (static_cast<int>(g_JumpRecords.size()) > label.latest.jumpsBefore) return record();
        // Distance 0 is a jump to itself (an endless loop), never nothing.
        const int length = BackwardJumpLength(distance);
        EncodeTransputerInstruction(out, distance - length, FunctionByte());
        return 1;
    } catch (const CCompilerexception&) {
        out.clear();
        throw;
    }
}

int Ccall::AssembleLine(const std::string& line, Bytes& out, int position) {
    try {
        if (line.empty()) RaiseCompileError(1);
        ParseOperand(line);
        g_RuntimeCallFixups.push_back(
            std::make_unique<CCallauswerten>(position, ReadDecimalPrefix(m_Operand)));
        g_AsmState.CallJumpsBefore.push_back(static_cast<int>(g_JumpRecords.size()));
        // A call chain of fixed width that the loader patches.
        const int pfixZeros = m_ProcessorCode == 400 || m_ProcessorCode == 800 ? 4
                              : m_ProcessorCode == 200                         ? 2
                                                                               : 5;
        out.push_back(0x6F);
        out.insert(out.end(), static_cast<size_t>(pfixZeros), 0x20);
        out.push_back(0x90);
        return 1;
    } catch (const CCompilerexception&) {
        out.clear();
        throw;
    }
}

namespace {

// Sums over jump indexes.
class Fenwick {
public:
    explicit Fenwick(size_t n) : tree_(n + 1, 0) {}
    void Add(size_t i, int64_t v) {
        for (++i; i < tree_.size(); i += i & (~i + 1))
            tree_[i] += v;
    }
    // Sum over [0, i).
    int64_t Prefix(size_t i) const {
        int64_t s = 0;
        for (; i > 0; i -= i & (~i + 1))
            s += tree_[i];
        return s;
    }
    int64_t Range(size_t from, size_t to) const { return to > from ? Prefix(to) - Prefix(from) : 0; }

private:
    std::vector<int64_t> tree_;
};

struct PendingJump {
    int position = 0;
    uint8_t function = 0;
    int target = 0;
    bool forward = false;
    size_t from = 0, to = 0; // jumps inside the distance: indexes [from, to)
    int length = 0;
    int32_t value = 0;
};

int HexDigits(int64_t m) {
    int k = 1;
    for (; m > 15; m >>= 4)
        ++k;
    return k;
}

} // namespace

void ResolveJumps(Bytes& body) {
    const size_t count = g_JumpRecords.size();
    std::vector<PendingJump> jumps(count);
    for (size_t k = 0; k < count; ++k) {
        const PendingJumpRecord& s = g_JumpRecords[k];
        const LabelTable::Label& label = g_AsmState.Labels[s.label];
        if (!label.defined) RaiseCompileError(44);
        const LinePlace& place = label.first;
        PendingJump& j = jumps[k];
        j.position = s.position;
        j.function = s.function;
        j.target = place.position;
        j.forward = place.jumpsBefore > static_cast<int>(k);
        j.from = j.forward ? k + 1 : static_cast<size_t>(place.jumpsBefore);
        j.to = j.forward ? static_cast<size_t>(place.jumpsBefore) : k;
    }

    Fenwick lengths(count);
    // The first unresolved jump at or after an index (count for none): a
    // forest over the indexes with path halving, flat arrays instead of a
    // tree of a million nodes.
    std::vector<size_t> nextUnresolved(count + 1);
    std::iota(nextUnresolved.begin(), nextUnresolved.end(), size_t{0});
    auto firstUnresolved = [&](size_t i) {
        while (nextUnresolved[i] != i) {
            nextUnresolved[i] = nextUnresolved[nextUnresolved[i]];
            i = nextUnresolved[i];
        }
        return i;
    };
    auto distance = [&](const PendingJump& j) {
        const int64_t between = lengths.Range(j.from, j.to);
        return int64_t(j.target) - j.position + (j.forward ? between : -between);
    };
    auto resolve = [&](size_t k) {
        PendingJump& j = jumps[k];
        const int64_t d = distance(j);
        if (j.forward) {
            if (d > 0xFFFFFFF) RaiseCompileError(3);
            j.value = static_cast<int32_t>(d);
            j.length = ShortestChainLength(j.value);
        } else {
            if (d <= -1048576) RaiseCompileError(7);
            j.length = BackwardJumpLength(static_cast<int32_t>(d));
            j.value = static_cast<int32_t>(d - j.length);
        }
        lengths.Add(k, j.length);
        nextUnresolved[k] = k + 1;
    };

    // A jump is resolved once every jump inside its distance is; jumps that
    // contain each other (directly or through others) stay stuck.
    std::vector<char> stuck(count, 0), active(count, 0);
    std::vector<size_t> stack;
    for (size_t root = 0; root < count; ++root) {
        if (firstUnresolved(root) != root || stuck[root]) continue;
        stack.push_back(root);
        active[root] = 1;
        while (!stack.empty()) {
            const size_t k = stack.back();
            const size_t inside = firstUnresolved(jumps[k].from);
            if (inside >= count || inside >= jumps[k].to) {
                resolve(k);
            } else if (stuck[inside] || active[inside]) {
                stuck[k] = 1;
            } else {
                stack.push_back(inside);
                active[inside] = 1;
                continue;
            }
            active[k] = 0;
            stack.pop_back();
        }
    }

    // The stuck ones all get one common length that holds every distance.
    std::vector<size_t> unresolved;
    for (size_t k = firstUnresolved(0); k < count; k = firstUnresolved(k + 1))
        unresolved.push_back(k);
    if (!unresolved.empty()) {
        int64_t widest = 0;
        for (size_t k : unresolved)
            widest = std::max(widest, std::abs(distance(jumps[k])));
        const int common = HexDigits(widest) + 1;
        for (size_t k : unresolved) {
            jumps[k].length = common;
            lengths.Add(k, common);
        }
        for (size_t k : unresolved) {
            const int64_t d = distance(jumps[k]);
            jumps[k].value = static_cast<int32_t>(jumps[k].forward ? d : d - common);
        }
    }

    // The body is built once, with every chain in its place.
    Bytes out;
    out.reserve(body.size() + static_cast<size_t>(lengths.Prefix(count)));
    size_t copied = 0;
    for (const PendingJump& j : jumps) {
        out.insert(out.end(), body.begin() + static_cast<std::ptrdiff_t>(copied), body.begin() + j.position);
        copied = static_cast<size_t>(j.position);
        PatchTransputerPrefixChain(out, static_cast<int>(out.size()), j.value, j.function, j.length);
    }
    out.insert(out.end(), body.begin() + static_cast<std::ptrdiff_t>(copied), body.end());
    body = std::move(out);

    std::vector<int64_t> before(count + 1, 0);
    for (size_t k = 0; k < count; ++k)
        before[k + 1] = before[k] + jumps[k].length;
    for (size_t c = 0; c < g_RuntimeCallFixups.size() && c < g_AsmState.CallJumpsBefore.size(); ++c)
        g_RuntimeCallFixups[c]->m_Position += static_cast<int>(before[size_t(g_AsmState.CallJumpsBefore[c])]);
    g_FinishCodeOffset += static_cast<int>(before[size_t(g_AsmState.FinishJumpsBefore)]);
}

} // namespace transputer
