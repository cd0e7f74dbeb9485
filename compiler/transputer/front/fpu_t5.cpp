#include "transputer/front/fpu_t5.h"

#include "transputer/program.h"

#include "compile_error.h"
#include "core_types.h"
#include "text_utils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace transputer {

namespace {

using Lines = std::vector<std::string>;

// Where the lines the expansion may see begin: a sequence is expanded at the
// end of the lines done so far, with those just before it, and nothing above
// them is its to read or rewrite.
int g_WindowStart = 0;

std::string Operand(const std::string& line) {
    const size_t blank = line.find(' ');
    return blank == std::string::npos ? std::string() : line.substr(blank + 1);
}

std::string Other(const std::string& slot) {
    return slot == "1" ? "2" : "1";
}

// Moves `lines` in from `from` on; returns how many went in.
int Insert(int at, Lines&& lines, size_t from = 0) {
    const auto pos =
        std::clamp<size_t>(static_cast<size_t>(std::max(at, g_WindowStart)), 0, g_AsmLines.size());
    g_AsmLines.insert(g_AsmLines.begin() + static_cast<std::ptrdiff_t>(pos),
                      std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(from)),
                      std::make_move_iterator(lines.end()));
    return static_cast<int>(lines.size() - from);
}

// `to` followed by `lines`, which are moved.
void Append(Lines& to, Lines&& lines) {
    to.insert(to.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
}

void Erase(int at) {
    g_AsmLines.erase(g_AsmLines.begin() + at);
}

// The line before `index`, or "" at the top of the text.
const std::string& Previous(int index) {
    static const std::string none;
    return index >= g_WindowStart + 1 ? g_AsmLines[static_cast<size_t>(index - 1)] : none;
}

std::string& At(int index) {
    return g_AsmLines[static_cast<size_t>(index)];
}

Lines Unpack(const std::string& r) {
    return {"dup", "stl ILN@WERT" + r + "O", "unpacksn", "stl ILN@WERT" + r, "stl ILN@POT" + r};
}

// Unpack, where the value may be an infinity: it takes a full fraction and
// an exponent far above the largest, so that an operation on it and a
// finite value overflows again and repacks as an infinity.
Lines UnpackKeepingInfinity(const std::string& r) {
    Lines lines = Unpack(r);
    lines.insert(lines.end(), {"ldc 0", "ldl ILN@POT" + r, "eqc FF", "diff", "ldl ILN@MASKE", "and",
                               "ldl ILN@WERT" + r, "or", "stl ILN@WERT" + r, "ldl ILN@POT" + r, "eqc FF",
                               "ldc 101", "prod", "ldl ILN@POT" + r, "sum", "stl ILN@POT" + r});
    return lines;
}

// A NaN is carried beside the fraction: ILN@NAN+r holds its packed word
// (quiet), 0 for any other value. The fraction and exponent of a NaN are
// those of an infinity, and its word replaces whatever they pack to.
const std::string kDefaultNan = "7FC00000";

// The slot's NaN word from its packed value in ILN@WERT+r+"O".
Lines NanOfPacked(const std::string& r) {
    return {"ldc 0", "ldl ILN@WERT" + r + "O", "ldl ILN@MASKE2", "and", "ldc 7F800000", "gt",
            "diff",  "ldl ILN@WERT" + r + "O", "ldc 400000",     "or",  "and",          "stl ILN@NAN" + r};
}

// `value` (in register A) replaced by the NaN word in `nan` when that is one.
Lines UnlessNan(const std::string& nan) {
    return {"ldc 0", "ldl " + nan, "eqc 0", "diff", "and", "ldl " + nan, "or"};
}

// The NaN word of r = a op b, set before the operation changes a slot:
// `invalid` leaves 1 where IEEE single gives its default NaN; a NaN operand,
// the left one first, is the result.
Lines ResultNan(const std::string& a, const std::string& b, const std::string& r, Lines invalid) {
    invalid.insert(invalid.end(), {"ldc " + kDefaultNan, "prod"});
    for (const std::string& x : {b, a}) {
        Append(invalid, UnlessNan("ILN@NAN" + x));
    }
    invalid.push_back("stl ILN@NAN" + r);
    return invalid;
}

// 1 when slot x holds an infinity (or a NaN), or a zero of either sign.
Lines IsInfinite(const std::string& x) {
    return {"ldl ILN@POT" + x, "eqc 200"};
}
Lines IsZero(const std::string& x) {
    return {"ldl ILN@WERT" + x, "eqc 0"};
}
Lines Both(Lines x, Lines y, const char* op = "and") {
    Append(x, std::move(y));
    x.push_back(op);
    return x;
}

// Rounds and repacks slot r: the packed value is left in register A. A zero
// fraction is packed as zero with the slot's sign, as IEEE single keeps it.
Lines PackSequence(const std::string& r) {
    const std::string l1 = NewFpuLabel(), l2 = NewFpuLabel();
    Lines lines = {"ldc 0", "stl 0", "ldl ILN@POT" + r, "stl 0", "ldl ILN@WERT" + r, "eqc 0", "cj " + l1,
                   "ldc 0", "ldc 0", "cj " + l2, "ldc 0", l1,
                   // The bits an operation dropped are kept in the fraction's
                   // lowest bit: an empty guard word rounds exact ties to even.
                   "ldl ILN@WERT" + r, "ldc 0", "norm", "postnormsn", "roundsn", l2, "ldl ILN@NEG" + r, "or"};
    Append(lines, UnlessNan("ILN@NAN" + r));
    return lines;
}

// Shifts the fraction of slot x right by the count that `count` pushes; a
// bit shifted out sets the lowest bit (the sticky bit).
Lines ShiftRightSticky(const std::string& x, std::initializer_list<std::string> count) {
    Lines lines(count);
    lines.insert(lines.end(), {"stl 0", "ldl ILN@WERT" + x, "ldl 0", "shr", "ldl ILN@MASKE2", "and", "ldc 1",
                               "ldl 0", "shl", "ldc 1", "diff", "ldl ILN@WERT" + x, "and", "eqc 0", "eqc 0",
                               "or", "stl ILN@WERT" + x});
    return lines;
}

// 1 when the packed values of slots a and b are both zeros of either sign.
Lines BothZero(const std::string& a, const std::string& b) {
    return {"ldl ILN@WERT" + a + "O", "ldl ILN@WERT" + b + "O", "or", "ldl ILN@MASKE2", "and", "eqc 0"};
}

// Truncates slot r toward zero; the INTEGER is left in register A.
Lines ConversionSequence(const std::string& r) {
    const std::string l1 = NewFpuLabel(), l2 = NewFpuLabel(), l3 = NewFpuLabel();
    return {"ldc 7f",
            "ldl ILN@POT" + r,
            "gt",
            "cj " + l1,
            "ldc 0",
            "stl ILN@WERT" + r,
            "j " + l2,
            "ldc 0",
            l1,
            "ldl ILN@POT" + r,
            "ldc 7e",
            "diff",
            "stl ILN@NEG" + r,
            "ldc 0",
            "ldl ILN@WERT" + r,
            "ldl ILN@NEG" + r,
            "lshl",
            "stl ILN@POT" + r,
            "stl ILN@WERT" + r,
            "ldc 0",
            "ldl ILN@WERT" + r + "O",
            "gt",
            "cj " + l3,
            "ldl ILN@WERT" + r,
            "not",
            "ldc 1",
            "sum",
            "stl ILN@WERT" + r,
            l3,
            l2,
            "ldl ILN@WERT" + r};
}

// Replaces line k by the first line of `lines` and inserts the rest after it.
int Rewrite(int k, Lines lines) {
    At(k) = std::move(lines.front());
    return Insert(k + 1, std::move(lines), 1);
}

// The "ldc" operand as a hexadecimal INTEGER, saturated to 32 bits, packed.
std::string PackedConstant(const std::string& operand) {
    const std::string text = StartsWith(operand, "-") ? "-0x" + operand.substr(1) : "0x" + operand;
    errno = 0;
    long long value = std::strtoll(text.c_str(), nullptr, 16);
    value = std::clamp<long long>(value, INT32_MIN, INT32_MAX);
    const float packed = static_cast<float>(static_cast<int32_t>(value));
    uint32_t bits = 0;
    std::memcpy(&bits, &packed, sizeof bits);
    char hex[12];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(bits));
    return hex;
}

