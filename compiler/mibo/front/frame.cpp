// The fixed frame around the three sections of every Mibo process.
#include "mibo/front/front.h"
#include "mibo/front/front_state.h"

#include "mibo/emit/emit_state.h"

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

template <size_t N> void AddRows(const FrameRow (&rows)[N], int source) {
    for (const FrameRow& row : rows) {
        if (!Applies(row.when, source)) continue;
        if (row.mnemonic[0] == ':')
            EmitLabel_mibo(row.operand);
        else
            Emit_mibo(row.mnemonic, row.operand ? row.operand : "", row.mode);
    }
}

constexpr int kAlways = -1, kTimer = 0, kExternal = 1, kWithEvents = 3;

} // namespace

std::string FrameConstant_mibo(int32_t value) {
    return port::HexZero(static_cast<uint32_t>(value));
}

void AddFramePrologue_mibo(const ProcessSettings& p) {
    const int e = p.eventSource;
    EmitLabel_mibo("MA@INITPOINTER");
    Emit_mibo("NOP", "");
    if (e != 2) {
        Emit_mibo("LDC", "MA_@EVENT_KOMM");
        Emit_mibo("STREG", "114");
        Emit_mibo("LDC", "1");
        Emit_mibo("STREG", "111");
        Emit_mibo("LDC", "2");
        Emit_mibo("STREG", "110");
    }
    if (e == 1) {
        Emit_mibo("LDC", "0");
        Emit_mibo("STREG", "120");
        Emit_mibo("LDC", FrameConstant_mibo(p.extEventSource));
        Emit_mibo("STREG", "103");
        Emit_mibo("LDC", FrameConstant_mibo(p.extEventValue));
        Emit_mibo("STREG", "101");
        Emit_mibo("LDC", FrameConstant_mibo(p.extEventMask));
        Emit_mibo("STREG", "102");
        Emit_mibo("LDC", FrameConstant_mibo(p.extEventOption));
        Emit_mibo("STREG", "100");
    }
    Emit_mibo("LDC", "1");
    if (e != 2) Emit_mibo("STI", "@ILN@2@ZUSTAND_EXTERN", "NOP");
    Emit_mibo("STI", "@IGN@2@PROZESS_RUNNING");
    if (e == 0) {
        Emit_mibo("LDC", FrameConstant_mibo(p.delay));
        Emit_mibo("STI", "@IGN@2@GLOBALDELAY");
        Emit_mibo("LDC", "MA@EVENTPOINTER");
        Emit_mibo("STREG", "124");
        Emit_mibo("LDC", "0");
        Emit_mibo("STREG", "100");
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
    EmitLabel_mibo("MA@EVENTPOINTER");
    g_CurrentSection_mibo = 3;
    if (p.eventSource == 1) Emit_mibo("ALTWAIT", "");
}

void AddEventTail_mibo(const ProcessSettings& p) {
    if (p.eventSource == 1) Emit_mibo("JMP", "MA@EVENTPOINTER");
    if (p.eventSource == 0) {
        EmitLabel_mibo("MA@ALTWAIT");
        Emit_mibo("ALTWAIT", "");
    }
}

void AddFinishHead_mibo() {
    EmitLabel_mibo("MA@FINISHPOINTER");
    EmitLabel_mibo("MAINTENDE");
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
