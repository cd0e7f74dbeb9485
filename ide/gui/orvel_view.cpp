/*
 * Shows a source text in a plain text editor and keeps what that text loses: a line whose end
 * differs from the file's usual one carries it as a number in its block's user state. LoadText and
 * ReplaceText put a text in and then call MarkLineEnds; FileText reads the states back to rebuild
 * the file's text. The error mark is a single line number, which UpdateExtraSelections turns into
 * a coloured line. Caret and error lines count from 1, but GetCodeLine and LineEnd count from 0.
 */
#include "orvel_view.h"

#include "gui_texts.h"
#include "ide_globals.h"
#include "port.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QTextBlock>
#include <algorithm>
#include <iterator>
#include <string_view>

// One object shared by the program. A view takes changed colours and tab stops only when
// ApplyProfile runs again, though CurrentColumn reads the tab size on each call.
EditorProfile& CurrentEditorProfile() {
    static EditorProfile profile;
    return profile;
}

namespace {

// A line's own end is kept as the index of its text in the block's user
// state (the highlighter keeps none: it colours every line alone); -1, the
// state of every line typed, is the file's usual end.
constexpr std::string_view kLineEnds[] = {"\r\n", "\n", "\r"};

QFont EditorFont() {
    const QString family = QStringLiteral("Courier New");
    QFont font;
    if (QFontDatabase::families().contains(family)) {
        font = QFont(family);
    } else {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    }
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    // A font sized in pixels reports -1 points, so it is given a point size here.
    if (font.pointSize() <= 0) font.setPointSize(10);
    return font;
}

} // namespace

ProcessSettings COrvel2View::NewViewSettings() {
    ProcessSettings s;
    if (IsTigerCode(g_ProcessorCode)) s.delay = 3000;
    return s;
}

COrvel2View::COrvel2View(COrvel2Doc* document, QWidget* parent)
    : QPlainTextEdit(parent), m_document(document), m_settings(NewViewSettings()) {
    setObjectName(QStringLiteral("EditorView"));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(EditorFont());
    // Created without a document, which it gets only after ApplyProfile has set its colours, so
    // the first colouring already uses them. The view owns it as its parent.
    m_highlighter = new COrvelSyntaxHighlighter(nullptr);
    m_highlighter->setParent(this);
    ApplyProfile(CurrentEditorProfile());
    m_highlighter->setDocument(QPlainTextEdit::document());
    connect(this, &QPlainTextEdit::cursorPositionChanged, this,
            [this] { emit caretMoved(CurrentLine(), CurrentColumn()); });
    // Lines left uncoloured by a bulk load are coloured as they are shown.
    connect(this, &QPlainTextEdit::updateRequest, this, [this] { m_highlighter->HighlightVisible(this); });
}

void COrvel2View::ApplyProfile(const EditorProfile& profile) {
    QPalette p = palette();
    p.setColor(QPalette::Text,
               profile.colours.enabled ? ColorFromRgbValue(profile.colours.color[0]) : QColor(Qt::black));
    p.setColor(QPalette::Base, Qt::white);
    setPalette(p);
    // A size of zero or less falls back to 2. The distance is measured in the current font, so the
    // font must be set before this runs.
    int tab = profile.tabSize > 0 ? profile.tabSize : 2;
    setTabStopDistance(tab * QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' ')));
    m_highlighter->SetColours(profile.colours);
}

bool COrvel2View::GoToLine(int editorLine, bool markError) {
    // Blocks count from 0, editor lines from 1. A line outside the text leaves the caret and an
    // older mark as they are.
    QTextBlock b = document()->findBlockByNumber(editorLine - 1);
    if (editorLine < 1 || !b.isValid()) return false;
    QTextCursor c(b);
    setTextCursor(c);
    centerCursor();
    // A jump without markError also drops an older mark.
    m_errorLine = markError ? editorLine : -1;
    UpdateExtraSelections();
    return true;
}

void COrvel2View::ClearErrorHighlight() {
    m_errorLine = -1;
    UpdateExtraSelections();
}

void COrvel2View::UpdateExtraSelections() {
    QList<QTextEdit::ExtraSelection> list;
    if (m_errorLine > 0) {
        QTextBlock b = document()->findBlockByNumber(m_errorLine - 1);
        if (b.isValid()) {
            QTextEdit::ExtraSelection sel;
            sel.cursor = QTextCursor(b);
            sel.format.setBackground(QColor(255, 220, 220));
            sel.format.setProperty(QTextFormat::FullWidthSelection, true);
            list.push_back(sel);
        }
    }
    // Setting the whole list anew is also what removes the mark: with m_errorLine at -1 the list
    // is empty.
    setExtraSelections(list);
}

int COrvel2View::CurrentLine() const {
    return textCursor().blockNumber() + 1;
}

int COrvel2View::CurrentColumn() const {
    // Columns count tabs at the tab size, as the status bar of the original did.
    const QTextCursor c = textCursor();
    const QString text = c.block().text();
    const int tab = CurrentEditorProfile().tabSize > 0 ? CurrentEditorProfile().tabSize : 2;
    // With tab size 4 and the caret behind the tab in "ab\tc", col runs 1, 2 and then (2 / 4 + 1)
    // * 4 = 4, so the result is column 5.
    int col = 0;
    for (int i = 0; i < c.positionInBlock() && i < text.size(); ++i)
        col = text[i] == QLatin1Char('\t') ? (col / tab + 1) * tab : col + 1;
    return col + 1;
}

