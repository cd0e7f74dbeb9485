// SIN, COS, TAN, ARCSIN, ARCCOS, ARCTAN, EXP, LN, LOG and SQRT: folded at
// compile time for constant arguments, else a call of run-time routine 10..19
// with the routine's save list protected around it.
#include "port.h"
#include "sharc/builtins/builtins_adsp.h"

#include "build_settings.h"
#include "compile_error.h"
#include "sharc/expr/data_types.h"
#include "sharc/expr/expr_state.h"
#include "sharc/expr/expression.h"
#include "sharc/expr/register_pool.h"
#include "text_utils.h"

#include <cmath>
#include <cstring>
#include <vector>

// Describes one function for both paths: `function` and `domain` serve compile-time folding, the
// other fields the run-time call.
struct MathFunction_adsp {
    const char* keyword;
    double (*function)(double);
    enum Domain { All, Positive, NonNegative, UnitRange } domain;
    int routine;
    const char* argumentRegister; // F15 or F0
    // The first entry must be the argument register under its R name, because Generate saves entry
    // 0 before it compiles the argument.
    std::vector<const char*> saveList;
};

namespace {
const MathFunction_adsp kSin{"SIN",
                             [](double x) { return std::sin(x); },
                             MathFunction_adsp::All,
                             10,
                             "F15",
                             {"R15", "L3", "I3", "R14", "R3", "R7", "R11", "R13", "M13", "I13"}};
const MathFunction_adsp kCos{"COS",
                             [](double x) { return std::cos(x); },
                             MathFunction_adsp::All,
                             11,
                             "F15",
                             {"R15", "L3", "I3", "R14", "R3", "R7", "R11", "R13", "M13", "I13"}};
const MathFunction_adsp kSqrt{
    "SQRT", [](double x) { return std::sqrt(x); },        MathFunction_adsp::NonNegative, 12,
    "F0",   {"R0", "R1", "R4", "R8", "R12", "M13", "I13"}};
const MathFunction_adsp kLn{"LN",
                            [](double x) { return std::log(x); },
                            MathFunction_adsp::Positive,
                            13,
                            "F0",
                            {"R0", "I3", "R1", "R6", "R7", "R8", "R10", "R11", "R12", "M13", "I13"}};
const MathFunction_adsp kLog{"LOG",
                             [](double x) { return std::log10(x); },
                             MathFunction_adsp::Positive,
                             14,
                             "F0",
                             {"R0", "I3", "R1", "R6", "R7", "R8", "R10", "R11", "R12", "M13", "I13"}};
const MathFunction_adsp kExp{"EXP",
                             [](double x) { return std::exp(x); },
                             MathFunction_adsp::All,
                             15,
                             "F0",
                             {"R0", "I3", "R1", "R4", "R7", "R8", "R10", "R12", "M13", "I13"}};
const MathFunction_adsp kTan{"TAN",
                             [](double x) { return std::tan(x); },
                             MathFunction_adsp::All,
                             16,
                             "F0",
                             {"R0", "I3", "R1", "R2", "R4", "R7", "R8", "R12", "M13", "I13"}};
// Must stand above the three arc rows, which copy it during static initialization; that runs from
// top to bottom within a file.
const std::vector<const char*> kArcSaveList = {"R0",  "I3",  "R1",  "R2", "R4",  "R7", "R8",
                                               "R11", "R12", "R15", "M5", "M13", "I13"};
const MathFunction_adsp kArctan{
    "ARCTAN", [](double x) { return std::atan(x); }, MathFunction_adsp::All, 17, "F0", kArcSaveList};
const MathFunction_adsp kArcsin{
    "ARCSIN", [](double x) { return std::asin(x); }, MathFunction_adsp::UnitRange, 18, "F0", kArcSaveList};
const MathFunction_adsp kArccos{
    "ARCCOS", [](double x) { return std::acos(x); }, MathFunction_adsp::UnitRange, 19, "F0", kArcSaveList};

// memcpy reinterprets the bits without breaking the aliasing rules, as a pointer cast would.
float BitsToFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

uint32_t FloatToBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Folded constant of the function, or error 99 outside its domain (NaN passes).
std::string FoldedConstant(const MathFunction_adsp& row, const std::string& constantText) {
    // The constant arrives as the bit pattern of a float, not as a decimal number: 40800000 stands
    // for 4.0.
    double x = BitsToFloat(ConstantBits_adsp(constantText));
    bool rejected = false;
    switch (row.domain) {
    case MathFunction_adsp::All:
        break;
    case MathFunction_adsp::Positive:
        // Zero is refused here because its logarithm is infinite, while NonNegative lets it
        // through for SQRT.
        rejected = x <= 0.0;
        break;
    case MathFunction_adsp::NonNegative:
        rejected = x < 0.0;
        break;
    case MathFunction_adsp::UnitRange:
        rejected = x < -1.0 || x > 1.0;
        break;
    }
    if (rejected) RaiseCompileError(99);
    // Computed in double and rounded once to float. SQRT of 40800000 gives 2.0, returned as the
    // pattern 40000000.
    return port::HexZero(FloatToBits(static_cast<float>(row.function(x))));
}

// Saving and restoring the live registers of the routine's save list.
class SaveList {
public:
    // The row is held by reference and must outlive this object.
    SaveList(const MathFunction_adsp& row, const std::string& destR) : m_Row(row), m_DestR(destR) {
        m_Saved.resize(row.saveList.size());
        m_Temporaries.resize(row.saveList.size());
    }

