// The output pane: the message lines of the last build. A message line has the
// form of the build output ("FILE:LINE: error N: TEXT"); a double click on
// one opens its source line.
#pragma once

#include <QPlainTextEdit>

class COutputPane : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit COutputPane(QWidget* parent = nullptr);

    void AppendOutput(const QString& text); // may hold several lines
    void ClearOutput();
    // Selects the first message line and activates it; false when none.
    bool GoToFirstMessage();
    // Selects and activates the message line with this block number.
    bool ActivateLine(int blockNumber);
    int SelectedLine() const { return m_selectedLine; }

signals:
    // A message line was activated (double click or GoToFirstMessage). The
    // file name is the message's bytes.
    void messageActivated(const QByteArray& file, int line);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void MarkLine(int blockNumber);
    int m_selectedLine = -1;
};
