// Zentrel's device commands without a window: the register window's texts,
// Boot of the co-processor's communication process, Load Bootloader and the
// boot-loader switch. Texts are Windows-1252 bytes in the user's language
// where the command has two.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The register window's twelve fields: the word of the register record each
// shows, in the order they are refreshed (D, C, B, A, Pc, Timer, the four
// internal and the two external index registers).
struct RegisterField {
    int word;
    int controlId;
};
inline constexpr std::array<RegisterField, 12> kRegisterFields = {{{5, 1219},
                                                                   {4, 1220},
                                                                   {3, 1221},
                                                                   {2, 1222},
                                                                   {1, 1223},
                                                                   {0, 1224},
                                                                   {6, 1225},
                                                                   {7, 1226},
                                                                   {8, 1227},
                                                                   {9, 1228},
                                                                   {10, 1230},
                                                                   {11, 1231}}};
// The texts of the fields, in the order of kRegisterFields.
std::array<std::string, 12> RegisterFieldTexts(const int32_t (&words)[14]);

// Boot: the main processor when it asks for it, then the communication
// process 13 from the driver folder. Pane texts in the order shown; an error
// box ("Error") ends the command.
struct MiboBootOutcome {
    std::vector<std::string> paneTexts;
    std::string errorBox;
    std::string driverPath; // the file loaded (or tried)
    bool loaded = false;
};
inline constexpr int kMiboCommProcess = 13;
inline constexpr int kMiboCommStatusValue = 5903; // 0 once process 13 has stopped
inline constexpr int kMiboLoadDoneValue = 1091;
inline constexpr int64_t kMiboStopWaitMs = 3000;
// The clock of the wait for the stop (tests: a virtual one); null restores the steady clock.
void SetMiboBootClock(std::function<int64_t()> tickMs);
// "ZentrelSorelXLDrv.TBC" for host "Tarvo-Sorel T11" exactly, else "ZentrelDrv.TBC".
std::string MiboDriverFileName(const std::string& hostSystem);
MiboBootOutcome BootMiboCommunication();

// Whether the device answers its query (ordinal 407); 1 without a device.
// Neither the processor type nor the driver generation is compared.
int CheckMiboDevice();

// Load Bootloader: the .TTI image read and checked, then the load exchange.
struct BootloaderImage {
    std::vector<int32_t> code, table, password;
};
inline constexpr int32_t kBootloaderMarker = 3000000;
inline constexpr int kBootloaderMaxCode = 8168, kBootloaderMaxTable = 8168, kBootloaderMaxPassword = 11;
enum class BootloaderFileError { None, Unreadable, Unsuitable };
BootloaderFileError ReadBootloaderImage(const std::string& path, BootloaderImage& image);
// The message for the co-processor's answer (0 loaded, 1..4 memory, 10 unsuitable).
std::string BootloaderResultText(int answer);
// Reads, checks and sends the image; the message to show. A file that is no
// image for this hardware never reaches the co-processor.
std::string LoadBootloaderFile(const std::string& path);

// The Tools item's text after a query: "Disable bootloader" while it is on;
// false (nothing changes) when the co-processor does not answer. `action`
// becomes what the command sends next.
bool QueryBootloaderItem(std::string& text, int& action);
