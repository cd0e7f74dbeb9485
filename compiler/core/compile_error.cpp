/*
 * Raises build errors as CCompilerexception objects and turns them into message text. For a
 * missing file, what stands at the path is recorded when the error is raised, while the wording
 * waits until GetMessageText knows the language. The enumerators and the rows of the word table
 * are matched by position, so both must change together.
 */
#include "compile_error.h"

#include "build_settings.h"
#include "port.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

[[noreturn]] void RaiseCompileError(int number) {
    throw CCompilerexception(number);
}

// Touches error 103 only. With path "a.bin" and detail "too short" the detail becomes "a.bin: too
// short"; a second call would put the path in front again.
void NameDamagedFile(CCompilerexception& e, const std::string& path) {
    if (e.m_ErrorNumber != 103) return;
    e.m_Detail = e.m_Detail.empty() ? path : path + ": " + e.m_Detail;
}

namespace {

// What stands at the path of a file that cannot be read.
enum MissingFileWhat { kNoFileKind, kLarge, kUnreadable, kFolder, kNamedPipe, kDevice, kIrregular };

int MissingFileWhatAt(const std::string& path) {
    std::error_code ec;
    switch (port::KindOfFile(path)) {
    case port::FileKind::Missing:
        return kNoFileKind;
    case port::FileKind::Regular:
        // When file_size fails it returns the largest value of its type, which would pass the
        // comparison, so ec has to be clear as well. A file both too large and unreadable is
        // reported as large.
        if (std::filesystem::file_size(path, ec) > port::kMaxSourceBytes && !ec) return kLarge;
        return ::access(path.c_str(), R_OK) != 0 ? kUnreadable : kNoFileKind;
    case port::FileKind::Folder:
        return kFolder;
    case port::FileKind::NamedPipe:
        return kNamedPipe;
    case port::FileKind::Device:
        return kDevice;
    case port::FileKind::Socket:
    case port::FileKind::Other:
        break;
    }
    return kIrregular;
}

const char* MissingFileWhatText(int what, bool english) {
    static constexpr const char* kWords[][2] = {
        {nullptr, nullptr},
        {"larger than 64 MB", "größer als 64 MB"},
        {"not readable", "nicht lesbar"},
        {"a folder", "ein Ordner"},
        {"a named pipe", "eine benannte Pipe"},
        {"a device", "ein Gerät"},
        {"not a regular file", "keine normale Datei"},
    };
    // Kind 0 and numbers outside the enum give nullptr, which makes the caller keep its text.
    return what > kNoFileKind && what <= kIrregular ? kWords[what][english ? 0 : 1] : nullptr;
}

// Messages are Windows-1252 text; file names are the platform's UTF-8.
std::string MissingFileLine(const std::string& path, bool english) {
    return (english ? "File: " : "Datei: ") + port::Utf8ToCp1252(path);
}

} // namespace

[[noreturn]] void RaiseFileNotFound(const std::string& path) {
    CCompilerexception e(43);
    e.m_MissingFile = path;
    // Something of that name that is no file a build reads: the message says what it is.
    e.m_MissingFileWhat = MissingFileWhatAt(path);
    e.m_Detail = MissingFileLine(path, BuildInEnglish());
    throw e;
}

std::string CCompilerexception::GetMessageText() const {
    return GetMessageText(BuildInEnglish());
}

std::string CCompilerexception::GetMessageText(bool english) const {
    std::string text = m_Text.empty() ? CompileErrorText(m_ErrorNumber, english) : m_Text;
    std::string detail = m_Detail;
    if (!m_MissingFile.empty()) {
        // A known kind replaces even a text set in m_Text.
        if (const char* what = MissingFileWhatText(m_MissingFileWhat, english))
            text = port::Utf8ToCp1252(std::string(english ? "The file cannot be read: it is "
                                                          : "Die Datei kann nicht gelesen werden: sie ist ") +
                                      what + ".");
        // Written anew because m_Detail holds this line in the raising build's language, which may
        // differ from the one asked for.
        detail = MissingFileLine(m_MissingFile, english);
    }
    if (text.empty()) text = (english ? "Compile error " : "Compilerfehler ") + std::to_string(m_ErrorNumber);
    if (!detail.empty()) text += "\n" + detail;
    return text;
}
