// Conditions and comparisons of the TigerSHARC code generators.
#include "tiger/expr/condition.h"

#include "tiger/expr/block_choice.h"
#include "tiger/expr/data_types.h"
#include "tiger/expr/expr_state.h"
#include "tiger/expr/expression.h"
#include "tiger/expr/load_phases.h"
#include "tiger/expr/reduction.h"

#include "tiger/regs/regs_state.h"
#include "tiger/stmt/generator.h"

#include "compile_error.h"
#include "text_utils.h"

#include <array>
#include <exception>

namespace {

constexpr const char* kComparisonCharacters = "=<>\xA7$#";

// Drops parentheses that enclose the whole text, as often as they do.
std::string WithoutOuterParentheses(std::string_view text) {
    for (;;) {
        text = TrimBlanksView(text);
        int depth = 0, lowest = 1;
        for (size_t i = 0; i < text.size(); ++i) {
            depth += text[i] == '(' ? 1 : text[i] == ')' ? -1 : 0;
            if (i + 1 < text.size() && depth < lowest) lowest = depth;
        }
        if (depth < 0) RaiseCompileError(39);
        if (depth > 0) RaiseCompileError(11);
        if (text.size() < 2 || text.front() != '(' || text.back() != ')' || lowest < 1)
            return std::string(text);
        text = text.substr(1, text.size() - 2);
    }
}

// Hardware condition of an operator and whether the N prefix goes with
// jumping when the condition fails (else with jumping when it holds).
struct Relation {
    char op;
    const char* condition;
    bool negatedWhenFalse;
};
constexpr Relation kRelations[] = {{'=', "EQ", true},  {'\xA7', "EQ", false}, {'<', "LT", true},
                                   {'>', "LE", false}, {'#', "LT", false},    {'$', "LE", true}};

const Relation& RelationOf(const std::string& op) {
    if (op.size() == 1)
        for (const Relation& r : kRelations)
            if (r.op == op[0]) return r;
    RaiseCompileError(37);
}

bool IsReversedFloatComparison(int compute, int dataType, const std::string& op) {
    return compute && (dataType == 5 || dataType == 7) && (op == ">" || op == "#");
}

void AppendJumpLine(std::string& code, const std::string& name, const std::string& label) {
    code.reserve(code.size() + name.size() + label.size() + 18);
    code += "IF ";
    code += name;
    code += ", JUMP ";
    code += label;
    code += " (NP);;\n";
}

// The value of a constant side in the comparison's type: -1, 0 or 1 as x
// is below, equal to or above y.
int Order(const CAusdruck_tiger& a, const CAusdruck_tiger& b, int type) {
    const auto text = [type](const CAusdruck_tiger& t) {
        return t.m_ConstantType == type ? t.m_Text
                                        : ConvertConstantType_tiger(t.m_Text, type, t.m_ConstantType);
    };
    const std::string x = text(a), y = text(b);
    if (type == 8) {
        const int64_t p = Int64ConstantValue(x), q = Int64ConstantValue(y);
        return p < q ? -1 : p > q ? 1 : 0;
    }
    if (type == 5 || type == 7) {
        const double p = type == 5 ? SingleFloatValue_tiger(x) : ParseConstantText_tiger(x),
                     q = type == 5 ? SingleFloatValue_tiger(y) : ParseConstantText_tiger(y);
        return p < q ? -1 : p > q ? 1 : 0;
    }
    const int32_t p = ConstantTextToInteger_tiger(x, 3), q = ConstantTextToInteger_tiger(y, 3);
    return p < q ? -1 : p > q ? 1 : 0;
}

// Two constant sides decide the comparison: 1 with the result, else 0.
int DecideConstants(const TokenList_tiger& left, const TokenList_tiger& right, char op, int type,
                    int& result) {
    const CAusdruck_tiger &a = *left[0], &b = *right[0];
    if (a.GetKind() != CAusdruck_tiger::kConstant || b.GetKind() != CAusdruck_tiger::kConstant) {
        // Texts compare by their characters.
        const std::string x = GetSingleConstant_tiger(left, 0, type),
                          y = GetSingleConstant_tiger(right, 0, type);
        if (op != '=' && op != '\xA7') return 0;
        result = (x == y) == (op == '=') ? 1 : 0;
        return 1;
    }
    if (type != 3 && type != 5 && type != 7 && type != 8) return 0;
    const int order = Order(a, b, type);
    switch (op) {
    case '=':
        result = order == 0;
        break;
    case '\xA7':
        result = order != 0;
        break;
    case '<':
        result = order < 0;
        break;
    case '$':
        result = order <= 0;
        break;
    case '>':
        result = order > 0;
        break;
    default:
        result = order >= 0;
    }
    return 1;
}

// Part of a compound condition with its own parentheses removed.
std::string CompoundPart(std::string part) {
    part = TrimBlanks(part);
    if (!part.empty() && part[0] == '(') {
        part.erase(0, 1);
        if (!part.empty() && part.back() == ')') part.pop_back();
    }
    return part;
}

std::string CompileCompound(std::string text, int processorCode, int jumpWhenFalse, const std::string& label,
                            int& constantFlag, int& constantJump) {
    if (text.empty() || text[0] != '(') RaiseCompileError(11);
    std::string rest;
    size_t close = 0;
    for (;;) {
        int depth = 0;
        close = std::string::npos;
        for (size_t i = 0; i < text.size(); ++i) {
            depth += i == 0 ? 1 : text[i] == '(' ? 1 : text[i] == ')' ? -1 : 0;
            if (depth == 0) {
                close = i;
                break;
            }
        }
        if (close == std::string::npos) RaiseCompileError(11);
        rest = TrimBlanks(text.substr(close + 1));
        if (!rest.empty()) break;
        text = TrimBlanks(text.substr(1, close - 1));
        if (text.empty()) RaiseCompileError(11);
    }
    if (rest[0] != '&' && rest[0] != '|') RaiseCompileError(38);
    const bool isAnd = rest[0] == '&';
    const std::string left = CompoundPart(text.substr(0, close + 1));
    const std::string right = CompoundPart(rest.substr(1));

    // AND jumping when false and OR jumping when true send both parts to
    // the label; the other two let the left part skip the right one.
    const bool direct = isAnd == (jumpWhenFalse != 0);
    const std::string skip = direct ? label : NewInternalJumpLabel();
    const int leftWhenFalse = isAnd ? 1 : 0;
    std::string name;
    int leftConstant = 0, leftJump = 0;
    std::string code =
        CompileCondition_tiger(left, processorCode, name, leftWhenFalse, skip, leftConstant, leftJump, 1);
    if (leftConstant && leftJump) {
        constantFlag = 1;
        constantJump = direct ? 1 : 0;
        return "";
    }
    int rightConstant = 0, rightJump = 0;
    code +=
        CompileCondition_tiger(right, processorCode, name, jumpWhenFalse, label, rightConstant, rightJump, 1);
    if (rightConstant && leftConstant) {
        // Both decided: the right part alone decides the jump.
        constantFlag = 1;
        constantJump = rightJump;
        return "";
    }
    if (rightConstant && rightJump) code += "JUMP " + label + "(NP);;\n";
    if (!direct) code += skip + ":\n";
    return code;
}

// A side of a comparison compiled for its type; `list` is empty unless it
// may stand for the comparison's own compile of it (GetExpressionTypeKeepingList_tiger).
struct TypedSide {
    TokenList_tiger list;
    int type = 3;
};

std::string CompileComparison(const std::string& left, const std::string& right, TypedSide typed[2],
                              int& dataType, int processorCode, int& compute, int& firstFile,
                              const std::string& op, int& constantFlag, int& constantResult, int cachingOff);

} // namespace

