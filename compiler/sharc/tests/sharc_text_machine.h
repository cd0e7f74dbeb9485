// A small interpreter of generated SHARC text, for tests that check what the
// generated code computes: the integer subset of the expression and loop
// generators (constants, data memory by symbol, ALU, shifter, multiplier with
// MR, COMP, NOT, ABS, labels and conditional jumps). Numbers are hexadecimal, as the
// assembler reads them. A program is decoded once and then run many times.
#pragma once

#include <array>
#include <cctype>
#include <cstdint>
#include <map>
#include <regex>
#include <string>
#include <vector>

// Load turns instruction text into a vector of decoded ops and Run executes them over the
// registers, MR, data memory and two condition flags. Decoding happens once, so running the
// program again costs no text work. Labels become indices into the op vector, and jumps are tied
// to them only after the last line is read. A caller loads, presets r and dm, runs, then reads the
// results from the same public members. Neither Load nor Run resets that state, so a second run
// starts from what the first one left.
class SharcTextMachine {
public:
    std::array<uint32_t, 16> r{};
    int64_t mr = 0;
    // Reading a symbol that was never stored yields 0 and also creates its entry, because Run uses
    // operator[]. Keys are upper case, as Decode folds the text.
    std::map<std::string, uint32_t> dm; // keyed by the symbol inside DM( ), without ",In"

    // Decodes the lines (one instruction per line; several per element are
    // split). False with `unknown` set for a line outside the subset.
    bool Load(const std::vector<std::string>& lines, std::string& unknown) {
        m_Ops.clear();
        m_Labels.clear();
        for (const std::string& element : lines) {
            size_t start = 0;
            // The <= lets an element that ends in a newline produce one last empty line, which
            // Decode accepts without an op. At the end of the text start becomes size + 1, which
            // ends the loop.
            while (start <= element.size()) {
                size_t end = element.find('\n', start);
                if (end == std::string::npos) end = element.size();
                const std::string line = element.substr(start, end - start);
                start = end + 1;
                if (!Decode(line)) {
                    unknown = line;
                    return false;
                }
            }
        }
        // Jumps are resolved in a second pass because a forward jump is decoded before its label
        // is known.
        for (Op& op : m_Ops)
            if (op.kind == Kind::Jump) {
                auto it = m_Labels.find(op.label);
                if (it == m_Labels.end()) {
                    unknown = "jump to " + op.label;
                    return false;
                }
                // A label behind the last instruction has the index m_Ops.size(), so a jump to it
                // ends Run normally.
                op.a = it->second;
            }
        return true;
    }

