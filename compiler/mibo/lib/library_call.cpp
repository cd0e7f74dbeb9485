// The code of a call of a library routine.
#include "mibo/lib/library_call.h"

#include "mibo/emit/emit_state.h"
#include "mibo/emit/instruction_list.h"
#include "mibo/expr/expression.h"
#include "mibo/front/front_state.h"
#include "mibo/lib/lib_state.h"
#include "mibo/reporting.h"
#include "mibo/stmt/expression_services.h"
#include "mibo/stmt/stmt_state.h"

#include "build_settings.h"
#include "common/call_arguments.h"
#include "compile_error.h"
#include "mibo/expr/symbols.h"
#include "number_literals.h"
#include "port.h"

#include <cctype>

namespace {

// "01c", "-01c".
std::string Offset(int32_t words) {
    return words < 0 ? "-" + port::HexZero(static_cast<uint32_t>(-words))
                     : port::HexZero(static_cast<uint32_t>(words));
}

template <class List> bool MarkFirstOf(List& routines, const std::string& name, int high) {
    for (auto& r : routines)
        if (r->m_Keyword == name) {
            (high ? r->use.usedInHigh : r->use.usedInLow) = 1;
            return true;
        }
    return false;
}

// The first entry of each name, procedures before functions in every library.
void MarkCallees(const std::vector<std::string>& names, int high) {
    for (const std::string& name : names)
        for (auto& library : g_ImportedLibraries_mibo)
            if (MarkFirstOf(library->procedures, name, high) || MarkFirstOf(library->functions, name, high))
                break;
}

// Inside a library the caller's frame size is known only once the frame is
// laid out; until then its offsets name this placeholder.
const std::string kCallerFrame = "@@CALLER_FRAME";

std::string FrameOffset(int32_t words) {
    if (!g_StackLocalsMode_mibo) return Offset(words);
    return words < 0 ? "-" + kCallerFrame : kCallerFrame + (words > 0 ? "+" + Offset(words) : "");
}

} // namespace

std::string ResolveCallerFrame_mibo(const std::string& statement, int32_t frame) {
    const size_t at = statement.find(kCallerFrame);
    if (at == std::string::npos) return statement;
    const bool back = at > 0 && statement[at - 1] == '-';
    int32_t words = frame;
    const size_t rest = at + kCallerFrame.size();
    if (rest < statement.size() && statement[rest] == '+')
        words += static_cast<int32_t>(std::stol(statement.substr(rest + 1), nullptr, 16));
    return statement.substr(0, back ? at - 1 : at) + Offset(back ? -words : words);
}

