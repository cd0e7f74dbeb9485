#include "transputer/expr/ausdruck.h"

#include "transputer/asm/stack_need.h"
#include "transputer/program.h"

#include "build_settings.h"
#include "compile_error.h"
#include "text_utils.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace transputer {

namespace {

// The value of hexadecimal digits, saturated above 32 bits; 0 for a text
// that is not all digits (a FLOAT text left as it was).
uint64_t HexValue(const std::string& text) {
    uint64_t value = 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return 0;
        value = std::min<uint64_t>(value * 16 + (IsDigit(c) ? c - '0' : (std::toupper(c) - 'A' + 10)),
                                   1ull << 33);
    }
    return value;
}

// A FLOAT exponent constant on the T5/T8: "E-" or a value too large for an
// INTEGER constant.
bool IsFloatExponentConstant(const std::string& text) {
    if (text.back() == 'H') return false;
    const size_t e = text.find('E');
    if (e == std::string::npos) return false;
    if (e + 1 < text.size() && text[e + 1] == '-') return true;
    return static_cast<float>(std::strtod(text.c_str(), nullptr)) > 2000000000.0f;
}

} // namespace

std::string FloatBitPatternHex(const std::string& text) {
    const float value = static_cast<float>(std::strtod(text.c_str(), nullptr));
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char digits[12];
    std::snprintf(digits, sizeof digits, "%x", bits);
    return digits;
}

CAusdruck::CAusdruck(std::string text, int* type, int processorCode)
    : m_Text(std::move(text)), m_ProcessorCode(processorCode) {
    // A token mostly comes without blanks at its ends: no copies for those.
    const size_t size = m_Text.size();
    if (size > 0 && (m_Text[0] == ' ' || m_Text[size - 1] == ' '))
        m_Text = TrimTrailingBlanks(TrimLeadingBlanks(std::move(m_Text)));
    const char c = m_Text.empty() ? '\0' : m_Text[0];
    if (IsDigit(c)) {
        m_Kind = kConstant;
        if (Contains(m_Text, ",")) RaiseCompileError(49);
        // The T2 and T4 have no floating point: a FLOAT constant would load
        // the wrong value (or instructions they cannot run).
        if (processorCode == 200 || processorCode == 400) {
            if (Contains(m_Text, ".") || (m_Text.back() != 'H' && Contains(m_Text, "E-")))
                RaiseCompileError(17);
        }
        if (processorCode == 200) {
            // The type follows the value, in any base; 8000 is decided by
            // the expression: negated it is the smallest INTEGER.
            m_Text = IntegerLiteralToHex(m_Text);
            const uint64_t value = HexValue(m_Text);
            if (value > 0x8000) *type = 4;
            return;
        }
        if (Contains(m_Text, ".")) {
            *type = 5;
            return;
        }
        if ((processorCode == 800 || processorCode == 450) && IsFloatExponentConstant(m_Text)) {
            m_Text.insert(m_Text.find('E'), ".");
            *type = 5;
            return;
        }
        m_Text = IntegerLiteralToHex(m_Text);
        return;
    }
    if (c == '(') {
        m_Kind = kOpen;
        return;
    }
    if (c == ')') {
        m_Kind = kClose;
        return;
    }
    if (c != '\0' && std::strchr("+-*/&|^%", c)) {
        m_Kind = kOperator;
        return;
    }
    m_Kind = kVariable;
    const size_t blank = m_Text.find(' ');
    if (blank != std::string::npos) m_Text.erase(blank);
    std::string suffix;
    const size_t bracket = m_Text.find('[');
    if (bracket != std::string::npos) {
        suffix = m_Text.substr(bracket);
        m_Text.erase(bracket);
    }
    const auto it = g_VariableMap.find(m_Text);
    if (it == g_VariableMap.end() || it->second.size() < 3) RaiseCompileError(10);
    m_Text = it->second + suffix;
    const int d = GetDataTypeCode(m_Text, g_VariableMap);
    if (d >= 4) *type = d;
    const char symbolKind = m_Text[2];
    if (symbolKind == 'A' && !Contains(m_Text, "[")) RaiseCompileError(12);
    if (symbolKind == 'A' || symbolKind == 'D') {
        const size_t close = m_Text.rfind(']');
        if (close == std::string::npos || close + 1 != m_Text.size()) RaiseCompileError(8);
    }
}

