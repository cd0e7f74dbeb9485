// A display window: the chart of one display-window record with its Y-axis
// bands, the digital displays and the comment line, fed by its display
// thread through queued calls. Window 0 sits in the main window.
#pragma once

#include "display_feed.h"
#include "display_logic.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <qcustomplot.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QAction;

namespace fenrik {

// The chart; reports the end of a zoom rectangle with the band axis it
// zoomed (none when it zoomed no band).
class FenrikPlot : public QCustomPlot {
public:
    using QCustomPlot::QCustomPlot;
    std::function<void(QCPAxis* zoomed)> OnRectZoom;

protected:
    void processRectZoom(QRect rect, QMouseEvent* event) override;
    void updateLayout() override;
};

// Labels at the axis's desired increment, widened until they fit, with
// four minor ticks between them; the bottom axis's in milliseconds, time
// of day or date.
class FenrikTicker : public QCPAxisTicker {
public:
    explicit FenrikTicker(QCPAxis* axis) : axis_(axis) {}
    std::function<bool(double, QString&)> Label;
    double Increment = 0; // 0: the ticker's own steps

protected:
    double getTickStep(const QCPRange& range) override;
    int getSubTickCount(double tickStep) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;

private:
    QCPAxis* axis_;
};

class TDataForm;

// A window's place as a display-window record keeps it: the rectangle of
// its client area, which is what the restore gives setGeometry. The frame's
// corner lies a title bar higher and a border further left.
void StoreGeometry(const QWidget& w, DisplayWindow& d);

// The display thread of one window: passes of its feed every 50 ms, each
// update queued under a lock for the window, which takes them in its own
// thread on a short timer.
class TDisplayThread {
public:
    explicit TDisplayThread(TDataForm* form);
    ~TDisplayThread();
    TDisplayThread(const TDisplayThread&) = delete;
    TDisplayThread& operator=(const TDisplayThread&) = delete;
    void Terminate() { terminated_ = true; }
    void WaitFor();

private:
    void Execute(DisplayControls* controls, int window);

public:
    std::vector<DisplayUpdate> Take();
    std::atomic<bool> Ended{false};

private:
    std::mutex mutex_;
    std::vector<DisplayUpdate> updates_;
    std::atomic<bool> terminated_{false};
    std::thread thread_;
};

class TDataForm : public QWidget {
public:
    // Windows 1..8 are top-level with their own tool bar and status bar.
    TDataForm(int windowNo, QWidget* parent = nullptr);
    ~TDataForm() override;

    int WindowNo() const { return windowNo_; }
    DisplayWindow& Settings();
    void BuildChart();
    void ApplyUpdate(const DisplayUpdate& u);
    void UpdateAutoScale();
    void Unzoom();
    // After a zoom rectangle zoomed the bottom axis and `zoomed`, the axis
    // of the band it was drawn in.
    void ApplyZoom(QCPAxis* zoomed = nullptr);
    double TickIncrement(const QCPAxis* axis) const;

    // The display thread.
    void StartDisplay();
    void RequestStop();
    // A running display rebuilds its chart after a configuration change.
    void Rebuild();
    void FinishStop(); // joins; the running flag is clear
    bool DisplayRunning() const { return displayRunning_; }
    void DisplayThreadTerminated() { displayRunning_ = false; }
    DisplayControls& Controls() { return controls_; }

    // Commands.
    // The chart drawn on white for the print page, and the digital texts.
    QImage ChartImage();
    std::vector<std::string> DigitalTexts() const;
    void ActPrintExecute();
    void ToggleHold();
    bool ToggleDigital();

    FenrikPlot* Chart() const { return chart_; }
    QWidget* DigitalPanel() const { return dPanel_; }
    QWidget* CommentPanel() const { return cPanel_; }
    const std::vector<QLabel*>& ValuePanels() const { return values_; }
    const std::vector<QCPGraph*>& Graphs() const { return graphs_; }
    // Per chart line, the graph's number in the window's list (from 1).
    const std::vector<int>& GraphNumbers() const { return graphNumbers_; }
    const std::vector<QCPAxisRect*>& Bands() const { return bandRects_; }
    const std::vector<AutoRange>& AutoRanges() const { return auto_; }
    QString StatusText(int panel) const;
    double XMin = 0, XMax = 0;

    // Window 0 writes its status texts into the main window (panel 0, and
    // the X width through code 8005).
    std::function<void(int panel, const QString& text)> OnStatusText;
    std::function<void()> OnConfig; // code 6026 with the window number
    std::function<void()> OnCursor;
    QAction* cursorAction = nullptr;
    QAction* holdAction = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SetStatus(int panel, const QString& text);
    // The bottom axis's range, labelled in tenths of it.
    void SetBottomRange(double lower, double upper);
    void BuildDigital();
    int windowNo_;
    FenrikPlot* chart_;
    QWidget* dPanel_;
    QWidget* cPanel_;
    QLineEdit* edComment_;
    std::vector<QLabel*> status_;
    std::vector<QCPAxisRect*> bandRects_;
    std::vector<QCPAxis*> yAxisObjects_;
    std::vector<AutoRange> auto_;
    std::vector<QCPGraph*> graphs_;
    std::vector<int> graphAxis_, graphNumbers_;
    std::vector<QLabel*> values_, labels_;
    std::vector<std::string> formats_;
    QSharedPointer<FenrikTicker> ticker_;
    bool zooming_ = false;
    DisplayControls controls_;
    std::unique_ptr<TDisplayThread> thread_;
    std::atomic<bool> displayRunning_{false};
    QTimer drain_;
};

} // namespace fenrik
