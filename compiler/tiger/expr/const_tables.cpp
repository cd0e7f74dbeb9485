// String literals as constant tables of the process's constant area.
#include "tiger/expr/const_tables.h"

#include "tiger/expr/data_types.h"
#include "tiger/expr/expr_state.h"
#include "tiger/regs/allocator.h"
#include "tiger/regs/regs_state.h"

#include "compile_error.h"

#include <string>

// Each call advances the build's counter, so two literals with the same text still get two
// different tables.
std::string MakeConstTableLabel_tiger() {
    return "Konst_Tab_Nam_" + std::to_string(++g_ConstTableCounter_tiger);
}

// Word 0 holds the length, words 1 to n the characters, and word n + 1 a zero. "AB" declares 5
// words and sets [0] = 2, [1] = 65, [2] = 66 and [3] = 0. An empty text still gives a table, with
// length 0 and the closing zero.
std::string EmitConstTableDefinition_tiger(const std::string& text, std::string& symbol) {
    symbol = "@ILA@C@STRING" + MakeConstTableLabel_tiger();
    const size_t n = text.size();
    std::string out = ".V_ALLIGN(4,C);;\n" + symbol + "[" + std::to_string(n + 3) + "];\n";
    auto word = [&](size_t index, int value) {
        out +=
            "CONST_TABELLE(" + symbol + "[" + std::to_string(index) + "]," + std::to_string(value) + ");;\n";
    };
    word(0, static_cast<int>(n));
    // The characters are bytes taken as signed: code E4 is -28.
    for (size_t p = 1; p <= n; ++p)
        word(p, static_cast<signed char>(text[p - 1]));
    word(n + 1, 0);
    return out;
}

std::string EmitConstTableElementLoad_tiger(std::string& registerOut, int& fileOut) {
    if (!g_TigerRegisterAllocator) RaiseCompileError(1);
    auto& alloc = *g_TigerRegisterAllocator;
    const int cached = alloc.FindCachedVariable("CONST_TABELLE", 3);
    // A cached base decides the file, so that it can be reused: exactly 0x100 selects file 1, and
    // any other value with one of these two bits set selects file 0.
    if (cached & 0x300)
        fileOut = cached == 0x100 ? 1 : 0;
    else
        fileOut = PickRegisterFile_tiger(0);
    int reused = 0;
    if (!alloc.AllocRegister(&registerOut, 0, fileOut, 3, "CONST_TABELLE", &reused) || registerOut.empty())
        RaiseCompileError(1);
    // The register already holds the base, so the process pointer is not needed either.
    if (reused) return {};
    std::string code, process;
    int processCached = 0;
    if (!alloc.AllocRegister(&process, 0, fileOut, 3, "PROCESS_STRUKTUR", &processCached) ||
        process.empty()) {
        alloc.ReleaseRegister(registerOut);
        RaiseCompileError(1);
    }
    if (!processCached) {
        code += process + " = [j31 + @IGN@2@@PROCESSSTRUKT];;\n";
        alloc.SetRegisterValue("PROCESS_STRUKTUR", process, 3);
    }
    code += registerOut + " = [" + process + " + 14];;\n";
    // The name must match the one looked up above, or later calls would load the base again.
    alloc.SetRegisterValue("CONST_TABELLE", registerOut, 3);
    alloc.ReleaseRegister(process);
    return code;
}
