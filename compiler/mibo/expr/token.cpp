// The Mibo expression token: classification and the code of one token.
#include "mibo/expr/token.h"

#include "mibo/builtins/builtin.h"
#include "mibo/emit/emit_state.h"
#include "mibo/expr/expression.h"
#include "mibo/expr/symbols.h"
#include "mibo/front/front_state.h"
#include "mibo/reporting.h"

#include "compile_error.h"
#include "constant_types.h"
#include "encoded_symbols.h"
#include "number_literals.h"
#include "port.h"
#include "string_literals.h"
#include "text_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The value of a constant in the assembler's hexadecimal form.
int32_t ConstantValue(const std::string& text) {
    // The token's text holds hexadecimal digits without the suffix, so H is put back; otherwise 10
    // would be read as ten and not as sixteen.
    return ParseNumberLiteral(text + "H");
}

} // namespace

CAusdruck_mibo::CAusdruck_mibo() = default;
CAusdruck_mibo::~CAusdruck_mibo() = default;

// Builds the token of a function call and folds it at once when its arguments are constant. With
// closes given the text is not trimmed, since cutting leading blanks would shift its positions
// against origin. With textStays as well, m_CallText is set from the caller's text directly and
// m_Text stays empty.
CAusdruck_mibo::CAusdruck_mibo(std::string_view callText, int& wantedType, int processorCode,
                               Cftocken_mibo* function, const ParenthesisCloses* closes, size_t origin,
                               bool textStays)
    : m_Kind(kCall), m_ProcessorCode(processorCode), m_Function(function) {
    if (textStays && closes) {
        m_CallText = callText;
    } else {
        m_Text =
            closes ? std::string(callText) : TrimTrailingBlanks(TrimLeadingBlanks(std::string(callText)));
        m_CallText = m_Text;
    }
    if (!function) RaiseCompileError(1);
    if (function->GetResultType() == 5) wantedType = 5;
    function->ParseArgumentsAt(m_CallText, m_Arguments, closes, origin);
    if (!function->AreArgumentsConstant(m_Arguments)) return;
    // FoldConstant still reads the arguments, so they are released only afterwards. From here on
    // the token is an ordinary constant: kind, type and text change together, and m_CallText is
    // emptied because no call is left to generate.
    std::string folded = function->FoldConstant(m_Arguments);
    function->ReleaseArguments(m_Arguments);
    m_Arguments.clear();
    m_Kind = kConstant;
    m_ConstantType = function->GetResultType();
    m_Text = std::move(folded);
    m_CallText = {};
}

