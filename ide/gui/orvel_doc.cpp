/*
 * Moves a source file between the disk and the editor view, and remembers what the editor text
 * cannot show: header flavor, header lines, byte order mark, usual line end and whether the bytes
 * were binary. OnOpenDocument fills these members from a SourceDocument and hands the view its
 * text; ToSourceDocument gathers them again for a save, for SerializeToBytes and for its other
 * callers. NoteDiskState stamps the file after a load or a renaming save, and ChangedOnDisk,
 * FileGone and UntoldDiskNews judge the disk against that stamp. The modified flag lives in the
 * view's QTextDocument.
 */
#include "orvel_doc.h"

#include "build_commands.h"
#include "gui_texts.h"
#include "ide_variant.h"
#include "orvel_view.h"
#include "port.h"

#include <QTextDocument>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace {

// The file's usual line end, that of its first line: "\r\n", "\n" or a lone
// "\r" (classic Mac files); "\r\n" for a file of one line.
std::string DetectLineEnd(const std::string& text) {
    // Only the first line end counts: "a\rb\n" gives "\r", because a "b" and no "\n" follows the
    // "\r".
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
        // The line up to its end in one piece.
        size_t stop = i;
        while (stop < bytes.size() && bytes[stop] != '\r' && bytes[stop] != '\n')
            ++stop;
        out.append(bytes, i, stop - i);
        i = stop;
        // A last line without a line end adds neither "\n" nor a note, so the text does not grow a
        // line.
        if (i == bytes.size()) break;
        const char c = bytes[i];
        const bool crlf = c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
        const std::string_view end = crlf ? "\r\n" : c == '\r' ? "\r" : "\n";
        // With the usual end "\r\n", the bytes "a\r\nb\nc" become "a\nb\nc" with the one note {1,
        // "\n"}. Notes come out in rising line order, which MarkLineEnds relies on.
        if (end != usual) others.push_back({line, std::string(end)});
        // Steps over the "\n" of a pair, which would otherwise count as a second line end.
        i += crlf ? 1 : 0;
        out += '\n';
        ++line;
    }
    return out;
}

// The file begins with an options header that names the co-processor.
bool HasCoprocessorHeader(const std::string& path) {
    std::string head;
    return port::ReadFileHead(path, 80, head) && head.starts_with(std::string(40, '*')) &&
           head.find("Mibo") != std::string::npos;
}

// Size and time say quickly that nothing changed; the contents decide otherwise.
bool StatOf(const std::string& path, std::uintmax_t& size, std::filesystem::file_time_type& time) {
    // The error_code overloads report a failure without throwing; the outputs mean something only
    // when the result is true.
    std::error_code ec;
    size = std::filesystem::file_size(path, ec);
    if (!ec) time = std::filesystem::last_write_time(path, ec);
    return !ec;
}

// std::hash promises equal values only within one run of the program, so the hash may be compared
// in memory but not kept in a file.
bool HashOf(const std::string& path, size_t& hash) {
    std::string bytes;
    if (port::ReadFile(path, bytes, port::kMaxSourceBytes) != port::FileError::None) return false;
    hash = std::hash<std::string>{}(bytes);
    return true;
}

std::string TitleOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

} // namespace

COrvel2Doc::COrvel2Doc() : m_flavor(CurrentIdeVariant().headerFlavor) {}

bool COrvel2Doc::IsReadOnlyFile(const std::string& path) {
    return IsReadOnlySource(path);
}

void COrvel2Doc::SetPathName(const std::string& path) {
    m_path = path;
    // An empty path leaves the title alone, so an untitled document keeps its name.
    if (!path.empty()) m_title = TitleOf(path);
}

bool COrvel2Doc::IsModified() const {
    return m_view && m_view->document()->isModified();
}

void COrvel2Doc::SetModifiedFlag(bool modified) {
    if (m_view) m_view->document()->setModified(modified);
}

void COrvel2Doc::NoteDiskState() {
    // Cleared first: if the file cannot be read, `known` stays false, and ChangedOnDisk and
    // FileGone then both answer false.
    m_disk = {};
    m_told = false;
    if (!m_path.empty() && StatOf(m_path, m_disk.size, m_disk.time) && HashOf(m_path, m_disk.hash))
        m_disk.known = true;
}

bool COrvel2Doc::ChangedOnDisk() {
    DiskStamp now;
    if (!m_disk.known || !StatOf(m_path, now.size, now.time)) return false;
    // The contents are read only when size or time differs, so repeated checks of an untouched
    // file stay cheap.
    if (now.size == m_disk.size && now.time == m_disk.time) return false;
    if (!HashOf(m_path, now.hash)) return false;
    // The stamp stays as it was, so the answer remains true until NoteDiskState runs or the old
    // contents return.
    if (now.hash != m_disk.hash) return true;
    m_disk.time = now.time; // touched, not changed
    return false;
}

bool COrvel2Doc::ReloadFromDisk(std::string& error) {
    // Makes OnOpenDocument take ReplaceText, which keeps the Undo history, rather than LoadText;
    // cleared after a failed load too.
    m_reloading = true;
    const bool ok = OnOpenDocument(m_path, error);
    m_reloading = false;
    return ok;
}

