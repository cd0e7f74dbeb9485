/*
 * Keeps one log file for the whole process, with its name and folder under the same mutex; lines
 * that arrive while no file is open are dropped. The timing flag is atomic and needs no lock.
 */
#include "protocol_log.h"

#include "status.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace fenrik {

namespace {

std::mutex gLogMutex;
std::FILE* gLog = nullptr;
std::string gLogName;
std::string gLogFolder;
std::atomic<bool> gTiming{false};

} // namespace

void SetLogFolder(const std::string& folder) {
    std::lock_guard lock(gLogMutex);
    gLogFolder = folder;
}

std::string LogFolder() {
    std::lock_guard lock(gLogMutex);
    if (!gLogFolder.empty()) return gLogFolder;
    const char* home = std::getenv("HOME");
    return home && *home ? home : ".";
}

std::string LogTimeText(int64_t ms) {
    const CivilTime t = ToCivil(ms);
    char text[64];
    std::snprintf(text, sizeof text, "%.2d.%.2d.%.4d_%.2d.%.2d.%.2d.%.3d", t.Day, t.Month, t.Year, t.Hour,
                  t.Minute, t.Second, t.Millisecond);
    return text;
}

bool OpenProtocolLog(int64_t nowMs) {
    // Built before locking: LogFolder takes gLogMutex itself, and a std::mutex locked twice by one
    // thread deadlocks.
    const std::string name = LogFolder() + "/Fenrik log " + LogTimeText(nowMs) + ".txt";
    std::lock_guard lock(gLogMutex);
    if (gLog) std::fclose(gLog);
    gLog = std::fopen(name.c_str(), "wb");
    // After a failed open the previous log is already closed, so its name goes too.
    gLogName = gLog ? name : std::string();
    return gLog != nullptr;
}

void CloseProtocolLog() {
    std::lock_guard lock(gLogMutex);
    if (gLog) std::fclose(gLog);
    // Null keeps later lines and a second close off the closed file; gLogName stays readable.
    gLog = nullptr;
}

std::string ProtocolLogName() {
    std::lock_guard lock(gLogMutex);
    return gLogName;
}

void ProtocolLine(const std::string& text) {
    std::lock_guard lock(gLogMutex);
    if (!gLog) return;
    std::fwrite(text.data(), 1, text.size(), gLog);
    std::fwrite("\r\n", 1, 2, gLog);
}

bool TimingDisplay() {
    return gTiming;
}
void SetTimingDisplay(bool on) {
    gTiming = on;
}

} // namespace fenrik
