// The transputer expression compiler: built-in calls and parenthesised
// groups into temporaries, then the reduction of the flat token list.
#pragma once

#include "transputer/expr/ausdruck.h"

#include <list>
#include <memory>
#include <string>

namespace transputer {

using TokenList = std::list<std::unique_ptr<CAusdruck>>;

// Set while an expression is compiled only for its type: it warns nothing.
extern bool g_TrialCompile;

// *type: in the wanted type (3, 4, 5), out the type compiled in. The LONG
// result goes to high/low (both may be null when the result is not LONG).
std::string CompileExpression(std::string text, int processorCode, int* type, const std::string* high,
                              const std::string* low);
// The value on the evaluation stack (a LONG value's low word).
std::string CompileIntegerExpression(const std::string& text, int processorCode);
// The same for an INTEGER argument: a LONG value is refused with error 30.
std::string CompileIntegerArgument(const std::string& text, int processorCode);
// The value in ILN@MATEMP1 (high) and ILN@MATEMP2 (low).
std::string CompileLongExpression(const std::string& text, int processorCode);
// The value on the floating-point stack.
std::string CompileFloatExpression(const std::string& text, int processorCode);

// Error 8 when two operands stand with only blanks between them ("B C").
void RefuseAdjacentOperands(const std::string& text);

// Appends the code of `tokens` (no parentheses) to `code` and returns it.
std::string ReduceExpressionTokens(TokenList& tokens, std::string code, int processorCode, int* type,
                                   const std::string& high, const std::string& low);

} // namespace transputer
