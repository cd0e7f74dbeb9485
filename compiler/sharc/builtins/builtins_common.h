// Helpers shared by the built-in function generators.
#pragma once

#include "sharc/builtins/cftocken_adsp.h"

#include <cstdint>
#include <string>

// A generator class with the frame's constructor: keyword, argument count,
// result type fixed per class.
#define TARVO_BUILTIN_CLASS(Class, keyword, arguments, resultType)                                           \
    class Class : public Cftocken_adsp {                                                                     \
    public:                                                                                                  \
        explicit Class(int processorCode) : Cftocken_adsp(keyword, arguments, processorCode, resultType) {}  \
        std::string Generate(const std::string& callText, const std::string& dest) override;                 \
    };

// Pattern of a constant text of the generated code ("0ff", "-05"): read as hex.
uint32_t ConstantBits_adsp(const std::string& constantText);
// A register name with its first letter replaced ("F5" -> "R5").
std::string WithRegisterLetter_adsp(const std::string& reg, char letter);
// True when `text` holds one of `characters`.
bool ContainsAnyOf_adsp(const std::string& text, const char* characters);
