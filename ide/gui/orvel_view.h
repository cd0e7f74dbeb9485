// The editor view of a source window: the text without its options header,
// the process settings the header carries, and what a build leaves for the
// view (error line, message counts, build path).
#pragma once

#include "compiler_registry.h"
#include "syntax_highlighter.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class COrvel2Doc;
class CTraceWindow;

// Profile values of the editor: colours, tab size, fonts.
struct EditorProfile {
    SyntaxColours colours;
    int tabSize = 2;
};
// The editor settings of this program; read at start-up, changed by Settings.
EditorProfile& CurrentEditorProfile();

class COrvel2View : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit COrvel2View(COrvel2Doc* document, QWidget* parent = nullptr);

    COrvel2Doc* GetDocument() const { return m_document; }
    COrvelSyntaxHighlighter* Highlighter() const { return m_highlighter; }

    // Process settings of the source (from its options header).
    ProcessSettings& Settings() { return m_settings; }
    const ProcessSettings& Settings() const { return m_settings; }
    TraceSettings& Trace() { return m_trace; }
    int m_noNops = 0;     // toggled by "No Nops"
    int m_errorCount = 0; // of the last build
    int m_warningCount = 0;
    std::string m_buildPath; // document path of the last build

    // Local-variable data of the last compile, for the local-variable bar:
    // the symbol map ("@ILN@LD" / "@KLN@LD" + name -> word offset in hex),
    // whether the last compile produced it, the words of the local area and
    // the bar's three arrays (element 1 is used).
    int m_localVariables = 0; // the view's local-variables option
    std::map<std::string, std::string> m_symbolMap;
    bool m_localVariablesValid = false;
    int m_localAreaWords = 0;
    std::vector<std::string> m_localNames, m_localTypes;
    std::vector<int32_t> m_localOffsets;
    // Compile symbol tables for the trace annotation: source variable ->
    // stored symbol, and the #DEFINE names with their replacement texts.
    std::map<std::string, std::string> m_variableSymbols;
    std::vector<std::string> m_defineNames, m_defineValues;
    QPointer<CTraceWindow> m_traceWindow; // the view's trace window while it is open

    // Defaults of a new view (delay 3000 for the TigerSHARC).
    static ProcessSettings NewViewSettings();

    // Applies the profile: colours, tab size, font.
    void ApplyProfile(const EditorProfile& profile);

    // Puts the caret on the 1-based editor line and marks the line as the
    // error line; false when the text has fewer lines.
    bool GoToLine(int editorLine, bool markError = true);
    int MarkedErrorLine() const { return m_errorLine; }
    void ClearErrorHighlight();

    // 1-based line and column of the caret.
    int CurrentLine() const;
    int CurrentColumn() const;

    // The code of an editor line (0-based): upper-cased, a leading "?"
    // removed, tabs as blanks, trimmed; empty for a comment line; cut before a
    // later comment.
    std::string GetCodeLine(int index) const;

    // A line (0-based) that ended in its file otherwise than the file's usual way.
    struct LineEnd {
        int line;
        std::string end;
    };
    // Replaces the whole text (a loaded file) and notes the lines' own ends;
    // colours what is shown first.
    void LoadText(const QString& text, const std::vector<LineEnd>& ends = {});
    // The file's text read anew: one Undo step brings back what the window held.
    void ReplaceText(const QString& text, const std::vector<LineEnd>& ends = {});

    // Searches from the selection (forward, or backward when `up`), wrapping
    // to the other end once; selects the match. False when there is none.
    bool SearchText(const QString& text, bool matchCase, bool wholeWord, bool up = false);

    // Whole text as Windows-1252 bytes with "\n" line ends.
    std::string TextBytes() const;
    // The text as its file holds it (Windows-1252 bytes): each line with the
    // end it had, lines without one with `usualEnd`.
    std::string FileText(const std::string& usualEnd) const;

    // Refreshes the main dialog bar and the status panes from the settings
    // (after a dialog changed them).
    void UpdateProcessBar() { emit processSettingsChanged(); }

signals:
    void caretMoved(int line, int column);
    void processSettingsChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateExtraSelections();
    void MarkLineEnds(const std::vector<LineEnd>& ends);

    COrvel2Doc* m_document;
    COrvelSyntaxHighlighter* m_highlighter;
    ProcessSettings m_settings;
    TraceSettings m_trace;
    int m_errorLine = -1; // 1-based, -1 when none
};
