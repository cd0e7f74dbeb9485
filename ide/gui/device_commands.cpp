#include "device_commands.h"

#include "ide_globals.h"

#include <cstdint>
#include <string>
#ifndef TARVO_GUI_NO_DEVICE_LIBRARY
#include "tarvo32_client.h"
#else
// Built before the device library's client: every device call is missing.
namespace tarvo32 {
inline void* OrdinalEntry(int) {
    return nullptr;
}
inline std::string LibraryPath() {
    return "libtarvo32.so";
}
inline int32_t Ord60_Boot(const char*, uint16_t, int32_t) {
    return 0;
}
inline int32_t Ord208_Boot(const char*, uint16_t, int32_t) {
    return 0;
}
inline int16_t Ord67_StartProcess(int16_t, uint16_t) {
    return 255;
}
inline int16_t Ord68_StopProcess(int16_t, uint16_t) {
    return 255;
}
inline int32_t Ord611_LastError() {
    return 0;
}
inline std::string ErrorText(int32_t) {
    return {};
}
inline int16_t Ord404_GetValue(uint16_t, int32_t, int32_t*) {
    return 0;
}
} // namespace tarvo32
#endif

#include <filesystem>

namespace {

std::string Text(const char* english, const char* german) {
    // Windows-1252 bytes, as every message of the program.
    return g_LanguageEnglish ? english : german;
}

// " (21: bootfile not found or not readable)": the library's number and text.
std::string ErrorSuffix(int32_t code) {
    if (!code) return {};
    const std::string text = tarvo32::ErrorText(code);
    return " (" + std::to_string(code) + (text.empty() ? "" : ": " + text) + ")";
}
std::string LastErrorSuffix() {
    return ErrorSuffix(tarvo32::Ord611_LastError());
}
std::string NoAnswer() {
    return Text("The Tarvo-system does not respond,", "Das Tarvo-System meldet sich nicht,") +
           LastErrorSuffix();
}

uint16_t Device() {
    return static_cast<uint16_t>(g_DeviceNumber & 0xFFFF);
}

std::string LibraryMissing() {
    return Text("The device library cannot be loaded: ",
                "Die Ger\xe4tebibliothek kann nicht geladen werden: ") +
           tarvo32::LibraryPath();
}

} // namespace

std::string BootFileName(int code) {
    switch (code) {
    case 200:
        return "Tarvo2.BTL";
    case 400:
        return "Tarvo4.BTL";
    case 450:
        return "Tarvo5.BTL";
    case 800:
        return "Tarvo8.BTL";
    case 21062:
    case 21065:
        return "Tarvo9.BTL";
    case 21160:
        return "Tarvo10.BTL";
    case 0x6000:
        return "Tarvo11.BTL";
    default:
        return {};
    }
}

DeviceResult BootTarvo() {
    DeviceResult r;
    if (g_DeviceNumber <= 0) {
        r.skipped = true;
        r.text = Text("No Tarvo-system selected.", "Kein Tarvo-System ausgew\xe4hlt.");
        return r;
    }
    std::string name = BootFileName(g_ProcessorCode);
    if (name.empty()) {
        r.text = Text("No boot file for this processor.", "Keine Bootdatei f\xfcr diesen Prozessor.");
        return r;
    }
    std::string path = g_BootLoaderDirectory;
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    path += name;
    int32_t memory = g_BoardMemorySize > 0 ? g_BoardMemorySize : 1000000;
    // The late-bound boot entry first, the imported one when it is missing.
    int32_t answer = tarvo32::OrdinalEntry(60) ? tarvo32::Ord60_Boot(path.c_str(), Device(), memory)
                                               : tarvo32::Ord208_Boot(path.c_str(), Device(), memory);
    if (answer > 1000) {
        r.ok = true;
        r.text = Text("Tarvo-system booted. Memory: ", "Tarvo-System gebootet. Speicher: ") +
                 std::to_string(answer);
    } else if (!tarvo32::OrdinalEntry(60) && !tarvo32::OrdinalEntry(208)) {
        r.text = LibraryMissing();
    } else {
        r.text = Text("Boot failed: ", "Booten fehlgeschlagen: ") + path + LastErrorSuffix();
    }
    return r;
}

namespace {

// Start or stop through the device library; with no device nothing is done.
DeviceResult ProcessCommand(int process, bool start) {
    DeviceResult r;
    if (g_DeviceNumber <= 0) {
        r.skipped = true;
        return r;
    }
    if (!tarvo32::OrdinalEntry(start ? 67 : 68)) {
        r.text = LibraryMissing();
        return r;
    }
    const auto p = static_cast<int16_t>(process);
    if (start) {
        r.ok = tarvo32::Ord67_StartProcess(p, Device()) != 255 && tarvo32::Ord611_LastError() == 0;
        if (!r.ok)
            r.text = Text("Process ", "Prozess ") + std::to_string(process) +
                     Text(" cannot be started", " kann nicht gestartet werden") + LastErrorSuffix();
    } else {
        r.ok = tarvo32::Ord68_StopProcess(p, Device()) != 255;
        if (!r.ok) r.text = NoAnswer();
    }
    return r;
}

} // namespace

DeviceResult SetTarvoProcessDelay(int process, int delay) {
    DeviceResult r;
    if (g_DeviceNumber <= 0) {
        r.skipped = true;
        return r;
    }
    if (!tarvo32::OrdinalEntry(402)) {
        r.text = LibraryMissing();
        return r;
    }
    const int32_t value = process <= 10 ? 910 + process : 5900 + process;
    r.ok = tarvo32::Ord402_SetValue(Device(), value, delay) != 0;
    if (!r.ok) r.text = NoAnswer();
    return r;
}

int QueryProcessRunning(int process) {
    if (g_DeviceNumber <= 0 || !tarvo32::OrdinalEntry(404)) return -1;
    int32_t state = 0;
    const int32_t value = process <= 10 ? 900 + process : 5890 + process;
    if (!tarvo32::Ord404_GetValue(Device(), value, &state)) return -1;
    return state != 0 ? 1 : 0;
}

bool QueryProcessDelay(int process, int32_t& delay) {
    if (g_DeviceNumber <= 0 || !tarvo32::OrdinalEntry(404)) return false;
    const int32_t value = process <= 10 ? 910 + process : 5900 + process;
    return tarvo32::Ord404_GetValue(Device(), value, &delay) != 0;
}

DeviceResult StartTarvoProcess(int process) {
    return ProcessCommand(process, true);
}
DeviceResult StopTarvoProcess(int process) {
    return ProcessCommand(process, false);
}

void TellDeviceLanguage() {
    tarvo32::Ord614_SetLanguage(g_LanguageEnglish ? 1 : 2);
}
