#include "transputer/asm/stack_need.h"

#include "transputer/asm/operand_text.h"
#include "transputer/program.h"

#include "text_utils.h"

#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace transputer {

namespace {

// Instructions by their effect on the stack.
enum class Effect : uint8_t { None, Pushes, TakesOne, TakesTwo, TakesThree, FpEntry, Call };

// A mnemonic as two words and its length, to be found in a sorted table.
struct Key {
    uint64_t low = 0, high = 0;
    size_t size = 0;
    auto operator<=>(const Key&) const = default;
};
constexpr size_t kKeyBytes = 16;

constexpr Key KeyOf(std::string_view mnemonic) {
    Key key;
    key.size = mnemonic.size();
    for (size_t k = 0; k < mnemonic.size(); ++k)
        (k < 8 ? key.low : key.high) |= uint64_t(uint8_t(mnemonic[k])) << (8 * (k % 8));
    return key;
}

struct Known {
    Key key;
    Effect effect;
};

constexpr std::array<std::string_view, 9> kPushes = {"ldc",     "ldl",   "ldlp", "mint", "dup",
                                                     "ldtimer", "ldpri", "fpgt", "fpeq"};
constexpr std::array<std::string_view, 33> kTakesOne = {
    "stl",        "cj",        "sum",      "diff",     "prod", "and",  "or",    "xor",      "gt",
    "shl",        "shr",       "wsub",     "bsub",     "sub",  "add",  "mul",   "div",      "rem",
    "lsum",       "ldiff",     "lmul",     "lshl",     "lshr", "ldiv", "fpeq_", "fpldnlsn", "fpstnlsn",
    "fpi32tor32", "fpstnli32", "fpldnldb", "fpstnldb", "runp", "tin"};
constexpr std::array<std::string_view, 2> kTakesTwo = {"stnl", "ladd"};
constexpr std::array<std::string_view, 3> kTakesThree = {"move", "in", "out"};
// Functions through fpentry: the function's number takes a register.
constexpr std::array<std::string_view, 5> kFpEntries = {"fpurz", "fpuabs", "fpudivby2", "fpur32tor64",
                                                        "fpur64tor32"};

// The mnemonics in an open-addressed table: a line's effect is asked of
// every line the optimiser walks.
constexpr size_t kSlotBits = 7;

size_t SlotOf(const Key& key) {
    const uint64_t hash = (key.low ^ (key.high * 0x9E3779B97F4A7C15ull) ^ key.size) * 0xFF51AFD7ED558CCDull;
    return size_t(hash >> (64 - kSlotBits));
}

struct Slots {
    std::array<Known, size_t{1} << kSlotBits> known{};
    std::array<bool, size_t{1} << kSlotBits> used{};
};

const Slots& Table() {
    static const Slots table = [] {
        Slots all;
        auto add = [&](const auto& names, Effect effect) {
            for (std::string_view name : names) {
                const Key key = KeyOf(name);
                size_t at = SlotOf(key);
                while (all.used[at])
                    at = (at + 1) % all.used.size();
                all.used[at] = true;
                all.known[at] = {key, effect};
            }
        };
        add(kPushes, Effect::Pushes);
        add(kTakesOne, Effect::TakesOne);
        add(kTakesTwo, Effect::TakesTwo);
        add(kTakesThree, Effect::TakesThree);
        add(kFpEntries, Effect::FpEntry);
        add(std::array<std::string_view, 1>{"call"}, Effect::Call);
        return all;
    }();
    return table;
}

Effect EffectOf(std::string_view mnemonic) {
    if (mnemonic.empty() || mnemonic.size() > kKeyBytes) return Effect::None;
    const Key key = KeyOf(mnemonic);
    const Slots& table = Table();
    for (size_t at = SlotOf(key); table.used[at]; at = (at + 1) % table.used.size())
        if (table.known[at].key == key) return table.known[at].effect;
    return Effect::None;
}

// Registers an element operand takes above its own while its address is
// formed: a computed index (a local array's base above it, a LONG index
// doubled, a DATA structure's address under it).
int ElementExtra(std::string_view mnemonic, std::string_view operand) {
    const size_t open = operand.find('[');
    if (open == std::string_view::npos || operand.size() < 3) return 0;
    const std::string_view inside = operand.substr(open + 1);
    const bool computed = !inside.empty() && !IsDecimalDigit(inside[0]);
    const bool local = operand[1] == 'L';
    const char kind = operand[2];
    if (kind == 'A' && !computed) return 0;
    if (local) return kind == 'A' ? (mnemonic == "stl" ? 2 : 1) : 1;
    if (kind == 'A') return operand[0] == 'L' ? 2 : 1; // the T2's LONG halves double the index
    return 1;                                          // DATA: its structure's address, index and scale
}

} // namespace

