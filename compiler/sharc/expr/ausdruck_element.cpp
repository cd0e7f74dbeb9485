// Element addressing of variable tokens: string pointers, DOUBLE addresses,
// array elements with their Debug Mode bounds checks, and scalar loads.
#include "sharc/expr/ausdruck.h"

#include "build_settings.h"
#include "compile_error.h"
#include "port.h"
#include "sharc/expr/data_types.h"
#include "sharc/expr/expr_state.h"
#include "sharc/expr/expression.h"
#include "sharc/expr/operand_tests.h"
#include "sharc/expr/register_pool.h"
#include "sharc/program.h"
#include "text_utils.h"

namespace {

// ",I0);\n" style base of a data-memory class letter; empty for another letter.
std::string BaseSuffix(char classLetter) {
    // The suffix closes the access, so a caller only puts "DM(" and the offset in front: offset M4
    // with class E gives "DM(M4,I1);".
    switch (classLetter) {
    case 'L':
        return ",I0);\n";
    case 'E':
        return ",I1);\n";
    case 'F':
        return ",I2);\n";
    default:
        return {};
    }
}

// Swaps the register letter for R, so F5 becomes R5, the same physical register read as an
// integer. An empty name is returned early because substr(1) on an empty string throws.
std::string RForm(const std::string& reg) {
    return reg.empty() ? reg : "R" + reg.substr(1);
}

} // namespace

// The Debug Mode bounds check of a local array index in `r` (bound `count`,
// scratch `x`): above the bound stores 0C and clamps, below 1 stores 0D.
std::string EmitArrayBoundsCheck_adsp(const std::string& x, const std::string& r, const std::string& count) {
    std::string code;
    // `r` carries the error code to memory and then takes the bound still held in `x`, so the two
    // registers must differ. With a bound of 10, index 12 fails "10 GE 12", stores 0C and becomes
    // 10; index 0 passes that test, fails "1 LE 0", stores 0D and becomes 1.
    auto clamp = [&](const std::string& bound, const char* inside, const char* error) {
        std::string label = NewInternalJumpLabel();
        code += x + " = " + bound + " ;\n";
        code += "comp( " + x + " , " + r + " ) ;\n";
        code += "IF " + std::string(inside) + " JUMPR(PC , " + label + " ) ;\n";
        code += r + " = " + error + " ;\n";
        code += "DM(@IGN@LD@PROZESS_FEHLER)  = " + r + " ;\n";
        code += r + " = " + x + " ;\n";
        code += label + " : ;\n";
    };
    clamp(count, "GE", "0C");
    clamp("1", "LE", "0D");
    return code;
}

// Returns true when the index code boils down to one loaded constant. `constant` is then set, and
// neither the array base nor the doubling has been applied, so the caller must do both. On false,
// `r` holds base plus index at run time and `x` is used up as scratch.
bool EmitLocalArrayIndex_adsp(std::string& code, const std::string& array, const std::string& index,
                              const std::string& r, const std::string& x, bool doubled, int processorCode,
                              std::string& constant) {
    code = CompileIntegerExpression_adsp(index, r, processorCode);
    if (g_ExprState_adsp.debugMode) {
        auto it = g_ArrayDimensions.find(array);
        if (it == g_ArrayDimensions.end()) RaiseCompileError(1);
        code += EmitArrayBoundsCheck_adsp(x, r, FormatIntegerConstant_adsp(it->second));
    }
    if (ExtractLoadedConstant_adsp(code, processorCode, constant) != 0) return true;
    code += x + " = " + array + ";\n";
    // Only the index is doubled, before the base is added: with two words per element, index 3
    // lies 6 words from the base.
    if (doubled) code += r + " = LSHIFT " + r + " BY 1 ;\n";
    code += r + " = " + r + " + " + x + ";\n";
    return false;
}

// Leaves (i1 - 1) * columns + i2 in `x`, so row 3, column 2 of 4 columns gives 10, or 20 when
// doubled. `y` holds the column count first and i2 afterwards, so the product must be formed
// before i2 is compiled, and the code for i2 must leave `x` alone.
std::string EmitDataRowOffset_adsp(const std::string& i1, const std::string& i2, const std::string& columns,
                                   const std::string& x, const std::string& y, bool doubled,
                                   int processorCode) {
    std::string code = CompileIntegerExpression_adsp(i1, x, processorCode);
    code += x + " = " + x + " - 1;\n";
    code += y + " = " + columns + " ;\n";
    code += x + " = " + x + " * " + y + " (SSI) ;\n";
    code += CompileIntegerExpression_adsp(i2, y, processorCode);
    code += x + " = " + x + " + " + y + " ;\n";
    if (doubled) code += x + " = LSHIFT " + x + " BY 1 ;\n";
    return code;
}