namespace {

// The routine's BYREF code reads and writes internal memory: an array or
// element of external memory cannot be reached through its address.
[[noreturn]] void RefuseExternalElement(bool array = false) {
    CCompilerexception e(67);
    if (array)
        e.m_Detail =
            BuildInEnglish_mibo()
                ? "An array in external memory (DIM or GLOBAL DATA without AT DM_LOCAL) cannot be "
                  "passed to a library routine."
                : "Ein Array im externen Speicher (DIM oder GLOBAL DATA ohne AT DM_LOCAL) kann nicht "
                  "an eine Bibliotheksroutine übergeben werden.";
    else
        e.m_Detail = BuildInEnglish_mibo()
                         ? "An element of an array in external memory (DIM or GLOBAL DATA without AT "
                           "DM_LOCAL) cannot be passed BYREF; pass a variable that holds its value."
                         : "Ein Element eines Arrays im externen Speicher (DIM oder GLOBAL DATA ohne AT "
                           "DM_LOCAL) kann nicht BYREF übergeben werden; übergeben Sie eine Variable mit "
                           "seinem Wert.";
    e.m_Detail = port::Utf8ToCp1252(e.m_Detail);
    throw e;
}

// The value or address of one argument on the stack.
void LoadLibraryArgument(const CLibParameter_mibo& parameter, const std::string& argument,
                         int processorCode) {
    if (parameter.byValue) {
        // Make Lib File takes BYVAL FLOAT and INT64, but a call passes integer values only.
        if (parameter.dataType != 3) RaiseCompileError(54);
        CompileStatementValue_mibo(argument, processorCode);
        return;
    }
    if (IsNumericConstant(argument)) RaiseCompileError(65);
    if (GetVariableDataType_mibo(argument) != parameter.dataType) RaiseCompileError(72);
    if (parameter.isArray) {
        // The routine reads and writes the array through its address in
        // internal memory; the array goes whole, without an index.
        if (!IsWholeArray_mibo(argument))
            RaiseCompileError(argument.find('[') != std::string::npos ? 91 : 66);
        if (IsExternalArray_mibo(argument)) RefuseExternalElement(true);
        int found = 0;
        EmitStatementAddress_mibo(argument, processorCode, &found);
        if (!found) RaiseCompileError(8);
        return;
    }
    if (IsExternalElement_mibo(argument)) RefuseExternalElement();
    int found = 0;
    EmitStatementAddress_mibo(argument, processorCode, &found);
    if (!found) RaiseCompileError(8);
}

void StoreLibraryArgument(const CLibParameter_mibo& parameter, int32_t stackOffset) {
    Emit_mibo("ADDS", FrameOffset(stackOffset + parameter.wordCount));
    Emit_mibo("STI");
}

bool IsNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Whether the text calls a library function anywhere (in an index, in a
// built-in's argument): that call stores into the same parameter slots.
bool CallsLibraryFunction(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        if (!IsNameCharacter(text[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < text.size() && IsNameCharacter(text[i]))
            ++i;
        size_t next = i;
        while (next < text.size() && text[next] == ' ')
            ++next;
        if (next == text.size() || text[next] != '(') continue;
        if (dynamic_cast<CLibFunction_mibo*>(g_FunctionMap_mibo.Find(text.substr(start, i - start))))
            return true;
    }
    return false;
}

} // namespace

void PassLibraryArgument_mibo(const CLibParameter_mibo& parameter, const std::string& argument,
                              int32_t stackOffset, int processorCode) {
    LoadLibraryArgument(parameter, argument, processorCode);
    StoreLibraryArgument(parameter, stackOffset);
}

void PassLibraryArguments_mibo(const std::vector<std::unique_ptr<CLibParameter_mibo>>& parameters,
                               const std::vector<std::string>& arguments, int32_t stackOffset,
                               int processorCode) {
    // An argument that calls a library function fills the slots with that
    // call's arguments: the arguments before the last such one wait in
    // temporaries, left to right, and go to their slots after it.
    size_t waiting = 0;
    for (size_t i = 1; i < parameters.size(); ++i)
        if (CallsLibraryFunction(arguments[i])) waiting = i;
    std::vector<std::string> temporaries;
    for (size_t i = 0; i < waiting; ++i) {
        LoadLibraryArgument(*parameters[i], arguments[i], processorCode);
        temporaries.push_back(SaveStackTopToTemp_mibo(3));
    }
    for (size_t i = waiting; i < parameters.size(); ++i)
        PassLibraryArgument_mibo(*parameters[i], arguments[i], stackOffset, processorCode);
    for (size_t i = 0; i < waiting; ++i) {
        LoadIntVariable_mibo(temporaries[i], 3);
        StoreLibraryArgument(*parameters[i], stackOffset);
    }
}

void GenerateLibraryCall_mibo(const std::string& text, const std::string& name,
                              const LibRoutineRecord_mibo& record, LibRoutineUse_mibo& use,
                              const std::string& callLabel, int processorCode) {
    if (g_CurrentSection_mibo < 0 || g_CurrentSection_mibo > 4) RaiseCompileError(1);
    const int high = g_HighPriorityProcess ? 1 : 0;
    const LibRoutineVariant_mibo& variant = record.Variant(high);
    MarkCallees(high ? use.highCalls : use.lowCalls, high);
    (high ? use.usedInHigh : use.usedInLow) = 1;
    std::vector<std::string> arguments(variant.parameters.size());
    if (!SplitLibraryCallArguments(text, arguments, static_cast<int>(arguments.size()), name, 0))
        RaiseCompileError(8);
    // The process frame loads the stack pointer where every path passes.
    if (!g_StackLocalsMode_mibo) g_StackPointerLoaded_mibo = 1;
    // Inside a library the callee's frame goes above the caller's whole frame
    // (the callee's own size would put its parameters on the caller's slots).
    PassLibraryArguments_mibo(variant.parameters, arguments, 0, processorCode);
    if (g_StackLocalsMode_mibo) {
        Emit_mibo("ADDS", FrameOffset(0));
        Emit_mibo("STREG", "200");
    }
    Emit_mibo("CALL", callLabel);
    if (g_StackLocalsMode_mibo) {
        Emit_mibo("ADDS", FrameOffset(-1));
        Emit_mibo("STREG", "200");
    }
}

std::string CLibProcedure_mibo::GetCallLabel(int high) const {
    return "@CALL@LIBPROC@" + m_Keyword + (high ? "HIGH_" : "LOW_");
}

std::string CLibFunction_mibo::GetCallLabel(int high) const {
    return "@CALL@LIB@" + m_Keyword + (high ? "HIGH_" : "LOW_");
}

void CLibFunction_mibo::ParseArgumentsAt(std::string_view, ArgumentList_mibo&, const ParenthesisCloses*,
                                         size_t) {}

void CLibFunction_mibo::Generate(std::string_view callText, ArgumentList_mibo& arguments) {
    const int high = g_HighPriorityProcess ? 1 : 0;
    m_ArgumentCount = static_cast<int>(record.Variant(high != 0).parameters.size());
    GenerateLibraryCall_mibo(std::string(callText), m_Keyword, record, use, GetCallLabel(high),
                             m_RegistryValue);
    ReleaseArguments(arguments);
}

int CLibFunction_mibo::StackDepth(ArgumentList_mibo&) {
    return 4;
}

void CLibProcedure_mibo::Generate(std::string line) {
    if (g_SkipCodeGeneration_mibo) return;
    m_ExpectedArguments = static_cast<int>(record.Variant(g_HighPriorityProcess != 0).parameters.size());
    GenerateLibraryCall_mibo(line, m_Keyword, record, use, GetCallLabel(g_HighPriorityProcess != 0),
                             m_RegistryValue);
}
