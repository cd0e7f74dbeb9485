// The generator prototypes the keyword registry files: a statement
// generator per statement keyword, a built-in generator per function
// keyword. Each is made with the build's processor code.
#pragma once

#include "mibo/builtins/builtin.h"

#include <string>

class Ctocken_mibo {
public:
    Ctocken_mibo(std::string keyword, int registryValue, int expectedArguments)
        : m_Keyword(std::move(keyword)), m_RegistryValue(registryValue),
          m_ExpectedArguments(expectedArguments) {}
    virtual ~Ctocken_mibo() = default;
    // Emits the statement of the whole line (keyword included).
    virtual void Generate(std::string line) = 0;
    // Splits the line into m_ExpectedArguments arguments ("KEY a,b" or
    // "KEY(a,b)"); kind 0 marks a numeric constant. Errors 1, 8 and 11.
    void ParseArguments(const std::string& line);

    std::string m_Keyword;
    int m_RegistryValue = 0;
    int m_ExpectedArguments = 0;
    std::string m_Argument[3];
    int m_ArgumentKind[3] = {1, 1, 1};
};
