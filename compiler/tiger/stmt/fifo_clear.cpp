// FIFO_CLEAR n: the FIFO's structure address from the DATA table, then its
// read and write positions set to zero.
#include "tiger/stmt/device_statements.h"

#include "tiger/builtins/support.h"
#include "tiger/expr/data_types.h"
#include "tiger/expr/reduction.h"
#include "tiger/front/front_state.h"
#include "tiger/program.h"

#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "number_literals.h"
#include "port.h"
#include "preprocessor.h"
#include "text_utils.h"

using namespace tiger_gen;

namespace {

// The same address appears as the text 10022c in the expression path of EvaluateArguments, as
// cache key and as loaded constant. A change has to reach all three.
constexpr uint32_t kDataTable = 0x10022C;

// The text must start with DATA[, be a known variable and have B as its kind letter, the fourth
// character of its symbol. Shorter symbols count as no FIFO.
bool IsFifoReference(const std::string& key) {
    if (key.rfind("DATA[", 0) != 0) return false;
    const auto found = g_VariableMap_tiger.find(key);
    return found != g_VariableMap_tiger.end() && found->second.size() > 3 && found->second[3] == 'B';
}

void Warn(const char* english, const char* german) {
    // This reports and returns, so compilation goes on after either of the warnings below.
    BuildDiagnostics_tiger().ReportCompileWarning(BuildInEnglish_tiger() ? english : german,
                                                  g_CurrentLineText, g_CurrentFileName, g_CurrentLineNumber);
}

// The file letter of an integer-ALU register.
bool IsJ(const std::string& r) {
    return !r.empty() && (r[0] == 'J' || r[0] == 'j');
}

} // namespace

CFIFOCLEAR_tiger::CFIFOCLEAR_tiger(int processorCode) : Ctocken_tiger("FIFO_CLEAR", processorCode, 1) {
    m_ArgumentType[0] = 3;
    m_ArgumentMode[0] = 2;
}

// Leaves the FIFO's structure address in an integer ALU register of the first record, which is
// what Generate works on. A literal number is turned into a table address at compile time; any
// other expression is computed and used as an index into the table.
std::string CFIFOCLEAR_tiger::EvaluateArguments(std::string line, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return {};
    if (!IsAllowedInSelect()) RaiseCompileError(8);
    ParseArguments(line);
    const std::string text = m_ArgumentText[0];
    arguments.resize(1);
    arguments[0] = std::make_unique<CParaOpt_tiger>();
    CParaOpt_tiger& r = *arguments[0];
    int type = 3;
    Step(g_ExpressionPipeline_tiger.compile)(*r.m_Tokens, text, m_ProcessorCode, type);
    r.m_DataType = type;
    RefuseNonIntegerValue_tiger(type, false);
    r.m_IsConstant = IsSingleOperandExpression_tiger(*r.m_Tokens, m_ProcessorCode) ? 1 : 0;
    std::string code;
    if (IsPlainNumericConstant_tiger(text)) {
        // The number as the literal spells it: 0AH is FIFO 10.
        const uint32_t number = static_cast<uint32_t>(ParseNumberLiteral(text));
        r.m_ConstantText = text;
        // The key is built from the parsed number, not from the source text, so 0AH is looked up
        // as DATA[10], the spelling under which variables are listed.
        if (!IsFifoReference("DATA[" + std::to_string(number) + "]"))
            Warn("A FIFO with such a number was not declared in this program.",
                 "Ein FIFO mit dieser Nummer wurde in diesem Programm nicht deklariert.");
        // The structure address is always read from the table: Generate
        // changes S, and a FIFO_FULL caches the pointer behind the header
        // under the same key.
        r.m_Compute = 0;
        r.m_FirstFile = PickRegisterFile_tiger(0);
        r.m_Register = Alloc(0, r.m_FirstFile, 3);
        // The base register is taken from the same file as the result. For FIFO 10 the address
        // read is 0x10022C + 10 = 0x100236.
        code += r.m_Register + (r.m_FirstFile ? " = [j31 + " : " = [k31 + ") +
                port::HexDigits(number + kDataTable) + " ];;\n";
        return code;
    }
    if (IsFifoReference(text)) Warn("Fifoindex from fifo?", "Fifoindex aus einem Fifo?");
    code += BindArgumentRegister(0, text, r);
    if (!r.m_Reused) code += EmitLoadPhases(r, m_ProcessorCode);
    std::string index = r.m_Register;
    // index takes over the register and the record gives it up. Otherwise it would be released
    // here and once more with the arguments.
    r.m_Register.clear();
    int file = r.m_FirstFile;
    // An address is formed in the integer ALU, so an index computed in a compute block is moved
    // there first and its old register is freed.
    if (r.m_Compute) {
        file = PickRegisterFile_tiger(0);
        const std::string n = Alloc(0, file, 3);
        code += n + " = " + index + ";;\n";
        Release(index);
        index = n;
    }
    const std::string baseKey = "10022c";
    int reused = 0;
    // The table address is wanted in the same file as the index, since both go into one address.
    // If a register already holds it under this key, the load is left out.
    const std::string base = Alloc(0, file, type, &baseKey, &reused);
    if (!reused) {
        code += base + " = 10022c;;\n";
        Allocator().SetRegisterValue(baseKey, base, 3);
    }
    r.m_Compute = 0;
    r.m_FirstFile = file;
    // The result register is taken while index and base are still held, so it cannot be one of
    // them.
    r.m_Register = Alloc(0, file, type);
    code += r.m_Register + " = [" + base + " + " + index + "];;\n";
    Release(index);
    Release(base);
    return code;
}