// Classifies one token by its first character: digit, parenthesis, operator, then name. wantedType
// is input and result at once: a float literal or a variable's type is combined into it, and the
// caller sees the change.
CAusdruck_mibo::CAusdruck_mibo(const std::string& textIn, int& wantedType, int processorCode)
    : m_Text(TrimTrailingBlanks(TrimLeadingBlanks(textIn))), m_ProcessorCode(processorCode) {
    const std::string& t = m_Text;
    if (t.empty()) RaiseCompileError(8);
    // A minus followed by more text belongs to the token, so "-5" is a constant while a lone "-"
    // reaches the operator test.
    const char c = t[0] == '-' && t.size() > 1 ? t[1] : t[0];
    if (IsDigit(c)) {
        m_Kind = kConstant;
        if (t.find(',') != std::string::npos) RaiseCompileError(49);
        if (wantedType == 6) {
            m_ConstantType = 6;
            return;
        }
        std::string literal = t;
        bool isFloat = t.find('.') != std::string::npos;
        // An E counts as an exponent only without a point and without a final H, as hexadecimal
        // digits may contain E. "1E-3" becomes "1.E-3" and is a float; "1E5" stays an integer,
        // while "3E9" exceeds 2000000000 and turns into a float.
        const size_t e = t.find('E');
        if (!isFloat && t.back() != 'H' && e != std::string::npos && e > 0) {
            if (e + 1 < t.size() && t[e + 1] == '-') {
                literal = t.substr(0, e) + "." + t.substr(e);
                isFloat = true;
            } else {
                const float value = static_cast<float>(std::strtod(t.c_str(), nullptr));
                isFloat = value > 2000000000.0f || value < -2000000000.0f;
            }
        }
        if (isFloat) wantedType = CombineDataTypes(wantedType, 7);
        m_Text = FormatConstant(literal, wantedType);
        m_ConstantType = wantedType;
        return;
    }
    if (c == '(' || c == ')') {
        m_Kind = c == '(' ? kOpen : kClose;
        return;
    }
    if (std::strchr("+-/*&|^%", c)) {
        m_Kind = kOperator;
        return;
    }
    std::string name = t.substr(0, t.find(' '));
    std::string index;
    if (const size_t open = name.find('['); open != std::string::npos) {
        index = name.substr(open);
        name.resize(open);
    }
    if (name.find("@TEXT@") != std::string::npos) {
        m_Text =
            StringLiteralToken(ReportingContext_mibo(), name, wantedType == 10, g_WarningsEnabled_mibo != 0);
        m_Kind = wantedType == 10 ? kText : kConstant;
        m_ConstantType = 3;
        return;
    }
    const auto found = g_VariableMap_mibo.find(name);
    if (found == g_VariableMap_mibo.end()) RaiseCompileError(10);
    m_Text = found->second + index;
    m_Kind = kValue;
    wantedType = CombineDataTypes(wantedType, GetDataTypeCode_mibo(m_Text));
    // The letter at position 3 of the symbol decides about the index: A must have one, A and D
    // must end in "]", N and B must have none. With type 10 wanted these checks are skipped, so an
    // array name without an index passes.
    if (wantedType != 10 && m_Text.size() > 3) {
        const char letter = m_Text[3];
        if (letter == 'A' && index.empty()) RaiseCompileError(12);
        if ((letter == 'A' || letter == 'D') && m_Text.rfind(']') != m_Text.size() - 1) RaiseCompileError(8);
        if ((letter == 'N' || letter == 'B') && !index.empty()) RaiseCompileError(73);
    }
    // The test may rewrite its argument, so it gets a copy. A BYREF scalar is kept as "[symbol]",
    // and later calls of IsReferenceVariable_mibo take the brackets off again before the symbol is
    // used.
    std::string probe = m_Text;
    // A BYREF array's element keeps its index: it is loaded through the slot.
    if (IsReferenceVariable_mibo(probe) && !StartsWith(m_Text, "@SR") && m_Text[3] != 'A')
        m_Text = "[" + m_Text + "]";
}

// A call is refused because its function and arguments are not carried over; CopyForDepth makes
// the reduced copy that a count needs. The cached element need comes along, so the copy need not
// work it out again.
CAusdruck_mibo::CAusdruck_mibo(const CAusdruck_mibo& other)
    : m_Text(other.m_Text), m_Kind(other.m_Kind), m_ProcessorCode(other.m_ProcessorCode),
      m_HeldInTemporary(other.m_HeldInTemporary), m_ConstantType(other.m_ConstantType),
      m_Evaluated(other.m_Evaluated), m_ElementNeed(other.m_ElementNeed) {
    if (other.m_Kind == kCall) RaiseCompileError(1);
}

// Makes the token for an integer result that is to lie in a temporary. Only the name is reserved
// and no store is emitted, so the value must be put there, as EmitStackOperand does, before the
// token is loaded.
std::unique_ptr<CAusdruck_mibo> CAusdruck_mibo::ConstructFromResult(int wantedType, int processorCode) {
    if (wantedType == 10) RaiseCompileError(87);
    if (wantedType == 5 || wantedType == 7) RaiseCompileError(116);
    if (wantedType != 3) RaiseCompileError(1);
    auto token = std::make_unique<CAusdruck_mibo>();
    token->m_Kind = kValue;
    token->m_ProcessorCode = processorCode;
    token->m_Text = NewTempIntVariable_mibo();
    token->m_HeldInTemporary = 1;
    return token;
}

int CAusdruck_mibo::GetDataType() const {
    switch (m_Kind) {
    case kConstant:
        return m_ConstantType;
    case kValue:
        return GetDataTypeCode_mibo(m_Text);
    case kCall:
        if (!m_Function) RaiseCompileError(1);
        return m_Function->GetResultType();
    case kText:
        return 10;
    default:
        RaiseCompileError(1);
    }
}

