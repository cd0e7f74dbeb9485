// What Zentrel's parameter pane and its poll tick decide, without widgets:
// the scroll position over Par 1..80 (two per row, always odd), the keys
// that move between the fields, what a field sends, and the one poll cycle
// that feeds the pane, the register window, the processes window and the
// status bar.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class CParameterPaneLogic {
public:
    static constexpr int kFields = 80;

    // A new client height: visible, maxPos and the extra-row flag; true when
    // pos changed and the rows must be arranged again.
    bool Layout(int clientHeight);
    // After every change of pos: clamps it and makes it odd.
    void Arrange();
    enum class Scroll { LineUp, LineDown, PageUp, PageDown, Thumb, Top, Bottom };
    void OnScroll(Scroll code, int thumb = 0);
    // Down and Up in field j: the field that has the focus afterwards (pos
    // may have moved).
    int KeyDown(int field);
    int KeyUp(int field);

    // Par number of field j (1-based); above 80 the field takes no part.
    int Parameter(int field) const { return pos + field; }
    bool InRange(int field) const { return field >= 0 && field < kFields && Parameter(field) <= kFields; }
    // " 1:", "10:", empty above Par 80.
    std::string Label(int field) const;
    // The y of row r (fields 2r and 2r+1); rows that do not fit lie off the pane.
    static int RowY(int row, int clientHeight);
    // The scroll bar's range: 1..ScrollMax().
    int ScrollMax() const { return extraRow ? maxPos : maxPos + 2; }

    // The text a field shows for its polled value (hexadecimal when flagged).
    std::string ValueText(int field) const;
    // A field gets the focus with `text`.
    void FocusIn(int field, const std::string& text);
    enum class Send { Nothing, Sent, Refused };
    // Takes the typed text of field j: Refused when it is not a number (the
    // caller shows the text at focus again); Sent when the value went out.
    Send SendParameter(int field, const std::string& text, bool enterKey,
                       const std::function<bool(int number, int value)>& send);

    int pos = 1;
    int visible = 1;
    int maxPos = 80;
    bool extraRow = true;
    bool busy = false;
    std::array<int32_t, kFields> polled{};
    std::array<bool, kFields> hex{}; // per parameter
    std::array<bool, kFields> editing{}, sent{};
    std::array<int32_t, kFields> lastSent{};
    std::string textAtFocus;
};

// The reads of one tick; the default goes through the command channel.
struct MiboPollCalls {
    std::function<bool(int32_t* words)> readValueBlock; // 164 words
    std::function<bool(int32_t* words)> readRegisters;  // 14 words
    std::function<bool(int32_t* word)> readStatus;
};
MiboPollCalls BindMiboChannelPollCalls();

// Where a tick's results go; an empty function is a window that is not there.
struct MiboPollTargets {
    std::function<void(const int32_t* par)> showParameters; // 80 words
    std::function<bool()> registerWindowOpen;
    std::function<void(const int32_t* registers)> showRegisters;
    std::function<void(int32_t workload)> showWorkload;    // -1: none
    std::function<void(const int32_t* delays)> showDelays; // processes 1..4
    std::function<bool()> processesWindowOpen;
    std::function<void(const int16_t* states, const int32_t* delays, const int32_t* errors)> updateProcesses;
    std::function<void()> stopPolling; // a read failed
};

// The 200 ms tick: the value block on every tick, the registers while their
// window is open, status word and process states every fifth tick (the
// first on the first tick).
class CZentrelPollTick {
public:
    struct Inputs {
        bool busy = false;
        bool cyclicUpdate = false;
        bool buildRunning = false;
        int deviceNumber = 0;
    };
    enum class Result { Skipped, Idle, Polled, Failed };
    Result Tick(const Inputs& in, const MiboPollCalls& calls, const MiboPollTargets& to);
    bool updating = true;
    int counter = 4;
};
