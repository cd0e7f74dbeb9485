// Lines the driver adds to a process before it compiles it: the error word
// of a debug build, the trace buffer and the trace code of each section,
// and the timing measurement of the timing analyser.
#include "tiger/front/instrumentation.h"

#include "tiger/front/front_state.h"

#include "tiger/regs/allocator.h"

#include "build_settings.h"
#include "compile_error.h"
#include "port.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

void InsertFront(SectionLineSet_tiger& set, const std::vector<std::string>& lines) {
    set.texts.insert(set.texts.begin(), lines.begin(), lines.end());
    set.numbers.insert(set.numbers.begin(), lines.size(), 0);
    set.files.insert(set.files.begin(), lines.size(), 0);
}

void AppendAll(SectionLineSet_tiger& set, const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        set.Append(line);
}

// The trace registers of a section: scratch, counter, pointer.
struct TraceRegisters {
    std::string scratch, counter, pointer;
};
const TraceRegisters kHighSet{"K13", "K14", "K15"};
const TraceRegisters kLowSet{"K25", "K26", "K27"};

std::string Asm(const std::string& text) {
    return "@asm@" + text;
}

// A section record: the label's line number, counted into both slots.
void SectionRecord(std::vector<std::string>& out, const TraceRegisters& r, int line) {
    out.push_back(Asm(r.scratch + " = " + FormatTraceLineNumber_tiger(line) + ";;\n"));
    for (int slot = 0; slot < 2; ++slot) {
        out.push_back(Asm(r.counter + " = " + r.counter + " - 1;;\n"));
        out.push_back(Asm("IF NKLE;do, [" + r.pointer + " += 2] = " + r.scratch + ";;\n"));
    }
}

// A later section takes counter and pointer from the buffer header; with
// tracing disabled the counter is cleared.
void ReloadTraceState(std::vector<std::string>& out, const TraceRegisters& r, const std::string& address) {
    out.push_back(Asm(r.scratch + " = [j31 + " + address + "];;\n"));
    out.push_back(Asm(r.counter + " = [" + r.scratch + " + 1];;\n"));
    out.push_back(Asm(r.pointer + " = [" + r.scratch + " + 2];;\n"));
    out.push_back(Asm(r.scratch + " = [J29 + @ILN@2@TRAC_ENABLED];;\n"));
    out.push_back(Asm("COMP(" + r.scratch + ",0);;\n"));
    out.push_back(Asm("IF KEQ;do, " + r.counter + " = 0;;\n"));
}

std::vector<std::string> SaveTraceState(const TraceRegisters& r, const std::string& address) {
    return {Asm(r.scratch + " = [j31 + " + address + "];;\n"),
            Asm("[" + r.scratch + " + 1] = " + r.counter + ";;\n"),
            Asm("[" + r.scratch + " + 2] = " + r.pointer + ";;\n")};
}

// Saves counter and pointer only while tracing is enabled.
std::vector<std::string> SaveWhenEnabled(const TraceRegisters& r, const std::string& address,
                                         const char* label, bool clampCounter) {
    std::vector<std::string> out = {Asm(r.scratch + " = [J29 + @ILN@2@TRAC_ENABLED];;\n"),
                                    Asm("COMP(" + r.scratch + " , 0);;\n"),
                                    Asm(std::string("IF KEQ, JUMP ") + label + "(NP);;\n"),
                                    Asm(r.scratch + " = [j31 + " + address + "];;\n")};
    if (clampCounter) out.push_back(Asm(r.counter + " = MAX(" + r.counter + ",0);;\n"));
    out.push_back(Asm("[" + r.scratch + " + 1] = " + r.counter + ";;\n"));
    out.push_back(Asm("[" + r.scratch + " + 2] = " + r.pointer + ";;\n"));
    out.push_back(Asm(std::string(label) + ":\n"));
    return out;
}

} // namespace

std::string FormatTraceLineNumber_tiger(int lineNumber) {
    return port::HexZero(static_cast<uint32_t>(lineNumber));
}

