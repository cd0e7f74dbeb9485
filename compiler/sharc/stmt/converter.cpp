// SET_MUX, START_CONV and WAIT_EOC of the three converter blocks.
#include "sharc/stmt/stmt_common.h"

namespace {

// The members refer to strings in the chip's address table and are not copies, so that table must
// outlive the block.
struct ConverterBlock {
    const std::string& mux;
    const std::string& startConv;
    const std::string& eoc;
    bool first; // the first block has the status mask and reads g_System16Bit
};

ConverterBlock Block(const Ctocken_adsp& statement, char which) {
    const ChipAddresses_adsp& hw = HardwareAddresses_adsp(statement.ProcessorType());
    // Letters other than X and Y select the first block; its callers pass a blank.
    if (which == 'X') return {hw.MuxX, hw.StartConvX, hw.EocX, false};
    if (which == 'Y') return {hw.MuxY, hw.StartConvY, hw.EocY, false};
    return {hw.Mux, hw.StartConv, hw.Eoc, true};
}

void Parse(Ctocken_adsp& statement, const std::string& line) {
    if (statement.ParseArguments(line) != 1) RaiseCompileError(1);
}

std::string SetMux(Ctocken_adsp& statement, const std::string& line, const ConverterBlock& block) {
    Parse(statement, line);
    const std::string reg = AllocRRegister_adsp(1);
    // The 1 must be written out before the expression is compiled into the same register, which
    // overwrites it.
    std::string text = reg + " = 1 ;\n";
    text += "DM( @IGN@LD@MZ_WAR_DA ) = " + reg + ";\n";
    text += CompileIntegerExpression_adsp(statement.Argument(1), reg, statement.ProcessorType());
    text += "DM( " + block.mux + " ) = " + reg + ";\n";
    FreeRegister_adsp(reg);
    return text;
}

// The start word 7 - n of a selection n of 1..7 (three converters).
std::string ComplementLine(const std::string& reg, int n) {
    // Taking n from 7 flips the three selection bits: n 1 (001) gives 6 (110), and n 7 gives 0. In
    // the first block the mask 3 then cuts 6 down to 2.
    if (n < 1 || n > 7) RaiseCompileError(6);
    return reg + " = " + std::to_string(7 - n) + " ;\n";
}

// Generates a loop that waits on the status bits of the selected converters, followed by the write
// of the start word. The register start holds the complemented selection, while select holds the
// plain one for testing the status. The selection must be a constant, otherwise error 6 is raised.
std::string StartConv(Ctocken_adsp& statement, const std::string& line, const ConverterBlock& block) {
    Parse(statement, line);
    if (statement.ArgumentKind(1) != 0) RaiseCompileError(6);
    const int processor = statement.ProcessorType();
    const std::string& selection = statement.Argument(1);
    const std::string start = AllocRRegister_adsp(1);
    const std::string status = AllocRRegister_adsp(1);
    const std::string select = AllocRRegister_adsp(1);
    const int n = ParseNumberLiteral(selection);
    std::string text;
    if (block.first) {
        const bool sixteenBit = g_System16Bit == 1;
        const std::string mask = AllocRRegister_adsp(1);
        if (sixteenBit) {
            // In this case the complement is formed at run time over the whole word, and the later
            // AND with 1F keeps five bits of it: selection 5 becomes 1A.
            text = CompileIntegerExpression_adsp(selection, start, processor);
            text += start + " = NOT " + start + ";\n";
        } else {
            text = ComplementLine(start, n);
        }
        const std::string wait = NewInternalJumpLabel();
        text += wait + ":;\n";
        text += status + " = DM( " + block.eoc + " );\n";
        text += mask + (sixteenBit ? " = 1F ;\n" : " = 3 ;\n");
        text += status + " = " + mask + " AND " + status + ";\n";
        // The selection is loaded again on each pass because this code stands behind the wait
        // label. The loop repeats while a selected status bit is 1: selection 1 with status 1
        // gives 1 and repeats, with status 0 it gives 0 and goes on.
        text += CompileIntegerExpression_adsp(selection, select, processor);
        text += status + " = " + select + " AND " + status + ";\n";
        text += "IF NE jumpr(PC, " + wait + " ) ;\n";
        text += start + " = " + start + " AND " + mask + " ;\n";
        text += "DM( " + block.startConv + " ) = " + start + ";\n";
        FreeRegister_adsp(mask);
        if (sixteenBit) text += "nop ;\nnop ;\nnop ;\n";
    } else {
        text = ComplementLine(start, n);
        text += CompileIntegerExpression_adsp(selection, select, processor);
        const std::string wait = NewInternalJumpLabel();
        text += wait + ":;\n";
        text += status + " = DM( " + block.eoc + " );\n";
        // Here the status is inverted and the jump tests EQ, so the two must be changed together:
        // selection 1 with status 1 gives 0 and repeats, with status 0 it gives 1 and the loop
        // ends.
        text += status + " = NOT " + status + ";\n";
        text += status + " = " + select + " AND " + status + ";\n";
        text += "IF EQ jumpr(PC, " + wait + " ) ;\n";
        text += "DM( " + block.startConv + " ) = " + start + ";\n";
    }
    FreeRegister_adsp(start);
    FreeRegister_adsp(status);
    FreeRegister_adsp(select);
    return text;
}

std::string WaitEoc(Ctocken_adsp& statement, const std::string& line, const ConverterBlock& block) {
    Parse(statement, line);
    const std::string& selection = statement.Argument(1);
    // A constant 0 is refused because it selects no status bit: the first block would not wait at
    // all, and in the other two the AND would give 0 on every pass and the loop would never end.
    if (statement.ArgumentKind(1) == 0 && ParseNumberLiteral(selection) == 0) RaiseCompileError(6);
    const std::string select = AllocRRegister_adsp(1);
    const std::string status = AllocRRegister_adsp(1);
    std::string text;
    if (block.first) {
        const std::string mask = AllocRRegister_adsp(1);
        const std::string wait = NewInternalJumpLabel();
        // Unlike in StartConv, the selection may be an expression. It is computed once in front of
        // the wait label, since nothing in the loop changes select.
        text = CompileIntegerExpression_adsp(selection, select, statement.ProcessorType());
        text += mask + (g_System16Bit == 1 ? " = 1F ;\n" : " = 3 ;\n");
        text += wait + ":;\n";
        text += status + " = DM( " + block.eoc + " );\n";
        text += status + " = " + mask + " AND " + status + ";\n";
        text += status + " = " + select + " AND " + status + ";\n";
        text += "IF NE jumpr(PC, " + wait + " ) ;\n";
        FreeRegister_adsp(mask);
    } else {
        const std::string wait = NewInternalJumpLabel();
        text = CompileIntegerExpression_adsp(selection, select, statement.ProcessorType());
        text += wait + ":;\n";
        text += status + " = DM( " + block.eoc + " );\n";
        text += status + " = NOT " + status + ";\n";
        text += status + " = " + select + " AND " + status + ";\n";
        text += "IF EQ jumpr(PC, " + wait + " ) ;\n";
    }
    FreeRegister_adsp(select);
    FreeRegister_adsp(status);
    return text;
}

} // namespace

