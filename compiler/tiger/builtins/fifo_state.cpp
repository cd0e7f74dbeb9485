// FIFO_FULL and FIFO_EMPTY: the FIFO's pointer from the DATA table, its
// header in one quad load and the count in the integer ALU.
#include "tiger/builtins/builtins.h"
#include "tiger/builtins/support.h"

#include "tiger/expr/data_types.h"

#include "compile_error.h"
#include "number_literals.h"
#include "port.h"
#include "text_utils.h"

using namespace tiger_gen;

namespace {

constexpr uint32_t kDataPointerTable = 0x10022C;

} // namespace

std::string CFifoState_tiger::LoadArguments(std::string text, ArgumentList_tiger* arguments, int, int) {
    SplitArgumentList(text);
    const std::string a = m_ArgumentText[0];
    if (!arguments || arguments->empty() || !(*arguments)[0]) RaiseCompileError(1);
    CParaOpt_tiger& r = *(*arguments)[0];
    auto& alloc = Allocator();
    std::string code;
    if (IsNumericConstant(a)) {
        r.m_Compute = 0;
        const std::string key = "DATA[" + a + "]";
        const int flags = alloc.FindCachedVariable(key, 3);
        if (flags & 0x300) {
            r.m_FirstFile = flags == 0x100 ? 1 : 0;
            int reused = 0;
            r.m_Register = Alloc(0, r.m_FirstFile, 3, &key, &reused);
            return code;
        }
        const uint32_t address =
            static_cast<uint32_t>(ParseNumberLiteral(r.m_ConstantText + "H")) + kDataPointerTable;
        r.m_FirstFile = PickRegisterFile_tiger(0);
        r.m_Register = Alloc(0, r.m_FirstFile, 3);
        alloc.SetRegisterValue(key, r.m_Register, 3);
        code += r.m_Register + (r.m_FirstFile ? " = [j31 + " : " = [k31 + ") + port::HexDigits(address) +
                " ];;\n";
        code += r.m_Register + " = " + r.m_Register + " + 1;;\n";
        return code;
    }
    int type = r.m_DataType;
    RefuseNonIntegerValue_tiger(type);
    const int e = Step(g_ExpressionPipeline_tiger.chooseBlock)(*r.m_Tokens, m_ProcessorCode, type);
    r.m_Compute = e == 8 ? 1 : 0;
    r.m_FirstFile =
        Step(g_ExpressionPipeline_tiger.chooseFile)(*r.m_Tokens, m_ProcessorCode, r.m_Compute, type);
    std::string number;
    alloc.AllocRegister(&number, r.m_Compute, r.m_FirstFile, type, a.c_str(), &r.m_Reused);
    if (!r.m_Reused) {
        code += Step(g_ExpressionPipeline_tiger.preload)(*r.m_Tokens, number, m_ProcessorCode, type,
                                                         r.m_Compute, r.m_FirstFile);
        alloc.SetRegisterValue(a, number, type);
        const std::string own = r.m_Register;
        r.m_Register = number;
        code += EmitLoadPhases(r, m_ProcessorCode);
        r.m_Register = own;
    }
    r.m_Register = Alloc(0, r.m_FirstFile, 3);
    code += r.m_Register + " = [" + number + " + " + port::HexDigits(kDataPointerTable) + " ];;\n";
    code += r.m_Register + " = " + r.m_Register + " + 1;;\n";
    Release(number);
    return code;
}

std::string CFifoState_tiger::Generate(std::string, std::string result, int computeBlock, int firstFile,
                                       ArgumentList_tiger& arguments) {
    if (arguments.empty() || !arguments[0]) RaiseCompileError(1);
    const CParaOpt_tiger& r = *arguments[0];
    if (r.m_Compute) RaiseCompileError(1);
    const std::string p = r.m_Register;
    const std::string label = NewInternalJumpLabel();
    std::string code = "COMP( " + p + " , 1);;\n";
    code += std::string("IF ") + (r.m_FirstFile ? "J" : "K") + "EQ, jump " + label + " (NP);;\n";
    std::string quad;
    Allocator().FindFreeIaluQuad(&quad, 3, firstFile);
    if (quad.size() < 2) RaiseCompileError(1);
    code += quad + " = Q[ " + p + " + -4 ];;\n";
    const std::string letter = quad.substr(0, 1);
    const size_t colon = quad.find(':');
    if (colon == std::string::npos) RaiseCompileError(1);
    const int low = port::Atoi32(quad.substr(colon + 1));
    const std::string r0 = letter + std::to_string(low), r1 = letter + std::to_string(low + 1),
                      r2 = letter + std::to_string(low + 2), r3 = letter + quad.substr(1, colon - 1);
    const std::string d = computeBlock ? r3 : result;
    const std::string file = firstFile ? "J" : "K";
    if (m_Keyword == "FIFO_FULL") {
        code += d + " = " + r0 + " - " + r1 + ";;\n";
        code += "IF " + file + "LT ; do, " + d + " = " + r2 + " + " + d + ";;\n";
        code += d + " = MAX(" + d + " , 0 );;\n";
    } else {
        code += d + " = " + r1 + " - " + r0 + ";;\n";
        code += "IF " + file + "LE ; do, " + d + " = " + d + " + " + r2 + ";;\n";
        code += d + " = " + d + " - 1;;\n";
        code += d + " = MAX(" + d + " , 0 );;\n";
    }
    if (computeBlock) code += result + " = " + r3 + ";;\n";
    code += label + ":\n";
    Release(quad);
    ReleaseArguments(arguments);
    return code;
}