void AddErrorWordAndTraceSetup_tiger(SectionLineSets_tiger& sets, TraceSettings* trace) {
    const bool hasLowInit = g_HasLowInit_tiger != 0;
    if (g_DebugMode_tiger) (hasLowInit ? sets.lowInit : sets.init).Prepend("PROZESS_FEHLER=0");
    if (!trace || !trace->enabled) return;
    // The start code writes the header and the start record before it
    // tests the counter: a shorter buffer would be overrun.
    if (trace->bufferLength < 7) RaiseCompileError(6);

    const int n = trace->dataNumber, m = trace->bufferLength;
    AppendAll(sets.declarations, {"GLOBAL DATA[" + std::to_string(n) + "][" + std::to_string(m) +
                                      "] AS INTEGER" + (trace->dmLocal ? " AT DM_LOCAL" : ""),
                                  "DIM @MACROCALL AS INTEGER", "DIM @TRAC_ENABLED AS INTEGER",
                                  "DIM @TRAC_EVENTCOUNT AS INTEGER"});
    const std::string a = port::HexDigits(0x10022cu + static_cast<uint32_t>(n));
    const std::string c = port::HexZero(static_cast<uint32_t>((m - 4) / 2));
    const TraceRegisters& section = g_HighPriorityProcess ? kHighSet : kLowSet;

    // The first section to run sets the buffer up and writes the start record.
    std::vector<std::string> first;
    const TraceRegisters& r = hasLowInit ? kLowSet : section;
    std::string counterLower = r.counter;
    counterLower[0] = 'k';
    if (hasLowInit) {
        first = {Asm(r.pointer + " = [j31 + " + a + "];;\n"), Asm(r.pointer + " = " + r.pointer + " + 3;;\n"),
                 Asm(r.counter + " = 1;;\n"), Asm("[J29 + @ILN@2@TRAC_ENABLED] = " + r.counter + ";;\n")};
    } else {
        first = {Asm(r.pointer + " = 1;;\n"), Asm("[J29 + @ILN@2@TRAC_ENABLED] = " + r.pointer + ";;\n"),
                 Asm(r.pointer + " = [j31 + " + a + "];;\n"),
                 Asm(r.pointer + " = " + r.pointer + " + 3;;\n")};
    }
    first.push_back(Asm(counterLower + " = " + c + ";;\n"));
    first.push_back(Asm("[" + r.pointer + " += 2] = " + r.counter + ";;\n"));
    first.push_back(Asm("[" + r.pointer + " += 2] = " + r.counter + ";;\n"));
    if (hasLowInit) {
        SectionRecord(first, r, g_LowInitLine_tiger);
        InsertFront(sets.lowInit, first);
        AppendAll(sets.lowInit, SaveTraceState(kLowSet, a));
        std::vector<std::string> init;
        ReloadTraceState(init, kHighSet, a);
        SectionRecord(init, kHighSet, g_InitLine_tiger);
        InsertFront(sets.init, init);
    } else {
        if (g_InitLine_tiger > 0) SectionRecord(first, r, g_InitLine_tiger);
        InsertFront(sets.init, first);
    }

    std::vector<std::string> event;
    ReloadTraceState(event, section, a);
    event.push_back(Asm(section.scratch + " = [J29 + @ILN@2@TRAC_EVENTCOUNT];;\n"));
    event.push_back(Asm(section.scratch + " = " + section.scratch + " + 1;;\n"));
    event.push_back(Asm("[J29 + @ILN@2@TRAC_EVENTCOUNT] = " + section.scratch + ";;\n"));
    event.push_back(Asm(section.counter + " = " + section.counter + " - 1;;\n"));
    event.push_back(Asm("IF NKLE;do, [" + section.pointer + " += 2] = " + section.scratch + ";;\n"));
    event.push_back(Asm(section.scratch + " = " + FormatTraceLineNumber_tiger(g_EventLine_tiger) + ";;\n"));
    event.push_back(Asm(section.counter + " = " + section.counter + " - 1;;\n"));
    event.push_back(Asm("IF NKLE;do, [" + section.pointer + " += 2] = " + section.scratch + ";;\n"));
    InsertFront(sets.event, event);
    InsertFront(sets.finish,
                {Asm("K25 = [j31 + " + a + "];;\n"), Asm("K26 = [K25 + 1];;\n"), Asm("K27 = [K25 + 2];;\n")});

    const TraceRegisters& i = hasLowInit ? kHighSet : section;
    AppendAll(sets.init,
              {Asm(i.scratch + " = 0;;\n"), Asm("[J29 + @ILN@2@TRAC_EVENTCOUNT] = " + i.scratch + ";;\n")});
    AppendAll(sets.init, SaveWhenEnabled(i, a, "MATRACE_INIT_NO_SAVE", false));
    AppendAll(sets.event, SaveWhenEnabled(section, a, "MATRACE_EVENT_NO_SAVE", true));
    AppendAll(sets.finish, SaveTraceState(kLowSet, a));
}

