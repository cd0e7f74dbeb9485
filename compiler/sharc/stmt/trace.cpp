// TRACE_MODE_PAUSE and TRACE_MODE_RESUME, and the compile-time tests of the
// arguments of routine calls that the preprocessor expanded in place.
#include "sharc/stmt/stmt_common.h"

namespace {

// Address of the trace buffer's entry in the DATA pointer table.
std::string TraceDescriptorAddress(int processor) {
    // The table has one word per DATA number: for number 5 the address is 0x50135 on the 21160 and
    // 0x30135 otherwise.
    const uint32_t base = processor == 21160 ? 0x50130 : 0x30130;
    return port::HexDigits(base + static_cast<uint32_t>(g_TraceDataNumber));
}

// Form B keeps count and address in words 2 and 4 with step 2 (21160, buffer
// not in local data memory); form A in words 1 and 2 with step 1.
bool DescriptorFormB(int processor) {
    return processor == 21160 && !g_TraceDmLocal;
}

// The kind is the fourth character of the mapped text. An unmapped name or a shorter text gives a
// zero character, which matches none of the kinds tested below.
char KindLetter(const std::string& name) {
    auto it = g_VariableMap.find(name);
    return it != g_VariableMap.end() && it->second.size() > 3 ? it->second[3] : '\0';
}

bool IsMapped(const std::string& name) {
    return g_VariableMap.count(name) != 0;
}

// Counts occurrences that do not overlap. The searched text must not be empty, or the search would
// never advance. For "][" the result is one less than the number of indices: M[1][2][3] gives 2.
int CountOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// Runs a test compilation whose text is thrown away; its compile error, if
// any, is renumbered to the statement's own.
template <class Test> void RunParameterTest(int errorNumber, Test test) {
    // Saved before the register is allocated, so that a successful test leaves the temporary
    // counters as it found them.
    const TempCounters_adsp saved = SaveTempCounters_adsp();
    // Allocated here but freed by the test itself; a new test must call FreeRegister_adsp on v.
    const std::string v = AllocRRegister_adsp(1);
    try {
        test(v);
    } catch (CCompilerexception& e) {
        // The exception is caught by reference, so the bare throw passes on the same object with
        // its new number.
        e.m_ErrorNumber = errorNumber;
        throw;
    }
    RestoreTempCounters_adsp(saved);
}

// Test compilation of a store into `target`, which must be a variable.
void TestStoreTarget(int errorNumber, const std::string& target, int processorType) {
    // Declared outside the test because the store fills in aux1 and aux2 and they are freed after
    // it has finished; the setup text is dropped.
    std::string setup, aux1, aux2;
    RunParameterTest(errorNumber, [&](const std::string& v) {
        EmitStoreToVariable_adsp(v, target, setup, aux1, aux2, processorType);
        FreeRegister_adsp(v);
    });
    FreeRegister_adsp(aux1);
    FreeRegister_adsp(aux2);
}

} // namespace

// Emits code that clears the enabled flag and parks the trace pointer I4 and the remaining count
// R9 in the buffer's descriptor, from where TRACE_MODE_RESUME loads them again.
std::string CTrace_Mode_Pauset_adsp::Generate(std::string line) {
    if (!g_TraceEnabled) return {};
    if (ParseArguments(line) != 1) RaiseCompileError(1);
    const std::string done = NewInternalJumpLabel();
    const std::string s = AllocRRegister_adsp(1);
    const std::string z = AllocRRegister_adsp(1);
    std::string text = s + " = DM(@ILN@LD@TRAC_ENABLED,I0);\n";
    text += s + " = PASS " + s + ";\n";
    // A second pause in a row jumps over everything; without this it would overwrite the saved
    // pointer and count with what the registers hold by then.
    text += "IF EQ JUMPR(PC," + done + ");\n";
    text += s + " = 0;\n";
    text += "DM(@ILN@LD@TRAC_ENABLED,I0) = " + s + ";\n";
    // I4 must be kept in the scratch register before the next line reuses it to address the
    // descriptor.
    text += s + " = I4;\n";
    text += "I4 = DM(" + TraceDescriptorAddress(m_ProcessorType) + ");\n";
    text += z + " = 0;\n";
    // A count below 0 is stored as 0. Resume itself can leave R9 negative, since it subtracts
    // without a limit.
    text += "R9 = MAX(" + z + ",R9);\n";
    if (DescriptorFormB(m_ProcessorType))
        text += "DM( 2,I4) = R9;\nDM( 4,I4) = " + s + ";\n";
    else
        text += "DM( 1,I4) = R9;\nDM( 2,I4) = " + s + ";\n";
    // Done after R9 has been stored; the running code goes on with a count of 0 while the real one
    // waits in the descriptor.
    text += "R9 = " + z + ";\n";
    text += done + ":;\n";
    FreeRegister_adsp(s);
    FreeRegister_adsp(z);
    return text;
}

