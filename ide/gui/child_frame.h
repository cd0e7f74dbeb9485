// The MDI child frame of a source window: the editor view over a small status
// bar with the process's event source and delay.
#pragma once

#include <QMdiSubWindow>
#include <memory>

class COrvel2Doc;
class COrvel2View;
class QLabel;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    // Takes ownership of the document.
    explicit CChildFrame(std::unique_ptr<COrvel2Doc> document, QWidget* parent = nullptr);
    ~CChildFrame() override;

    COrvel2Doc* Document() const { return m_document.get(); }
    COrvel2View* View() const { return m_view; }

    // Caption from the document's title and modified mark.
    void UpdateCaption();
    // Event-source and delay panes from the view's settings.
    void UpdateStatusPanes();

    // "Save changes?" for a modified document, and the save on Yes. False
    // when the user cancelled (or the save failed): the window stays.
    bool QuerySave();

    // Tests close windows without being asked.
    static void SetSkipSaveQuestion(bool skip);

signals:
    void closingFrame(CChildFrame* frame);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<COrvel2Doc> m_document;
    COrvel2View* m_view = nullptr;
    QLabel* m_eventPane = nullptr;
    QLabel* m_delayPane = nullptr;
};

// Saves the document: asks for a name when it has none (or `saveAs`).
// False when the user cancelled or the save failed (the message was shown).
bool DoSave(QWidget* parent, COrvel2Doc& document, bool saveAs);
// Before a save writes over the document's own file: when the file changed
// on disk since the document read or wrote it, asks Overwrite / Reload /
// Cancel. True: write it. Reload reads the file into the document.
bool ConfirmOverwriteOfChangedFile(QWidget* parent, COrvel2Doc& document);
// Reads the document's file anew; a fault is shown and changes nothing.
bool ReloadDocument(QWidget* parent, COrvel2Doc& document);
