/*
 * Represents one token of an expression: a constant, bracket, operator, variable or string
 * literal, or the place that holds an intermediate result. Building a token from text classifies
 * it and may change the wanted type of the whole expression through a reference parameter.
 * Operator tokens then supply precedence and constant folding, while operand tokens answer
 * questions about memory and type and emit stores. A token that holds a register returns it to the
 * pool when destroyed, unless it has been detached first.
 */
#include "sharc/expr/ausdruck.h"

#include <cmath>
#include <cstdint>

#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "encoded_symbols.h"
#include "number_literals.h"
#include "port.h"
#include "sharc/expr/data_types.h"
#include "sharc/expr/expr_state.h"
#include "sharc/expr/operand_tests.h"
#include "sharc/program.h"
#include "string_literals.h"
#include "text_utils.h"

namespace {} // namespace

// The first character decides the kind. A leading minus therefore makes an operator, never a
// negative constant; negative constants arise through NegateConstant. wantedType is both input and
// output, so the order in which tokens are built can matter.
CAusdruck_adsp::CAusdruck_adsp(const std::string& text, int& wantedType, int processorCode)
    : m_Text(TrimTrailingBlanks(TrimLeadingBlanks(text))), m_ProcessorCode(processorCode) {
    char first = At(m_Text, 0);
    if (IsDigit(first)) {
        m_Kind = kConstant;
        ClassifyConstant(wantedType);
    } else if (first == '(') {
        m_Kind = kOpen;
    } else if (first == ')') {
        m_Kind = kClose;
    } else if (first != '\0' && std::string("+-*/&|^%").find(first) != std::string::npos) {
        m_Kind = kOperator;
    } else {
        ClassifyVariable(wantedType);
    }
}

void CAusdruck_adsp::ClassifyConstant(int& wantedType) {
    if (m_Text.find(',') != std::string::npos) RaiseCompileError(49);
    // In a DOUBLE expression the number stays as written, without normalising or a change of type.
    if (wantedType == kTypeDouble_adsp) return;
    if (m_Text.find('.') != std::string::npos) {
        wantedType = kTypeFloat_adsp;
        return;
    }
    // Has to come before the search for an exponent, because E is also a hexadecimal digit: 1E5H
    // is an integer here, not 1 times 10^5.
    if (m_Text.back() == 'H') {
        m_Text = FormatIntegerConstant_adsp(m_Text);
        return;
    }
    size_t e = m_Text.find('E', 1);
    if (e != std::string::npos) {
        float value = static_cast<float>(port::StrToDouble(m_Text));
        // An exponent alone does not make a float. 3E5 stays an integer, while 3E10 exceeds the
        // limit and becomes 3.E10, and 5E-1 becomes 5.E-1. The inserted point marks the text as
        // float for later tests such as the one in FoldConstants.
        if (At(m_Text, e + 1) == '-' || value > 2000000000.0f || value < -2000000000.0f) {
            m_Text.insert(e, ".");
            wantedType = kTypeFloat_adsp;
            return;
        }
    }
    m_Text = FormatIntegerConstant_adsp(m_Text);
}

// Replaces the source name by its mapped symbol and checks that the index fits the kind of
// variable. Anything after the first blank is dropped.
void CAusdruck_adsp::ClassifyVariable(int& wantedType) {
    size_t blank = m_Text.find(' ');
    if (blank != std::string::npos) m_Text.erase(blank);
    std::string index;
    size_t open = m_Text.find('[');
    // The map is searched by the bare name, so the index is cut off here and appended to the
    // symbol again afterwards.
    if (open != std::string::npos) {
        index = m_Text.substr(open);
        m_Text.erase(open);
    }
    if (m_Text.find("@TEXT@") != std::string::npos) {
        // Where a string is wanted the literal remains a literal; in a numeric expression it
        // becomes a constant holding a character code.
        const bool text = wantedType == kTypeString_adsp;
        m_Text = StringLiteralToken(ReportingContext_adsp(), m_Text, text, g_WarningsEnabled != 0);
        m_Kind = text ? kLiteral : kConstant;
        // The character code in hexadecimal digits: a DOUBLE line reads its
        // numbers as written, so it is written as a hexadecimal literal.
        if (!text && wantedType == kTypeDouble_adsp) m_Text += 'H';
        return;
    }
    auto it = g_VariableMap.find(m_Text);
    if (it == g_VariableMap.end()) RaiseCompileError(10);
    m_Text = it->second + index;
    m_Kind = kOperand;
    int type = GetSymbolDataType_adsp(m_Text);
    char kindLetter = At(m_Text, 3);
    bool hasIndex = m_Text.find('[') != std::string::npos;
    // A string in a numeric expression is accepted when it is indexed down to one element: kind
    // 'A' needs an index, kind 'D' needs two, recognised by "][".
    if (type == kTypeString_adsp && wantedType != kTypeString_adsp) {
        if ((kindLetter == 'A' && !hasIndex) || (kindLetter == 'D' && m_Text.find("][") == std::string::npos))
            RaiseCompileError(87);
    }
    // A DOUBLE operand leaves wantedType alone and just sets the global flag. Other types above
    // integer raise wantedType, unless DOUBLE is already wanted. The comparison relies on the
    // numeric order of the type constants.
    if (type == kTypeDouble_adsp)
        g_DoubleOperandSeen = 1;
    else if (type > kTypeInteger_adsp && wantedType != kTypeDouble_adsp)
        wantedType = type;
    // Outside string expressions, kind 'A' must have an index, an index on 'A' or 'D' must end
    // with its bracket, and kinds 'N' and 'B' must not have one.
    if (wantedType != kTypeString_adsp) {
        if (kindLetter == 'A' && !hasIndex) RaiseCompileError(12);
        if ((kindLetter == 'A' || kindLetter == 'D') && hasIndex && m_Text.back() != ']')
            RaiseCompileError(8);
        if ((kindLetter == 'N' || kindLetter == 'B') && hasIndex) RaiseCompileError(73);
    }
}