    // Runs from the first line; false when the step limit ends it.
    bool Run(long steps = 1000000) {
        for (size_t pc = 0; pc < m_Ops.size();) {
            // With steps = 3 a program of three ops still finishes with true; a fourth op would
            // take the counter to -1 and stop the run.
            if (--steps < 0) return false;
            // The counter moves on before the op executes, so a jump simply overwrites it and a
            // jump not taken falls through.
            const Op& op = m_Ops[pc++];
            // Both operands are copied before anything is written, so the destination may be one
            // of the sources. Ops without a second operand read R0 here and ignore it.
            const uint32_t x = r[op.x & 15], y = r[op.y & 15];
            switch (op.kind) {
            case Kind::Constant:
                r[op.d] = op.value;
                break;
            case Kind::Load:
                r[op.d] = dm[op.label];
                break;
            case Kind::Store:
                dm[op.label] = x;
                break;
            case Kind::Add:
                Alu(op.d, x + y);
                break;
            case Kind::Subtract:
                Alu(op.d, x - y);
                break;
            case Kind::AddConstant:
                Alu(op.d, x + op.value);
                break;
            case Kind::And:
                Alu(op.d, x & y);
                break;
            case Kind::Or:
                Alu(op.d, x | y);
                break;
            case Kind::Xor:
                Alu(op.d, x ^ y);
                break;
            case Kind::Negate:
                // Unsigned subtraction wraps, so 80000000 negates to itself without signed
                // overflow; Abs relies on the same.
                Alu(op.d, 0u - x);
                break;
            case Kind::Not:
                Alu(op.d, ~x);
                break;
            case Kind::Abs:
                Alu(op.d, static_cast<int32_t>(x) < 0 ? 0u - x : x);
                break;
            case Kind::Pass:
                Alu(op.d, x);
                break;
            case Kind::ShiftByRegister: // the count is the low eight bits, signed
                // The cast to int8_t gives the count its sign: a low byte of FE is -2, a right
                // shift by two. Shifts, loads, constants and multiplications write r directly and
                // leave the flags to the last ALU op or COMP.
                r[op.d] = Shift(x, static_cast<int8_t>(y & 0xFF), op.value != 0);
                break;
            case Kind::Ashift:
            case Kind::Lshift:
                r[op.d] = Shift(x, static_cast<int32_t>(op.value), op.kind == Kind::Ashift);
                break;
            case Kind::MultiplyToMr:
                // Both factors are sign-extended before the multiplication, so FFFFFFFF times 2
                // gives -2 and not a large positive product.
                mr = static_cast<int64_t>(static_cast<int32_t>(x)) * static_cast<int32_t>(y);
                break;
            case Kind::ReadMr:
                // The value is 0 for MR0F and 1 for MR1F. With mr = -2 they read FFFFFFFE and
                // FFFFFFFF.
                r[op.d] = static_cast<uint32_t>(static_cast<uint64_t>(mr) >> (32 * op.value));
                break;
            case Kind::Multiply:
                // The low 32 bits of a product are the same for signed and unsigned factors, so no
                // cast is needed; mr keeps its old value.
                r[op.d] = x * y;
                break;
            case Kind::Compare: {
                const int32_t a = static_cast<int32_t>(x), b = static_cast<int32_t>(y);
                // The operands are compared directly instead of testing the sign of a difference.
                // For 80000000 and 1 the difference wraps to 7FFFFFFF, which looks positive
                // although the first operand is smaller.
                m_Zero = a == b;
                m_Negative = a < b;
                break;
            }
            case Kind::Jump:
                if (Holds(op.label2)) pc = static_cast<size_t>(op.a);
                break;
            case Kind::Nothing:
                break;
            }
        }
        return true;
    }

    // Counts decoded ops, not lines: labels, blank lines and ignored instructions add nothing.
    size_t Size() const { return m_Ops.size(); }

private:
    enum class Kind {
        Nothing,
        Constant,
        Load,
        Store,
        Add,
        Subtract,
        AddConstant,
        And,
        Or,
        Xor,
        Negate,
        Not,
        Abs,
        Pass,
        ShiftByRegister,
        Ashift,
        Lshift,
        MultiplyToMr,
        ReadMr,
        Multiply,
        Compare,
        Jump
    };
    // The meaning of value depends on the kind: the constant itself, the addend, a shift count,
    // the half of MR to read, or for ShiftByRegister whether the shift is arithmetic.
    struct Op {
        explicit Op(Kind k = Kind::Nothing, int dest = 0, int left = 0, int right = 0, uint32_t v = 0)
            : kind(k), d(dest), x(left), y(right), value(v) {}
        Kind kind = Kind::Nothing;
        int d = 0, x = 0, y = 0;
        uint32_t value = 0;
        // Index of the jump target in m_Ops, filled in by Load.
        long a = 0;
        std::string label, label2; // symbol or jump target; condition
    };

