#include "compile_error.h"

#include "build_settings.h"
#include "port.h"

[[noreturn]] void RaiseCompileError(int number) {
    throw CCompilerexception(number);
}

void NameDamagedFile(CCompilerexception& e, const std::string& path) {
    if (e.m_ErrorNumber != 103) return;
    e.m_Detail = e.m_Detail.empty() ? path : path + ": " + e.m_Detail;
}

[[noreturn]] void RaiseFileNotFound(const std::string& path) {
    CCompilerexception e(43);
    // Messages are Windows-1252 text; file names are the platform's UTF-8.
    e.m_Detail = (BuildInEnglish() ? "File: " : "Datei: ") + port::Utf8ToCp1252(path);
    throw e;
}

std::string CCompilerexception::GetMessageText() const {
    return GetMessageText(BuildInEnglish());
}

std::string CCompilerexception::GetMessageText(bool english) const {
    std::string text = CompileErrorText(m_ErrorNumber, english);
    if (text.empty()) text = (english ? "Compile error " : "Compilerfehler ") + std::to_string(m_ErrorNumber);
    if (!m_Detail.empty()) text += "\n" + m_Detail;
    return text;
}
