// Compare-and-jump code of IF, WHILE and UNTIL conditions.
#include "mibo/emit/emit_state.h"
#include "mibo/expr/expression.h"
#include "mibo/expr/symbols.h"
#include "mibo/expr/token.h"

#include "compile_error.h"
#include "constant_types.h"
#include "number_literals.h"
#include "text_utils.h"
#include "token_list_rules.h"

#include <cstring>

namespace {

const char kRelations[] = "=<>\xA7$#";

void EmitList(TokenList_mibo& list, int processorCode, int& type) {
    EmitCallTokens_mibo(list, processorCode, type);
    EmitParenthesisGroups_mibo(list, processorCode, type);
    EmitOperatorTokens_mibo(list, processorCode, type);
}

// Loads right then left (left on top); true with `value` when both sides are
// constants and the comparison is decided now.
bool CompileConditionPart(const std::string& left, const std::string& right, int& type, int processorCode,
                          const std::string& op, bool& value) {
    type = 3;
    TokenList_mibo leftList, rightList;
    TokenizeExpression_mibo(leftList, left, processorCode, type);
    TokenizeExpression_mibo(rightList, right, processorCode, type);
    if (token_rules::IsSingleOperandExpression(leftList) &&
        token_rules::IsSingleOperandExpression(rightList)) {
        const std::string a = token_rules::GetSingleConstant(leftList, type),
                          b = token_rules::GetSingleConstant(rightList, type);
        if (op == "=" || op == "\xA7") {
            value = (a == b) == (op == "=");
            return true;
        }
        if (type == 3) {
            const int32_t x = ParseNumberLiteral(a + "H"), y = ParseNumberLiteral(b + "H");
            value = op == "<" ? x < y : op == "$" ? x <= y : op == ">" ? x > y : x >= y;
            return true;
        }
    }
    TokenList_mibo measured;
    int measureType = type;
    TokenizeExpression_mibo(measured, left, processorCode, measureType);
    // The left side goes above the right one unless it is deep: then it is
    // computed first and parked.
    const StackNeed_mibo need = TokenListStackNeed_mibo(measured, processorCode, measureType);
    if (need.count > 2 || need.peak > 3) {
        EmitList(leftList, processorCode, type);
        const std::string temp = SaveStackTopToTemp_mibo(type);
        EmitList(rightList, processorCode, type);
        LoadIntVariable_mibo(temp, type);
    } else {
        EmitList(rightList, processorCode, type);
        EmitList(leftList, processorCode, type);
    }
    if (type == 10) RaiseCompileError(87);
    return false;
}

const char* JumpFor(const std::string& op, int jumpSense) {
    static const char* const table[][3] = {{"=", "JE", "JNE"}, {"\xA7", "JNE", "JE"}, {"<", "JL", "JGE"},
                                           {">", "JG", "JLE"}, {"#", "JGE", "JL"},    {"$", "JLE", "JG"}};
    for (const auto& row : table)
        if (op == row[0]) return row[jumpSense ? 2 : 1];
    RaiseCompileError(37);
}

// The position of the ")" that closes the "(" at 0, npos when none.
size_t ClosingParenthesis(const std::string& text) {
    int depth = 1;
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '(') ++depth;
        if (text[i] == ')' && --depth == 0) return i;
    }
    return std::string::npos;
}

