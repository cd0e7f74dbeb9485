// POKE, POKE_OFFSET_INT, POKE_OFFSET_FLOAT, INC, DEC and FIFO_CLEAR.
#include "sharc/stmt/stmt_common.h"

#include "build_settings.h"
#include "port.h"
#include "sharc/expr/expr_state.h"

namespace {

bool HasOperator(const std::string& text) {
    // A leading minus and a bracket count too: "-5" and "DATA[3]" take the way through a data
    // register, while "x" is loaded straight.
    return text.find_first_of("+-*/()&|^%[]") != std::string::npos;
}

// An address or offset into its I or M register: a plain name straight, an
// expression or element through a data register.
std::string LoadAddress(const std::string& text, const std::string& reg, int processor) {
    if (!HasOperator(text)) return CompileIntegerExpression_adsp(text, reg, processor);
    // The data register is needed only until its value has been moved, so it is freed here. The
    // result stays in reg, which belongs to the caller.
    const std::string t = AllocRRegister_adsp(1);
    std::string code = CompileIntegerExpression_adsp(text, t, processor);
    code += reg + " = " + t + " ;\n";
    FreeRegister_adsp(t);
    return code;
}

// The form of the store depends on which of base and offset are constants. Two constants give one
// absolute address, a constant offset becomes an immediate modifier, and a variable offset needs
// an M register.
std::string PokeOffset(Ctocken_adsp& statement, const std::string& line, bool isFloat) {
    if (statement.ParseArguments(line) != 1) RaiseCompileError(1);
    const int processor = statement.ProcessorType();
    const std::string& base = statement.Argument(1);
    const std::string& offset = statement.Argument(2);
    // The value is computed before the address and v stays reserved up to the store, so the
    // address code must not be given the same register.
    const std::string v = isFloat ? AllocFRegister_adsp(1) : AllocRRegister_adsp(1);
    std::string text = isFloat ? CompileFloatExpression_adsp(statement.Argument(3), v, processor)
                               : CompileIntegerExpression_adsp(statement.Argument(3), v, processor);
    const bool baseConstant = statement.ArgumentKind(1) == 0;
    const bool offsetConstant = statement.ArgumentKind(2) == 0;
    if (baseConstant && offsetConstant) {
        const int sum = port::WrapAdd(ParseNumberLiteral(base), ParseNumberLiteral(offset));
        // Base 16 with offset -20 gives -4, which the cast below would turn into address FFFFFFFC,
        // so a negative sum is refused.
        if (sum < 0) RaiseCompileError(1);
        text += "DM( " + port::HexZero(static_cast<uint32_t>(sum)) + " ) = " + v + " ;\n";
    } else if (baseConstant) {
        const std::string a = AllocIRegister_adsp(1);
        const std::string m = AllocMRegister_adsp(1);
        text += a + " = " + FormatIntegerConstant_adsp(base) + " ;\n";
        text += LoadAddress(offset, m, processor);
        text += "DM( " + m + " , " + a + " ) = " + v + " ;\n";
        FreeRegister_adsp(m);
        FreeRegister_adsp(a);
    } else {
        const std::string a = AllocIRegister_adsp(1);
        text += LoadAddress(base, a, processor);
        if (offsetConstant) {
            // The constant offset fits into the instruction as its modifier, so no M register is
            // taken in this case.
            text += "DM( " + FormatIntegerConstant_adsp(offset) + " , " + a + " ) = " + v + " ;\n";
        } else {
            const std::string m = AllocMRegister_adsp(1);
            text += LoadAddress(offset, m, processor);
            text += "DM( " + m + " , " + a + " ) = " + v + " ;\n";
            FreeRegister_adsp(m);
        }
        FreeRegister_adsp(a);
    }
    FreeRegister_adsp(v);
    return text;
}

// Reads the variable into v, adds or subtracts one and writes it back. The sign is pasted into the
// instruction, so INC and DEC differ in nothing else.
std::string Step(Ctocken_adsp& statement, const std::string& line, const char* sign) {
    if (statement.ParseArguments(line) != 1) RaiseCompileError(1);
    const int processor = statement.ProcessorType();
    const std::string& variable = statement.Argument(1);
    const int type = GetVariableDataType_adsp(variable);
    const bool isFloat = type == kTypeFloat_adsp;
    std::string v;
    // A variable that already sits in a bound register is stepped there and v is that register.
    // Otherwise v comes back unusable from this test and is allocated on the next line.
    bool own = IsRegisterVariable_adsp(variable) || !LookupVariableRegister_adsp(variable, v);
    if (own) v = isFloat ? AllocFRegister_adsp(1) : AllocRRegister_adsp(1);
    std::string setup, aux1, aux2;
    // The store is prepared before the load because its setup code has to run first. The store
    // text itself is held back until v has the new value, and aux1 and aux2 stay reserved until
    // then.
    const std::string store = EmitStoreToVariable_adsp(v, variable, setup, aux1, aux2, processor);
    std::string text = setup;
    if (isFloat) {
        text += CompileFloatExpression_adsp(variable, v, processor);
        const std::string one = AllocFRegister_adsp(1);
        // Bit pattern of 1.0 in IEEE 754 single precision. A float add takes both operands from
        // registers, whereas the integer branch can use the built-in add or subtract of 1.
        text += one + " = 3F800000;\n";
        text += v + " = " + v + " " + sign + " " + one + ";\n";
        FreeRegister_adsp(one);
    } else {
        text += CompileIntegerExpression_adsp(variable, v, processor);
        text += v + " = " + v + " " + sign + " 1;\n";
    }
    text += store;
    FreeRegister_adsp(aux1);
    FreeRegister_adsp(aux2);
    FreeRegister_adsp(v); // a bound register stays reserved
    return text;
}

} // namespace