bool CAusdruck::IsGlobalVariable() const {
    if (m_Kind != kVariable || m_Text.size() < 2) RaiseCompileError(1);
    if (m_Text[1] == 'G') return true;
    if (m_Text[1] == 'L') return false;
    RaiseCompileError(1);
}

int CAusdruck::GetDataType() const {
    if (m_Kind != kVariable) RaiseCompileError(1);
    return GetDataTypeCode(m_Text, g_VariableMap);
}

int CAusdruck::GetSymbolKind() const {
    if (m_Kind != kVariable || m_Text.size() < 3) RaiseCompileError(1);
    // Scalar, array, DATA (or 2-D local array), FIFO.
    static const char kKinds[] = "NADB";
    const char* kind = std::strchr(kKinds, m_Text[2]);
    if (kind == nullptr || *kind == '\0') RaiseCompileError(1);
    return static_cast<int>(kind - kKinds);
}

void CAusdruck::NegateConstant() {
    if (m_Kind != kConstant) RaiseCompileError(1);
    // A second minus takes the first away: --c is c.
    m_Text = m_Text[0] == '-' ? m_Text.substr(1) : "-" + m_Text;
}

std::string CAusdruck::EmitArithmetic(int wantedType) const {
    switch (m_Kind) {
    case kVariable:
        return EmitVariable(wantedType);
    case kConstant:
        return EmitConstant(wantedType);
    case kOperator:
        return EmitOperator(wantedType);
    default:
        RaiseCompileError(1);
    }
}

bool CAusdruck::IsFifo() const {
    if (m_Kind != kVariable || m_Text.size() <= 3) return false;
    const auto fifo = g_VariableMap.find(m_Text.substr(3));
    return fifo != g_VariableMap.end() && fifo->second.size() > 2 && fifo->second[2] == 'B';
}

std::string CAusdruck::FifoReadAdvance(bool keepA) const {
    const std::string& name = m_Text;
    if (!IsFifo()) return {};
    const size_t open = name.find('[');
    const size_t close = name.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open) RaiseCompileError(8);
    const std::string suffix = name.substr(open);
    const std::string number = name.substr(open + 1, close - open - 1);
    std::string code, temp;
    if (keepA) temp = NewTempIntVariable(g_VariableMap);
    const std::string label = NewInternalJumpLabel();
    if (keepA) code += "\n" + temp + "\n" + "\nstl " + temp + "\n";
    code += "\nldl ILNGLOBALHEAP\nldnl IGADATAREAD" + suffix + "\n";
    code += "adc 1\ndup\nldl ILNGLOBALHEAP\nstnl IGADATAREAD" + suffix + "\n";
    code += "dup\nstl ILNBUFFPOINTER_" + number + "\n";
    code += "ldl ILNBUFFLAENGE_" + number + "\n";
    code += "gt\ncj " + label + "\n";
    code += "ldc 1\nldl ILNGLOBALHEAP\nstnl IGADATAREAD" + suffix + "\n";
    code += "ldc 1\nstl ILNBUFFPOINTER_" + number + "\n";
    code += label + "\n";
    if (keepA) code += "ldl " + temp + "\n";
    return code;
}

