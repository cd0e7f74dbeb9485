// Base of the SHARC built-in function generators: the parsed call and the
// argument parser every generator uses. A generator turns one call such as
// PEEK(ADR+4) into text that leaves the value in the caller's register.
#pragma once

#include <string>

class Cftocken_adsp {
public:
    Cftocken_adsp() = default;
    Cftocken_adsp(const std::string& keyword, int argumentCount, int processorCode, int resultType)
        : m_Keyword(keyword), m_ArgumentCount(argumentCount), m_ProcessorType(processorCode),
          m_ResultType(resultType) {}
    virtual ~Cftocken_adsp() = default;

    // Text that leaves the function's value in `destRegister` (R for integer,
    // F for float, an I register pointing at a double temporary for double).
    virtual std::string Generate(const std::string& callText, const std::string& destRegister) {
        (void)destRegister;
        return callText;
    }
    // Generate for one call of the expression compiler. A call inside its own
    // argument compiles on this same prototype (the trial compiles too), so
    // the outer call's arguments are kept across it.
    std::string GenerateCall(const std::string& callText, const std::string& destRegister);
    int GetResultType() const { return m_ResultType; }

    // Fills the arguments from the call text; returns 1 or raises error 1 or 8.
    int ParseArguments(const std::string& callText);
    // Cuts argument `number` (1..3) off `text` at `delimiter`; returns the rest.
    std::string ExtractArgument(const std::string& text, char delimiter, int number);

    std::string m_Keyword;
    int m_ArgumentCount = 0;
    int m_ProcessorType = 0;
    int m_ResultType = 3;                                              // 3 integer, 5 float, 6 double
    int m_ArgumentKind1 = 0, m_ArgumentKind2 = 0, m_ArgumentKind3 = 0; // 0 plain number, 1 otherwise
    std::string m_Argument1, m_Argument2, m_Argument3;
};
