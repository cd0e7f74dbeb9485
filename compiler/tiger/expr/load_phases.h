// The load phases of an expression's token list: built-in calls, then the
// parenthesised groups innermost first, then the flat list into the target.
// Each phase fills `result` with its code; the list is rewritten in place.
#pragma once

#include "tiger/expr/token.h"

#include <string>

void EmitFunctionCallTokens_tiger(std::string& result, TokenList_tiger& tokens, const std::string& target,
                                  int processorCode, int& dataType, int computeBlock, int firstFile);
void EmitParenthesisedGroups_tiger(std::string& result, TokenList_tiger& tokens, const std::string& target,
                                   int processorCode, int& dataType, int computeBlock, int firstFile);
void EmitTokenListCode_tiger(std::string& result, TokenList_tiger& tokens, const std::string& target,
                             int processorCode, int& dataType, int computeBlock, int firstFile);
// The three phases one after the other; their code joined.
std::string EmitLoadPhases_tiger(TokenList_tiger& tokens, const std::string& target, int processorCode,
                                 int& dataType, int computeBlock, int firstFile);
// Empties a token list (the tokens go with it, and their registers).
void FreeTokenList_tiger(TokenList_tiger& list);
