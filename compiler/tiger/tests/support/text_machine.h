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
#include <memory>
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

    uint32_t& Word(const std::string& symbol, int offset = 0);
    uint32_t& Register(char file, int n);
    // The address of a symbol: a block of its own, or its place in the
    // parameter array.
    uint32_t Address(const std::string& symbol);

    // `symbol` at `address` instead of a block of its own.
    void Place(const std::string& symbol, uint32_t address) { symbols_[symbol] = address; }

    TigerTextMachine() = default;
    // A machine for the lines of `elements` (an element may hold several).
    explicit TigerTextMachine(const std::vector<std::string>& elements) { Load(elements); }

    void Load(const std::vector<std::string>& elements);
    // Registers, flags and memory cleared; the loaded lines kept.
    void Reset();
    // Runs the loaded lines from the first up to the label `stop` or the end;
    // at most `limit` lines.
    void Run(int limit = 100000, const std::string& stop = "");
    void Run(const std::vector<std::string>& elements);
    // Runs `elements` (a routine's code) to their end on these registers and
    // this memory, then goes back to the loaded lines.
    void RunNested(const std::vector<std::string>& elements, int limit = 100000);

    // The value of an extended-float pair: the high word holds the biased
    // exponent in bits 30:23, the low word the sign and 31 fraction bits.
    static double Extended(uint32_t high, uint32_t low);
    // The words of an extended float, rounded to nearest on 32 significant bits.
    static std::pair<uint32_t, uint32_t> PackExtended(double v);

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

    static std::string Upper(std::string s);
    static std::string Trim(const std::string& s);
    static std::string NoBlanks(const std::string& s);
    [[noreturn]] static void Fail(const std::string& what) { throw std::runtime_error("machine: " + what); }

    // "[XY]R<n>[:<m>]" or "R<n>[:<m>]" after an optional F at `at`; moves `at`.
    static bool ParseReg(const std::string& s, size_t& at, char block, Reg& r);
    static Reg WholeReg(const std::string& s, char block);
    static uint32_t Immediate(const std::string& s);
    // Terms joined by "+" and "-" ("K16+@SYM+1", "J3+-1").
    uint32_t Sum(const std::string& t);
    // A term of an address: an IALU register, a symbol or an immediate.
    uint32_t Term(const std::string& t);
    // Address and word count of a memory operand "[J31 + SYM]", "[K2 + K1]",
    // "L[...]", "Q[...]"; "[J3 += 1]" reads J3 and then adds to it in `w`.
    bool Memory(const std::string& s, uint32_t& address, int& words, Writes& w);

    uint32_t Get(char file, int n) const;
    double Value(const Reg& r) const;
    static void Put(Writes& w, const Reg& r, uint32_t v) { w.regs.push_back({{r.file, r.lo}, v}); }
    static void PutFloat(Writes& w, const Reg& r, double v);
    // The flags of `block` as this line leaves them so far.
    Flags& Of(Writes& w, char block) const;
    void Alu(Writes& w, char block, double v) const;
    void Multiplier(Writes& w, char block, double v) const;
    static double Rounded(const Reg& r, double v);

    bool Condition(const std::string& c) const;

    static bool IsIalu(const std::string& t);

public:
    // LSHIFT of a 32-bit word: the count's low six bits as a signed number,
    // to the left when positive, to the right when negative.
    static uint32_t Lshift(uint32_t v, uint32_t count);
    // ASHIFT: the same count, the sign copied in from the left.
    static uint32_t Ashift(uint32_t v, uint32_t count);

private:
    // "J1 = J2 + 3", "K2 = K29 + @SYM", "J2 = [K1 + 3]", "K2 = K3 AND K4", "J1 = 5".
    void IaluInstruction(const std::string& left, const std::string& right, Writes& w);

    // One instruction (no condition prefix), `s` its text without blanks, into
    // `w`; a jump's label into `jump`.
    void Instruction(const std::string& text, const std::string& s, Writes& w, std::string& jump);

    // A piece of a line: an instruction, the condition of an IF with the
    // instruction that follows it, or what runs when the condition holds
    // (DO) or not (ELSE).
    struct Piece {
        enum class Mode { Always, If, Do, Else };
        Mode mode = Mode::Always;
        std::string condition;
        std::string text, flat; // the instruction as written and without blanks
        std::string fail;
    };
    // What a line says: nothing to run (a label, a comment, data), or its pieces.
    struct Meaning {
        std::string trimmed, flat;
        bool runs = false;
        std::string fail;
        std::vector<Piece> pieces;
    };
    static std::shared_ptr<const Meaning> Decode(const std::string& line);
    static std::shared_ptr<const Meaning> DecodeText(const std::string& line);

    // One line; the label it jumps to, or "".
    std::string Line(const Meaning& meaning);

    uint32_t x_[32] = {}, y_[32] = {}, j_[32] = {}, k_[32] = {};
    std::map<std::string, uint32_t> symbols_;
    std::map<char, Flags> flags_;
    std::vector<std::shared_ptr<const Meaning>> lines_;
    std::map<std::string, size_t> labels_;
};

} // namespace tiger_test
