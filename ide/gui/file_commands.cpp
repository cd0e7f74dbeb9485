// The frame's File and Edit commands beyond opening and saving a source:
// Open All Includes, the project commands, Print Setup and Replace.
#include "main_frame_window.h"

#include "build_settings.h"
#include "child_frame.h"
#include "gui_texts.h"
#include "ide_globals.h"
#include "ide_variant.h"
#include "orvel_doc.h"
#include "orvel_view.h"
#include "port.h"
#include "replace_dialog.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QTextBlock>
#include <filesystem>

namespace {

// The name an "#INCLUDE" line gives, without its quotes; empty for any other line.
std::string IncludeNameOf(const std::string& line) {
    // The upper-case copy serves only to find the keyword; the name is cut from the original line
    // at the same offset and keeps its case. For a line of two blanks and #include "Sub.inc", at
    // is 2, the rest starts at 10, and Sub.inc is returned.
    const std::string text = port::ToUpperAscii(line);
    const size_t at = text.find_first_not_of(" \t");
    if (at == std::string::npos || text.compare(at, 8, "#INCLUDE") != 0) return {};
    std::string name = line.substr(at + 8);
    // The keyword must be followed by a blank, a tab or a quote, so "#INCLUDEX" is no match.
    if (!name.empty() && name[0] != ' ' && name[0] != '\t' && name[0] != '"') return {};
    auto trim = [](std::string& s) {
        const size_t a = s.find_first_not_of(" \t");
        const size_t e = s.find_last_not_of(" \t");
        s = a == std::string::npos ? std::string() : s.substr(a, e - a + 1);
    };
    trim(name);
    // The size test keeps a single quote from counting as both opening and closing one. The trim
    // after it removes blanks that stood inside the quotes.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    trim(name);
    return name;
}

// The project dialogs' filter list.
QString ProjectFilter() {
    return QString::fromStdString(CurrentIdeVariant().title) + QStringLiteral(" Projects (*.ruv *.RUV)");
}

} // namespace

// Created on first use and then kept, so what Print Setup sets stays in force for later users of
// the printer.
QPrinter& COrvelMainFrame::Printer() {
    if (!m_printer) m_printer = std::make_unique<QPrinter>();
    return *m_printer;
}

void COrvelMainFrame::OnFilePrintSetup() {
    QPageSetupDialog dialog(&Printer(), this);
    dialog.exec();
}

// The source frame is taken once at the start, because opening the includes can make another
// window active. One base directory serves all names.
void COrvelMainFrame::OnOpenAllIncludes() {
    CChildFrame* source = ActiveFrame();
    if (!source) return;
    // Found as the compiler finds them: in the include directory, else beside the source.
    std::error_code ec;
    std::filesystem::path base = g_IncludeDirectory;
    // A source without a path gives an empty parent path; the current directory then takes its
    // place.
    if (base.empty()) base = std::filesystem::path(source->Document()->GetPathName()).parent_path();
    if (base.empty()) base = std::filesystem::current_path(ec);
    QStringList missing;
    // Reads the text in the editor, so include lines not yet saved count too.
    for (QTextBlock b = source->View()->document()->firstBlock(); b.isValid(); b = b.next()) {
        const std::string name = IncludeNameOf(ToAnsi(b.text()));
        if (name.empty()) continue;
        const auto found = port::ResolvePathNoCase(name, base);
        // With ec a file system error gives false instead of throwing, and the name joins the
        // missing ones. These are collected to show one message at the end.
        if (found && std::filesystem::is_regular_file(*found, ec))
            OpenDocumentFile(FromPath(found->string()));
        else
            missing << FromAnsi(name);
    }
    if (!missing.isEmpty())
        ShowMessage(
            this,
            Tr("Include file not found: %1", "Include-Datei nicht gefunden: %1").arg(missing.join(", ")),
            MessageKind::Warning);
}

// The dialog is created once and kept. It gets a function instead of a view, so it can ask for the
// source active at that moment.
void COrvelMainFrame::OnEditReplace() {
    if (!m_replace) {
        m_replace = new CReplaceDialog([this] { return GetActiveSourceView(); }, this);
        connect(m_replace, &CReplaceDialog::searched, this,
                [this](const QString& text, bool matchCase, bool word) {
                    // Stores the last search in the frame, from where the next opening of the
                    // dialog can take it up.
                    m_findText = text;
                    m_findCase = matchCase;
                    m_findWord = word;
                });
    }
    // A selection wins over the last search text; with neither, the field keeps what it held.
    if (COrvel2View* v = GetActiveSourceView(); v && v->textCursor().hasSelection())
        m_replace->FindEdit()->setText(v->textCursor().selectedText());
    else if (!m_findText.isEmpty())
        m_replace->FindEdit()->setText(m_findText);
    m_replace->show();
    m_replace->raise();
    m_replace->activateWindow();
}

void COrvelMainFrame::OnOpenProject() {
    const QString path =
        QFileDialog::getOpenFileName(this, Tr("Open Project", "Projekt öffnen"), {}, ProjectFilter());
    if (!path.isEmpty()) OpenProject(path);
}

// The assignment destroys the previous project, so pointers into it are invalid from here on; the
// pane is refreshed afterwards.
void COrvelMainFrame::NewProject() {
    m_project = std::make_unique<COrvel2Projekt>();
    RefreshProjectPane();
    UpdateCommandStates();
}

// Asks for a name when the project has none or askName is set, proposing the present path. Returns
// false when the dialog is cancelled or saving fails.
bool COrvelMainFrame::SaveProjectAs(bool askName) {
    QString path = m_project && !m_project->Path().empty() ? FromPath(m_project->Path()) : QString();
    if (path.isEmpty() || askName)
        path = QFileDialog::getSaveFileName(this, Tr("Save Project", "Projekt speichern"), path,
                                            ProjectFilter());
    return !path.isEmpty() && SaveProject(path);
}

// Saves the project's files that are open and modified. The first DoSave that returns false ends
// the loop: files before it stay saved, those after it are left modified.
void COrvelMainFrame::SaveProjectFiles() {
    if (!m_project) return;
    for (const std::string& path : m_project->GetFileList()) {
        CChildFrame* f = FindFrame(path);
        if (!f || !f->Document()->IsModified()) continue;
        if (!DoSave(this, *f->Document(), false)) return;
        f->UpdateCaption();
    }
}
