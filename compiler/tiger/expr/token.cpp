// Expression tokens: classification of a piece of an expression, constant
// negation, precedence and the symbol queries the emitters rely on.
#include "tiger/expr/token.h"

#include "tiger/expr/data_types.h"
#include "tiger/expr/expr_state.h"
#include "tiger/front/front_state.h"
#include "tiger/program.h"
#include "tiger/regs/regs_state.h"
#include "tiger/stmt/generator.h"

#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "encoded_symbols.h"
#include "number_literals.h"
#include "port.h"
#include "preprocessor.h"
#include "string_literals.h"
#include "text_utils.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Turns pieces of expression text into tokens and answers the questions asked of them later.
// SetFromText sorts out calls, parentheses and operators itself; constants and names go through a
// small per-thread cache to TakeConstantOrName, which formats them or maps them to symbols and
// updates the running type of the expression. Type codes used throughout are 3 INTEGER, 5 single
// float, 6 DOUBLE, 7 FLOAT, 8 INT64 and 10 STRING. A token may own register claims, which its
// destructor gives back. Folding two constants builds a new token through the same classification.
const char kOperatorCharacters[] = "+-*/&|^%";

// Up to 90 significant digits; FormatConstant_tiger reads it back exactly.
std::string FloatText(double value) {
    // The longest text has a sign, 90 digits, a point and an exponent such as e-308, 97
    // characters, so 128 is enough.
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.90g", value);
    return buffer;
}

// Plain decimal digits (one leading "-") for a value outside the 32 bits.
bool IsWideDecimalLiteral(const std::string& text) {
    // Digits alone count, so a text with a point, an exponent or an "H" suffix is not wide.
    const size_t first = text[0] == '-' ? 1 : 0;
    if (text.size() <= first || text.find_first_not_of("0123456789", first) != std::string::npos)
        return false;
    // Leading zeros do not make a number wide, and a text of zeros alone is in range.
    const size_t lead = text.find_first_not_of('0', first);
    if (lead == std::string::npos) return false;
    const size_t digits = text.size() - lead;
    // Eleven digits or more are out of range whatever they are. Ten can be compared as text
    // because the lengths are equal: 2147483649 is wide, 2147483648 is not.
    if (digits != 10) return digits > 10;
    // Ten digits: above 2147483648 (its negation is -2^31, in range).
    return text.compare(lead, 10, "2147483648") > 0;
}

// The constants and names of expressions met a short while ago, as their
// tokens took them: what a token becomes of its text depends only on the
// text, the type so far and the variable map. Filed by the text's hash,
// one per place.
struct TokenAnswer {
    std::string text, result;
    // The variable map's generation at filing time; once the map reports another one, the answer
    // no longer applies.
    uint64_t generation = 0;
    int typeBefore = 0, typeAfter = 0, kind = 0, constantType = 0;
    bool filled = false;
};
// The mask works because the number of places is a power of two: a hash ending in 0x34 goes to
// place 52. Texts sharing their low eight bits displace one another, so the caller must compare
// the text itself. The vector is never resized, which keeps the returned reference valid.
TokenAnswer& TokenAnswerPlace(const std::string& text) {
    constexpr size_t kPlaces = 256;
    static thread_local std::vector<TokenAnswer> places(kPlaces);
    return places[TextHash{}(text) & (kPlaces - 1)];
}

// Unlike tiger_gen::Release, quiet when the allocator is gone.
void ReleaseIfAllocatorLive(const std::string& registerText) {
    if (!registerText.empty() && g_TigerRegisterAllocator)
        g_TigerRegisterAllocator->ReleaseRegister(registerText);
}

} // namespace

CAusdruck_tiger::CAusdruck_tiger() = default;

CAusdruck_tiger::CAusdruck_tiger(std::string text, int& dataType, int processorCode, int isCall,
                                 Cftocken_tiger* function) {
    SetFromText(std::move(text), dataType, processorCode, isCall, function);
}

