// DAC, DACX and DACY: the value limited to 0..FFF into the channel's
// register, then 3 into the block's start-conversion register.
#include "transputer/stmt/statements.h"

#include "transputer/asm/stack_need.h"
#include "transputer/expr/expression.h"
#include "transputer/program.h"

#include "compile_error.h"
#include "text_utils.h"

namespace transputer {

namespace {

// A block whose channel n has register `channel` + 4n and whose start
// conversion register is `start`.
template <int channel, int start> class CDacOut : public Ctocken {
public:
    using Ctocken::Ctocken;
    std::string Generate(const std::string& statement) override {
        ParseArguments(statement);
        std::string code = CompileIntegerExpression(m_ArgumentText2, m_ProcessorCode);
        const std::string a = NewInternalJumpLabel();
        const std::string b = NewInternalJumpLabel();
        const std::string t = NewTempIntVariable(g_VariableMap);
        code += "\n" + t + "\ndup\nldc FFF\ngt\ncj " + a;
        code += "\nldc FFF\nldc 0\ncj " + b + "\nldc 0\n" + a + "\n";
        const std::string c = NewInternalJumpLabel();
        code += "\nrev\ndup\nldc 0\nrev\ngt\ncj " + c + "\n";
        code += "ldc 0\nldc 0\ncj " + b + "\nldc 0\n" + c + "\nrev\nldc 0\n";
        code += b + "\nstl " + t + "\n";
        const bool t2 = m_ProcessorCode == 200;
        if (m_ArgumentKind1 == 1) {
            // The channel register of channel n is 4n registers on.
            // The limited value waits while the channel's register is formed.
            code = LoadAbove(code, "\n" + CompileIntegerExpression(m_ArgumentText1, m_ProcessorCode) +
                                       (t2 ? "\nldc 3\n" : "\nldc 4\n") + "shl\nadc " +
                                       BoardRegisterAddress(channel, m_ProcessorCode) + "\n");
        } else {
            // The statement's channels are 1 to 6.
            const std::string& n = m_ArgumentText1;
            if (n.size() != 1 || n[0] < '1' || n[0] > '6') RaiseCompileError(6);
            code += "\nldc " + BoardRegisterAddress(channel + 4 * (n[0] - '0'), m_ProcessorCode);
        }
        code += "\nstnl 0\nldc 3";
        code += "\nldc " + BoardRegisterAddress(start, m_ProcessorCode);
        return code + "\nstnl 0";
    }
};

} // namespace

void InstallAnalogOutputGenerators() {
    SetStatementMaker("CDacOutt", &MakeStatement<CDacOut<0x10, 4>>);
    SetStatementMaker("CDacOutXt", &MakeStatement<CDacOut<0x12, 6>>);
    SetStatementMaker("CDacOutYt", &MakeStatement<CDacOut<0x13, 7>>);
}

} // namespace transputer