std::string CTrace_Mode_Resumet_adsp::Generate(std::string line) {
    if (!g_TraceEnabled) return {};
    if (ParseArguments(line) != 1) RaiseCompileError(1);
    const std::string done = NewInternalJumpLabel();
    const std::string s = AllocRRegister_adsp(1);
    std::string text = s + " = DM(@ILN@LD@TRAC_ENABLED,I0);\n";
    text += s + " = PASS " + s + ";\n";
    // The reverse test of pause: if tracing is already on, the live pointer and count must not be
    // replaced by older saved ones.
    text += "IF NEQ JUMPR(PC," + done + ");\n";
    text += s + " = 1;\n";
    text += "DM(@ILN@LD@TRAC_ENABLED,I0) = " + s + ";\n";
    text += "I4 = DM(" + TraceDescriptorAddress(m_ProcessorType) + ");\n";
    if (DescriptorFormB(m_ProcessorType))
        text += "M4 = 2;\n" + s + " = DM(4,I4);\nR9 = DM(2,I4);\n";
    else
        text += "M4 = 1;\n" + s + " = DM(2,I4);\nR9 = DM(1,I4);\n";
    // The saved address went through the scratch register because I4 was still needed to read the
    // count from the descriptor.
    text += "I4 = " + s + ";\n";
    text += s + " = DM(@ILN@LD@TRAC_EVENTCOUNT,I0);\n";
    // Two words are appended, the event count and the event line, each only while R9 stays above 0
    // after its subtraction. A saved count of 3 goes 2, 1 and writes both; a count of 2 goes 1, 0
    // and writes just the first.
    text += "R9 = R9 - 1;\n";
    text += "IF GT DM(I4,M4) = " + s + ";\n";
    // The line number is fixed at compile time and goes into the text as a constant, unlike the
    // event count, which is read at run time.
    text += s + " = " + port::HexZero(static_cast<uint32_t>(g_EventLine)) + ";\n";
    text += "R9 = R9 - 1;\n";
    text += "IF GT DM(I4,M4) = " + s + ";\n";
    text += done + ":;\n";
    FreeRegister_adsp(s);
    return text;
}

std::string CAD_TEST_AD_PARA_L_VALUE_adsp::Generate(std::string line) {
    if (ParseArguments(line) != 1) RaiseCompileError(1);
    TestStoreTarget(65, Argument(1), m_ProcessorType);
    return {};
}

std::string CAD_TEST_AD_PARA_ARRAY_adsp::Generate(std::string line) {
    if (ParseArguments(line) != 1) RaiseCompileError(1);
    // A reference, so the indices appended below change the stored argument itself.
    std::string& argument = m_ArgText[0];
    const bool isData = argument.rfind("DATA[", 0) == 0;
    std::string name = argument;
    if (isData) {
        const size_t close = argument.find(']');
        // For DATA arrays the first bracket belongs to the mapped name: DATA[3][1] is looked up as
        // DATA[3], while M[1] is looked up as M.
        if (close != std::string::npos) name = argument.substr(0, close + 1);
    } else {
        const size_t open = argument.find('[');
        if (open != std::string::npos && open > 0) name = argument.substr(0, open);
    }
    // The array is tried as an element of itself.
    if (IsMapped(name)) {
        // The kind decides how many indices make one element. For kind D, M becomes M[1][1], but
        // DATA[3] becomes DATA[3][1] because its name already holds a bracket. A name that is not
        // mapped is tested as written.
        switch (KindLetter(name)) {
        case 'A':
            argument += "[1]";
            break;
        case 'D':
            argument += isData ? "[1]" : "[1][1]";
            break;
        case 'T':
            argument += isData ? "[1][1]" : "[1][1][1]";
            break;
        default:
            break;
        }
    }
    TestStoreTarget(66, argument, m_ProcessorType);
    return {};
}

std::string CAD_TEST_AD_PARA_NORMAL_adsp::Generate(std::string line) {
    if (ParseArguments(line) != 1) RaiseCompileError(1);
    const std::string& argument = Argument(1);
    const size_t bracket = argument.find('[');
    // The index check applies to a plain element only; text with an operator or parenthesis goes
    // straight to the test compilation.
    if (ArgumentKind(1) != 0 && argument.find_first_of("+-*/()&|^%") == std::string::npos &&
        bracket != std::string::npos && bracket > 0) {
        const std::string name = argument.substr(0, bracket);
        if (IsMapped(name)) {
            // Blanks are removed so that "] [" also counts as a boundary between two indices.
            const std::string compact = RemoveBlanks(argument);
            const char kind = KindLetter(name);
            // Kind D needs two indices and kind T three: M[2] of kind D has no "][" and gives
            // error 92, M[1][2] passes. A string element of kind D is exempt.
            if (kind == 'D' && GetVariableDataType_adsp(argument) != kTypeString_adsp &&
                CountOf(compact, "][") < 1)
                RaiseCompileError(92);
            if (kind == 'T' && CountOf(compact, "][") < 2) RaiseCompileError(92);
        }
    }
    RunParameterTest(67, [&](const std::string& v) {
        const size_t open = argument.find('[');
        const std::string name = open != std::string::npos && open > 0 ? argument.substr(0, open) : argument;
        bool asString = false;
        if (IsMapped(name))
            asString = GetVariableDataType_adsp(argument) == kTypeString_adsp;
        else
            asString = argument.rfind("@TEXT@", 0) == 0;
        // A mapped name is judged by its data type, and other text counts as a string when it
        // starts with @TEXT@.
        if (asString) {
            // These flags describe the target of a string assignment; a test has no such target,
            // so values from an earlier statement must not steer it.
            g_TargetExternal21160 = 0;
            g_TargetMemoryU21160 = 0;
            CompileStringExpression_adsp(argument, v, m_ProcessorType);
        } else {
            CompileIntegerExpression_adsp(argument, v, m_ProcessorType);
        }
        // The test has to free the register that RunParameterTest allocated for it, whichever
        // branch was compiled.
        FreeRegister_adsp(v);
    });
    return {};
}
