// Simplification of an expression's token list before code is made for it:
// parentheses around single operands, constant folding, small powers and
// divisions by constants; and the checks that go with the list.
#pragma once

#include "tiger/expr/token.h"

#include <string>

// `parenthesesAllowed` 0 keeps a power after "/" as it is (a group of the
// load phase cannot take new parentheses).
void ReduceOperatorTokens_tiger(TokenList_tiger& list, int processorCode, int& dataType,
                                int parenthesesAllowed);
// Warns once per flag about "/" or "^" directly followed by a "-".
void WarnOperatorPairs_tiger(const TokenList_tiger& list, int processorCode, int& slashWarned,
                             int& caretWarned);
// Errors 11 (a "(" left open) and 39 (a ")" too many).
void CheckParentheses_tiger(const TokenList_tiger& list);
bool IsSingleOperandExpression_tiger(const TokenList_tiger& list, int processorCode);
// The text of the list's only constant or string literal of type `type`.
std::string GetSingleConstant_tiger(const TokenList_tiger& list, int processorCode, int type);
