// ASC (the code of a string's first character) and GLOBAL_ADR_POINTER (the
// address of a variable, array element or DATA element).
#include "tiger/builtins/builtins.h"
#include "tiger/builtins/support.h"

#include "tiger/expr/data_types.h"
#include "tiger/front/front_state.h"
#include "tiger/program.h"

#include "compile_error.h"
#include "port.h"
#include "string_literals.h"
#include "text_utils.h"

using namespace tiger_gen;

namespace {

CParaOpt_tiger& First(ArgumentList_tiger* arguments) {
    if (!arguments || arguments->empty() || !(*arguments)[0]) RaiseCompileError(1);
    return *(*arguments)[0];
}

} // namespace

void CASC_tiger::ParseArguments(std::string callText, ArgumentList_tiger& arguments) {
    SplitArgumentList(callText);
    // A copy, because the base parser below splits into m_ArgumentText again and a nested ASC call
    // may overwrite it.
    const std::string text = m_ArgumentText[0];
    // Only a STRING variable has a first character: a FLOAT or INT64 one is
    // error 8, as Generate finds for an INTEGER, before its value would be
    // compiled against the STRING parameter.
    std::string name = TrimLeadingBlanks(text);
    // The search starts at index 1, so the name never shrinks to nothing: "s + 1" gives "s", while
    // "(x)" stays whole.
    const size_t cut = name.find_first_of(" (+-*/", 1);
    if (cut != std::string::npos) name.resize(cut);
    name = RemoveBlanks(name);
    if (g_VariableMap_tiger.count(name)) {
        const int type = GetVariableDataType_tiger(name);
        if (type == 5 || type == 6 || type == 7 || type == 8) RaiseCompileError(8);
    }
    Cftocken_tiger::ParseArguments(callText, arguments);
    CParaOpt_tiger& r = First(&arguments);
    // A non-constant argument keeps its source text here: AreArgumentsConstant and FoldConstant
    // look in it for "@TEXT@", and Generate for the variable's name.
    if (!r.m_IsConstant) r.m_ConstantText = text;
}

int CASC_tiger::AreArgumentsConstant(ArgumentList_tiger& arguments) {
    if (arguments.empty() || !arguments[0]) return 0;
    // rfind with position 0 matches only at the start, so a text that merely contains "@TEXT@"
    // does not count.
    const CParaOpt_tiger& r = *arguments[0];
    return r.m_IsConstant || r.m_ConstantText.rfind("@TEXT@", 0) == 0 ? 1 : 0;
}

std::string CASC_tiger::FoldConstant(ArgumentList_tiger& arguments) {
    if (!AreArgumentsConstant(arguments)) RaiseCompileError(1);
    const CParaOpt_tiger& r = *arguments[0];
    std::string text = r.m_ConstantText;
    if (!r.m_IsConstant) {
        // Skips the six characters of "@TEXT@": "@TEXT@12" reads entry 12 of the string table. A
        // number outside the table is error 8.
        const int32_t number = port::Atoi32(text.substr(6));
        if (number < 0 || static_cast<size_t>(number) >= g_StringLiteralTable.size()) RaiseCompileError(8);
        text = g_StringLiteralTable[static_cast<size_t>(number)];
    }
    if (text.empty()) RaiseCompileError(8);
    // The cast keeps codes above 127 positive: the byte 0xE4 becomes 228, not -28 as with a signed
    // char.
    return port::HexZero(static_cast<unsigned char>(text[0]));
}

// The argument goes into block 0 whatever block the result is in. firstFile belongs to the result,
// so it is used only when the result is in block 0 too; otherwise the file is chosen from the
// tokens.
std::string CASC_tiger::LoadArguments(std::string text, ArgumentList_tiger* arguments, int computeBlock,
                                      int firstFile) {
    SplitArgumentList(text);
    CParaOpt_tiger& r = First(arguments);
    int type = r.m_DataType;
    r.m_FirstFile = computeBlock
                        ? Step(g_ExpressionPipeline_tiger.chooseFile)(*r.m_Tokens, m_ProcessorCode, 0, type)
                        : firstFile;
    r.m_Compute = 0;
    Allocator().AllocRegister(&r.m_Register, 0, r.m_FirstFile, type, r.m_ConstantText.c_str(), &r.m_Reused);
    if (r.m_Reused) return {};
    return Step(g_ExpressionPipeline_tiger.preload)(*r.m_Tokens, r.m_Register, m_ProcessorCode, type, 0,
                                                    r.m_FirstFile);
}

std::string CASC_tiger::Generate(std::string, std::string result, int computeBlock, int firstFile,
                                 ArgumentList_tiger& arguments) {
    std::string name = TrimLeadingBlanks(First(&arguments).m_ConstantText);
    const size_t cut = name.find_first_of(" (+-*/", 1);
    if (cut != std::string::npos) name.resize(cut);
    name = RemoveBlanks(name);
    const auto found = g_VariableMap_tiger.find(name);
    if (found == g_VariableMap_tiger.end() || found->second.size() < 2 || found->second[1] != 'S')
        RaiseCompileError(8);
    std::string code;
    // For a variable s this compiles s[2]. The register comes from the service, so a move follows
    // only when it is not the result register.
    const std::string r = Step(TigerBuiltinServices().expressionToRegister)(
        code, name + "[2]", m_ProcessorCode, computeBlock, firstFile, 1);
    if (r != result) code += result + " = " + r + ";;\n";
    Release(r);
    ReleaseArguments(arguments);
    return code;
}

// ParseArguments does nothing for this class, so the record is made here, replacing any earlier
// one. It carries only the source text, from which Generate builds the address; no register is
// taken.
std::string CAddr_tiger::LoadArguments(std::string text, ArgumentList_tiger* arguments, int, int) {
    SplitArgumentList(text);
    if (!arguments) RaiseCompileError(1);
    if (arguments->empty()) arguments->resize(1);
    (*arguments)[0] = std::make_unique<CParaOpt_tiger>();
    (*arguments)[0]->m_ConstantText = m_ArgumentText[0];
    return {};
}

std::string CAddr_tiger::Generate(std::string, std::string result, int computeBlock, int,
                                  ArgumentList_tiger& arguments) {
    const CParaOpt_tiger& r = First(&arguments);
    // The address is built in block 0. A compute-block result therefore needs a temporary there
    // and a move afterwards.
    const std::string address = computeBlock ? Alloc(0, PickRegisterFile_tiger(0), 3) : result;
    std::string code;
    try {
        code = Step(TigerBuiltinServices().elementAddress)(r.m_ConstantText, address, m_ProcessorCode);
    } catch (const CCompilerexception&) {
        // Only the temporary is released on an error; the result register stays with the caller.
        if (computeBlock) Release(address);
        throw;
    }
    if (computeBlock) {
        code += result + " = " + address + ";;\n";
        Release(address);
    }
    ReleaseArguments(arguments);
    Allocator().InvalidateCachedValues();
    return code;
}