int ConvertInteger(int k, const std::string& slot) {
    const std::string r = slot.empty() ? "1" : slot;
    Lines lines = {"stl ILN@WERT" + r, "ldc 0", "stl 0", "ldc 0", "stl ILN@NEG" + r, "ldc 0",
                   "ldl ILN@WERT" + r, "gt"};
    const std::string l1 = NewFpuLabel();
    lines.insert(lines.end(), {"cj " + l1, "ldl ILN@WERT" + r, "not", "ldc 1", "sum", "stl ILN@WERT" + r,
                               "ldl ILN@MASKE", "stl ILN@NEG" + r, l1, "ldc 9e", "stl 0"});
    const std::string l2 = NewFpuLabel(), l3 = NewFpuLabel();
    // The INTEGER fits the two words whole: an empty guard word, so that
    // ties round to even.
    lines.insert(lines.end(),
                 {"ldl ILN@WERT" + r, "eqc 0", "cj " + l2, "ldc 0", "ldc 0", "cj " + l3, "ldc 0", l2,
                  "ldl ILN@WERT" + r, "ldc 0", "norm", "postnormsn", "roundsn", "ldl ILN@NEG" + r, "or", l3});
    if (!slot.empty()) {
        Append(lines, Unpack(r));
        lines.insert(lines.end(), {"ldc 0", "stl ILN@NAN" + r});
    }
    return Rewrite(k, std::move(lines));
}

