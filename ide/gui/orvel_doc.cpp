#include "orvel_doc.h"

#include "build_commands.h"
#include "gui_texts.h"
#include "ide_variant.h"
#include "orvel_view.h"

#include <QTextDocument>
#include <filesystem>

namespace {

// The editor keeps "\n"; the file's own line end comes back on save.
std::string DetectLineEnd(const std::string& text) {
    size_t lf = text.find('\n');
    if (lf == std::string::npos) return "\r\n";
    return lf > 0 && text[lf - 1] == '\r' ? "\r\n" : "\n";
}

std::string ToEditorText(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        out += bytes[i];
    }
    return out;
}

std::string FromEditorText(const std::string& text, const std::string& lineEnd) {
    if (lineEnd == "\n") return text;
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out += lineEnd;
        else
            out += c;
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
    m_headerLines = source.headerLines;
    m_lineEnd = DetectLineEnd(source.text);
    SetPathName(path);
    if (m_view) {
        m_view->Settings() = source.process;
        m_view->LoadText(FromAnsi(ToEditorText(source.text)));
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
    source.headerLines = m_headerLines;
    source.modified = IsModified();
    if (m_view) {
        source.text = FromEditorText(m_view->TextBytes(), m_lineEnd);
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
