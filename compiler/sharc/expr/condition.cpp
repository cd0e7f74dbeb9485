#include "sharc/expr/condition.h"

#include <cctype>

#include "compile_error.h"
#include "sharc/expr/data_types.h"
#include "sharc/expr/expr_state.h"
#include "sharc/expr/expression.h"
#include "sharc/expr/operand_tests.h"
#include "sharc/expr/register_pool.h"
#include "sharc/program.h"
#include "text_utils.h"

namespace {

const std::string kComparisons = "=<>\xA7$#";

// Removes parentheses around the whole condition; errors 39 and 11 for
// unbalanced ones.
std::string StripOuterParentheses(std::string text) {
    for (;;) {
        text = TrimBlanks(text);
        int depth = 0;
        bool wrapped = !text.empty() && text[0] == '(';
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '(')
                ++depth;
            else if (text[i] == ')')
                --depth;
            if (depth == 0 && i + 2 < text.size()) wrapped = false;
        }
        if (depth < 0) RaiseCompileError(39);
        if (depth > 0) RaiseCompileError(11);
        if (wrapped && text.back() == ')')
            text = text.substr(1, text.size() - 2);
        else
            return text;
    }
}

std::string Mnemonic(const std::string& op, int negate) {
    static const char* const kTable[][3] = {{"=", "EQ", "NE"}, {"\xA7", "NE", "EQ"}, {"<", "LT", "GE"},
                                            {">", "GT", "LE"}, {"#", "GE", "LT"},    {"$", "LE", "GT"}};
    for (const auto& row : kTable)
        if (op == row[0]) return negate ? row[2] : row[1];
    RaiseCompileError(37);
}

std::string DoubleComparison(const std::string& left, const std::string& op, const std::string& right,
                             int processorCode, int negate) {
    std::string code;
    std::string ra = AllocRRegister_adsp(1);
    std::string rb = AllocRRegister_adsp(1);
    std::string ix = AllocIRegister_adsp(1);
    std::string d1 = NewDoubleTemporary_adsp(code);
    std::string d2 = NewDoubleTemporary_adsp(code);
    auto addressInto = [&](const std::string& symbol) {
        code += ra + " = I0;\n";
        code += rb + " = " + symbol + " ;\n";
        code += ra + " = " + ra + " + " + rb + " ;\n";
        code += ix + " = " + ra + " ;\n";
    };
    addressInto(d1);
    code += CompileDoubleExpression_adsp(left, ix, processorCode);
    addressInto(d2);
    code += CompileDoubleExpression_adsp(right, ix, processorCode);
    FreeRegister_adsp(ra);
    FreeRegister_adsp(rb);
    FreeRegister_adsp(ix);
    std::string n1 = d1.substr(7), n2 = d2.substr(7);
    g_VariableMap[n1] = d1;
    g_VariableMap[n2] = d2;
    ra = AllocRRegister_adsp(1);
    rb = AllocRRegister_adsp(1);
    bool expectZero = (op == "\xA7") != (negate != 0);
    code += rb + (expectZero ? " = 0;\n" : " = 1;\n");
    std::string call;
    if (op == "=" || op == "\xA7")
        call = "DOUBLE_EQ( " + n1 + " , " + n2 + " )";
    else if (op == ">")
        call = "DOUBLE_GT( " + n1 + " , " + n2 + " )";
    else if (op == "<")
        call = "DOUBLE_GT( " + n2 + " , " + n1 + " )";
    else if (op == "#")
        call = "DOUBLE_GE( " + n1 + " , " + n2 + " )";
    else if (op == "$")
        call = "DOUBLE_GE( " + n2 + " , " + n1 + " )";
    else
        RaiseCompileError(37);
    code += CompileIntegerExpression_adsp(call, ra, processorCode);
    code += "COMP(" + ra + "," + rb + ");\n";
    FreeRegister_adsp(ra);
    FreeRegister_adsp(rb);
    return code;
}

