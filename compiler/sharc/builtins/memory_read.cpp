// PEEK, PEEKFAST, PEEK_OFFSET_INT, PEEK_OFFSET_FLOAT and GLOBAL_ADR_POINTER.
#include "sharc/builtins/builtins_adsp.h"

#include "arguments.h"
#include "compile_error.h"
#include "port.h"
#include "sharc/expr/data_types.h"
#include "sharc/expr/expression.h"
#include "sharc/expr/register_pool.h"
#include "sharc/program.h"

namespace {
std::string PeekGenerate(Cftocken_adsp& f, const std::string& callText, const std::string& d) {
    f.ParseArguments(callText);
    const std::string& a1 = f.m_Argument1;
    if (f.m_ArgumentKind1 == 0) return d + " = DM( " + FormatIntegerConstant_adsp(a1) + " );\n";
    std::string text;
    if (!ContainsAnyOf_adsp(a1, "+-*/()&|^%")) {
        std::string i = AllocIRegister_adsp(1);
        text += CompileIntegerExpression_adsp(a1, i, f.m_ProcessorType);
        text += d + " = DM( 0 , " + i + " );\n";
        // Freeing returns the register to the pool for code generated later; the text built here
        // keeps using its name.
        FreeRegister_adsp(i);
        return text;
    }
    text += CompileIntegerExpression_adsp(a1, d, f.m_ProcessorType);
    std::string i = AllocIRegister_adsp(1);
    text += i + " = " + d + ";\n";
    text += d + " = DM( 0 , " + i + " );\n";
    FreeRegister_adsp(i);
    return text;
}

// Loads an argument into an I or M register, through a data register when
// it is an expression.
void LoadAddressRegister(Cftocken_adsp& f, const std::string& argument, const std::string& target,
                         std::string& text) {
    // Brackets count as an expression here, unlike in PeekGenerate, so an array element also takes
    // the route through an R register.
    if (!ContainsAnyOf_adsp(argument, "+-*/()&|^%[]")) {
        text += CompileIntegerExpression_adsp(argument, target, f.m_ProcessorType);
        return;
    }
    // The R register is needed just until the copy into target, so it goes back to the pool at
    // once; target stays owned by the caller.
    std::string r = AllocRRegister_adsp(1);
    text += CompileIntegerExpression_adsp(argument, r, f.m_ProcessorType);
    text += target + " = " + r + " ;\n";
    FreeRegister_adsp(r);
}

std::string PeekOffsetGenerate(Cftocken_adsp& f, const std::string& callText, const std::string& d) {
    f.ParseArguments(callText);
    std::string text;
    if (f.m_ArgumentKind1 != 0) {
        std::string i = AllocIRegister_adsp(1);
        LoadAddressRegister(f, f.m_Argument1, i, text);
        if (f.m_ArgumentKind2 != 0) {
            std::string m = AllocMRegister_adsp(1);
            LoadAddressRegister(f, f.m_Argument2, m, text);
            text += d + " = DM( " + m + " , " + i + " ) ;\n";
            FreeRegister_adsp(m);
        } else {
            // A constant offset is written into the DM access itself, which spares the M register.
            text += d + " = DM( " + FormatIntegerConstant_adsp(f.m_Argument2) + " , " + i + " ) ;\n";
        }
        FreeRegister_adsp(i);
        return text;
    }
    if (f.m_ArgumentKind2 != 0) {
        std::string i = AllocIRegister_adsp(1);
        text += i + " = " + FormatIntegerConstant_adsp(f.m_Argument1) + " ;\n";
        std::string m = AllocMRegister_adsp(1);
        LoadAddressRegister(f, f.m_Argument2, m, text);
        text += d + " = DM( " + m + " , " + i + " ) ;\n";
        FreeRegister_adsp(m);
        FreeRegister_adsp(i);
        return text;
    }
    // Constants worth 1000 and 24 are read from address 1024 (400 hexadecimal). A sum beyond 2^31
    // - 1 wraps to a negative number, so the sign test stops that case as well as a negative
    // address.
    int32_t sum = port::WrapAdd(ParseNumberLiteral(f.m_Argument1), ParseNumberLiteral(f.m_Argument2));
    if (sum < 0) RaiseCompileError(1);
    return d + " = DM( " + port::HexZero(static_cast<uint32_t>(sum)) + " ) ;\n";
}
} // namespace

