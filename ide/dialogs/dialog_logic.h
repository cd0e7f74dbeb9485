// What the dialogs of the Orvel window compute, without a window: field
// conversions, the percent text, the tables and enable rules of the option
// dialogs, and the message log of the debug-errors window.
#pragma once

#include "compiler_registry.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// --- fields ---------------------------------------------------------------

// The framework's texts of a refused integer field.
inline constexpr const char* kEnterIntegerText = "Please enter an integer.";
std::string IntegerRangeText(int low, int high); // "Please enter an integer between 1 and 32."
// An integer field: blanks around it, an optional sign, decimal digits, in
// the range of a 32-bit int. False (value unchanged) for anything else.
bool ParseDialogInt(const std::string& text, int32_t& value);

// A hexadecimal field: the 32 bits as eight upper-case digits and "H".
std::string WriteHexText(int32_t value);
// At most 18 characters are read; "...H" is hexadecimal, otherwise decimal
// after leading zeros; reading stops at the first character that does not
// fit. False for a field that is empty or only blanks (value unchanged).
bool ReadHexText(const std::string& text, int32_t& value);

// --- progress -------------------------------------------------------------

// The percent text of a bar position: "35%"; a result other than exactly 100
// is taken modulo 100.
std::string ProgressPercentText(int position, int lower = 0, int upper = 100);

// --- compiler options -----------------------------------------------------

struct MemorySize {
    const char* text;
    int value; // the board size in bytes, hexadecimal digits read as decimal
};
extern const std::array<MemorySize, 8> kMemorySizes;
// Index in kMemorySizes; 0 for a value that is not in the table.
int MemoryChoiceOf(int value);

// The device list of the device library, ascending (a number equal to the
// first entry goes before it, as the list was always built).
std::vector<int16_t> SortDeviceNumbers(const std::vector<int16_t>& numbers);
// "150 Hex"; "NONE" for 0.
std::string DeviceText(int number);
// The number of a device item: its hexadecimal digits; "NONE" (or no digits) 0.
int DeviceNumberOfText(const std::string& text);

// The processor list's entry of the Mibo co-processor (0x9001, index 8).
inline constexpr const char* kMiboProcessorName = "MIBO50";
// "T2" ... "T11", "Interface T9" (21065 only while the interface T9 is enabled).
std::string ProcessorNameOf(int code, int interfaceT9Enabled);
// The code of a name; 0 for an unknown one.
int ProcessorCodeOfName(const std::string& name);
// The value of Prozessor/Prozessor for a processor code.
int ProcessorSettingIndex(int code);
bool IsTransputerName(const std::string& name);
// "Tarvo-Vedra" ... for 1000 ... 4000; empty for another code.
std::string SystemNameOf(int model);
int SystemModelOf(const std::string& name); // 0 for an unknown name

// The controls of the compiler options that follow the chosen system and
// processor.
struct CompilerOptionsModel {
    std::string system;
    std::string processor; // the processor combo's text ("" when none is selected)
    int interfaceT9Enabled = 0;
    bool miboOnly = false; // Zentrel: the list holds the co-processor alone
    std::vector<std::string> processorItems;
    bool memoryEnabled = true;
    bool memoryCleared = false; // the memory combo shows no text
    int standardChoice = -1;    // 0 "No", 1 "Yes", -1 none
    bool standardNoEnabled = true;
    bool standardYesEnabled = true;

    // When the dialog opens.
    void Open();
    // The user picked another system or processor.
    void PickSystem(const std::string& name);
    void PickProcessor(const std::string& name);

private:
    void FillProcessorList();
    void ApplyCommonRule();
    void SelectProcessor(const std::string& name);
};

// --- process options ------------------------------------------------------

// The members of the process options dialogs.
struct ProcessOptionValues {
    int processorCode = 0;
    int debugMode = 0;
    int priorityChoice = -1; // 0 high, 1 low
    int eventChoice = -1;    // 0 timer, 1 external, 2 none
    int processChoice = -1;  // process number - 1
    int32_t version = 0;
    int32_t delay = 0;
    int32_t loops = 0;
    int longDelayChoice = -1; // 0 "No", 1 "Yes"
    int locationChoice = 0;
    int optimiseChoice = -1;  // 0 "Yes", 1 "No"
    std::string optLevelText; // "0", "1", "2" or empty
    std::string levelText;    // priority level in decimal
    // The co-processor's external event: source, mask, value, operation.
    std::array<int32_t, 4> extEvent{256, 1, 0, 1};
};
// The values the command hands the dialog. An external event source with a
// low priority comes back with a high priority and `priorityRaised`.
ProcessOptionValues LoadProcessOptions(const ProcessSettings& settings, int processorCode, int debugMode,
                                       bool& priorityRaised);
// Stores what OK returned; a process choice outside the radios keeps the
// source's process number. True when a value changed.
bool StoreProcessOptions(const ProcessOptionValues& values, ProcessSettings& settings, bool transputer);
// The box shown when the priority was raised.
std::string PriorityRaisedText(int english);

// --- settings ---------------------------------------------------------------

// A directory as it is stored: trailing blanks cut and, when not empty, a
// separator at its end.
std::string DirectoryForProfile(std::string directory);

// --- connect ----------------------------------------------------------------

struct ConnectProtocol {
    const char* text;     // UTF-8
    const char* sequence; // protocol sequence handed to the device library
};
extern const std::array<ConnectProtocol, 7> kConnectProtocols;
// Exact match; "" for a protocol not in the list.
std::string ProtocolSequenceOf(const std::string& text);
// The explanatory text of the Connect dialog, lines ending in "\r\n".
std::string ConnectInformationText();

// --- debug errors -----------------------------------------------------------

// The last runtime message per process and the history of all of them.
class DebugMessageLog {
public:
    static constexpr int kProcesses = 20;
    // False (nothing stored) for a process number outside 0..19.
    bool AddProcessMessage(const std::string& message, int process);
    std::string GetProcessMessage(int process) const;
    void ClearProcessMessage(int process);
    void ClearAllProcessMessages();
    void ClearHistory(); // the messages too
    const std::string& History() const { return m_history; }

private:
    std::string m_history;
    std::array<std::string, kProcesses> m_last;
};

// --- resources --------------------------------------------------------------

struct LabelRect {
    int x, y, width, height;
};
// Label n (1..80) of a parameter page: five a row, 20 x 15 pixels.
LabelRect ResourceLabelRect(int number);