    // Makes one register of the list available to the routine: a live one is copied to a stack
    // temporary, any other is just reserved. Each Save needs its Restore, unless the constant path
    // drops the generated code.
    void Save(size_t entry, std::string& text) {
        std::string r = m_Row.saveList[entry];
        // The destination is about to receive the result, so its old value need not survive the
        // call.
        bool needsSaving = !IsRegisterFree_adsp(r) && r != m_DestR;
        if (!needsSaving) {
            // Reserved so that later allocations do not pick a register the routine will
            // overwrite.
            MarkRegisterInUse_adsp(r);
            return;
        }
        std::string m = AllocMRegister_adsp(1);
        m_Saved[entry] = true;
        m_Temporaries[entry] = NewIntTemporary_adsp(text);
        text += m + " = " + m_Temporaries[entry] + " ;\n";
        if (r[0] == 'R' || r[0] == 'F') {
            // The temporary's offset in the M register is added to I0 for this access; I0 itself
            // does not change.
            text += "DM( " + m + " ,I0 ) = " + r + " ;\n";
        } else {
            // Index, length and modify registers take a detour through a data register on their
            // way to memory.
            std::string y = AllocRRegister_adsp(1);
            text += y + " = " + r + " ;\n";
            text += "DM( " + m + " ,I0 ) = " + y + " ;\n";
            FreeRegister_adsp(y);
        }
        FreeRegister_adsp(m);
    }

    void Restore(size_t entry, std::string& text) {
        std::string r = m_Row.saveList[entry];
        if (m_Saved[entry]) {
            std::string m = AllocMRegister_adsp(1);
            text += m + " = " + m_Temporaries[entry] + " ;\n";
            if (r[0] == 'R' || r[0] == 'F') {
                text += r + " = DM( " + m + " , I0 )" + " ;\n";
            } else {
                std::string y = AllocRRegister_adsp(1);
                text += y + " = DM( " + m + " ,I0 )  ;\n";
                text += r + " = " + y + " ;\n";
                FreeRegister_adsp(y);
            }
            FreeRegister_adsp(m);
        } else if (r != m_DestR) {
            // Releases what Save had only reserved. The destination is left out because the caller
            // still needs it to hold the result.
            FreeRegister_adsp(r);
        }
    }

    void RestoreAll(std::string& text) {
        for (size_t k = 0; k < m_Row.saveList.size(); ++k)
            Restore(k, text);
    }

private:
    const MathFunction_adsp& m_Row;
    std::string m_DestR;
    std::vector<bool> m_Saved;
    std::vector<std::string> m_Temporaries;
};

// Jumps to the routine after leaving a return address in I13 and M13, which is why both appear in
// each save list.
void AppendCall(const MathFunction_adsp& row, std::string& text) {
    text += "M13 = 2;\n";
    // The instruction after the JUMP lies two past this one, matching M13 = 2, so no line may be
    // put between this and the JUMP.
    text += "I13 = PC;\n";
    text += "JUMP @CALL_ADDRESS@" + std::to_string(row.routine) + ";\n";
}
} // namespace

// All functions of this family take one argument and return a float, result type 5.
CMathFunction_adsp::CMathFunction_adsp(const MathFunction_adsp& row, int processorCode)
    : Cftocken_adsp(row.keyword, 1, processorCode, 5), m_Row(row) {}

