#include "build_runner.h"

#include <QMetaObject>

CBuildRunner::~CBuildRunner() {
    if (m_thread.joinable()) m_thread.join();
}

bool CBuildRunner::Start(Job job) {
    if (m_running.exchange(true)) return false;
    if (m_thread.joinable()) m_thread.join();
    m_thread = std::thread([this, job = std::move(job)] {
        bool ok = false;
        try {
            ok = job();
        } catch (...) {
            ok = false; // the build commands catch their own; nothing may leave the thread
        }
        QMetaObject::invokeMethod(
            this,
            [this, ok] {
                if (m_thread.joinable()) m_thread.join();
                m_running = false;
                emit finished(ok);
            },
            Qt::QueuedConnection);
    });
    return true;
}
