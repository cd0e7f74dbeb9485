// END, EXIT, START_PROCESS, STOP_PROCESS, RESET_EVENT, ACTIVATE_PC, the event
// end label and the critical sections.
#include "sharc/stmt/stmt_common.h"

#include "build_settings.h"

namespace {

// Clears the USTAT2 bit of process n (1..16); other numbers have none.
std::string ClearProcessBit(int processNumber) {
    if (processNumber < 1 || processNumber > 16) return {};
    // Process 1 has bit 0. For process 5 the shift gives 1 << 4, written as hex 10.
    return "BIT CLR USTAT2 " + port::HexDigits(1u << (processNumber - 1)) + ";\n";
}

// Tells by the first letter whether a register can go to memory directly in the save and restore
// code of START_PROCESS. An empty name gives false.
bool IsDataRegister(const std::string& reg) {
    return !reg.empty() && (reg[0] == 'R' || reg[0] == 'F');
}

} // namespace

std::string CEnd_adsp::Generate(std::string line) {
    if (g_BuildingLibrary) RaiseCompileError(95);
    // END is accepted in section 3 only, EXIT everywhere but there, so the two checks exclude each
    // other.
    if (g_CurrentSection != 3) RaiseCompileError(93);
    if (ParseArguments(line) != 1) RaiseCompileError(1);
    const std::string r = AllocRRegister_adsp(1);
    // END leaves -1 in the running flag, EXIT leaves 0.
    std::string text = r + " = -1 ;\n";
    text += "DM(@IGN@LD@PROZESS_RUNNING) = " + r + ";\n";
    text += ClearProcessBit(g_ProcessNumber);
    // The target is the fixed label that the event end generator places.
    text += "JUMP (PC, MAINTENDE);\n";
    FreeRegister_adsp(r);
    return text;
}

std::string CExit_adsp::Generate(std::string line) {
    if (g_BuildingLibrary) RaiseCompileError(95);
    if (g_CurrentSection == 3) RaiseCompileError(94);
    if (ParseArguments(line) != 1) RaiseCompileError(1);
    const std::string r = AllocRRegister_adsp(1);
    std::string text = r + " = 0 ;\n";
    text += ClearProcessBit(g_ProcessNumber);
    if (g_HighPriorityProcess) {
        text += "DM(@IGN@LD@PROZESS_RUNNING) = " + r + ";\n";
        text += "BIT CLR MODE1 4FC;\n";
        // A delayed branch still executes the two instructions behind it before control leaves.
        // Exactly these two lines fill the slots, so a line added, removed or moved here changes
        // what runs before the return.
        text += "rts(DB);\n";
        text += "bit set mode1 1000;\n";
        text += "i8 = dm(@IGN@LD@SPRING_HIGH_TIMER);\n";
    } else {
        text += "BIT CLR USTAT1 400;\n";
        text += "BIT SET USTAT1 19;\n";
        // The flag is stored in the second delay slot of this return, so r must keep its 0 up to
        // there.
        text += "rti(DB);\n";
        text += "BIT SET MODE1 1000;\n";
        text += "DM(@IGN@LD@PROZESS_RUNNING) = " + r + ";\n";
    }
    FreeRegister_adsp(r);
    return text;
}

namespace {
// A constant process number must name one of the 16 processes: any other
// would index past the running flags and touch a foreign USTAT2 bit.
void CheckConstantProcessNumber(const std::string& number) {
    // A number that is not constant is passed on unchecked. Of the constants, 1 and 16 are
    // accepted, 0 and 17 raise error 6.
    if (!IsNumericConstant(number)) return;
    const int n = ParseNumberLiteral(number);
    if (n < 1 || n > 16) RaiseCompileError(6);
}
} // namespace