    // A leading minus becomes two's complement, so "-5" gives FFFFFFFB. There must be a hex digit
    // behind the sign, since stoul throws otherwise; the patterns in Decode ensure that.
    static uint32_t Hex(const std::string& text) {
        const bool negative = !text.empty() && text[0] == '-';
        const uint32_t v = static_cast<uint32_t>(std::stoul(text.substr(negative ? 1 : 0), nullptr, 16));
        return negative ? 0u - v : v;
    }
    static std::string Symbol(const std::string& inside) { return inside.substr(0, inside.find(',')); }
    // Positive counts shift left, negative ones right. With -4, 80000000 becomes F8000000
    // arithmetically and 08000000 logically. Counts of 32 and more are handled apart because C++
    // leaves such shifts undefined.
    static uint32_t Shift(uint32_t x, int32_t by, bool arithmetic) {
        if (by >= 32) return 0;
        if (by >= 0) return x << by;
        if (by <= -32) return arithmetic && (x >> 31) ? 0xFFFFFFFFu : 0u;
        return arithmetic ? static_cast<uint32_t>(static_cast<int32_t>(x) >> -by) : x >> -by;
    }

    // The flags come from the wrapped 32-bit result, so 7FFFFFFF + 1 counts as negative.
    void Alu(int d, uint32_t value) {
        r[d] = value;
        m_Zero = value == 0;
        m_Negative = (value >> 31) != 0;
    }
    // An empty condition is an unconditional jump. The jump pattern admits only six mnemonics, so
    // what reaches the last line is GE.
    bool Holds(const std::string& condition) const {
        if (condition.empty()) return true;
        if (condition == "EQ") return m_Zero;
        if (condition == "NE") return !m_Zero;
        if (condition == "LT") return m_Negative;
        if (condition == "LE") return m_Negative || m_Zero;
        if (condition == "GT") return !m_Negative && !m_Zero;
        return !m_Negative; // GE
    }