std::string CPook_adsp::Generate(const std::string& c, const std::string& d) {
    return PeekGenerate(*this, c, d);
}
std::string CPookfast_adsp::Generate(const std::string& c, const std::string& d) {
    return PeekGenerate(*this, c, d);
}
std::string CPeek_offset_int_adsp::Generate(const std::string& c, const std::string& d) {
    return PeekOffsetGenerate(*this, c, d);
}
// The text is the same as for the integer variant. A DM read moves the 32 bits unconverted, so
// whether they count as integer or float depends on the register name passed in d.
std::string CPeek_offset_float_adsp::Generate(const std::string& c, const std::string& d) {
    return PeekOffsetGenerate(*this, c, d);
}

namespace {
// Address of an element of a DATA structure: the pointer table word plus the
// index (two dimensions: (i - 1) * second length + j), doubled for the
// 21160's external 64-bit memory.
std::string DataArrayAddress(Cftocken_adsp& f, const std::string& d) {
    std::string n, i, j;
    SplitArrayIndices(f.m_Argument1, n, i, j);
    bool twoDimensional = false, doubled = false;
    auto it = g_VariableMap.find("DATA[" + n + "]");
    if (it != g_VariableMap.end()) {
        const std::string& s = it->second;
        // The mapped symbol carries its properties at fixed positions: 'T' at index 3 means two
        // dimensions, 'E' at index 5 external memory. If DATA[n] is not in the map, both flags
        // stay false and the array is addressed as one-dimensional with single steps.
        twoDimensional = s.size() > 3 && s[3] == 'T';
        doubled = f.m_ProcessorType == 21160 && s.size() > 5 && s[5] == 'E';
    }
    // The pointer table starts at a chip-dependent word, and entry n lies n words further: n = 5
    // on the 21160 gives 327989. Other processor codes also pick the second base, but the check
    // below stops them before it is used.
    uint32_t base = f.m_ProcessorType == 21160 ? 327984u : 196912u;
    if (f.m_ProcessorType != 21062 && f.m_ProcessorType != 21160) RaiseCompileError(100);
    uint32_t word = base + static_cast<uint32_t>(port::Atoi32(n));
    std::string h = port::HexZero(word).substr(1);
    std::string text;
    std::string q = AllocRRegister_adsp(1);
    if (i.empty()) {
        text += d + " = DM(" + h + " ) ;\n";
    } else if (!twoDimensional) {
        // The array's start goes into q because d is needed for the index. Doubling touches the
        // index alone, before the sum: index 3 becomes offset 6.
        text += q + " = DM(" + h + " ) ;\n";
        text += CompileIntegerExpression_adsp(i, d, f.m_ProcessorType);
        if (doubled) text += d + " = LSHIFT " + d + " BY 1 ;\n";
        text += d + " = " + d + " + " + q + ";\n";
    } else {
        // The second length is needed to step over whole rows, so a two-dimensional array without
        // recorded dimensions cannot be addressed.
        auto dim = g_DataTableDimensions.find("DATA[" + n + "]");
        if (dim == g_DataTableDimensions.end()) RaiseCompileError(16);
        std::string a = AllocRRegister_adsp(1);
        std::string b = AllocRRegister_adsp(1);
        text += d + " = DM(" + h + " ) ;\n";
        text += CompileIntegerExpression_adsp(i, a, f.m_ProcessorType);
        // With i = 3, a second length of 10 and j = 4 the offset is (3 - 1) * 10 + 4 = 24, or 48
        // when doubled.
        text += a + " = " + a + " - 1;\n";
        text += b + " = " + FormatIntegerConstant_adsp(dim->second) + " ;\n";
        text += a + " = " + a + " * " + b + " (SSI) ;\n";
        // b has served its purpose as a factor and is reused for j. Without j the offset stays at
        // the row start, 20 in the example above.
        if (!j.empty()) {
            text += CompileIntegerExpression_adsp(j, b, f.m_ProcessorType);
            text += a + " = " + a + " + " + b + " ;\n";
        }
        if (doubled) text += a + " = LSHIFT " + a + " BY 1 ;\n";
        text += d + " = " + d + " + " + a + ";\n";
        FreeRegister_adsp(a);
        FreeRegister_adsp(b);
    }
    FreeRegister_adsp(q);
    return text;
}
} // namespace

