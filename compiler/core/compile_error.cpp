#include "compile_error.h"

#include "build_settings.h"
#include "port.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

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
    const bool english = BuildInEnglish();
    e.m_Detail = (english ? "File: " : "Datei: ") + port::Utf8ToCp1252(path);
    // Something of that name that is no file a build reads: say what it is.
    const char* what = nullptr;
    std::error_code ec;
    switch (port::KindOfFile(path)) {
    case port::FileKind::Missing:
        break;
    case port::FileKind::Regular:
        if (std::filesystem::file_size(path, ec) > port::kMaxSourceBytes && !ec)
            what = english ? "larger than 64 MB" : "größer als 64 MB";
        else if (::access(path.c_str(), R_OK) != 0)
            what = english ? "not readable" : "nicht lesbar";
        break;
    case port::FileKind::Folder:
        what = english ? "a folder" : "ein Ordner";
        break;
    case port::FileKind::NamedPipe:
        what = english ? "a named pipe" : "eine benannte Pipe";
        break;
    case port::FileKind::Device:
        what = english ? "a device" : "ein Gerät";
        break;
    case port::FileKind::Socket:
    case port::FileKind::Other:
        what = english ? "not a regular file" : "keine normale Datei";
        break;
    }
    if (what)
        e.m_Text = port::Utf8ToCp1252(std::string(english ? "The file cannot be read: it is "
                                                          : "Die Datei kann nicht gelesen werden: sie ist ") +
                                      what + ".");
    throw e;
}

std::string CCompilerexception::GetMessageText() const {
    return GetMessageText(BuildInEnglish());
}

std::string CCompilerexception::GetMessageText(bool english) const {
    std::string text = m_Text.empty() ? CompileErrorText(m_ErrorNumber, english) : m_Text;
    if (text.empty()) text = (english ? "Compile error " : "Compilerfehler ") + std::to_string(m_ErrorNumber);
    if (!m_Detail.empty()) text += "\n" + m_Detail;
    return text;
}