namespace {

// The fixed registers of the measurement: record pointer and three scratch
// registers, each also as an operand without its block letter.
struct TimingRegisters {
    std::string p, a, b, c, ra, rb, rc;
};

TimingRegisters TimingSet(bool high) {
    if (high) return {"K1", "XR16", "XR17", "XR18", "R16", "R17", "R18"};
    return {"K16", "XR0", "XR1", "XR2", "R0", "R1", "R2"};
}

const char* const kReadInternal = ";; //@INTERN@LESEN@INTERNE_BANK\n";

} // namespace

void AddTimingCode_tiger(SectionLineSets_tiger& sets, int processNumber, int eventSource) {
    // The timing records of DATA 250 have room for processes 1 to 10 only.
    if (processNumber < 1 || processNumber > 10) RaiseCompileError(6);
    const bool external = eventSource == 1;
    const TimingRegisters t = TimingSet(g_HighPriorityProcess != 0);
    const std::string& p = t.p;
    const std::string &a = t.a, &b = t.b, &c = t.c, &ra = t.ra, &rb = t.rb, &rc = t.rc;

    AppendAll(sets.declarations, {"GLOBAL DATA[250][165] AS INTEGER AT DM_LOCAL",
                                  "DIM @STARTTIME,@OLDSTARTTIME,@LAST_DELAY,@FIRSTTIME,@DAUERTIME,@DIFFTIME,"
                                  "@TIMER_INFO_POINTER AS INTEGER"});
    InsertFront(sets.init, {"@FIRSTTIME = 0",
                            "@TIMER_INFO_POINTER = GLOBAL_ADR_POINTER(DATA[250][" +
                                std::to_string(15 * processNumber) + "])",
                            "DATA[250][" + std::to_string(processNumber) + "] = 012010000H"});

    std::vector<std::string> init = {"LOCKREGISTER(" + p + ")", "LOCKREGISTER(" + a + ")",
                                     Asm(p + "= [J29 + @ILN@2@TIMER_INFO_POINTER];;\n"),
                                     Asm(a + "=7FFFFFFF;;\n"), Asm("[" + p + " + 0] = " + a + ";;\n")};
    if (!external) init.push_back(Asm("[" + p + " + 3] = " + a + ";;\n"));
    init.push_back(Asm(a + "=80000000;;\n"));
    init.push_back(Asm("[" + p + " + 1] = " + a + ";;\n"));
    if (!external) init.push_back(Asm("[" + p + " + 4] = " + a + ";;\n"));
    init.push_back(Asm(a + "=0;;\n"));
    if (external) {
        init.push_back(Asm("[" + p + " + 3] = " + a + ";;\n"));
        init.push_back(Asm("[" + p + " + 4] = " + a + ";;\n"));
    }
    for (const char* word : {"2", "5", "6", "7", "8"})
        init.push_back(Asm("[" + p + " + " + word + "] = " + a + ";;\n"));
    init.push_back("FREEREGISTER(" + p + ")");
    init.push_back("FREEREGISTER(" + a + ")");
    AppendAll(sets.init, init);

    InsertFront(sets.event, {"@STARTTIME = READ_TIMER()"});
    std::vector<std::string> e;
    for (const std::string* r : {&p, &a, &b, &c})
        e.push_back("LOCKREGISTER(" + *r + ")");
    e.push_back(Asm(a + " = CCNT0;;\n"));
    e.push_back(Asm(b + " = [J29 + @ILN@2@STARTTIME];;\n"));
    e.push_back(Asm(a + "=" + a + "-" + b + ";;\n"));
    e.push_back(Asm("[J29 + @ILN@2@DAUERTIME] = " + a + ";;\n"));
    if (!external) {
        e.push_back(Asm(c + " = [J29 + @ILN@2@FIRSTTIME];;\n"));
        e.push_back(Asm(c + " = PASS " + rc + ";;\n"));
        e.push_back(Asm("IF XAEQ, JUMP MASPRUNGTIMERHELP_1(NP);;\n"));
        e.push_back(Asm(p + "=[J29 + @ILN@2@TIMER_INFO_POINTER];;\n"));
        e.push_back(Asm(c + "=[j31 + @IGN@2@GLOBALDELAY];;\n"));
        e.push_back(Asm("COMP(" + ra + "," + rc + ");;"));
        e.push_back(Asm(c + " = " + a + ";;"));
        e.push_back(Asm("IF NXALE, JUMP MASPRUNGTIMERHELP_3(NP);;"));
        e.push_back(Asm("MASPRUNGTIMERHELP_4: \n"));
        e.push_back(Asm(a + "=[J29 + @ILN@2@OLDSTARTTIME];;\n"));
        e.push_back(Asm("[J29 + @ILN@2@OLDSTARTTIME]=" + b + ";;\n"));
        e.push_back(Asm(b + "=" + rb + "-" + ra + ";;\n"));
        e.push_back(Asm(a + "=[J29 + @ILN@2@LAST_DELAY];;\n"));
        e.push_back(Asm(b + "=" + rb + "-" + ra + ";;\n"));
        e.push_back(Asm("[J29 + @ILN@2@DIFFTIME]=" + b + ";;\n"));
    } else {
        e.push_back(Asm(p + "=[J29 + @ILN@2@TIMER_INFO_POINTER];;\n"));
        e.push_back(Asm(c + " = " + a + ";;"));
    }
    e.push_back(Asm(b + "=[" + p + " + 0]" + kReadInternal));
    e.push_back(
        Asm(b + "=MIN(" + rc + "," + rb + ");" + a + "=[" + p + " + 1];;  //@INTERN@LESEN@INTERNE_BANK\n"));
    e.push_back(Asm(a + "=MAX(" + rc + "," + ra + ");[" + p + " + 0]=" + b + ";;\n"));
    e.push_back(Asm("F" + c + "=FLOAT " + rc + ";[" + p + " + 1]=" + a + ";;\n"));
    e.push_back(Asm(b + "=03A83126F;;\n"));
    e.push_back(Asm("F" + c + "=" + rc + "*" + rb + ";;\n"));
    e.push_back(Asm(a + "=[" + p + " + 2]" + kReadInternal));
    e.push_back(Asm(b + "=03F7FBE77;;\n"));
    e.push_back(Asm("F" + b + "=" + ra + "*" + rb + ";;\n"));
    e.push_back(Asm("F" + c + "=" + rc + "+" + rb + ";;\n"));
    e.push_back(Asm("[" + p + " + 2]=" + c + ";;\n"));
    if (!external) {
        e.push_back(Asm(c + "=[J29 + @ILN@2@DIFFTIME];;\n"));
        e.push_back(Asm(b + "=[" + p + " + 3]" + kReadInternal));
        e.push_back(Asm(b + "=MIN(" + rc + "," + rb + ");" + a + "=[" + p + " + 4]" + kReadInternal));
        e.push_back(Asm(a + "=MAX(" + rc + "," + ra + ");[" + p + " + 3]=" + b + ";;\n"));
        e.push_back(Asm(b + "=[J29 + @ILN@2@DAUERTIME];;\n"));
        e.push_back(Asm(c + "=" + rb + "+" + rc + ";[" + p + " + 4]=" + a + kReadInternal));
        e.push_back(Asm(a + "=[j31 + @IGN@2@GLOBALDELAY];;\n"));
        e.push_back(Asm("[J29 + @ILN@2@LAST_DELAY]=" + a + ";;\n"));
        e.push_back(Asm(b + "=[" + p + " + 7]" + kReadInternal));
        e.push_back(Asm(b + "=MAX(" + rc + "," + rb + ");;\n"));
        e.push_back(Asm(a + " = " + ra + " + " + ra + ";;\n"));
        e.push_back(Asm("COMP(" + rc + "," + ra + ");[" + p + " + 7]=" + b + ";;\n"));
        if (g_HighPriorityProcess) {
            e.push_back(Asm("IF NXALE, JUMP MASPRUNGTIMERHELP_5(NP);;\n"));
            e.push_back(Asm("MASPRUNGTIMERHELP_6: \n"));
        }
        e.push_back(Asm("MASPRUNGTIMERHELP_2: \n"));
    } else {
        e.push_back(Asm(b + "=[" + p + " + 8]" + kReadInternal));
        e.push_back(Asm(a + "=ILATH;;\n"));
        e.push_back(Asm("XBITEST " + ra + " by 9;;\n"));
        e.push_back(Asm("IF NXSEQ;do, " + b + "= INC " + rb + ";;\n"));
        e.push_back(Asm("[" + p + " + 8]=" + b + ";;\n"));
    }
    for (const std::string* r : {&p, &a, &b, &c})
        e.push_back("FREEREGISTER(" + *r + ")");
    AppendAll(sets.event, e);
}

