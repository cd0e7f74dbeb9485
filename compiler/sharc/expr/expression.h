// The SHARC expression compiler driver and its typed entry points. Every
// generator that needs an expression's value in a register calls these.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>

#include "sharc/expr/ausdruck.h"
#include "sharc/expr/data_types.h"
#include "sharc/expr/register_pool.h"

// Driver: code that leaves the expression's value in `target`; `dataType` is
// the wanted type on entry and the type the code produced on return.
std::string CompileExpression_adsp(const std::string& expression, const std::string& target,
                                   int processorCode, int& dataType);
// Integer result in an R register; compiled once dry and then for real.
std::string CompileIntegerExpression_adsp(const std::string& expression, const std::string& target,
                                          int processorCode);
// The type a compile of the text finds, starting from `dataType`, with its
// parts spilled as a compile would where the registers run out; emits nothing.
int SpilledExpressionType_adsp(const std::string& expression, int processorCode, int dataType);
// The compile into R0 that a condition makes to find an operand's type,
// `dataType` as for CompileExpression_adsp; the code is thrown away. A plain
// operand's effect on the compile state is remembered for the build.
void ProbeOperandType_adsp(const std::string& operand, int processorCode, int& dataType);
// Ends what the build remembered of its compiles (the probes above, the
// integer compiles of plain texts); the target's reset calls it.
void ForgetRememberedCompiles_adsp();
// Raises the expression's compile error, if any; emits nothing; returns 1.
int CheckIntegerExpression_adsp(const std::string& expression, int processorCode);
std::string CompileFloatExpression_adsp(const std::string& expression, const std::string& target,
                                        int processorCode);
std::string CompileStringExpression_adsp(const std::string& expression, const std::string& target,
                                         int processorCode);
std::string CompileDoubleExpression_adsp(const std::string& expression, const std::string& target,
                                         int processorCode);

// 1 when `code` only loads one constant into a register; the constant's text
// (upper case, "0" + hex digits, maybe "-") goes to `constant`.
int ExtractLoadedConstant_adsp(const std::string& code, int processorCode, std::string& constant);
// A float built-in's argument, compiled once for both of its questions:
// whether a FLOAT compile of it only loads one constant (as
// ExtractLoadedConstant_adsp reads it; the answer for a text is remembered
// while the outermost compile runs) and its code. The code is that compile's
// text when the built-in asks for it into the same target from the state the
// compile started from (the used flags aside, which steer no compile) and,
// outside a dry run, the compile took no internal labels; else it is compiled
// again. The math built-ins ask where the call takes the argument, so each
// level of a nest compiles its argument once.
class FloatArgument_adsp {
public:
    FloatArgument_adsp(const std::string& expression, const std::string& target, int processorCode);
    ~FloatArgument_adsp();
    // 1 with the constant's text when the argument is one.
    int Constant(std::string& constant) const;
    // The code of the argument compiled now into `target`; asked once.
    std::string Code(const std::string& target);
    // Goes back to `start` (taken before the constant test) and keeps only
    // what the constant test took: its labels and the registers it touched.
    void KeepOnlyTheTest(const class CompileSnapshot_adsp& start) const;
    struct Compile; // what the constant test's compile left

private:
    std::unique_ptr<Compile> m_Compile;
    std::string m_Expression, m_Constant;
    int m_ProcessorCode, m_Result = 0, m_Labels = 0;
    RegisterFlags_adsp m_Touched{};
};

// The compile's state (temporaries, register pool tables, labels, flags) at
// its making, to go back to.
class CompileSnapshot_adsp {
public:
    CompileSnapshot_adsp();
    ~CompileSnapshot_adsp();
    void Restore() const;
    struct State;

private:
    std::unique_ptr<State> m_State;
};

// A built-in's integer argument, compiled once for both of the built-in's
// questions: whether it is a constant (compiled as IsConstantIntegerExpression
// does) and its code (the compile the built-in makes next). The second is the
// first compile's text whenever the compile would start from the same state
// (temporaries, registers and, outside a dry run, the internal labels);
// else it is compiled again. Nested built-ins cost their depth, not a power
// of it.
class IntegerArgument_adsp {
public:
    IntegerArgument_adsp(const std::string& expression, const std::string& target, int processorCode);
    // 1 with the constant's text when the argument is one.
    int Constant(std::string& constant) const;
    // The code of the argument compiled now; asked once, after Constant.
    std::string Code();

private:
    struct State {
        TempCounters_adsp temps;
        int labels = 0;
        std::array<int, kRegisterSlots_adsp> inUse{}, pinned{};
        std::map<std::string, std::string> bound;
        bool operator==(const State&) const = default;
    };
    static State Now();
    std::string m_Expression, m_Target, m_Code;
    int m_ProcessorCode;
    State m_Before, m_After;
};

// Warns once per driver call about "-" directly after "/" or "^".
void WarnMinusAfterOperator_adsp(const CAusdruckList_adsp& tokens, int& slashWarned, int& powerWarned);
