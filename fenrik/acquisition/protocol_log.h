// The transfer protocol log ("Fenrik log <date>.txt"): one locked writer
// shared by the transfer and calc/record threads.
#pragma once

#include <cstdint>
#include <string>

namespace fenrik {

// The folder of the log files; default the home folder.
void SetLogFolder(const std::string& folder);
std::string LogFolder();

// Opens a new log named by the time; false when it cannot be created.
bool OpenProtocolLog(int64_t nowMs);
void CloseProtocolLog();
std::string ProtocolLogName();
// Writes one line ("\r\n" appended) when the log is open.
void ProtocolLine(const std::string& text);

// "dd.mm.yyyy_hh.mm.ss.zzz" of a wall time.
std::string LogTimeText(int64_t ms);

// Timing display (DebugMode bit 1), set by the transfer thread's creation.
bool TimingDisplay();
void SetTimingDisplay(bool on);

} // namespace fenrik
