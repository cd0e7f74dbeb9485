// The per-line road shared by every SHARC back end and the library builder.
#pragma once

#include "text_utils.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

// Encodes one instruction at code address `wordAddress` into six bytes (most
// significant first): branch targets, symbol addresses, split, compute field,
// condition and instruction type. Needs RegisterMnemonics_adsp before.
void AssembleInstruction_adsp(std::string_view instruction, int wordAddress, int processorCode,
                              uint8_t* word);

// The words of the instructions that name no branch target, by their text,
// while the symbol addresses stay: generated code repeats its lines, and
// such a line encodes the same wherever it stands.
struct AssembledWords_adsp {
    std::unordered_map<std::string, std::array<uint8_t, 6>, TextHash, std::equal_to<>> words;
};
// The same, reading and filling `known`.
void AssembleInstruction_adsp(std::string_view instruction, int wordAddress, int processorCode, uint8_t* word,
                              AssembledWords_adsp& known);

class CCompilerexception;
// Gives an assembler error without a position the source line of the
// instruction (g_AsmLineOrigins_adsp) and the instruction text; a line the
// compiler generated itself is called an internal error.
void PlaceAssemblerError_adsp(CCompilerexception& e, std::string_view instruction);