int LoadInteger(int k, const std::string& slot) {
    if (k - g_WindowStart >= 3) {
        const std::string& prev = At(k - 1);
        if (StartsWith(prev, "ldlp 0") && StartsWith(At(k - 2), "stl 0") && StartsWith(At(k - 3), "ldc ")) {
            At(k - 3) = "ldc " + PackedConstant(Operand(At(k - 3)));
            if (slot.empty()) {
                g_AsmLines.erase(g_AsmLines.begin() + (k - 2), g_AsmLines.begin() + (k + 1));
                return -3;
            }
            At(k - 2) = "dup";
            At(k - 1) = "stl ILN@WERT" + slot + "O";
            At(k) = "unpacksn";
            Insert(k + 1, Lines{"stl ILN@WERT" + slot, "stl ILN@POT" + slot, "ldc 0", "stl ILN@NEG" + slot,
                                "ldc 0", "stl ILN@NAN" + slot});
            return 6;
        }
        if (StartsWith(prev, "ldlp 0")) {
        } else if (StartsWith(prev, "ldlp")) {
            At(k - 1) = "ldl " + Operand(prev);
        } else if (StartsWith(prev, "ldnlp")) {
            At(k - 1) = "ldnl " + Operand(prev);
        } else {
            RaiseCompileError(1);
        }
    }
    return ConvertInteger(k, slot);
}

int ExpandArithmetic(int k, const std::string& a, const std::string& b, const std::string& r,
                     const char* op) {
    // The result's sign until a negative sum sets it: that of an exact zero,
    // negative only for -0 + -0 and -0 - +0 (a sum of two negatives, or a
    // negative less a positive, is negative or that zero).
    const bool difference = std::strcmp(op, "diff") == 0;
    Lines lines = {"ldl ILN@WERT" + a + "O", "ldl ILN@WERT" + b + "O"};
    if (difference) lines.push_back("not");
    lines.insert(lines.end(), {"and", "ldl ILN@MASKE", "and", "stl ILN@NEG" + r, "ldl ILN@POT" + b,
                               "ldl ILN@POT" + a, "gt"});
    const std::string l1 = NewFpuLabel();
    // Aligns the fraction of `x` to the exponent of `y`, two bits of headroom.
    const auto align = [&](const std::string& x, const std::string& y) {
        Append(lines, ShiftRightSticky(x, {"ldl ILN@POT" + y, "ldl ILN@POT" + x, "diff", "ldc 2", "sum"}));
    };
    const auto headroom = [&](const std::string& x) { Append(lines, ShiftRightSticky(x, {"ldc 2"})); };
    lines.push_back("cj " + l1);
    align(a, b);
    headroom(b);
    const std::string l2 = NewFpuLabel();
    lines.insert(lines.end(), {"ldl ILN@POT" + b, "stl ILN@POT" + a, "j " + l2, "ldc 0", l1});
    align(b, a);
    headroom(a);
    lines.push_back(l2);
    // Two's complement of a negative operand's fraction.
    const auto negate = [&](const std::string& x) {
        lines.insert(lines.end(), {"ldc 0", "ldl ILN@WERT" + x + "O", "gt"});
        const std::string l = NewFpuLabel();
        lines.insert(lines.end(),
                     {"cj " + l, "ldl ILN@WERT" + x, "not", "ldc 1", "sum", "stl ILN@WERT" + x, l});
    };
    negate(a);
    negate(b);
    lines.insert(lines.end(), {"ldl ILN@WERT" + a, "ldl ILN@WERT" + b, op, "stl ILN@WERT" + r, "ldc 0",
                               "ldl ILN@WERT" + r, "gt"});
    const std::string l5 = NewFpuLabel();
    lines.insert(lines.end(),
                 {"cj " + l5, "ldl ILN@MASKE", "stl ILN@NEG" + r, "ldl ILN@WERT" + r, "not", "ldc 1", "sum",
                  "stl ILN@WERT" + r, l5, "ldl ILN@POT" + a, "ldc 2", "sum", "stl ILN@POT" + r});
    // Infinities of opposite signs in a sum, of equal signs in a difference,
    // from the packed operands, which the sum leaves as they were.
    const auto infinite = [](const std::string& x) -> Lines {
        return {"ldl ILN@WERT" + x + "O", "ldl ILN@MASKE2", "and", "eqc 7F800000"};
    };
    Lines same = {"ldl ILN@WERT" + a + "O", "ldl ILN@WERT" + b + "O", "diff", "eqc 0"};
    if (!difference) same.push_back("eqc 0");
    Append(lines, ResultNan(a, b, r, Both(Both(infinite(a), infinite(b)), same)));
    return Rewrite(k, std::move(lines));
}

