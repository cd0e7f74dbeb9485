/*
 * Shows the co-processor's registers in labels and line edits at fixed pixel places. The
 * constructor creates the widgets, resizeEvent places them, ShowRegisters fills the fields and
 * EnableFields greys them out. The place and text tables are matched to the widgets by index
 * alone, and the fields also to kRegisterFields, so an entry moved in one table has to be moved in
 * its partners.
 */
#include "register_bar.h"

#include "frame_globals.h"
#include "zentrel_device.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace {

struct Place {
    int x, y, width, height;
};

// Labels in the order of m_labels, fields in the order of kRegisterFields.
constexpr std::array<const char*, 10> kLabelTexts = {
    " D:", " C:", " B:", " A:", "Pc:", "Timer", " 1:", " 2:", " 3:", " 4:"};
constexpr std::array<Place, 10> kLabelPlaces = {{{3, 15, 17, 13},
                                                 {3, 35, 17, 13},
                                                 {3, 55, 17, 13},
                                                 {3, 75, 17, 13},
                                                 {100, 15, 17, 13},
                                                 {100, 35, 30, 13},
                                                 {3, 140, 17, 13},
                                                 {3, 160, 17, 13},
                                                 {3, 180, 17, 13},
                                                 {3, 200, 17, 13}}};
constexpr std::array<const char*, 3> kHeadingTexts = {" Indexregister", " Intern", " Extern"};
constexpr std::array<Place, 3> kHeadingPlaces = {{{3, 100, 100, 13}, {3, 120, 100, 13}, {130, 120, 100, 13}}};
// Twelve fields share ten labels: the external index registers, entries 10 and 11, stand at y 140
// and 160 beside the internal ones, entries 6 and 7, and use the labels of those rows.
constexpr std::array<Place, 12> kFieldPlaces = {{{22, 15, 72, 17},
                                                 {22, 35, 72, 17},
                                                 {22, 55, 72, 17},
                                                 {22, 75, 72, 17},
                                                 {130, 15, 72, 17},
                                                 {130, 35, 72, 17},
                                                 {22, 140, 72, 17},
                                                 {22, 160, 72, 17},
                                                 {22, 180, 72, 17},
                                                 {22, 200, 72, 17},
                                                 {130, 140, 72, 17},
                                                 {130, 160, 72, 17}}};

void Move(QWidget* w, const Place& p) {
    w->setGeometry(p.x, p.y, p.width, p.height);
}

} // namespace

CRegisterBar::CRegisterBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RegisterBar"));
    setWindowTitle(QStringLiteral("Register"));
    setAutoFillBackground(true);
    // The small font of the left pane's windows, its digits small enough that
    // "-2147483648" fits a 72-pixel field.
    QFont small = font();
    // Pixels rather than points, because the field widths are pixels too and a point size would
    // grow with the screen's resolution.
    small.setPixelSize(10);
    setFont(small);
    for (size_t i = 0; i < m_labels.size(); ++i)
        m_labels[i] = new QLabel(QString::fromLatin1(kLabelTexts[i]), this);
    for (size_t i = 0; i < m_headings.size(); ++i)
        m_headings[i] = new QLabel(QString::fromLatin1(kHeadingTexts[i]), this);
    for (size_t i = 0; i < m_fields.size(); ++i) {
        m_fields[i] = new QLineEdit(this);
        // The name carries the control id, so the D register's field is "Register1219".
        m_fields[i]->setObjectName(QStringLiteral("Register%1").arg(kRegisterFields[i].controlId));
        m_fields[i]->setAlignment(Qt::AlignRight);
        m_fields[i]->setTextMargins(0, 0, 0, 0);
    }
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("RegisterWindowClose"));
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setAutoRaise(true);
    // The button only triggers closeRequested; nothing here hides or deletes the bar.
    connect(m_close, &QToolButton::clicked, this, &CRegisterBar::closeRequested);
    setFixedHeight(GetPaneHeight());
    // The right-hand fields end at 130 + 72 = 202 pixels, so this width keeps them whole.
    setMinimumWidth(205);
    // A bar opened while the cyclic update is off starts greyed out; later changes come through
    // EnableFields.
    EnableFields(g_CyclicUpdate != 0);
}

// The parameter is a reference to an array of exactly 14 words, so a plain pointer does not
// convert to it. Text i belongs to field i: the first comes from word 5, the D register.
void CRegisterBar::ShowRegisters(const int32_t (&words)[14]) {
    const auto texts = RegisterFieldTexts(words);
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->setText(QString::fromLatin1(texts[i]));
}

// The headings and the close button are left out, so the bar can still be closed while its fields
// are disabled.
void CRegisterBar::EnableFields(bool enable) {
    for (QLabel* l : m_labels)
        l->setEnabled(enable);
    for (QLineEdit* f : m_fields)
        f->setEnabled(enable);
}

// The ids have a gap: 1230 finds the field at index 10, but 1229 is not in the table and gives
// null, which the caller has to expect.
QLineEdit* CRegisterBar::Field(int controlId) const {
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (kRegisterFields[i].controlId == controlId) return m_fields[i];
    return nullptr;
}

void CRegisterBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Fixed places, whatever the size.
    for (size_t i = 0; i < m_labels.size(); ++i)
        Move(m_labels[i], kLabelPlaces[i]);
    for (size_t i = 0; i < m_headings.size(); ++i)
        Move(m_headings[i], kHeadingPlaces[i]);
    for (size_t i = 0; i < m_fields.size(); ++i)
        Move(m_fields[i], kFieldPlaces[i]);
    // The one widget that follows the width: at 205 pixels it starts at 192 and ends at 203, two
    // pixels from the edge.
    m_close->setGeometry(width() - 13, 2, 11, 11);
}