std::string CompileCondition_tiger(const std::string& condition, int processorCode,
                                   std::string& conditionName, int jumpWhenFalse, const std::string& label,
                                   int& constantFlag, int& constantJump, int cachingOff) {
    constantFlag = 0;
    const std::string text = WithoutOuterParentheses(condition);
    const size_t at = text.find_first_of(kComparisonCharacters);
    if (at == std::string::npos) RaiseCompileError(37);
    const size_t rightAt = text.find_first_of(" 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ(-@", at);
    if (rightAt == std::string::npos) RaiseCompileError(8);
    const std::string_view whole(text);
    const std::string left(TrimBlanksView(whole.substr(0, at)));
    const std::string op(TrimBlanksView(whole.substr(at, rightAt - at)));
    const std::string right(TrimBlanksView(whole.substr(rightAt)));
    if (right.find_first_of(kComparisonCharacters) != std::string::npos) {
        if (right.find_first_of("&|") == std::string::npos) RaiseCompileError(38);
        return CompileCompound(text, processorCode, jumpWhenFalse, label, constantFlag, constantJump);
    }

    // The right side's type first, so that of two faults the right one is named.
    TypedSide typed[2];
    typed[1].type = GetExpressionTypeKeepingList_tiger(typed[1].list, right, processorCode);
    typed[0].type = GetExpressionTypeKeepingList_tiger(typed[0].list, left, processorCode);
    int type = CombineDataTypes_tiger(typed[0].type, typed[1].type);
    if (type == 6) RaiseCompileError(1);
    int compute = 0, firstFile = 0, isConstant = 0, result = 0;
    std::string code = CompileComparison(left, right, typed, type, processorCode, compute, firstFile, op,
                                         isConstant, result, cachingOff);
    // FLOAT ">" and ">=" compare the other way round ("<", "<="): as "not
    // <=" and "not <" they would hold with a NaN.
    const Relation& relation =
        RelationOf(IsReversedFloatComparison(compute, type, op) ? op == ">" ? "<" : "$" : op);
    if (isConstant) {
        constantFlag = 1;
        constantJump = jumpWhenFalse ? !result : result;
        return "";
    }
    const bool negated = relation.negatedWhenFalse == (jumpWhenFalse != 0);
    conditionName.clear();
    if (negated) conditionName += 'N';
    if (compute) {
        conditionName += firstFile ? 'X' : 'Y';
        conditionName += 'A';
    } else {
        conditionName += firstFile ? 'J' : 'K';
    }
    conditionName += relation.condition;
    AppendJumpLine(code, conditionName, label);
    return code;
}

