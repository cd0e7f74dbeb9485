#include "zentrel_device.h"

#include "build_settings.h"
#include "ide_globals.h"
#include "mibo_channel.h"
#include "port.h"
#include "tarvo32_client.h"
#include "zentrel_startup.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace {

std::string Text(const char* english, const char* german) {
    return g_LanguageEnglish ? english : german;
}

std::mutex g_clockMutex;
std::function<int64_t()> g_bootClock;

int64_t NowMs() {
    {
        std::lock_guard<std::mutex> lock(g_clockMutex);
        if (g_bootClock) return g_bootClock();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

uint16_t Device() {
    return static_cast<uint16_t>(g_DeviceNumber & 0xFFFF);
}

// The folder and the name joined; the name is found in any letter case, as
// the build ships "Tarvo11.BTL" where the command asks for "TARVO11.BTL".
std::string InFolder(const std::string& folder, const std::string& name) {
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    const std::string path = dir + name;
    if (auto found = port::ResolvePathNoCase(path)) return found->string();
    return path;
}

int32_t Word(const std::string& bytes, size_t index) {
    uint32_t w = 0;
    for (int b = 3; b >= 0; --b)
        w = (w << 8) | static_cast<unsigned char>(bytes[index * 4 + size_t(b)]);
    return static_cast<int32_t>(w);
}

} // namespace

std::array<std::string, 12> RegisterFieldTexts(const int32_t (&words)[14]) {
    std::array<std::string, 12> texts;
    for (size_t i = 0; i < kRegisterFields.size(); ++i)
        texts[i] = std::to_string(words[kRegisterFields[i].word]);
    return texts;
}

void SetMiboBootClock(std::function<int64_t()> tickMs) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_bootClock = std::move(tickMs);
}

std::string MiboDriverFileName(const std::string& hostSystem) {
    return hostSystem == "Tarvo-Sorel T11" ? "ZentrelSorelXLDrv.TBC" : "ZentrelDrv.TBC";
}

MiboBootOutcome BootMiboCommunication() {
    MiboBootOutcome r;
    r.paneTexts.push_back("Mibo communication is loading");
    const uint16_t device = Device();
    if (tarvo32::Ord62_TestBoot(device, 0) != 0) {
        const std::string boot = InFolder(g_BootLoaderDirectory, "TARVO11.BTL");
        if (tarvo32::OrdinalEntry(60))
            tarvo32::Ord60_Boot(boot.c_str(), device, 100000);
        else
            tarvo32::Ord208_Boot(boot.c_str(), device, 100000);
    }
    if (tarvo32::Ord68_StopProcess(kMiboCommProcess, device) == 255) {
        r.errorBox = "Error";
        return r;
    }
    // The process may take its time to stop, but not for ever.
    const int64_t deadline = NowMs() + kMiboStopWaitMs;
    for (;;) {
        int32_t status = 1;
        if (tarvo32::Ord404_GetValue(device, kMiboCommStatusValue, &status) == 0) {
            r.errorBox = "Error";
            return r;
        }
        if (status == 0) break;
        if (NowMs() >= deadline) {
            r.errorBox = "Error";
            return r;
        }
    }
    r.driverPath = InFolder(g_DriverDirectory, MiboDriverFileName(g_MiboHostSystem));
    if (tarvo32::Ord61_LoadProcess(r.driverPath.c_str(), device, 1) == 1) {
        tarvo32::Ord67_StartProcess(kMiboCommProcess, device);
        r.loaded = true;
        r.paneTexts.push_back("Mibo communication is loaded");
    } else {
        r.paneTexts.push_back("Error loading Mibo communication");
    }
    tarvo32::Ord402_SetValue(device, kMiboLoadDoneValue, 0);
    return r;
}

int CheckMiboDevice() {
    if (g_DeviceNumber <= 0) return 1;
    int32_t type = 0, memory = 0, version = 0;
    return tarvo32::Ord407_QueryDevice(&type, &memory, &version, static_cast<uint16_t>(g_DeviceNumber)) != 0
               ? 1
               : 0;
}

BootloaderFileError ReadBootloaderImage(const std::string& path, BootloaderImage& image) {
    std::string bytes;
    if (!port::ReadFileBytes(path, bytes)) return BootloaderFileError::Unreadable;
    // Header, marker, two counts, the blocks, the password length and its words:
    // every count is checked against the room the co-processor has before a
    // word is taken, and the file must end with the last password word.
    if (bytes.size() % 4 != 0 || bytes.size() < 20) return BootloaderFileError::Unsuitable;
    const size_t words = bytes.size() / 4;
    const int32_t code = Word(bytes, 2), table = Word(bytes, 3);
    if (Word(bytes, 1) != kBootloaderMarker || code < 0 || code > kBootloaderMaxCode || table < 0 ||
        table > kBootloaderMaxTable)
        return BootloaderFileError::Unsuitable;
    const size_t passwordAt = 4 + size_t(code) + size_t(table);
    if (passwordAt >= words) return BootloaderFileError::Unsuitable;
    const int32_t password = Word(bytes, passwordAt);
    if (password < 0 || password > kBootloaderMaxPassword || passwordAt + 1 + size_t(password) != words)
        return BootloaderFileError::Unsuitable;
    image = {};
    for (size_t i = 4; i < 4 + size_t(code); ++i)
        image.code.push_back(Word(bytes, i));
    for (size_t i = 4 + size_t(code); i < passwordAt; ++i)
        image.table.push_back(Word(bytes, i));
    for (size_t i = passwordAt + 1; i < words; ++i)
        image.password.push_back(Word(bytes, i));
    return BootloaderFileError::None;
}

std::string BootloaderResultText(int answer) {
    if (answer == 0) return Text("Bootloader is loaded.", "Bootloader erfolgreich geladen.");
    if (answer >= 1 && answer <= 4)
        return Text("Error loading bootloader. Not enough memory.",
                    "Fehler beim laden des Bootloaders. Zuwenig Speicher.");
    if (answer == 10)
        return Text("The binary-file is not suitable for this hardware.",
                    "Das Bin\xe4rfile ist f\xfcr diese Hardware nicht geeignet.");
    return Text("Error loading bootloader.", "Fehler beim laden des Bootloaders.");
}

std::string LoadBootloaderFile(const std::string& path) {
    BootloaderImage image;
    switch (ReadBootloaderImage(path, image)) {
    case BootloaderFileError::Unreadable: {
        // Why it could not be read: a wrong name and a folder want different mends.
        std::string bytes;
        const port::FileError error = port::ReadFile(path, bytes, port::kMaxSourceBytes);
        return BootloaderResultText(-1) + "\n" + path +
               (error == port::FileError::None ? ""
                                               : ": " + port::FileErrorText(error, port::kMaxSourceBytes));
    }
    case BootloaderFileError::Unsuitable:
        return BootloaderResultText(10);
    case BootloaderFileError::None:
        break;
    }
    const int answer = SendMiboDataCommand(Device(), image.code.data(), static_cast<int>(image.code.size()),
                                           image.table.data(), static_cast<int>(image.table.size()), 2,
                                           static_cast<int>(image.password.size()), image.password.data());
    return BootloaderResultText(answer);
}

bool QueryBootloaderItem(std::string& text, int& action) {
    int flag = 0;
    if (!QueryMiboBootloaderEnabled(&flag)) return false;
    text = flag == 1 ? "Disable bootloader" : "Enable bootloader";
    action = flag == 1 ? 0 : 1;
    return true;
}