// Yields the address of a variable, not its contents. The name in front of any index is looked up
// in g_VariableMap, and the letters of the mapped symbol decide how the address is formed. A
// constant argument raises error 5, an unknown name error 10.
std::string CAddr_adsp::Generate(const std::string& callText, const std::string& d) {
    ParseArguments(callText);
    if (m_ArgumentKind1 == 0) RaiseCompileError(5);
    std::string name = m_Argument1, index;
    bool hasIndex = false;
    size_t open = m_Argument1.find('[');
    if (open != std::string::npos && open > 0) {
        name = m_Argument1.substr(0, open);
        size_t close = m_Argument1.rfind(']');
        // Searching for the last ']' keeps nested indices whole: A[B[2]] gives the index B[2].
        index = close == std::string::npos || close < open ? std::string()
                                                           : m_Argument1.substr(open + 1, close - open - 1);
        hasIndex = true;
    }
    auto it = g_VariableMap.find(name);
    if (it == g_VariableMap.end()) RaiseCompileError(10);
    const std::string s = it->second;
    // A symbol too short for a letter gets a blank, which matches none of the scope or memory
    // class tests below.
    char scope = s.size() > 2 ? s[2] : ' ';
    char memoryClass = s.size() > 5 ? s[5] : ' ';
    std::string text;
    if (scope == 'R') {
        std::string q = AllocRRegister_adsp(1);
        std::string held;
        // If a register is already assigned to the name, its value is copied; otherwise the
        // address is the symbol's offset plus I0, summed in data registers.
        if (LookupVariableRegister_adsp(name, held)) {
            text += d + " = " + held + ";\n";
        } else {
            text += q + " = I0 ;\n";
            text += d + " = " + s + ";\n";
            text += d + " = " + d + " + " + q + ";\n";
        }
        if (hasIndex) {
            text += CompileIntegerExpression_adsp(index, q, m_ProcessorType);
            // For class 'U' the step width is not known while compiling, so the generated code
            // compares the address at run time. Index 3 adds 6 when the address is at or above
            // 10800000H and 3 below it. Class 'E' doubles unconditionally.
            if (m_ProcessorType == 21160 && memoryClass == 'U') {
                std::string t = AllocRRegister_adsp(1);
                text += t + " = 10800000H ;\n";
                text += "COMP( " + d + " , " + t + " );\n";
                text += "IF GE " + q + " = LSHIFT " + q + " BY 1 ;\n";
                FreeRegister_adsp(t);
            } else if (m_ProcessorType == 21160 && memoryClass == 'E') {
                text += q + " = LSHIFT " + q + " BY 1 ;\n";
            }
            text += d + " = " + d + " + " + q + ";\n";
        }
        FreeRegister_adsp(q);
        return text;
    }
    if (scope == 'L') {
        std::string q = AllocRRegister_adsp(1);
        if (hasIndex) {
            // The index is compiled into d and then added to I0 in q. That frees d to take the
            // symbol's offset, so two registers are enough.
            text += CompileIntegerExpression_adsp(index, d, m_ProcessorType);
            if (m_ProcessorType == 21160 && memoryClass == 'E') text += d + " = LSHIFT " + d + " BY 1 ;\n";
            text += q + " = I0 ;\n";
            text += q + " = " + d + " + " + q + ";\n";
            text += d + " = " + s + ";\n";
            text += d + " = " + d + " + " + q + ";\n";
        } else {
            text += q + " = I0 ;\n";
            text += d + " = " + s + ";\n";
            text += d + " = " + d + " + " + q + ";\n";
        }
        FreeRegister_adsp(q);
        return text;
    }
    // This test precedes the 'G' branch so that DATA structures go through the pointer table.
    // DataArrayAddress splits m_Argument1 again itself, indices included.
    if (s.find("@JGD@") != std::string::npos) return DataArrayAddress(*this, d);
    if (scope == 'G') {
        if (!hasIndex) return d + " = " + s + ";\n";
        // A global array element: the array's address plus the index.
        std::string q = AllocRRegister_adsp(1);
        text += CompileIntegerExpression_adsp(index, q, m_ProcessorType);
        text += d + " = " + s + ";\n";
        text += d + " = " + d + " + " + q + ";\n";
        FreeRegister_adsp(q);
        return text;
    }
    // Symbols with no matching scope letter end here. The function has no return value on this
    // path, so it relies on RaiseCompileError not coming back.
    RaiseCompileError(8);
}
