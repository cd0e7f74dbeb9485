#include "builtins/builtins.h"

#include "builtins/builtin_text.h"

#include "arguments.h"
#include "compile_error.h"
#include "text_utils.h"

#include <cctype>
#include <memory>

namespace transputer {

int Cftocken::ParseArguments(const std::string& call) {
    if (call.find(m_Keyword) == std::string::npos) RaiseCompileError(1);
    const size_t open = call.find('(');
    std::string rest = open == std::string::npos ? call : call.substr(open + 1);
    if (m_Arguments == 0) return 1;
    if (m_Arguments < 0 || m_Arguments > 3) RaiseCompileError(1);
    for (int n = 1; n <= m_Arguments; ++n)
        rest = ExtractArgument(rest, n == m_Arguments ? ")" : ",", n);
    return 1;
}

std::string Cftocken::ExtractArgument(const std::string& text, const std::string& delimiter, int n) {
    std::string argument;
    const std::string rest = CutArgument(text, delimiter.empty() ? ')' : delimiter[0], argument);
    if (!argument.empty() && argument[0] == ' ') argument = TrimLeadingBlanks(std::move(argument));
    if (argument.empty()) RaiseCompileError(8);
    if (n >= 1 && n <= 3) {
        m_ArgumentFlags[n - 1] = ArgumentKind(argument);
        m_ArgumentTexts[n - 1] = std::move(argument);
    }
    return rest;
}

bool CallsBuiltin(const std::string& text) {
    for (size_t open = text.find('('); open != std::string::npos; open = text.find('(', open + 1)) {
        size_t start = open;
        while (start > 0 &&
               (std::isalnum(static_cast<unsigned char>(text[start - 1])) || text[start - 1] == '_'))
            --start;
        if (g_FunctionMap.count(text.substr(start, open - start))) return true;
    }
    return false;
}

namespace {

template <class T> std::unique_ptr<Cftocken> Make(const FunctionRow&, int processorCode) {
    return std::make_unique<T>(processorCode);
}

} // namespace

std::unordered_map<std::string, FunctionMaker> BuiltinFunctionMakers() {
    return {
        {"CRAdc", &Make<CRAdc>},
        {"CRAdcX", &Make<CRAdcX>},
        {"CRAdcY", &Make<CRAdcY>},
        {"CPook", &Make<CPook>},
        {"CGetinput", &Make<CGetinput>},
        {"CDigIn2", &Make<CDigIn2>},
        {"CReadADC", &Make<CReadADC>},
        {"CGetinputX", &Make<CGetinputX>},
        {"CGetinputY", &Make<CGetinputY>},
        {"CReadADCX", &Make<CReadADCX>},
        {"CReadADCY", &Make<CReadADCY>},
        {"CShift_Left", &Make<CShift_Left>},
        {"CShift_Right", &Make<CShift_Right>},
        {"Cnotf", &Make<Cnotf>},
        {"CRead_Timer", &Make<CRead_Timer>},
        {"CReadTimer", &Make<CReadTimer>},
        {"Csin", &Make<Csin>},
        {"Ccos", &Make<Ccos>},
        {"Cexp", &Make<Cexp>},
        {"Clog", &Make<Clog>},
        {"Csqrt", &Make<Csqrt>},
        {"Ctan", &Make<Ctan>},
        {"CCo4_Read", &Make<CCo4_Read>},
        {"CVr6_Read", &Make<CVr6_Read>},
        {"CVr6_Read_Poor", &Make<CVr6_Read_Poor>},
        {"CGetinput_register", &Make<CGetinput_register>},
        {"CGetinput_word", &Make<CGetinput_word>},
        {"CGetinput_registerX", &Make<CGetinput_registerX>},
        {"CGetinput_wordX", &Make<CGetinput_wordX>},
        {"CGetinput_registerY", &Make<CGetinput_registerY>},
        {"CGetinput_wordY", &Make<CGetinput_wordY>},
        {"CAbs", &Make<CAbs>},
        {"CShift_Left_Long", &Make<CShift_Left_Long>},
        {"CShift_Right_Long", &Make<CShift_Right_Long>},
        {"CAbsf", &Make<CAbsf>},
        {"CBufferCountf", &Make<CBufferCountf>},
        {"CBufferEmptyf", &Make<CBufferEmptyf>},
        {"CSCSI_OPENf", &Make<CSCSI_OPENf>},
        {"CSCSI_CLOSEf", &Make<CSCSI_CLOSEf>},
        {"CSCSI_INITf", &Make<CSCSI_INITf>},
        {"CDacOutf", &Make<CDacOutf>},
        {"CDacOutXf", &Make<CDacOutXf>},
        {"CDacOutYf", &Make<CDacOutYf>},
        {"CDigOutf_word", &Make<CDigOutf_word>},
        {"CDigOutf_wordX", &Make<CDigOutf_wordX>},
        {"CDigOutf_wordY", &Make<CDigOutf_wordY>},
        {"Carcsin", &Make<Carcsin>},
        {"Carccos", &Make<Carccos>},
        {"Carctan", &Make<Carctan>},
        {"CAddr", &Make<CAddr>},
        {"Clinkindbl", &Make<Clinkindbl>},
    };
}

} // namespace transputer
