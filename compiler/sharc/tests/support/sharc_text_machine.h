// The one interpreter of generated SHARC text in the SHARC tests, for tests
// that check what the generated code computes: the integer subset of the
// expression and loop generators (constants, data memory by symbol, ALU,
// shifter with LEFTZ, BCLR and BSET, multiplier with MR, COMP of R and F, NOT, ABS,
// labels and conditional jumps),
// the single-precision float operations of the division sequences (FLOAT,
// TRUNC, FIX, RECIPS, products, sums, moves), conditional computes, parallel
// parts, DATA and string access through I and M registers into a
// word-addressed memory (DM(I, M) post-modifies I, DM(M, I) does not), and
// the optimiser's control flow: delayed branches and library calls with their
// two delay slots (or a low-priority process's jump to the routine), RTS,
// and what a routine does where the test gives it; the math built-ins'
// run-time routines and the power's, which change the registers of their
// save lists.
// Numbers are hexadecimal, as the assembler reads them.
// A program is decoded once and then run many times.
#pragma once

#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class SharcTextMachine {
public:
    std::array<uint32_t, 16> r{}; // R and F registers: one 32-bit word each
    std::array<uint32_t, 16> i{}, m{};
    int64_t mr = 0;
    std::map<std::string, uint32_t> dm; // keyed by the symbol inside DM( ), without ",In"
    std::map<uint32_t, uint32_t> mem;   // numeric addresses, and I + M accesses
    // Symbols that stand for a number: their DM( ) accesses go to `mem` at
    // that number plus the index register, and "R = symbol" loads it.
    std::map<std::string, uint32_t> symbols;
    std::string fault;       // why the last run stopped early
    uint32_t mode1 = 0x1000; // interrupts enabled
    // RECIPS gives 1/x to 8 significant bits; this relative error is added
    // on top, so that tests can try seeds at the edge of what the chip gives.
    double seedError = 0;
    // Float results cut toward zero instead of rounded to the nearest.
    bool truncate = false;
    // What a library routine does, given the call's target (such as
    // "@CALL@LIB@DOUBLE_GTHIGH"), run once its delay slots have run; without
    // it a routine changes nothing.
    std::function<void(SharcTextMachine&, const std::string&)> libraryCall;

    // Decodes the lines (one instruction per line; several per element are
    // split). False with `unknown` set for a line outside the subset.
    bool Load(const std::vector<std::string>& lines, std::string& unknown) {
        m_Ops.clear();
        m_Labels.clear();
        for (const std::string& element : lines) {
            size_t start = 0;
            while (start <= element.size()) {
                size_t end = element.find('\n', start);
                if (end == std::string::npos) end = element.size();
                const std::string line = element.substr(start, end - start);
                start = end + 1;
                if (!DecodeLine(line)) {
                    unknown = line;
                    return false;
                }
            }
        }
        for (Op& op : m_Ops)
            if (op.kind == Kind::Jump) {
                auto it = m_Labels.find(op.label);
                if (it == m_Labels.end()) {
                    unknown = "jump to " + op.label;
                    return false;
                }
                op.a = it->second;
            }
        return true;
    }

    // Runs from the first line to the end or an RTS; false with `fault` set
    // when the step limit ends it or a branch stands in a delay slot.
    bool Run(long steps = 1000000) {
        fault.clear();
        int slots = 0;       // delay-slot instructions still to run
        long pending = -1;   // where the delayed branch goes (-1: on)
        std::string routine; // the library routine a delayed call runs
        for (size_t pc = 0; pc < m_Ops.size();) {
            if (--steps < 0) return fault = "the step limit", false;
            // The parts of one instruction read the registers as they were
            // before any of them writes.
            size_t last = pc;
            while (last + 1 < m_Ops.size() && m_Ops[last + 1].joined)
                ++last;
            const Op& first = m_Ops[pc];
            const bool branch =
                first.kind == Kind::Jump || first.kind == Kind::LibraryCall || first.kind == Kind::Return;
            if (slots > 0 && branch) return fault = "a branch in a delay slot", false;
            const bool inSlot = slots > 0;
            const bool holds = Holds(first.cond);
            if (holds && first.kind == Kind::Return) return true;
            std::vector<Write> writes;
            long jump = -1;
            for (size_t k = pc; k <= last; ++k)
                if (holds) Execute(m_Ops[k], writes, jump);
            for (const Write& w : writes)
                *w.target = w.value;
            pc = last + 1;
            const bool call = holds && first.kind == Kind::LibraryCall;
            if (branch && first.delayed) {
                slots = 2;
                pending = jump;
                if (call) routine = first.label;
            } else if (jump >= 0) {
                pc = static_cast<size_t>(jump);
            } else if (call && libraryCall) {
                libraryCall(*this, first.label);
            }
            if (inSlot && --slots == 0) {
                if (pending >= 0) pc = static_cast<size_t>(pending);
                pending = -1;
                if (!routine.empty() && libraryCall) libraryCall(*this, routine);
                routine.clear();
            }
        }
        return true;
    }

    size_t Size() const { return m_Ops.size(); }