CAusdruck_adsp::CAusdruck_adsp(int wantedType, int processorCode, std::string& declarations)
    : m_Kind(kOperand), m_ProcessorCode(processorCode) {
    if (wantedType == kTypeDouble_adsp) {
        m_Text = NewDoubleTemporary_adsp(declarations);
    } else if (wantedType == kTypeString_adsp) {
        if (CountFreeIRegisters_adsp() < 2) RaiseCompileError(1);
        m_Text = AllocIRegister_adsp(1);
        m_HoldsRegister = 1;
    } else if (CountFreeRRegisters_adsp() < 7) {
        m_Text = wantedType == kTypeFloat_adsp ? NewFloatTemporary_adsp(declarations)
                                               : NewIntTemporary_adsp(declarations);
    } else {
        m_Text = wantedType == kTypeFloat_adsp ? AllocFRegister_adsp(1) : AllocRRegister_adsp(1);
        m_HoldsRegister = 1;
    }
}

// m_Detached is not copied. A copy of a register-holding token counts as a holder too, so one of
// the two must be detached or the same register is released twice.
CAusdruck_adsp::CAusdruck_adsp(const CAusdruck_adsp& other)
    : m_Text(other.m_Text), m_Kind(other.m_Kind), m_ProcessorCode(other.m_ProcessorCode),
      m_HoldsRegister(other.m_HoldsRegister), m_ConstantDivisor(other.m_ConstantDivisor),
      m_Divisor(other.m_Divisor), m_FloatReciprocal(other.m_FloatReciprocal) {}

CAusdruck_adsp::~CAusdruck_adsp() {
    if (m_HoldsRegister && !m_Detached) FreeRegister_adsp(m_Text);
}

std::string CAusdruck_adsp::GetName() const {
    // Without a blank, find returns npos and substr yields the whole text.
    return m_Text.substr(0, m_Text.find(' '));
}

// Gives up the release in the destructor: the register stays allocated, and whoever takes over its
// name has to free it. Tokens without a register are unaffected.
void CAusdruck_adsp::DetachRegister() {
    if (m_HoldsRegister) m_Detached = 1;
}

// Also true for tokens that never held a register.
bool CAusdruck_adsp::IsNotDetached() const {
    return !(m_HoldsRegister && m_Detached);
}

// Stored on the division operator, not on the operand. Zero is refused, so a marked operator
// always has a usable divisor.
void CAusdruck_adsp::MarkConstantDivisor(int32_t divisor) {
    if (m_Kind != kOperator || divisor == 0) RaiseCompileError(1);
    m_ConstantDivisor = 1;
    m_Divisor = divisor;
}

bool CAusdruck_adsp::IsConstantDivisor() const {
    if (m_Kind != kOperator) RaiseCompileError(1);
    return m_ConstantDivisor != 0;
}

void CAusdruck_adsp::MarkFloatReciprocal() {
    if (m_Kind != kOperator) RaiseCompileError(1);
    m_FloatReciprocal = 1;
}

bool CAusdruck_adsp::IsFloatReciprocal() const {
    return m_FloatReciprocal != 0;
}

int CAusdruck_adsp::GetDataType() const {
    if (m_Kind != kOperand) RaiseCompileError(1);
    return GetSymbolDataType_adsp(m_Text);
}

