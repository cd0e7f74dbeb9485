/*
 * Breaks the text of a built-in call into arguments and stores each one with its kind in the
 * generator object, where the Generate overrides read them. Both parsers overwrite these members,
 * so GenerateCall wraps Generate and puts the earlier values back afterwards.
 */
#include "sharc/builtins/cftocken_adsp.h"

#include "arguments.h"
#include "compile_error.h"
#include "text_utils.h"

std::string Cftocken_adsp::GenerateCall(const std::string& callText, const std::string& destRegister) {
    // Restored by copy, so each member keeps its buffer for the frames that read it.
    struct Kept {
        Cftocken_adsp& f;
        std::string a1 = f.m_Argument1, a2 = f.m_Argument2, a3 = f.m_Argument3;
        int k1 = f.m_ArgumentKind1, k2 = f.m_ArgumentKind2, k3 = f.m_ArgumentKind3;
        // Runs on each way out of Generate, an exception included. In PEEK(PEEK(4)+1) the inner
        // call sets m_Argument1 to "4"; the outer one finds "PEEK(4)+1" there again.
        ~Kept() {
            f.m_Argument1 = a1, f.m_Argument2 = a2, f.m_Argument3 = a3;
            f.m_ArgumentKind1 = k1, f.m_ArgumentKind2 = k2, f.m_ArgumentKind3 = k3;
        }
    } kept{*this};
    return Generate(callText, destRegister);
}

int Cftocken_adsp::ParseArguments(const std::string& callText) {
    const std::vector<std::string> arguments = SplitCallArguments(callText, m_Keyword, m_ArgumentCount);
    std::string* texts[] = {&m_Argument1, &m_Argument2, &m_Argument3};
    int* kinds[] = {&m_ArgumentKind1, &m_ArgumentKind2, &m_ArgumentKind3};
    // Only slots that receive an argument are written; the others keep their earlier contents.
    for (size_t i = 0; i < arguments.size(); ++i) {
        *texts[i] = arguments[i];
        *kinds[i] = ArgumentKind(arguments[i]);
    }
    return 1;
}

std::string Cftocken_adsp::ExtractArgument(const std::string& text, char delimiter, int number) {
    std::string argument;
    std::string rest = CutArgument(text, delimiter, argument);
    // Blanks go before the empty test, so an argument made of blanks alone also raises error 8.
    if (!argument.empty() && argument[0] == ' ') argument = TrimLeadingBlanks(std::move(argument));
    if (argument.empty()) RaiseCompileError(8);
    const int kind = ArgumentKind(argument);
    switch (number) {
    case 1:
        m_Argument1 = argument, m_ArgumentKind1 = kind;
        break;
    case 2:
        m_Argument2 = argument, m_ArgumentKind2 = kind;
        break;
    case 3:
        m_Argument3 = argument, m_ArgumentKind3 = kind;
        break;
    default:
        break;
    }
    return rest;
}
