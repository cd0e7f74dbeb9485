// The extra window (channel 3 against channel 4, fed by its own thread) and
// the data table viewer for recorded ASCII files.
#pragma once

#include "display_feed.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include <qcustomplot.h>

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fenrik {

class TExtraForm;

class TExtraThread {
public:
    explicit TExtraThread(TExtraForm* form);
    ~TExtraThread();
    TExtraThread(const TExtraThread&) = delete;
    TExtraThread& operator=(const TExtraThread&) = delete;
    void Terminate() { terminated_ = true; }
    void WaitFor();

private:
    void Execute();

public:
    std::vector<ExtraUpdate> Take();
    std::atomic<bool> Ended{false};
    std::string Error; // read after Ended

private:
    std::mutex mutex_;
    std::vector<ExtraUpdate> updates_;
    std::atomic<bool> terminated_{false};
    std::thread thread_;
};

class TExtraForm : public QWidget {
public:
    explicit TExtraForm(QWidget* parent = nullptr);
    ~TExtraForm() override;
    void ApplyUpdate(const ExtraUpdate& u);
    // Starts the thread unless one runs.
    void StartExtra();
    void RequestStop();
    void FinishStop();
    bool ExtraRunning() const { return running_; }
    bool HasThread() const { return thread_ != nullptr; }
    void ExtraThreadTerminated() { running_ = false; }
    QCustomPlot* Chart1;
    std::array<QLineEdit*, 4> Edits{};

private:
    std::unique_ptr<TExtraThread> thread_;
    std::deque<ChartPoint> points_; // of the first series, oldest first
    std::atomic<bool> running_{false};
    QTimer drain_;
};

// A recorded ASCII file as rows: row i is line i (X and the first three
// channels). A field that is no number stops the reading with an error
// naming the line; the rows before it stay.
struct TableData {
    std::vector<std::array<float, 4>> rows;
    std::vector<int> fieldCounts; // per row, how many of its four values were read
    int32_t growths = 0;          // of the 200000-byte value block
    std::string error;
};
TableData ReadTable(const std::string& path, char decimalSeparator);

class TableModel : public QAbstractTableModel {
public:
    void SetData(TableData data);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    const TableData& Data() const { return data_; }

private:
    TableData data_;
};

class TTableForm : public QWidget {
public:
    explicit TTableForm(QWidget* parent = nullptr);
    void FormShow();
    void Load(const QString& path);
    TableModel Model;
    QTableView* ListView1;
    std::array<QLabel*, 2> Panels{};

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace fenrik