    // Blanks are removed and letters folded first, so the patterns match one compact form: "R1 =
    // R2 and R3;" arrives as "R1=R2ANDR3;". True without a new op means a label or a line that has
    // no effect here.
    bool Decode(const std::string& raw) {
        std::string t;
        for (char c : raw)
            if (c != ' ' && c != '\t' && c != '\r')
                t += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!t.empty() && t.back() != ';' && t[0] != '@') return false;
        // The patterns are static because building a regex is costly and Decode runs for each
        // line.
        static const std::regex kLabel(R"(^([A-Z_][A-Z0-9_]*):;$)");
        static const std::regex kConstant(R"(^R(\d+)=(-?[0-9][0-9A-F]*);$)");
        static const std::regex kLoad(R"(^R(\d+)=DM\(([^)]*)\);$)");
        static const std::regex kStore(R"(^DM\(([^)]*)\)=R(\d+);$)");
        static const std::regex kBinary(R"(^R(\d+)=R(\d+)(\+|-|AND|OR|XOR)R(\d+);$)");
        static const std::regex kStep(R"(^R(\d+)=R(\d+)(\+|-)1;$)");
        static const std::regex kNegate(R"(^R(\d+)=-R(\d+);$)");
        static const std::regex kPass(R"(^R(\d+)=PASSR(\d+);$)");
        static const std::regex kNot(R"(^R(\d+)=(NOT|ABS)R(\d+);$)");
        static const std::regex kShiftByRegister(R"(^R(\d+)=(ASHIFT|LSHIFT)R(\d+)BYR(\d+);$)");
        // Cannot clash with the register form above, since the R in "BYR3" is no hex digit.
        static const std::regex kShift(R"(^R(\d+)=(ASHIFT|LSHIFT)R(\d+)BY(-?[0-9A-F]+);$)");
        static const std::regex kToMr(R"(^MRF=R(\d+)\*R(\d+)\(SSI\);$)");
        static const std::regex kReadMr(R"(^R(\d+)=MR([01])F;$)");
        static const std::regex kMultiply(R"(^R(\d+)=R(\d+)\*R(\d+)\(SSI\);$)");
        static const std::regex kCompare(R"(^COMP\(R(\d+),R(\d+)\);$)");
        static const std::regex kJump(R"(^(IF(EQ|NE|LT|LE|GT|GE))?JUMPR?\(PC,([A-Z_][A-Z0-9_]*)\);$)");
        static const std::regex kIgnored(R"(^(NOP;|JUMPR?\(PC,1\);|[IM]\d+=.*;|@.*)$)");
        std::smatch m;
        Op op;
        auto reg = [&](int k) { return std::stoi(m[k].str()); };
        if (t.empty() || std::regex_match(t, kIgnored)) return true;
        if (std::regex_match(t, m, kLabel)) {
            // The label names the op that will be pushed next, so consecutive labels share an
            // index. If a label is repeated, the last one wins.
            m_Labels[m[1].str()] = static_cast<long>(m_Ops.size());
            return true;
        }
        if (std::regex_match(t, m, kConstant)) {
            op = Op(Kind::Constant, reg(1), 0, 0, Hex(m[2].str()));
        } else if (std::regex_match(t, m, kLoad)) {
            op = Op(Kind::Load, reg(1));
            op.label = Symbol(m[2].str());
        } else if (std::regex_match(t, m, kStore)) {
            op = Op(Kind::Store, 0, reg(2));
            op.label = Symbol(m[1].str());
        } else if (std::regex_match(t, m, kBinary)) {
            const std::string o = m[3].str();
            const Kind k = o == "+"     ? Kind::Add
                           : o == "-"   ? Kind::Subtract
                           : o == "AND" ? Kind::And
                           : o == "OR"  ? Kind::Or
                                        : Kind::Xor;
            op = Op(k, reg(1), reg(2), reg(4));
        } else if (std::regex_match(t, m, kStep)) {
            // Subtracting 1 is stored as adding FFFFFFFF: 5 + FFFFFFFF wraps to 4.
            op = Op(Kind::AddConstant, reg(1), reg(2), 0, m[3].str() == "+" ? 1u : 0xFFFFFFFFu);
        } else if (std::regex_match(t, m, kNegate)) {
            op = Op(Kind::Negate, reg(1), reg(2));
        } else if (std::regex_match(t, m, kPass)) {
            op = Op(Kind::Pass, reg(1), reg(2));
        } else if (std::regex_match(t, m, kNot)) {
            op = Op(m[2].str() == "NOT" ? Kind::Not : Kind::Abs, reg(1), reg(3));
        } else if (std::regex_match(t, m, kShiftByRegister)) {
            op = Op(Kind::ShiftByRegister, reg(1), reg(3), reg(4), m[2].str() == "ASHIFT" ? 1u : 0u);
        } else if (std::regex_match(t, m, kShift)) {
            op = Op(m[2].str() == "ASHIFT" ? Kind::Ashift : Kind::Lshift, reg(1), reg(3), 0, Hex(m[4].str()));
        } else if (std::regex_match(t, m, kToMr)) {
            op = Op(Kind::MultiplyToMr, 0, reg(1), reg(2));
        } else if (std::regex_match(t, m, kReadMr)) {
            op = Op(Kind::ReadMr, reg(1), 0, 0, static_cast<uint32_t>(reg(2)));
        } else if (std::regex_match(t, m, kMultiply)) {
            op = Op(Kind::Multiply, reg(1), reg(2), reg(3));
        } else if (std::regex_match(t, m, kCompare)) {
            op = Op(Kind::Compare, 0, reg(1), reg(2));
        } else if (std::regex_match(t, m, kJump)) {
            op = Op(Kind::Jump);
            op.label = m[3].str();
            op.label2 = m[2].str();
        } else {
            return false;
        }
        // The patterns accept any register number, and Run indexes r with op.d unmasked, so this
        // check is what keeps its writes inside the array.
        if (op.d > 15 || op.x > 15 || op.y > 15) return false;
        m_Ops.push_back(op);
        return true;
    }

    std::vector<Op> m_Ops;
    std::map<std::string, long> m_Labels;
    bool m_Zero = false, m_Negative = false;
};