Lines SignOfProduct(const std::string& a, const std::string& b, const std::string& r) {
    return {"ldl ILN@WERT" + a + "O",
            "ldl ILN@MASKE",
            "and",
            "ldl ILN@WERT" + b + "O",
            "sum",
            "ldl ILN@MASKE",
            "and",
            "stl ILN@NEG" + r};
}

int FindFp(int from) {
    for (size_t i = static_cast<size_t>(std::max(from, 0)); i < g_AsmLines.size(); ++i)
        if (StartsWith(g_AsmLines[i], "fp")) return static_cast<int>(i);
    return -1;
}

} // namespace

std::string NewFpuLabel() {
    return "MASPRUNGINTERNCOP" + std::to_string(++g_FpuLabelCounter);
}

bool IsFpLoadLine(const std::string& line) {
    return StartsWith(line, "fpld") || StartsWith(line, "fpi32tor32");
}
bool IsFpStoreLine(const std::string& line) {
    return StartsWith(line, "fpstnl");
}
bool IsFpOneOperandLine(const std::string& line) {
    return StartsWith(line, "fpuabs") || StartsWith(line, "fpudivby2") || StartsWith(line, "fpdup");
}
bool IsFpTwoOperandLine(const std::string& line) {
    for (const char* m : {"fprev", "fpadd", "fpsub", "fpmul", "fpdiv", "fpgt", "fpeq"})
        if (StartsWith(line, m)) return true;
    return false;
}
bool IsFpCompareLine(const std::string& line) {
    return StartsWith(line, "fpgt") || StartsWith(line, "fpeq");
}

int ExpandFpLoad(int k, const std::string& line, int, const std::string& slot) {
    const std::string& r = slot;
    if (StartsWith(line, "fpldnlsn")) {
        const std::string prev = Previous(k);
        bool addressForm = true;
        if (StartsWith(prev, "ldlp"))
            At(k - 1) = "ldl " + Operand(prev);
        else if (StartsWith(prev, "ldnlp"))
            At(k - 1) = "ldnl " + Operand(prev);
        else
            addressForm = false;
        if (!addressForm) At(k) = "ldnl 0";
        if (r.empty()) {
            if (!addressForm) return 0;
            Erase(k);
            return -1;
        }
        Lines unpack = UnpackKeepingInfinity(r);
        unpack.insert(unpack.end(), {"ldc 0", "stl ILN@NEG" + r});
        Append(unpack, NanOfPacked(r));
        if (addressForm) return Rewrite(k, std::move(unpack));
        return Insert(k + 1, std::move(unpack));
    }
    if (StartsWith(line, "fpldzerosn")) {
        At(k) = "ldc 0";
        if (r.empty()) return 0;
        Lines zero = {"ldc 0",          "stl ILN@NEG" + r,  "ldc 0",           "stl ILN@WERT" + r + "O",
                      "unpacksn",       "stl ILN@WERT" + r, "stl ILN@POT" + r, "ldc 0",
                      "stl ILN@NAN" + r};
        return Insert(k + 1, std::move(zero));
    }
    if (StartsWith(line, "fpi32tor32")) return LoadInteger(k, r);
    RaiseCompileError(1);
}

int ExpandFpStore(int k, const std::string& line, int processorCode, const std::string& slot) {
    const bool single = StartsWith(line, "fpstnlsn");
    if (!single && !StartsWith(line, "fpstnli32")) RaiseCompileError(1);
    const std::string prev = Previous(k);
    int p = k - 1;
    if (StartsWith(prev, "ldlp")) {
        At(k - 1) = "stl " + Operand(prev);
        Erase(k);
    } else if (StartsWith(prev, "ldnlp")) {
        At(k - 1) = "stnl " + Operand(prev);
        Erase(k);
        p = std::max(k - 2, g_WindowStart);
    } else {
        At(k) = "stnl 0";
        p = std::max(k - 1, g_WindowStart);
    }
    if (single) {
        if (slot.empty()) return -1;
        return Insert(p, PackSequence(slot)) - 1;
    }
    if (slot.empty()) {
        Lines lines = Unpack("1");
        Append(lines, ConversionSequence("1"));
        return Insert(p, std::move(lines)) - 1;
    }
    const int normalise = ExpandFpNormalise(p, slot, processorCode) + 1;
    return normalise + Insert(p + normalise, ConversionSequence(slot)) - 1;
}

