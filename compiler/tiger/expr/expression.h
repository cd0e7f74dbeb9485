// The expression compiler core: an expression text becomes a reduced list
// of tokens and the expression's data type. No code is made here.
#pragma once

#include "tiger/expr/token.h"

#include <string>

// Appends the tokens of `text` to `list`; `dataType` is preset by the caller
// and raised by the expression. On an error the list is left empty.
void CompileExpression_tiger(TokenList_tiger& list, const std::string& text, int processorCode,
                             int& dataType);
// The type of an expression on its own; a constant beyond 32 bits makes an
// integer expression INT64.
int GetExpressionType_tiger(const std::string& text, int processorCode);
// The same, keeping the list in `list` when CompileExpression_tiger from
// INTEGER would make that list again and do nothing else: no constant made
// the expression INT64, no call parsed its arguments, no message was raised.
// Else `list` is left empty.
int GetExpressionTypeKeepingList_tiger(TokenList_tiger& list, const std::string& text, int processorCode);
void FoldLeadingMinus_tiger(TokenList_tiger& list, int processorCode, int dataType);
void StripOuterParentheses_tiger(TokenList_tiger& list);
void NegateSubtractedConstants_tiger(TokenList_tiger& list, int processorCode, int dataType);