void CAusdruck_tiger::SetFromText(std::string textIn, int& dataType, int processorCode, int isCall,
                                  Cftocken_tiger* function) {
    m_ProcessorCode = processorCode;
    // The expression compiler's pieces hold no blanks at either end.
    if (!textIn.empty() && textIn.front() != ' ' && textIn.back() != ' ')
        m_Text = std::move(textIn);
    else
        m_Text = TrimTrailingBlanks(TrimLeadingBlanks(std::move(textIn)));
    // A call skips classification and the cache; its argument list starts out empty.
    if (isCall) {
        m_Kind = kCall;
        m_Function = function;
        m_Arguments = std::make_unique<ArgumentList_tiger>();
        if (function && function->GetResultType() == 5) dataType = 5;
        return;
    }
    // Must come before the first character is looked at below.
    if (m_Text.empty()) RaiseCompileError(8);
    // A minus sign with something after it is judged by the next character: "-5" goes on as a
    // constant, "-" alone is an operator.
    const char lead = m_Text[0] == '-' && m_Text.size() > 1 ? m_Text[1] : m_Text[0];
    if (!IsDigit(lead) && (lead == '(' || lead == ')' || std::strchr(kOperatorCharacters, lead))) {
        m_Kind = lead == '(' ? kOpen : lead == ')' ? kClose : kOperator;
        return;
    }
    TokenAnswer& answer = TokenAnswerPlace(m_Text);
    const uint64_t generation = g_VariableMap_tiger.Generation();
    // The type before is part of the key because the same digits are formatted differently for an
    // INTEGER and a FLOAT expression.
    if (answer.filled && answer.generation == generation && answer.typeBefore == dataType &&
        answer.text == m_Text) {
        m_Text = answer.result;
        m_Kind = answer.kind;
        m_ConstantType = answer.constantType;
        dataType = answer.typeAfter;
        return;
    }
    // Cleared first, so that an error raised while classifying leaves the place empty and not half
    // filled. The text is copied now because TakeConstantOrName overwrites m_Text.
    answer.filled = false;
    answer.text = m_Text;
    answer.typeBefore = dataType;
    // False for a string literal, whose token may warn: not kept.
    if (!TakeConstantOrName(dataType)) return;
    answer.result = m_Text;
    answer.kind = m_Kind;
    answer.constantType = m_ConstantType;
    answer.typeAfter = dataType;
    answer.generation = generation;
    answer.filled = true;
}