StackNeed LineStackNeed(std::string_view line) {
    while (!line.empty() && line.front() == ' ')
        line.remove_prefix(1);
    while (!line.empty() && line.back() == ' ')
        line.remove_suffix(1);
    if (line.empty() || line.front() < 'a' || line.front() > 'z') return {};
    const size_t blank = line.find(' ');
    const std::string_view mnemonic = line.substr(0, blank);
    const std::string_view operand =
        blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    StackNeed need;
    switch (EffectOf(mnemonic)) {
    case Effect::Pushes:
        need = {1, 1};
        break;
    case Effect::TakesOne:
        need = {-1, 0};
        break;
    case Effect::TakesTwo:
        need = {-2, 0};
        break;
    case Effect::TakesThree:
        need = {-3, 0};
        break;
    case Effect::FpEntry:
        need = {0, 1};
        break;
    case Effect::Call:
        // The integer power and the T4's SQRT leave their result in Areg.
        need = {operand == "5" || operand == "7" ? 1 : 0, 3, true};
        break;
    case Effect::None:
        break;
    }
    const int extra = ElementExtra(mnemonic, operand);
    if (extra > 0) need.peak = std::max(need.peak, std::max(need.net, 0) + extra);
    return need;
}

namespace {

// `one` run after the code `total` stands for; `lowest` is the least the
// code's net reached.
void Follow(StackNeed& total, int& lowest, const StackNeed& one) {
    if (one.clears) {
        total.peak = std::max(total.peak, one.peak);
        total.net = lowest + one.net;
        total.clears = true;
    } else {
        total.peak = std::max(total.peak, total.net + one.peak);
        total.net += one.net;
    }
    lowest = std::min(lowest, total.net);
}

// The lines of some code run from top to bottom. A jump to a label further
// down carries the values on the stack there along, cj its 0 as well: the
// label holds as many as the deeper of the paths that meet at it.
class CodeWalk {
public:
    void Line(std::string_view line) {
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        while (!line.empty() && line.back() == ' ')
            line.remove_suffix(1);
        if (!line.empty() && line.front() >= 'A' && line.front() <= 'Z' && !labels_.empty()) {
            const auto label = labels_.find(line);
            if (label != labels_.end() && label->second > total_.net) {
                total_.net = label->second;
                total_.peak = std::max(total_.peak, total_.net);
            }
        } else if (line.starts_with("cj ") || line.starts_with("j ")) {
            std::string_view target = line.substr(line.find(' ') + 1);
            while (!target.empty() && target.front() == ' ')
                target.remove_prefix(1);
            int& depth = labels_.try_emplace(target, total_.net).first->second;
            depth = std::max(depth, total_.net);
        }
        Follow(total_, lowest_, LineStackNeed(line));
    }
    const StackNeed& Total() const { return total_; }

private:
    StackNeed total_;
    int lowest_ = 0;
    std::unordered_map<std::string_view, int> labels_;
};

} // namespace

StackNeed CodeStackNeed(std::string_view code) {
    CodeWalk walk;
    ForEachLine(code, [&](std::string_view line) { walk.Line(line); });
    return walk.Total();
}

StackNeed CodeStackNeed(std::initializer_list<std::string_view> lines) {
    CodeWalk walk;
    for (std::string_view line : lines)
        walk.Line(line);
    return walk.Total();
}

std::string LoadAbove(const std::string& first, const std::string& second) {
    if (1 + CodeStackNeed(second).peak <= 3) return first + second;
    const std::string t = NewTempIntVariable(g_VariableMap);
    return t + "\n" + first + "\nstl " + t + "\n" + second + "\nldl " + t + "\nrev\n";
}

} // namespace transputer