bool CAusdruck_adsp::IsDoubleVariable() const {
    // The order of the tests matters: GetDataType raises an error for anything but an operand, and
    // a held register's text is a register name rather than a symbol.
    return m_Kind == kOperand && !m_HoldsRegister && GetDataType() == kTypeDouble_adsp;
}

bool CAusdruck_adsp::IsString() const {
    if (m_HoldsRegister) return false;
    if (m_Kind == kLiteral) return true;
    return m_Kind == kOperand && GetDataType() == kTypeString_adsp;
}

// The letter at index 2 of the symbol gives the scope. A held register is not global; a letter
// other than G, L or R is an internal error.
bool CAusdruck_adsp::IsGlobalVariable() const {
    if (m_Kind != kOperand) RaiseCompileError(1);
    if (m_HoldsRegister) return false;
    char scope = At(m_Text, 2);
    if (scope == 'G') return true;
    if (scope == 'L' || scope == 'R') return false;
    RaiseCompileError(1);
}

// The kind is tested first because IsGlobalVariable raises an error for other tokens. Variables
// currently assigned to a register and those with scope 'R' do not count.
bool CAusdruck_adsp::IsLocalMemoryVariable() const {
    if (m_Kind != kOperand || m_HoldsRegister || IsGlobalVariable()) return false;
    std::string reg;
    if (LookupVariableRegister_adsp(m_Text, reg)) return false;
    return !(m_Text.size() > 2 && m_Text[2] == 'R');
}

int CAusdruck_adsp::GetSymbolKind() const {
    if (m_Kind != kOperand) RaiseCompileError(1);
    // The SHARC has no T symbols.
    const int kind = SymbolKindOf(m_Text);
    if (kind < 0 || kind > 3) RaiseCompileError(1);
    return kind;
}

bool CAusdruck_adsp::IsFifoElement() const {
    if (m_Kind != kOperand || m_Text.size() <= 8) return false;
    // What follows the eight-character prefix must itself be a key of the map, such as DATA[5].
    // Kind letter 'B' in that entry marks the FIFO.
    std::string rest = m_Text.substr(8);
    if (rest.rfind("DATA[", 0) != 0) return false;
    auto it = g_VariableMap.find(rest);
    return it != g_VariableMap.end() && At(it->second, 3) == 'B';
}

bool CAusdruck_adsp::IsExternalDataOn21160() const {
    if (m_Kind != kOperand) RaiseCompileError(1);
    if (m_ProcessorCode != 21160) return false;
    // Ordinary symbols carry their memory class at index 5. A DATA symbol does not, so the number
    // in its first brackets is used to look up the structure's own entry: [7] leads to DATA[7].
    if (m_Text.rfind("@JGD@LD", 0) != 0) return At(m_Text, 5) == 'E';
    size_t open = m_Text.find('[');
    size_t close = open == std::string::npos ? open : m_Text.find(']', open);
    if (close == std::string::npos) RaiseCompileError(8);
    auto it = g_VariableMap.find("DATA[" + m_Text.substr(open + 1, close - open - 1) + "]");
    return it != g_VariableMap.end() && At(it->second, 5) == 'E';
}

// Works on the text, not the value, so calling it twice restores the number. Removing a minus also
// removes the blanks behind it.
void CAusdruck_adsp::NegateConstant() {
    if (m_Kind != kConstant) RaiseCompileError(1);
    if (!m_Text.empty() && m_Text[0] == '-') {
        size_t keep = m_Text.find_first_not_of(' ', 1);
        m_Text.erase(0, keep == std::string::npos ? m_Text.size() : keep);
    } else {
        m_Text.insert(0, "-");
    }
}

// Returns the register in which the token's value is to be delivered, without emitting code to
// load it. A newly allocated register is not recorded in the token, so the caller has to free it.
std::string CAusdruck_adsp::GetResultRegister(int wantedType) const {
    if (m_HoldsRegister) return m_Text;
    if (m_Kind != kConstant && m_Kind != kOperand) RaiseCompileError(1);
    std::string reg;
    if (m_Kind == kOperand && LookupVariableRegister_adsp(m_Text, reg) && !IsRegisterVariable_adsp(m_Text)) {
        // A variable's register is reused if its letter fits the wanted type. If a float is wanted
        // and the variable sits in R3, a new F register is allocated instead, leaving the
        // variable's copy untouched.
        if (wantedType == kTypeFloat_adsp && reg[0] != 'F')
            reg = AllocFRegister_adsp(1);
        else if (wantedType != kTypeFloat_adsp && reg[0] != 'R')
            reg = AllocRRegister_adsp(1);
        return reg;
    }
    if (wantedType == kTypeFloat_adsp)
        reg = AllocFRegister_adsp(1);
    else if (wantedType == kTypeDouble_adsp || wantedType == kTypeString_adsp)
        reg = AllocIRegister_adsp(1);
    else
        reg = AllocRRegister_adsp(1);
    if (reg.empty()) RaiseCompileError(1);
    return reg;
}