bool CAusdruck_tiger::TakeConstantOrName(int& dataType) {
    const char lead = m_Text[0] == '-' && m_Text.size() > 1 ? m_Text[1] : m_Text[0];
    if (IsDigit(lead)) {
        m_Kind = kConstant;
        if (m_Text.find(',') != std::string::npos) RaiseCompileError(49);
        // A DOUBLE constant keeps its source text unformatted.
        if (dataType == 6) {
            m_ConstantType = 6;
            return true;
        }
        // The type is combined before formatting, since the text has to be in the form of the
        // combined type.
        auto floating = [&] {
            dataType = CombineDataTypes_tiger(dataType, 7);
            m_Text = FormatConstant_tiger(m_Text, dataType);
            m_ConstantType = dataType;
        };
        if (m_Text.find('.') != std::string::npos) {
            floating();
            return true;
        }
        // An exponent without a point. In a text ending in "H" an E is a digit, so those are left
        // out.
        const size_t e = m_Text.find('E');
        if (m_Text.back() != 'H' && e != std::string::npos && e > 0) {
            const bool negativeExponent = e + 1 < m_Text.size() && m_Text[e + 1] == '-';
            const float value = std::strtof(m_Text.c_str(), nullptr);
            // A negative exponent or a magnitude above 2e9 makes the constant floating: "5E-3"
            // becomes "5.E-3" and "3E9" becomes "3.E9". "1E3" goes on and is formatted in the
            // running type.
            if (negativeExponent || value > 2e9f || value < -2e9f) {
                m_Text = m_Text.substr(0, e) + "." + m_Text.substr(e);
                floating();
                return true;
            }
        }
        // The running type stays as it was, so here the constant's type 8 differs from `dataType`.
        if ((dataType == 1 || dataType == 3) && IsWideDecimalLiteral(m_Text)) {
            // An INT64 constant in what is so far an INTEGER expression: the
            // expression's compiler decides what it may be.
            m_ConstantType = 8;
            m_Text = FormatConstant_tiger(m_Text, 8);
            return true;
        }
        m_ConstantType = dataType;
        m_Text = FormatConstant_tiger(m_Text, dataType);
        return true;
    }

    // A name: a variable, or a string literal.
    if (const size_t blank = m_Text.find(' '); blank != std::string::npos) m_Text.resize(blank);
    // The variable map is searched without the index: for "A[3]" the name "A" is looked up and
    // "[3]" is put back behind the symbol found.
    std::string index;
    if (const size_t bracket = m_Text.find('['); bracket != std::string::npos) {
        index = m_Text.substr(bracket);
        m_Text.resize(bracket);
    }
    // In a STRING expression a literal is text; elsewhere it becomes an INTEGER constant.
    if (m_Text.find("@TEXT@") != std::string::npos) {
        m_Text = StringLiteralToken(ReportingContext_tiger(), m_Text, dataType == 10,
                                    g_WarningsEnabled_tiger != 0);
        m_Kind = dataType == 10 ? kText : kConstant;
        if (m_Kind == kConstant) m_ConstantType = 3;
        return false;
    }
    const auto found = g_VariableMap_tiger.find(m_Text);
    if (found == g_VariableMap_tiger.end()) RaiseCompileError(10);
    m_Text = found->second + index;
    m_Kind = kValue;
    const int type = GetSymbolDataType_tiger(m_Text);
    // The fourth character of a symbol tells its kind: "@ISN@2@..." gives N. Below, A demands an
    // index, N and B refuse one, and D must end in a bracket.
    const char kindLetter = m_Text.size() > 3 ? m_Text[3] : ' ';
    const bool hasIndex = m_Text.find('[') != std::string::npos;
    // Outside a STRING expression a STRING operand of kind A must be indexed, and one of kind D
    // needs two adjoining indexes, as in "[1][2]".
    if (type == 10 && dataType != 10) {
        if (kindLetter == 'A' && !hasIndex) RaiseCompileError(87);
        if (kindLetter == 'D' && m_Text.find("][") == std::string::npos) RaiseCompileError(87);
    }
    // A DOUBLE variable leaves the running type alone; IsDoubleVariable lets callers find it.
    if (type != 6) dataType = CombineDataTypes_tiger(dataType, type);
    // Tested after the types are combined: in a STRING expression the index rules are applied to
    // INTEGER symbols alone.
    if (!(dataType == 10 && type != 3)) {
        if (kindLetter == 'A' && !hasIndex) RaiseCompileError(12);
        if ((kindLetter == 'A' || kindLetter == 'D') && m_Text.back() != ']') RaiseCompileError(8);
        if ((kindLetter == 'N' || kindLetter == 'B') && hasIndex) RaiseCompileError(73);
    }
    // The added bracket marks a reference through a register; IsOwnSymbol and OperandSymbol depend
    // on it.
    if (IsRegisterVariable_tiger(m_Text) && m_Text.compare(0, 3, "@SR") != 0) m_Text = "[" + m_Text + "]";
    return true;
}