std::string Combination(const std::string& whole, int processorCode, std::string& mnemonic, int negate) {
    std::string text = TrimBlanks(whole);
    if (text.empty() || text[0] != '(') RaiseCompileError(11);
    std::string first, rest;
    for (;;) {
        int depth = 1;
        size_t i = 1;
        for (; i < text.size() && depth > 0; ++i) {
            if (text[i] == '(')
                ++depth;
            else if (text[i] == ')')
                --depth;
        }
        if (depth > 0) RaiseCompileError(11);
        first = text.substr(0, i);
        rest = TrimLeadingBlanks(text.substr(i));
        if (!rest.empty()) break;
        text = TrimBlanks(first.substr(1, first.size() - 2));
    }
    if (rest[0] != '&' && rest[0] != '|') RaiseCompileError(38);
    char connector = rest[0];
    std::string second = TrimBlanks(rest.substr(1));
    first = TrimBlanks(first);
    for (std::string* part : {&first, &second}) {
        if (!part->empty() && (*part)[0] == '(') {
            part->erase(0, 1);
            if (!part->empty() && part->back() == ')') part->pop_back();
        }
    }
    std::string label = NewInternalJumpLabel();
    mnemonic = negate ? "NE" : "EQ";
    std::string rx = AllocRRegister_adsp(1);
    std::string code = rx + " = " + rx + " - " + rx + ";\n";
    std::string m1, m2;
    if (connector == '&') {
        code += CompileCondition_adsp(first, processorCode, m1, 1);
        code += "IF " + m1 + " JUMP (PC, " + label + ");\n";
        code += CompileCondition_adsp(second, processorCode, m2, 0);
        code += "IF " + m2 + " " + rx + " = " + rx + " - 1 ;\n";
        code += label + ": ;\n";
        code += rx + " = " + rx + " + 1 ;\n";
    } else {
        code += CompileCondition_adsp(first, processorCode, m1, 0);
        code += "IF " + m1 + " JUMP (PC, " + label + ");\n";
        code += CompileCondition_adsp(second, processorCode, m2, 1);
        code += "IF " + m2 + " " + rx + " = " + rx + " + 1;\n";
        code += label + ": ;\n";
        code += rx + " = PASS " + rx + ";\n";
    }
    FreeRegister_adsp(rx);
    return code;
}

// Whether the text names a DOUBLE variable.
bool NamesADouble(const std::string& text) {
    auto nameChar = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@';
    };
    for (size_t p = 0; p < text.size();) {
        if (!nameChar(text[p])) {
            ++p;
            continue;
        }
        size_t q = p;
        while (q < text.size() && nameChar(text[q]))
            ++q;
        const std::string word = text.substr(p, q - p);
        p = q;
        if (std::isalpha(static_cast<unsigned char>(word[0])) && g_VariableMap.count(word) &&
            GetVariableDataType_adsp(word) == kTypeDouble_adsp)
            return true;
    }
    return false;
}

} // namespace

std::string CompileCondition_adsp(const std::string& condition, int processorCode, std::string& mnemonic,
                                  int negate) {
    std::string text = StripOuterParentheses(condition);
    size_t c = text.find_first_of(kComparisons);
    if (c == std::string::npos) RaiseCompileError(37);
    std::string left = TrimBlanks(text.substr(0, c));
    size_t r = text.find_first_of(" 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ(-@", c);
    if (r == std::string::npos) RaiseCompileError(8);
    std::string op = TrimBlanks(text.substr(c, r - c));
    std::string right = TrimBlanks(text.substr(r));
    if (right.find_first_of(kComparisons) != std::string::npos) {
        if (right.find_first_of("&|") == std::string::npos) RaiseCompileError(38);
        return Combination(text, processorCode, mnemonic, negate);
    }
    TempCounters_adsp saved = SaveTempCounters_adsp();
    g_DoubleOperandSeen = 0;
    int dataType = kTypeInteger_adsp;
    const RegisterPool_adsp pool = g_RegisterPool_adsp;
    g_RegisterPoolExhausted_adsp = false;
    try {
        ProbeOperandType_adsp(left, processorCode, dataType);
        ProbeOperandType_adsp(right, processorCode, dataType);
    } catch (CCompilerexception& e) {
        // The probe reads a DOUBLE operand alone; one inside an expression
        // says so by refusing the mix: the compare is a DOUBLE one. So it is
        // where the probe's FLOAT folds overflow beside a DOUBLE, which the
        // DOUBLE compare does not fold.
        const bool exhausted = e.m_ErrorNumber == 1 && g_RegisterPoolExhausted_adsp;
        const bool overflow = e.m_ErrorNumber == 99 && (NamesADouble(left) || NamesADouble(right));
        if (e.m_ErrorNumber != 88 && !exhausted && !overflow) throw;
        g_RegisterPool_adsp = pool;
        if (exhausted) {
            // Operands the registers do not hold: their type as their spilled compiles find it.
            RestoreTempCounters_adsp(saved);
            dataType = SpilledExpressionType_adsp(left, processorCode, kTypeInteger_adsp);
            dataType = SpilledExpressionType_adsp(right, processorCode, dataType);
        } else {
            g_DoubleOperandSeen = 1;
        }
    }
    if (g_DoubleOperandSeen == 1) dataType = kTypeDouble_adsp;
    RestoreTempCounters_adsp(saved);
    if (dataType == kTypeDouble_adsp) {
        std::string code = DoubleComparison(left, op, right, processorCode, negate);
        mnemonic = "EQ";
        return code;
    }
    // A FLOAT compare with a NaN sets neither AZ nor AN, which GT and GE
    // read as true: > and >= compare the other way round, where LT and LE
    // are false, as every ordered compare with a NaN is.
    const bool reversed = dataType == kTypeFloat_adsp && (op == ">" || op == "#");
    if (reversed) op = op == ">" ? "<" : "$";
    std::string m = Mnemonic(op, negate);
    std::string code = CompileComparison_adsp(left, right, dataType, processorCode, reversed);
    mnemonic = m;
    return code;
}