void CompileCompound(std::string text, const std::string& right, int processorCode, int jumpSense,
                     const std::string& label, int* isConstant, int* alwaysJumps) {
    if (right.find_first_of("&|") == std::string::npos) RaiseCompileError(38);
    if (text.empty() || text[0] != '(') RaiseCompileError(11);
    size_t close = ClosingParenthesis(text);
    if (close == std::string::npos) RaiseCompileError(11);
    std::string rest = TrimLeadingBlanks(text.substr(close + 1));
    if (rest.empty()) {
        text = TrimBlanks(text.substr(1, text.size() - 2));
        close = ClosingParenthesis(text);
        if (close == std::string::npos) RaiseCompileError(11);
        rest = TrimLeadingBlanks(text.substr(close + 1));
    }
    if (rest.empty() || (rest[0] != '&' && rest[0] != '|')) RaiseCompileError(38);
    const bool isAnd = rest[0] == '&';
    auto strip = [](std::string part) {
        part = TrimBlanks(part);
        if (!part.empty() && part[0] == '(') {
            part.erase(0, 1);
            if (!part.empty() && part.back() == ')') part.pop_back();
        }
        return part;
    };
    const std::string first = strip(text.substr(0, close + 1)), second = strip(rest.substr(1));
    // The first part jumps to the label itself when it alone can decide the
    // whole condition that way; otherwise past the second part (L2).
    const bool firstToLabel = isAnd == (jumpSense == 1);
    const std::string l2 = firstToLabel ? std::string() : NewInternalJumpLabel_mibo();
    int constant = 0, always = 0;
    CompileCondition_mibo(first, processorCode, isAnd ? 1 : 0, firstToLabel ? label : l2, &constant, &always);
    if (constant && always) {
        *isConstant = 1;
        *alwaysJumps = firstToLabel ? 1 : 0;
        return;
    }
    constant = always = 0;
    CompileCondition_mibo(second, processorCode, jumpSense, label, &constant, &always);
    if (constant && always) Emit_mibo("JMP", label);
    if (!firstToLabel) EmitLabel_mibo(l2);
}

} // namespace

void CompileCondition_mibo(std::string condition, int processorCode, int jumpSense, std::string label,
                           int* isConstant, int* alwaysJumps) {
    *isConstant = 0;
    for (;;) {
        condition = TrimBlanks(condition);
        int depth = 0;
        bool enclosed = !condition.empty() && condition[0] == '(';
        for (size_t i = 0; i < condition.size(); ++i) {
            depth += condition[i] == '(' ? 1 : condition[i] == ')' ? -1 : 0;
            if (depth == 0 && i + 2 < condition.size()) enclosed = false;
        }
        if (depth < 0) RaiseCompileError(39);
        if (depth > 0) RaiseCompileError(11);
        if (!enclosed || condition.back() != ')') break;
        condition = condition.substr(1, condition.size() - 2);
    }
    const size_t at = condition.find_first_of(kRelations);
    if (at == std::string::npos) RaiseCompileError(37);
    const std::string rest = condition.substr(at);
    const size_t operand = rest.find_first_of(" 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ(-@");
    if (operand == std::string::npos) RaiseCompileError(8);
    const std::string left = TrimBlanks(condition.substr(0, at)), op = TrimBlanks(rest.substr(0, operand)),
                      right = TrimBlanks(rest.substr(operand));
    // "A = < B": an operand may begin at the blank, so "<" would open the
    // right side; "=<" is no comparison.
    if (!right.empty() && std::strchr(kRelations, right[0])) RaiseCompileError(37);
    if (right.find_first_of(kRelations) != std::string::npos) {
        CompileCompound(condition, right, processorCode, jumpSense, label, isConstant, alwaysJumps);
        return;
    }
    // The right side first, as it always was: its error is the one named, whichever
    // compiler built us.
    const int rightType = ExpressionDataType_mibo(right, processorCode);
    int type = CombineDataTypes(ExpressionDataType_mibo(left, processorCode), rightType);
    if (type == 6) RaiseCompileError(1);
    if (op.size() != 1 || !std::strchr(kRelations, op[0])) RaiseCompileError(37);
    bool value = false;
    if (CompileConditionPart(left, right, type, processorCode, op, value)) {
        *isConstant = 1;
        *alwaysJumps = value != (jumpSense == 1) ? 1 : 0;
        return;
    }
    Emit_mibo(JumpFor(op, jumpSense), label);
}
