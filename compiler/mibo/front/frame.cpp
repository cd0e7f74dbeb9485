// The fixed frame around the three sections of every Mibo process.
#include "front.h"
#include "front_state.h"

#include "port.h"

namespace {

struct FrameRow {
    int when; // -1 always, 0..2 only for that event source, 3 unless the source is 2
    const char* mnemonic;
    const char* operand; // nullptr: a setting of the process, or no operand
    const char* mode;
};

bool Applies(int when, int source) {
    return when == -1 || when == source || (when == 3 && source != 2);
}

void Add(const char* mnemonic, const std::string& operand, const char* mode = "") {
    g_InstructionStack_mibo->AddInstruction(mnemonic, operand, 0, 0, mode, 0, 0, 0);
}

void Label(const std::string& name) {
    g_InstructionStack_mibo->AddInstruction("", name, 1, 0, "", 0, 0, 0);
}

template <size_t N> void AddRows(const FrameRow (&rows)[N], int source) {
    for (const FrameRow& row : rows) {
        if (!Applies(row.when, source)) continue;
        if (row.mnemonic[0] == ':')
            Label(row.operand);
        else
            Add(row.mnemonic, row.operand ? row.operand : "", row.mode);
    }
}

constexpr int kAlways = -1, kTimer = 0, kExternal = 1, kWithEvents = 3;

} // namespace

std::string FrameConstant_mibo(int32_t value) {
    return port::HexZero(static_cast<uint32_t>(value));
}

void AddFramePrologue_mibo(const ProcessSettings& p) {
    const int e = p.eventSource;
    Label("MA@INITPOINTER");
    Add("NOP", "");
    if (e != 2) {
        Add("LDC", "MA_@EVENT_KOMM");
        Add("STREG", "114");
        Add("LDC", "1");
        Add("STREG", "111");
        Add("LDC", "2");
        Add("STREG", "110");
    }
    if (e == 1) {
        Add("LDC", "0");
        Add("STREG", "120");
        Add("LDC", FrameConstant_mibo(p.extEventSource));
        Add("STREG", "103");
        Add("LDC", FrameConstant_mibo(p.extEventValue));
        Add("STREG", "101");
        Add("LDC", FrameConstant_mibo(p.extEventMask));
        Add("STREG", "102");
        Add("LDC", FrameConstant_mibo(p.extEventOption));
        Add("STREG", "100");
    }
    Add("LDC", "1");
    if (e != 2) Add("STI", "@ILN@2@ZUSTAND_EXTERN", "NOP");
    Add("STI", "@IGN@2@PROZESS_RUNNING");
    if (e == 0) {
        Add("LDC", FrameConstant_mibo(p.delay));
        Add("STI", "@IGN@2@GLOBALDELAY");
        Add("LDC", "MA@EVENTPOINTER");
        Add("STREG", "124");
        Add("LDC", "0");
        Add("STREG", "100");
    }
}

void AddInitEpilogue_mibo(const ProcessSettings& p) {
    static constexpr FrameRow kRows[] = {
        {kTimer, "LDI", "@IGN@2@GLOBALDELAY", ""},
        {kTimer, "STI", "@ILN@2@ZUSTAND_DELAY", "NOP"},
        {kTimer, "STREG", "12A", "NOP"},
        {kTimer, "LDTIMER", nullptr, ""},
        {kTimer, "ADD", nullptr, ""},
        {kTimer, "STREG", "121", ""},
        {kTimer, "LDC", "1", ""},
        {kTimer, "STREG", "120", ""},
        {kAlways, "NOP", nullptr, ""},
        {kAlways, "JMP", "MA@EVENTPOINTER", ""},
    };
    AddRows(kRows, p.eventSource);
}

void AddEventHead_mibo(const ProcessSettings& p) {
    Label("MA@EVENTPOINTER");
    g_CurrentSection_mibo = 3;
    if (p.eventSource == 1) Add("ALTWAIT", "");
}

void AddEventTail_mibo(const ProcessSettings& p) {
    if (p.eventSource == 1) Add("JMP", "MA@EVENTPOINTER");
    if (p.eventSource == 0) {
        Label("MA@ALTWAIT");
        Add("ALTWAIT", "");
    }
}

void AddFinishHead_mibo() {
    Label("MA@FINISHPOINTER");
    Label("MAINTENDE");
}

void AddFinishEpilogue_mibo(const ProcessSettings& p) {
    static constexpr FrameRow kEpilogue[] = {
        {kAlways, "LDC", "0", ""},
        {kWithEvents, "STI", "@ILN@2@ZUSTAND_EXTERN", "NOP"},
        {kAlways, "STI", "@IGN@2@PROZESS_RUNNING", ""},
        {kExternal, "LDC", "0", ""},
        {kExternal, "STREG", "100", ""},
        {kExternal, "JMP", "MA@EVENTPOINTER", ""},
        {kTimer, "LDC", "0", ""},
        {kTimer, "STREG", "120", ""},
        {kTimer, "JMP", "MA@ALTWAIT", ""},
    };
    // The event routine, whose address the prologue puts into register 114.
    static constexpr FrameRow kEventRoutine[] = {
        {kWithEvents, ":", "MA_@EVENT_KOMM", ""},
        {kWithEvents, "LDC", "0", ""},
        {kWithEvents, "STREG", "11F", "NOP"},
        {kTimer, "LDI", "@IGN@2@GLOBALDELAY", ""},
        {kTimer, "LDI", "@ILN@2@ZUSTAND_DELAY", ""},
        {kTimer, "JE", "MA_@EVENT_KOMM_DELAY", "DOWN"},
        {kTimer, "LDI", "@IGN@2@GLOBALDELAY", ""},
        {kTimer, "STI", "@ILN@2@ZUSTAND_DELAY", "NOP"},
        {kTimer, "STREG", "12A", ""},
        {kTimer, ":", "MA_@EVENT_KOMM_DELAY", ""},
        {kTimer, "LDC", "0", ""},
        {kWithEvents, "LDI", "@IGN@2@PROZESS_RUNNING", "UP"},
        {kWithEvents, "LDI", "@ILN@2@ZUSTAND_EXTERN", "UP"},
        {kExternal, "JE", "MA@EVENTPOINTER", "DOWN"},
        {kTimer, "JE", "MA@ALTWAIT", "DOWN"},
        {kWithEvents, "JL", "MA@FINISHPOINTER", "NOP"},
        {kWithEvents, "LDC", "01", ""},
        {kWithEvents, "JE", "MA@INITPOINTER", ""},
        {kExternal, "JMP", "MA@EVENTPOINTER", ""},
        {kTimer, "JE", "MA@ALTWAIT", "DOWN"},
    };
    AddRows(kEpilogue, p.eventSource);
    AddRows(kEventRoutine, p.eventSource);
}