int CAusdruck_mibo::GetSymbolKind() const {
    if (m_Kind != kValue) RaiseCompileError(1);
    std::string name = m_Text;
    IsReferenceVariable_mibo(name);
    if (StartsWith(name, "@JGD@2@DATA")) {
        const size_t close = name.find(']');
        const auto found =
            g_VariableMap_mibo.find(name.substr(7, close == std::string::npos ? 0 : close - 6));
        if (found == g_VariableMap_mibo.end()) RaiseCompileError(5);
        name = found->second;
    }
    const int kind = SymbolKindOf(name);
    if (kind < 0) RaiseCompileError(1);
    return kind;
}

int CAusdruck_mibo::GetPrecedence() const {
    return m_Kind == kOperator ? OperatorPrecedence(m_Text) : -1;
}

bool CAusdruck_mibo::HasLowerPrecedence(const CAusdruck_mibo& other) const {
    if (m_Kind != kOperator || other.m_Kind != kOperator) RaiseCompileError(1);
    return GetPrecedence() < other.GetPrecedence();
}

// The subtraction is unsigned, where wrapping is defined: 5 gives the digits FFFFFFFB.
void CAusdruck_mibo::NegateConstant() {
    if (m_Kind != kConstant) RaiseCompileError(1);
    if (m_ConstantType == 5 || m_ConstantType == 7) RaiseCompileError(116);
    if (m_ConstantType != 3) RaiseCompileError(1);
    // 32-bit negation: 080000000 stays itself.
    m_Text = port::HexZero(0u - static_cast<uint32_t>(ConstantValue(m_Text)));
}

// Puts the token's value on top of the stack. A converted constant is written back into the token,
// so a second load with the same type does not convert again. Operators, parentheses and texts
// emit nothing.
void CAusdruck_mibo::EmitLoad(int wantedType) {
    if (m_Kind == kConstant) {
        if (wantedType == 6 || wantedType == 7 || wantedType == 8) RaiseCompileError(116);
        if (m_ConstantType != wantedType) {
            m_Text = ConvertConstantType(m_Text, wantedType, m_ConstantType);
            m_ConstantType = wantedType;
        }
        Emit_mibo("LDC", m_Text);
        return;
    }
    if (m_Kind == kCall) {
        EmitFunctionCall(wantedType, 0);
        return;
    }
    if (m_Kind != kValue) return;
    std::string name = m_Text;
    if (IsReferenceVariable_mibo(name) && name.size() > 3 && name[3] == 'A') {
        // An element of a BYREF array: its slot holds the array's address.
        EmitElementLoad();
        if (GetDataType() != wantedType) RaiseCompileError(1);
        return;
    }
    if (IsReferenceVariable_mibo(name)) {
        if (name.size() <= 3 || name[3] != 'N') RaiseCompileError(1);
        // The parameter's own name, as the store uses it: the frame layout maps
        // that symbol to its slot, while "[X]" would reach the assembler as is.
        Emit_mibo("ADDS", name);
        // The first LDI replaces the slot's address by the caller's address held there, the second
        // replaces that by the value. With one LDI alone the address itself would enter the
        // calculation.
        Emit_mibo("LDI");
        Emit_mibo("LDI");
        return;
    }
    switch (GetSymbolKind()) {
    case 0:
        if (m_Text[2] == 'S') {
            Emit_mibo("ADDS", m_Text);
            Emit_mibo("LDI");
        } else {
            Emit_mibo("LDI", m_Text);
        }
        break;
    case 1:
    case 2:
        EmitElementLoad();
        break;
    default:
        RaiseCompileError(8);
    }
    if (GetDataType() != wantedType) RaiseCompileError(1);
}

namespace {

// The array name and index text of an element ("name[index]").
void SplitElement(const std::string& text, std::string& name, std::string& index) {
    // Taking the first "[" and the last "]" keeps a nested index whole: "A[B[2]]" gives "A" and
    // "B[2]".
    const size_t open = text.find('[');
    if (open == std::string::npos) RaiseCompileError(79);
    name = text.substr(0, open);
    index = text.substr(open + 1);
    const size_t close = index.rfind(']');
    if (close == std::string::npos) RaiseCompileError(13);
    index.resize(close);
    if (index.empty()) RaiseCompileError(79);
}

} // namespace