// Calls the start routine with the process number in R0. Listed registers that are in use are
// saved in the workspace around the call; free ones are only reserved so that no code in between
// is given them.
std::string CSTART_adsp::Generate(std::string line) {
    if (ParseArguments(line) == 0) RaiseCompileError(1);
    CheckConstantProcessNumber(Argument(1));
    static const char* const kHighList[] = {"I5", "R0", "R1", "R3", "M0", "M13", "I13"};
    static const char* const kLowList[] = {"I5", "R0", "R1", "R3", "M0", "I15", "M15", "M13", "I13"};
    const bool high = g_HighPriorityProcess != 0;
    const char* const* list = high ? kHighList : kLowList;
    const size_t count = high ? std::size(kHighList) : std::size(kLowList);
    std::vector<std::string> savedIn(count); // temporary of a saved register, empty when not saved
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        const std::string reg = list[i];
        if (IsRegisterFree_adsp(reg)) {
            MarkRegisterInUse_adsp(reg); // keeps the argument's code off it
            continue;
        }
        const std::string m = AllocMRegister_adsp(1);
        savedIn[i] = NewIntTemporary_adsp(text);
        // The temporary's name serves as an offset from I0, the base of the workspace, and is
        // loaded into an M register for the access.
        text += m + " = " + savedIn[i] + " ;\n";
        if (IsDataRegister(reg)) {
            text += "DM( " + m + " ,I0 ) = " + reg + " ;\n";
        } else {
            const std::string r = AllocRRegister_adsp(1);
            text += r + " = " + reg + " ;\n";
            text += "DM( " + m + " ,I0 ) = " + r + " ;\n";
            FreeRegister_adsp(r);
        }
        FreeRegister_adsp(m);
    }
    // Writes R0, so it has to come after the save loop. Bound variables can still be read from
    // their registers at this point.
    text += CompileIntegerExpression_adsp(Argument(1), "R0", m_ProcessorType);
    text += "M13 = 2;\n";
    // With this instruction at address n, the jump is at n + 1 and the code after it at n + 2,
    // which is I13 + M13. An instruction inserted in between would upset that sum.
    text += "I13 = PC;\n";
    text += high ? "JUMP @CALL_ADDRESS@20;\n" : "JUMP @CALL_ADDRESS@21;\n";
    for (size_t i = 0; i < count; ++i) {
        const std::string reg = list[i];
        // An empty name means the register was free before and only reserved above, so it is
        // released. A saved one is reloaded and stays with its owner.
        if (savedIn[i].empty()) {
            FreeRegister_adsp(reg);
            continue;
        }
        const std::string m = AllocMRegister_adsp(1);
        text += m + " = " + savedIn[i] + " ;\n";
        if (IsDataRegister(reg)) {
            text += reg + " = DM( " + m + " , I0 )" + " ;\n";
        } else {
            const std::string r = AllocRRegister_adsp(1);
            text += r + " = DM( " + m + " ,I0 )  ;\n";
            text += reg + " = " + r + " ;\n";
            FreeRegister_adsp(r);
        }
        FreeRegister_adsp(m);
    }
    if (high) text += "NOP;\n";
    return text;
}