int ExpandFpNormalise(int k, const std::string& t, int) {
    if (k >= g_WindowStart + 1 && k < static_cast<int>(g_AsmLines.size()) && StartsWith(At(k), "fpldnlsn") &&
        !StartsWith(At(k - 1), "ldlp") && !StartsWith(At(k - 1), "ldnlp"))
        --k;
    Lines lines = PackSequence(t);
    Append(lines, UnpackKeepingInfinity(t));
    return Insert(k, std::move(lines)) - 1;
}

int ExpandFpAbs(int k, const std::string& t, int) {
    return Rewrite(
        k, {"ldc 0", "stl ILN@NEG" + t, "ldl ILN@NAN" + t, "ldl ILN@MASKE2", "and", "stl ILN@NAN" + t});
}

int ExpandFpDivBy2(int k, const std::string& t, int) {
    return Rewrite(k, {"ldl ILN@POT" + t, "ldc 1", "diff", "stl ILN@POT" + t});
}

int ExpandFpDup(int k, const std::string& t, int) {
    const std::string u = Other(t);
    return Rewrite(k, {"ldl ILN@WERT" + t + "O", "stl ILN@WERT" + u + "O", "ldl ILN@WERT" + t,
                       "stl ILN@WERT" + u, "ldl ILN@NEG" + t, "stl ILN@NEG" + u, "ldl ILN@POT" + t,
                       "stl ILN@POT" + u, "ldl ILN@NAN" + t, "stl ILN@NAN" + u});
}

// 0 when either slot holds a NaN: a comparison with one is unordered.
Lines Ordered(const std::string& a, const std::string& b) {
    return {"ldl ILN@NAN" + a, "ldl ILN@NAN" + b, "or", "eqc 0", "and"};
}

// Equal packed values, or +0 and -0; never a NaN.
int ExpandFpEq(int k, const std::string& a, const std::string& b, int) {
    Lines lines = {"ldl ILN@WERT" + a + "O", "ldl ILN@WERT" + b + "O", "diff", "eqc 0"};
    Append(lines, BothZero(a, b));
    lines.push_back("or");
    Append(lines, Ordered(a, b));
    return Rewrite(k, std::move(lines));
}

// The signs come from the packed values: a loaded operand's sign mask is
// 0, a computed one's is its sign.
int ExpandFpGt(int k, const std::string& a, const std::string& b, int) {
    const std::string l1 = NewFpuLabel(), l2 = NewFpuLabel();
    Lines lines = {"ldc 0",
                   "ldl ILN@WERT" + b + "O",
                   "gt",
                   "cj " + l1,
                   "ldc 0",
                   "ldl ILN@WERT" + a + "O",
                   "gt",
                   "cj " + l1,
                   "ldl ILN@WERT" + b + "O",
                   "ldl ILN@WERT" + a + "O",
                   "gt",
                   "ldc 0",
                   "cj " + l2,
                   "ldc 0",
                   l1,
                   "ldl ILN@WERT" + a + "O",
                   "ldl ILN@WERT" + b + "O",
                   "gt",
                   "ldc 0",
                   l2,
                   "stl 0"};
    // +0 is not greater than -0.
    Append(lines, BothZero(a, b));
    lines.insert(lines.end(), {"eqc 0", "and"});
    Append(lines, Ordered(a, b));
    return Rewrite(k, std::move(lines));
}

int ExpandFpAdd(int k, const std::string& a, const std::string& b, const std::string& r, int) {
    return ExpandArithmetic(k, a, b, r, "sum");
}

int ExpandFpSub(int k, const std::string& a, const std::string& b, const std::string& r, int) {
    return ExpandArithmetic(k, a, b, r, "diff");
}

// A denormal operand's fraction shifted up to its top bit, its exponent
// down by as much: the product and quotient sequences take normal fractions.
Lines NormaliseOperands(const std::string& a, const std::string& b) {
    Lines lines;
    for (const std::string& x : {a, b})
        lines.insert(lines.end(), {"ldl ILN@WERT" + x, "ldc 0", "norm", "stl 0", "stl ILN@WERT" + x,
                                   "ldl ILN@POT" + x, "rev", "diff", "stl ILN@POT" + x});
    return lines;
}

