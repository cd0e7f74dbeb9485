// Block and file choice of an expression and the first load step.
#include "expr/block_choice.h"

#include "compile_error.h"

int ChooseExpressionBlock_tiger(TokenList_tiger&, int, int) {
    RaiseCompileError(1);
}

int ChooseRegisterFile_tiger(TokenList_tiger&, int, int, int) {
    RaiseCompileError(1);
}

std::string PreloadOperands_tiger(TokenList_tiger&, const std::string&, int, int&, int, int) {
    RaiseCompileError(1);
}

std::string MoveTokensToRegisterFile_tiger(TokenList_tiger&, int, int, int, int) {
    RaiseCompileError(1);
}

bool GetConstantOperandText_tiger(const TokenList_tiger&, std::string&) {
    RaiseCompileError(1);
}

int GetSingleOperandType_tiger(const TokenList_tiger&, int) {
    RaiseCompileError(1);
}
