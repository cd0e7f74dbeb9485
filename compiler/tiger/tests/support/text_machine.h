// The test machine for the TigerSHARC text the compiler emits, shared by
// every semantic test of the target: the X and Y register files, the J and K
// IALU registers, the ALU, multiplier and IALU flags, conditional
// instructions ("IF cond; do, ...;;"), integer and float compares, loads and
// stores at a symbol's address plus registers and offsets, post-modified
// addresses ("[J3 += 1]"), the constant tables (CONST_TABELLE), integer,
// logical, NOT, shift, MIN and float arithmetic on single registers, float
// arithmetic on extended-float pairs, sums, increments and signed compares
// of INT64 pairs, and jumps and labels. Each symbol has an address of its
// own unless placed; the parameters PAR_n lie at the parameter array's
// address plus n. All instructions of a line read the registers as they
// were before it. A CALL runs the routine given for its label. Anything
// else throws.
#pragma once

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace tiger_test {

class TigerTextMachine {
public:
    // Significant bits of the RECIPS seed (the rest truncated).
    int recipsBits = 8;
    // Words by address.
    std::map<uint32_t, uint32_t> memory;
    // Where CONST_TABELLE lines put the constant tables' words.
    uint32_t constantArea = 0;
    // What a "CALL label(NP)" does, by label.
    std::map<std::string, std::function<void(TigerTextMachine&)>> routines;
    // The return address register, which calls change and the code saves.
    uint32_t cjmp = 0;

    uint32_t& Word(const std::string& symbol, int offset = 0) {
        return memory[Address(symbol) + static_cast<uint32_t>(offset)];
    }
    uint32_t& Register(char file, int n) {
        return file == 'X' ? x_[n] : file == 'Y' ? y_[n] : file == 'J' ? j_[n] : k_[n];
    }
    // The address of a symbol: a block of its own, or its place in the
    // parameter array.
    uint32_t Address(const std::string& symbol) {
        for (const char* scalar : {"@IGN@2@PAR_", "@FGN@2@FPAR_"}) {
            const std::string s = scalar;
            if (symbol.rfind(s, 0) == 0 && symbol.size() > s.size() &&
                symbol.find_first_not_of("0123456789", s.size()) == std::string::npos)
                return Address(s[1] == 'I' ? "@IGA@2@PAR" : "@FGA@2@FPAR") +
                       static_cast<uint32_t>(std::stoul(symbol.substr(s.size())));
        }
        const auto it = symbols_.find(symbol);
        if (it != symbols_.end()) return it->second;
        const uint32_t a = 0x100000u * static_cast<uint32_t>(symbols_.size() + 1);
        symbols_[symbol] = a;
        return a;
    }

    // `symbol` at `address` instead of a block of its own.
    void Place(const std::string& symbol, uint32_t address) { symbols_[symbol] = address; }

    TigerTextMachine() = default;
    // A machine for the lines of `elements` (an element may hold several).
    explicit TigerTextMachine(const std::vector<std::string>& elements) { Load(elements); }

    void Load(const std::vector<std::string>& elements) {
        lines_.clear();
        labels_.clear();
        for (const std::string& e : elements) {
            size_t start = 0;
            for (size_t end = e.find('\n'); start < e.size(); end = e.find('\n', start)) {
                if (end == std::string::npos) end = e.size();
                lines_.push_back(Upper(e.substr(start, end - start)));
                start = end + 1;
            }
        }
        for (size_t i = 0; i < lines_.size(); ++i) {
            const std::string t = Trim(lines_[i]);
            if (!t.empty() && t.back() == ':') labels_[Trim(t.substr(0, t.size() - 1))] = i;
        }
    }
    // Registers, flags and memory cleared; the loaded lines kept.
    void Reset() {
        std::fill(std::begin(x_), std::end(x_), 0u);
        std::fill(std::begin(y_), std::end(y_), 0u);
        std::fill(std::begin(j_), std::end(j_), 0u);
        std::fill(std::begin(k_), std::end(k_), 0u);
        flags_.clear();
        memory.clear();
        cjmp = 0;
    }
    // Runs the loaded lines from the first up to the label `stop` or the end;
    // at most `limit` lines.
    void Run(int limit = 100000, const std::string& stop = "") {
        // The constant tables' words, as the image carries them: CONST_TABELLE(SYM[index], value);;
        for (const std::string& line : lines_) {
            const std::string flat = NoBlanks(line);
            if (flat.rfind("CONST_TABELLE(", 0) != 0) continue;
            const std::string inner = flat.substr(14, flat.find(')') - 14);
            const size_t open = inner.find('['), comma = inner.find(',');
            memory[constantArea + Address(inner.substr(0, open)) +
                   static_cast<uint32_t>(std::stoul(inner.substr(open + 1)))] =
                static_cast<uint32_t>(std::stol(inner.substr(comma + 1)));
        }
        int steps = 0;
        for (size_t pc = 0; pc < lines_.size(); ++pc) {
            if (++steps > limit) throw std::runtime_error("step limit");
            if (!stop.empty() && Trim(lines_[pc]) == stop + ":") return;
            const std::string jump = Line(lines_[pc]);
            if (jump.empty()) continue;
            const auto target = labels_.find(jump);
            if (target == labels_.end()) throw std::runtime_error("no label " + jump);
            pc = target->second;
        }
    }
    void Run(const std::vector<std::string>& elements) {
        Load(elements);
        Run();
    }

    // The value of an extended-float pair: the high word holds the biased
    // exponent in bits 30:23, the low word the sign and 31 fraction bits.
    static double Extended(uint32_t high, uint32_t low) {
        const int biased = static_cast<int>((high >> 23) & 0xFF);
        if (biased == 0) return 0.0;
        if (biased == 0xFF) // an infinity, or a NaN with any fraction
            return low & 0x7FFFFFFF ? std::nan("") : low >> 31 ? -HUGE_VAL : HUGE_VAL;
        const double magnitude = std::ldexp(1.0 + std::ldexp(double(low & 0x7FFFFFFF), -31), biased - 127);
        return low >> 31 ? -magnitude : magnitude;
    }
    // The words of an extended float, rounded to nearest on 32 significant bits.
    static std::pair<uint32_t, uint32_t> PackExtended(double v) {
        if (v == 0.0 || !std::isfinite(v)) return {0, std::signbit(v) ? 0x80000000u : 0};
        int e = 0;
        const double m = std::frexp(std::fabs(v), &e); // [0.5, 1)
        double fraction = std::nearbyint(std::ldexp(m * 2.0 - 1.0, 31));
        if (fraction >= std::ldexp(1.0, 31)) fraction = 0, ++e;
        const int biased = std::clamp(e - 1 + 127, 1, 255);
        return {static_cast<uint32_t>(biased) << 23,
                static_cast<uint32_t>(fraction) | (v < 0 ? 0x80000000u : 0u)};
    }

private:
    struct Reg {
        char file = 0; // X or Y
        int lo = 0, hi = 0;
        bool isFloat = false;
        bool Pair() const { return hi == lo + 1; }
    };
    struct Flags {
        bool az = false, an = false, mz = false, mn = false;
    };
    struct Writes {
        std::vector<std::pair<std::pair<char, int>, uint32_t>> regs;
        std::vector<std::pair<uint32_t, uint32_t>> words;
        std::map<char, Flags> flags;
    };

    static std::string Upper(std::string s) {
        for (char& c : s)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }
    static std::string Trim(const std::string& s) {
        const size_t a = s.find_first_not_of(" \t\r");
        if (a == std::string::npos) return "";
        return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
    }
    static std::string NoBlanks(const std::string& s) {
        std::string out;
        for (char c : s)
            if (c != ' ' && c != '\t') out += c;
        return out;
    }
    [[noreturn]] static void Fail(const std::string& what) { throw std::runtime_error("machine: " + what); }

    // "[XY]R<n>[:<m>]" or "R<n>[:<m>]" after an optional F at `at`; moves `at`.
    static bool ParseReg(const std::string& s, size_t& at, char block, Reg& r) {
        size_t i = at;
        r = Reg{};
        if (i < s.size() && s[i] == 'F') r.isFloat = true, ++i;
        char file = block;
        if (i < s.size() && (s[i] == 'X' || s[i] == 'Y')) file = s[i++];
        if (i >= s.size() || s[i] != 'R' || i + 1 >= s.size() ||
            !std::isdigit(static_cast<unsigned char>(s[i + 1])))
            return false;
        ++i;
        int n = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            n = n * 10 + (s[i++] - '0');
        int m = n;
        if (i + 1 < s.size() && s[i] == ':' && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
            ++i;
            m = 0;
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
                m = m * 10 + (s[i++] - '0');
        }
        if (file != 'X' && file != 'Y') Fail("no block for " + s);
        if (n > 31 || (n != m && n != m + 1 && !(n == m + 3 && m % 4 == 0))) Fail("register " + s);
        r.file = file, r.lo = m, r.hi = n;
        at = i;
        return true;
    }
    static Reg WholeReg(const std::string& s, char block) {
        size_t at = 0;
        Reg r;
        if (!ParseReg(s, at, block, r) || at != s.size()) Fail("not a register: " + s);
        return r;
    }
    static uint32_t Immediate(const std::string& s) {
        const bool negative = !s.empty() && s[0] == '-';
        const std::string digits = negative ? s.substr(1) : s;
        if (digits.empty() || digits.find_first_not_of("0123456789ABCDEF") != std::string::npos)
            Fail("immediate " + s);
        const uint32_t v = static_cast<uint32_t>(std::stoull(digits, nullptr, 16));
        return negative ? 0u - v : v;
    }
    // Terms joined by "+" and "-" ("K16+@SYM+1", "J3+-1").
    uint32_t Sum(const std::string& t) {
        uint32_t total = 0;
        size_t start = 0;
        bool minus = false;
        for (size_t i = 1; i <= t.size(); ++i)
            if (i == t.size() || ((t[i] == '+' || t[i] == '-') && t[i - 1] != '+' && t[i - 1] != '-')) {
                const uint32_t v = Term(t.substr(start, i - start));
                total = minus ? total - v : total + v;
                if (i < t.size()) minus = t[i] == '-';
                start = i + 1;
            }
        return total;
    }
    // A term of an address: an IALU register, a symbol or an immediate.
    uint32_t Term(const std::string& t) {
        if (t == "CJMP") return cjmp;
        if (t.size() > 1 && (t[0] == 'J' || t[0] == 'K') && std::isdigit(static_cast<unsigned char>(t[1])))
            return Register(t[0], std::stoi(t.substr(1)));
        if (!t.empty() && t[0] == '@') return Address(t);
        return Immediate(t);
    }
    // Address and word count of a memory operand "[J31 + SYM]", "[K2 + K1]",
    // "L[...]", "Q[...]"; "[J3 += 1]" reads J3 and then adds to it in `w`.
    bool Memory(const std::string& s, uint32_t& address, int& words, Writes& w) {
        size_t open = 0;
        words = 1;
        if (s.rfind("L[", 0) == 0) words = 2, open = 1;
        if (s.rfind("Q[", 0) == 0) words = 4, open = 1;
        if (s.size() < open + 2 || s[open] != '[' || s.back() != ']') return false;
        const std::string inner = s.substr(open + 1, s.size() - open - 2);
        if (const size_t modify = inner.find("+="); modify != std::string::npos) {
            const std::string r = inner.substr(0, modify);
            if (!IsIalu(r)) Fail("post-modify of " + r);
            address = Term(r);
            w.regs.push_back({{r[0], std::stoi(r.substr(1))}, address + Term(inner.substr(modify + 2))});
            return true;
        }
        const size_t plus = inner.find('+');
        address = plus == std::string::npos ? Term(inner)
                                            : Term(inner.substr(0, plus)) + Term(inner.substr(plus + 1));
        return true;
    }

    uint32_t Get(char file, int n) const {
        return file == 'X' ? x_[n] : file == 'Y' ? y_[n] : file == 'J' ? j_[n] : k_[n];
    }
    double Value(const Reg& r) const {
        if (r.Pair()) return Extended(Get(r.file, r.hi), Get(r.file, r.lo));
        return std::bit_cast<float>(Get(r.file, r.lo));
    }
    static void Put(Writes& w, const Reg& r, uint32_t v) { w.regs.push_back({{r.file, r.lo}, v}); }
    static void PutFloat(Writes& w, const Reg& r, double v) {
        if (r.Pair()) {
            const auto [high, low] = PackExtended(v);
            w.regs.push_back({{r.file, r.hi}, high});
            w.regs.push_back({{r.file, r.lo}, low});
        } else {
            Put(w, r, std::bit_cast<uint32_t>(static_cast<float>(v)));
        }
    }
    // The flags of `block` as this line leaves them so far.
    Flags& Of(Writes& w, char block) const {
        const auto it = w.flags.find(block);
        if (it != w.flags.end()) return it->second;
        const auto now = flags_.find(block);
        return w.flags[block] = now == flags_.end() ? Flags{} : now->second;
    }
    void Alu(Writes& w, char block, double v) const {
        Flags& f = Of(w, block);
        f.az = v == 0, f.an = v < 0;
    }
    void Multiplier(Writes& w, char block, double v) const {
        Flags& f = Of(w, block);
        f.mz = v == 0, f.mn = v < 0;
    }
    static double Rounded(const Reg& r, double v) {
        if (r.Pair()) {
            const auto [high, low] = PackExtended(v);
            return Extended(high, low);
        }
        return static_cast<float>(v);
    }

    bool Condition(const std::string& c) const {
        std::string t = c;
        bool negate = false;
        if (t.size() > 3 && t[0] == 'N') negate = true, t = t.substr(1);
        const bool ialu = t.size() == 3 && (t[0] == 'J' || t[0] == 'K');
        if (!ialu && (t.size() != 4 || (t[0] != 'X' && t[0] != 'Y'))) Fail("condition " + c);
        const auto it = flags_.find(t[0]);
        const Flags f = it == flags_.end() ? Flags{} : it->second;
        const std::string k = ialu ? "A" + t.substr(1) : t.substr(1);
        bool v = false;
        if (k == "ALT")
            v = f.an;
        else if (k == "ALE")
            v = f.an || f.az;
        else if (k == "AEQ")
            v = f.az;
        else if (k == "MLT")
            v = f.mn;
        else if (k == "MLE")
            v = f.mn || f.mz;
        else if (k == "MEQ")
            v = f.mz;
        else
            Fail("condition " + c);
        return v != negate;
    }

    static bool IsIalu(const std::string& t) {
        return t.size() > 1 && (t[0] == 'J' || t[0] == 'K') &&
               t.find_first_not_of("0123456789", 1) == std::string::npos;
    }

public:
    // LSHIFT of a 32-bit word: the count's low six bits as a signed number,
    // to the left when positive, to the right when negative.
    static uint32_t Lshift(uint32_t v, uint32_t count) {
        const int n = static_cast<int>(count & 63u);
        const int by = n >= 32 ? n - 64 : n;
        if (by >= 0) return v << by;
        return by == -32 ? 0u : v >> -by;
    }
    // ASHIFT: the same count, the sign copied in from the left.
    static uint32_t Ashift(uint32_t v, uint32_t count) {
        const int n = static_cast<int>(count & 63u);
        const int by = n >= 32 ? n - 64 : n;
        if (by >= 0) return v << by;
        return static_cast<uint32_t>(static_cast<int32_t>(v) >> std::min(-by, 31));
    }

private:
    // "J1 = J2 + 3", "K2 = K29 + @SYM", "J2 = [K1 + 3]", "K2 = K3 AND K4", "J1 = 5".
    void IaluInstruction(const std::string& left, const std::string& right, Writes& w) {
        const char file = left[0];
        const int n = std::stoi(left.substr(1));
        uint32_t address = 0;
        int words = 0;
        uint32_t v = 0;
        if (Memory(right, address, words, w)) {
            v = memory[address];
        } else if (right.size() > 1 && (right[0] == 'X' || right[0] == 'Y') && right[1] == 'R') {
            const Reg r = WholeReg(right, 0);
            v = Get(r.file, r.lo);
        } else if (right.rfind("NOT", 0) == 0 && IsIalu(right.substr(3))) {
            v = ~Term(right.substr(3));
            Flags& f = Of(w, file);
            f.az = v == 0, f.an = static_cast<int32_t>(v) < 0;
        } else if (right.rfind("MIN(", 0) == 0 && right.back() == ')') {
            const size_t comma = right.find(',');
            const auto a = static_cast<int32_t>(Term(right.substr(4, comma - 4))),
                       b = static_cast<int32_t>(Term(right.substr(comma + 1, right.size() - comma - 2)));
            v = static_cast<uint32_t>(std::min(a, b));
            Flags& f = Of(w, file);
            f.az = v == 0, f.an = static_cast<int32_t>(v) < 0;
        } else {
            size_t at = std::string::npos, size = 1;
            char op = 0;
            for (const char* o : {"AND", "OR", "XOR", "+", "-"}) {
                const size_t p = right.find(o, 1);
                if (p != std::string::npos && p < at)
                    at = p,
                    op = o[0] == 'O'   ? '|'
                         : o[0] == 'A' ? '&'
                         : o[0] == 'X' ? '^'
                                       : o[0],
                    size = std::char_traits<char>::length(o);
            }
            if (at == std::string::npos) {
                v = Term(right);
            } else if (op == '+' || op == '-') {
                v = Sum(right);
                Flags& f = Of(w, file);
                f.az = v == 0, f.an = static_cast<int32_t>(v) < 0;
            } else {
                const uint32_t p = Term(right.substr(0, at)), q = Term(right.substr(at + size));
                v = op == '+' ? p + q : op == '-' ? p - q : op == '&' ? p & q : op == '|' ? p | q : p ^ q;
                Flags& f = Of(w, file);
                f.az = v == 0, f.an = static_cast<int32_t>(v) < 0;
            }
        }
        w.regs.push_back({{file, n}, v});
    }

    // One instruction (no condition prefix) into `w`; a jump's label into `jump`.
    void Instruction(const std::string& text, Writes& w, std::string& jump) {
        const std::string s = NoBlanks(text);
        if (s.empty() || s == "NOP") return;
        if (s.rfind("JUMP", 0) == 0) {
            jump = s.substr(4, s.find('(') - 4);
            return;
        }
        if (s.rfind("CALL", 0) == 0) {
            const auto routine = routines.find(s.substr(4, s.find('(') - 4));
            if (routine == routines.end()) Fail("no routine for " + text);
            routine->second(*this);
            cjmp = 0xCA11;
            return;
        }
        if (s.rfind("COMP(J", 0) == 0 || s.rfind("COMP(K", 0) == 0) {
            const char block = s[5];
            const size_t comma = s.find(','), close = s.find(')');
            const uint32_t p = Term(s.substr(5, comma - 5)), q = Term(s.substr(comma + 1, close - comma - 1));
            Flags& f = Of(w, block);
            f.az = p == q;
            f.an = static_cast<int32_t>(p) < static_cast<int32_t>(q);
            return;
        }
        if (s.rfind("XLCOMP(", 0) == 0 || s.rfind("YLCOMP(", 0) == 0) {
            // Two long words, signed.
            const char block = s[0];
            const size_t comma = s.find(','), close = s.find(')');
            const Reg a = WholeReg(s.substr(7, comma - 7), block);
            const Reg b = WholeReg(s.substr(comma + 1, close - comma - 1), block);
            if (!a.Pair() || !b.Pair()) Fail("long compare of " + text);
            const auto p = static_cast<int64_t>(uint64_t{Get(a.file, a.hi)} << 32 | Get(a.file, a.lo)),
                       q = static_cast<int64_t>(uint64_t{Get(b.file, b.hi)} << 32 | Get(b.file, b.lo));
            Flags& f = Of(w, block);
            f.az = p == q;
            f.an = p < q;
            return;
        }
        if (s.rfind("XFCOMP(", 0) == 0 || s.rfind("YFCOMP(", 0) == 0) { // a NaN sets neither flag
            const char block = s[0];
            const size_t comma = s.find(','), close = s.find(')');
            const double p = Value(WholeReg(s.substr(7, comma - 7), block));
            const double q = Value(WholeReg(s.substr(comma + 1, close - comma - 1), block));
            Flags& f = Of(w, block);
            f.az = p == q;
            f.an = p < q;
            return;
        }
        if (s.rfind("XCOMP(", 0) == 0 || s.rfind("YCOMP(", 0) == 0) {
            const char block = s[0];
            const size_t comma = s.find(','), close = s.find(')');
            const Reg a = WholeReg(s.substr(6, comma - 6), block);
            const Reg b = WholeReg(s.substr(comma + 1, close - comma - 1), block);
            const bool unsignedCompare = s.find("(U)", close) != std::string::npos;
            const uint32_t p = Get(a.file, a.lo), q = Get(b.file, b.lo);
            Flags& f = Of(w, block);
            f.az = p == q;
            f.an = unsignedCompare ? p < q : static_cast<int32_t>(p) < static_cast<int32_t>(q);
            return;
        }
        // A store's "=" stands behind its address, which may hold "+=".
        const size_t close = s[0] == '[' || s.rfind("L[", 0) == 0 || s.rfind("Q[", 0) == 0 ? s.find(']') : 0;
        const size_t eq = s.find('=', close == std::string::npos ? 0 : close);
        if (eq == std::string::npos) Fail("instruction " + text);
        const std::string left = s.substr(0, eq), right = s.substr(eq + 1);
        uint32_t address = 0;
        int words = 0;
        if (left == "CJMP" && Memory(right, address, words, w)) {
            cjmp = memory[address];
            return;
        }
        if (Memory(left, address, words, w)) { // store
            if (IsIalu(right) || right == "CJMP") {
                w.words.push_back({address, Term(right)});
                return;
            }
            const Reg r = WholeReg(right, 0);
            for (int i = 0; i < words; ++i)
                w.words.push_back({address + static_cast<uint32_t>(i), Get(r.file, r.lo + i)});
            return;
        }
        if (IsIalu(left)) {
            IaluInstruction(left, right, w);
            return;
        }
        const Reg d = WholeReg(left, 0);
        const char block = d.file;
        if (Memory(right, address, words, w)) { // load
            for (int i = 0; i < words; ++i)
                w.regs.push_back({{d.file, d.lo + i}, memory[address + static_cast<uint32_t>(i)]});
            return;
        }
        if (IsIalu(right)) { // from an IALU register
            Put(w, d, Term(right));
            return;
        }
        if (right.rfind("LSHIFT", 0) == 0 || right.rfind("ASHIFT", 0) == 0) {
            const size_t by = right.find("BY");
            const Reg a = WholeReg(right.substr(6, by - 6), block);
            const std::string count = right.substr(by + 2);
            Reg c;
            size_t at = 0;
            const uint32_t n =
                ParseReg(count, at, block, c) && at == count.size() ? Get(c.file, c.lo) : Immediate(count);
            Put(w, d, right[0] == 'L' ? Lshift(Get(a.file, a.lo), n) : Ashift(Get(a.file, a.lo), n));
            return;
        }
        const bool negate =
            right.size() > 1 && right[0] == '-' && (right[1] == 'X' || right[1] == 'Y' || right[1] == 'R');
        if (right.rfind("NOTR", 0) == 0) {
            const uint32_t v = ~Get(block, WholeReg(right.substr(3), block).lo);
            Put(w, d, v);
            Alu(w, block, static_cast<int32_t>(v));
            return;
        }
        if (right.rfind("INC", 0) == 0 || right.rfind("DEC", 0) == 0 || negate) {
            const Reg a = WholeReg(right.substr(negate ? 1 : 3), block);
            if (d.Pair() && a.Pair()) { // a long word
                const uint64_t p = uint64_t{Get(a.file, a.hi)} << 32 | Get(a.file, a.lo);
                const uint64_t v = negate ? 0 - p : p + (right[0] == 'I' ? 1 : ~uint64_t{0});
                w.regs.push_back({{d.file, d.lo}, static_cast<uint32_t>(v)});
                w.regs.push_back({{d.file, d.hi}, static_cast<uint32_t>(v >> 32)});
                Alu(w, block, static_cast<double>(static_cast<int64_t>(v)));
                return;
            }
            const uint32_t v =
                negate ? 0u - Get(a.file, a.lo) : Get(a.file, a.lo) + (right[0] == 'I' ? 1u : 0u - 1u);
            Put(w, d, v);
            Alu(w, block, static_cast<int32_t>(v));
            return;
        }
        for (const char* op : {"AND", "XOR", "OR"}) {
            const size_t at = right.find(op);
            if (at == std::string::npos || at == 0) continue;
            const Reg a = WholeReg(right.substr(0, at), block);
            const Reg b = WholeReg(right.substr(at + std::char_traits<char>::length(op)), block);
            const uint32_t p = Get(a.file, a.lo), q = Get(b.file, b.lo);
            const uint32_t v = op[0] == 'A' ? p & q : op[0] == 'X' ? p ^ q : p | q;
            Put(w, d, v);
            Alu(w, block, static_cast<int32_t>(v));
            return;
        }
        if (right.rfind("MIN(", 0) == 0 && right.back() == ')') {
            const size_t comma = right.find(',');
            const Reg a = WholeReg(right.substr(4, comma - 4), block);
            const Reg b = WholeReg(right.substr(comma + 1, right.size() - comma - 2), block);
            const int32_t v =
                std::min(static_cast<int32_t>(Get(a.file, a.lo)), static_cast<int32_t>(Get(b.file, b.lo)));
            Put(w, d, static_cast<uint32_t>(v));
            Alu(w, block, v);
            return;
        }
        for (const char* op : {"FLOAT", "FIX", "RECIPS", "ABS", "PASS"}) {
            const std::string k = op;
            if (right.rfind(k, 0) != 0) continue;
            std::string operand = right.substr(k.size());
            const bool truncate = operand.size() > 3 && operand.substr(operand.size() - 3) == "(T)";
            if (truncate) operand.resize(operand.size() - 3);
            const Reg a = WholeReg(operand, block);
            if (k == "FLOAT") {
                const double v = static_cast<int32_t>(Get(a.file, a.lo));
                PutFloat(w, d, v);
                Alu(w, block, v);
            } else if (k == "FIX") {
                const double v = Value(a);
                double t = truncate ? std::trunc(v) : std::nearbyint(v);
                t = std::clamp(t, -2147483648.0, 2147483647.0);
                const int32_t i = static_cast<int32_t>(t);
                Put(w, d, static_cast<uint32_t>(i));
                Alu(w, block, i);
            } else if (k == "RECIPS") {
                const double v = Value(a);
                int e = 0;
                const double m = std::frexp(1.0 / v, &e);
                const double seed = std::ldexp(std::trunc(std::ldexp(m, recipsBits)), e - recipsBits);
                PutFloat(w, d, seed);
                Alu(w, block, seed);
            } else if (d.isFloat) {
                const double v = k == "ABS" ? std::fabs(Value(a)) : Value(a);
                PutFloat(w, d, v);
                Alu(w, block, v);
            } else {
                const uint32_t v = Get(a.file, a.lo);
                const uint32_t r = k == "ABS" && static_cast<int32_t>(v) < 0 ? 0u - v : v;
                Put(w, d, r);
                Alu(w, block, static_cast<int32_t>(r));
            }
            return;
        }
        size_t at = 0;
        Reg a;
        if (ParseReg(right, at, block, a)) {
            if (at == right.size()) { // move
                for (int i = 0; i <= d.hi - d.lo; ++i)
                    w.regs.push_back({{d.file, d.lo + i}, Get(a.file, a.lo + i)});
                return;
            }
            const char op = right[at++];
            Reg b;
            if (!ParseReg(right, at, block, b)) Fail("operand in " + text);
            const std::string option = right.substr(at);
            if (d.isFloat) {
                const double p = Value(a), q = Value(b);
                const double v = Rounded(d, op == '+' ? p + q : op == '-' ? p - q : p * q);
                if (op == '*' || !option.empty()) {
                    if (op != '*' || !option.empty()) Fail("float " + text);
                    Multiplier(w, block, v);
                } else {
                    Alu(w, block, v);
                }
                PutFloat(w, d, v);
                return;
            }
            if (d.Pair() && a.Pair() && b.Pair() && option.empty() && (op == '+' || op == '-')) {
                // A long word: the pair as one 64-bit integer.
                const uint64_t p = uint64_t{Get(a.file, a.hi)} << 32 | Get(a.file, a.lo),
                               q = uint64_t{Get(b.file, b.hi)} << 32 | Get(b.file, b.lo);
                const uint64_t v = op == '+' ? p + q : p - q;
                w.regs.push_back({{d.file, d.lo}, static_cast<uint32_t>(v)});
                w.regs.push_back({{d.file, d.hi}, static_cast<uint32_t>(v >> 32)});
                Alu(w, block, static_cast<double>(static_cast<int64_t>(v)));
                return;
            }
            const uint32_t p = Get(a.file, a.lo), q = Get(b.file, b.lo);
            uint32_t v = 0;
            if (op == '+' && option.empty())
                v = p + q;
            else if (op == '-' && option.empty())
                v = p - q;
            else if (op == '*' && option == "(I)")
                v = p * q;
            else
                Fail("integer " + text);
            Put(w, d, v);
            if (op == '*')
                Multiplier(w, block, static_cast<int32_t>(v));
            else
                Alu(w, block, static_cast<int32_t>(v));
            return;
        }
        Put(w, d, Immediate(right));
        if (d.Pair()) Fail("immediate into a pair: " + text);
    }

    // One line; the label it jumps to, or "".
    std::string Line(const std::string& raw) {
        std::string line = Trim(raw);
        if (const size_t comment = line.find(";;//"); comment != std::string::npos) line.resize(comment + 2);
        if (const size_t comment = line.find(";; //"); comment != std::string::npos) line.resize(comment + 2);
        if (line.empty() || line.back() == ':' || line.rfind("//", 0) == 0) return "";
        const std::string flat = NoBlanks(line);
        if (flat.rfind(".V_ALLIGN", 0) == 0 || flat.rfind(".C_ALLIGN", 0) == 0) return "";
        // The declaration of a constant table: its address is its symbol's.
        if (flat.back() == ';' && flat.find('=') == std::string::npos && flat.size() > 2 &&
            flat.substr(flat.size() - 2) == "];")
            return "";
        if (flat.rfind("CONST_TABELLE(", 0) == 0) return ""; // data, laid out by Run
        // The declaration of a temporary ("@ILN@2@@TempInt1;"): a block of its own.
        if (flat[0] == '@' && flat.back() == ';' && flat.find_first_of("=[;") == flat.size() - 1) return "";
        if (line.size() < 2 || line.substr(line.size() - 2) != ";;") Fail("line " + line);
        line.resize(line.size() - 2);
        std::vector<std::string> pieces;
        size_t start = 0;
        int depth = 0;
        for (size_t i = 0; i <= line.size(); ++i) {
            if (i < line.size() && (line[i] == '[' || line[i] == '(')) ++depth;
            if (i < line.size() && (line[i] == ']' || line[i] == ')')) --depth;
            if (i == line.size() || (line[i] == ';' && depth == 0)) {
                pieces.push_back(Trim(line.substr(start, i - start)));
                start = i + 1;
            }
        }
        bool conditional = false, holds = true;
        Writes w;
        std::string jump;
        for (size_t p = 0; p < pieces.size(); ++p) {
            std::string piece = pieces[p];
            if (p == 0 && piece.rfind("IF ", 0) == 0) {
                std::string condition = Trim(piece.substr(3));
                const size_t comma = condition.find(',');
                std::string rest;
                if (comma != std::string::npos)
                    rest = Trim(condition.substr(comma + 1)), condition.resize(comma);
                conditional = true;
                holds = Condition(Trim(condition));
                if (!rest.empty() && holds) Instruction(rest, w, jump);
                continue;
            }
            bool run = true;
            if (piece.rfind("DO,", 0) == 0 || piece.rfind("DO ,", 0) == 0) {
                if (!conditional) Fail("do without if: " + line);
                run = holds;
                piece = piece.substr(piece.find(',') + 1);
            } else if (piece.rfind("ELSE", 0) == 0) {
                if (!conditional) Fail("else without if: " + line);
                run = !holds;
                piece = piece.substr(piece.find(',') + 1);
            }
            if (run) Instruction(piece, w, jump);
        }
        for (const auto& [reg, v] : w.regs)
            Register(reg.first, reg.second) = v;
        for (const auto& [key, v] : w.words)
            memory[key] = v;
        for (const auto& [block, f] : w.flags)
            flags_[block] = f;
        return jump;
    }

    uint32_t x_[32] = {}, y_[32] = {}, j_[32] = {}, k_[32] = {};
    std::map<std::string, uint32_t> symbols_;
    std::map<char, Flags> flags_;
    std::vector<std::string> lines_;
    std::map<std::string, size_t> labels_;
};

} // namespace tiger_test