int ExpandFpMul(int k, const std::string& a, const std::string& b, const std::string& r, int) {
    // An infinity times a zero.
    Lines lines =
        ResultNan(a, b, r, Both(Both(IsInfinite(a), IsInfinite(b), "or"), Both(IsZero(a), IsZero(b), "or")));
    Append(lines, NormaliseOperands(a, b));
    // The high word of the product; a non-zero low word sets its sticky bit.
    lines.insert(lines.end(), {"ldc 0", "ldl ILN@WERT" + a, "ldl ILN@WERT" + b, "lmul", "eqc 0", "eqc 0",
                               "or", "stl ILN@WERT" + r});
    Append(lines, SignOfProduct(a, b, r));
    lines.insert(lines.end(),
                 {"ldl ILN@POT" + a, "ldl ILN@POT" + b, "sum", "ldc 7E", "diff", "stl ILN@POT" + r});
    return Rewrite(k, std::move(lines));
}

int ExpandFpDiv(int k, const std::string& a, const std::string& b, const std::string& r, int) {
    // 0 / 0 and an infinity by an infinity. A zero divisor is taken as the
    // smallest fraction with an exponent far above the largest: the quotient
    // packs as an infinity, and ldiv never divides by zero.
    Lines lines =
        ResultNan(a, b, r, Both(Both(IsZero(a), IsZero(b)), Both(IsInfinite(a), IsInfinite(b)), "or"));
    lines.insert(lines.end(), {"ldl ILN@WERT" + b, "eqc 0", "dup", "ldc 400", "prod", "ldl ILN@POT" + a,
                               "sum", "stl ILN@POT" + a, "ldl ILN@WERT" + b, "or", "stl ILN@WERT" + b});
    Append(lines, NormaliseOperands(a, b));
    Append(lines,
           {"ldc 0", "ldl ILN@WERT" + a, "ldl ILN@WERT" + b, "ldiv", "stl ILN@WERT" + a, "ldc 0",
            "ldl ILN@WERT" + b, "ldiv", "stl ILN@WERT" + b,
            // A remainder or a quotient bit shifted out sets the sticky bit.
            "eqc 0", "eqc 0", "ldl ILN@WERT" + b, "ldc 3", "and", "or", "eqc 0", "eqc 0", "stl 0",
            "ldl ILN@WERT" + a, "ldl ILN@WERT" + b, "ldc 2", "lshr", "ldl 0", "or", "stl ILN@WERT" + r});
    Append(lines, SignOfProduct(a, b, r));
    lines.insert(lines.end(),
                 {"ldl ILN@POT" + a, "ldl ILN@POT" + b, "diff", "ldc 80", "sum", "stl ILN@POT" + r});
    return Rewrite(k, std::move(lines));
}

bool SplitAsmLinesForFpu() {
    Lines out;
    // A generated element holds a few lines: room for them without moving
    // every line again as the array grows.
    out.reserve(g_AsmLines.size() * 4);
    bool any = false;
    for (std::string& element : g_AsmLines) {
        if (element.empty()) continue;
        // Most elements are one line already: moved, not copied.
        if (element.find('\n') == std::string::npos) {
            if (StartsWith(element, " ")) element.erase(0, element.find_first_not_of(" \t\r\v\f"));
            if (element.empty()) continue;
            any = any || StartsWith(element, "fp");
            out.push_back(std::move(element));
            continue;
        }
        // The last piece ends with the element: a line break put behind it
        // would move a full element's text once more.
        const std::string_view all = element;
        for (size_t start = 0, end = 0; start <= all.size(); start = end + 1) {
            end = std::min(all.find('\n', start), all.size());
            // Each piece is made once, without the blanks it starts with.
            std::string_view piece = all.substr(start, end - start);
            if (piece.starts_with(' ')) {
                const size_t text = piece.find_first_not_of(" \t\r\v\f");
                piece = text == std::string_view::npos ? std::string_view() : piece.substr(text);
            }
            if (piece.empty()) continue;
            any = any || piece.starts_with("fp");
            out.emplace_back(piece);
        }
        std::string().swap(element);
    }
    g_AsmLines = std::move(out);
    return any;
}

namespace {

// Where the work locals go: before the first "@VERS", which every process
// prologue declares.
size_t WorkLocalsPlace(const Lines& lines) {
    const auto anchor = std::find_if(lines.begin(), lines.end(),
                                     [](const std::string& line) { return StartsWith(line, "ILN@VERS"); });
    // Without it there is no place for the masks.
    if (anchor == lines.end()) RaiseCompileError(1);
    return static_cast<size_t>(anchor - lines.begin());
}

Lines WorkLocals() {
    return {"ILN@MASKE2", "ldc 7FFFFFFF", "stl ILN@MASKE2", "ILN@MASKE",  "ldc 80000000", "stl ILN@MASKE",
            "ILN@WERT1",  "ILN@POT1",     "ILN@NEG1",       "ILN@WERT1O", "ILN@WERT2",    "ILN@POT2",
            "ILN@NEG2",   "ILN@WERT2O",   "ILN@NAN1",       "ILN@NAN2"};
}

} // namespace

