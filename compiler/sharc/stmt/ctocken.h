// Base of every SHARC statement generator: one prototype object per keyword
// and build; Generate turns one statement line into SHARC assembly text.
#pragma once

#include <string>

class Ctocken_adsp {
public:
    Ctocken_adsp() = default;
    Ctocken_adsp(int processorType, std::string keyword, int argCount)
        : m_Keyword(std::move(keyword)), m_ProcessorType(processorType), m_ArgCount(argCount) {}
    virtual ~Ctocken_adsp() = default;

    // The statement line in (keyword first, as the front end normalised it),
    // the assembly text out: zero or more lines, each ended by "\n". Faults
    // leave through RaiseCompileError. The base returns the line unchanged.
    virtual std::string Generate(std::string line) { return line; }

    // Fills the argument texts and kinds of the expected count from the line
    // (the core's statement splitter cuts and strips each argument);
    // returns 1 or raises 11 (no parenthesis nor blank behind the keyword),
    // 1 (keyword missing, count above 3) or 8 (argument missing or empty).
    int ParseArguments(std::string line);

    const std::string& Keyword() const { return m_Keyword; }
    int ProcessorType() const { return m_ProcessorType; }
    int ExpectedArgumentCount() const { return m_ArgCount; }
    // Argument i (1..3) of the last parse; its kind is 0 for a numeric constant.
    const std::string& Argument(int i) const { return m_ArgText[i - 1]; }
    int ArgumentKind(int i) const { return m_ArgKind[i - 1]; }

protected:
    std::string m_Keyword;
    int m_ProcessorType = 0;
    int m_ArgCount = 0;
    int m_ArgKind[3] = {0, 0, 0};
    std::string m_ArgText[3];
};
