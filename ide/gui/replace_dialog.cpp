/*
 * Builds the find and replace window and runs its searches on the source that m_view hands out at
 * that moment. FindNext leaves the searching to the view. ReplaceOne swaps a matching selection
 * and goes on through FindNext, while ReplaceAll walks the document with cursors of its own. The
 * text and both options are read from the widgets at each step, and the status label carries the
 * outcome.
 */
#include "replace_dialog.h"

#include "data_exchange.h"
#include "gui_texts.h"
#include "orvel_view.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

CReplaceDialog::CReplaceDialog(std::function<COrvel2View*()> view, QWidget* parent)
    : QDialog(parent), m_view(std::move(view)), m_find(new QLineEdit(this)), m_replace(new QLineEdit(this)),
      m_case(new QCheckBox(Tr("Match &case", "&Groß-/Kleinschreibung beachten"), this)),
      m_word(new QCheckBox(Tr("Match &whole word only", "Nur ganzes W&ort"), this)),
      m_status(new QLabel(this)) {
    setObjectName(QStringLiteral("ReplaceDialog"));
    setWindowTitle(Tr("Replace", "Ersetzen"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(Tr("Fi&nd what:", "&Suchen nach:"), m_find);
    form->addRow(Tr("Re&place with:", "Ersetzen &durch:"), m_replace);
    layout->addLayout(form);
    layout->addWidget(m_case);
    layout->addWidget(m_word);
    layout->addWidget(m_status);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* next = buttons->addButton(Tr("&Find Next", "&Weitersuchen"), QDialogButtonBox::ActionRole);
    QPushButton* one = buttons->addButton(Tr("&Replace", "&Ersetzen"), QDialogButtonBox::ActionRole);
    QPushButton* all = buttons->addButton(Tr("Replace &All", "&Alle ersetzen"), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    next->setDefault(true);
    layout->addWidget(buttons);
    connect(next, &QPushButton::clicked, this, &CReplaceDialog::FindNext);
    connect(one, &QPushButton::clicked, this, &CReplaceDialog::ReplaceOne);
    connect(all, &QPushButton::clicked, this, &CReplaceDialog::ReplaceAll);
    // Cancel only hides the dialog, so the texts and options are still there when it is shown
    // again.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
    GiveAccessKeys(this);
}

QString CReplaceDialog::Status() const {
    return m_status->text();
}

void CReplaceDialog::NotFound() {
    m_status->setText(Tr("Text not found: ", "Text nicht gefunden: ") + m_find->text());
}

bool CReplaceDialog::FindNext() {
    COrvel2View* v = m_view();
    // Cleared before the early return, so that a message of the step before does not outlast a
    // search that cannot run.
    m_status->clear();
    if (!v || m_find->text().isEmpty()) return false;
    // Sent before the search, so listeners get the text and options even when nothing is found.
    emit searched(m_find->text(), m_case->isChecked(), m_word->isChecked());
    if (v->SearchText(m_find->text(), m_case->isChecked(), m_word->isChecked())) return true;
    NotFound();
    return false;
}

bool CReplaceDialog::SelectionMatches(const COrvel2View& view) const {
    const QString selected = view.textCursor().selectedText();
    // The whole selection has to equal the searched text: "foo " with its blank is no match for
    // "foo".
    return !selected.isEmpty() &&
           selected.compare(m_find->text(), m_case->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive) ==
               0;
}

bool CReplaceDialog::ReplaceOne() {
    COrvel2View* v = m_view();
    if (!v || m_find->text().isEmpty()) return false;
    // A selection that is no match is found first, as Find Next would.
    if (SelectionMatches(*v)) {
        // textCursor() returns a copy. insertText replaces its selection and leaves it behind the
        // new text; without setTextCursor the view would not take over that position for the next
        // search.
        QTextCursor c = v->textCursor();
        c.insertText(m_replace->text());
        v->setTextCursor(c);
    }
    // The result tells whether a further match was found, not whether a text was replaced: it is
    // false after the last match has been replaced.
    return FindNext();
}

int CReplaceDialog::ReplaceAll() {
    COrvel2View* v = m_view();
    m_status->clear();
    if (!v || m_find->text().isEmpty()) return 0;
    emit searched(m_find->text(), m_case->isChecked(), m_word->isChecked());
    QTextDocument::FindFlags flags;
    if (m_case->isChecked()) flags |= QTextDocument::FindCaseSensitively;
    if (m_word->isChecked()) flags |= QTextDocument::FindWholeWords;
    QTextDocument* doc = v->document();
    QTextCursor step(doc);
    // The edit block belongs to the document, so the insertions made through the other cursor
    // below also fall into this one Undo step.
    step.beginEditBlock();
    int count = 0;
    // Each search goes on behind the text just put in: a replacement that
    // holds the searched text is not found again.
    for (QTextCursor at = doc->find(m_find->text(), 0, flags); !at.isNull();
         at = doc->find(m_find->text(), at, flags)) {
        // Replacing "a" by "aa" in "aba" gives "aabaa" with a count of 2. The search starts at
        // position 0 and does not wrap, so the loop ends at the end of the text.
        at.insertText(m_replace->text());
        ++count;
    }
    step.endEditBlock();
    if (count == 0)
        NotFound();
    else
        m_status->setText(Tr("%1 replaced.", "%1 ersetzt.").arg(count));
    return count;
}
