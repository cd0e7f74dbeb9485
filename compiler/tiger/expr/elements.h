// The address of an array, DATA structure or DATA table element (or of the
// whole object) in an integer register.
#pragma once

#include <string>

// Writes the code that leaves the address of `reference` (a source name with
// an optional index part) in `targetRegister`, which the caller owns. The four
// results may be null: element (1 a single element), constant (1 when the
// address is base plus a compile-time offset), quad position (the element's
// word offset modulo 4, valid with constant 1), external (1 for external
// memory). Errors 1, 8, 10, 13, 16.
std::string EmitArrayElementAddress_tiger(const std::string& reference, const std::string& targetRegister,
                                          int processorCode, int* elementFlag, int* constantFlag,
                                          int* quadPosition, int* externalFlag);
