// The device commands of the window: Boot, Start and Stop of a process,
// through the device library. Texts come back in the user's language
// (Windows-1252 bytes); nothing here opens a window.
#pragma once

#include <cstdint>
#include <string>

// Boot file of a processor code ("Tarvo9.BTL" for the 21062, ...); empty for
// an unknown code.
std::string BootFileName(int processorCode);

struct DeviceResult {
    bool ok = false;
    bool skipped = false; // no device configured (g_DeviceNumber 0): nothing was done
    std::string text;     // status or error text
};

// Boots the device with g_BootLoaderDirectory + the processor's boot file and
// g_BoardMemorySize.
DeviceResult BootTarvo();
// Start and stop of process 1..15 of g_DeviceNumber.
DeviceResult StartTarvoProcess(int process);
DeviceResult StopTarvoProcess(int process);
// 1 when process 1..15 of g_DeviceNumber runs, 0 when not, -1 when there is
// no device or it does not answer (system value 900 + n, 5890 + n from 11 on).
int QueryProcessRunning(int process);
// The delay of process 1..15 of g_DeviceNumber; false when there is no
// device or it does not answer.
bool QueryProcessDelay(int process, int32_t& delay);
// Sets the delay of a running process (system value 910 + n, 5900 + n from
// process 11 on).
DeviceResult SetTarvoProcessDelay(int process, int delay);

// Tells the device library the language of its texts (1 English, 2 German);
// nothing happens when the library or its entry is missing.
void TellDeviceLanguage();