bool COrvel2Doc::FileGone() const {
    std::error_code ec;
    return m_disk.known && !std::filesystem::is_regular_file(m_path, ec);
}

bool COrvel2Doc::UntoldDiskNews() {
    if (FileGone()) return !(m_told && m_toldGone);
    if (!ChangedOnDisk()) return false;
    // A further change is news again: with A loaded and B told, a file that now holds C differs
    // from m_toldHash and gives true, while one still holding B gives false.
    size_t hash = 0;
    return HashOf(m_path, hash) && !(m_told && !m_toldGone && hash == m_toldHash);
}

void COrvel2Doc::NoteToldDiskState() {
    m_told = true;
    m_toldGone = FileGone();
    if (!m_toldGone) HashOf(m_path, m_toldHash);
}

bool COrvel2Doc::OnOpenDocument(const std::string& path, std::string& error) {
    SourceDocument source;
    source.process = COrvel2View::NewViewSettings();
    // A co-processor source opened here keeps its header as Zentrel wrote
    // it, so that the programs still know it for Zentrel's.
    source.flavor = HasCoprocessorHeader(path) ? HeaderFlavor::Zentrel : CurrentIdeVariant().headerFlavor;
    std::string readError;
    // Everything is read into a local object first, so a failed Load returns before any member or
    // the view is touched.
    if (!source.Load(path, readError)) {
        error = Tr("Cannot open the file ", "Die Datei kann nicht geöffnet werden: ").toStdString() + path;
        return false;
    }
    m_hadHeader = source.hadHeader;
    m_flavor = source.flavor;
    m_byteOrderMark = source.byteOrderMark;
    m_headerLines = source.headerLines;
    // Must be set before the text goes to the view, because ToEditorText notes the lines that
    // differ from it.
    m_lineEnd = DetectLineEnd(source.text);
    m_binary = HoldsBinaryBytes(source.text);
    SetPathName(path);
    if (m_view) {
        m_view->Settings() = source.process;
        std::vector<COrvel2View::LineEnd> others;
        const QString text = FromAnsi(ToEditorText(source.text, m_lineEnd, others));
        if (m_reloading) {
            m_view->ReplaceText(text, others);
        } else {
            m_view->LoadText(text, others);
            m_view->moveCursor(QTextCursor::Start);
        }
        // Putting the text in can count as an edit, so the flag is cleared after it.
        m_view->document()->setModified(false);
    }
    // Needs the path set above, as the stamp is taken from m_path.
    NoteDiskState();
    // What a killed save left beside the file goes; a copy newer than the file is told.
    if (port::RemoveStaleTemporaries(path).newerThanFile)
        ShowMessage(
            m_view,
            Tr("An unfinished copy of %1 newer than the file, left by a save that was cut off, was removed.",
               "Eine unvollständige Kopie von %1, neuer als die Datei, von einem abgebrochenen Speichern, "
               "wurde entfernt.")
                .arg(FromPath(path)),
            MessageKind::Warning);
    return true;
}

SourceDocument COrvel2Doc::ToSourceDocument() const {
    SourceDocument source;
    source.flavor = m_flavor;
    source.path = m_path;
    source.title = m_title;
    source.hadHeader = m_hadHeader;
    source.byteOrderMark = m_byteOrderMark;
    source.headerless = m_binary;
    source.headerLines = m_headerLines;
    source.modified = IsModified();
    // Without a view the text and the settings stay at the defaults of SourceDocument.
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
    const bool readOnly = IsReadOnlyFile(path);
    std::string writeError;
    // The order matters: for a read-only file the || skips SaveTo, so nothing is written.
    if (readOnly || !ToSourceDocument().SaveTo(path, writeError)) {
        // A writable file on a read-only mount is no read-only file: the reason says which.
        const bool mount = readOnly && access(path.c_str(), W_OK) != 0 && errno == EROFS;
        const std::string reason = readOnly ? WriteRefusalReason(path) : WriteFailureReason(writeError);
        error = ((readOnly && !mount
                      ? Tr("The file is read-only: %1", "Die Datei ist schreibgeschützt: %1")
                      : Tr("The file cannot be saved: %1", "Die Datei kann nicht gespeichert werden: %1"))
                     .arg(FromPath(path)) +
                 "\n" + Tr("Reason: ", "Grund: ") + FromMessage(reason) + ".\n" +
                 Tr("Save it under another name or in another folder with File > Save As.",
                    "Speichern Sie sie mit File > Save As unter einem anderen Namen oder in einem anderen "
                    "Ordner."))
                    .toStdString();
        return false;
    }
    // With `rename` false the file is a mere copy: path, modified flag and disk stamp go on
    // describing the document's own file.
    if (rename) {
        // The path goes first, because NoteDiskState stamps the file at m_path.
        SetPathName(path);
        m_hadHeader = true;
        SetModifiedFlag(false);
        NoteDiskState();
    }
    return true;
}