void EmitTimingBlocks_tiger(std::vector<std::string>& lines, int eventSource, bool high) {
    if (high && eventSource == 1) return;
    const TimingRegisters t = TimingSet(high);
    const std::string &p = t.p, &a = t.a, &b = t.b;
    const std::vector<std::string> block = {"MASPRUNGTIMERHELP_1:\n",
                                            "[J29 + @ILN@2@OLDSTARTTIME] = " + b + ";;\n",
                                            a + "=01;;\n",
                                            "[J29 + @ILN@2@FIRSTTIME] = " + a + ";;\n",
                                            a + "=[j31 + @IGN@2@GLOBALDELAY];;\n",
                                            "[J29 + @ILN@2@LAST_DELAY] = " + a + ";;\n",
                                            "JUMP MASPRUNGTIMERHELP_2(NP);;\n",
                                            "MASPRUNGTIMERHELP_3:\n",
                                            a + (high ? "= [" : "=[") + p + " + 6]" + kReadInternal,
                                            a + "= INC " + a + ";;\n",
                                            "[" + p + " + 6] = " + a + ";;\n",
                                            "JUMP MASPRUNGTIMERHELP_4(NP);;\n"};
    lines.insert(lines.end(), block.begin(), block.end());
    if (!high) return;
    for (std::string line : {std::string("MASPRUNGTIMERHELP_5:\n"), b + "=[" + p + " + 8]" + kReadInternal,
                             b + "= INC " + b + ";;\n", "[" + p + " + 8] = " + b + ";;\n",
                             std::string("JUMP MASPRUNGTIMERHELP_6(NP);;\n")})
        lines.push_back(std::move(line));
}