// Splits an element into its array's encoded symbol and its index text. The load and the stack
// count both use it, so they work on the same index. For "@JGD@2@DATA[3][I]" the base is what the
// map holds under "DATA[3]", and the index is "I".
void CAusdruck_mibo::ElementParts(std::string& base, std::string& index) const {
    if (!StartsWith(m_Text, "@JGD@2@DATA")) {
        SplitElement(m_Text, base, index);
        return;
    }
    // "@JGD@2@DATA[n][index]": the element of DATA array n.
    const size_t open = m_Text.find('['), close = m_Text.find(']');
    const auto found = g_VariableMap_mibo.find(m_Text.substr(7, close == std::string::npos ? 0 : close - 6));
    if (open == std::string::npos || found == g_VariableMap_mibo.end()) RaiseCompileError(12);
    base = found->second;
    const std::string brackets = m_Text.substr(open);
    if (base.size() > 3 && base[3] != 'B' && brackets.find("][") == std::string::npos) RaiseCompileError(12);
    const size_t second = m_Text.find('[', open + 1);
    if (second == std::string::npos) RaiseCompileError(12);
    index = m_Text.substr(second + 1);
    const size_t last = index.rfind(']');
    if (last == std::string::npos) RaiseCompileError(13);
    index.resize(last);
    if (TrimLeadingBlanks(index).empty()) RaiseCompileError(8);
}

// Leaves the selected element on the stack. Letters of the symbol choose the way: R at position 2
// goes through the slot, S through the stack pointer, and E at position 5 through the pair
// STINDEXE2 and LDIE2+. A constant index needs no register of its own, as it becomes part of an
// operand. TokenStackNeed counts these sequences, so a change here needs one there.
void CAusdruck_mibo::EmitElementLoad() {
    std::string name, index;
    ElementParts(name, index);
    const bool external = name.size() > 5 && name[5] == 'E';
    // A routine's own array lies in its frame: its symbol is the offset
    // from the stack pointer, as a scalar local's is. A BYREF array's slot
    // holds the caller's array's address.
    const bool stack = name.size() > 2 && name[2] == 'S';
    const bool reference = name.size() > 2 && name[2] == 'R';
    if (reference) {
        // Elements of two words would need the index doubled at run time.
        if (name[1] == 'F' || name[1] == 'H' || name[1] == 'D') RaiseCompileError(54);
        if (IsPlainNumericConstant(index)) {
            Emit_mibo("ADDS", name);
            Emit_mibo("LDI");
            Emit_mibo("ADD", port::HexZero(static_cast<uint32_t>(ParseNumberLiteral(index))));
        } else {
            // The index is computed first and stays below; ADDS and LDI then put the array's
            // address on top, and ADD without an operand joins the two. This address is the
            // additional register that TokenStackNeed adds for such arrays.
            CompileIntegerExpression_mibo(index, m_ProcessorCode);
            Emit_mibo("ADDS", name);
            Emit_mibo("LDI");
            Emit_mibo("ADD");
        }
        Emit_mibo("LDI");
        return;
    }
    if (IsPlainNumericConstant(index)) {
        const std::string address =
            name + " + " + port::HexZero(static_cast<uint32_t>(ParseNumberLiteral(index)));
        if (external) {
            Emit_mibo("STINDEXE2", address);
            Emit_mibo("LDIE2+");
        } else if (stack) {
            Emit_mibo("ADDS", address);
            Emit_mibo("LDI");
        } else {
            Emit_mibo("LDI", address);
        }
        return;
    }
    CompileIntegerExpression_mibo(index, m_ProcessorCode);
    if (stack) {
        Emit_mibo("ADDS", name);
        Emit_mibo("ADD");
    } else {
        Emit_mibo("ADD", name);
    }
    if (external) {
        Emit_mibo("STINDEXE2");
        Emit_mibo("LDIE2+");
    } else {
        Emit_mibo("LDI");
    }
}

