#include "syntax_highlighter.h"

#include "ide_globals.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace {
// Marks a line the highlighter has coloured; a bulk load leaves the lines
// unmarked, which costs nothing a line. User data, unlike the block state,
// does not make the highlighter go on to the next line.
struct ColouredMark : QTextBlockUserData {};
// Lines coloured at once on a bulk load: more than any window shows.
constexpr int kBulkLines = 300;
} // namespace

namespace {

bool IsWordStart(char16_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '#';
}

bool IsWordChar(char16_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

void Push(std::vector<SyntaxSpan>& out, int start, int length, int cls) {
    if (length <= 0) return;
    if (!out.empty() && out.back().cls == cls && out.back().start + out.back().length == start) {
        out.back().length += length;
        return;
    }
    out.push_back({start, length, cls});
}

} // namespace

void ClassifyLine(QStringView line, const std::unordered_set<std::string>& reservedWords,
                  const std::unordered_set<std::string>& libraryWords, std::vector<SyntaxSpan>& out) {
    out.clear();
    const int n = static_cast<int>(line.size());
    std::string word;
    word.reserve(32);
    int i = 0;
    while (i < n) {
        char16_t c = line[i].unicode();
        if (c == '\'') {
            Push(out, i, n - i, SyntaxComment);
            return;
        }
        if (c == '"') {
            int j = i + 1;
            while (j < n && line[j].unicode() != '"')
                ++j;
            if (j < n) ++j; // the closing quote belongs to the string
            Push(out, i, j - i, SyntaxString);
            i = j;
            continue;
        }
        if (IsWordStart(c)) {
            int j = i + 1;
            while (j < n && IsWordChar(line[j].unicode()))
                ++j;
            word.clear();
            for (int k = i; k < j; ++k) {
                char16_t w = line[k].unicode();
                word.push_back(static_cast<char>(w >= 'a' && w <= 'z' ? w - 32 : w));
            }
            if (word == "REM") {
                Push(out, i, n - i, SyntaxComment);
                return;
            }
            if (reservedWords.count(word))
                Push(out, i, j - i, SyntaxKeyword);
            else if (!libraryWords.empty() && libraryWords.count(word))
                Push(out, i, j - i, SyntaxLibrary);
            i = j;
            continue;
        }
        if (c >= '0' && c <= '9') {
            // Skip a whole number so that "1E5" or "0FFh" never reads as a word.
            while (i < n && IsWordChar(line[i].unicode()))
                ++i;
            continue;
        }
        ++i;
    }
}

QColor ColorFromRgbValue(uint32_t value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

COrvelSyntaxHighlighter::COrvelSyntaxHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    m_spans.reserve(32);
    BuildFormats();
}

void COrvelSyntaxHighlighter::BuildFormats() {
    for (int k = 0; k < 10; ++k) {
        QTextCharFormat f;
        f.setForeground(ColorFromRgbValue(m_colours.color[k]));
        f.setFontWeight(m_colours.bold[k] ? QFont::Bold : QFont::Normal);
        f.setFontItalic(m_colours.italic[k] != 0);
        m_formats[k] = f;
    }
}

void COrvelSyntaxHighlighter::SetColours(const SyntaxColours& colours) {
    m_colours = colours;
    BuildFormats();
    rehighlight();
}

// QSyntaxHighlighter's own slot would otherwise take every line of a loaded
// text, each with a copy of its text and a new layout, to mark it.
void COrvelSyntaxHighlighter::BeginBulkLoad() {
    m_bulk = true;
    if (document())
        disconnect(document(), SIGNAL(contentsChange(int, int, int)), this,
                   SLOT(_q_reformatBlocks(int, int, int)));
}

void COrvelSyntaxHighlighter::EndBulkLoad() {
    if (!document()) {
        m_bulk = false;
        return;
    }
    connect(document(), SIGNAL(contentsChange(int, int, int)), this, SLOT(_q_reformatBlocks(int, int, int)),
            Qt::UniqueConnection);
    QTextBlock b = document()->firstBlock();
    for (int i = 0; b.isValid() && i < kBulkLines; b = b.next(), ++i)
        rehighlightBlock(b);
    m_bulk = false;
}

bool COrvelSyntaxHighlighter::IsPending(const QTextBlock& block) {
    return dynamic_cast<ColouredMark*>(block.userData()) == nullptr;
}

void COrvelSyntaxHighlighter::HighlightVisible(const QPlainTextEdit* view) {
    // Mid-load a line coloured would make the editor lay out the whole text again.
    if (m_bulk || !view || view->document() != document()) return;
    const int lines = view->viewport()->height() / std::max(1, view->fontMetrics().lineSpacing()) + 2;
    QTextBlock b = view->cursorForPosition(QPoint(0, 0)).block();
    for (int i = 0; b.isValid() && i < lines; b = b.next(), ++i)
        if (IsPending(b)) rehighlightBlock(b);
}

void COrvelSyntaxHighlighter::HighlightAll() {
    if (!document()) return;
    for (QTextBlock b = document()->firstBlock(); b.isValid(); b = b.next())
        if (IsPending(b)) rehighlightBlock(b);
}

void COrvelSyntaxHighlighter::highlightBlock(const QString& text) {
    if (!currentBlockUserData()) setCurrentBlockUserData(new ColouredMark);
    if (!m_colours.enabled) return;
    ClassifyLine(text, g_ReservedWords, m_libraryWords, m_spans);
    for (const auto& s : m_spans)
        setFormat(s.start, s.length, m_formats[s.cls]);
}
