#include "orvel_doc.h"

#include "build_commands.h"
#include "gui_texts.h"
#include "ide_variant.h"
#include "orvel_view.h"

#include <QTextDocument>
#include <filesystem>

namespace {

// The file's usual line end, that of its first line: "\r\n", "\n" or a lone
// "\r" (classic Mac files); "\r\n" for a file of one line.
std::string DetectLineEnd(const std::string& text) {
    const size_t at = text.find_first_of("\r\n");
    if (at == std::string::npos) return "\r\n";
    if (text[at] == '\n') return "\n";
    return at + 1 < text.size() && text[at + 1] == '\n' ? "\r\n" : "\r";
}

// The editor's text has "\n" for every line end; the lines that end
// otherwise than usual are noted, so that a save gives them their own again.
std::string ToEditorText(const std::string& bytes, const std::string& usual,
                         std::vector<COrvel2View::LineEnd>& others) {
    std::string out;
    out.reserve(bytes.size());
    int line = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            out += c;
            continue;
        }
        const bool crlf = c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
        const std::string_view end = crlf ? "\r\n" : c == '\r' ? "\r" : "\n";
        if (end != usual) others.push_back({line, std::string(end)});
        i += crlf ? 1 : 0;
        out += '\n';
        ++line;
    }
    return out;
}

std::string TitleOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

} // namespace

COrvel2Doc::COrvel2Doc() = default;

bool COrvel2Doc::IsReadOnlyFile(const std::string& path) {
    return IsReadOnlySource(path);
}

void COrvel2Doc::SetPathName(const std::string& path) {
    m_path = path;
    if (!path.empty()) m_title = TitleOf(path);
}

bool COrvel2Doc::IsModified() const {
    return m_view && m_view->document()->isModified();
}

void COrvel2Doc::SetModifiedFlag(bool modified) {
    if (m_view) m_view->document()->setModified(modified);
}

bool COrvel2Doc::OnOpenDocument(const std::string& path, std::string& error) {
    SourceDocument source;
    source.process = COrvel2View::NewViewSettings();
    source.flavor = CurrentIdeVariant().headerFlavor;
    std::string readError;
    if (!source.Load(path, readError)) {
        error = Tr("Cannot open the file ", "Die Datei kann nicht geöffnet werden: ").toStdString() + path;
        return false;
    }
    m_hadHeader = source.hadHeader;
    m_byteOrderMark = source.byteOrderMark;
    m_headerLines = source.headerLines;
    m_lineEnd = DetectLineEnd(source.text);
    m_binary = HoldsBinaryBytes(source.text);
    SetPathName(path);
    if (m_view) {
        m_view->Settings() = source.process;
        std::vector<COrvel2View::LineEnd> others;
        m_view->LoadText(FromAnsi(ToEditorText(source.text, m_lineEnd, others)), others);
        m_view->document()->setModified(false);
        m_view->moveCursor(QTextCursor::Start);
    }
    return true;
}

SourceDocument COrvel2Doc::ToSourceDocument() const {
    SourceDocument source;
    source.flavor = CurrentIdeVariant().headerFlavor;
    source.path = m_path;
    source.title = m_title;
    source.hadHeader = m_hadHeader;
    source.byteOrderMark = m_byteOrderMark;
    source.headerless = m_binary;
    source.headerLines = m_headerLines;
    source.modified = IsModified();
    if (m_view) {
        source.text = m_view->FileText(m_lineEnd);
        source.process = m_view->Settings();
        source.trace = m_view->Trace();
        source.noNops = m_view->m_noNops;
        source.localVariables = m_view->m_localVariables;
    }
    return source;
}

std::string COrvel2Doc::SerializeToBytes() const {
    return ToSourceDocument().Serialize();
}

bool COrvel2Doc::OnSaveDocument(const std::string& path, std::string& error, bool rename) {
    if (IsReadOnlyFile(path)) {
        error = Tr("The file is read-only: ", "Die Datei ist schreibgeschützt: ").toStdString() + path;
        return false;
    }
    std::string writeError;
    if (!ToSourceDocument().SaveTo(path, writeError)) {
        error = Tr("Cannot save the file ", "Die Datei kann nicht gespeichert werden: ").toStdString() + path;
        return false;
    }
    if (rename) {
        SetPathName(path);
        m_hadHeader = true;
        SetModifiedFlag(false);
    }
    return true;
}