std::string CompileComparison_adsp(const std::string& left, const std::string& right, int dataType,
                                   int processorCode, bool reversed) {
    if (dataType == kTypeString_adsp) RaiseCompileError(87);
    bool isFloat = dataType == kTypeFloat_adsp;
    auto registerFor = [&](const std::string& operand) {
        std::string reg;
        if (!IsRegisterVariable_adsp(operand) && LookupVariableRegister_adsp(operand, reg)) return reg;
        return isFloat ? AllocFRegister_adsp(1) : AllocRRegister_adsp(1);
    };
    auto compile = [&](const std::string& operand, const std::string& reg) {
        return isFloat ? CompileFloatExpression_adsp(operand, reg, processorCode)
                       : CompileIntegerExpression_adsp(operand, reg, processorCode);
    };
    const RegisterPool_adsp pool = g_RegisterPool_adsp;
    const TempCounters_adsp temps = SaveTempCounters_adsp();
    const int labels = g_InternalLabelCounter;
    std::string r1 = registerFor(left);
    std::string r2 = registerFor(right);
    std::string code;
    try {
        code = compile(left, r1);
        code += compile(right, r2);
    } catch (CCompilerexception& e) {
        // An operand too long for the registers the other one's value and
        // register leave: the left value waits in memory while the right
        // one is computed, unless the left is a variable held in a register.
        const bool outOfRegisters =
            (e.m_ErrorNumber == 1 && g_RegisterPoolExhausted_adsp) || e.m_ErrorNumber == 2;
        std::string held;
        if (!outOfRegisters || (!IsRegisterVariable_adsp(left) && LookupVariableRegister_adsp(left, held)))
            throw;
        g_RegisterPool_adsp = pool;
        RestoreTempCounters_adsp(temps);
        g_InternalLabelCounter = labels;
        g_RegisterPoolExhausted_adsp = false;
        code.clear();
        const std::string first = isFloat ? AllocFRegister_adsp(1) : AllocRRegister_adsp(1);
        code = compile(left, first);
        const std::string waiting = isFloat ? NewFloatTemporary_adsp(code) : NewIntTemporary_adsp(code);
        code += "DM(" + waiting + ",I0) = " + first + ";\n";
        FreeRegister_adsp(first);
        r2 = registerFor(right);
        code += compile(right, r2);
        r1 = isFloat ? AllocFRegister_adsp(1) : AllocRRegister_adsp(1);
        code += r1 + " = DM(" + waiting + ",I0);\n";
    }
    code += reversed ? "COMP(" + r2 + "," + r1 + ");\n" : "COMP(" + r1 + "," + r2 + ");\n";
    FreeRegister_adsp(r1);
    FreeRegister_adsp(r2);
    return code;
}