private:
    enum class Kind {
        Nothing,
        Constant,
        Load,
        Store,
        LoadIndexed, // R = DM(Mn, In), DM(number, In)
        StoreIndexed,
        LoadBase,    // In = DM(number)
        ModifyConst, // Mn = number
        ModifyFromR, // Mn = Rk
        IndexFromR,  // In = Rk
        IndexCopy,   // In = Ik
        FromIndex,   // Rn = Ik
        FromModify,  // Rn = Mk
        SymbolValue, // Rn = symbol
        Add,
        Subtract,
        AddConstant,
        And,
        Or,
        Xor,
        Negate,
        Not,
        Abs,
        Leftz,     // the leading zeros, 32 for zero
        BitClearR, // R = BCLR R BY n
        BitSetR,   // R = BSET R BY n
        Pass,
        ShiftByRegister,
        Ashift,
        Lshift,
        MultiplyToMr,
        ReadMr,
        Multiply,
        Compare,
        FCompare, // a NaN sets neither AZ nor AN
        FAbs,
        Jump,
        FloatOf, // F = FLOAT R
        Trunc,   // R = TRUNC F
        Fix,     // R = FIX F
        Recips,
        FMultiply,
        FAdd,
        FSubtract,
        Move, // R = R, F = F, F = RND F (a 32-bit value is already rounded)
        BitSet,
        BitClear,
        BitTest,
        LibraryCall,  // a routine that changes nothing the tests look at
        MathCall,     // run-time routine 10..19 of the math built-ins, 22 of "^"
        ModifySymbol, // Mn = symbol: a word of its own for each symbol
        IndexSymbol,  // In = symbol: its number where `symbols` holds it
        IndexLoad,    // In = DM(symbol)
        Return
    };
    struct Op {
        explicit Op(Kind k = Kind::Nothing, int dest = 0, int left = 0, int right = 0, uint32_t v = 0)
            : kind(k), d(dest), x(left), y(right), value(v) {}
        Kind kind = Kind::Nothing;
        int d = 0, x = 0, y = 0;
        uint32_t value = 0;
        long a = 0;
        std::string label;        // symbol or jump target
        std::string cond;         // the condition of the instruction ("" always)
        bool joined = false;      // a parallel part of the instruction before
        bool delayed = false;     // a branch with "(DB)"
        bool post = false;        // DM(I, M): I moves on by M (or by value) after the access
        int index = -1;           // the I register of a symbol access DM(symbol, In)
        bool storesValue = false; // a store of the number `stored`, not of a register
        uint32_t stored = 0;
    };
    struct Write {
        uint32_t* target;
        uint32_t value;
    };

    static uint32_t Hex(const std::string& text) {
        const bool negative = !text.empty() && text[0] == '-';
        const uint32_t v = static_cast<uint32_t>(std::stoul(text.substr(negative ? 1 : 0), nullptr, 16));
        return negative ? 0u - v : v;
    }
    static std::string Symbol(const std::string& inside) { return inside.substr(0, inside.find(',')); }
    static uint32_t Shift(uint32_t x, int32_t by, bool arithmetic) {
        if (by >= 32) return 0;
        if (by >= 0) return x << by;
        if (by <= -32) return arithmetic && (x >> 31) ? 0xFFFFFFFFu : 0u;
        return arithmetic ? static_cast<uint32_t>(static_cast<int32_t>(x) >> -by) : x >> -by;
    }
    static float AsFloat(uint32_t bits) { return std::bit_cast<float>(bits); }
    static uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }
    // A double result as a single-precision one, in the machine's rounding.
    float Single(double v) const {
        float f = static_cast<float>(v);
        if (truncate && std::isfinite(f) && std::fabs(static_cast<double>(f)) > std::fabs(v))
            f = std::nextafter(f, 0.0f);
        return f;
    }
    static uint32_t ToFixed(double v) {
        if (std::isnan(v)) return 0xFFFFFFFFu;
        if (v >= 2147483648.0) return 0x7FFFFFFFu;
        if (v < -2147483648.0) return 0x80000000u;
        return static_cast<uint32_t>(static_cast<int32_t>(v));
    }
    float Reciprocal(float x) const {
        if (x == 0) return std::copysign(INFINITY, x);
        if (std::isinf(x)) return std::copysign(0.0f, x);
        int exponent = 0;
        const double mantissa = std::frexp(1.0 / static_cast<double>(x), &exponent);
        const double seed = std::ldexp(std::round(mantissa * 256) / 256, exponent);
        return static_cast<float>(seed * (1 + seedError));
    }

    // A symbol an M register is loaded with: a word of its own, far from the
    // tests' DATA.
    // A symbol's address: the test's, or one of its own 100H words apart from
    // the others; "symbol+n" lies n words behind it.
    uint32_t SymbolAddress(const std::string& symbol) {
        const size_t plus = symbol.find('+');
        if (plus != std::string::npos)
            return SymbolAddress(symbol.substr(0, plus)) + Hex(symbol.substr(plus + 1));
        const auto it = symbols.find(symbol);
        if (it != symbols.end()) return it->second;
        return m_Automatic.try_emplace(symbol, 0x40000u + 0x100u * static_cast<uint32_t>(m_Automatic.size()))
            .first->second;
    }
    // The math routines: SIN and COS take and give F15, the others F0; each
    // leaves the registers of its save list changed, as the chip's do.
    void MathRoutine(int routine, std::vector<Write>& w) {
        if (routine == 22) {
            // The power: base in F0, exponent in F1; the registers of its
            // save list change.
            w.push_back({&r[0], Bits(std::pow(AsFloat(r[0]), AsFloat(r[1])))});
            for (size_t reg = 1; reg < r.size(); ++reg)
                w.push_back({&r[reg], 0x7F80DEADu});
            return;
        }
        static double (*const kFunctions[])(double) = {
            [](double x) { return std::sin(x); },   [](double x) { return std::cos(x); },
            [](double x) { return std::sqrt(x); },  [](double x) { return std::log(x); },
            [](double x) { return std::log10(x); }, [](double x) { return std::exp(x); },
            [](double x) { return std::tan(x); },   [](double x) { return std::atan(x); },
            [](double x) { return std::asin(x); },  [](double x) { return std::acos(x); }};
        static const std::vector<int> kChanged[] = {
            {3, 7, 11, 13, 14},         {3, 7, 11, 13, 14},          {1, 4, 8, 12},
            {1, 6, 7, 8, 10, 11, 12},   {1, 6, 7, 8, 10, 11, 12},    {1, 4, 7, 8, 10, 12},
            {1, 2, 4, 7, 8, 12},        {1, 2, 4, 7, 8, 11, 12, 15}, {1, 2, 4, 7, 8, 11, 12, 15},
            {1, 2, 4, 7, 8, 11, 12, 15}};
        const int k = routine - 10;
        const int io = k < 2 ? 15 : 0;
        w.push_back({&r[static_cast<size_t>(io)],
                     Bits(static_cast<float>(kFunctions[k](AsFloat(r[static_cast<size_t>(io)]))))});
        for (int reg : kChanged[k])
            w.push_back({&r[static_cast<size_t>(reg)], 0x7F80DEADu});
    }

    void Flags(uint32_t value) {
        m_Zero = value == 0;
        m_Negative = (value >> 31) != 0;
    }
    void FloatFlags(float f) {
        m_Zero = f == 0;
        m_Negative = std::signbit(f) && f != 0;
    }
    bool Holds(const std::string& condition) const {
        if (condition.empty()) return true;
        if (condition == "EQ") return m_Zero;
        if (condition == "NE") return !m_Zero;
        if (condition == "LT") return m_Negative;
        if (condition == "LE") return m_Negative || m_Zero;
        if (condition == "GT") return !m_Negative && !m_Zero;
        if (condition == "TF") return m_BitTest;
        if (condition == "NOTTF") return !m_BitTest;
        return !m_Negative; // GE
    }
    uint32_t Address(const Op& op) const {
        // x: the I register (-1: none); y: the M register, or -1 with the offset in value.
        const uint32_t modify = op.y >= 0 ? m[op.y] : op.value;
        return (op.x >= 0 ? i[op.x] : 0) + (op.post ? 0 : modify);
    }
    void PostModify(const Op& op, std::vector<Write>& w) {
        if (op.post) w.push_back({&i[op.x], i[op.x] + (op.y >= 0 ? m[op.y] : op.value)});
    }
    // The word a symbol access reads or writes.
    uint32_t& SymbolWord(const Op& op) {
        const auto it = symbols.find(op.label);
        if (it == symbols.end()) return dm[op.label];
        return mem[it->second + (op.index >= 0 ? i[op.index] : 0)];
    }

    void Execute(const Op& op, std::vector<Write>& w, long& jump) {
        const uint32_t x = r[op.x & 15], y = r[op.y & 15];
        const float fx = AsFloat(x), fy = AsFloat(y);
        auto set = [&](uint32_t v) { w.push_back({&r[op.d], v}); };
        auto alu = [&](uint32_t v) {
            set(v);
            Flags(v);
        };
        auto fset = [&](float f, bool aluFlags) {
            set(Bits(f));
            if (aluFlags) FloatFlags(f);
        };
        switch (op.kind) {
        case Kind::Constant:
            set(op.value);
            break;
        case Kind::Load:
            set(SymbolWord(op));
            break;
        case Kind::Store:
            SymbolWord(op) = op.storesValue ? op.stored : x;
            break;
        case Kind::LoadIndexed:
            set(mem[Address(op)]);
            PostModify(op, w);
            break;
        case Kind::StoreIndexed:
            mem[Address(op)] = op.storesValue ? op.stored : r[op.d];
            PostModify(op, w);
            break;
        case Kind::LoadBase:
            w.push_back({&i[op.d], mem[op.value]});
            break;
        case Kind::ModifyConst:
            w.push_back({&m[op.d], op.value});
            break;
        case Kind::ModifyFromR:
            w.push_back({&m[op.d], x});
            break;
        case Kind::IndexFromR:
            w.push_back({&i[op.d], x});
            break;
        case Kind::IndexCopy:
            w.push_back({&i[op.d], i[op.x]});
            break;
        case Kind::FromIndex:
            set(i[op.x]);
            break;
        case Kind::FromModify:
            set(m[op.x]);
            break;
        case Kind::SymbolValue:
            set(SymbolAddress(op.label));
            break;
        case Kind::Add:
            alu(x + y);
            break;
        case Kind::Subtract:
            alu(x - y);
            break;
        case Kind::AddConstant:
            alu(x + op.value);
            break;
        case Kind::And:
            alu(x & y);
            break;
        case Kind::Or:
            alu(x | y);
            break;
        case Kind::Xor:
            alu(x ^ y);
            break;
        case Kind::Negate:
            alu(0u - x);
            break;
        case Kind::Not:
            alu(~x);
            break;
        case Kind::Abs:
            alu(static_cast<int32_t>(x) < 0 ? 0u - x : x);
            break;
        case Kind::Pass:
            alu(x);
            break;
        case Kind::Leftz:
            set(static_cast<uint32_t>(std::countl_zero(x)));
            break;
        case Kind::BitClearR:
            set(x & ~(1u << (op.value & 31)));
            break;
        case Kind::BitSetR:
            set(x | 1u << (op.value & 31));
            break;
        case Kind::ShiftByRegister: // the count is the low eight bits, signed
            set(Shift(x, static_cast<int8_t>(y & 0xFF), op.value != 0));
            break;
        case Kind::Ashift:
        case Kind::Lshift:
            set(Shift(x, static_cast<int32_t>(op.value), op.kind == Kind::Ashift));
            break;
        case Kind::MultiplyToMr:
            mr = static_cast<int64_t>(static_cast<int32_t>(x)) * static_cast<int32_t>(y);
            break;
        case Kind::ReadMr:
            set(static_cast<uint32_t>(static_cast<uint64_t>(mr) >> (32 * op.value)));
            break;
        case Kind::Multiply:
            set(x * y);
            break;
        case Kind::Compare: {
            const int32_t a = static_cast<int32_t>(x), b = static_cast<int32_t>(y);
            m_Zero = a == b;
            m_Negative = a < b;
            break;
        }
        case Kind::FAbs:
            fset(std::fabs(fx), true);
            break;
        case Kind::FCompare:
            m_Zero = fx == fy;
            m_Negative = fx < fy;
            break;
        case Kind::Jump:
            jump = op.a;
            break;
        case Kind::FloatOf:
            fset(Single(static_cast<double>(static_cast<int32_t>(x))), true);
            break;
        case Kind::Trunc:
            alu(ToFixed(std::trunc(static_cast<double>(fx))));
            break;
        case Kind::Fix:
            alu(ToFixed(truncate ? std::trunc(static_cast<double>(fx))
                                 : std::nearbyint(static_cast<double>(fx))));
            break;
        case Kind::Recips:
            fset(Reciprocal(fx), true);
            break;
        case Kind::FMultiply:
            fset(Single(static_cast<double>(fx) * fy), false);
            break;
        case Kind::FAdd:
            fset(Single(static_cast<double>(fx) + fy), true);
            break;
        case Kind::FSubtract:
            fset(Single(static_cast<double>(fx) - fy), true);
            break;
        case Kind::Move:
            set(x);
            break;
        case Kind::BitSet:
            mode1 |= op.value;
            break;
        case Kind::BitClear:
            mode1 &= ~op.value;
            break;
        case Kind::BitTest:
            m_BitTest = (mode1 & op.value) == op.value;
            break;
        case Kind::MathCall:
            MathRoutine(static_cast<int>(op.value), w);
            break;
        case Kind::IndexSymbol:
            if (auto it = symbols.find(op.label); it != symbols.end()) w.push_back({&i[op.d], it->second});
            break;
        case Kind::IndexLoad:
            w.push_back({&i[op.d], SymbolWord(op)});
            break;
        case Kind::ModifySymbol:
            w.push_back({&m[op.d], SymbolAddress(op.label)});
            break;
        case Kind::LibraryCall:
        case Kind::Return:
        case Kind::Nothing:
            break;
        }
    }

    // The parts of a line: split at the commas outside parentheses.
    static std::vector<std::string> Parts(const std::string& t) {
        std::vector<std::string> parts(1);
        int depth = 0;
        for (char c : t) {
            if (c == '(') ++depth;
            if (c == ')') --depth;
            if (c == ',' && depth == 0)
                parts.emplace_back();
            else
                parts.back() += c;
        }
        return parts;
    }

    // Out of line, with their patterns, in sharc_text_machine.cpp: <regex> is
    // slow to compile, and several test programs take this header.
    bool DecodeLine(const std::string& raw);
    bool DecodeText(std::string t); // a line without blanks, in upper case
    bool Decode(const std::string& t, Op& op);

    std::vector<Op> m_Ops;
    std::map<std::string, long> m_Labels;
    std::map<std::string, uint32_t> m_Automatic; // the words of symbols M registers point at
    bool m_Zero = false, m_Negative = false, m_BitTest = false;
};
