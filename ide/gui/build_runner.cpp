#include "build_runner.h"

CBuildRunner::CBuildRunner() : m_windowThread(std::this_thread::get_id()) {
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &CBuildRunner::Poll);
}

CBuildRunner::~CBuildRunner() {
    Shutdown();
}

void CBuildRunner::Shutdown() {
    m_timer.stop();
    if (m_thread.joinable()) m_thread.join();
    std::lock_guard lock(m_mutex);
    m_inbox.clear();
    m_running = false;
}

bool CBuildRunner::Start(Job job) {
    if (m_running.exchange(true)) return false;
    if (m_thread.joinable()) m_thread.join();
    {
        std::lock_guard lock(m_mutex);
        m_done = false;
        m_ok = false;
    }
    m_thread = std::thread([this, job = std::move(job)] {
        bool ok = false;
        try {
            ok = job();
        } catch (...) {
            ok = false; // the build commands catch their own; nothing may leave the thread
        }
        std::lock_guard lock(m_mutex);
        m_done = true;
        m_ok = ok;
    });
    m_timer.start();
    return true;
}

void CBuildRunner::Post(std::function<void()> work) {
    if (std::this_thread::get_id() == m_windowThread) {
        work();
        return;
    }
    std::lock_guard lock(m_mutex);
    m_inbox.push_back(std::move(work));
}

void CBuildRunner::Poll() {
    std::vector<std::function<void()>> work;
    bool done, ok;
    {
        std::lock_guard lock(m_mutex);
        work.swap(m_inbox);
        done = m_done;
        ok = m_ok;
    }
    for (auto& w : work)
        w();
    if (!done) return;
    // Everything the build posted was in the inbox when it set the flag.
    m_timer.stop();
    if (m_thread.joinable()) m_thread.join();
    m_running = false;
    emit finished(ok);
}