// The constant comes as bare hexadecimal digits, hence the appended H: "0C" is read as 12 and
// doubled to 24. The factor is a long long so that a large 32-bit value does not overflow.
std::string DoubledConstant_adsp(const std::string& constant) {
    return FormatIntegerConstant_adsp(std::to_string(2ll * ParseNumberLiteral(constant + "H")));
}

std::string BaseRegisterLoad_adsp(const std::string& reg, char classLetter) {
    switch (classLetter) {
    case 'L':
        return reg + " = I0;\n";
    case 'E':
        return reg + " = I1;\n";
    case 'F':
        return reg + " = I2;\n";
    default:
        return {};
    }
}

std::string WorkspaceBaseLoad_adsp(const std::string& reg, const std::string& symbol) {
    // A local of program memory lies in the PM workspace, which I9 holds.
    if (At(symbol, 5) == 'L' && At(symbol, 6) != 'D') return reg + " = I9;\n";
    return BaseRegisterLoad_adsp(reg, At(symbol, 5));
}

// The returned code has to run before `access`. String addresses are finished in the returned code
// and leave `access` untouched, while plain scalars and workspace DOUBLEs return nothing and put
// everything into `access`. `indexRegister` is set only for array elements; that M register is
// still reserved on return, so the caller has to free it.
std::string CAusdruck_adsp::EmitElementAddress(const std::string& dest, std::string& access,
                                               std::string& indexRegister) const {
    int kind = GetSymbolKind();
    int type = GetDataType();
    bool external = m_ProcessorCode == 21160 && IsExternalDataOn21160();
    const std::string& sym = m_Text;
    std::string code, reg;

    if (kind == 1 && type == kTypeString_adsp && IsRegisterVariable_adsp(sym)) {
        // The sum is formed in an R register because the SHARC ALU computes only on data
        // registers, whereas `dest` may be an index register.
        std::string x = AllocRRegister_adsp(1);
        if (LookupVariableRegister_adsp(sym, reg))
            code += x + " = " + reg + ";\n";
        else
            code += x + " = DM( " + sym + " , I0 );\n";
        code += x + " = " + x + " + 1;\n";
        // For class U the step of one or two words is chosen at run time: pointer 10800000 becomes
        // 10800001, passes the GE test and ends as 10800002, while a lower address keeps the
        // single step.
        if (At(sym, 5) == 'U' && m_ProcessorCode == 21160) {
            std::string y = AllocRRegister_adsp(1);
            code += y + " = 10800000;\n";
            code += "COMP( " + x + " , " + y + " ) ;\n";
            code += "IF GE " + x + " = " + x + " + 1 ;\n";
            FreeRegister_adsp(y);
        } else if (external) {
            code += x + " = " + x + " + 1;\n";
        }
        code += dest + " = " + x + " ;\n";
        FreeRegister_adsp(x);
        return code;
    }
    if (kind == 1 && type == kTypeString_adsp) {
        if (At(sym, 6) != 'D') RaiseCompileError(1);
        std::string x = AllocRRegister_adsp(1);
        std::string y = AllocRRegister_adsp(1);
        code += BaseRegisterLoad_adsp(x, At(sym, 5));
        code += y + " = " + sym + " ;\n";
        code += x + " = " + x + " + " + y + " ;\n";
        code += x + " = " + x + " + 1 ;\n";
        if (At(sym, 5) == 'E' && m_ProcessorCode == 21160) code += x + " = " + x + " + 1 ;\n";
        code += dest + " = " + x + " ;\n";
        FreeRegister_adsp(x);
        FreeRegister_adsp(y);
        return code;
    }
    if (kind == 1) {
        size_t open = sym.find('[');
        if (open == std::string::npos) RaiseCompileError(12);
        // The last bracket is taken so that an index may contain an array element itself: a[b[2]]
        // yields the index b[2].
        size_t close = sym.rfind(']');
        if (close == std::string::npos || close < open) RaiseCompileError(13);
        std::string name = sym.substr(0, open);
        std::string index = sym.substr(open + 1, close - open - 1);
        if (RemoveBlanks(index).empty()) RaiseCompileError(79);
        std::string x = AllocRRegister_adsp(1);
        // The index is computed in the integer view of `dest`, which the load later overwrites, so
        // no further register is needed for it.
        std::string r = dest[0] == 'F' ? RForm(dest) : dest;
        std::string c;
        bool constant = EmitLocalArrayIndex_adsp(code, name, index, r, x, external, m_ProcessorCode, c);
        FreeRegister_adsp(x);
        bool dataMemory = At(sym, 6) == 'D';
        // I9 belongs to the second address generator and can be paired only with its own M
        // registers.
        std::string m = dataMemory ? AllocMRegister_adsp(1) : AllocDag2MRegister_adsp(1);
        if (constant) {
            if (dataMemory && external) c = DoubledConstant_adsp(c);
            // This assignment discards the index code, since a constant index can be added to the
            // array symbol directly. Index 3 gives name + 3, or name + 6 for doubled external
            // data.
            code = m + " = " + name + " + " + c + ";\n";
        } else {
            code += m + " = " + r + ";\n";
        }
        if (dataMemory) {
            std::string suffix = BaseSuffix(At(sym, 5));
            access = suffix.empty() ? std::string() : dest + " = DM(" + m + suffix;
        } else {
            access = dest + " = DM(" + m + ",I9);\n";
        }
        // The load leaves integer bits in an F register, so the conversion must follow it within
        // `access`.
        if (type != kTypeFloat_adsp && dest[0] == 'F') access += dest + " = FLOAT " + r + " ;\n";
        indexRegister = m;
        return code;
    }
    if (kind == 2) {
        if (type != kTypeString_adsp) RaiseCompileError(8);
        if (IsRegisterVariable_adsp(sym)) {
            if (LookupVariableRegister_adsp(sym, reg)) return dest + " = " + reg + ";\n";
            return dest + " = DM( " + sym + " , I0 );\n";
        }
        if (At(sym, 2) != 'G') return {};
        size_t open = sym.find('[');
        size_t close = open == std::string::npos ? open : sym.find(']', open);
        if (close == std::string::npos) RaiseCompileError(8);
        // The number between the brackets selects the data pointer, which is read from memory at
        // run time; the string address is one word past it, or two for external data.
        int n = port::Atoi32(sym.substr(open + 1, close - open - 1));
        std::string x = AllocRRegister_adsp(1);
        code += x + " = DM(" + DataPointerAddress_adsp(n, m_ProcessorCode) + " );\n";
        code += x + " = " + x + " + 1;\n";
        if (external) code += x + " = " + x + " + 1;\n";
        code += dest + " = " + x + ";\n";
        FreeRegister_adsp(x);
        return code;
    }
    if (kind == 3) RaiseCompileError(8);
    // Scalar.
    if (type == kTypeDouble_adsp && IsRegisterVariable_adsp(sym)) {
        if (LookupVariableRegister_adsp(sym, reg)) return dest + " = " + reg + " ;\n";
        std::string x = AllocRRegister_adsp(1);
        code += x + " = DM( " + sym + " , I0 );\n";
        code += dest + " = " + x + " ;\n";
        FreeRegister_adsp(x);
        return code;
    }
    if (type == kTypeDouble_adsp) {
        std::string x = AllocRRegister_adsp(1);
        std::string y = AllocRRegister_adsp(1);
        // `access` yields the address of the DOUBLE, not its value. Both scratch registers are
        // freed before that text is emitted, so no register allocated in between may be filled
        // before `access` has run.
        access = x + " = " + sym + ";\n";
        access += WorkspaceBaseLoad_adsp(y, sym);
        access += y + " = " + x + " + " + y + ";\n";
        access += dest + " = " + y + ";\n";
        FreeRegister_adsp(x);
        FreeRegister_adsp(y);
        return {};
    }
    if (At(sym, 6) == 'D') {
        std::string suffix = BaseSuffix(At(sym, 5));
        if (dest[0] == 'I') {
            std::string x = AllocRRegister_adsp(1);
            access = suffix.empty() ? std::string() : x + " = DM(" + sym + suffix + dest + " = " + x + ";\n";
            FreeRegister_adsp(x);
        } else {
            access = suffix.empty() ? std::string() : dest + " = DM(" + sym + suffix;
        }
    } else {
        access = dest + " = DM(" + sym + ",I9);\n";
    }
    if (type != kTypeFloat_adsp && dest[0] == 'F') access += dest + " = FLOAT " + RForm(dest) + " ;\n";
    return {};
}