// Raises to a power by repeated multiplication. On entry the base lies on top and the exponent
// below it, because EmitOperator loads right before left. t1 keeps the base, t2 counts down and t3
// collects the result: for 2 ^ 3, t3 goes 1, 2, 4, 8 while t2 goes 3, 2, 1, 0.
void CAusdruck_mibo::EmitPowerSequence() {
    const std::string t1 = NewTempIntVariable_mibo(), t2 = NewTempIntVariable_mibo(),
                      t3 = NewTempIntVariable_mibo();
    const std::string l1 = NewInternalJumpLabel_mibo(), l2 = NewInternalJumpLabel_mibo(),
                      counted = NewInternalJumpLabel_mibo();
    CAnweisungStack_mibo& list = Instructions_mibo();
    const auto store = [](const std::string& t, const char* mode = "") { EmitTempStore_mibo(t, mode); };
    store(t1);
    store(t2, "NOP");
    // This 0 is both the value to compare with and the first result in t3. The jump is taken when
    // 0 is at most the exponent; otherwise a base such as 2 goes to l1 and returns this 0.
    list.AddInstruction("LDC", "0");
    store(t3, "NOP");
    list.AddInstruction("JLE", counted, 0, 0, "NOP");
    // A negative exponent: 1 and -1 have powers (-1 to an odd one), other
    // bases truncate to the 0 in t3.
    EmitTempLoad_mibo(t1);
    list.AddInstruction("ABS");
    list.AddInstruction("LDC", "1");
    list.AddInstruction("JNE", l1);
    EmitTempLoad_mibo(t2);
    // For 1 and -1 only the exponent's parity matters. With base -1, -3 AND 1 is 1, so the loop
    // multiplies once and gives -1; -2 AND 1 is 0, which gives 1.
    list.AddInstruction("AND", "1");
    store(t2);
    list.AddInstruction("", counted, 1);
    // t3 becomes 1 before the test, so an exponent of 0 skips the loop and yields 1. Entering the
    // loop with 0 would multiply once too often.
    EmitTempLoad_mibo(t2);
    list.AddInstruction("LDC", "1");
    store(t3, "NOP");
    list.AddInstruction("JG", l1, 0, 0, "NOP");
    list.AddInstruction("NOP");
    list.AddInstruction("", l2, 1);
    EmitTempLoad_mibo(t3);
    EmitTempLoad_mibo(t1);
    list.AddInstruction("PROD");
    store(t3);
    EmitTempLoad_mibo(t2);
    list.AddInstruction("SUB", "1");
    store(t2, "NOP");
    list.AddInstruction("LDC", "0");
    list.AddInstruction("JL", l2);
    list.AddInstruction("", l1, 1);
    EmitTempLoad_mibo(t3);
}

// Emits the code of one step. The right side is loaded before the left, so the left lies on top;
// the power sequence relies on this order, and it matters for SUB and DIV. A call that has been
// evaluated already has its result on the stack and emits nothing.
void CAusdruck_mibo::EmitOperator(int wantedType, CAusdruck_mibo* right, CAusdruck_mibo* left) {
    if (m_Kind == kConstant || m_Kind == kValue) {
        if (wantedType == 10) RaiseCompileError(1);
        EmitLoad(wantedType);
        return;
    }
    if (m_Kind == kCall) {
        if (m_Evaluated && !m_HeldInTemporary) return;
        RaiseCompileError(1);
    }
    if (m_Kind == kText) RaiseCompileError(1);
    if (m_Kind != kOperator) return;
    const char op = m_Text[0];
    // For + - & | and % a constant right side goes into the instruction and takes no register: A -
    // 5 loads A and emits SUB with 5. PROD, DIV and the power sequence take both values from the
    // stack.
    const bool immediate = right && right->m_Kind == kConstant && op != '*' && op != '/' && op != '^';
    if (right && !immediate) right->EmitLoad(wantedType);
    if (left) left->EmitLoad(wantedType);
    const std::string operand = immediate ? right->m_Text : std::string();
    switch (op) {
    case '+':
        if (wantedType != 10) Emit_mibo("ADD", operand);
        return;
    case '-':
    case '*':
    case '/':
        if (wantedType == 10) RaiseCompileError(87);
        Emit_mibo(op == '-' ? "SUB" : op == '*' ? "PROD" : "DIV", op == '-' ? operand : std::string());
        return;
    case '&':
    case '|':
    case '%':
        if (wantedType == 5 || wantedType == 6 || wantedType == 7) RaiseCompileError(54);
        if (wantedType == 10) RaiseCompileError(87);
        if (wantedType != 3) RaiseCompileError(9);
        Emit_mibo(op == '&' ? "AND" : op == '|' ? "OR" : "XOR", operand);
        return;
    case '^':
        if (wantedType == 10) RaiseCompileError(87);
        if (wantedType == 5 || wantedType == 6 || wantedType == 7) RaiseCompileError(54);
        EmitPowerSequence();
        return;
    default:
        RaiseCompileError(1);
    }
}

