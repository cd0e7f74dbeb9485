// The per-line road shared by every SHARC back end and the library builder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Encodes one instruction at code address `wordAddress` into six bytes (most
// significant first): branch targets, symbol addresses, split, compute field,
// condition and instruction type. Needs RegisterMnemonics_adsp before.
void AssembleInstruction_adsp(std::string_view instruction, int wordAddress, int processorCode,
                              uint8_t* word);

class CCompilerexception;
// Gives an assembler error without a position the source line of the
// instruction (g_AsmLineOrigins_adsp) and the instruction text; a line the
// compiler generated itself is called an internal error.
void PlaceAssemblerError_adsp(CCompilerexception& e, std::string_view instruction);
