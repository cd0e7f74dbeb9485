// Syntax colouring of Orvel sources. Every line is coloured on its own (no
// construct spans lines), so a large source costs one short scan per line.
// It sets no block state: the editor keeps each line's own end there.
#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The ten colouring classes of the profile (section Color): RGB values in the
// registry's byte order (0x00BBGGRR), bold and italic flags.
struct SyntaxColours {
    int enabled = 1;
    uint32_t color[10] = {0, 0x8000, 0x80, 0x800080, 0x800000, 0, 0, 0, 0, 0};
    int bold[10] = {0, 0, 1, 1, 0, 0, 0, 0, 0, 0};
    int italic[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
};

// Colouring classes: 1 is the class of "REM" in the keyword table and 2 that
// of every other reserved word; strings and the routines of imported
// libraries take the next two.
enum SyntaxClass {
    SyntaxText = 0,
    SyntaxComment = 1,
    SyntaxKeyword = 2,
    SyntaxLibrary = 3,
    SyntaxString = 4
};

struct SyntaxSpan {
    int start = 0;
    int length = 0;
    int cls = SyntaxText;
    bool operator==(const SyntaxSpan&) const = default;
};

// Splits one line into coloured spans (text outside every span is class 0).
// Words are compared upper-cased with the reserved words; "REM" and "'"
// outside a string make the rest of the line a comment.
void ClassifyLine(QStringView line, const std::unordered_set<std::string>& reservedWords,
                  const std::unordered_set<std::string>& libraryWords, std::vector<SyntaxSpan>& out);

QColor ColorFromRgbValue(uint32_t value);

class COrvelSyntaxHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit COrvelSyntaxHighlighter(QTextDocument* document);

    // Takes the colours and colours the whole text again.
    void SetColours(const SyntaxColours& colours);
    const SyntaxColours& Colours() const { return m_colours; }

    // While a whole text is loaded the highlighter does not see it; then
    // only its first lines are coloured, the others when they come into
    // view, so that a large source opens at once.
    void BeginBulkLoad();
    void EndBulkLoad();
    // Colours the lines not yet coloured among the visible ones of the view.
    void HighlightVisible(const class QPlainTextEdit* view);
    // Colours every line not yet coloured (before printing).
    void HighlightAll();
    static bool IsPending(const QTextBlock& block);

protected:
    void highlightBlock(const QString& text) override;

private:
    void BuildFormats();

    SyntaxColours m_colours;
    QTextCharFormat m_formats[10];
    std::unordered_set<std::string> m_libraryWords;
    std::vector<SyntaxSpan> m_spans;
    bool m_bulk = false;
};
