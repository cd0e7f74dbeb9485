// Store targets in DATA structures and the address of a string target.
#pragma once

#include <string>

// The code that puts the start address of the string `target` into
// `addressRegister`; empty when none is needed. Errors 1, 5, 8, 10.
std::string EmitDataElementAssignment_tiger(const std::string& addressRegister, const std::string& target);
// Forgets the cached elements of `target`; always returns empty text.
std::string InvalidateArrayElements_tiger(const std::string& valueRegister, int compute, int firstFile,
                                          const std::string& target, const std::string& extra);
// The address set-up of an element of a DATA array ("D"), a DATA table
// ("T") or the next slot of a FIFO ("B"): `name` is the DATA family symbol
// with its bracket groups ("@JGD@2@DATA[3][7]"), `symbol` the structure's
// own symbol. The store goes through "[" base " + " offset "]", whose
// registers stay allocated for it. Errors 1, 16, 26.
std::string EmitDataStoreTarget_tiger(const std::string& name, const std::string& symbol, int processorCode,
                                      std::string& addressBase, std::string& addressOffset);
