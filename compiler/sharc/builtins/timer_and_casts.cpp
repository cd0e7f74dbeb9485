// READ_TIMER, READTIMER, NWTIME, ASC and the bit casts.
#include "port.h"
#include "sharc/builtins/builtins_adsp.h"

#include "build_settings.h"
#include "compile_error.h"
#include "sharc/chip/chip_tables.h"
#include "sharc/expr/expression.h"
#include "sharc/expr/register_pool.h"
#include "sharc/program.h"
#include "string_literals.h"
#include "text_utils.h"

#include <cstdlib>

namespace {
// Picks the timer source by processor and priority. The 21065 has to be tested first:
// HardwareAddresses_adsp has no entry for it and would deliver an empty address text.
std::string TimerRead(int processorType, const std::string& d) {
    if (processorType == 21065) return d + " = DM( 02A );\n";
    if (g_HighPriorityProcess) return d + " = DM( " + HardwareAddresses_adsp(processorType).Timer + " );\n";
    return d + " = DM( @IGN@LD@TIMER_LOW );\n";
}
} // namespace

std::string CRead_Timer_adsp::Generate(const std::string&, const std::string& d) {
    return TimerRead(m_ProcessorType, d);
}
std::string CReadTimer_adsp::Generate(const std::string&, const std::string& d) {
    return TimerRead(m_ProcessorType, d);
}

// Builds on word 7 of the structure that @PROCESSSTRUKT points to. Low priority code simply reads
// that word. High priority code tests a bit of USTAT1 at run time and either computes the time
// from the hardware timer or takes word 7 plus 17.
std::string CNwtime_adsp::Generate(const std::string&, const std::string& d) {
    if (m_ProcessorType == 21160) RaiseCompileError(100);
    std::string i = AllocIRegister_adsp(1);
    std::string r = AllocRRegister_adsp(1);
    std::string text;
    if (g_HighPriorityProcess) {
        // Fresh labels for each call keep two NWTIME calls in one program from defining the same
        // label twice.
        std::string l1 = NewInternalJumpLabel();
        std::string l2 = NewInternalJumpLabel();
        text += "BIT TST USTAT1 80000000;\n";
        text += "IF TF JUMPR(PC , " + l1 + " ) ;\n";
        text += d + " = DM( " + HardwareAddresses_adsp(m_ProcessorType).Timer + " );\n";
        // The result is timer + TCOUNT - TPERIOD: a timer value of 1000 with TCOUNT 30 and TPERIOD
        // 100 gives 930.
        text += r + " = TCOUNT;\n";
        text += d + " = " + d + " + " + r + ";\n";
        text += r + " = TPERIOD;\n";
        text += d + " = " + d + " - " + r + ";\n";
        text += "JUMPR(PC , " + l2 + " ) ;\n";
        text += l1 + ": ;\n";
        text += i + " = dm(@IGN@LD@@PROCESSSTRUKT);\n";
        text += d + " = DM( 7 , " + i + " );\n";
        text += r + " = 17;\n";
        text += d + " = " + d + " + " + r + ";\n";
        text += l2 + ": ;\n";
    } else {
        text += i + " = dm(@IGN@LD@@PROCESSSTRUKT);\n";
        text += d + " = DM( 7 , " + i + " );\n";
    }
    FreeRegister_adsp(r);
    FreeRegister_adsp(i);
    return text;
}

// Delivers a character code, as a constant for a string literal and as a memory read for a string
// variable.
std::string CASC_adsp::Generate(const std::string& callText, const std::string& d) {
    ParseArguments(callText);
    std::string a = m_Argument1;
    if (a.rfind("@TEXT@", 0) == 0) {
        // The digits after the six-character prefix index the literal table, so @TEXT@3 means
        // entry 3.
        long index = std::strtol(a.c_str() + 6, nullptr, 10);
        if (index < 0 || static_cast<size_t>(index) >= g_StringLiteralTable.size()) RaiseCompileError(8);
        const std::string& literal = g_StringLiteralTable[static_cast<size_t>(index)];
        if (literal.empty()) RaiseCompileError(8);
        // The cast to unsigned char keeps codes above 127 positive; with a signed char, E4
        // hexadecimal would become FFFFFFE4.
        return d + " = " + port::HexZero(static_cast<unsigned char>(literal[0])) + ";\n";
    }
    a = TrimLeadingBlanks(a);
    // Keeps just the leading name, so A + B is looked up as A.
    size_t cut = a.find_first_of(" (+-*/", 1);
    if (cut != std::string::npos) a.erase(cut);
    a = RemoveBlanks(a);
    auto it = g_VariableMap.find(a);
    if (it == g_VariableMap.end() || it->second.size() < 2 || it->second[1] != 'S') RaiseCompileError(8);
    // The character is read as element 2 of the variable's array.
    return CompileIntegerExpression_adsp(a + "[2]", d, m_ProcessorType);
}

// Compiles the integer expression into the R name of d's register. R and F names share one
// register, so the bits arrive in d unconverted.
std::string CLongToFloat_adsp::Generate(const std::string& callText, const std::string& d) {
    ParseArguments(callText);
    if (d.empty() || d[0] != 'F') RaiseCompileError(1);
    std::string r = WithRegisterLetter_adsp(d, 'R');
    std::string text = CompileIntegerExpression_adsp(m_Argument1, r, m_ProcessorType);
    std::string constant;
    // A bare constant load would be taken for a float constant and converted.
    if (ExtractLoadedConstant_adsp(text, m_ProcessorType, constant)) text += r + " = " + r + ";\n";
    return text;
}

// The reverse of CLongToFloat_adsp: the float result lands in the F name of d and is then read as
// an integer through the R name.
std::string CFloatToLong_adsp::Generate(const std::string& callText, const std::string& d) {
    ParseArguments(callText);
    if (d.empty() || d[0] != 'R') RaiseCompileError(1);
    return CompileFloatExpression_adsp(m_Argument1, WithRegisterLetter_adsp(d, 'F'), m_ProcessorType);
}
