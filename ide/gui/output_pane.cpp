/*
 * Shows build output and turns a message line into a request to open its source. GoToFirstMessage
 * and a double click both lead to ActivateLine, which parses the line, marks it and emits
 * messageActivated.
 */
#include "output_pane.h"

#include "build_output.h"
#include "gui_texts.h"

#include <QMouseEvent>
#include <QTextBlock>

COutputPane::COutputPane(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setUndoRedoEnabled(false);
    setObjectName(QStringLiteral("OutputPane"));
}

void COutputPane::AppendOutput(const QString& text) {
    // appendPlainText adds a paragraph; "\r\n" in the build texts are line ends.
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // insertPlainText writes at the caret, which a click may have moved, so the caret goes to the
    // end first. No break is added between calls: "ab" and then "c" give the line "abc".
    moveCursor(QTextCursor::End);
    insertPlainText(t);
    moveCursor(QTextCursor::End);
}

void COutputPane::ClearOutput() {
    clear();
    setExtraSelections({});
    m_selectedLine = -1;
}

bool COutputPane::GoToFirstMessage() {
    std::string file;
    int line = -1;
    for (QTextBlock b = document()->firstBlock(); b.isValid(); b = b.next()) {
        // The parsed values serve only as a test here; ActivateLine parses the line again.
        if (ParseMessageLine(ToAnsi(b.text()), file, line)) return ActivateLine(b.blockNumber());
    }
    return false;
}

bool COutputPane::ActivateLine(int blockNumber) {
    QTextBlock b = document()->findBlockByNumber(blockNumber);
    if (!b.isValid()) return false;
    std::string file;
    int line = -1;
    if (!ParseMessageLine(ToAnsi(b.text()), file, line)) return false;
    // Marked before the signal, so receivers already see the new SelectedLine.
    MarkLine(blockNumber);
    emit messageActivated(QByteArray::fromStdString(file), line);
    return true;
}

void COutputPane::MarkLine(int blockNumber) {
    m_selectedLine = blockNumber;
    QTextBlock b = document()->findBlockByNumber(blockNumber);
    QTextEdit::ExtraSelection sel;
    sel.cursor = QTextCursor(b);
    sel.format.setBackground(palette().highlight());
    sel.format.setForeground(palette().highlightedText());
    sel.format.setProperty(QTextFormat::FullWidthSelection, true);
    setExtraSelections({sel});
    QTextCursor c(b);
    setTextCursor(c);
    ensureCursorVisible();
}

void COutputPane::mouseDoubleClickEvent(QMouseEvent* event) {
    QTextCursor c = cursorForPosition(event->position().toPoint());
    // Other lines keep the editor's usual double click, which selects a word.
    if (!ActivateLine(c.blockNumber())) QPlainTextEdit::mouseDoubleClickEvent(event);
}