std::string CAusdruck::EmitVariable(int wantedType) const {
    const std::string& name = m_Text;
    // A FIFO read moves its read index first, wrapping after the length.
    const std::string code = FifoReadAdvance(true);
    const bool global = IsGlobalVariable();
    const int type = GetDataType();
    if (wantedType != 5) {
        const std::string word = type == 4 ? name + "U" : name;
        return code + (global ? "ldl ILNGLOBALHEAP\nldnl " + word + "\n" : "ldl " + word + "\n");
    }
    if (m_ProcessorCode <= 400) RaiseCompileError(17);
    if (type == 5)
        return code + (global ? "ldl ILNGLOBALHEAP\nldnlp " + name + "\nfpldnlsn\n"
                              : "ldlp " + name + "\nfpldnlsn\n");
    if (type == 2 && global) {
        const std::string temp = NewTempIntVariable(g_VariableMap);
        return code + "\n" + temp + "\n" + "ldl ILNGLOBALHEAP\nldnl " + name + "\nstl " + temp + "\nldlp " +
               temp + "\nfpi32tor32\n";
    }
    if (type == 2 || type == 3)
        return code + (global ? "ldl ILNGLOBALHEAP\nldnlp " + name + "\nfpi32tor32\n"
                              : "ldlp " + name + "\nfpi32tor32\n");
    RaiseCompileError(9);
}

std::string CAusdruck::EmitConstant(int wantedType) const {
    if (wantedType != 5) return "ldc " + m_Text + "\n";
    if (!Contains(m_Text, ".")) return "ldc " + m_Text + "\nstl 0\nldlp 0\nfpi32tor32\n";
    return "ldc " + FloatBitPatternHex(m_Text) + "\nstl 0\nldlp 0\nfpldnlsn\n";
}

std::string CAusdruck::EmitOperator(int wantedType) const {
    const bool real = wantedType == 5;
    switch (m_Text.empty() ? '\0' : m_Text[0]) {
    case '+':
        return real ? "fpadd\n" : "sum\n";
    case '-':
        return real ? "fpsub\n" : "diff \n";
    case '*':
        return real ? "fpmul\n" : "prod\n";
    case '/':
        return real ? EmitFloatDivision() : EmitIntegerDivision();
    case '&':
        if (real) RaiseCompileError(9);
        return "and\n";
    case '|':
        if (real) RaiseCompileError(9);
        return "or\n";
    case '%':
        if (real) RaiseCompileError(9);
        return "xor\n";
    case '^': {
        if (!real) return "\nrev\nldl ILNLOCALHEAP\ncall 5\n";
        const std::string d1 = NewTempDoubleVariable(g_VariableMap);
        const std::string d2 = NewTempDoubleVariable(g_VariableMap);
        return d1 + "\n" + d2 + "\n" + "ldlp " + d1 + "\nfpstnlsn\n" + "ldlp " + d2 + "\nfpstnlsn\n" +
               "ldl " + d1 + "\nldl " + d2 + "\nldl ILNLOCALHEAP\ncall 6\n";
    }
    default:
        RaiseCompileError(1);
    }
}

std::string CAusdruck::EmitIntegerDivision() const {
    const char* largest = m_ProcessorCode == 200 ? "\nldc 7FFF\n" : "\nldc 7FFFFFFF\n";
    if (m_ProcessorCode != 450) {
        if (!g_DebugChecks) return "div\n";
        const std::string a = NewInternalJumpLabel();
        const std::string b = NewInternalJumpLabel();
        return "dup\neqc 0\ncj " + a + "\nldc 1\nldl ILNGLOBALHEAP\nstnl IGNPROZESS_FEHLER\n" + largest +
               "ldc 0\ncj " + b + "\n" + a + "\nstl 0\ndiv\nldc 0\n" + b + "\nrev\n";
    }
    // The T5 division rounds a negative dividend the other way: only
    // dividends that are not negative reach it. x < 0 gives -(-x / d), but
    // -x of the most negative value does not fit a word: with n = ~x = -x - 1
    // the quotient is (n % d + 1) / -d - n / d, which is exact for every d
    // (the one dividend that wraps, -2^31 / -2^31, divides exactly).
    const std::string t1 = NewTempIntVariable(g_VariableMap);
    const std::string t2 = NewTempIntVariable(g_VariableMap);
    const std::string t3 = NewTempIntVariable(g_VariableMap);
    std::string a, b;
    if (g_DebugChecks) {
        a = NewInternalJumpLabel();
        b = NewInternalJumpLabel();
    }
    const std::string c = NewInternalJumpLabel();
    const std::string d = NewInternalJumpLabel();
    const std::string core =
        "stl " + t1 + "\nstl " + t2 + "\nstl " + t3 + "\nldc 0\nldl " + t2 + "\ngt\ncj " + c + "\nldl " + t2 +
        "\nnot\nldl " + t1 + "\nrem\nldc 1\nsum\n" + "ldc 0\nldl " + t1 + "\ndiff\ndiv\nldl " + t2 +
        "\nnot\nldl " + t1 + "\ndiv\ndiff\nstl " + t1 + "\nj " + d + "\nldc 0\n" + c + "\nldl " + t2 +
        "\nldl " + t1 + "\ndiv\nstl " + t1 + "\n" + d + "\nldl " + t3 + "\nldl " + t1 + "\n";
    const std::string declarations = t1 + "\n" + t2 + "\n" + t3 + "\n";
    if (!g_DebugChecks) return declarations + core;
    return declarations + "dup\neqc 0\ncj " + a + "\nldc 1\nldl ILNGLOBALHEAP\nstnl IGNPROZESS_FEHLER\n" +
           largest + "ldc 0\ncj " + b + "\n" + a + "\nstl 0\n" + core + "ldc 0\n" + b + "\nrev\n";
}

