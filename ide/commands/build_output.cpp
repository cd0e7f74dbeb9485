#include "build_output.h"

#include "ide_globals.h"
#include "port.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

const char* BuildText(const char* english, const char* german) {
    return g_LanguageEnglish ? english : german;
}

std::string FormatMessageLine(const BuildMessage& m, std::string_view defaultFile) {
    std::string out;
    out.reserve(m.text.size() + m.fileName.size() + 32);
    std::string_view file = m.fileName.empty() ? defaultFile : std::string_view(m.fileName);
    if (!file.empty()) {
        out += file;
        // Line 0 is no source line: GNU style names the file alone.
        if (m.lineNumber > 0) {
            out += ':';
            out += std::to_string(m.lineNumber);
        }
        out += ": ";
    }
    if (m.kind == BuildMessage::Error) {
        out += "error";
        if (m.errorNumber >= 0) {
            out += ' ';
            out += std::to_string(m.errorNumber);
        }
        out += ": ";
    } else if (m.kind == BuildMessage::Warning) {
        out += "warning: ";
    }
    out += m.text;
    // Without a source line (an assembly error) the line text is all that
    // says where: on its own line, indented as the error box shows it.
    if (m.lineNumber <= 0) {
        const size_t first = m.lineText.find_first_not_of(" \t\r\n");
        if (first != std::string::npos) {
            out += "\n       ";
            out += m.lineText.substr(first, m.lineText.find_last_not_of(" \t\r\n") - first + 1);
        }
    }
    return out;
}

bool ParseMessageLine(std::string_view line, std::string& file, int& lineNumber) {
    // The location ends at the first ": error" or ": warning:".
    size_t at = std::string_view::npos;
    for (size_t p = line.find(": "); p != std::string_view::npos; p = line.find(": ", p + 1)) {
        std::string_view rest = line.substr(p + 2);
        if (rest.rfind("warning: ", 0) == 0 || rest.rfind("error: ", 0) == 0 ||
            (rest.rfind("error ", 0) == 0 && rest.size() > 6 && rest[6] >= '0' && rest[6] <= '9')) {
            at = p;
            break;
        }
    }
    if (at == std::string_view::npos || at == 0) return false;
    std::string_view loc = line.substr(0, at);
    lineNumber = -1;
    size_t colon = loc.rfind(':');
    if (colon != std::string_view::npos && colon + 1 < loc.size() &&
        loc.find_first_not_of("0123456789", colon + 1) == std::string_view::npos) {
        lineNumber = port::StrToL32(loc.substr(colon + 1), 10);
        loc = loc.substr(0, colon);
    }
    file = std::string(loc);
    return !file.empty();
}

void BuildOutput::ClearOutput() {
    BeginBuild();
    m_text.clear();
}

void BuildOutput::AppendOutput(std::string_view text) {
    m_text += text;
    OnAppend(text);
}

void BuildOutput::AppendMessageCount() {
    std::string line = "\r\n ";
    line += std::to_string(ErrorCount());
    line += BuildText(" error(s), ", " Fehler, ");
    line += std::to_string(WarningCount());
    line += BuildText(" warning(s)", " Warnungen");
    AppendOutput(line);
}

bool BuildOutput::WriteMessageFiles(const std::string& base) {
    std::string errors, warnings;
    for (const BuildMessage& m : Messages()) {
        if (m.kind == BuildMessage::Info) continue;
        std::string& out = m.kind == BuildMessage::Error ? errors : warnings;
        out += port::MessageToUtf8(FormatMessageLine(m, m_defaultFile));
        out += '\n';
    }
    std::vector<std::pair<std::string, std::string>> failed; // file, reason
    auto write = [&](const std::string& file, const std::string& bytes) {
        std::error_code ec;
        std::string why;
        if (bytes.empty()) {
            // Only a file of an earlier build goes, never a folder, device or pipe of that name.
            const port::RemoveResult removed = port::RemoveOwnFile(file, &why);
            if (removed == port::RemoveResult::Kept || removed == port::RemoveResult::Failed)
                failed.emplace_back(file, why);
        } else if (!port::ReplaceFileBytes(file, bytes, &why, port::LinkMode::Replace)) {
            failed.emplace_back(file, why);
        }
    };
    write(base + ".ERR", errors);
    write(base + ".WRN", warnings);
    // Told where the build's messages go, since the file cannot hold them.
    for (const auto& [file, why] : failed)
        ReportCompileWarning(why, "", file, -1);
    return failed.empty();
}

void BuildOutput::OnMessage(const BuildMessage& m) {
    if (m.kind == BuildMessage::Info) {
        AppendOutput("\r\n " + m.text);
        return;
    }
    std::string line = FormatMessageLine(m, m_defaultFile);
    m_text += "\r\n";
    m_text += line;
    if (m_echo) {
        EndEchoLine();
        std::string utf8 = port::MessageToUtf8(line);
        std::fprintf(stderr, "%s\n", utf8.c_str());
    }
}

void BuildOutput::OnAppend(std::string_view text) {
    if (!m_echo) return;
    // The pane's "\r\n " line starts become plain lines on the terminal.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') continue;
        if (text[i] == '\n') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == ' ') ++i;
            continue;
        }
        out += text[i];
    }
    // A line the message output already ended needs no second end.
    if (!m_lineOpen && !out.empty() && out[0] == '\n') out.erase(0, 1);
    if (out.empty()) return;
    std::string utf8 = port::MessageToUtf8(out);
    std::fputs(utf8.c_str(), stdout);
    std::fflush(stdout);
    m_lineOpen = out.back() != '\n';
}

void BuildOutput::EndEchoLine() {
    if (!m_lineOpen) return;
    std::fputs("\n", stdout);
    std::fflush(stdout);
    m_lineOpen = false;
}
