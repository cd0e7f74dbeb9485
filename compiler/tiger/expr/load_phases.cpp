// The load phases of an expression's token list.
#include "expr/load_phases.h"

#include "compile_error.h"

void EmitFunctionCallTokens_tiger(std::string&, TokenList_tiger&, const std::string&, int, int&, int, int) {
    RaiseCompileError(1);
}

void EmitParenthesisedGroups_tiger(std::string&, TokenList_tiger&, const std::string&, int, int&, int, int) {
    RaiseCompileError(1);
}

void EmitTokenListCode_tiger(std::string&, TokenList_tiger&, const std::string&, int, int&, int, int) {
    RaiseCompileError(1);
}

std::string EmitLoadPhases_tiger(TokenList_tiger&, const std::string&, int, int&, int, int) {
    RaiseCompileError(1);
}