std::string COrvel2View::GetCodeLine(int index) const {
    QTextBlock b = document()->findBlockByNumber(index);
    if (!b.isValid()) return {};
    std::string line = port::ToUpperAscii(ToAnsi(b.text()));
    auto trim = [](std::string& s) {
        size_t a = s.find_first_not_of(" \t");
        size_t e = s.find_last_not_of(" \t");
        s = a == std::string::npos ? std::string() : s.substr(a, e - a + 1);
    };
    // Done before trimming, so only a "?" in the very first column is removed.
    if (!line.empty() && line.front() == '?') line.erase(0, 1);
    // Tabs must become blanks before the search for REM below, which accepts only a blank or a
    // colon in front of it.
    for (char& ch : line)
        if (ch == '\t') ch = ' ';
    trim(line);
    if (line.rfind("REM ", 0) == 0 || line.rfind("'", 0) == 0) return {};
    size_t cut = std::string::npos;
    // "REM " at the end of a longer word is passed over. In "A = 1 : REM NOTE" it is found at 8
    // behind a blank; the line is cut to "A = 1 : " and trimmed to "A = 1 :".
    for (size_t at = line.find("REM "); at != std::string::npos; at = line.find("REM ", at + 1)) {
        if (at > 0 && (line[at - 1] == ' ' || line[at - 1] == ':')) {
            cut = at;
            break;
        }
    }
    size_t quote = line.find('\'');
    // npos is the largest size_t, so the minimum is right even when one or both are missing.
    cut = std::min(cut, quote);
    if (cut != std::string::npos) line.resize(cut);
    trim(line);
    return line;
}

std::string COrvel2View::TextBytes() const {
    return ToAnsi(toPlainText());
}

void COrvel2View::MarkLineEnds(const std::vector<LineEnd>& ends) {
    // One walk serves all notes, so `ends` must be sorted by line; a note for an earlier line than
    // the one before it would mark the wrong block.
    QTextBlock b = document()->firstBlock();
    int number = 0;
    for (const LineEnd& e : ends) {
        for (; b.isValid() && number < e.line; ++number)
            b = b.next();
        if (!b.isValid()) break;
        const auto* kind = std::find(std::begin(kLineEnds), std::end(kLineEnds), e.end);
        // The note {1, "\n"} gives the second block the state 1, the index of "\n" in kLineEnds.
        // An end that is not in the table sets no state.
        if (kind != std::end(kLineEnds)) b.setUserState(int(kind - std::begin(kLineEnds)));
    }
}

std::string COrvel2View::FileText(const std::string& usualEnd) const {
    const QString usual = QString::fromLatin1(usualEnd.data(), qsizetype(usualEnd.size()));
    QString text;
    // One more character per block leaves room for "\r\n", which takes two.
    text.reserve(document()->characterCount() + document()->blockCount());
    // The blocks' own text: toPlainText() would turn a no-break space into a blank.
    for (QTextBlock b = document()->firstBlock(); b.isValid(); b = b.next()) {
        text += b.text();
        // The last block has no line end. A file that closed with one has an empty last block, so
        // that end is written by the block before it.
        if (!b.next().isValid()) break;
        const int own = b.userState();
        text += own >= 0 && own < int(std::size(kLineEnds)) ? QLatin1String(kLineEnds[own]) : usual;
    }
    return ToAnsi(text);
}

// Keys without text, such as the arrows, leave the mark in place.
void COrvel2View::keyPressEvent(QKeyEvent* event) {
    // Typing removes the error mark, as a new edit invalidates it.
    if (m_errorLine > 0 && !event->text().isEmpty()) ClearErrorHighlight();
    QPlainTextEdit::keyPressEvent(event);
}

void COrvel2View::LoadText(const QString& text, const std::vector<LineEnd>& ends) {
    m_highlighter->BeginBulkLoad();
    setUpdatesEnabled(false);
    // Makes new blocks and drops the Undo history, so the line ends can be marked only afterwards.
    setPlainText(text);
    MarkLineEnds(ends);
    setUpdatesEnabled(true);
    m_highlighter->EndBulkLoad();
}

void COrvel2View::ReplaceText(const QString& text, const std::vector<LineEnd>& ends) {
    m_highlighter->BeginBulkLoad();
    setUpdatesEnabled(false);
    QTextCursor all(document());
    // Removal and insertion share one edit block and so undo together; setPlainText would throw
    // the history away.
    all.beginEditBlock();
    all.select(QTextCursor::Document);
    all.insertText(text);
    all.endEditBlock();
    MarkLineEnds(ends);
    setUpdatesEnabled(true);
    m_highlighter->EndBulkLoad();
}

bool COrvel2View::SearchText(const QString& text, bool matchCase, bool wholeWord, bool up) {
    if (text.isEmpty()) return false;
    QTextDocument::FindFlags flags;
    if (matchCase) flags |= QTextDocument::FindCaseSensitively;
    if (wholeWord) flags |= QTextDocument::FindWholeWords;
    if (up) flags |= QTextDocument::FindBackward;
    if (find(text, flags)) return true;
    // Once round from the other end.
    QTextCursor saved = textCursor();
    // If the only match is the one already selected, it is found again here and counts as found.
    QTextCursor c(document());
    c.movePosition(up ? QTextCursor::End : QTextCursor::Start);
    setTextCursor(c);
    if (find(text, flags)) return true;
    // A failed search gives back the caret and the selection.
    setTextCursor(saved);
    return false;
}
