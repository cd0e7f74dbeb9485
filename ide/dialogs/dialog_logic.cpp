/*
 * Holds the rules behind the dialogs as plain functions and models without any widgets. Numbers,
 * device names, processors and systems are converted to and from text, with false, 0 or an empty
 * string marking input that is not recognised. CompilerOptionsModel keeps its lists and enabled
 * flags consistent as a system or processor is picked. LoadProcessOptions and StoreProcessOptions
 * translate process settings into dialog choices and back, where a choice of -1 leaves several
 * settings as they were.
 */
#include "dialog_logic.h"

#include "port.h"

#include <cctype>
#include <climits>
#include <cstdio>

std::string IntegerRangeText(int low, int high) {
    return "Please enter an integer between " + std::to_string(low) + " and " + std::to_string(high) + ".";
}

// Accepts surrounding white space, one sign and then digits only: " -12 " gives -12, while "- 12"
// and "1x" are refused. `value` is written only on success.
bool ParseDialogInt(const std::string& text, int32_t& value) {
    size_t i = 0, n = text.size();
    while (i < n && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    while (n > i && std::isspace(static_cast<unsigned char>(text[n - 1])))
        --n;
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // Catches an empty or blank text and also a sign with nothing behind it.
    if (i == n) return false;
    int64_t v = 0;
    for (; i < n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        v = v * 10 + (text[i] - '0');
        // The limit is one above INT32_MAX because 2147483648 is valid with a minus sign. Testing
        // after each digit also keeps a long row of digits from overflowing the 64-bit sum.
        if (v > int64_t(INT32_MAX) + 1) return false;
    }
    if (negative) v = -v;
    // Refuses 2147483648 without a minus sign, which the loop let through.
    if (v > INT32_MAX || v < INT32_MIN) return false;
    value = static_cast<int32_t>(v);
    return true;
}

std::string WriteHexText(int32_t value) {
    char text[16];
    // The unsigned cast prints negative values as their bit pattern: 31 becomes 0000001FH and -1
    // becomes FFFFFFFFH.
    std::snprintf(text, sizeof text, "%08XH", static_cast<uint32_t>(value));
    return text;
}

bool ReadHexText(const std::string& field, int32_t& value) {
    // Only the first 18 characters count, leading blanks included.
    std::string text = field.substr(0, 18);
    size_t first = 0, last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    text = text.substr(first, last - first);
    if (text.empty()) return false;
    // The suffix decides the base: "10H" becomes "0x10" and gives 16, while "10" and "010" are
    // both read as decimal 10.
    if (text.back() == 'H' || text.back() == 'h') {
        text.pop_back();
        text = "0x" + text;
    } else {
        // Leading zeros do not make the digits octal.
        while (text.size() >= 2 && text[0] == '0')
            text.erase(0, 1);
    }
    // The cast back to signed lets FFFFFFFFH return as -1, so text from WriteHexText reads back as
    // the same value.
    value = static_cast<int32_t>(port::StrToUL32(text, 0));
    return true;
}

std::string ProgressPercentText(int position, int lower, int upper) {
    // Also keeps the division below from dividing by zero.
    if (upper == lower) return "0%";
    // The 64-bit arithmetic leaves room for the multiplication by 100 and for bounds far apart.
    int percent = static_cast<int>((int64_t(position) - lower) * 100 / (int64_t(upper) - lower));
    // Exactly 100 is kept, and larger values start over: position 30 in the range 0 to 20 is 150
    // percent and shows as "50%".
    if (percent != 100) percent %= 100;
    return std::to_string(percent) + "%";
}

// The position in this table is the choice number MemoryChoiceOf returns, so reordering the
// entries changes what a choice means. 400000 gives 4; a value not listed gives 0, the first
// entry.
const std::array<MemorySize, 8> kMemorySizes = {{{"64 KB", 0},
                                                 {"512 KB", 80000},
                                                 {"1 MB", 100000},
                                                 {"2 MB", 200000},
                                                 {"4 MB", 400000},
                                                 {"8 MB", 800000},
                                                 {"16 MB", 1000000},
                                                 {"32 MB", 2000000}}};

int MemoryChoiceOf(int value) {
    for (size_t i = 0; i < kMemorySizes.size(); ++i)
        if (kMemorySizes[i].value == value) return static_cast<int>(i);
    return 0;
}

// Insertion sort in ascending order that keeps duplicates: {5, 2, 5} becomes {2, 5, 5}. The
// comparison is signed, so numbers from 8000 hex up, negative as int16_t, come first.
std::vector<int16_t> SortDeviceNumbers(const std::vector<int16_t>& numbers) {
    std::vector<int16_t> sorted;
    sorted.reserve(numbers.size());
    for (int16_t n : numbers) {
        auto at = sorted.begin();
        // Before the first greater number; an equal first entry is passed too.
        while (at != sorted.end() && *at <= n && !(at == sorted.begin() && *at == n))
            ++at;
        sorted.insert(at, n);
    }
    return sorted;
}

std::string DeviceText(int number) {
    if (number == 0) return "NONE";
    char text[24];
    // The mask keeps a negative 16-bit number to four digits: 336 gives "150 Hex", -1 gives "FFFF
    // Hex".
    std::snprintf(text, sizeof text, "%X Hex", static_cast<unsigned>(number) & 0xFFFFu);
    return text;
}

// Reverses DeviceText: "150 Hex" gives 336 again. A number that was negative comes back as its
// unsigned 16-bit value, -1 as 65535.
int DeviceNumberOfText(const std::string& text) {
    if (text == "NONE") return 0;
    return static_cast<int>(port::StrToUL32(text, 16));
}

namespace {
struct ProcessorEntry {
    const char* name;
    int code;
    int settingIndex;
};
// Codes and setting indexes are each unique here, so a lookup by code has one answer. The indexes
// are the values found in the profile, where a stored 4 stands for 21062.
constexpr ProcessorEntry kProcessors[] = {{"T8", 800, 0},
                                          {"T4", 400, 1},
                                          {"T2", 200, 2},
                                          {"T5", 450, 3},
                                          {"T9", 21062, 4},
                                          {"T10", 21160, 5},
                                          {"T11", 0x6000, 6},
                                          {"Interface T9", 21065, 7},
                                          {kMiboProcessorName, 0x9001, 8}};
// The position carries the model number, (index + 1) * 1000, so the order is fixed. SystemNameOf
// and SystemModelOf also have the count of four built into their limits.
constexpr const char* kSystems[] = {"Tarvo-Vedra", "Tarvo-Sorel", "Tarvo-Nilo16", "Tarvo-Dorka"};
} // namespace

std::string ProcessorNameOf(int code, int interfaceT9Enabled) {
    // Must precede the search, because the table lists 21065 whether or not the interface is
    // enabled.
    if (code == 21065 && !interfaceT9Enabled) return {};
    for (const auto& p : kProcessors)
        if (p.code == code) return p.name;
    return {};
}

int ProcessorCodeOfName(const std::string& name) {
    for (const auto& p : kProcessors)
        if (name == p.name) return p.code;
    return 0;
}

int ProcessorSettingIndex(int code) {
    for (const auto& p : kProcessors)
        if (p.code == code) return p.settingIndex;
    // A code outside the table is its own setting, so it is returned unchanged and not as an
    // error.
    return code;
}

bool IsTransputerName(const std::string& name) {
    return name == "T2" || name == "T4" || name == "T5" || name == "T8";
}

std::string SystemNameOf(int model) {
    // Keeps the index within 0 to 3: 2000 gives entry 1, "Tarvo-Sorel", while 2500 and 5000 give
    // an empty name.
    if (model % 1000 != 0 || model < 1000 || model > 4000) return {};
    return kSystems[model / 1000 - 1];
}

int SystemModelOf(const std::string& name) {
    for (int i = 0; i < 4; ++i)
        if (name == kSystems[i]) return (i + 1) * 1000;
    return 0;
}

// Keeps a selection only if the current list offers it, otherwise clears it; processorItems
// therefore has to be filled first.
void CompilerOptionsModel::SelectProcessor(const std::string& name) {
    bool listed = false;
    for (const std::string& item : processorItems)
        listed = listed || item == name;
    // Callers pass the member `processor` itself as `name`; the conditional makes a temporary copy
    // before the member is assigned.
    processor = listed ? name : std::string();
}

// Rebuilds the list from `system` and sets the flags that follow from it. For an unknown system
// the list stays empty, the processor is cleared and the enabled flags keep their former state.
void CompilerOptionsModel::FillProcessorList() {
    processorItems.clear();
    if (miboOnly) {
        // The co-processor's program has one processor and no memory choice.
        processorItems = {kMiboProcessorName};
        processor = kMiboProcessorName;
        memoryEnabled = false;
        memoryCleared = true;
        return;
    }
    if (system == "Tarvo-Vedra") {
        processorItems = {"T11"};
        if (interfaceT9Enabled) processorItems.push_back("Interface T9");
        processorItems.insert(processorItems.end(), {"T10", "T9", "T8", "T5", "T4"});
        SelectProcessor(processor);
        memoryEnabled = true;
        standardChoice = 0;
        standardNoEnabled = standardYesEnabled = false;
    } else if (system == "Tarvo-Sorel" || system == "Tarvo-Nilo16") {
        processorItems = {"T9"};
        processor = "T9";
        memoryEnabled = false;
        standardNoEnabled = standardYesEnabled = true;
    } else if (system == "Tarvo-Dorka") {
        processorItems = {"T9", "T8", "T5", "T4", "T2"};
        SelectProcessor(processor);
        memoryEnabled = true;
    } else {
        processor.clear();
    }
}

// Has the last word after a pick. For "Tarvo-Vedra" with T9, FillProcessorList enables the memory
// choice and this method turns it off again, since only the processors of IsTransputerName have
// one.
void CompilerOptionsModel::ApplyCommonRule() {
    if (IsTransputerName(processor)) {
        memoryEnabled = true;
        memoryCleared = false;
        standardNoEnabled = standardYesEnabled = false;
        return;
    }
    memoryCleared = true;
    memoryEnabled = false;
    const bool vedra = system == "Tarvo-Vedra";
    // Both flags end up off for "Tarvo-Vedra" and on for the other known systems; for an unknown
    // name they are left alone.
    if (vedra || SystemModelOf(system) != 0) standardNoEnabled = standardYesEnabled = !vedra;
}

// Uses the stored processor without ApplyCommonRule, so for a processor outside IsTransputerName
// the two standard flags stay as FillProcessorList left them.
void CompilerOptionsModel::Open() {
    FillProcessorList();
    if (IsTransputerName(processor)) {
        memoryEnabled = true;
        standardChoice = 1;
        standardNoEnabled = standardYesEnabled = false;
    } else {
        memoryCleared = true;
        memoryEnabled = false;
    }
}

void CompilerOptionsModel::PickSystem(const std::string& name) {
    // Has to be set before the list is rebuilt. Going from "Tarvo-Vedra" with T10 to "Tarvo-Dorka"
    // clears the processor, as T10 is not in the new list.
    system = name;
    FillProcessorList();
    ApplyCommonRule();
}

void CompilerOptionsModel::PickProcessor(const std::string& name) {
    processor = name;
    if (IsTransputerName(name)) {
        memoryEnabled = true;
        memoryCleared = false;
        standardChoice = 1;
        standardNoEnabled = standardYesEnabled = false;
    } else {
        if (name == "T10") {
            standardChoice = 0;
        } else if (system == "Tarvo-Vedra") {
            standardChoice = 0;
            standardNoEnabled = false;
        } else {
            standardNoEnabled = true;
        }
        memoryCleared = true;
        memoryEnabled = false;
    }
    // Overwrites standardNoEnabled from the branch above for a known system, but never touches
    // standardChoice, so the choice made above stands.
    ApplyCommonRule();
}

ProcessOptionValues LoadProcessOptions(const ProcessSettings& s, int processorCode, int debugMode,
                                       bool& priorityRaised) {
    ProcessOptionValues v;
    v.delay = s.delay;
    v.loops = s.loops;
    v.priorityChoice = s.priority;
    // Process numbers count from 1, the choices from 0.
    v.processChoice = s.processNumber - 1;
    v.eventChoice = s.eventSource;
    v.version = s.version;
    v.processorCode = processorCode;
    v.longDelayChoice = s.fastStop != 0 ? 1 : 0;
    v.locationChoice = s.atsram;
    // The choice is inverted: 0 means optimise, 1 means do not. An optLevel of 2 gives choice 0
    // and the level text "2".
    v.optimiseChoice = s.optLevel != 0 ? 0 : 1;
    if (s.optLevel >= 0 && s.optLevel <= 2) v.optLevelText = std::to_string(s.optLevel);
    v.debugMode = debugMode;
    v.levelText = std::to_string(s.level);
    v.extEvent = {s.extEventSource, s.extEventMask, s.extEventValue, s.extEventOption};
    // An externally triggered process always runs at high priority.
    priorityRaised = s.eventSource == 1 && s.priority != 0;
    // Only the dialog's copy is raised; the settings change when the options are stored.
    // `priorityRaised` tells the caller about it.
    if (priorityRaised) v.priorityChoice = 0;
    return v;
}

bool StoreProcessOptions(const ProcessOptionValues& v, ProcessSettings& s, bool transputer) {
    // The copy must be taken before the first assignment, as it serves the comparison at the end
    // and the old optLevel.
    const ProcessSettings before = s;
    s.extEventSource = v.extEvent[0];
    s.extEventMask = v.extEvent[1];
    s.extEventValue = v.extEvent[2];
    s.extEventOption = v.extEvent[3];
    // No radio checked (a number the dialog does not offer): the source's number stays.
    if (v.processChoice >= 0) s.processNumber = v.processChoice + 1;
    if (v.priorityChoice >= 0) s.priority = v.priorityChoice;
    if (v.eventChoice >= 0) {
        s.eventSource = v.eventChoice;
        s.noEvent = v.eventChoice == 2 ? 1 : 0;
    }
    s.version = v.version;
    s.delay = v.delay;
    if (transputer) {
        s.loops = v.loops;
        s.loopsSet = v.loops > 0 ? 1 : 0;
        if (v.longDelayChoice >= 0) s.fastStop = v.longDelayChoice;
        // Here the choice is only on or off. On keeps a nonzero level, so 2 stays 2, and turns 0
        // into 1; off gives 0.
        s.optLevel = v.optimiseChoice == 0 ? (before.optLevel != 0 ? before.optLevel : 1) : 0;
    } else {
        s.atsram = v.locationChoice;
        s.optLevel = v.optimiseChoice == 1 ? 0 : port::Atoi32(v.optLevelText);
        // An empty text keeps the stored level.
        if (!v.levelText.empty()) s.level = port::Atoi32(v.levelText);
        // The co-processor's processes run endlessly.
        if (v.processorCode == 0x9001) s.loops = s.loopsSet = 0;
    }
    // True when a compared setting changed. A priority of 1 with event source 1 loads as 0, so
    // confirming the dialog untouched already counts as a change.
    return s.processNumber != before.processNumber || s.priority != before.priority ||
           s.eventSource != before.eventSource || s.version != before.version || s.delay != before.delay ||
           s.loops != before.loops || s.fastStop != before.fastStop || s.atsram != before.atsram ||
           s.optLevel != before.optLevel || s.level != before.level ||
           s.extEventSource != before.extEventSource || s.extEventMask != before.extEventMask ||
           s.extEventValue != before.extEventValue || s.extEventOption != before.extEventOption;
}

std::string PriorityRaisedText(int english) {
    return english ? "Priority was set to high. Please confirm with ok."
                   : "Priorit\xC3\xA4t wurde auf Hoch gesetzt. Bitte mit OK best\xC3\xA4tigen.";
}

std::string DirectoryForProfile(std::string directory) {
    // Blanks go before the slash is tested: "/lib/  " becomes "/lib/" and "/lib" becomes "/lib/".
    // An empty or blank entry stays empty and does not turn into the root directory.
    while (!directory.empty() && directory.back() == ' ')
        directory.pop_back();
    if (!directory.empty() && directory.back() != '/') directory += '/';
    return directory;
}

// The literals are split after \xBC because a hex escape takes in every hex digit that follows,
// and the "be" of "ber" would become part of it.
const std::array<ConnectProtocol, 7> kConnectProtocols = {{
    {"NetBios \xC3\xBC"
     "ber NetBEUI",
     "ncacn_nb_nb"},
    {"IPX        \xC3\xBC"
     "ber NetBEUI",
     "ncacn_nb_ipx"},
    {"TCP       \xC3\xBC"
     "ber NetBEUI",
     "ncacn_nb_tcp"},
    {"TCP       \xC3\xBC"
     "ber IP",
     "ncacn_ip_tcp"},
    {"Named Pipes", "ncacn_np"},
    {"SPX", "ncacn_spx"},
    {"DECnet", "ncacn_dnet_nsp"},
}};

// Compares the whole text, including the padding blanks, so a caller has to pass the table's text
// unchanged.
std::string ProtocolSequenceOf(const std::string& text) {
    for (const auto& p : kConnectProtocols)
        if (text == p.text) return p.sequence;
    return {};
}

std::string ConnectInformationText() {
    static const char* const lines[] = {
        "There are different methods to operate and monitor remotely an",
        "Tarvo system, which is connected to another PC in a network.",
        "",
        "1.: The (new) TarvoTCPIPserver , which we recommed to use.",
        "      For this method, the settings and buttons below MUST NOT be used !",
        "      For more information, please read : ",
        "          C:\\Tarvo\\Tools\\TarvoTCPIPserver\\TarvoTCPIP.HLP",
        "",
        "2.: The (old) Tarvoserver, which is obsolete.",
        "      For this method, the settings and buttons below must be used. ",
        "      For more information, please read :",
        "          C:\\Tarvo\\Tools\\Tarvoserver\\Tarvoserver_eng.pdf",
    };
    std::string text;
    for (size_t i = 0; i < std::size(lines); ++i) {
        // The break goes before every line but the first, so the text does not end with one.
        if (i) text += "\r\n";
        text += lines[i];
    }
    return text;
}

// Stores the message twice: as the latest of its process, replacing the one before, and appended
// to the running history. A process number outside 0 to kProcesses - 1 changes nothing.
bool DebugMessageLog::AddProcessMessage(const std::string& message, int process) {
    if (process < 0 || process >= kProcesses) return false;
    m_last[process] = message;
    if (!m_history.empty()) m_history += "\r\n";
    m_history += "Process " + std::to_string(process) + ":" + message;
    return true;
}

// An empty result stands both for a process without a message and for a number out of range.
std::string DebugMessageLog::GetProcessMessage(int process) const {
    return process >= 0 && process < kProcesses ? m_last[process] : std::string();
}

// The history keeps the message; only ClearHistory empties both.
void DebugMessageLog::ClearProcessMessage(int process) {
    if (process >= 0 && process < kProcesses) m_last[process].clear();
}

void DebugMessageLog::ClearAllProcessMessages() {
    for (std::string& m : m_last)
        m.clear();
}

void DebugMessageLog::ClearHistory() {
    ClearAllProcessMessages();
    m_history.clear();
}

// Lays labels out in rows of five, counting from 1. Number 5 starts at 120, 0 and number 7, with i
// = 6, at 30, 20; the last two values are the same for every label.
LabelRect ResourceLabelRect(int number) {
    const int i = number - 1;
    return {(i % 5) * 30, (i / 5) * 20, 20, 15};
}
