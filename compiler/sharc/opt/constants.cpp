// Integer operations whose operands were loaded with numbers just before:
// folded into a load of the result, or rewritten into their immediate form.
#include "sharc/opt/gap_lines.h"
#include "sharc/opt/opt_passes.h"
#include "sharc/opt/opt_text.h"

#include "text_utils.h"

#include <algorithm>

using namespace opt;

namespace {

// Takes the blank-free text between the first "=" and the ";", so "R4 = 0FF ;" gives "0FF". The
// value stays text, which lets callers parse it or copy it unchanged into another line.
std::string LoadValue(const std::string& loadLine) {
    const std::string text = RemoveBlanks(loadLine);
    const size_t equals = text.find('=');
    const size_t semi = text.find(';', equals);
    return text.substr(equals + 1, semi == std::string::npos ? std::string::npos : semi - equals - 1);
}

// A load may go only when its register is dead behind it. One in a delay slot stays even then,
// because erasing it would pull the next instruction into the slot.
template <class Lines> bool RemovableLoad(const Lines& section, int index, const std::string& reg) {
    return IsRegisterDeadAfterIn(section, index, reg) && !InDelaySlotIn(section, index);
}

} // namespace

// Sets kind to 1 for a shift, 2 OR, 3 AND, 4 plus, 5 minus, 6 an (SSI) product. When it returns 0,
// kind is left as it was. The match is on text alone, so a sign inside an address also counts
// here; the caller checks the operands.
int ClassifyFoldableOperation_adsp(const std::string& line, int& kind) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return 0;
    const size_t shift = line.find("LSHIFT ", equals);
    if (shift != std::string::npos && line.find(" BY ", shift) != std::string::npos) {
        kind = 1;
        return 1;
    }
    const size_t comma = line.find(',');
    if (comma != std::string::npos && comma > 0) return 0;
    const size_t from = (!line.empty() && line[0] == ',') ? 1 : 0;
    if (line.find(" OR ", from) != std::string::npos)
        kind = 2;
    else if (line.find(" AND ", from) != std::string::npos)
        kind = 3;
    else if (line.find('+', from) != std::string::npos)
        kind = 4;
    else if (line.find('-', from) != std::string::npos)
        kind = 5;
    else if (line.find('*', from) != std::string::npos && Contains(line, "(SSI)"))
        kind = 6;
    else
        return 0;
    return 1;
}

int FoldConstantArithmetic_adsp(OptSection_adsp& lines) {
    // Taken once for the whole walk. Folding only turns operations into loads and erases loads, so
    // it adds no flag test and the mask cannot become too narrow.
    const unsigned tested = FlagsTestedIn(lines);
    GapLines section(lines);
    int result = 0;
    // Walking forward lets a folded result serve later operations: with R1 = 02 and R2 = 03, R3 =
    // R1 + R2 becomes a load of 5, which R4 = R3 + R2 can then use.
    for (int i = 4; i + 1 < static_cast<int>(section.size()); ++i) {
        PrefetchAhead(section, static_cast<size_t>(i));
        // Read until the fold replaces it; nothing moves the lines before.
        const std::string& line = section[i];
        // A conditional operation may leave its destination alone; an unconditional load in its
        // place would always overwrite it.
        if (StartsWith(line, "IF ")) continue;
        int kind = 0;
        if (!ClassifyFoldableOperation_adsp(line, kind)) continue;
        const size_t equals = line.find('=');
        std::string a, b;
        if (kind == 1) {
            const size_t shift = line.find("LSHIFT ", equals);
            const size_t by = line.find(" BY ", shift);
            a = RemoveBlanks(line.substr(shift + 7, by - shift - 7));
            b = RemoveBlanks(line.substr(by + 4, line.find(';', by) - by - 4));
        } else {
            // Indexed by kind, so the order must match ClassifyFoldableOperation_adsp. The first
            // two entries are fillers, as shifts are split above.
            static const char* const kOperators[] = {"", "", " OR ", " AND ", "+", "-", "*"};
            const std::string op = kOperators[kind];
            const size_t at = line.find(op, equals + 1);
            if (at == std::string::npos) continue;
            a = RemoveBlanks(line.substr(equals + 1, at - equals - 1));
            const size_t end = kind == 6 ? line.find("(SSI)", at) : line.find(';', at);
            b = RemoveBlanks(line.substr(at + op.size(), end == std::string::npos ? std::string::npos
                                                                                  : end - at - op.size()));
            // Keeps out signs that are no integer register operation: "R1 = -5" leaves a empty,
            // "R2 = R1 + 1" has a number as b, and F registers mean floating-point arithmetic.
            if (kind >= 4 && (a.empty() || b.empty() || a[0] != 'R' || b[0] != 'R')) continue;
        }
        int ia = 0, ib = 0;
        if (!FindConstantLoadIn(section, a, i - 1, ia) || !FindConstantLoadIn(section, b, i - 1, ib))
            continue;
        // The operation set the flags; the load that replaces it does not.
        if (!FlagsUnusedIn(section, i + 1, FlagsMaybeSet(line) & tested)) continue;
        const std::string va = LoadValue(section[ia]);
        const std::string vb = LoadValue(section[ib]);
        uint32_t r = 0;
        bool negative = false;
        switch (kind) {
        // A negative count shifts right and brings in zeros, since x is unsigned: 80000000 hex by
        // -4 gives 08000000 hex.
        case 1: {
            const uint32_t x = ParseHexUnsigned(va);
            const int64_t by = ParseHexSigned(vb);
            r = by >= 0 ? static_cast<uint32_t>(static_cast<uint64_t>(x) << (by % 32)) : x >> ((-by) % 32);
            break;
        }
        case 2:
            r = ParseHexUnsigned(va) | ParseHexUnsigned(vb);
            break;
        case 3:
            r = ParseHexUnsigned(va) & ParseHexUnsigned(vb);
            break;
        default: {
            // Unsigned arithmetic wraps at 32 bits instead of overflowing, and its low 32 bits are
            // the same as for signed operands.
            const uint32_t x = static_cast<uint32_t>(ParseHexSigned(va));
            const uint32_t y = static_cast<uint32_t>(ParseHexSigned(vb));
            r = kind == 4 ? x + y : kind == 5 ? x - y : x * y;
            // A negative result is written as a minus and its magnitude: 3 - 5 gives FFFFFFFE hex,
            // negated to 2 and written "-02".
            negative = static_cast<int32_t>(r) < 0;
            if (negative) r = 0u - r;
        }
        }
        // Must come before the loads are tested for removal, or the operation's own reads would
        // keep them alive. The 0 in front makes a value such as FF start with a digit, as a number
        // load must.
        section[i] = line.substr(0, equals + 1) + (negative ? "-0" : " 0") + HexDigits(r) + ";";
        result = 1;
        // The loads go only where nothing reads their registers later.
        const int high = std::max(ia, ib), low = std::min(ia, ib);
        const std::string highReg = high == ia ? a : b;
        const std::string lowReg = high == ia ? b : a;
        // The higher index goes first so that the lower one stays valid. Each erase moves the
        // operation up one line, hence the --i: with i = 10 and loads at 7 and 9, it ends at 8 and
        // the loop goes on at 9.
        if (RemovableLoad(section, high, highReg)) {
            section.erase(static_cast<size_t>(high));
            --i;
        }
        // Both operands can come from one load, as in R1 + R1, which must not be erased twice.
        if (low != high && RemovableLoad(section, low, lowReg)) {
            section.erase(static_cast<size_t>(low));
            --i;
        }
    }
    return result;
}

