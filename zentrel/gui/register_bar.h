// The register window of Zentrel's left pane: the co-processor's working
// registers as the poll tick reads them. A passive display: it never talks
// to the co-processor itself.
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>

class QLabel;
class QLineEdit;
class QToolButton;

class CRegisterBar : public QWidget {
    Q_OBJECT
public:
    explicit CRegisterBar(QWidget* parent = nullptr);
    // The 14 words of the register record; words 12 and 13 are not shown.
    void ShowRegisters(const int32_t (&words)[14]);
    // The row labels and value fields together; the headings keep their state.
    void EnableFields(bool enable);
    static constexpr int GetPaneHeight() { return 228; }
    // The field of a control id (1219..1231), nullptr for another id.
    QLineEdit* Field(int controlId) const;

signals:
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::array<QLabel*, 10> m_labels{};    // " D:" .. "Timer", " 1:" .. " 4:"
    std::array<QLabel*, 3> m_headings{};   // " Indexregister", " Intern", " Extern"
    std::array<QLineEdit*, 12> m_fields{}; // in the order of kRegisterFields
    QToolButton* m_close;
};