// ---- precedence and constant folding ----

int CAusdruck_adsp::GetPrecedence() const {
    if (m_Kind != kOperator) return -1;
    return OperatorPrecedence(m_Text);
}

bool CAusdruck_adsp::HasLowerPrecedence(const CAusdruck_adsp& other) const {
    if (m_Kind != kOperator || other.m_Kind != kOperator) RaiseCompileError(1);
    // Strictly lower: two operators of equal precedence give false in both directions.
    return GetPrecedence() < other.GetPrecedence();
}

std::unique_ptr<CAusdruck_adsp>
CAusdruck_adsp::FoldConstants(const CAusdruck_adsp& left, const CAusdruck_adsp& right, int wantedType) const {
    // Called on the operator token. The operands must be constants, and the result is a new
    // constant token that the caller owns.
    if (m_Kind != kOperator) RaiseCompileError(1);
    char op = At(m_Text, 0);
    std::string text;
    bool negative = false;
    if (wantedType == kTypeShort_adsp || wantedType == kTypeInteger_adsp) {
        // Integer constants are kept as hexadecimal digits without a suffix, so H is added for
        // parsing: the texts 10 and 2 multiplied give 16 * 2 = 32.
        const int32_t l = ParseNumberLiteral(left.GetName() + "H");
        const int32_t r = ParseNumberLiteral(right.GetName() + "H");
        // -2^31 / -1 wraps; a power below -2^31 keeps its low 32 bits.
        text = Int32ConstantText(FoldInt32Constants(l, r, op, {}), negative);
    } else if (wantedType == kTypeFloat_adsp) {
        auto value = [](const CAusdruck_adsp& t) {
            std::string name = t.GetName();
            // A point identifies a decimal float text; without one the operand is an integer
            // constant in hexadecimal digits.
            return name.find('.') != std::string::npos ? port::StrToDouble(name)
                                                       : static_cast<double>(ParseNumberLiteral(name + "H"));
        };
        const double v = FoldFloatConstants(value(left), value(right), op);
        // The sign is kept apart because the token constructor would take a leading minus for an
        // operator. The magnitude is formatted here and NegateConstant puts the sign back.
        negative = v < 0;
        text = port::FormatGcvt(negative ? -v : v, 90);
    } else {
        RaiseCompileError(1);
    }
    // The constructor takes the type by reference and may change it, so it gets a local copy.
    int type = wantedType;
    auto result = std::make_unique<CAusdruck_adsp>(text, type, left.m_ProcessorCode);
    if (negative) result->NegateConstant();
    return result;
}

// ---- store from register ----

std::string CAusdruck_adsp::EmitStoreFromRegister(int wantedType, const std::string& source) {
    // Emits the move from a source register into this operand. If the source already is this
    // operand's register, no move is needed and just a change between integer and float may
    // remain.
    if (m_Kind != kOperand) RaiseCompileError(1);
    if (m_Text != source) {
        if (m_HoldsRegister) return m_Text + " = " + source + ";\n";
        // Symbols without 'D' at index 6 are addressed through I9. For the others the memory class
        // letter at index 5 selects the base register I0, I1 or I2.
        if (At(m_Text, 6) != 'D') return "DM(" + m_Text + ",I9) = " + source + ";\n";
        switch (At(m_Text, 5)) {
        case 'L':
            return "DM(" + m_Text + ",I0) = " + source + ";\n";
        case 'E':
            return "DM(" + m_Text + ",I1) = " + source + ";\n";
        case 'F':
            return "DM(" + m_Text + ",I2) = " + source + ";\n";
        default:
            return {};
        }
    }
    // Converts in place, R3 to F3 for example. The token takes the new name so that later code
    // reads the register as the right type.
    if (m_Text[0] == 'R' && wantedType == kTypeFloat_adsp) {
        std::string f = "F" + m_Text.substr(1);
        std::string code = f + " = FLOAT " + m_Text + ";\n";
        m_Text = f;
        return code;
    }
    if (m_Text[0] == 'F' && wantedType != kTypeFloat_adsp) {
        std::string r = "R" + m_Text.substr(1);
        // RND rounds the 40-bit register value to 32-bit float precision before TRUNC cuts off the
        // fraction. With rounding to nearest, 2.99999999 becomes 3.0 and yields 3 instead of 2,
        // while 2.7 still yields 2.
        std::string code = m_Text + " = RND " + m_Text + ";\n" + r + " = TRUNC " + m_Text + ";\n";
        m_Text = r;
        return code;
    }
    return {};
}