std::string CompileComparison_tiger(const std::string& left, const std::string& right, int& dataType,
                                    int processorCode, int& compute, int& firstFile, const std::string& op,
                                    int& constantFlag, int& constantResult, int cachingOff) {
    TypedSide untyped[2];
    return CompileComparison(left, right, untyped, dataType, processorCode, compute, firstFile, op,
                             constantFlag, constantResult, cachingOff);
}

namespace {

std::string CompileComparison(const std::string& left, const std::string& right, TypedSide typed[2],
                              int& dataType, int processorCode, int& compute, int& firstFile,
                              const std::string& op, int& constantFlag, int& constantResult, int cachingOff) {
    constantFlag = 0;
    const ExpressionPipeline_tiger& pipeline = g_ExpressionPipeline_tiger;
    if (!pipeline.compile) RaiseCompileError(1);
    using Compile = void (*)(TokenList_tiger&, const std::string&, int, int&);
    const Compile* compiler = pipeline.compile.target<Compile>();
    const bool ownCompiler = compiler && *compiler == &CompileExpression_tiger;
    TokenList_tiger lists[2];
    // A side that only a wide constant makes INT64 reads its constants so.
    dataType = dataType == 8 ? 8 : 3;
    const std::string* sides[2] = {&left, &right};
    for (int side = 0; side < 2; ++side) {
        // A side compiled from INTEGER for its type is that list already.
        if (ownCompiler && dataType == 3 && !typed[side].list.empty()) {
            lists[side] = std::move(typed[side].list);
            dataType = typed[side].type;
            continue;
        }
        pipeline.compile(lists[side], *sides[side], processorCode, dataType);
    }
    if (dataType == 10) RaiseCompileError(87);

    if (IsSingleOperandExpression_tiger(lists[0], processorCode) &&
        IsSingleOperandExpression_tiger(lists[1], processorCode)) {
        if (op.size() == 1 && DecideConstants(lists[0], lists[1], op[0], dataType, constantResult)) {
            constantFlag = 1;
            return "";
        }
    }

    if (!pipeline.chooseBlock || !pipeline.chooseFile || !pipeline.preload || !pipeline.functionCalls ||
        !pipeline.groups || !pipeline.flatList)
        RaiseCompileError(1);
    int deciding = 0;
    {
        const BlockChoiceScope_tiger once;
        int choice = pipeline.chooseBlock(lists[0], processorCode, dataType);
        if (choice == 0) {
            deciding = 1;
            choice = pipeline.chooseBlock(lists[1], processorCode, dataType);
        }
        switch (choice) {
        case 0:
            compute = dataType == 3 ? 0 : 1;
            break;
        case 2:
        case 8:
            compute = 1;
            break;
        case 4: {
            const int other = deciding ? choice : pipeline.chooseBlock(lists[1], processorCode, dataType);
            compute = other == 2 || other == 8 ? 1 : 0;
            break;
        }
        default:
            RaiseCompileError(1);
        }
        firstFile = pipeline.chooseFile(lists[deciding], processorCode, compute, dataType);
    }
    if (!compute && dataType != 3 && dataType != 8) RaiseCompileError(1);
    if (compute && dataType == 6) RaiseCompileError(1);

    CRegisterBelegung_tiger* allocator = g_TigerRegisterAllocator;
    if (!allocator) RaiseCompileError(1);
    std::string code, registers[2];
    const std::string* texts[2] = {&left, &right};
    const auto bothSides = [&] {
        for (int side = 0; side < 2; ++side) {
            const std::string& text = *texts[side];
            const std::string key = IsRegisterVariable_tiger(text) ? "[" + text + "]" : text;
            int reused = 0;
            allocator->AllocRegisterFor(&registers[side], compute, firstFile, dataType, &key, &reused);
            if (reused) continue;
            if (cachingOff) allocator->SetCachingDisabled(1);
            int type = dataType;
            TokenList_tiger& list = lists[side];
            for (const auto* phase :
                 {&pipeline.preload, &pipeline.functionCalls, &pipeline.groups, &pipeline.flatList})
                code += (*phase)(list, registers[side], processorCode, type, compute, firstFile);
            if (cachingOff)
                allocator->SetCachingDisabled(0);
            else
                allocator->SetRegisterValue(key, registers[side], dataType);
        }
    };
    if (!compute) {
        bothSides();
    } else {
        // The file the operands' cached values chose may lack the registers
        // both sides need (in a library routine its parameters hold pairs of
        // it): the comparison is compiled again in the other file, from the
        // state before, and the first error stands when that fails too.
        const CRegisterBelegung_tiger before(*allocator);
        TigerExprState& e = g_ExprState_tiger;
        const std::array<int*, 13> places = {
            &e.intTempsInUse,    &e.floatTempsInUse,    &e.float40TempsInUse,    &e.int64TempsInUse,
            &e.intTempsDeclared, &e.floatTempsDeclared, &e.float40TempsDeclared, &e.int64TempsDeclared,
            &e.stack1Depth,      &e.stack2Depth,        &e.stack1Usage,          &e.stack2Usage,
            &e.constTableCounter};
        std::array<int, 13> counters{};
        for (size_t n = 0; n < places.size(); ++n)
            counters[n] = *places[n];
        try {
            bothSides();
        } catch (const CCompilerexception&) {
            const std::exception_ptr first = std::current_exception();
            for (auto& list : lists)
                FreeTokenList_tiger(list);
            allocator->RestoreState(before);
            if (cachingOff) allocator->SetCachingDisabled(0);
            for (size_t n = 0; n < places.size(); ++n)
                *places[n] = counters[n];
            code.clear();
            registers[0].clear(), registers[1].clear();
            firstFile = 1 - firstFile;
            try {
                for (int side = 0; side < 2; ++side)
                    pipeline.compile(lists[side], *sides[side], processorCode, dataType);
                bothSides();
            } catch (const CCompilerexception&) {
                std::rethrow_exception(first);
            }
        }
    }

    if (compute) {
        const int first = IsReversedFloatComparison(compute, dataType, op) ? 1 : 0;
        code += std::string(firstFile ? "X" : "Y") + (dataType == 8 ? "L" : "") +
                (dataType == 5 || dataType == 7 ? "F" : "") + "COMP(" +
                StripRegisterPrefix(registers[first]) + "," + StripRegisterPrefix(registers[1 - first]) +
                ");;\n";
    } else {
        code.append("COMP(").append(registers[0]).append(",").append(registers[1]).append(");;\n");
    }
    allocator->ReleaseRegister(registers[0]);
    allocator->ReleaseRegister(registers[1]);
    return code;
}

} // namespace
