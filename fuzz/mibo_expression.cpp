// One Mibo expression text through the expression driver: its depth, its
// code and, when it holds a relation, the condition compiler, over a fixed
// variable map, the built-in functions and two string literals. Byte 0 chooses the OPT_LEVEL (0 to 2) and the
// jump sense; the rest is the text up to the first line end. A compile error is the clear answer to a bad
// text.
#include "mibo/builtins/builtins_state.h"
#include "mibo/emit/emit_state.h"
#include "mibo/expr/expression.h"
#include "mibo/front/front_state.h"
#include "mibo/state.h"

#include "compile_error.h"
#include "diagnostics.h"
#include "string_literals.h"

#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    text = text.substr(0, text.find_first_of("\r\n"));

    ResetCompilerState_mibo();
    LineArray_mibo out;
    g_InstructionStack =
        std::make_unique<CAnweisungStack_mibo>(CAnweisungStack_mibo::SearchDepthForLevel(choice % 3));
    g_InstructionStack->SetOutput(&out);
    g_CurrentProcessDigit = 1;
    for (const char* name : {"A", "B", "C", "D", "E", "I", "J", "X", "Y"})
        g_VariableMap_mibo[name] = std::string("@IGN@2@") + name;
    g_VariableMap_mibo["TABLE"] = "@IGA@2@TABLE";
    g_VariableMap_mibo["LOCAL"] = "@ISN@2@LOCAL";
    g_VariableMap_mibo["FIFO"] = "@IGB@2@FIFO";
    g_VariableMap_mibo["EXT"] = "@IGA@E@EXT";
    g_VariableMap_mibo["FT"] = "@FGA@2@FT";
    g_VariableMap_mibo["P"] = "@IRN@2@P";
    g_VariableMap_mibo["DATA"] = "@JGD@2@DATA";
    g_VariableMap_mibo["DATA[3]"] = "@IGD@2@DATA3";
    // The warnings of one input go with it.
    CDiagnostics frame;
    SetMainFrame(&frame);
    RegisterBuiltinFunctions_mibo(0x9001);
    g_StringLiteralTable = {"A", "AB"};
    try {
        if (text.find_first_of("=<>\xA7$#") != std::string::npos) {
            int constant = 0, always = 0;
            CompileCondition_mibo(text, 0x9001, (choice >> 2) & 1, "L", &constant, &always);
        } else {
            ExpressionStackDepth_mibo(text, 0x9001);
            CompileIntegerExpression_mibo(text, 0x9001);
            EmitStoreToVariable_mibo(text, 0x9001, 3, (choice >> 3) & 1);
        }
        g_InstructionStack->FlushInstructions();
    } catch (const CCompilerexception&) {
    }
    ResetCompilerState_mibo();
    g_StringLiteralTable.clear();
    SetMainFrame(nullptr);
    return 0;
}
