#include "sharc/stmt/ctocken.h"

#include "arguments.h"
#include "compile_error.h"

int Ctocken_adsp::ParseArguments(std::string line) {
    const std::vector<std::string> arguments =
        SplitStatementArguments(std::move(line), m_Keyword, m_ArgCount);
    for (size_t i = 0; i < arguments.size(); ++i) {
        m_ArgText[i] = arguments[i];
        m_ArgKind[i] = ::ArgumentKind(arguments[i]);
    }
    return 1;
}
