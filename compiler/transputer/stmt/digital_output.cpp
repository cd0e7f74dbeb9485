// POKE, the digital output statements of blocks 1, X and Y, and the CO4 and
// VR6 counter statements: stores into the board's registers.
#include "transputer/stmt/statements.h"

#include "transputer/asm/operand_text.h"
#include "transputer/asm/stack_need.h"
#include "transputer/expr/expression.h"

#include "compile_error.h"

#include <cstdio>

namespace transputer {

namespace {

// Register numbers (byte address 7F00 + 2r on the T2, else 4r).
constexpr int kDigitalOut = 0x30, kDigitalOutX = 0x32, kDigitalOutY = 0x33;
// The address is 7F70 on the T2 and E0 elsewhere.
constexpr int kCo4Control = 0x38;
// Start and stop share register 5, at 7F0A on the T2 and hexadecimal 14 elsewhere; CVr6
// complements the value for stop.
constexpr int kVr6StartStop = 5, kVr6Clear = 1, kVr6Mode = 0xD, kVr6Latch = 9;

// Yields bare uppercase digits without prefix or padding, as the operands after ldc need them; 12
// characters hold the 8 digits of a 32-bit value and the terminator.
std::string HexDigits(unsigned value) {
    char digits[12];
    std::snprintf(digits, sizeof digits, "%X", value);
    return digits;
}

// Stores the second argument's value at the address that the first one gives; both may be run-time
// expressions.
class CPeekt : public Ctocken {
public:
    using Ctocken::Ctocken;
    std::string Generate(const std::string& statement) override {
        ParseArguments(statement);
        // The address first: its error is the one named, whichever compiler built us.
        const std::string address = CompileIntegerExpression(m_ArgumentText1, m_ProcessorCode);
        // stnl 0 writes the word below the top of the stack to the address on top, so the address
        // has to end up above the value.
        return LoadAbove(CompileIntegerExpression(m_ArgumentText2, m_ProcessorCode), address) + "\nstnl 0";
    }
};

// One output bit set (OR) or cleared (AND) by a read-modify-write of the
// block's register. A plain bit number takes a 16-bit mask; 16 is mask 0.
template <int reg, bool clear> class CBitOutput : public Ctocken {
public:
    using Ctocken::Ctocken;
    std::string Generate(const std::string& statement) override {
        ParseArguments(statement);
        std::string code;
        // A run-time bit number gets no range check here: the generated code shifts a 1 by it and,
        // for clearing, inverts the result. The 1 lies below because shl takes its count from the
        // top of the stack.
        if (m_ArgumentKind1 == 1) {
            code = LoadAbove("ldc 1\n", CompileIntegerExpression(m_ArgumentText1, m_ProcessorCode)) +
                   (clear ? "\nshl\nnot\n" : "\nshl\n");
        } else {
            const int32_t bit = ReadDecimalPrefix(m_ArgumentText1);
            if (bit < 0 || bit > 16) RaiseCompileError(6);
            const unsigned set = bit == 16 ? 0u : 1u << bit;
            // Bit 3 gives 8 for setting and FFF7 for clearing.
            code = "ldc " + HexDigits(clear && bit != 16 ? 0xFFFFu & ~set : set);
        }
        const std::string address = BoardRegisterAddress(reg, m_ProcessorCode);
        // The mask waits on the stack while the register is read and then combined with it. ldnl
        // has replaced the address by the register's content, so the address is loaded a second
        // time for the store.
        return code + "\nldc " + address + "\nldnl 0\n" + (clear ? "and" : "or") + "\nldc " + address +
               "\nstnl 0";
    }
};

// The whole output word written, or the value's bits cleared.
template <int reg, bool clear> class CWordOutput : public Ctocken {
public:
    using Ctocken::Ctocken;
    std::string Generate(const std::string& statement) override {
        ParseArguments(statement);
        const std::string address = BoardRegisterAddress(reg, m_ProcessorCode);
        const std::string code = CompileIntegerExpression(m_ArgumentText1, m_ProcessorCode);
        if (!clear) return code + "\nldc " + address + "\nstnl 0";
        // The complement keeps the bits that the value leaves at 0: value 5 on a register holding
        // 7 leaves 2.
        return code + "\nnot\nldc " + address + "\nldnl 0\nand\nldc " + address + "\nstnl 0";
    }
};

// A command word into the CO4 card's control register.
template <int command> class CCo4 : public Ctocken {
public:
    using Ctocken::Ctocken;
    std::string Generate(const std::string& statement) override {
        ParseArguments(statement);
        // Commands 0 to 2 read the same in decimal and hexadecimal, so to_string is enough; a
        // command of 10 or more would need HexDigits.
        return "ldc " + std::to_string(command) + "\nldc " +
               BoardRegisterAddress(kCo4Control, m_ProcessorCode) + "\nstnl 0\n";
    }
};

// The value (VR6_STOP its complement) into a VR6 register.
template <int reg, bool invert> class CVr6 : public Ctocken {
public:
    using Ctocken::Ctocken;
    std::string Generate(const std::string& statement) override {
        ParseArguments(statement);
        // The complement is taken before the address is pushed; stop with 1 thus writes a word
        // with every bit but bit 0 set.
        return CompileIntegerExpression(m_ArgumentText1, m_ProcessorCode) + (invert ? "\nnot" : "") +
               "\nldc " + BoardRegisterAddress(reg, m_ProcessorCode) + "\nstnl 0\n";
    }
};

} // namespace

void InstallDigitalOutputGenerators() {
    SetStatementMaker("CPeekt", &MakeStatement<CPeekt>);
    SetStatementMaker("CSetOutputt", &MakeStatement<CBitOutput<kDigitalOut, false>>);
    SetStatementMaker("CSetOutputXt", &MakeStatement<CBitOutput<kDigitalOutX, false>>);
    SetStatementMaker("CSetOutputYt", &MakeStatement<CBitOutput<kDigitalOutY, false>>);
    SetStatementMaker("CClearOutputt", &MakeStatement<CBitOutput<kDigitalOut, true>>);
    SetStatementMaker("CClearOutputXt", &MakeStatement<CBitOutput<kDigitalOutX, true>>);
    SetStatementMaker("CClearOutputYt", &MakeStatement<CBitOutput<kDigitalOutY, true>>);
    // One row per block. The suffix ends the statement name, as in CSetOutputt_wordX, whereas the
    // single-bit names above carry the X before the t.
    const struct {
        const char* suffix;
        StatementMaker write, clear;
    } blocks[] = {
        {"", &MakeStatement<CWordOutput<kDigitalOut, false>>, &MakeStatement<CWordOutput<kDigitalOut, true>>},
        {"X", &MakeStatement<CWordOutput<kDigitalOutX, false>>,
         &MakeStatement<CWordOutput<kDigitalOutX, true>>},
        {"Y", &MakeStatement<CWordOutput<kDigitalOutY, false>>,
         &MakeStatement<CWordOutput<kDigitalOutY, true>>},
    };
    for (const auto& b : blocks) {
        const std::string s = b.suffix;
        // Three names share the write maker and two the clear maker, fifteen entries over the
        // three blocks.
        SetStatementMaker("CSetOutputt_register" + s, b.write);
        SetStatementMaker("CSetOutputt_word" + s, b.write);
        SetStatementMaker("CDigOutt_word" + s, b.write);
        SetStatementMaker("CClearOutputt_register" + s, b.clear);
        SetStatementMaker("CClearOutputt_word" + s, b.clear);
    }
    SetStatementMaker("CCo4_start", &MakeStatement<CCo4<2>>);
    SetStatementMaker("CCo4_stop", &MakeStatement<CCo4<0>>);
    SetStatementMaker("CCo4_clear", &MakeStatement<CCo4<1>>);
    SetStatementMaker("CVr6_start", &MakeStatement<CVr6<kVr6StartStop, false>>);
    SetStatementMaker("CVr6_stop", &MakeStatement<CVr6<kVr6StartStop, true>>);
    SetStatementMaker("CVr6_clear", &MakeStatement<CVr6<kVr6Clear, false>>);
    SetStatementMaker("CVr6_setmode", &MakeStatement<CVr6<kVr6Mode, false>>);
    SetStatementMaker("CVr6_setlatch", &MakeStatement<CVr6<kVr6Latch, false>>);
}

} // namespace transputer
