// The test lines the preprocessor puts before an expanded routine body, one
// per actual argument: they check that the argument suits its parameter and
// emit nothing.
#include "mibo/stmt/statements.h"
#include "mibo/stmt/stmt_state.h"

#include "mibo/front/front_state.h"

#include "compile_error.h"
#include "text_utils.h"

#include "mibo/expr/expression.h"
#include "mibo/expr/symbols.h"

#include <functional>

namespace {

// Any error of the check is reported as `number`, at the same line and file.
void Renumbered(int number, const std::function<void()>& check) {
    try {
        check();
    } catch (CCompilerexception& e) {
        e.m_ErrorNumber = number;
        throw;
    }
}

// The kind letter of a declared name ('A', 'D', 'T', ...), 0 when undeclared.
char KindOf(const std::string& name) {
    auto it = g_VariableMap_mibo.find(name);
    if (it == g_VariableMap_mibo.end() || it->second.size() < 4) return 0;
    return it->second[3];
}

// The name before the first "[" when one follows the first character.
std::string NameBeforeIndex(const std::string& argument) {
    const size_t bracket = argument.find('[');
    return bracket != std::string::npos && bracket > 0 ? argument.substr(0, bracket) : argument;
}

size_t CountOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

} // namespace

// An array argument passes when its first element is a store target. A
// scalar would pass that test too and the body would then index beyond it.
void CAD_TEST_AD_PARA_ARRAY_mibo::Generate(std::string line) {
    if (g_SkipCodeGeneration_mibo) return;
    ParseArguments(line);
    const std::string& argument = m_Argument[0];
    Renumbered(66, [&] {
        const bool dataForm = argument.rfind("DATA[", 0) == 0;
        const std::string name =
            dataForm ? argument.substr(0, argument.find(']') + 1) : NameBeforeIndex(argument);
        std::string target = argument;
        if (const char kind = KindOf(name)) {
            if (kind == 'A')
                target += "[1]";
            else if (kind == 'D')
                target += dataForm ? "[1]" : "[1][1]";
            else if (kind == 'T')
                target += dataForm ? "[1][1]" : "[1][1][1]";
            else
                RaiseCompileError(66);
        }
        EmitStoreToVariable_mibo(target, m_RegistryValue, kIntegerType_mibo, 1);
    });
}

void CAD_TEST_AD_PARA_L_VALUE_mibo::Generate(std::string line) {
    if (g_SkipCodeGeneration_mibo) return;
    ParseArguments(line);
    Renumbered(65, [&] { EmitStoreToVariable_mibo(m_Argument[0], m_RegistryValue, kIntegerType_mibo, 1); });
}

// Any integer expression; a data structure only as a whole element.
void CAD_TEST_AD_PARA_NORMAL_mibo::Generate(std::string line) {
    if (g_SkipCodeGeneration_mibo) return;
    ParseArguments(line);
    const std::string& argument = m_Argument[0];
    const size_t bracket = argument.find('[');
    if (argument.find_first_of("+-*/()&|^%") == std::string::npos && bracket != std::string::npos &&
        bracket > 0) {
        const std::string compact = RemoveBlanks(argument);
        const char kind = KindOf(argument.substr(0, bracket));
        if (kind == 'D') {
            GetVariableDataType_mibo(argument);
            if (CountOf(compact, "][") < 1) RaiseCompileError(92);
        } else if (kind == 'T') {
            // The three-index form; with fewer the body would read beyond it.
            if (CountOf(compact, "][") < 2) RaiseCompileError(92);
        }
    }
    Renumbered(67, [&] {
        if (KindOf(NameBeforeIndex(argument))) {
            GetVariableDataType_mibo(argument);
            ExpressionStackDepth_mibo(argument, m_RegistryValue);
        } else if (argument.rfind("@TEXT@", 0) == 0) {
            RaiseCompileError(1);
        } else {
            ExpressionStackDepth_mibo(argument, m_RegistryValue);
        }
    });
}