CAusdruck_tiger::CAusdruck_tiger(int& dataType, int processorCode, int computeBlock, int firstFile,
                                 std::string& code) {
    if (dataType == 10) RaiseCompileError(87);
    m_Kind = kValue;
    m_ProcessorCode = processorCode;
    if (!g_TigerRegisterAllocator) RaiseCompileError(1);
    // These types take two registers, so free pairs are counted instead of single ones.
    const bool pair = dataType == 6 || dataType == 7 || dataType == 8;
    const int free = pair ? g_TigerRegisterAllocator->CountFreePairs(computeBlock, firstFile)
                          : g_TigerRegisterAllocator->CountFreeRegisters(computeBlock, firstFile);
    // With four or fewer free, the result goes to memory and the remaining registers stay
    // available for the rest of the expression.
    if (free >= 5) {
        if (!g_TigerRegisterAllocator->AllocRegister(&m_Text, computeBlock, firstFile, dataType, nullptr,
                                                     nullptr))
            RaiseCompileError(1);
        m_HoldsRegister = 1;
        return;
    }
    // Any declaration needed lands in `code`. A type without temporaries, such as 6, ends in error
    // 1 here.
    m_Text = NewTemporaryOfType_tiger(dataType, code);
    m_IsTemporary = 1;
}

// The held register is claimed a second time because both tokens release it on destruction. The
// argument records are uniquely owned, so the copy gets an empty list, and the value register
// remains with the original alone.
CAusdruck_tiger::CAusdruck_tiger(const CAusdruck_tiger& other)
    : m_Text(other.m_Text), m_Kind(other.m_Kind), m_ProcessorCode(other.m_ProcessorCode),
      m_HoldsRegister(other.m_HoldsRegister), m_Mark(other.m_Mark),
      m_HasLoadRegister(other.m_HasLoadRegister), m_LoadRegister(other.m_LoadRegister),
      m_Function(other.m_Function) {
    if (other.m_Kind == kConstant) m_ConstantType = other.m_ConstantType;
    if (other.m_Arguments) m_Arguments = std::make_unique<ArgumentList_tiger>();
    if (m_HoldsRegister && g_TigerRegisterAllocator) g_TigerRegisterAllocator->ClaimRegister(m_Text);
}

CAusdruck_tiger::~CAusdruck_tiger() {
    // A destructor cannot report: a register already free stays as it is,
    // and the next one is still released.
    const auto quietly = [](const auto& release) {
        try {
            release();
        } catch (const CCompilerexception&) {
        }
    };
    // A kept register is left claimed; whoever takes it over has to release it.
    if (m_HoldsRegister && !m_KeepRegister) quietly([&] { ReleaseIfAllocatorLive(m_Text); });
    if (m_HasLoadRegister) quietly([&] { ReleaseIfAllocatorLive(m_LoadRegister); });
    if (m_HasValueRegister) quietly([&] { ReleaseIfAllocatorLive(m_ValueRegister); });
    // m_Function is a plain pointer used here, so the function must outlive a token that still has
    // arguments.
    if (m_Arguments && !m_Arguments->empty()) {
        if (m_Function)
            quietly([&] { m_Function->ReleaseArguments(*m_Arguments); });
        else
            quietly([&] { ReleaseArgumentRecords_tiger(*m_Arguments); });
    }
}

// Has no effect on a token without a register of its own.
void CAusdruck_tiger::KeepRegister() {
    if (m_HoldsRegister) m_KeepRegister = 1;
}

int CAusdruck_tiger::GetDataType() const {
    switch (m_Kind) {
    case kConstant:
        return m_ConstantType;
    case kText:
        return 10;
    case kCall:
        if (!m_Function) RaiseCompileError(1);
        return m_Function->GetResultType();
    case kValue:
        // A register shows its type through its text alone: a leading F means 7, otherwise a colon
        // means the pair of an INT64, otherwise 3. F is tested first because a FLOAT pair may
        // contain a colon too.
        if (m_HoldsRegister) {
            if (!m_Text.empty() && m_Text[0] == 'F') return 7;
            const size_t colon = m_Text.find(':');
            return colon != std::string::npos && colon >= 1 ? 8 : 3;
        }
        return GetSymbolDataType_tiger(m_Text);
    default:
        RaiseCompileError(1);
    }
}

int CAusdruck_tiger::IsDoubleVariable() const {
    return m_Kind == kValue && !m_HoldsRegister && GetSymbolDataType_tiger(m_Text) == 6 ? 1 : 0;
}

