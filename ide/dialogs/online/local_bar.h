// The docking bar that shows one local variable of a running SHARC process.
#pragma once

#include "local_variables.h"

#include <QDockWidget>

class QLabel;
class QLineEdit;
class QTimer;

class CDebugLovalVars : public QDockWidget {
    Q_OBJECT
public:
    explicit CDebugLovalVars(QWidget* parent = nullptr, LocalVariableWatch::ReadMemory read = {});

    // The compile results of the focused source view, or null. The source
    // must stay alive while bound; ReleaseView forgets it.
    void SetView(const LocalVariableSource* source);
    void ReleaseView(const LocalVariableSource* source);
    const LocalVariableSource* View() const { return m_view; }

    void OnNameChange();
    // The bound view compiled again, or another view is bound: the typed
    // name is looked up anew.
    void Renew();
    // One tick of the 500 ms timer (the tests call it directly).
    void OnTimer();

private:
    void Show();

    LocalVariableWatch m_watch;
    const LocalVariableSource* m_view = nullptr;
    QLineEdit* m_name;
    QLabel* m_type;
    QLabel* m_value;
    QTimer* m_timer;
};
