// The assignment statement: target = expression, by the target's data type.
#include "sharc/stmt/stmt_common.h"
#include "text_utils.h"

#include "build_settings.h"
#include "port.h"

namespace {

bool IsDelayTarget(const std::string& target) {
    return StartsWith(target, "GLOBALDELAY") || StartsWith(target, "PROCESSDELAY");
}

// The symbol of an assignment target; `taken` is given back before the error
// for an unknown one.
const std::string& SymbolOf(const std::string& target, const std::string& taken = {}) {
    auto it = g_VariableMap.find(target);
    if (it == g_VariableMap.end()) {
        if (!taken.empty()) FreeRegister_adsp(taken);
        RaiseCompileError(8);
    }
    return it->second;
}

// Symbols carry their properties at fixed positions: in @ILN@LDCOUNT, index 2 is the scope L and
// index 5 the memory class L. A symbol too short for the index gives a null character, which
// matches none of the letters compared.
char SymbolLetter(const std::string& symbol, size_t index) {
    return index < symbol.size() ? symbol[index] : '\0';
}

// A variable held in a register by MAP_REGISTER or AT REGISTER, unless it is
// a library routine's parameter (which is reached through its address).
bool HeldRegister(const std::string& target, std::string& reg) {
    return LookupVariableRegister_adsp(target, reg) && !IsRegisterVariable_adsp(target);
}

// The workspace base of a local variable's memory class: a local of
// program memory lies in the PM workspace, which I9 holds.
void AppendWorkspaceBase(std::string& text, const std::string& reg, const std::string& symbol) {
    const char memoryClass = SymbolLetter(symbol, 5);
    // In @ILN@LDCOUNT the class L is followed by D, so the base is I0; L followed by another
    // letter selects I9.
    if (memoryClass == 'L' && SymbolLetter(symbol, 6) != 'D')
        text += reg + " = I9;\n";
    else if (memoryClass == 'L')
        text += reg + " = I0;\n";
    else if (memoryClass == 'E')
        text += reg + " = I1;\n";
    else if (memoryClass == 'F')
        text += reg + " = I2;\n";
}

// New period of the processor's timer for a delay assigned at run time.
void AppendTimerReload(std::string& text, const std::string& value, int processorType) {
    const std::string skip = NewInternalJumpLabel();
    const std::string s1 = AllocRRegister_adsp(1);
    const std::string s2 = AllocRRegister_adsp(1);
    // The period written is the delay less 1, and the 21160 doubles the delay first: 1000 becomes
    // 999 on the 21062 and 1999 on the 21160.
    if (processorType == 21160) text += value + " = LSHIFT " + value + " BY 1;\n";
    text += value + " = " + value + " - 1;\n";
    text += "BIT TST USTAT1 80000000;\n";
    text += "IF TF JUMPR(PC , " + skip + " ) ;\n";
    // The running count is moved by the difference of the two periods, so that the time already
    // elapsed still counts. With old period 1999, count 1500 and new period 999 the difference is
    // 1000; the count becomes 500, then 494 once the 6 is taken off. A result of 0 or less is
    // replaced by 6.
    text += s1 + " = TPERIOD;\n";
    text += s1 + " = " + s1 + " - " + value + ";\n";
    text += s2 + " = TCOUNT;\n";
    text += s2 + " = " + s2 + " - " + s1 + ";\n";
    text += s1 + " = 6;\n";
    text += s2 + " = " + s2 + " - " + s1 + ";\n";
    text += "IF LE " + s2 + " = " + s1 + ";\n";
    text += "TCOUNT = " + s2 + ";\n";
    text += "TPERIOD = " + value + ";\n";
    text += skip + ": ;\n";
    FreeRegister_adsp(s1);
    FreeRegister_adsp(s2);
}

// The store is generated before the expression is compiled, but its text is placed behind it:
// setup, code, store. Its helper registers aux1 and aux2 are freed only at the end, so they stay
// reserved while the expression takes registers for its own work.
std::string AssignNumber(const std::string& target, const std::string& source, int type, int processorType) {
    const bool isFloat = type == kTypeFloat_adsp;
    std::string value;
    const bool own = !HeldRegister(target, value);
    // HeldRegister may have written a parameter's register into value even though it returned
    // false, so value is replaced here. Only a register allocated here is freed at the end.
    if (own) value = isFloat ? AllocFRegister_adsp(1) : AllocRRegister_adsp(1);
    std::string setup, aux1, aux2;
    const std::string store = EmitStoreToVariable_adsp(value, target, setup, aux1, aux2, processorType);
    const std::string code = isFloat ? CompileFloatExpression_adsp(source, value, processorType)
                                     : CompileIntegerExpression_adsp(source, value, processorType);
    std::string text;
    text.reserve(setup.size() + code.size() + store.size() + 256);
    text += setup;
    text += code;
    text += store;
    if (!isFloat && IsDelayTarget(target)) {
        // IsNumericConstant is asked about the text without its minus sign, so that -5 is
        // recognised as a constant. A constant delay of 0 or less ends in error 6.
        const std::string unsignedSource = source[0] == '-' ? source.substr(1) : source;
        if (IsNumericConstant(unsignedSource) && ParseNumberLiteral(source) <= 0) RaiseCompileError(6);
        // The reload comes after the store because it changes the value register: the stored
        // variable gets the delay as written, and only the timer gets the adjusted number.
        if (g_HighPriorityProcess == 1 && g_InInitPart == 0) AppendTimerReload(text, value, processorType);
    }
    FreeRegister_adsp(aux1);
    FreeRegister_adsp(aux2);
    if (own) FreeRegister_adsp(value);
    return text;
}

// Puts an address inside the target string into value and compiles the expression with it. The
// address lies one word past the string's start, or two words past it in external memory of the
// 21160. g_StringAssignTarget names the target while the expression is compiled.
std::string AssignString(const std::string& target, const std::string& source, int processorType) {
    g_StringAssignTarget = target;
    int external = 0;
    int memoryU = 0;
    std::string text;
    std::string value;
    bool own = true;
    std::string held;
    if (IsRegisterVariable_adsp(target)) {
        auto it = g_VariableMap.find(target);
        if (it != g_VariableMap.end() && processorType == 21160) {
            external = SymbolLetter(it->second, 5) == 'E';
            memoryU = SymbolLetter(it->second, 5) == 'U';
        }
        value = AllocIRegister_adsp(1);
        const std::string r = AllocRRegister_adsp(1);
        if (LookupVariableRegister_adsp(target, held))
            text += r + " = " + held + ";\n";
        else
            text += r + " = DM( " + target + " , I0 );\n";
        text += r + " = " + r + " + 1 ;\n";
        // Here the number of words to skip is settled at run time: the generated code compares the
        // address with 10800000 and adds the extra word only from there on. A string at 50000 gets
        // the pointer 50001, one at 10800000 gets 10800002.
        if (memoryU) {
            const std::string t = AllocRRegister_adsp(1);
            text += t + " = 10800000;\n";
            text += "COMP( " + r + " , " + t + " ) ;\n";
            text += "IF GE " + r + " = " + r + " + 1 ;\n";
            FreeRegister_adsp(t);
        }
        if (external) text += r + " = " + r + " + 1 ;\n";
        text += value + " = " + r + ";\n";
        FreeRegister_adsp(r);
    } else if (LookupVariableRegister_adsp(target, held)) {
        value = held;
        own = false;
    } else {
        value = AllocIRegister_adsp(1);
        const std::string& symbol = SymbolOf(target, value);
        const std::string a = AllocRRegister_adsp(1);
        const char scope = SymbolLetter(symbol, 2);
        const char memoryClass = SymbolLetter(symbol, 5);
        if (scope == 'L') {
            const std::string b = AllocRRegister_adsp(1);
            AppendWorkspaceBase(text, a, symbol);
            if (memoryClass == 'E' && processorType == 21160) external = 1;
            text += b + " = " + symbol + ";\n";
            text += b + " = " + a + " + " + b + ";\n";
            text += b + " = " + b + " +  1;\n";
            if (external) text += b + " = " + b + " +  1;\n";
            text += value + " = " + b + ";\n";
            FreeRegister_adsp(b);
        } else if (scope == 'G') {
            if (memoryClass == 'E' && processorType == 21160) external = 1;
            // The DATA number is the text between the brackets: @KGD@ED@DATA[3] gives 3, so on the
            // 21160 the pointer is read from 50133 and, as the memory class is E, moved on by two
            // words.
            const size_t open = symbol.find('[');
            const size_t close = symbol.find(']');
            if (open == std::string::npos || close == std::string::npos || close < open) RaiseCompileError(8);
            // These bases repeat those in DataPointerAddress_adsp and must change together with
            // them.
            uint32_t base = 0;
            if (processorType == 21062)
                base = 0x30130;
            else if (processorType == 21160)
                base = 0x50130;
            else
                RaiseCompileError(1); // no DATA pointer table known for this processor
            const uint32_t number =
                static_cast<uint32_t>(port::Atoi32(symbol.substr(open + 1, close - open - 1)));
            text += a + " = DM(" + port::HexDigits(base + number) + " );\n";
            text += a + " = " + a + " + 1;\n";
            if (external) text += a + " = " + a + " + 1;\n";
            text += value + " = " + a + ";\n";
        }
        FreeRegister_adsp(a);
    }
    // Both flags are written for every string assignment, zero included, so that nothing carries
    // over from an earlier statement.
    g_TargetExternal21160 = external;
    g_TargetMemoryU21160 = memoryU;
    text += CompileStringExpression_adsp(source, value, processorType);
    g_StringAssignTarget.clear();
    if (own) FreeRegister_adsp(value);
    return text;
}

// Works like AssignString, but the address put into value is the start of the double itself, with
// no words skipped. For scope L it is workspace base plus symbol, a parameter's address comes from
// its register or the frame, and scope G is refused.
std::string AssignDouble(const std::string& target, const std::string& source, int processorType) {
    ReportStatementWarning_adsp("Your are using Double they are very slow!",
                                "Es werden Double benutzt. Double sind sehr langsam!");
    std::string text;
    std::string value;
    std::string held;
    bool own = true;
    if (IsRegisterVariable_adsp(target)) {
        value = AllocIRegister_adsp(1);
        if (LookupVariableRegister_adsp(target, held)) {
            text += value + " = " + held + ";\n";
        } else {
            const std::string m = AllocMRegister_adsp(1);
            const std::string r = AllocRRegister_adsp(1);
            const std::string& symbol = SymbolOf(target);
            text += m + " = " + symbol + ";\n";
            text += r + " = DM( " + m + " , I0 );\n";
            text += value + " =  " + r + ";\n";
            FreeRegister_adsp(m);
            FreeRegister_adsp(r);
        }
    } else if (LookupVariableRegister_adsp(target, held)) {
        value = held;
        own = false;
    } else {
        value = AllocIRegister_adsp(1);
        const std::string& symbol = SymbolOf(target, value);
        const std::string a = AllocRRegister_adsp(1);
        const char scope = SymbolLetter(symbol, 2);
        if (scope == 'L') {
            const std::string b = AllocRRegister_adsp(1);
            AppendWorkspaceBase(text, a, symbol);
            text += b + " = " + symbol + ";\n";
            text += b + " = " + a + " + " + b + ";\n";
            text += value + " = " + b + ";\n";
            FreeRegister_adsp(b);
        } else if (scope == 'G') {
            RaiseCompileError(1); // a DATA structure of doubles cannot be assigned
        }
        FreeRegister_adsp(a);
    }
    text += CompileDoubleExpression_adsp(source, value, processorType);
    if (own) FreeRegister_adsp(value);
    return text;
}

} // namespace

