// The per-line road shared by every SHARC back end and the library builder.
#pragma once

#include <cstdint>
#include <string>

// Encodes one instruction at code address `wordAddress` into six bytes (most
// significant first): branch targets, symbol addresses, split, compute field,
// condition and instruction type. Needs RegisterMnemonics_adsp before.
void AssembleInstruction_adsp(const std::string& instruction, int wordAddress, int processorCode,
                              uint8_t* word);
