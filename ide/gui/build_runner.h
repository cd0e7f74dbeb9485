// Runs one build at a time on a worker thread, so that the window keeps
// painting and the user can scroll the output meanwhile. The build reports
// through the frame (queued to the window); the end comes back as a signal.
#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <thread>

class CBuildRunner : public QObject {
    Q_OBJECT
public:
    using Job = std::function<bool()>; // runs on the worker thread; true = ok

    ~CBuildRunner() override;
    // False when a build is running already.
    bool Start(Job job);
    bool IsRunning() const { return m_running.load(); }

signals:
    void finished(bool ok);

private:
    std::thread m_thread;
    std::atomic<bool> m_running{false};
};