// The nine Generate methods from here on differ only in the helper they call and in the letter
// that picks the converter block.
std::string CSetMuxt_adsp::Generate(std::string line) {
    return SetMux(*this, line, Block(*this, ' '));
}
std::string CSetMuxXt_adsp::Generate(std::string line) {
    return SetMux(*this, line, Block(*this, 'X'));
}
std::string CSetMuxYt_adsp::Generate(std::string line) {
    return SetMux(*this, line, Block(*this, 'Y'));
}
std::string CStartConvt_adsp::Generate(std::string line) {
    return StartConv(*this, line, Block(*this, ' '));
}
std::string CStartConvXt_adsp::Generate(std::string line) {
    return StartConv(*this, line, Block(*this, 'X'));
}
std::string CStartConvYt_adsp::Generate(std::string line) {
    return StartConv(*this, line, Block(*this, 'Y'));
}
std::string CWaitEndConvt_adsp::Generate(std::string line) {
    return WaitEoc(*this, line, Block(*this, ' '));
}
std::string CWaitEndConvXt_adsp::Generate(std::string line) {
    return WaitEoc(*this, line, Block(*this, 'X'));
}
std::string CWaitEndConvYt_adsp::Generate(std::string line) {
    return WaitEoc(*this, line, Block(*this, 'Y'));
}
