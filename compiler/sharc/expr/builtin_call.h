// The built-in function generator base, as far as the expression compiler
// calls it. The built-in functions themselves live with the built-ins; the
// registry g_FunctionMap is the front end's.
#pragma once

#include <string>

#include "front/front_state.h"

class Cftocken_adsp {
public:
    Cftocken_adsp() = default;
    Cftocken_adsp(const std::string& keyword, int argumentCount, int processorCode, int resultType)
        : m_Keyword(keyword), m_ArgumentCount(argumentCount), m_ProcessorCode(processorCode),
          m_ResultType(resultType) {}
    virtual ~Cftocken_adsp() = default;

    // SHARC text that leaves the function's value in `destRegister`; the call
    // text is the name, "(", the arguments and ")".
    virtual std::string Generate(const std::string& callText, const std::string& destRegister) = 0;
    int GetResultType() const { return m_ResultType; }

    std::string m_Keyword;
    int m_ArgumentCount = 0;
    int m_ProcessorCode = 0;
    int m_ResultType = 3; // 3 integer, 5 float, 6 double
};
