// What the trace window computes, without a window: the copy of the device's
// trace buffer, the display of the main program beside its value column, the
// value texts and the text report. The widgets only render this.
#pragma once

#include "build_request.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// Editor line index + this = source line number (the options header).
constexpr int kTraceLineOffset = 14;
constexpr int kTraceValueColumn = 13;
constexpr int kTraceTigerCode = 0x6000;

// What the window reads from the editor view it belongs to.
struct TraceViewData {
    std::string documentPath;
    std::vector<std::string> editorLines; // without line ends
    ProcessSettings process;
    TraceSettings trace;
    std::map<std::string, std::string> variableSymbols;
    std::vector<std::string> defineNames, defineValues;
    int processorCode = 21062;
    int tabSize = 2;
};

// The PC's copy of the trace DATA array (element 1 = words[0]).
struct TraceBuffer {
    std::vector<int32_t> words;
    int length = 0;
    bool dataValid = false;
    bool incomplete = true; // the device may still append records
    int filledEnd = 0;      // one past the last valid word

    // Takes a fresh read of `length` words and derives filledEnd; a wild
    // free-word count is bounded by what was read.
    void Accept(std::vector<int32_t> read, int bufferLength);
    void Invalidate();
    int RecordStep(int processorCode) const { return processorCode == kTraceTigerCode ? 4 : 2; }
    // Index of the line word of the record at r.
    static int LineWord(int r, int processorCode) { return r + (processorCode == kTraceTigerCode ? 2 : 1); }
};

// The device side the window talks to (the device library in the IDE, a
// fake in tests).
class TraceDevice {
public:
    virtual ~TraceDevice() = default;
    virtual int32_t GetValue(int valueNumber) = 0;
    // 0 on success.
    virtual int ReadData(int dataNumber, int count, int32_t* destination) = 0;
    virtual void WriteData(int dataNumber, int first, int count, const int32_t* source) = 0;
    virtual int32_t ReadMemory(int32_t address) = 0;
};

// The system value that is non-zero while the process runs (processes 11 on
// keep their delays at 900 + n, so those read 5890 + n).
int TraceRunningValueNumber(int processNumber);
// Where the device keeps the address table of its DATA arrays; 0 when the
// processor has none known (New Values then does nothing).
int32_t TraceDataTableBase(int processorCode);

// Reads the trace array into `buffer` when it may still grow; false on a
// failed read (the buffer is then invalid).
bool FetchTraceBuffer(TraceDevice& device, const TraceViewData& view, TraceBuffer& buffer);
// Re-arms the device's trace buffer; false when nothing was written.
bool RearmTraceBuffer(TraceDevice& device, const TraceViewData& view, TraceBuffer& buffer);

// Value texts. The window: six digits, upper-case, one "0" dropped after
// "E-". The report: the printf text as is.
std::string TraceWindowFloatText(double value);
std::string TraceReportFloatText(double value);
float TraceWordAsFloat(int32_t word);
// The TigerSHARC's double built from its two value words.
double TraceTigerDouble(int32_t first, int32_t second);

// Type code of the variable a statement assigns (3 integer, 5 float, ...;
// -1 when the view's map does not know it); `tiger` adds 7 and 8.
int TraceVariableType(const TraceViewData& view, std::string text, bool tiger);

// The code of a statement as the block structure reads it: upper-cased,
// tabs as blanks, trimmed, without REM and ' comments.
std::string TraceCode(const std::string& statement);

// The display of the main program: one line per entry, value column first.
// Routine calls the user expanded show the routine's lines above the call.
struct TraceDisplay {
    struct Routine {
        std::string name;
        int first = 0, last = 0; // editor indexes of the header and closing line
    };
    // Calls, outermost first, by the source line of each calling line.
    using CallPath = std::vector<int>;
    struct Expansion {
        CallPath path;
        int routine = 0; // index into subs, or subs.size() + index into functions
        int first = 0;   // display line of the routine's header line
        int parent = -1; // the expansion the calling line belongs to; -1 the main program
    };
    std::vector<std::string> lines;   // without line ends; the last one is the 17 blanks
    std::vector<bool> traced;         // black (traced) or grey, per display line
    std::vector<int> sourceToDisplay; // by source line number of the main program; -1 not shown
    std::vector<int> displayToSource; // by display line
    std::vector<int> owner;           // by display line: its expansion, -1 the main program
    std::vector<Routine> subs, functions;
    std::vector<Expansion> expansions;
    std::set<CallPath> expanded;
    int routineBoundary = 0; // source lines at or above belong to routines
    int programLines = 0;    // display lines before the padding
    int SourceToDisplay(int line) const;
    int DisplayToSource(int line) const;
    bool IsRoutineHeaderLine(int line) const;
    // The routine whose header stands on a source line, or -1.
    int RoutineOfHeader(int line) const;
    const Routine& RoutineAt(int index) const;
    int RoutineCount() const { return static_cast<int>(subs.size() + functions.size()); }
    // The routine a statement's code calls, or -1.
    int CalledRoutine(const std::string& code) const;
    // The calls that lead to a display line, then its own source line.
    CallPath PathOf(int displayLine) const;
    int FindExpansion(int parent, int callLine) const;
};
TraceDisplay BuildTraceDisplay(const TraceViewData& view,
                               const std::set<TraceDisplay::CallPath>& expanded = {});
// Expands the call on a display line, or collapses it with the calls
// expanded inside it; false when the line calls no routine.
bool ToggleCallExpansion(const TraceViewData& view, TraceDisplay& display, int displayLine);

// Writes `text` right-aligned into the value column of a display line.
void SetValueColumn(std::string& displayLine, const std::string& text);

// The text report (CRLF lines). `sectionsFound` is false when the program
// has no section: the report then holds the four header lines only.
std::string TraceReportText(const TraceViewData& view, const TraceBuffer& buffer, bool* sectionsFound);
// Each tab becomes `tabSize` blanks.
std::string ExpandTabs(const std::string& text, int tabSize);