std::string CAusdruck::EmitFloatDivision() const {
    if (!g_DebugChecks) return "fpdiv\n";
    const std::string a = NewInternalJumpLabel();
    const std::string b = NewInternalJumpLabel();
    const std::string error = "\nldc 1\nldl ILNGLOBALHEAP\nstnl IGNPROZESS_FEHLER\n";
    if (m_ProcessorCode == 450) {
        // The T5's emulated stack holds two values: park the divisor in word
        // 0 instead of duplicating it, and drop the dividend on the zero path.
        return "ldlp 0\nfpstnlsn\nldl 0\neqc 0\ncj " + a + error +
               "ldlp 0\nfpstnlsn\nldc 7FFFFFFF\nstl 0\nldlp 0\nfpi32tor32\nldc 0\ncj " + b + "\n" + a +
               "\nldlp 0\nfpldnlsn\nfpdiv\n" + b + "\n";
    }
    const char* largest = m_ProcessorCode == 200 ? "\nldc 7FFF\n" : "\nldc 7FFFFFFF\n";
    return "fpdup\nldlp 0\nfpstnlsn\nldl 0\neqc 0\ncj " + a + error + largest +
           "stl 0\nldlp 0\nfpi32tor32\nldc 0\ncj " + b + "\n" + a + "\nfpdiv\n" + b + "\n";
}

} // namespace transputer

