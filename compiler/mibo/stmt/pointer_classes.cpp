// LOOP, ENDLOOP and the index-register statements: classes of the compiler
// that the statement table does not file; their instructions stay open to
// inline assembly.
#include "mibo/stmt/expression_services.h"
#include "mibo/stmt/statements.h"
#include "mibo/stmt/stmt_state.h"

#include "mibo/emit/emit_state.h"
#include "mibo/expr/symbols.h"

#include "compile_error.h"
#include "number_literals.h"

namespace {

// Index registers 1 to 4, as a constant.
std::string IndexRegister(const std::string& argument) {
    if (!IsNumericConstant(argument)) RaiseCompileError(4);
    const int32_t r = ParseNumberLiteral(argument);
    if (r < 1 || r > 4) RaiseCompileError(6);
    return std::to_string(r);
}

} // namespace

void CLoop_mibo::Generate(std::string line) {
    if (g_SkipCodeGeneration_mibo) return;
    ParseArguments(line);
    if (g_LoopOpen_mibo) RaiseCompileError(8);
    CompileStatementValue_mibo(m_Argument[0], m_RegistryValue);
    g_LoopEndLabel_mibo = NewInternalJumpLabel_mibo();
    g_LoopOpen_mibo = 1;
    Emit_mibo("LOOP", g_LoopEndLabel_mibo);
}

// Without an open loop there is no label to close it with: an empty one, or
// the last loop's a second time.
void CEndLoop_mibo::Generate(std::string line) {
    if (g_SkipCodeGeneration_mibo) return;
    ParseArguments(line);
    if (!g_LoopOpen_mibo) RaiseCompileError(8);
    EmitLabel_mibo(g_LoopEndLabel_mibo);
    g_LoopOpen_mibo = 0;
}

void CInitNext_mibo::Generate(std::string line) {
    if (g_SkipCodeGeneration_mibo) return;
    ParseArguments(line);
    const std::string r = IndexRegister(m_Argument[0]);
    EmitStatementAddress_mibo(m_Argument[1], m_RegistryValue, nullptr);
    Emit_mibo("STINDEX" + r);
}

void CWriteNext_mibo::Generate(std::string line) {
    if (g_SkipCodeGeneration_mibo) return;
    ParseArguments(line);
    const std::string r = IndexRegister(m_Argument[0]);
    CompileStatementValue_mibo(m_Argument[1], m_RegistryValue);
    Emit_mibo("STI" + r + "+");
}

void CWriteThis_mibo::Generate(std::string line) {
    if (g_SkipCodeGeneration_mibo) return;
    ParseArguments(line);
    const std::string r = IndexRegister(m_Argument[0]);
    CompileStatementValue_mibo(m_Argument[1], m_RegistryValue);
    Emit_mibo("STI" + r);
}