std::string Cgleicht_adsp::Generate(std::string line) {
    // An error raised inside AssignString skips the clearing at its end, so the name is cleared
    // again before each assignment.
    g_StringAssignTarget.clear();
    if (line.empty()) RaiseCompileError(1);
    line = RemoveBlanks(std::move(line));
    // The line is split at its first equals sign: A=B+1 gives the target A and the source B+1.
    // A=B=C leaves B=C as the source and ends in error 48, while a missing sign, an empty target
    // or an empty source ends in error 8.
    const size_t p = line.find('=');
    if (p == std::string::npos || p == 0) RaiseCompileError(8);
    const std::string target = line.substr(0, p);
    const std::string source = line.substr(p + 1);
    const int type = GetVariableDataType_adsp(target);
    if (source.empty()) RaiseCompileError(8);
    if (source.find('=', 1) != std::string::npos) RaiseCompileError(48);
    switch (type) {
    case kTypeShort_adsp:
    case kTypeInteger_adsp:
    case kTypeFloat_adsp:
        return AssignNumber(target, source, type, m_ProcessorType);
    case kTypeString_adsp:
        return AssignString(target, source, m_ProcessorType);
    case kTypeDouble_adsp:
        return AssignDouble(target, source, m_ProcessorType);
    default:
        RaiseCompileError(8);
    }
}