void DeclareFpuWorkLocals() {
    Insert(static_cast<int>(WorkLocalsPlace(g_AsmLines)), WorkLocals());
}

void RemoveFpuRoundingLines() {
    std::erase_if(g_AsmLines, [](const std::string& line) {
        return StartsWith(line, "fpurz") || StartsWith(line, "fpint");
    });
}

int ExpandCallResultStore(int i, const std::string& line, int processorCode) {
    const std::string number = Operand(line);
    const long n = std::strtol(number.c_str(), nullptr, 10);
    if (n < 1 || n > 12 || n == 5 || n == 9) return static_cast<int>(n);
    const size_t next = static_cast<size_t>(i) + 1;
    if (next < g_AsmLines.size() && g_AsmLines[next].find("stl ") != std::string::npos)
        return static_cast<int>(n);
    // A result taken by an operation or a comparison first (ABSF(X ^ 2.0),
    // IF (X ^ 2.0 > Y)) passes through workspace word 0 and is loaded from
    // there: only a store takes it from A.
    size_t use = next;
    while (use < g_AsmLines.size() && !StartsWith(g_AsmLines[use], "fp"))
        ++use;
    if (use < g_AsmLines.size() && !StartsWith(g_AsmLines[use], "fpstnl")) {
        Insert(static_cast<int>(next), Lines{"stl 0", "ldlp 0", "fpldnlsn"});
        return static_cast<int>(n);
    }
    for (size_t k = next + 1; k < g_AsmLines.size(); ++k)
        if (StartsWith(g_AsmLines[k], "fpstnl"))
            return ExpandFpStore(static_cast<int>(k), std::string(g_AsmLines[k]), processorCode, "");
    // The routine's REAL result is never stored.
    RaiseCompileError(1);
}

namespace {

// The index of the line that closes the sequence opened at `first` (its
// value stack empty again), by the depth rules of ExpandFpuWindow; the last
// line when none does.
size_t SequenceEnd(const Lines& lines, size_t first) {
    int depth = 1;
    for (size_t j = first + 1; j < lines.size(); ++j) {
        const std::string& line = lines[j];
        if (!StartsWith(line, "fp")) continue;
        if (IsFpLoadLine(line) || StartsWith(line, "fpdup"))
            ++depth;
        else if (IsFpStoreLine(line))
            --depth;
        else if (IsFpCompareLine(line))
            depth -= 2;
        else if (IsFpTwoOperandLine(line) && !StartsWith(line, "fprev"))
            --depth;
        if (depth <= 0) return j;
    }
    return lines.empty() ? 0 : lines.size() - 1;
}

// Expands every sequence of g_AsmLines in place.
void ExpandFpuWindow(int code) {
    for (int first = FindFp(g_WindowStart); first >= 0; first = FindFp(g_WindowStart)) {
        if (!IsFpLoadLine(At(first))) RaiseCompileError(1);
        int depth = 1, next = first + 1, state = 0, pending = 0;
        std::string top;
        while (depth > 0) {
            const int j = FindFp(next);
            if (j < 0) RaiseCompileError(1);
            int s = 0;
            const std::string line = At(j);
            const auto openFirst = [&] {
                const std::string text = At(first);
                s = ExpandFpLoad(first, text, code, "1");
                top = "1";
            };
            const auto normalisePending = [&] {
                if (state == 3 || state == 4) s += ExpandFpNormalise(pending, top, code) + 1;
            };
            if (IsFpLoadLine(line)) {
                if (depth == 2) RaiseCompileError(1);
                ++depth;
                if (state == 0) openFirst();
                normalisePending();
                const std::string t = Other(top);
                s += ExpandFpLoad(j + s, line, code, t);
                top = t;
                next = j + s + 1;
                state = 1;
            } else if (IsFpStoreLine(line)) {
                if (depth == 0) RaiseCompileError(1);
                --depth;
                if (state == 0) {
                    const std::string text = At(first);
                    s = ExpandFpLoad(first, text, code, "");
                    s += ExpandFpStore(j + s, line, code, "");
                } else {
                    s = ExpandFpStore(j, line, code, top);
                }
                top = Other(top);
                next = j + s + 1;
                state = 2;
            } else if (IsFpOneOperandLine(line)) {
                if (depth == 0) RaiseCompileError(1);
                if (state == 0) openFirst();
                normalisePending();
                if (StartsWith(line, "fpuabs")) {
                    s += ExpandFpAbs(j + s, top, code);
                    state = 3;
                } else if (StartsWith(line, "fpudivby2")) {
                    s += ExpandFpDivBy2(j + s, top, code);
                    state = 3;
                } else {
                    ++depth;
                    s += ExpandFpDup(j + s, top, code);
                    state = 1;
                }
                next = pending = j + s + 1;
            } else if (IsFpTwoOperandLine(line)) {
                if (depth != 2) RaiseCompileError(1);
                normalisePending();
                const std::string lower = Other(top);
                if (IsFpCompareLine(line)) {
                    depth -= 2;
                    s += StartsWith(line, "fpgt") ? ExpandFpGt(j + s, lower, top, code)
                                                  : ExpandFpEq(j + s, lower, top, code);
                    top = "1";
                    next = pending = j + s + 1;
                } else if (StartsWith(line, "fprev")) {
                    top = lower;
                    Erase(j + s);
                    next = pending = j + s;
                } else {
                    --depth;
                    if (StartsWith(line, "fpadd"))
                        s += ExpandFpAdd(j + s, lower, top, "1", code);
                    else if (StartsWith(line, "fpsub"))
                        s += ExpandFpSub(j + s, lower, top, "1", code);
                    else if (StartsWith(line, "fpmul"))
                        s += ExpandFpMul(j + s, lower, top, "1", code);
                    else
                        s += ExpandFpDiv(j + s, lower, top, "1", code);
                    top = "1";
                    next = pending = j + s + 1;
                }
                state = 4;
            } else {
                // Double precision and the other T8 forms the T5 cannot emulate.
                RaiseCompileError(1);
            }
        }
    }
}

} // namespace

