// TigerTextMachine's decoding and running, compiled once for the test programs
// that run the compiler's text, and optimised like the code under test in the
// sanitizer trees, where the tests spend most of their time here.
#include "tiger/tests/support/text_machine.h"

#include <unordered_map>

namespace tiger_test {

// Interprets the compiler's assembler text so that tests can check what it computes. Load splits
// the program into lines, has each decoded and records the labels; Run places the constant tables
// in memory and then steps through the lines, following the label that Line returns. Within a line
// the instructions read the state as it stood before the line and queue their results in Writes,
// which Line stores at the end; calls and loads of CJMP take effect at once. Registers, flags,
// memory and symbol addresses are shared by all of these, and by nested runs.
uint32_t& TigerTextMachine::Word(const std::string& symbol, int offset) {
    return memory[Address(symbol) + static_cast<uint32_t>(offset)];
}

// A letter other than X, Y or J selects the K file. The reference goes straight to the register,
// past the queue a line's results wait in.
uint32_t& TigerTextMachine::Register(char file, int n) {
    return file == 'X' ? x_[n] : file == 'Y' ? y_[n] : file == 'J' ? j_[n] : k_[n];
}

// Gives a symbol its address on first use and the same one from then on, since Reset leaves
// symbols_ alone. The lookup is case sensitive while Load turns the program into capitals, so a
// symbol has to be asked for in capitals to meet the program's own.
uint32_t TigerTextMachine::Address(const std::string& symbol) {
    for (const char* scalar : {"@IGN@2@PAR_", "@FGN@2@FPAR_"}) {
        const std::string s = scalar;
        // A numbered scalar is an element of the matching array: "@IGN@2@PAR_3" gets the address
        // of "@IGA@2@PAR" plus 3. The suffix has to be digits to its end; otherwise the name is a
        // symbol of its own.
        if (symbol.rfind(s, 0) == 0 && symbol.size() > s.size() &&
            symbol.find_first_not_of("0123456789", s.size()) == std::string::npos)
            return Address(s[1] == 'I' ? "@IGA@2@PAR" : "@FGA@2@FPAR") +
                   static_cast<uint32_t>(std::stoul(symbol.substr(s.size())));
    }
    const auto it = symbols_.find(symbol);
    if (it != symbols_.end()) return it->second;
    // Symbols lie 0x100000 words apart, the first at 0x100000 and the second at 0x200000, so
    // offsets below that distance stay inside their own symbol and address 0 belongs to none.
    const uint32_t a = 0x100000u * static_cast<uint32_t>(symbols_.size() + 1);
    symbols_[symbol] = a;
    return a;
}

// Replaces the loaded program but keeps registers, flags and memory. An element may hold several
// lines, and its last one needs no line break.
void TigerTextMachine::Load(const std::vector<std::string>& elements) {
    lines_.clear();
    labels_.clear();
    for (const std::string& e : elements) {
        size_t start = 0;
        for (size_t end = e.find('\n'); start < e.size(); end = e.find('\n', start)) {
            if (end == std::string::npos) end = e.size();
            // The decoder compares with capitals only, while the emitters mix "jump" with "JUMP"
            // and "do" with "IF"; the line is therefore raised before it is decoded.
            lines_.push_back(Decode(Upper(e.substr(start, end - start))));
            start = end + 1;
        }
    }
    for (size_t i = 0; i < lines_.size(); ++i) {
        const std::string& t = lines_[i]->trimmed;
        // A label maps to the index of its own line; if a name occurs twice, the later line wins.
        if (!t.empty() && t.back() == ':') labels_[Trim(t.substr(0, t.size() - 1))] = i;
    }
}

// Clears the values a program works on. The loaded lines, the labels and the symbol addresses
// stay, so the same program can run again from a clean state without another Load.
void TigerTextMachine::Reset() {
    std::fill(std::begin(x_), std::end(x_), 0u);
    std::fill(std::begin(y_), std::end(y_), 0u);
    std::fill(std::begin(j_), std::end(j_), 0u);
    std::fill(std::begin(k_), std::end(k_), 0u);
    flags_.clear();
    memory.clear();
    cjmp = 0;
}

void TigerTextMachine::Run(int limit, const std::string& stop) {
    // The constant tables' words, as the image carries them: CONST_TABELLE(SYM[index], value);;
    for (const auto& line : lines_) {
        const std::string& flat = line->flat;
        if (flat.rfind("CONST_TABELLE(", 0) != 0) continue;
        const std::string inner = flat.substr(14, flat.find(')') - 14);
        const size_t open = inner.find('['), comma = inner.find(',');
        // Index and value are read as decimal, unlike the hexadecimal immediates in instructions:
        // "SYM[10],-1" puts 0xFFFFFFFF ten words after the symbol's place in the constant area.
        memory[constantArea + Address(inner.substr(0, open)) +
               static_cast<uint32_t>(std::stoul(inner.substr(open + 1)))] =
            static_cast<uint32_t>(std::stol(inner.substr(comma + 1)));
    }
    int steps = 0;
    const std::string stopLine = stop + ":";
    for (size_t pc = 0; pc < lines_.size(); ++pc) {
        // Labels, blank lines and declarations count as steps too. The limit turns a loop that
        // does not end into an error.
        if (++steps > limit) throw std::runtime_error("step limit");
        if (!stop.empty() && lines_[pc]->trimmed == stopLine) return;
        const std::string jump = Line(*lines_[pc]);
        if (jump.empty()) continue;
        const auto target = labels_.find(jump);
        if (target == labels_.end()) throw std::runtime_error("no label " + jump);
        // This is the label's own line, which has nothing to run; the loop's increment moves on to
        // the line after it.
        pc = target->second;
    }
}

void TigerTextMachine::Run(const std::vector<std::string>& elements) {
    Load(elements);
    Run();
}

// Runs another program on the same registers, flags and memory, as a routine called from the
// middle of a line may need. The outer program is moved into locals, which also keeps alive the
// decoded line the outer Run is still working on, and its position is valid again once the lines
// are put back.
void TigerTextMachine::RunNested(const std::vector<std::string>& elements, int limit) {
    auto lines = std::move(lines_);
    auto labels = std::move(labels_);
    Load(elements);
    try {
        Run(limit);
    } catch (...) {
        // The outer program is put back on an error too, so a caller that catches it still has its
        // own lines loaded.
        lines_ = std::move(lines), labels_ = std::move(labels);
        throw;
    }
    lines_ = std::move(lines), labels_ = std::move(labels);
}

// Reads a two-word float: the exponent sits in bits 23 to 30 of the high word, the sign in bit 31
// of the low word and the fraction in the 31 bits below it. For 1.5 the words are 0x3F800000 and
// 0x40000000. A zero exponent reads as 0.0 whatever the fraction.
double TigerTextMachine::Extended(uint32_t high, uint32_t low) {
    const int biased = static_cast<int>((high >> 23) & 0xFF);
    if (biased == 0) return 0.0;
    if (biased == 0xFF) // an infinity, or a NaN with any fraction
        return low & 0x7FFFFFFF ? std::nan("") : low >> 31 ? -HUGE_VAL : HUGE_VAL;
    const double magnitude = std::ldexp(1.0 + std::ldexp(double(low & 0x7FFFFFFF), -31), biased - 127);
    return low >> 31 ? -magnitude : magnitude;
}

std::pair<uint32_t, uint32_t> TigerTextMachine::PackExtended(double v) {
    if (v == 0.0 || !std::isfinite(v)) return {0, std::signbit(v) ? 0x80000000u : 0};
    int e = 0;
    // frexp gives a mantissa from 0.5 up to 1, so doubling it and taking off 1 leaves the fraction
    // behind the implied leading one, and the exponent drops by one. For 3.0 it gives 0.75 and 2:
    // fraction 0x40000000, biased exponent 128.
    const double m = std::frexp(std::fabs(v), &e); // [0.5, 1)
    double fraction = std::nearbyint(std::ldexp(m * 2.0 - 1.0, 31));
    // Rounding can reach 2^31, which would run into the sign bit; the carry goes to the exponent
    // instead.
    if (fraction >= std::ldexp(1.0, 31)) fraction = 0, ++e;
    // The lower bound of 1 keeps a tiny nonzero value away from exponent 0, which Extended reads
    // as zero.
    const int biased = std::clamp(e - 1 + 127, 1, 255);
    return {static_cast<uint32_t>(biased) << 23,
            static_cast<uint32_t>(fraction) | (v < 0 ? 0x80000000u : 0u)};
}

std::string TigerTextMachine::Upper(std::string s) {
    // toupper is undefined for negative values, which a plain char may hold, hence the detour over
    // unsigned char.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string TigerTextMachine::Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

std::string TigerTextMachine::NoBlanks(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

// Reads an optional F, an optional file letter, R and a number or a high:low range, starting at
// `at`. A name without a letter belongs to `block`; with block 0 the letter is required. Text that
// is no register returns false and leaves `at` alone, so callers can try another form, while a
// register with a bad number ends in Fail. On "FXR3:2*FXR5:4" the result is X, high 3, low 2, with
// `at` on the star.
bool TigerTextMachine::ParseReg(const std::string& s, size_t& at, char block, Reg& r) {
    size_t i = at;
    r = Reg{};
    if (i < s.size() && s[i] == 'F') r.isFloat = true, ++i;
    char file = block;
    if (i < s.size() && (s[i] == 'X' || s[i] == 'Y')) file = s[i++];
    // The digit after the R keeps words such as RECIPS from being taken for a register.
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
    // One register, two neighbours or an aligned group of four are accepted: 3:0 and 7:4 pass, 5:2
    // does not.
    if (n > 31 || (n != m && n != m + 1 && !(n == m + 3 && m % 4 == 0))) Fail("register " + s);
    r.file = file, r.lo = m, r.hi = n;
    at = i;
    return true;
}

// For places where nothing but a register may stand: text left over behind it is an error, as in
// "XR1+R2".
TigerTextMachine::Reg TigerTextMachine::WholeReg(const std::string& s, char block) {
    size_t at = 0;
    Reg r;
    if (!ParseReg(s, at, block, r) || at != s.size()) Fail("not a register: " + s);
    return r;
}

// Numbers in instructions are hexadecimal without a prefix: "0C" is 12, and "-0DF" is minus 223,
// kept as 0xFFFFFF21. Digits beyond 32 bits are cut off at the top.
uint32_t TigerTextMachine::Immediate(const std::string& s) {
    const bool negative = !s.empty() && s[0] == '-';
    const std::string digits = negative ? s.substr(1) : s;
    if (digits.empty() || digits.find_first_not_of("0123456789ABCDEF") != std::string::npos)
        Fail("immediate " + s);
    const uint32_t v = static_cast<uint32_t>(std::stoull(digits, nullptr, 16));
    return negative ? 0u - v : v;
}

// Adds and subtracts terms from left to right, wrapping at 32 bits. A sign directly behind another
// sign belongs to the number, so "J4+-0C-K2" splits into J4, -0C and K2 and gives J4 - 12 - K2.
uint32_t TigerTextMachine::Sum(const std::string& t) {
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

// The registers are tried before the numbers; J and K are not hexadecimal digits, so the two
// cannot be confused. J31 and K31 get no special treatment: they read as zero after Reset for as
// long as no line writes them.
uint32_t TigerTextMachine::Term(const std::string& t) {
    if (t == "CJMP") return cjmp;
    if (t.size() > 1 && (t[0] == 'J' || t[0] == 'K') && std::isdigit(static_cast<unsigned char>(t[1])))
        return Register(t[0], std::stoi(t.substr(1)));
    if (!t.empty() && t[0] == '@') return Address(t);
    return Immediate(t);
}

// Recognises an address operand and works out its first address and its width: one word, two for
// "L[" and four for "Q[". A false result means the text is something else and has queued nothing.
// A match may queue a register update, so each operand must be matched just once.
bool TigerTextMachine::Memory(const std::string& s, uint32_t& address, int& words, Writes& w) {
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
        // The access uses the register's old value and the step arrives at the end of the line:
        // "Q[J16+=4]" with J16 at 0x100 covers 0x100 to 0x103 and leaves 0x104.
        w.regs.push_back({{r[0], std::stoi(r.substr(1))}, address + Term(inner.substr(modify + 2))});
        return true;
    }
    const size_t plus = inner.find('+');
    address =
        plus == std::string::npos ? Term(inner) : Term(inner.substr(0, plus)) + Term(inner.substr(plus + 1));
    return true;
}

uint32_t TigerTextMachine::Get(char file, int n) const {
    return file == 'X' ? x_[n] : file == 'Y' ? y_[n] : file == 'J' ? j_[n] : k_[n];
}

// A pair holds the two-word format that Extended reads, a single register the bits of an ordinary
// 32-bit float.
double TigerTextMachine::Value(const Reg& r) const {
    if (r.Pair()) return Extended(Get(r.file, r.hi), Get(r.file, r.lo));
    return std::bit_cast<float>(Get(r.file, r.lo));
}

void TigerTextMachine::PutFloat(Writes& w, const Reg& r, double v) {
    if (r.Pair()) {
        const auto [high, low] = PackExtended(v);
        w.regs.push_back({{r.file, r.hi}, high});
        w.regs.push_back({{r.file, r.lo}, low});
    } else {
        Put(w, r, std::bit_cast<uint32_t>(static_cast<float>(v)));
    }
}

// Returns the line's pending flags of a block, copied from the current ones on first use. The copy
// matters because an instruction sets just one group: an addition must leave the multiplier's
// flags as they were, and two instructions on one line must both land in the same set.
TigerTextMachine::Flags& TigerTextMachine::Of(Writes& w, char block) const {
    const auto it = w.flags.find(block);
    if (it != w.flags.end()) return it->second;
    const auto now = flags_.find(block);
    return w.flags[block] = now == flags_.end() ? Flags{} : now->second;
}

// A double serves integer results too: 32-bit values fit exactly, and for 64-bit ones just the
// sign and the test for zero are used, which rounding does not change. A NaN leaves both flags
// clear.
void TigerTextMachine::Alu(Writes& w, char block, double v) const {
    Flags& f = Of(w, block);
    f.az = v == 0, f.an = v < 0;
}

void TigerTextMachine::Multiplier(Writes& w, char block, double v) const {
    Flags& f = Of(w, block);
    f.mz = v == 0, f.mn = v < 0;
}

// Brings a result to the precision of its destination before the flags are taken from it, so they
// describe the stored value. A product of 1e-60 becomes zero in a single register and has to set
// the zero flag.
double TigerTextMachine::Rounded(const Reg& r, double v) {
    if (r.Pair()) {
        const auto [high, low] = PackExtended(v);
        return Extended(high, low);
    }
    return static_cast<float>(v);
}

// Evaluates a condition on the flags that earlier lines left, so a compare on the same line has no
// effect on it. A leading N inverts the outcome: with K16 at 5, "COMP(K16,0C)" sets the negative
// flag and a later NKLE is false. A block without flags yet counts as all clear.
bool TigerTextMachine::Condition(const std::string& c) const {
    std::string t = c;
    bool negate = false;
    if (t.size() > 3 && t[0] == 'N') negate = true, t = t.substr(1);
    const bool ialu = t.size() == 3 && (t[0] == 'J' || t[0] == 'K');
    if (!ialu && (t.size() != 4 || (t[0] != 'X' && t[0] != 'Y'))) Fail("condition " + c);
    const auto it = flags_.find(t[0]);
    const Flags f = it == flags_.end() ? Flags{} : it->second;
    // The J and K conditions name no unit; the added A lets KLE share the ALE branch of the
    // compute blocks.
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

bool TigerTextMachine::IsIalu(const std::string& t) {
    return t.size() > 1 && (t[0] == 'J' || t[0] == 'K') &&
           t.find_first_not_of("0123456789", 1) == std::string::npos;
}

// The low six bits of the count are a signed number from -32 to 31, negative meaning right: a
// count of -3 becomes 61, then -3 again, and shifts right by three. A shift of 32 places is
// undefined in C++, so that case gives zero directly.
uint32_t TigerTextMachine::Lshift(uint32_t v, uint32_t count) {
    const int n = static_cast<int>(count & 63u);
    const int by = n >= 32 ? n - 64 : n;
    if (by >= 0) return v << by;
    return by == -32 ? 0u : v >> -by;
}

uint32_t TigerTextMachine::Ashift(uint32_t v, uint32_t count) {
    const int n = static_cast<int>(count & 63u);
    const int by = n >= 32 ? n - 64 : n;
    if (by >= 0) return v << by;
    // Thirty-one places already fill the word with its sign, so -32 can share that result.
    return static_cast<uint32_t>(static_cast<int32_t>(v) >> std::min(-by, 31));
}

// Queues one result for a J or K register. NOT, MIN and the two-operand forms also set the flags
// of that file; loads, transfers from a compute register and plain copies leave them alone.
void TigerTextMachine::IaluInstruction(const std::string& left, const std::string& right, Writes& w) {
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
            // The search starts at 1 so that a leading minus stays with its number, and the
            // leftmost operator wins. That also separates XOR from OR, since the OR inside XOR is
            // found one place later.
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
            // Sum takes the whole right side, so three or more terms and negative offsets such as
            // "K5+-4" work here; the logical operators take exactly two operands.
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

// Carries out one instruction, given without blanks in `s`; `text` serves the error messages.
// Forms are told apart by prefix first, then by what stands left of the equals sign, and the order
// of the tests matters because later ones accept broader text. Results go to `w`, and a jump just
// reports its label, so the rest of the line still takes effect before control moves.
void TigerTextMachine::Instruction(const std::string& text, const std::string& s, Writes& w,
                                   std::string& jump) {
    if (s.empty() || s == "NOP") return;
    if (s.rfind("JUMP", 0) == 0) {
        jump = s.substr(4, s.find('(') - 4);
        return;
    }
    if (s.rfind("CALL", 0) == 0) {
        const auto routine = routines.find(s.substr(4, s.find('(') - 4));
        if (routine == routines.end()) Fail("no routine for " + text);
        // The routine works on the machine at once and sees the registers as they were before this
        // line; results queued by the same line are stored after it and can overwrite its own.
        // CJMP is replaced afterwards, so a caller that needs its old value must have saved it.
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
        // The comparison is made directly, not through the sign of a difference, which would
        // overflow for operands far apart such as 0x80000000 and 1.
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
        // With a NaN the less, less-or-equal and equal conditions are all false and their N forms
        // true.
        f.az = p == q;
        f.an = p < q;
        return;
    }
    if (s.rfind("XCOMP(", 0) == 0 || s.rfind("YCOMP(", 0) == 0) {
        const char block = s[0];
        const size_t comma = s.find(','), close = s.find(')');
        const Reg a = WholeReg(s.substr(6, comma - 6), block);
        const Reg b = WholeReg(s.substr(comma + 1, close - comma - 1), block);
        // The option decides the order of large values: 0xFFFFFFFF against 1 is less when signed
        // and greater with (U).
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
        // CJMP is set immediately instead of being queued, so a later instruction on the same line
        // already reads the loaded value.
        cjmp = memory[address];
        return;
    }
    // An IALU pair ("K15:14"), as the routines' frames save and restore them.
    const auto ialuPair = [](const std::string& t) {
        const size_t colon = t.find(':');
        return colon != std::string::npos && IsIalu(t.substr(0, colon)) && IsIalu(t[0] + t.substr(colon + 1));
    };
    const auto pairLow = [](const std::string& t) { return t[0] + t.substr(t.find(':') + 1); };
    if (ialuPair(left) && Memory(right, address, words, w)) {
        const std::string low = pairLow(left);
        const int n = std::stoi(low.substr(1));
        // The lower register belongs to the lower address: "K15:14" takes K14 from the first word
        // and K15 from the next. The store of a pair further down mirrors this.
        for (int i = 0; i < 2; ++i)
            w.regs.push_back({{low[0], n + i}, memory[address + static_cast<uint32_t>(i)]});
        return;
    }
    if (Memory(left, address, words, w)) { // store
        if (ialuPair(right)) {
            const std::string low = pairLow(right);
            const int n = std::stoi(low.substr(1));
            for (int i = 0; i < 2; ++i)
                w.words.push_back({address + static_cast<uint32_t>(i), Term(low[0] + std::to_string(n + i))});
            return;
        }
        if (IsIalu(right) || right == "CJMP") {
            w.words.push_back({address, Term(right)});
            return;
        }
        const Reg r = WholeReg(right, 0);
        // The number of words comes from the L or Q of the address, and the lowest register goes
        // to the lowest address: "Q[K5+=4]=XR11:8" writes XR8 first and XR11 last. The values are
        // those from before the line.
        for (int i = 0; i < words; ++i)
            w.words.push_back({address + static_cast<uint32_t>(i), Get(r.file, r.lo + i)});
        return;
    }
    if (IsIalu(left)) {
        IaluInstruction(left, right, w);
        return;
    }
    const Reg d = WholeReg(left, 0);
    // Source registers written without a letter belong to the destination's file, and the flags go
    // to that block as well.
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
        // The count is a register or a hexadecimal number, so "BY 14" shifts by 20 places. Shifts
        // leave the flags unchanged.
        const uint32_t n =
            ParseReg(count, at, block, c) && at == count.size() ? Get(c.file, c.lo) : Immediate(count);
        Put(w, d, right[0] == 'L' ? Lshift(Get(a.file, a.lo), n) : Ashift(Get(a.file, a.lo), n));
        return;
    }
    // A minus before a register is a negation; before digits it belongs to an immediate, which is
    // handled at the very end.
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
            // Both words count as one 64-bit number, so a borrow crosses them: DEC on high 1, low
            // 0 gives high 0, low 0xFFFFFFFF. Adding all ones is the subtraction of 1.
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
    // XOR has to be tried before OR, which would otherwise be found inside it and leave "R1X" as
    // the first operand.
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
            // By default halves round to the even neighbour, so 2.5 becomes 2; with (T) the
            // fraction is dropped and -2.7 becomes -2.
            double t = truncate ? std::trunc(v) : std::nearbyint(v);
            // Values outside the 32-bit range stick at its ends, 3e9 at 2147483647; casting them
            // unclamped would be undefined.
            t = std::clamp(t, -2147483648.0, 2147483647.0);
            const int32_t i = static_cast<int32_t>(t);
            Put(w, d, static_cast<uint32_t>(i));
            Alu(w, block, i);
        } else if (k == "RECIPS") {
            const double v = Value(a);
            int e = 0;
            const double m = std::frexp(1.0 / v, &e);
            // Models an approximate reciprocal by cutting the mantissa to recipsBits bits. With 8
            // bits, 1/3 has the mantissa 0.667, which becomes 170/256 and gives 0.33203125. The
            // program under test has to refine this seed itself to get a precise quotient.
            const double seed = std::ldexp(std::trunc(std::ldexp(m, recipsBits)), e - recipsBits);
            PutFloat(w, d, seed);
            Alu(w, block, seed);
        } else if (d.isFloat) {
            const double v = k == "ABS" ? std::fabs(Value(a)) : Value(a);
            PutFloat(w, d, v);
            Alu(w, block, v);
        } else {
            const uint32_t v = Get(a.file, a.lo);
            // The F of the destination chose between the float branch and this integer one. ABS of
            // 0x80000000 wraps to itself and so still sets the negative flag.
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
            // A plain copy moves as many registers as the destination names and sets no flags;
            // that is the difference from PASS.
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
            // Rounded comes before the flags for the reason given there. Sums set the ALU flags
            // and products the multiplier's, so conditions such as XALT and XMLT can test
            // different results.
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
            // The carry passes into the high word: 0xFFFFFFFF plus 1 gives high 1, low 0. All
            // three operands must be pairs; otherwise the 32-bit path below is taken.
            const uint64_t v = op == '+' ? p + q : p - q;
            w.regs.push_back({{d.file, d.lo}, static_cast<uint32_t>(v)});
            w.regs.push_back({{d.file, d.hi}, static_cast<uint32_t>(v >> 32)});
            Alu(w, block, static_cast<double>(static_cast<int64_t>(v)));
            return;
        }
        const uint32_t p = Get(a.file, a.lo), q = Get(b.file, b.lo);
        uint32_t v = 0;
        // An integer product needs the (I) option and keeps the low 32 bits; sums take no option.
        // Other combinations are refused, not approximated.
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
    // The last form left is a number, so text that no test above recognised is reported here as a
    // bad immediate. Loading a number sets no flags.
    Put(w, d, Immediate(right));
    if (d.Pair()) Fail("immediate into a pair: " + text);
}

std::shared_ptr<const TigerTextMachine::Meaning> TigerTextMachine::Decode(const std::string& raw) {
    // The random tests run thousands of programs made of the same few hundred
    // lines, and taking a line apart cost most of their time (a sanitizer's
    // most of all): what a line says depends on its text alone, so each
    // thread keeps it.
    static thread_local std::unordered_map<std::string, std::shared_ptr<const Meaning>> kept;
    // Bounds the memory of a long run. Lines of a loaded program survive the clearing, because
    // each program holds its own shared pointers to them.
    if (kept.size() > 100000) kept.clear();
    std::shared_ptr<const Meaning>& slot = kept[raw];
    if (!slot) slot = DecodeText(raw);
    return slot;
}

// Takes a line apart without looking at the machine, which is what allows Decode to share the
// result between programs. The trimmed and blank-free forms are filled in even for lines that do
// not run, since Load finds labels in one and Run finds table data in the other.
std::shared_ptr<const TigerTextMachine::Meaning> TigerTextMachine::DecodeText(const std::string& raw) {
    auto meaning = std::make_shared<Meaning>();
    meaning->trimmed = Trim(raw);
    meaning->flat = NoBlanks(raw);
    std::string line = meaning->trimmed;
    // The cut falls behind the two semicolons, which the check for a complete line further down
    // still needs.
    if (const size_t comment = line.find(";;//"); comment != std::string::npos) line.resize(comment + 2);
    if (const size_t comment = line.find(";; //"); comment != std::string::npos) line.resize(comment + 2);
    if (line.empty() || line.back() == ':' || line.rfind("//", 0) == 0) return meaning;
    const std::string flat = NoBlanks(line);
    if (flat.rfind(".V_ALLIGN", 0) == 0 || flat.rfind(".C_ALLIGN", 0) == 0) return meaning;
    // The declaration of a constant table: its address is its symbol's.
    if (flat.back() == ';' && flat.find('=') == std::string::npos && flat.size() > 2 &&
        flat.substr(flat.size() - 2) == "];")
        return meaning;
    if (flat.rfind("CONST_TABELLE(", 0) == 0) return meaning; // data, laid out by Run
    // The declaration of a temporary ("@ILN@2@@TempInt1;"): a block of its own.
    if (flat[0] == '@' && flat.back() == ';' && flat.find_first_of("=[;") == flat.size() - 1) return meaning;
    meaning->runs = true;
    // What is wrong with a line or a piece shows only when the run reaches it.
    if (line.size() < 2 || line.substr(line.size() - 2) != ";;") {
        meaning->fail = "line " + line;
        return meaning;
    }
    line.resize(line.size() - 2);
    std::vector<std::string> pieces;
    size_t start = 0;
    int depth = 0;
    for (size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && (line[i] == '[' || line[i] == '(')) ++depth;
        if (i < line.size() && (line[i] == ']' || line[i] == ')')) --depth;
        // Semicolons separate the instructions of a line unless they stand inside brackets; the
        // extra round at the end of the text delivers the last piece.
        if (i == line.size() || (line[i] == ';' && depth == 0)) {
            pieces.push_back(Trim(line.substr(start, i - start)));
            start = i + 1;
        }
    }
    bool conditional = false;
    for (size_t p = 0; p < pieces.size(); ++p) {
        std::string piece = pieces[p];
        Piece& x = meaning->pieces.emplace_back();
        if (p == 0 && piece.rfind("IF ", 0) == 0) {
            std::string condition = Trim(piece.substr(3));
            const size_t comma = condition.find(',');
            std::string rest;
            // What follows the comma is the instruction the condition guards. In "IF
            // NKLE;DO,[J31+J17]=K16" there is no comma in the first piece, so it carries just the
            // condition and the DO piece holds the work.
            if (comma != std::string::npos) rest = Trim(condition.substr(comma + 1)), condition.resize(comma);
            conditional = true;
            x.mode = Piece::Mode::If;
            x.condition = Trim(condition);
            x.text = rest;
            x.flat = NoBlanks(rest);
            continue;
        }
        if (piece.rfind("DO,", 0) == 0 || piece.rfind("DO ,", 0) == 0) {
            if (!conditional) x.fail = "do without if: " + line;
            x.mode = Piece::Mode::Do;
            // The prefix is dropped up to its comma, so the instruction that remains looks like an
            // unconditional one.
            piece = piece.substr(piece.find(',') + 1);
        } else if (piece.rfind("ELSE", 0) == 0) {
            if (!conditional) x.fail = "else without if: " + line;
            x.mode = Piece::Mode::Else;
            piece = piece.substr(piece.find(',') + 1);
        }
        x.text = piece;
        x.flat = NoBlanks(piece);
    }
    return meaning;
}

// Runs one decoded line and returns the label to jump to, or an empty string to go on. The IF
// piece is the first one, so its outcome is known before the DO and ELSE pieces ask for it.
std::string TigerTextMachine::Line(const Meaning& meaning) {
    if (!meaning.runs) return "";
    if (!meaning.fail.empty()) Fail(meaning.fail);
    bool holds = true;
    Writes w;
    std::string jump;
    for (const Piece& x : meaning.pieces) {
        if (!x.fail.empty()) Fail(x.fail);
        switch (x.mode) {
        case Piece::Mode::If:
            holds = Condition(x.condition);
            if (!x.text.empty() && holds) Instruction(x.text, x.flat, w, jump);
            break;
        case Piece::Mode::Do:
            if (holds) Instruction(x.text, x.flat, w, jump);
            break;
        case Piece::Mode::Else:
            if (!holds) Instruction(x.text, x.flat, w, jump);
            break;
        case Piece::Mode::Always:
            Instruction(x.text, x.flat, w, jump);
            break;
        }
    }
    // Storing after the last piece is what makes the instructions of a line parallel:
    // "J4=J5;J5=J4" exchanges the two registers. If two results go to the same place, the later
    // one stays.
    for (const auto& [reg, v] : w.regs)
        Register(reg.first, reg.second) = v;
    for (const auto& [key, v] : w.words)
        memory[key] = v;
    for (const auto& [block, f] : w.flags)
        flags_[block] = f;
    return jump;
}

} // namespace tiger_test