void CAusdruck_tiger::SetMark() {
    if (m_Kind != kOperator && m_Kind != kConstant) RaiseCompileError(1);
    m_Mark = 1;
}

// SetMark has to come first, and GetMarkText raises error 1 until a text that is not empty was
// set.
void CAusdruck_tiger::SetMarkText(const std::string& text) {
    if (!m_Mark) RaiseCompileError(1);
    m_MarkText = text;
}

std::string CAusdruck_tiger::GetMarkText() const {
    if (m_MarkText.empty()) RaiseCompileError(1);
    return m_MarkText;
}

void CAusdruck_tiger::NegateConstant() {
    if (m_Kind != kConstant) RaiseCompileError(1);
    switch (m_ConstantType) {
    // The stored INTEGER text lacks the "H" that ParseNumberLiteral needs, so it is added for
    // reading; the result goes through decimal text back into the stored form.
    case 3: {
        // Negation wraps: -(-2147483648) is itself.
        m_Text = FormatConstant_tiger(std::to_string(port::WrapNeg(ParseNumberLiteral(m_Text + "H"))), 3);
        break;
    }
    case 5: {
        m_Text = FormatConstant_tiger(FloatText(-SingleFloatValue_tiger(m_Text)), 5);
        break;
    }
    case 7:
        m_Text = FormatConstant_tiger(FloatText(-ParseConstantText_tiger(m_Text)), 7);
        break;
    case 8:
        // Negated as 0 minus the value, using the same INT64 folding as FoldConstantOperation.
        m_Text = Int64ConstantText(FoldInt64Constants(0, Int64ConstantValue(m_Text), '-'));
        break;
    // DOUBLE constants end up here, as their text was never converted.
    default:
        RaiseCompileError(1);
    }
}

// The operators + - & | % share one level. Tokens that are not operators give -1, while an
// operator text not listed raises error 1.
int CAusdruck_tiger::GetPrecedence() const {
    if (m_Kind != kOperator) return -1;
    if (m_Text == "^") return 1000;
    if (m_Text == "*" || m_Text == "/") return 100;
    if (m_Text.size() == 1 && std::strchr("+-&|%", m_Text[0])) return 10;
    RaiseCompileError(1);
}

int CAusdruck_tiger::HasLowerPrecedence(const CAusdruck_tiger& other) const {
    if (m_Kind != kOperator || other.m_Kind != kOperator) RaiseCompileError(1);
    // Equal levels give 0: "+" against "*" compares 10 with 100 and gives 1, "-" against "+" gives
    // 0.
    return GetPrecedence() < other.GetPrecedence() ? 1 : 0;
}

std::string CAusdruck_tiger::OperandSymbol() const {
    int isRegister = 0;
    std::string symbol = GetArrayBaseName_tiger(m_Text, &isRegister, IsRegisterVariable_tiger);
    // A DATA element is looked up without its seven-character prefix and up to its first "]":
    // "@JGD@2@DATA1[3]" is searched as "DATA1[3]". Error 5 when the map lacks it.
    if (symbol.compare(0, 11, "@JGD@2@DATA") == 0) {
        const size_t close = symbol.find(']');
        const std::string name =
            symbol.substr(7, close == std::string::npos ? std::string::npos : close + 1 - 7);
        const auto found = g_VariableMap_tiger.find(name);
        if (found == g_VariableMap_tiger.end()) RaiseCompileError(5);
        symbol = found->second;
    }
    return symbol;
}

bool CAusdruck_tiger::IsOwnSymbol() const {
    return (m_Text.empty() || m_Text[0] != '[') && m_Text.compare(0, 11, "@JGD@2@DATA") != 0;
}

int CAusdruck_tiger::GetSymbolKind() const {
    if (m_Kind != kValue) RaiseCompileError(1);
    // The symbol is resolved only when the text is not one already, which saves a string copy.
    const int kind = IsOwnSymbol() ? SymbolKindOf(m_Text) : SymbolKindOf(OperandSymbol());
    if (kind < 0) RaiseCompileError(1);
    return kind;
}

