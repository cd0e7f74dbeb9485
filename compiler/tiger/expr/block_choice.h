// Where an expression is computed: compute block or integer ALU, which of
// the block's two files, and the first load step that brings operands into
// registers while the file has some to spare.
#pragma once

#include "tiger/expr/token.h"

#include <string>

// While one is open, the two choices below look each operand up in the
// value cache once: the caller changes no register between them.
class BlockChoiceScope_tiger {
public:
    BlockChoiceScope_tiger();
    ~BlockChoiceScope_tiger();
    BlockChoiceScope_tiger(const BlockChoiceScope_tiger&) = delete;
    BlockChoiceScope_tiger& operator=(const BlockChoiceScope_tiger&) = delete;
};

// 8 the compute block is required, 4 the integer ALU is preferred, 2 the
// compute block is preferred, 0 no preference. Error 8 for an empty list.
int ChooseExpressionBlock_tiger(TokenList_tiger& tokens, int processorCode, int type);
// 1 the first file of the block (X or J), 0 the second (Y or K).
int ChooseRegisterFile_tiger(TokenList_tiger& tokens, int processorCode, int computeBlock, int type);
std::string PreloadOperands_tiger(TokenList_tiger& tokens, const std::string& target, int processorCode,
                                  int& dataType, int computeBlock, int firstFile);
// `invertedFile` is 0 to move into the first file, 1 into the second.
std::string MoveTokensToRegisterFile_tiger(TokenList_tiger& tokens, int computeBlock, int invertedFile,
                                           int processorCode, int type);
// The cache key of a lone operand or constant.
bool GetConstantOperandText_tiger(const TokenList_tiger& tokens, std::string& key);
// The type of a lone operand, `type` for a lone constant, else 0.
int GetSingleOperandType_tiger(const TokenList_tiger& tokens, int type);
