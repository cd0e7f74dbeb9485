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

std::string Ctocken_adsp::ExtractArgument(const std::string& text, const std::string& delimiter, int index) {
    std::string argument;
    std::string rest = CutArgument(text, delimiter.empty() ? '\0' : delimiter[0], argument);
    argument = StripArgument(std::move(argument));
    if (argument.empty()) RaiseCompileError(8);
    if (index >= 1 && index <= 3) {
        m_ArgText[index - 1] = argument;
        m_ArgKind[index - 1] = ::ArgumentKind(argument);
    }
    return rest;
}
