// DO ... UNTIL, IF ... ELSE ... ENDIF, FOR ... NEXT, GOTO, LABEL, END and
// the end of the main part. Blocks pair up through the compile-wide stacks.
#include "transputer/asm/stack_need.h"
#include "transputer/stmt/statements.h"

#include "transputer/expr/condition.h"
#include "transputer/expr/expression.h"
#include "transputer/front/front_state.h"
#include "transputer/program.h"

#include "build_settings.h"
#include "compile_error.h"
#include "control_flow.h"
#include "text_utils.h"

namespace transputer {

namespace {

// A low-priority process takes a jump to the very next line here.
std::string LowPriorityJump(const char* before) {
    // On the transputer j is a point where a low-priority process can be descheduled, and the
    // evaluation stack does not survive that, so nothing needed later may be on it here. DO and
    // FOR place this after their loop label, so it runs on every pass; the cj that closes the loop
    // is no such point.
    if (g_HighPriorityProcess) return {};
    const std::string m = NewInternalJumpLabel();
    return std::string(before) + "j " + m + "\n" + m + "\nldc 0\n";
}

// The condition between the first "(" (from `open` on) and the last ")".
std::string ConditionText(const std::string& statement, size_t open) {
    // Searching for the last ")" keeps inner parentheses: "IF (a*(b+1) > c)" gives "a*(b+1) > c".
    // Text after that ")" is dropped, and a statement without one raises error 11.
    const std::string rest = open == std::string::npos ? statement : statement.substr(open + 1);
    const size_t close = rest.rfind(')');
    if (close == std::string::npos) RaiseCompileError(11);
    return TrimLeadingBlanks(rest.substr(0, close));
}

// Pushes the loop's label for the matching UNTIL. The ldc 0 ahead of the label matches the zero
// that UNTIL's taken cj leaves on the stack.
class CDot : public Ctocken {
public:
    using Ctocken::Ctocken;
    std::string Generate(const std::string&) override {
        const std::string l = NewInternalJumpLabel();
        g_DoLabelStack.push_back(l);
        return "\nldc 0\n" + l + "\nldc 0\n" + LowPriorityJump("\n");
    }
};

class Cuntilt : public Ctocken {
public:
    using Ctocken::Ctocken;
    // A condition that yields zero jumps back to the innermost open DO, and any other result falls
    // through and ends the loop. Popping the label makes the enclosing DO current again.
    std::string Generate(const std::string& statement) override {
        const size_t open = statement.find('(');
        if (open == std::string::npos) RaiseCompileError(39);
        std::string code = CompileCondition(ConditionText(statement, open), m_ProcessorCode);
        if (g_DoLabelStack.empty()) RaiseCompileError(89);
        code += "cj " + g_DoLabelStack.back() + "\nldc 0\n";
        g_DoLabelStack.pop_back();
        return code;
    }
};

// Jumps to a fresh label when the condition is zero. That label waits on g_IfLabelStack until ELSE
// or ENDIF places it.
class CIft : public Ctocken {
public:
    using Ctocken::Ctocken;
    std::string Generate(const std::string& statement) override {
        std::string code = CompileCondition(ConditionText(statement, statement.find('(')), m_ProcessorCode);
        const std::string l = NewInternalJumpLabel();
        code += "cj " + l;
        g_IfLabelStack.push_back(l);
        // g_ElsePassed runs parallel to the label stack, but ENDIF pops only the labels. Resizing
        // here and in ELSE cuts off flags of closed inner blocks, so that back() belongs to the
        // innermost open IF.
        g_ElsePassed.resize(g_IfLabelStack.size());
        // The entry may be left over from an earlier IF at the same depth whose ELSE set it to 1,
        // so it has to be cleared explicitly.
        g_ElsePassed.back() = 0;
        return code + "\nldc 0\n";
    }
};

// Swaps the label on the stack: if IF pushed L1, ELSE emits a jump to a new L2 for the end of the
// true branch, places L1 for the false branch and leaves L2 for ENDIF.
class CElset : public Ctocken {
public:
    using Ctocken::Ctocken;
    std::string Generate(const std::string&) override {
        if (g_IfLabelStack.empty()) RaiseCompileError(25);
        // A second ELSE would jump into the first one's false branch.
        g_ElsePassed.resize(g_IfLabelStack.size());
        if (g_ElsePassed.back()) RaiseCompileError(25);
        g_ElsePassed.back() = 1;
        const std::string p = g_IfLabelStack.back();
        g_IfLabelStack.pop_back();
        const std::string l = NewInternalJumpLabel();
        g_IfLabelStack.push_back(l);
        return "\nldc 0\nj " + l + "\nldc 0\n" + p + "\nldc 0\n";
    }
};

// Places whichever label is on top: the false target of an IF without ELSE, or the end label that
// ELSE put there.
class CEndift : public Ctocken {
public:
    using Ctocken::Ctocken;
    std::string Generate(const std::string&) override {
        if (g_IfLabelStack.empty()) RaiseCompileError(24);
        const std::string code = "\nldc 0\n" + g_IfLabelStack.back() + "\nldc 0\n";
        g_IfLabelStack.pop_back();
        return code;
    }
};

// Only the start value is compiled here. The end and the step are kept as text and compiled by
// NEXT, so they are evaluated anew on each pass, and the body runs at least once because the test
// sits at the bottom.
class CForTo : public Ctocken {
public:
    using Ctocken::Ctocken;
    std::string Generate(const std::string& statement) override {
        std::string s = TrimLeadingBlanks(statement);
        const size_t blank = s.find(' ');
        if (blank == std::string::npos) RaiseCompileError(8);
        s = TrimLeadingBlanks(s.substr(blank + 1));
        const size_t equals = s.find('=');
        if (equals == std::string::npos) RaiseCompileError(8);
        const auto variable = g_VariableMap.find(RemoveBlanks(s.substr(0, equals)));
        if (variable == g_VariableMap.end()) RaiseCompileError(5);
        const std::string name = variable->second;
        // NEXT reads and writes the variable with plain ldl and stl, so only names with the ILN
        // prefix are accepted.
        if (name.compare(0, 3, "ILN") != 0) RaiseCompileError(45);
        s = TrimLeadingBlanks(s.substr(equals + 1));
        // The blanks around the keyword keep a name that contains TO from being split. "1 TO 10
        // STEP 2" gives start "1", end "10" and step "2".
        const size_t to = s.find(" TO ");
        if (to == std::string::npos) RaiseCompileError(8);
        const std::string start = RemoveBlanks(s.substr(0, to));
        if (start.empty()) RaiseCompileError(8);
        s = TrimLeadingBlanks(s.substr(to + 4));
        std::string end = s;
        std::string step = "1";
        const size_t stepAt = s.find(" STEP ");
        if (stepAt != std::string::npos) {
            step = TrimLeadingBlanks(s.substr(stepAt + 6));
            end = s.substr(0, stepAt);
        }
        std::string code = CompileIntegerExpression(start, m_ProcessorCode) + "\nstl " + name + "\n";
        const std::string l = NewInternalJumpLabel();
        code += l + "\n";
        g_ForNextStack.push_back(std::make_unique<CForNext>(l, name, end, step));
        return code + LowPriorityJump("ldc 0\n");
    }
};

enum class Direction { Up, Down, AtRunTime };

// A step compiled to one constant load counts up or down by its sign; any
// other step decides its direction on every pass.
Direction StepDirection(const std::string& stepCode) {
    // After trimming, a single load is all that may remain. "ldc -2" counts down, while "ldc
    // 2\nldc 3\nsum" fails the digit test at its newline and is decided at run time.
    const size_t first = stepCode.find_first_not_of("\n "), last = stepCode.find_last_not_of("\n ");
    if (first == std::string::npos) return Direction::AtRunTime;
    const std::string load = stepCode.substr(first, last - first + 1);
    if (load.compare(0, 4, "ldc ") != 0) return Direction::AtRunTime;
    const std::string digits = load.substr(load[4] == '-' ? 5 : 4);
    if (digits.empty() || digits.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
        return Direction::AtRunTime;
    // The trim guarantees a character after "ldc ", so load[4] exists. A zero step, even written
    // "-0", counts as Up.
    return load[4] == '-' && digits.find_first_not_of('0') != std::string::npos ? Direction::Down
                                                                                : Direction::Up;
}

// Adds the step, stores the result and jumps back while gt yields 0. FOR 1 TO 10 STEP 4 runs with
// 1, 5 and 9; then 13 gt 10 holds and the loop ends with the variable at 13.
class CNext : public Ctocken {
public:
    using Ctocken::Ctocken;
    // The loop goes on while the variable has not passed the end in the
    // step's direction.
    std::string Generate(const std::string&) override {
        if (g_ForNextStack.empty()) RaiseCompileError(20);
        // The record leaves the stack before its texts are compiled, so r alone owns it and frees
        // it on either way out.
        const std::unique_ptr<CForNext> r = std::move(g_ForNextStack.back());
        g_ForNextStack.pop_back();
        try {
            std::string code = "ldl " + r->m_Variable + "\n";
            Direction direction = Direction::Up;
            std::string sign;
            // One number steps by itself; anything else is an expression.
            const bool number = !r->m_Step.empty() && r->m_Step[0] >= '1' && r->m_Step[0] <= '9' &&
                                r->m_Step.find_first_of("+-*/()&|^%[ ") == std::string::npos;
            if (number) {
                code += "\nadc " + IntegerLiteralToHex(r->m_Step);
            } else {
                const std::string step = CompileIntegerExpression(r->m_Step, m_ProcessorCode);
                direction = StepDirection(step);
                code = LoadAbove(code, step);
                if (direction == Direction::AtRunTime) {
                    sign = NewTempIntVariable(g_VariableMap);
                    code = sign + "\n" + code + "\ndup\nstl " + sign;
                }
                code += "\nsum";
            }
            // dup keeps a copy for the comparison. The store comes before the limit's code, so a
            // limit that reads the loop variable sees the stepped value.
            code += "\ndup\nstl " + r->m_Variable + "\n";
            // A step known at run time: all ones when it is negative. Both
            // sides of the compare inverted with it turn gt around without
            // an overflow.
            if (direction == Direction::AtRunTime)
                code += "ldc 0\nldl " + sign + "\ngt\nnot\nadc 1\ndup\nstl " + sign + "\nxor\n";
            code = LoadAbove(code, CompileIntegerExpression(r->m_Limit, m_ProcessorCode));
            // With step -2 and limit 1, a variable of 1 compares as -2 gt -2, which is false, and
            // the loop goes on. At -1 it compares as 0 gt -2, which is true, and the loop ends.
            if (direction == Direction::AtRunTime) code += "\nldl " + sign + "\nxor";
            if (direction == Direction::Down) code += "\nrev";
            return code + "\ngt\ncj " + r->m_LoopLabel + "\n";
        } catch (...) {
            // An error in the step or the limit discards the enclosing open loops as well, before
            // it is passed on.
            g_ForNextStack.clear();
            throw;
        }
    }
};

// cj jumps on zero, so the ldc 0 makes the jump unconditional. The zero stays on the stack,
// matching the one LABEL loads ahead of its own label.
class CGoto : public Ctocken {
public:
    using Ctocken::Ctocken;
    std::string Generate(const std::string& statement) override {
        ParseArguments(statement);
        return "\nldc 0\ncj MA" + m_ArgumentText1 + "\n";
    }
};

class CLabel : public Ctocken {
public:
    using Ctocken::Ctocken;
    std::string Generate(const std::string& statement) override {
        ParseArguments(statement);
        return "\nldc 0\nMA" + m_ArgumentText1 + "\n";
    }
};

// Clears IGNPROZESS_RUNNING in the global block, then takes an always-taken cj to MAINTENDE, the
// label that CINTERNMAINTENDE emits.
class CEnd : public Ctocken {
public:
    using Ctocken::Ctocken;
    std::string Generate(const std::string& statement) override {
        ParseArguments(statement);
        return "ldc 0\nldl ILNGLOBALHEAP\nstnl IGNPROZESS_RUNNING\nldc 0\ncj MAINTENDE\nldc 0\n";
    }
};

class CINTERNMAINTENDE : public Ctocken {
public:
    using Ctocken::Ctocken;
    std::string Generate(const std::string&) override { return "\nldc 0\nMAINTENDE\nldc 0\n"; }
};

} // namespace

// These generators depend on each other through the shared stacks and label names: UNTIL, ELSE,
// ENDIF and NEXT use what DO, IF and FOR pushed, and END needs the label from CINTERNMAINTENDE.
void InstallControlFlowGenerators() {
    SetStatementMaker("CDot", &MakeStatement<CDot>);
    SetStatementMaker("Cuntilt", &MakeStatement<Cuntilt>);
    SetStatementMaker("CIft", &MakeStatement<CIft>);
    SetStatementMaker("CElset", &MakeStatement<CElset>);
    SetStatementMaker("CEndift", &MakeStatement<CEndift>);
    SetStatementMaker("CForTo", &MakeStatement<CForTo>);
    SetStatementMaker("CNext", &MakeStatement<CNext>);
    SetStatementMaker("CGoto", &MakeStatement<CGoto>);
    SetStatementMaker("CLabel", &MakeStatement<CLabel>);
    SetStatementMaker("CEnd", &MakeStatement<CEnd>);
    SetStatementMaker("CINTERNMAINTENDE", &MakeStatement<CINTERNMAINTENDE>);
}

} // namespace transputer
