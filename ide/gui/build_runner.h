// Runs one build at a time on a worker thread, so that the window keeps
// painting and the user can scroll the output meanwhile. What the build hands
// to the window (output text, the wait for a stop) goes through Post: a
// locked inbox that a timer of the window's thread empties, and the end of
// the build comes back as a signal on the window's thread.
#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CBuildRunner : public QObject {
    Q_OBJECT
public:
    using Job = std::function<bool()>; // runs on the worker thread; true = ok

    CBuildRunner();
    ~CBuildRunner() override;
    // False when a build is running already.
    bool Start(Job job);
    bool IsRunning() const { return m_running.load(); }
    // Runs `work` on the window's thread: at once when called there, else
    // from the inbox, in the order posted and before `finished`.
    void Post(std::function<void()> work);
    // Waits for a running build to end and drops what it posted (the window
    // goes); Post stays usable meanwhile.
    void Shutdown();

signals:
    void finished(bool ok);

private:
    void Poll();

    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::thread::id m_windowThread;
    QTimer m_timer;
    std::mutex m_mutex; // guards what follows
    std::vector<std::function<void()>> m_inbox;
    bool m_done = false;
    bool m_ok = false;
};