// Stops a process only if its running flag is 1: clears its USTAT2 bit and sets the flag to -1.
// With another flag value the generated code jumps over both.
std::string CSTOP_adsp::Generate(std::string line) {
    if (ParseArguments(line) == 0) RaiseCompileError(1);
    const std::string& number = Argument(1);
    CheckConstantProcessNumber(number);
    const std::string p = AllocRRegister_adsp(1);
    const std::string skip = NewInternalJumpLabel();
    std::string text = CompileIntegerExpression_adsp(number, p, m_ProcessorType);
    const std::string i = AllocIRegister_adsp(1);
    const std::string m = AllocMRegister_adsp(1);
    const std::string d = AllocRRegister_adsp(1);
    const std::string o = AllocRRegister_adsp(1);
    const bool low = !g_HighPriorityProcess;
    text += m + " = " + p + ";\n";
    text += i + " = @IGN@LD@PROZESS0_RUNNING ;\n";
    text += d + " = DM( " + m + " , " + i + " ) ;\n";
    text += o + " = 1 ;\n";
    text += "comp( " + d + " , " + o + " ) ;\n";
    text += "IF NE JUMPR(PC, " + skip + ");\n";
    FreeRegister_adsp(o);
    // USTAT2 is read, changed and written back in separate instructions. An interrupt in between
    // could change it and have its change overwritten, so a low-priority process clears the
    // interrupt enable around them.
    if (low) text += "BIT CLR MODE1 1000;\n";
    text += m + " = " + p + ";\n";
    // Bits count from 0 and processes from 1: process 3 clears bit 2. The flag index in m keeps
    // the undecremented number.
    text += p + " = " + p + " - 1;\n";
    text += d + " = USTAT2 ;\n";
    text += p + " = BCLR " + d + " BY " + p + " ;\n";
    text += "USTAT2 = " + p + ";\n";
    if (low) text += "BIT SET MODE1 1000;\n";
    // p is free for the new flag value now that USTAT2 has been written.
    text += p + " = -1 ;\n";
    text += "DM( " + m + " , " + i + " ) = " + p + ";\n";
    text += skip + " : ;\n";
    FreeRegister_adsp(p);
    FreeRegister_adsp(i);
    FreeRegister_adsp(m);
    FreeRegister_adsp(d);
    return text;
}

// IRPTL latches pending interrupts, so clearing the bit drops an event that has arrived but has
// not been served yet.
std::string CRESET_EVENTT_adsp::Generate(std::string) {
    return "BIT CLR IRPTL 80;\n";
}

std::string CAktivaetPC_adsp::Generate(std::string) {
    const std::string f = AllocFRegister_adsp(1);
    std::string text = f + " = 1;\nDM(@IGN@LD@INTPRIVREADY) = " + f + ";\n";
    FreeRegister_adsp(f);
    return text;
}

// Target of the jump that END generates. The name is fixed, so the assembly may contain it only
// once.
std::string CINTERNMAINTENDE_adsp::Generate(std::string) {
    return "MAINTENDE: ;\n";
}

std::string CBEGIN_CRITICALSECTION_adsp::Generate(std::string) {
    if (g_HighPriorityProcess) return "BIT CLR MODE1 1000;\n";
    // An interrupt may set the enable again between the clear and the test.
    const std::string again = NewInternalJumpLabel();
    // The nop gives the write to MODE1 time to take effect before the test. TF is true while the
    // tested bit is still set, and the loop then clears it again.
    return again + " : ;\nBIT CLR MODE1 1000;\nnop;\nBIT TST MODE1 1000;\nIF TF JUMPR(PC, " + again + ");\n";
}

// No depth is counted: the first end sets the enable again, however many begins came before it.
std::string CEND_CRITICALSECTION_adsp::Generate(std::string) {
    return "BIT SET MODE1 1000;\n";
}

namespace {

// Mask bits differ between the two processors. With any other type the function relies on
// RaiseCompileError not returning, since no value follows.
const char* LowPriorityInterruptMask(int processorType) {
    if (processorType == 21062) return "90000000";
    if (processorType == 21160) return "48000000";
    RaiseCompileError(1);
}

} // namespace

// Masks selected interrupts in IMASK and leaves the global enable in MODE1 alone. The end
// statement takes its mask from the same helper, so it sets exactly the bits cleared here.
std::string CBEGIN_CRITICALSECTION_LOW_adsp::Generate(std::string) {
    return std::string("BIT CLR IMASK ") + LowPriorityInterruptMask(m_ProcessorType) + ";\n";
}

std::string CEND_CRITICALSECTION_LOW_adsp::Generate(std::string) {
    return std::string("BIT SET IMASK ") + LowPriorityInterruptMask(m_ProcessorType) + ";\n";
}