namespace transputer {

namespace {

// Addition or subtraction of two loaded LONG operands.
std::string LongSumTemplate(const std::string& instruction, const std::string& leftLow,
                            const std::string& rightLow, const std::string& leftHigh,
                            const std::string& rightHigh, const std::string& high, const std::string& low) {
    return "stl 0\nldc 0\n" + leftLow + rightLow + instruction + "\nstl " + low + "\n" + leftHigh +
           rightHigh + (instruction == "lsum" ? "ladd" : instruction) + "\nstl " + high + "\nldl 0\n";
}

// Two's complement of the pair (h, w) in place.
std::string NegateLong(const std::string& h, const std::string& w) {
    // The carry goes into the high word unchecked: the magnitude of the
    // most negative value is its own pattern, read unsigned.
    return "ldl " + h + "\nnot\nstl " + h + "\nldl " + w + "\nnot\nstl " + w + "\nldc 0\nldl " + w +
           "\nldc 1\nlsum\nstl " + w + "\nldl " + h + "\nsum\nstl " + h + "\n";
}

// Quotient of magnitudes, truncated toward zero, negated when exactly one
// operand is negative.
std::string LongDivision(const std::string& lHigh, const std::string& rHigh, const std::string& lLow,
                         const std::string& rLow, const std::string& high, const std::string& low,
                         bool shortWords) {
    std::string end, notLow, notHigh;
    if (g_DebugChecks) {
        end = NewInternalJumpLabel();
        notLow = NewInternalJumpLabel();
        notHigh = NewInternalJumpLabel();
    }
    const std::string p1 = NewInternalJumpLabel(), p2 = NewInternalJumpLabel(), p3 = NewInternalJumpLabel();
    const std::string loop = NewInternalJumpLabel();
    const std::string p5 = NewInternalJumpLabel();
    std::string code = lHigh + rHigh + "stl ILN@MATEMP5\nstl ILN@MATEMP4\n" + lLow + rLow +
                       "stl ILN@MATEMP7\nstl ILN@MATEMP6\n\n";
    if (g_DebugChecks)
        code += "ldl ILN@MATEMP7\neqc 0\ncj " + notLow + "\nldl ILN@MATEMP5\neqc 0\ncj " + notHigh +
                "\nldc 1\nldl ILNGLOBALHEAP\nstnl IGNPROZESS_FEHLER\nldc " + (shortWords ? "7FFF" : "0") +
                "\nstl " + high + "\nldc " + (shortWords ? "FFFF" : "7FFFFFFF") + "\nstl " + low +
                "\nldc 0\ncj " + end + "\nldc 0\n" + notHigh + "\nldc 0\n" + notLow + "\n";
    code += "ldc 0\nstl ILN@LEER\nldc 0\nstl " + high + "\n";
    code += "ldc 0\nldl ILN@MATEMP4\ngt\ncj " + p1 + "\nldc 1\nstl ILN@LEER\n" +
            NegateLong("ILN@MATEMP4", "ILN@MATEMP6") + p1 + "\n";
    code += "ldc 0\nldl ILN@MATEMP5\ngt\ncj " + p2 + "\nldl ILN@LEER\nadc 1\nstl ILN@LEER\n" +
            NegateLong("ILN@MATEMP5", "ILN@MATEMP7") + p2 + "\n";
    // The magnitudes are unsigned: the most negative value's is 8000 0000.
    // A divisor wider than one word leaves a quotient of one word: its bits
    // from the top, each where the dividend shifted down by i still holds
    // the divisor (then less the divisor shifted up by i). A narrower one
    // takes two ldivs, the second of the first's remainder.
    const std::string i = NewTempIntVariable(g_VariableMap), th = NewTempIntVariable(g_VariableMap),
                      tl = NewTempIntVariable(g_VariableMap);
    const std::string skip = NewInternalJumpLabel(), sign = NewInternalJumpLabel(), narrow = p3;
    code += i + "\n" + th + "\n" + tl + "\nldl ILN@MATEMP5\neqc 0\neqc 0\ncj " + narrow + "\nldc 0\nstl " +
            low + "\nldc " + (shortWords ? "10" : "20") + "\nstl " + i + "\n" + loop + "\nldl " + i +
            "\nldc 1\ndiff\nstl " + i + "\nldl ILN@MATEMP4\nldl ILN@MATEMP6\nldl " + i + "\nlshr\nstl " + tl +
            "\nstl " + th + "\nldc 0\nldl " + tl + "\nldl ILN@MATEMP7\nldiff\nstl 0\nldl " + th +
            "\nldl ILN@MATEMP5\nldiff\nstl 0\neqc 0\ncj " + skip +
            "\nldl ILN@MATEMP5\nldl ILN@MATEMP7\nldl " + i + "\nlshl\nstl " + tl + "\nstl " + th +
            "\nldc 0\nldl ILN@MATEMP6\nldl " + tl + "\nldiff\nstl ILN@MATEMP6\nldl ILN@MATEMP4\nldl " + th +
            "\nldiff\nstl ILN@MATEMP4\nldc 1\nldl " + i + "\nshl\nldl " + low + "\nor\nstl " + low +
            "\nldc 0\n" + skip + "\nldl " + i + "\neqc 0\ncj " + loop + "\nldc 0\ncj " + sign + "\nldc 0\n" +
            narrow + "\n";
    code += "ldc 0\nldl ILN@MATEMP4\nldl ILN@MATEMP7\nldiv\nstl " + high + "\nstl ILN@MATEMP4\n";
    code += "ldl ILN@MATEMP4\nldl ILN@MATEMP6\nldl ILN@MATEMP7\nldiv\nstl " + low + "\n";
    code += sign + "\nldl ILN@LEER\neqc 1\ncj " + p5 + "\n" + NegateLong(high, low) + p5 + "\nldl 0\n";
    if (g_DebugChecks) code += end + "\nldc 0\n";
    return code;
}

void CheckLongOperator(char op) {
    if (op != '\0' && std::strchr("%&^|", op)) RaiseCompileError(30);
    if (op == '\0' || !std::strchr("+-*/", op)) RaiseCompileError(1);
}

} // namespace

// Eight hexadecimal digits: a negated constant as its 32-bit two's complement.
void CAusdruck::NormaliseLongConstant() {
    if (!m_Text.empty() && m_Text[0] == '-') {
        const uint32_t magnitude = static_cast<uint32_t>(std::strtoull(m_Text.c_str() + 1, nullptr, 16));
        char digits[12];
        std::snprintf(digits, sizeof digits, "%x", static_cast<uint32_t>(0u - magnitude));
        m_Text = digits;
    }
    if (m_Text.size() < 8) m_Text.insert(0, 8 - m_Text.size(), '0');
}

// Words of 16 bits split the eight digits; a 32-bit word takes them whole
// under a sign word.
void CAusdruck::LongConstantWords(std::string& high, std::string& low) {
    NormaliseLongConstant();
    if (m_ProcessorCode == 200) {
        high = m_Text.substr(0, 4);
        low = m_Text.substr(m_Text.size() - 4);
        return;
    }
    low = m_Text.substr(m_Text.size() - 8);
    high = std::strchr("89abcdefABCDEF", low[0]) ? "ffffffff" : "0";
}

std::string CAusdruck::LongWordLoad(const std::string& word) const {
    return (m_Kind == kConstant ? "ldc " : "ldl ") + word + "\n";
}

bool CAusdruck::IsElement() const {
    return m_Kind == kVariable && m_Text.size() > 2 && std::strchr("ADB", m_Text[2]);
}

std::string CAusdruck::ElementWordLoad() const {
    const std::string word = GetDataType() == 4 ? m_Text + "U" : m_Text;
    return IsGlobalVariable() ? "ldl ILNGLOBALHEAP\nldnl " + word : "ldl " + word;
}

CAusdruck* CAusdruck::CopiedToLong(std::string& code, std::unique_ptr<CAusdruck>& copy) {
    const std::string name = "@TempLong" + std::to_string(++g_TempLongCounter);
    g_VariableMap[name] = "LLN" + name;
    code += "LLN" + name + "O\nLLN" + name + "U\n";
    code += EmitLoadStore("LLN" + name + "O", "LLN" + name + "U");
    int type = 4;
    copy = std::make_unique<CAusdruck>(name, &type, 200);
    return copy.get();
}

std::string CAusdruck::EmitLoadStore(const std::string& high, const std::string& low) {
    if (m_Kind == kConstant) {
        std::string h, w;
        LongConstantWords(h, w);
        return "ldc " + h + "\nstl " + high + "\nldc " + w + "\nstl " + low + "\n";
    }
    // No value waits on the stack while a LONG is loaded.
    const std::string advance = FifoReadAdvance(false);
    const bool global = IsGlobalVariable();
    const std::string load = global ? "\nldl ILNGLOBALHEAP\nldnl " + m_Text : "\nldl " + m_Text;
    if (GetDataType() == 4)
        return advance + load.substr(1) + "O\nstl " + high + load + "U\nstl " + low + "\n";
    // One word: the low half, its sign extended into the high half.
    const std::string label = NewInternalJumpLabel();
    return advance + "ldc 0\nstl " + high + load + "\ndup\nstl " + low + "\nldc 0\nrev\ngt\ncj " + label +
           "\nldc 0\nnot\nstl " + high + "\n" + label + "\nldc 0\n";
}

std::string CAusdruck::EmitLongArithmetic(std::string& high, std::string& low, CAusdruck* left,
                                          CAusdruck* right) {
    if (m_Kind == kConstant) {
        LongConstantWords(high, low);
        return "";
    }
    if (m_Kind == kVariable) {
        const bool global = IsGlobalVariable();
        if (GetDataType() == 4) {
            const std::string base = global ? "ILNGLOBALHEAP\nldnl " : "";
            high = base + m_Text + "O";
            low = base + m_Text + "U";
            return "";
        }
        // A one-word operand, local or global, has its sign extended into a
        // high word of its own.
        const std::string label = NewInternalJumpLabel();
        const std::string sign = NewTempIntVariable(g_VariableMap);
        high = sign;
        low = global ? "ILNGLOBALHEAP\nldnl " + m_Text : m_Text;
        return sign + "\nldc 0\nstl " + sign + "\nldc 0\nldl " + low + "\ngt\ncj " + label +
               "\nldc 0\nnot\nstl " + sign + "\n" + label + "\n";
    }
    if (m_Kind != kOperator) RaiseCompileError(1);
    std::string code;
    // An element right operand is copied into a LONG temporary first; a left
    // one when its words need more registers than the carry leaves.
    std::unique_ptr<CAusdruck> copy, leftCopy;
    if (right && right->IsElement()) right = right->CopiedToLong(code, copy);
    // A FIFO operand is read into a LONG temporary, which moves its index.
    if (left && left->IsElement() && (1 + CodeStackNeed(left->ElementWordLoad()).peak > 3 || left->IsFifo()))
        left = left->CopiedToLong(code, leftCopy);
    const char op = m_Text.size() == 1 ? m_Text[0] : '\0';
    CheckLongOperator(op);
    if (!left || !right) RaiseCompileError(1);
    std::string lh, ll, rh, rl;
    if (op == '/') code += "\nstl 0\n";
    code += left->EmitLongArithmetic(lh, ll, nullptr, nullptr);
    code += right->EmitLongArithmetic(rh, rl, nullptr, nullptr);
    const std::string lLow = left->LongWordLoad(ll), lHigh = left->LongWordLoad(lh);
    const std::string rLow = right->LongWordLoad(rl), rHigh = right->LongWordLoad(rh);
    if (op == '/') return code + LongDivision(lHigh, rHigh, lLow, rLow, high, low, m_ProcessorCode == 200);
    if (op == '+') return code + LongSumTemplate("lsum", lLow, rLow, lHigh, rHigh, high, low);
    if (op == '-') return code + LongSumTemplate("ldiff", lLow, rLow, lHigh, rHigh, high, low);
    // The product modulo the double word; high times high is never formed.
    return code + "stl 0\nldc 0\n" + lLow + rLow + "lmul\nstl " + low + "\n" + lHigh + rLow + "lmul\nstl " +
           high + "\nldc 0\n" + lLow + rHigh + "lmul\nldl " + high + "\nsum\nstl " + high + "\nldl 0\n";
}

std::string CAusdruck::EmitLongOperation(const std::string& high, const std::string& low,
                                         const std::string& accHigh, const std::string& accLow,
                                         CAusdruck* right) {
    if (m_Kind != kOperator) RaiseCompileError(1);
    const char op = m_Text.size() == 1 ? m_Text[0] : '\0';
    CheckLongOperator(op);
    if (op != '+' && op != '-') RaiseCompileError(1);
    if (!right) RaiseCompileError(1);
    std::string rh, rl, code;
    // The carry and the accumulated low word wait while the right word loads.
    std::unique_ptr<CAusdruck> copy;
    if (right->IsElement() && (2 + CodeStackNeed(right->ElementWordLoad()).peak > 3 || right->IsFifo()))
        right = right->CopiedToLong(code, copy);
    code += right->EmitLongArithmetic(rh, rl, nullptr, nullptr);
    return code + LongSumTemplate(op == '+' ? "lsum" : "ldiff", "ldl " + accLow + "\n",
                                  right->LongWordLoad(rl), "ldl " + accHigh + "\n", right->LongWordLoad(rh),
                                  high, low);
}

} // namespace transputer
