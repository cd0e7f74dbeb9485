// The compile-time tests of a converter routine's parameters: each runs the
// code generators a real use would run, keeps none of their code, and
// reports any error under its own number.
#include "tiger/stmt/statements.h"

#include "tiger/expr/data_types.h"
#include "tiger/expr/expr_state.h"
#include "tiger/expr/front_ends.h"
#include "tiger/expr/store.h"
#include "tiger/front/front_state.h"
#include "tiger/program.h"
#include "tiger/regs/regs_state.h"

#include "compile_error.h"
#include "text_utils.h"

#include <array>
#include <functional>

namespace {

// Runs `test` with caching off; an error in it becomes `errorNumber`.
void RunParameterTest(int errorNumber, const std::function<void()>& test) {
    CRegisterBelegung_tiger& allocator = LiveAllocator_tiger();
    // Caching has to be on again however the test ends, so the switch is reset once on the error
    // path and once on the normal path.
    allocator.SetCachingDisabled(1);
    try {
        test();
    } catch (const CCompilerexception&) {
        // The reset comes before RaiseCompileError because that call leaves the function, and the
        // reset at the end would not be reached.
        allocator.SetCachingDisabled(0);
        RaiseCompileError(errorNumber);
    }
    allocator.SetCachingDisabled(0);
}

// Runs `compile`, whose code is thrown away, and puts the temporaries'
// counters back: a temporary it declared has no declaration in the code, so
// the line itself must declare it again (a call in an element's index saves
// CJMP in one while a library is built).
void KeepingTemporaries(const std::function<void()>& compile) {
    // The in-use and declared counters of the four kinds of temporaries are held by address, so
    // both loops can pair a counter with its saved value by index. A new kind of temporary needs
    // both its counters here, and both array sizes raised to match.
    std::array<int*, 8> counters = {&g_IntTempsInUse_tiger,     &g_IntTempsDeclared_tiger,
                                    &g_FloatTempsInUse_tiger,   &g_FloatTempsDeclared_tiger,
                                    &g_Float40TempsInUse_tiger, &g_Float40TempsDeclared_tiger,
                                    &g_Int64TempsInUse_tiger,   &g_Int64TempsDeclared_tiger};
    std::array<int, 8> saved{};
    for (size_t i = 0; i < counters.size(); ++i)
        saved[i] = *counters[i];
    compile();
    for (size_t i = 0; i < counters.size(); ++i)
        *counters[i] = saved[i];
}

// Compiles a store of XR0 to the target through the same two helpers that INC and DEC use, and
// drops the text they return. Nothing is handed back: a target that cannot be stored to shows
// itself by the compile error a helper raises, which RunParameterTest then renumbers.
void StoreTest(const std::string& target, int processorCode) {
    KeepingTemporaries([&] {
        // Both calls share these two strings, so the order of the calls matters: the converted
        // store works with the base and offset that the first call was given.
        std::string base, offset;
        EmitStoreToVariable_tiger("XR0", 3, target, base, offset, processorCode);
        EmitConvertedStoreWithNop_tiger("XR0", 3, 1, 1, target, base, offset, processorCode);
    });
}

// Generate relies on EvaluateArguments having filled the first record; an empty list or a null
// record ends in error 1. The reference points into that record, so the callers take a copy before
// they release the arguments.
const std::string& ParameterText(const ArgumentList_tiger& arguments) {
    if (arguments.empty() || !arguments[0]) RaiseCompileError(1);
    return arguments[0]->m_ConstantText;
}

// The kind letter of a symbol ("@ILA@..." gives A), 0 when the name is none.
char KindOf(const std::string& name) {
    // The length is tested before the fourth character is read, so an entry that is too short
    // counts as unknown and gives 0 as well.
    auto found = g_VariableMap_tiger.find(name);
    return found == g_VariableMap_tiger.end() || found->second.size() < 4 ? 0 : found->second[3];
}

// Shared by the three test statements. It demands exactly one argument and keeps its text,
// uncompiled, in a fresh record that replaces whatever the list held. No code comes out of this
// step; Generate picks the text up again through ParameterText.
std::string ParameterEvaluation(Ctocken_tiger& g, const std::string& line, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    if (g.ParseArguments(line) != 1) RaiseCompileError(1);
    arguments.clear();
    arguments.push_back(std::make_unique<CParaOpt_tiger>());
    arguments[0]->m_ConstantText = g.m_ArgumentText[0];
    return "";
}

} // namespace

std::string CAD_TEST_AD_PARA_ARRAY_tiger::EvaluateArguments(std::string line, ArgumentList_tiger& arguments) {
    return ParameterEvaluation(*this, line, arguments);
}

