// Edit > Replace: finds a text in the active source and replaces the match,
// or every match at once (one step for Undo). Modeless, so that the source
// can be edited meanwhile.
#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class COrvel2View;

class CReplaceDialog : public QDialog {
    Q_OBJECT
public:
    // `view` gives the source the dialog works on (nullptr: none).
    explicit CReplaceDialog(std::function<COrvel2View*()> view, QWidget* parent = nullptr);

    QLineEdit* FindEdit() const { return m_find; }
    QLineEdit* ReplaceEdit() const { return m_replace; }
    QCheckBox* MatchCase() const { return m_case; }
    QCheckBox* WholeWord() const { return m_word; }
    // What the last step found or did.
    QString Status() const;

    // Selects the next match (wrapping once); false when there is none.
    bool FindNext();
    // Replaces the selected match, then selects the next one.
    bool ReplaceOne();
    // Replaces every match; the number of them.
    int ReplaceAll();

signals:
    // Each search of the dialog, for Find Next to go on with.
    void searched(const QString& text, bool matchCase, bool wholeWord);

private:
    bool SelectionMatches(const COrvel2View& view) const;
    void NotFound();

    std::function<COrvel2View*()> m_view;
    QLineEdit *m_find, *m_replace;
    QCheckBox *m_case, *m_word;
    QLabel* m_status;
};