// Writes data memory: the second argument is the value, the first the address.
std::string CPeekt_adsp::Generate(std::string line) {
    if (ParseArguments(line) != 1) RaiseCompileError(1);
    const std::string v = AllocRRegister_adsp(1);
    std::string text = CompileIntegerExpression_adsp(Argument(2), v, m_ProcessorType);
    if (ArgumentKind(1) == 0) {
        text += "DM( " + FormatIntegerConstant_adsp(Argument(1)) + " ) = " + v + " ;\n";
    } else {
        const std::string a = AllocIRegister_adsp(1);
        text += LoadAddress(Argument(1), a, m_ProcessorType);
        text += "DM( 0 , " + a + " ) = " + v + " ;\n";
        FreeRegister_adsp(a);
    }
    FreeRegister_adsp(v);
    return text;
}

std::string CPoke_offset_intt_adsp::Generate(std::string line) {
    return PokeOffset(*this, line, false);
}
std::string CPoke_offset_floatt_adsp::Generate(std::string line) {
    return PokeOffset(*this, line, true);
}
std::string CINCT_adsp::Generate(std::string line) {
    return Step(*this, line, "+");
}
std::string CDECT_adsp::Generate(std::string line) {
    return Step(*this, line, "-");
}

// Fetches the FIFO's pointer from a table with one word per FIFO number, then sets words 3 and 4
// behind that pointer to 0. Depending on mode and argument, a run-time test may jump past the two
// writes.
std::string CFIFOCLEAR_adsp::Generate(std::string line) {
    if (ParseArguments(line) != 1) RaiseCompileError(1);
    const uint32_t base = m_ProcessorType == 21160 ? 0x50130 : 0x30130;
    const std::string p = AllocIRegister_adsp(1);
    const std::string r = AllocRRegister_adsp(1);
    const std::string& number = Argument(1);
    std::string text;
    // Without Debug Mode a pointer that may be 0 is still tested, so that a
    // missing FIFO is not cleared through words 3 and 4 of data memory.
    bool mayBeMissing = false;
    if (ArgumentKind(1) != 0) {
        // Both warnings in this method only report; code is still generated.
        if (IsFifoDataReference_adsp(number))
            ReportStatementWarning_adsp("Fifoindex from fifo?", "Fifoindex aus einem Fifo?");
        const std::string t = AllocRRegister_adsp(1);
        text = CompileIntegerExpression_adsp(number, r, m_ProcessorType);
        text += t + " = " + port::HexDigits(base) + ";\n";
        text += t + " = " + t + " + " + r + ";\n";
        text += p + " = " + t + " ;\n";
        // Here p still addresses the table entry. The entry's content goes through t and then
        // replaces p, which from there on points at the FIFO itself.
        text += t + " = DM( 0 , " + p + " ) ;\n";
        text += p + " = " + t + " ;\n";
        FreeRegister_adsp(t);
        mayBeMissing = true;
    } else {
        // The declaration is looked up by building an element name: number 5 asks for "DATA[5]".
        if (!IsFifoDataReference_adsp("DATA[" + number + "]")) {
            ReportStatementWarning_adsp(
                "A FIFO with such a number was not declared in this program.",
                "Ein FIFO mit dieser Nummer wurde in diesem Programm nicht deklariert.");
            mayBeMissing = true;
        }
        // The entry address is known at compile time: FIFO 5 on a 21160 is read from 50130 + 5 =
        // 50135 (hex).
        const uint32_t entry = base + static_cast<uint32_t>(ParseNumberLiteral(number));
        text = p + " = DM(" + port::HexDigits(entry) + " ) ;\n";
    }
    std::string exitLabel;
    if (g_ExprState_adsp.debugMode) {
        exitLabel = NewInternalJumpLabel();
        const std::string error = NewInternalJumpLabel();
        const std::string pass = NewInternalJumpLabel();
        const std::string c = AllocRRegister_adsp(1);
        text += r + " = " + p + " ;\n";
        // A plain register move sets no flags. PASS does, so the IF EQ after it sees whether the
        // pointer is 0.
        text += r + " = PASS " + r + " ;\n";
        text += "IF EQ jumpr(PC," + error + ");\n";
        text += c + " = 10000 ;\n";
        text += r + " = DM( 0 , " + p + " ) ;\n";
        text += "COMP( " + r + " , " + c + ");\n";
        // Word 0 of the FIFO must be greater than c. An equal or smaller value falls through into
        // the error code, the same place a zero pointer jumps to.
        text += "IF GT jumpr(PC," + pass + ");\n";
        text += error + ": ;\n";
        text += c + " = 1E ;\n";
        text += "DM(@IGN@LD@PROZESS_FEHLER)  = " + c + " ;\n";
        text += "jumpr(PC," + exitLabel + ");\n";
        text += pass + ": ;\n";
        FreeRegister_adsp(c);
    } else if (mayBeMissing) {
        exitLabel = NewInternalJumpLabel();
        text += r + " = " + p + " ;\n";
        text += r + " = PASS " + r + " ;\n";
        text += "IF EQ jumpr(PC," + exitLabel + ");\n";
    }
    // In Debug Mode r held word 0 until now, so the zero can be loaded only after the tests.
    text += r + " = 0 ;\n";
    text += "DM( 3 , " + p + " ) = " + r + ";\n";
    text += "DM( 4 , " + p + " ) = " + r + ";\n";
    // A declared constant FIFO without Debug Mode has no test, hence no label to place.
    if (!exitLabel.empty()) text += exitLabel + ": ;\n";
    FreeRegister_adsp(p);
    FreeRegister_adsp(r);
    return text;
}