std::string CAD_TEST_AD_PARA_ARRAY_tiger::Generate(std::string, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    std::string target = ParameterText(arguments);
    // In the DATA form the number in the first brackets belongs to the name, so DATA[5] is looked
    // up whole. In the other form the name ends before the first bracket, so X[2] is looked up as
    // X. A text without a usable bracket is looked up as it stands.
    const bool dataForm = StartsWith(target, "DATA[");
    const size_t cut = dataForm ? target.find(']') : target.find('[');
    const std::string name = dataForm
                                 ? target.substr(0, cut == std::string::npos ? target.size() : cut + 1)
                                 : (cut == 0 || cut == std::string::npos ? target : target.substr(0, cut));
    // The store test needs an element, so an index of 1 is added for each dimension the kind
    // letter stands for: a name of kind D becomes NAME[1][1]. DATA[5] of the same kind gets one
    // index less and becomes DATA[5][1], as its first bracket is part of the name. Other kinds go
    // on unchanged, and the store helpers decide about them.
    switch (KindOf(name)) {
    case 'A':
        target += "[1]";
        break;
    case 'D':
        target += dataForm ? "[1]" : "[1][1]";
        break;
    case 'T':
        target += dataForm ? "[1][1]" : "[1][1][1]";
        break;
    default:
        break;
    }
    RunParameterTest(66, [&] { StoreTest(target, m_ProcessorCode); });
    ReleaseArguments(arguments);
    return "";
}

std::string CAD_TEST_AD_PARA_L_VALUE_tiger::EvaluateArguments(std::string line,
                                                              ArgumentList_tiger& arguments) {
    return ParameterEvaluation(*this, line, arguments);
}

std::string CAD_TEST_AD_PARA_L_VALUE_tiger::Generate(std::string, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    const std::string target = ParameterText(arguments);
    // The text is tested as written. Unlike the array test above, no index is added, so a bare
    // array name reaches the store helpers as a bare name.
    RunParameterTest(65, [&] { StoreTest(target, m_ProcessorCode); });
    ReleaseArguments(arguments);
    return "";
}

std::string CAD_TEST_AD_PARA_NORMAL_tiger::EvaluateArguments(std::string line,
                                                             ArgumentList_tiger& arguments) {
    return ParameterEvaluation(*this, line, arguments);
}

std::string CAD_TEST_AD_PARA_NORMAL_tiger::Generate(std::string, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return "";
    const std::string text = ParameterText(arguments);
    const size_t bracket = text.find('[');
    // A bracket in the first position has no name before it, so such a text is treated as not
    // indexed and looked up whole.
    const bool indexed = bracket != std::string::npos && bracket >= 1;
    const std::string name = indexed ? text.substr(0, bracket) : text;
    // Indices are counted just for a plain element. An operator anywhere, even inside an index as
    // in M[I+1], skips the count and leaves the verdict to the trial compilation below. Error 92
    // is raised outside RunParameterTest, so it keeps its own number and does not turn into 67.
    if (indexed && text.find_first_of("+-*/()&|^%") == std::string::npos) {
        // Without blanks, M[1] [2] shows the "][" that marks a second index.
        const std::string flat = RemoveBlanks(text);
        const size_t pair = flat.find("][");
        const char kind = KindOf(name);
        // Kind D needs one "][", unless the element's type is 10; kind T needs two. In T[1][2][3]
        // the first is found at position 3 and the second at 6, while T[1][2] has no second one
        // and raises 92.
        if (kind == 'D' && GetVariableDataType_tiger(text) != 10 && pair == std::string::npos)
            RaiseCompileError(92);
        if (kind == 'T' && (pair == std::string::npos || flat.find("][", pair + 2) == std::string::npos))
            RaiseCompileError(92);
    }
    RunParameterTest(67, [&] {
        // The register name lives outside KeepingTemporaries because that call restores the
        // counters alone. The register itself comes from the live allocator and has to be released
        // afterwards, although the code that loads it is thrown away.
        std::string reg;
        KeepingTemporaries([&] {
            const bool known = g_VariableMap_tiger.count(name) != 0;
            // A known variable is judged by its data type. A name not in the map, such as a
            // literal, has no type to ask for, so the @TEXT@ prefix decides.
            const bool isString = known ? GetVariableDataType_tiger(text) == 10 : StartsWith(text, "@TEXT@");
            std::string code;
            if (isString)
                CompileTestParameterExpression_tiger(code, text, reg, m_ProcessorCode, 0, 0, 0);
            else
                CompileExpressionToRegister_tiger(code, text, reg, m_ProcessorCode, 1, 0, 0);
        });
        LiveAllocator_tiger().ReleaseRegister(reg);
    });
    ReleaseArguments(arguments);
    return "";
}