void CAusdruck_mibo::EmitStackOperand(int, int temporary) {
    if (m_Kind != kValue) RaiseCompileError(1);
    EmitTempStore_mibo(m_Text, "", temporary ? 1 : 0);
}

// A negative count means that the need is not yet known. A copy from CopyForDepth has no
// arguments, so the pair cached here is the only correct answer it can give.
StackNeed_mibo CAusdruck_mibo::FunctionNeed() {
    if (!m_Function) RaiseCompileError(1);
    if (m_FunctionNeed.count < 0)
        m_FunctionNeed = {m_Function->StackDepth(m_Arguments), m_Function->StackPeak(m_Arguments)};
    return m_FunctionNeed;
}

std::unique_ptr<CAusdruck_mibo> CAusdruck_mibo::CopyForDepth() {
    if (m_Kind != kCall) return std::make_unique<CAusdruck_mibo>(*this);
    auto copy = std::make_unique<CAusdruck_mibo>();
    // A count reads a call's need, never its text: copying the text at
    // every level of a nesting would make the count quadratic in its depth.
    copy->m_FunctionNeed = FunctionNeed();
    copy->m_Kind = kCall;
    copy->m_ProcessorCode = m_ProcessorCode;
    copy->m_Evaluated = m_Evaluated;
    copy->m_Function = m_Function;
    return copy;
}

// Turns a call into a value. The function releases the arguments before the list is cleared. An
// empty name leaves m_Text as it was, which is enough for counting, as TokenStackNeed tests
// m_HeldInTemporary before it reads the text.
void CAusdruck_mibo::HoldInTemporary(std::string name) {
    m_HeldInTemporary = 1;
    if (!m_Arguments.empty()) m_Function->ReleaseArguments(m_Arguments);
    m_Arguments.clear();
    m_Kind = kValue;
    m_CallText = {};
    if (!name.empty()) m_Text = std::move(name);
}

// With ahead set, only a call that needs more than two registers is generated now and parked in a
// temporary; a smaller one stays a call for later. CallStackNeed uses the same limit, and the two
// must agree, or the count would describe other code than is emitted.
void CAusdruck_mibo::EmitFunctionCall(int wantedType, int ahead) {
    if (m_Kind != kCall) return;
    if (ahead && FunctionNeed().count <= 2) return;
    if (!m_Function) RaiseCompileError(1);
    m_Function->Generate(m_CallText, m_Arguments);
    m_Evaluated = 1;
    if (!ahead) return;
    HoldInTemporary(NewTempIntVariable_mibo());
    EmitStackOperand(wantedType, 1);
}

StackNeed_mibo CAusdruck_mibo::CallStackNeed(int, int ahead) {
    if (m_Kind != kCall) return {};
    const StackNeed_mibo need = FunctionNeed();
    if (ahead && need.count <= 2) return {need.count, 0};
    // Counting marks the token: afterwards OperatorStackDepth counts 0 for an evaluated call, and
    // EmitOperator would emit nothing for it. A token that is still to be generated is therefore
    // counted through a copy from CopyForDepth.
    m_Evaluated = 1;
    if (!ahead) return need;
    // Counted as held, the token loads like a temporary from here on.
    HoldInTemporary("");
    return {need.count, ParkedPeak_mibo(need.peak)};
}

int CAusdruck_mibo::TokenStackDepth(int wantedType) {
    return TokenStackNeed(wantedType).count;
}