namespace {

const TraceRegisters& WalkSet() {
    return g_HighPriorityProcess ? kHighSet : kLowSet;
}

std::string Decrement(const TraceRegisters& r) {
    return r.counter + " = " + r.counter + " - 1;;\n";
}

std::string LongStore(const TraceRegisters& r, const std::string& value) {
    return "IF NKLE;do, L[" + r.pointer + " += 2] = " + value + " ;;\n";
}

} // namespace

void EmitLoopEndTraceRecord_tiger(const std::string& lineNumberText, std::vector<std::string>& stream) {
    const TraceRegisters& r = WalkSet();
    stream.push_back(Decrement(r));
    stream.push_back(r.scratch + " = " + lineNumberText + " ;;\n");
    stream.push_back(LongStore(r, r.scratch));
    stream.push_back(Decrement(r));
    stream.push_back(LongStore(r, r.scratch));
}

void EmitValueTraceRecord_tiger(const std::string& code, int lineNumber, int fileIndex,
                                std::vector<std::string>& stream) {
    const size_t equals = code.rfind('=');
    if (equals == std::string::npos || fileIndex != 0 || lineNumber == 0) return;
    std::string value = code.substr(equals + 1);
    const size_t semicolon = value.find(';');
    if (semicolon != std::string::npos && semicolon > 0) value.resize(semicolon);
    value = value.substr(std::min(value.size(), value.find_first_not_of(' ')));
    if (value.size() < 2 || std::string("XYFJK").find(value[0]) == std::string::npos) return;
    RegisterDescriptor d;
    ParseRegisterName(value, &d);
    // Of a quad only the lowest register is recorded.
    if (d.count == 4)
        value = (d.isCompute ? (d.isFirstFile ? "XR" : "YR") : (d.isFirstFile ? "J" : "K")) +
                std::to_string(d.low);
    const TraceRegisters& r = WalkSet();
    std::string lowScratch = r.scratch;
    lowScratch[0] = 'k';
    stream.push_back(Decrement(r));
    stream.push_back(value.find(':', 1) != std::string::npos
                         ? LongStore(r, value)
                         : "IF NKLE;do, [" + r.pointer + " += 2] = " + value + " ;;\n");
    stream.push_back(r.scratch + " = " + FormatTraceLineNumber_tiger(lineNumber) + " ;;\n");
    stream.push_back(Decrement(r));
    stream.push_back("IF NKLE;do, [" + r.pointer + " += 2] = " + lowScratch + ";;\n");
}

void EmitConditionTraceRecords_tiger(const std::string& lineNumberText, std::vector<std::string>& ownStream,
                                     std::vector<std::string>& currentStream) {
    const TraceRegisters& r = WalkSet();
    for (auto [stream, value] : {std::pair{&ownStream, "1"}, std::pair{&currentStream, "0"}}) {
        stream->push_back(r.scratch + " = " + value + ";;\n");
        stream->push_back(Decrement(r));
        stream->push_back(LongStore(r, r.scratch));
        stream->push_back(r.scratch + " = " + lineNumberText + " ;\n");
        stream->push_back(Decrement(r));
        stream->push_back(LongStore(r, r.scratch));
    }
}
