// The element, string and constant-table code the expression and store
// code calls: built beside it, declared here until its own headers exist.
#pragma once

#include "expr/token.h"

#include <string>

// The code of a STRING concatenation into the string whose address is in
// `target` (the operands alternate with "+").
void EmitStringConcatenation_tiger(std::string& result, TokenList_tiger& tokens, const std::string& target,
                                   int processorCode, int computeBlock, int firstFile);
// A string literal entered into the constant table: the definition lines;
// the entry's symbol goes to `symbol`.
std::string EmitConstTableDefinition_tiger(std::string text, std::string& symbol);
// A register of an integer ALU file holding the constant table's address
// (the caller releases it) and that file; the load code.
std::string EmitConstTableElementLoad_tiger(std::string& registerText, int& firstFile);
// The start address of the STRING target put into `addressRegister`.
std::string EmitDataElementAssignment_tiger(std::string addressRegister, std::string target);
// The cached elements of `target` forgotten; no code.
std::string InvalidateArrayElements_tiger(std::string valueRegister, int compute, int firstFile,
                                          std::string target, std::string extra);
// The address set-up of an element of a DATA array ("D"), a DATA table
// ("T") or the next slot of a FIFO ("B"): `name` is the DATA family symbol
// with its bracket groups ("@JGD@2@DATA[3][7]"), `symbol` the structure's
// own symbol.
std::string EmitDataStructureStore_tiger(const std::string& name, const std::string& symbol,
                                         std::string& addressBase, std::string& addressOffset,
                                         int processorCode);
