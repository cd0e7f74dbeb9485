// SET_MUX, WAIT_EOC and START_CONV of blocks 1, X and Y: the converter
// registers written and polled directly.
#include "transputer/stmt/statements.h"

#include "transputer/asm/operand_text.h"
#include "transputer/asm/stack_need.h"
#include "transputer/expr/expression.h"

#include "compile_error.h"
#include "text_utils.h"

namespace transputer {

namespace {

// Register numbers of a block: multiplexer, start conversion, end of
// conversion. On the T2 block 1 is reached through the frame's locals.
struct ConverterBlock {
    int mux, start, status;
};
constexpr ConverterBlock kBlocks[] = {{0, 4, 8}, {2, 6, 0xA}, {3, 7, 0xB}};

template <int block> class Converter : public Ctocken {
public:
    using Ctocken::Ctocken;

protected:
    static constexpr ConverterBlock m_Block = kBlocks[block];
    std::string Address(int r, const char* local) const {
        if (block == 0 && m_ProcessorCode == 200) return std::string("ldl ") + local;
        return "ldc " + BoardRegisterAddress(r, m_ProcessorCode);
    }
    std::string MuxStore() const { return "\n" + Address(m_Block.mux, "ILN@MUX") + "\nstnl 0\n"; }
    std::string StartStore() const { return "\n" + Address(m_Block.start, "ILN@STC") + "\nstnl 0\n"; }
    // Waits while every status bit that the mask selects reads 1.
    std::string WaitLoop() const {
        const std::string l = NewInternalJumpLabel();
        return l + "\n" +
               LoadAbove(Address(m_Block.status, "ILN@EOC") + "\nldnl 0\nnot 0\n",
                         CompileIntegerExpression(m_ArgumentText1, m_ProcessorCode)) +
               "\nand 0\ncj " + l + "\n";
    }
    // A plain mask's value: its leading decimal digits.
    int PlainValue() const { return m_ArgumentKind1 == 0 ? ReadDecimalPrefix(m_ArgumentText1) : -1; }
    // The start word (NOT mask) AND 7 computed at run time.
    std::string ComputedStartWord() const {
        return CompileIntegerExpression(m_ArgumentText1, m_ProcessorCode) + "\nnot\nldc 7\nand" +
               StartStore();
    }
};

template <int block> class CSetMux : public Converter<block> {
public:
    using Converter<block>::Converter;
    std::string Generate(const std::string& statement) override {
        this->ParseArguments(statement);
        return "ldc 1\nldl ILNGLOBALHEAP\nstnl IGNMZ_WAR_DA\n" +
               CompileIntegerExpression(this->m_ArgumentText1, this->m_ProcessorCode) + this->MuxStore();
    }
};

template <int block> class CWaitEndConv : public Converter<block> {
public:
    using Converter<block>::Converter;
    std::string Generate(const std::string& statement) override {
        this->ParseArguments(statement);
        if (this->PlainValue() == 0) RaiseCompileError(6);
        return this->WaitLoop();
    }
};

// Block 1 takes a plain mask of 1 to 7 as a constant start word; blocks X
// and Y compute it from any mask.
template <int block> class CStartConv : public Converter<block> {
public:
    using Converter<block>::Converter;
    std::string Generate(const std::string& statement) override {
        this->ParseArguments(statement);
        const int n = this->PlainValue();
        if (n == 0 || (block == 0 && n > 7)) RaiseCompileError(6);
        if (block != 0 || n < 0) return this->WaitLoop() + this->ComputedStartWord();
        return this->WaitLoop() + "\nldc " + std::to_string(7 - n) + "\n" + this->StartStore();
    }
};

} // namespace

void InstallConversionGenerators() {
    SetStatementMaker("CSetMuxt", &MakeStatement<CSetMux<0>>);
    SetStatementMaker("CSetMuxXt", &MakeStatement<CSetMux<1>>);
    SetStatementMaker("CSetMuxYt", &MakeStatement<CSetMux<2>>);
    SetStatementMaker("CWaitEndConvt", &MakeStatement<CWaitEndConv<0>>);
    SetStatementMaker("CWaitEndConvXt", &MakeStatement<CWaitEndConv<1>>);
    SetStatementMaker("CWaitEndConvYt", &MakeStatement<CWaitEndConv<2>>);
    SetStatementMaker("CStartConvt", &MakeStatement<CStartConv<0>>);
    SetStatementMaker("CStartConvXt", &MakeStatement<CStartConv<1>>);
    SetStatementMaker("CStartConvYt", &MakeStatement<CStartConv<2>>);
}

} // namespace transputer