namespace {

// ExpandFpuSequences; the work locals go in before line `workLocals` (none
// when past the end) on the way, before it and the lines after it move.
void ExpandFpuSequencesDeclaring(int code, size_t workLocals) {
    // One sequence at a time at the end of the lines done (with the lines
    // just before it, which its expansion may rewrite), so that the
    // insertions never shift the rest of the process.
    constexpr size_t kContext = 4;
    Lines all = std::move(g_AsmLines);
    Lines& out = g_AsmLines;
    out.clear();
    out.reserve(all.size() * 2);
    struct WindowClosed {
        ~WindowClosed() { g_WindowStart = 0; }
    } closed;
    size_t pos = 0;
    const auto move = [&](size_t from, size_t to) {
        if (from <= workLocals && workLocals < to) {
            out.insert(out.end(), std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(from)),
                       std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(workLocals)));
            Append(out, WorkLocals());
            from = workLocals;
        }
        out.insert(out.end(), std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(from)),
                   std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(to)));
    };
    while (pos < all.size()) {
        size_t first = pos;
        while (first < all.size() && !StartsWith(all[first], "fp"))
            ++first;
        move(pos, first);
        if (first == all.size()) break;
        const size_t end = SequenceEnd(all, first);
        const size_t context = std::min(out.size(), kContext);
        g_WindowStart = static_cast<int>(out.size() - context);
        out.insert(out.end(), std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(first)),
                   std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(end) + 1));
        if (first <= workLocals && workLocals <= end)
            Insert(static_cast<int>(out.size() - (end + 1 - workLocals)), WorkLocals());
        ExpandFpuWindow(code);
        g_WindowStart = 0;
        pos = end + 1;
    }
}

} // namespace

void ExpandFpuSequences(int code) {
    ExpandFpuSequencesDeclaring(code, SIZE_MAX);
}

void ExpandFpuInstructions(int processorCode) {
    try {
        g_FpuLabelCounter = 0;
        if (!SplitAsmLinesForFpu()) return;
        // The work locals go in as the sequences are expanded, which moves
        // every line anyway; their place is checked here. The steps between
        // add and drop no "@VERS" line, so the first one stays the place.
        WorkLocalsPlace(g_AsmLines);
        RemoveFpuRoundingLines();
        for (size_t i = 0; i < g_AsmLines.size(); ++i)
            if (StartsWith(g_AsmLines[i], "call "))
                ExpandCallResultStore(static_cast<int>(i), std::string(g_AsmLines[i]), processorCode);
        ExpandFpuSequencesDeclaring(processorCode, WorkLocalsPlace(g_AsmLines));
    } catch (CCompilerexception& e) {
        e.m_LineNumber = 0;
        e.m_LineText = " ";
        throw;
    }
}

} // namespace transputer
