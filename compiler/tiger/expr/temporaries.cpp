// Temporaries of a statement line: numbered from 1 in each line, declared
// once per build as the largest line needs them.
#include "tiger/expr/expr_state.h"

#include "tiger/front/front_state.h"
#include "tiger/program.h"

#include "compile_error.h"

namespace {

// Hands out numbered symbols per data type, backed by two shared counters: how many the line uses
// and how many are already declared. A number above the declared count is entered in the variable
// map and its aligned declaration appended to `declarations`; a lower one just reuses the earlier
// symbol. ResetTemporariesInUse_tiger puts the in-use counters back to 0 and leaves the declared
// ones alone.
std::string NewTemporary(int& inUse, int& declared, const char* processPrefix, const char* libraryPrefix,
                         const char* name, std::string& declarations) {
    ++inUse;
    const bool library = g_BuildingLibrary_tiger != 0;
    const std::string key = name + std::to_string(inUse);
    const std::string symbol = (library ? libraryPrefix : processPrefix) + key;
    // After a line that used three, a line needing four declares just the fourth: numbers 1 to 3
    // return here.
    if (inUse <= declared) return symbol;
    declared = inUse;
    g_VariableMap_tiger[key] = symbol;
    declarations += symbol + ";\n";
    declarations += library ? ".V_ALLIGN(4,S);;\n" : ".V_ALLIGN(4,2);;\n";
    return symbol;
}

} // namespace

std::string NewIntTemporary_tiger(std::string& declarations) {
    return NewTemporary(g_IntTempsInUse_tiger, g_IntTempsDeclared_tiger, "@ILN@2@", "@ISN@2@", "@TempInt",
                        declarations);
}

std::string NewFloatTemporary_tiger(std::string& declarations) {
    return NewTemporary(g_FloatTempsInUse_tiger, g_FloatTempsDeclared_tiger, "@KLN@2@", "@KSN@2@",
                        "@TempFloat", declarations);
}

std::string NewFloat40Temporary_tiger(std::string& declarations) {
    return NewTemporary(g_Float40TempsInUse_tiger, g_Float40TempsDeclared_tiger, "@FLN@2@", "@FSN@2@",
                        "@TempFloat40", declarations);
}

std::string NewInt64Temporary_tiger(std::string& declarations) {
    return NewTemporary(g_Int64TempsInUse_tiger, g_Int64TempsDeclared_tiger, "@HLN@2@", "@HSN@2@",
                        "@TempInt64", declarations);
}

// Types other than 3, 5, 7 and 8 have no temporary and raise error 1.
std::string NewTemporaryOfType_tiger(int dataType, std::string& declarations) {
    switch (dataType) {
    case 3:
        return NewIntTemporary_tiger(declarations);
    case 5:
        return NewFloatTemporary_tiger(declarations);
    case 7:
        return NewFloat40Temporary_tiger(declarations);
    case 8:
        return NewInt64Temporary_tiger(declarations);
    default:
        RaiseCompileError(1);
    }
}

// Symbols handed out before this call come round again, so their values must no longer be needed.
void ResetTemporariesInUse_tiger() {
    g_IntTempsInUse_tiger = g_FloatTempsInUse_tiger = g_Float40TempsInUse_tiger = g_Int64TempsInUse_tiger = 0;
}