StackNeed_mibo CAusdruck_mibo::TokenStackNeed(int wantedType) {
    switch (m_Kind) {
    case kConstant:
        if (wantedType == 6 || wantedType == 7 || wantedType == 8) RaiseCompileError(1);
        return {1, 1};
    case kCall:
        return CallStackNeed(wantedType, 0);
    case kValue:
        break;
    default:
        return {};
    }
    // A value parked in a temporary is one load.
    if (m_HeldInTemporary) return {1, 1};
    StackNeed_mibo need;
    std::string name = m_Text;
    if (IsReferenceVariable_mibo(name) && !(name.size() > 3 && name[3] == 'A')) {
        if (name.size() <= 3 || name[3] != 'N') RaiseCompileError(1);
        // The address is loaded, then replaced twice.
        need = {2, 1};
    } else {
        switch (GetSymbolKind()) {
        case 0:
            need = {1, 1};
            break;
        case 1:
        case 2: {
            // DATA elements count like array elements; the index is replaced
            // by its element.
            if (m_ElementNeed.count < 0) {
                std::string base, index;
                ElementParts(base, index);
                StackNeed_mibo element{1, 1};
                if (!IsPlainNumericConstant(index)) {
                    const StackNeed_mibo indexNeed = ExpressionStackNeed_mibo(index, m_ProcessorCode);
                    // A frame array's base comes from the stack pointer, and a
                    // BYREF array's from its slot, beside the index.
                    const int stack = base.size() > 2 && (base[2] == 'S' || base[2] == 'R') ? 1 : 0;
                    // An index that needs {1, 1} makes {2, 1} for an array whose base is named in
                    // the ADD, and {3, 2} for a frame or BYREF array, whose address lies beside
                    // the index.
                    element = {indexNeed.count + 1 + stack, std::max(indexNeed.peak, 1 + stack)};
                }
                m_ElementNeed = element;
            }
            need = m_ElementNeed;
            break;
        }
        default:
            break;
        }
    }
    if (GetDataType() != wantedType) RaiseCompileError(1);
    return need;
}

int CAusdruck_mibo::OperatorStackDepth(int wantedType, CAusdruck_mibo* right, CAusdruck_mibo* left) {
    if (m_Kind == kConstant || m_Kind == kValue) {
        if (wantedType == 10) RaiseCompileError(1);
        return TokenStackDepth(wantedType);
    }
    if (m_Kind == kCall) {
        if (m_Evaluated && !m_HeldInTemporary) return 0;
        RaiseCompileError(1);
    }
    if (m_Kind == kText) RaiseCompileError(1);
    if (m_Kind != kOperator) return 0;
    // The power sequence is counted as all four registers, whatever its operands need.
    if (m_Text == "^") return 4;
    int depth = right ? right->TokenStackDepth(wantedType) : 0;
    if (left && left->m_Kind != kConstant) depth += left->TokenStackDepth(wantedType);
    return depth;
}

std::unique_ptr<CAusdruck_mibo>
CAusdruck_mibo::FoldConstants(const CAusdruck_mibo& left, const CAusdruck_mibo& right, int wantedType) const {
    if (m_Kind != kOperator) RaiseCompileError(1);
    auto text = [&](const CAusdruck_mibo& t) {
        return t.m_ConstantType == wantedType ? t.m_Text
                                              : ConvertConstantType(t.m_Text, wantedType, t.m_ConstantType);
    };
    const std::string leftText = text(left), rightText = text(right);
    if (wantedType != 3) RaiseCompileError(1);
    const int32_t a = ConstantValue(leftText), b = ConstantValue(rightText);
    // Unsigned copies let overflow wrap at 32 bits: 7FFFFFFF + 1 gives 80000000, where signed
    // addition would be undefined.
    const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    uint32_t result = 0;
    switch (m_Text[0]) {
    case '+':
        result = ua + ub;
        break;
    case '-':
        result = ua - ub;
        break;
    case '*':
        result = ua * ub;
        break;
    case '/':
        // INT32_MIN / -1 wraps to INT32_MIN, as the division does at run time.
        if (b == 0) RaiseCompileError(99);
        result = static_cast<uint32_t>(port::WrapDiv(a, b));
        break;
    case '&':
        result = ua & ub;
        break;
    case '|':
        result = ua | ub;
        break;
    case '%':
        result = ua ^ ub;
        break;
    case '^': {
        // 0 ^ -1 is infinite and 2 ^ 31 is one too large, so both stop with error 99. (-2) ^ 31
        // just fits, and 2 ^ -1 is 0.5, which truncates to 0.
        const double power = std::pow(static_cast<double>(a), static_cast<double>(b));
        // Out of range on either side has no 32-bit result.
        if (!(power < 2147483648.0) || !(power >= -2147483648.0)) RaiseCompileError(99);
        result = static_cast<uint32_t>(TruncateToInt32(power));
        break;
    }
    default:
        RaiseCompileError(1);
    }
    int type = wantedType;
    // The H makes the constructor read the digits as hexadecimal: 15 - 1 gives the digit E, which
    // without the suffix would be taken for an exponent. The type goes in as a local copy because
    // the constructor may write to it.
    auto folded = std::make_unique<CAusdruck_mibo>(port::HexZero(result) + "H", type, left.m_ProcessorCode);
    return folded;
}