std::string CFIFOCLEAR_tiger::Generate(std::string, ArgumentList_tiger& arguments) {
    if (g_SkipCodeGeneration_tiger) return {};
    if (arguments.empty() || !arguments[0]) RaiseCompileError(1);
    const std::string s = arguments[0]->m_Register;
    const bool j = IsJ(s);
    auto& alloc = Allocator();
    // Looks for a zero pair that a compute block already holds and takes its file, so that the
    // request below can reuse it. With neither flag set the file is picked freely.
    const int flags = alloc.FindCachedVariable("0", 8);
    const int pairFile = flags & 0x30 ? (flags == 0x10 ? 1 : 0) : PickRegisterFile_tiger(1);
    // q shares the file of the address register, so the same condition letter serves the tests on
    // both.
    const std::string q = Alloc(0, j ? 1 : 0, 3);
    const std::string zeroKey = "0";
    int reused = 0;
    const std::string z = Alloc(1, pairFile, 8, &zeroKey, &reused);
    std::string code;
    if (reused) {
        code += q + " = 0;;\n";
    } else {
        const std::string p = StripRegisterPrefix(z);
        // The pair is cleared by subtracting it from itself, and q is cleared in the same line.
        // With a reused pair just q needs clearing.
        code += z + " = " + p + " - " + p + ";" + q + " = 0;;\n";
        alloc.SetRegisterValue(zeroKey, z, 8);
    }
    // S stops holding what the cache may say it holds.
    alloc.ForgetRegisterValue(s);
    // These three lines move the address to the next even one above it: 1000 becomes 1001, is odd
    // and ends at 1002; 1001 becomes 1002 and stays. The result of the "and" is used for its
    // condition alone.
    code += s + " = " + s + " + 1;;\n";
    code += std::string(j ? "j31" : "k31") + " = " + s + " and 1;;\n";
    code += std::string(j ? "IF NJEQ;do, " : "IF NKEQ;do, ") + s + " = " + s + " + 1;;\n";
    std::string label;
    if (g_DebugMode_tiger) {
        label = NewInternalJumpLabel();
        const int f = PickRegisterFile_tiger(0);
        const std::string t = Alloc(0, f, 3);
        const std::string d = Alloc(1, PickRegisterFile_tiger(1), 3);
        code += "comp( " + s + (j ? ",j31);" : ",k31);") + d + " = 1E;;\n";
        code +=
            std::string(j ? "IF JEQ" : "IF KEQ") + "; do, [j31 + @IGN@2@PROZESS_FEHLER]  = " + d + " ;;\n";
        code += std::string(j ? "IF JEQ," : "IF KEQ,") + "JUMP " + label + " (NP);;\n";
        code += t + " = [" + s + " + -1];;\n" + "comp( " + t + ",0);;\n";
        code +=
            std::string(f ? "IF JEQ" : "IF KEQ") + "; do, [j31 + @IGN@2@PROZESS_FEHLER]  = " + d + " ;;\n";
        // This piece has no line end on purpose: it is the condition in front of the comp that
        // follows, and that line must stay directly behind it. Its letter follows the file of t,
        // which may differ from the file of the address.
        code += f ? "IF NJEQ; do," : "IF NKEQ; do,";
        Release(t);
        Release(d);
    }
    code += "comp(" + s + ",10);;\n";
    // q was set to zero at the start. For an address below 10 the read is left out, q stays zero,
    // and the store further down is left out with it.
    code += std::string(j ? "if NJLT" : "if NKLT") + ";do, " + q + " = [" + s +
            " + -1];;//@INTERN@LESEN@INTERNE_BANK\n";
    code += "comp(" + q + ",0);;\n";
    // One long-word store writes both words of the zero pair together, which is why the pair was
    // built and the address made even. It depends on the comparison of q just before it.
    code += std::string(j ? "IF NJEQ;do," : "IF NKEQ;do,") + "L[" + s + " + -4] = " + z + ";;\n";
    // The label exists just in debug mode, where the check above jumps to it, so it is written
    // under the same condition.
    if (g_DebugMode_tiger) code += label + ":\n";
    Release(q);
    Release(z);
    // The address register belongs to the record and is given back here, after the last line that
    // names it.
    ReleaseArguments(arguments);
    return code;
}