// Needs only the second operand to be constant, or one register added to itself. Lines are
// replaced in place and the loads stay, even if nothing reads them any more.
void FoldConstantOperands_adsp(OptSection_adsp& section) {
    for (int i = 1; i + 1 < static_cast<int>(section.size()); ++i) {
        PrefetchAhead(section, static_cast<size_t>(i));
        const std::string& line = section[i]; // read until the line is replaced
        if (!ContainsAfterFirst(line, "=")) continue;
        const std::string pattern = LinePattern(line);
        if (!StartsWith(pattern, "R=R+R") && !StartsWith(pattern, "R=R-R") &&
            !StartsWith(pattern, "R=LSHIFTRBYR"))
            continue; // no operand to fold: the line is not copied
        std::string stripped = RemoveBlanks(line);
        stripped.resize(std::min(stripped.size(), stripped.find(';')));
        const size_t equals = stripped.find('=');
        int load = 0;
        if (StartsWith(pattern, "R=R+R")) {
            const size_t plus = stripped.find('+', equals);
            const std::string first = stripped.substr(equals + 1, plus - equals - 1);
            const std::string second = stripped.substr(plus + 1);
            // One lookup serves both operands: with R1 = 06, R2 = R1 + R1 becomes a load of 0C.
            if (first == second) {
                // The sum becomes a plain load, which leaves the flags alone.
                if (!FindConstantLoad_adsp(section, first, i - 1, load) ||
                    !FlagsUnused(section, i + 1, FlagsMaybeSet(line)))
                    continue;
                const uint32_t c = static_cast<uint32_t>(ParseHexSigned(LoadValue(section[load])));
                section[i] = line.substr(0, line.find('=')) + " = 0" + HexDigits(c * 2u) + ";";
                continue;
            }
            if (!FindConstantLoad_adsp(section, second, i - 1, load)) continue;
            std::string value = LoadValue(section[load]);
            // Drops one leading zero, so "01" and "1" compare alike. "-01" begins with the minus
            // and keeps its zero, which is why it is compared in that form.
            if (StartsWith(value, "0")) value.erase(0, 1);
            // The instruction set has add and subtract forms for one only, so other constants stay
            // in their register. The result is still an ALU operation, and no flag check is made.
            if (value == "1")
                section[i] = line.substr(0, line.find('+')) + " + 1;";
            else if (value == "-01")
                section[i] = line.substr(0, line.find('+')) + " - 1;";
        } else if (StartsWith(pattern, "R=R-R")) {
            const size_t minus = stripped.find('-', equals);
            const std::string first = stripped.substr(equals + 1, minus - equals - 1);
            const std::string second = stripped.substr(minus + 1);
            if (first == second || !FindConstantLoad_adsp(section, second, i - 1, load)) continue;
            std::string value = LoadValue(section[load]);
            if (StartsWith(value, "0")) value.erase(0, 1);
            if (value == "1") section[i] = line.substr(0, line.find('-')) + " - 1;";
        } else if (StartsWith(pattern, "R=LSHIFTRBYR")) {
            const std::string count = stripped.substr(stripped.find("BY") + 2);
            if (!FindConstantLoad_adsp(section, count, i - 1, load)) continue;
            const std::string value = LoadValue(section[load]);
            // The immediate form holds a signed 8-bit count only.
            const int32_t n = ParseHexSigned(value);
            const size_t by = line.find(" BY ");
            // The shape can match without " BY " standing in the line with exactly these blanks,
            // and the cut below needs that position.
            if (n < -128 || n > 127 || by == std::string::npos) continue;
            // The count is copied as loaded: with R2 = -04, "R3 = LSHIFT R1 BY R2;" becomes "R3 =
            // LSHIFT R1 BY -04;".
            section[i] = line.substr(0, by + 4) + value + ";";
        }
    }
}
