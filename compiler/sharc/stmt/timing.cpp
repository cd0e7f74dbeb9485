// SLEEP (a counted loop), NOPS (a delay of n cycles known at compile time) and NOP.
#include "sharc/stmt/stmt_common.h"

namespace {

// For a delay the loaded value does not matter, only the time the access takes; the register is
// just a place to put it.
std::string Read(const std::string& reg, const std::string& address) {
    return reg + " = DM( " + address + " );\n";
}

// NOPS on the 21160: reads of the six slow device addresses for n 4..20.
bool StraightLine21160(int n, const std::string& reg, std::string& text) {
    const ChipAddresses_adsp& hw = HardwareAddresses_adsp(21160);
    const std::string* reads[] = {&hw.DelayRead1, &hw.DelayRead2, &hw.DelayRead3,
                                  &hw.DelayRead4, &hw.DelayRead5, &hw.DelayRead6};
    // Returning false leaves the text untouched, and the caller then falls back to DelayLoop.
    if (n < 4 || n > 20) return false;
    const int even = n & ~1;
    if (even <= 14) {
        // DelayRead1 serves 4 cycles, DelayRead2 serves 6, up to DelayRead6 for 14. For n = 9,
        // even is 8, the index is 2 and DelayRead3 is read.
        text += Read(reg, *reads[even / 2 - 2]);
    } else if (even == 16) {
        // Longer delays add up two reads: 16 is 8 + 8, 18 is 10 + 8 and 20 is 10 + 10.
        text += Read(reg, hw.DelayRead3) + Read(reg, hw.DelayRead3);
    } else if (even == 18) {
        text += Read(reg, hw.DelayRead4) + Read(reg, hw.DelayRead3);
    } else {
        text += Read(reg, hw.DelayRead4) + Read(reg, hw.DelayRead4);
    }
    // The odd cycle that the rounding took off is put back, so 9 becomes one read and one nop.
    if (n & 1) text += "nop;\n";
    return true;
}

// Used for any processor type other than 21160. A JUMPR(PC,1) counts as 3 cycles, so 5 is one jump
// and two nops, and 9 is three jumps; counts such as 7 and 8 go to the loop.
bool StraightLine21062(int n, std::string& text) {
    switch (n) {
    case 4:
        text = "JUMPR(PC,1);\nnop;\n";
        return true;
    case 5:
        text = "JUMPR(PC,1);\nnop;\nnop;\n";
        return true;
    case 6:
        text = "JUMPR(PC,1);\nJUMPR(PC,1);\n";
        return true;
    case 9:
        text = "JUMPR(PC,1);\nJUMPR(PC,1);\nJUMPR(PC,1);\n";
        return true;
    default:
        return false;
    }
}

std::string DelayLoop(int n) {
    const int q = n / 4;
    // Division truncates toward zero: -5 gives q = -1 and remainder -1, hence error 1, while -4
    // gives remainder 0 and ends at error 6.
    const int remainder = n - 4 * q;
    // A negative count fits no loop form; 0 or a negative multiple of 4 would
    // give a loop counter below 1, which never reaches 0.
    if (remainder < 0) RaiseCompileError(1);
    if (q < 1) RaiseCompileError(6);
    // A remainder of 3 is rounded up to one more pass instead of three nops: 7 gives q = 1 and
    // count 2, the same as 8. For 10 the count is 2 with two nops.
    const int count = remainder == 3 ? q + 1 : q;
    const std::string a = AllocRRegister_adsp(1);
    const std::string b = AllocRRegister_adsp(1);
    const std::string loop = NewInternalJumpLabel();
    std::string text = a + " = " + FormatIntegerConstant_adsp(std::to_string(count)) + ";\n";
    if (remainder == 1)
        text += "nop;\n";
    else if (remainder == 2)
        text += "nop;\nnop;\n";
    text += b + " = " + a + ";\n";
    text += loop + " : ;\n";
    text += b + " = " + b + " - 1;\n";
    // Tests the flags of the subtraction just above, so no instruction that changes them may be
    // placed in between.
    text += "IF NE JUMP (PC, " + loop + ");\n";
    FreeRegister_adsp(a);
    FreeRegister_adsp(b);
    return text;
}

} // namespace

std::string CSLEEP_adsp::Generate(std::string line) {
    if (ParseArguments(line) != 1) RaiseCompileError(1);
    const std::string& count = Argument(1);
    const bool constant = ArgumentKind(1) == 0;
    if (constant && ParseNumberLiteral(count) <= 0) RaiseCompileError(6);
    // A negated constant such as -5 may arrive as an expression rather than a literal, so it is
    // recognised by its text and refused with the same error.
    if (!constant && count[0] == '-' && IsNumericConstant(count.substr(1))) RaiseCompileError(6);
    const std::string a = AllocRRegister_adsp(1);
    const std::string b = AllocRRegister_adsp(1);
    std::string text = CompileIntegerExpression_adsp(count, a, m_ProcessorType);
    // The 21160 runs twice as many passes for the same count: 100 becomes 200.
    if (m_ProcessorType == 21160) text += a + " = LSHIFT " + a + " BY 1;\n";
    const std::string loop = NewInternalJumpLabel();
    text += b + " = 0 ;\n";
    text += loop + " : ;\n";
    // The count is lowered before it is tested, so the body runs at least once; a count of 3 goes
    // 2, 1, 0 and makes three passes.
    text += a + " = " + a + " - 1;\n";
    // A count known only at run time may be 0 or negative: the loop then
    // ends after one pass instead of running through the whole 32-bit range.
    text += std::string(constant ? "IF NE" : "IF GT") + " JUMP (PC, " + loop + ");\n";
    FreeRegister_adsp(a);
    FreeRegister_adsp(b);
    return text;
}

// Tries the shortest form first: fixed text for 1 to 3, then the straight-line form of the
// processor, and the counted loop for what is left, including 0 and negative counts, which
// DelayLoop refuses.
std::string CSLEEPEX_adsp::Generate(std::string line) {
    if (ParseArguments(line) != 1) RaiseCompileError(1);
    if (ArgumentKind(1) != 0) RaiseCompileError(8);
    const int n = ParseNumberLiteral(Argument(1));
    if (n == 1) return "nop;\n";
    if (n == 2) return "nop;\nnop;\n";
    if (n == 3) return "JUMPR(PC,1);\n";
    std::string text;
    if (m_ProcessorType == 21160) {
        const std::string reg = AllocRRegister_adsp(1);
        const bool fits = StraightLine21160(n, reg, text);
        // Freed before the result is looked at, so the register is given back on both paths and
        // DelayLoop can allocate its own pair.
        FreeRegister_adsp(reg);
        if (fits) return text;
    } else if (StraightLine21062(n, text)) {
        return text;
    }
    return DelayLoop(n);
}

std::string CNOP_adsp::Generate(std::string) {
    return "nop;\n";
}