// Order of the emitted code: save the argument register, compute the argument, save the rest,
// call, copy the result, restore. A constant argument replaces all of it with one assignment.
std::string CMathFunction_adsp::Generate(const std::string& callText, const std::string& d) {
    // Save lists name data registers by R, so a destination F5 has to be compared as R5, the same
    // physical register.
    std::string destR = WithRegisterLetter_adsp(d, 'R');
    if (ParseArguments(callText) != 1) RaiseCompileError(8);
    // The constant test compiles the argument where the call takes it, so
    // that a call compiles it once; a constant leaves only the test behind.
    std::string constant, text;
    // Taken before the first Save, since the constant path returns without RestoreAll and passes
    // this state to KeepOnlyTheTest instead.
    const CompileSnapshot_adsp start;
    SaveList saves(m_Row, destR);
    // The argument is computed into this register, so a live value must leave it first.
    saves.Save(0, text);
    FloatArgument_adsp argument(m_Argument1, m_Row.argumentRegister, m_ProcessorType);
    if (argument.Constant(constant)) {
        argument.KeepOnlyTheTest(start);
        // The text collected by Save is dropped here, so the result is a single assignment.
        return d + " = " + FoldedConstant(m_Row, constant) + ";\n";
    }
    text += argument.Code(m_Row.argumentRegister);
    // Starts at 1 because entry 0 was saved above.
    for (size_t k = 1; k < m_Row.saveList.size(); ++k)
        saves.Save(k, text);
    bool sinCos = m_Row.routine == 10 || m_Row.routine == 11;
    // A length of 0 turns off circular addressing for I3. Only the SIN and COS lists save L3, so
    // only they may change it.
    if (sinCos) text += "L3 = 0;\n";
    AppendCall(m_Row, text);
    // Has to precede RestoreAll, which may reload F15 or F0 with the value saved from before the
    // call.
    text += d + (sinCos ? " = F15;\n" : " = F0;\n");
    saves.RestoreAll(text);
    return text;
}

// The constructors only pick a table row; the shared Generate does the work, except for SQRT,
// which has its own below.
Csin_adsp::Csin_adsp(int p) : CMathFunction_adsp(kSin, p) {}
Ccos_adsp::Ccos_adsp(int p) : CMathFunction_adsp(kCos, p) {}
Cln_adsp::Cln_adsp(int p) : CMathFunction_adsp(kLn, p) {}
Clog_adsp::Clog_adsp(int p) : CMathFunction_adsp(kLog, p) {}
Cexp_adsp::Cexp_adsp(int p) : CMathFunction_adsp(kExp, p) {}
Ctan_adsp::Ctan_adsp(int p) : CMathFunction_adsp(kTan, p) {}
Carctan_adsp::Carctan_adsp(int p) : CMathFunction_adsp(kArctan, p) {}
Carcsin_adsp::Carcsin_adsp(int p) : CMathFunction_adsp(kArcsin, p) {}
Carccos_adsp::Carccos_adsp(int p) : CMathFunction_adsp(kArccos, p) {}
Csqrt_adsp::Csqrt_adsp(int p) : CMathFunction_adsp(kSqrt, p) {}

// Follows the general Generate but saves the whole list before the argument and, in debug mode,
// adds a run-time check for negative arguments.
std::string Csqrt_adsp::Generate(const std::string& callText, const std::string& d) {
    if (ParseArguments(callText) != 1) RaiseCompileError(8);
    std::string destR = WithRegisterLetter_adsp(d, 'R');
    std::string constant, text;
    const CompileSnapshot_adsp start;
    SaveList saves(m_Row, destR);
    // Saving R1 this early also lets the debug check below use F1 as scratch.
    for (size_t k = 0; k < m_Row.saveList.size(); ++k)
        saves.Save(k, text);
    FloatArgument_adsp argument(m_Argument1, "F0", m_ProcessorType);
    if (argument.Constant(constant)) {
        argument.KeepOnlyTheTest(start);
        return d + " = " + FoldedConstant(m_Row, constant) + ";\n";
    }
    text += argument.Code("F0");
    std::string l2;
    // For a negative argument such as -1, the emitted check stores 2 in the error word, sets F0 to
    // 0 and jumps over the routine, so the function returns 0. Zero passes the GE test and takes
    // the normal call.
    if (g_ExprState_adsp.debugMode) {
        std::string l1 = NewInternalJumpLabel();
        l2 = NewInternalJumpLabel();
        text += "F1 = 0 ;\n";
        text += "COMP( F0 , F1) ;\n";
        text += "IF GE JUMPR(PC , " + l1 + " ) ;\n";
        // R0 and F0 are one register, so the argument is lost here; F0 is therefore set again
        // before the jump.
        text += "R0 = 2 ;\n";
        text += "DM(@IGN@LD@PROZESS_FEHLER)  = R0 ;\n";
        text += "F0 = 0 ;\n";
        text += "JUMPR(PC , " + l2 + " ) ;\n";
        text += l1 + ": ;\n";
    }
    AppendCall(m_Row, text);
    // The label stands before the copy from F0, so both paths deliver their result and run the
    // restores. l2 is only filled in debug mode, hence the same condition.
    if (g_ExprState_adsp.debugMode) text += l2 + ": ;\n";
    text += d + " = F0;\n";
    saves.RestoreAll(text);
    return text;
}
