#include "compile_error.h"

#include "build_settings.h"

[[noreturn]] void RaiseCompileError(int number) {
    throw CCompilerexception(number);
}

void NameDamagedFile(CCompilerexception& e, const std::string& path) {
    if (e.m_ErrorNumber != 103) return;
    e.m_Detail = e.m_Detail.empty() ? path : path + ": " + e.m_Detail;
}

std::string CCompilerexception::GetMessageText() const {
    const bool english = g_LanguageEnglish != 0;
    std::string text = CompileErrorText(m_ErrorNumber, english);
    if (text.empty()) text = (english ? "Compile error " : "Compilerfehler ") + std::to_string(m_ErrorNumber);
    if (!m_Detail.empty()) text += "\n" + m_Detail;
    return text;
}
