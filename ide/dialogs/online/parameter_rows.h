// The parameter pane's table: Par and FPar 1..80 of the device, the rows the
// active program uses coloured, and each process's runtime error reported.
#pragma once

#include "parameter_logic.h"

#include <QTableWidget>
#include <functional>

class QTimer;

class CParameterRows : public QTableWidget {
    Q_OBJECT
public:
    static constexpr int kRows = 80;
    explicit CParameterRows(QWidget* parent = nullptr);

    // Colours the rows the program at `path` uses (count 81).
    void ColourUsedRows(const std::string& path, int optimisationLevel);
    // One poll of the values and the runtime errors of processes 1..15.
    void OnTimer();
    // A process's runtime message (Windows-1252); the pane adds it to Debug Errors.
    std::function<void(const std::string& message, int process)> report;

private:
    QTimer* m_timer;
    bool m_showingValues = false;
};