int CAusdruck_tiger::IsExternalMemoryOperand() const {
    if (m_Kind != kValue) return 0;
    // The sixth character decides: "@ILN@2@..." has "2" there and is not external.
    auto external = [](const std::string& symbol) { return symbol.size() > 5 && symbol[5] == 'E' ? 1 : 0; };
    return IsOwnSymbol() ? external(m_Text) : external(OperandSymbol());
}

// GetSymbolKind may raise first, with 5 for a DATA element that cannot be resolved; otherwise the
// error is 1.
void CAusdruck_tiger::RejectOperand() const {
    GetSymbolKind();
    RaiseCompileError(1);
}

CAusdruck_tiger* CAusdruck_tiger::FoldConstantOperation(const CAusdruck_tiger& left,
                                                        const CAusdruck_tiger& right, int dataType) const {
    if (m_Kind != kOperator || m_Text.empty()) RaiseCompileError(1);
    if (dataType != 3 && dataType != 5 && dataType != 7 && dataType != 8) RaiseCompileError(1);
    // Operands may have different constant types, so each is brought to `dataType` before its text
    // is parsed.
    auto operandText = [&](const CAusdruck_tiger& t) {
        return t.m_ConstantType == dataType ? t.m_Text
                                            : ConvertConstantType_tiger(t.m_Text, dataType, t.m_ConstantType);
    };
    const std::string l = operandText(left), r = operandText(right);
    const char op = m_Text[0];
    std::string text;
    bool negative = false;
    if (dataType == 8) {
        // The token is built from "0" to get kind and type 8, then receives the folded text
        // directly. That text already carries its sign, so no negation follows.
        int type = 8;
        auto* result = new CAusdruck_tiger("0", type, left.m_ProcessorCode, 0, nullptr);
        result->m_Text =
            Int64ConstantText(FoldInt64Constants(Int64ConstantValue(l), Int64ConstantValue(r), op));
        return result;
    }
    if (dataType == 3) {
        const int32_t a = ParseNumberLiteral(l + "H"), b = ParseNumberLiteral(r + "H");
        // No quotient for the one that overflows; a power below -2^31 is -2^31.
        const Int32FoldRules rules{.powerBelowRangeSaturates = true};
        text = Int32ConstantText(FoldInt32Constants(a, b, op, rules), negative);
    } else {
        // A text with a point is read as decimal; without one it is the stored form, read
        // according to the type.
        auto value = [&](const std::string& t) {
            if (t.find('.') != std::string::npos) return port::StrToDouble(t);
            if (dataType == 7) return ParseConstantText_tiger(t + "H");
            return SingleFloatValue_tiger(t);
        };
        double v = FoldFloatConstants(value(l), value(r), op);
        // A FLOAT result as the pair arithmetic leaves it: 32 significant
        // bits, a tie to the even one (the constant's own form would take a
        // tie away from zero).
        if (dataType == 7 && v != 0) {
            // frexp gives the exponent that scales v to between 2^31 and 2^32, where rounding to
            // an integer keeps 32 bits. For 4294967297 the exponent is 33, the scaled value
            // 2147483648.5 rounds to 2147483648, and scaling back gives 4294967296.
            int exponent = 0;
            std::frexp(v, &exponent);
            v = std::ldexp(std::nearbyint(std::ldexp(v, 32 - exponent)), exponent - 32);
        }
        // The sign travels apart from the text: -2.5 is written as "2.5", and the finished token
        // is negated at the end.
        negative = v < 0;
        text = port::FormatGcvt(negative ? -v : v, 90);
    }
    // The constructor may change the type passed to it, so it gets a copy.
    int type = dataType;
    auto* result = new CAusdruck_tiger(text, type, left.m_ProcessorCode, 0, nullptr);
    if (negative) result->NegateConstant();
    return result;
}
