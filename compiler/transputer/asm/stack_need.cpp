#include "transputer/asm/stack_need.h"

#include "transputer/asm/operand_text.h"
#include "transputer/program.h"

#include "text_utils.h"

#include <algorithm>
#include <array>

namespace transputer {

namespace {

// Instructions by their effect on the stack.
constexpr std::array<std::string_view, 8> kPushes = {"ldc", "ldl",     "ldlp",  "mint",
                                                     "dup", "ldtimer", "ldpri", "fpgt"};
constexpr std::array<std::string_view, 27> kTakesOne = {
    "stl",  "cj",    "sum",  "diff", "prod", "and",  "or",    "xor",      "gt",
    "shl",  "shr",   "wsub", "bsub", "sub",  "add",  "mul",   "div",      "rem",
    "lsum", "ldiff", "lmul", "lshl", "lshr", "ldiv", "fpeq_", "fpldnlsn", "fpstnlsn"};
constexpr std::array<std::string_view, 6> kTakesOneMore = {"fpi32tor32", "fpstnli32", "fpldnldb",
                                                           "fpstnldb",   "runp",      "tin"};
// Functions through fpentry: the function's number takes a register.
constexpr std::array<std::string_view, 5> kFpEntries = {"fpurz", "fpuabs", "fpudivby2", "fpur32tor64",
                                                        "fpur64tor32"};

template <size_t N> bool In(const std::array<std::string_view, N>& set, std::string_view word) {
    return std::find(set.begin(), set.end(), word) != set.end();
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
    if (In(kPushes, mnemonic) || mnemonic == "fpeq") {
        need = {1, 1};
    } else if (In(kTakesOne, mnemonic) || In(kTakesOneMore, mnemonic)) {
        need = {-1, 0};
    } else if (mnemonic == "stnl" || mnemonic == "ladd") {
        need = {-2, 0};
    } else if (mnemonic == "move" || mnemonic == "in" || mnemonic == "out") {
        need = {-3, 0};
    } else if (In(kFpEntries, mnemonic)) {
        need = {0, 1};
    } else if (mnemonic == "call") {
        // The integer power and the T4's SQRT leave their result in Areg.
        need = {operand == "5" || operand == "7" ? 1 : 0, 3, true};
    }
    const int extra = ElementExtra(mnemonic, operand);
    if (extra > 0) need.peak = std::max(need.peak, std::max(need.net, 0) + extra);
    return need;
}

StackNeed CodeStackNeed(std::string_view code) {
    StackNeed total;
    int lowest = 0;
    ForEachLine(code, [&](std::string_view line) {
        const StackNeed one = LineStackNeed(line);
        if (one.clears) {
            total.peak = std::max(total.peak, one.peak);
            total.net = lowest + one.net;
            total.clears = true;
        } else {
            total.peak = std::max(total.peak, total.net + one.peak);
            total.net += one.net;
        }
        lowest = std::min(lowest, total.net);
    });
    return total;
}

std::string LoadAbove(const std::string& first, const std::string& second) {
    if (1 + CodeStackNeed(second).peak <= 3) return first + second;
    const std::string t = NewTempIntVariable(g_VariableMap);
    return t + "\n" + first + "\nstl " + t + "\n" + second + "\nldl " + t + "\nrev\n";
}

} // namespace transputer
