// The TigerSHARC compile driver: the stages of one build and the process
// frame around the four sections.
#include "listing_file.h"
#include "tiger/front/front.h"
#include "tiger/front/front_state.h"
#include "tiger/front/instrumentation.h"
#include "tiger/front/token.h"

#include "tiger/expr/expr_state.h"
#include "tiger/lib/section_routines.h"
#include "tiger/program.h"
#include "tiger/regs/regs_state.h"
#include "tiger/stmt/bus.h"

#include "build_settings.h"
#include "compile_error.h"
#include "compiler_state.h"
#include "control_flow.h"
#include "port.h"
#include "preprocessor.h"
#include "string_literals.h"
#include "system_symbols.h"
#include "text_utils.h"

#include <fstream>
#include <iterator>

namespace {

// The text goes in as given, so each caller must bring its own ";;" and line end; without the line
// end the next element would run on in the same line.
void Emit(std::string line) {
    g_AsmLines_tiger.push_back(std::move(line));
}
void Emit(std::initializer_list<const char*> lines) {
    for (const char* l : lines)
        g_AsmLines_tiger.emplace_back(l);
}

// The values the entry and exit texts of one build depend on, fixed before the first section is
// compiled, so the blocks need not read the settings again.
struct Frame {
    int n = 1;
    int eventSource = 0;
    bool high = false;
    bool traced = false;
    bool timeoutCheck = true;
    bool timing = false;
    bool optimize = false; // the optimiser's marks go into the text
    // Numbers already spelled as hex text for pasting into instructions: a and a4 are table
    // addresses, n1 and n2 the process number in two spellings.
    std::string a, a4, n1, n2;
};

Frame MakeFrame(const CompileSettings_tiger& s, bool traced, bool optimize) {
    Frame f;
    f.optimize = optimize;
    f.n = s.processNumber;
    f.eventSource = s.eventSource;
    // Taken once, because LowInitBlock and FinishBlock change the global while the build runs.
    // Code that needs the priority of the process itself must ask the frame.
    f.high = g_HighPriorityProcess != 0;
    f.traced = traced;
    f.timeoutCheck = s.eventTimeoutCheck != 0;
    f.timing = s.timingAnalyser != 0;
    // Each process has 8 words here, two quads of 4: process 3 gives 100098 for the J registers
    // and 10009C for the K registers.
    const uint32_t table = 0x100080u + 8u * static_cast<uint32_t>(f.n);
    f.a = port::HexDigits(table);
    f.a4 = port::HexDigits(table + 4);
    // From 10 up the first hex digit is a letter, so those numbers take the HexZero spelling; 1 to
    // 9 go in as plain digits.
    f.n1 = f.n > 9 ? port::HexZero(static_cast<uint32_t>(f.n)) : port::HexDigits(static_cast<uint32_t>(f.n));
    f.n2 = port::HexZero(static_cast<uint32_t>(f.n));
    return f;
}

// The section's jump tables in front of its code, the newest first.
void PlaceSelectTables() {
    // Returning before the range check matters for the declarations, which are moved while no
    // section start may have been marked yet.
    if (g_SelectTables_tiger.empty()) return;
    if (g_SectionStartLine_tiger < 0 ||
        static_cast<size_t>(g_SectionStartLine_tiger) > g_AsmLines_tiger.size())
        RaiseCompileError(1);
    // With T1 and T2 collected and the start at 40, T2 lands at 40, T1 at 41 and the line that
    // stood at 40 moves to 42. A start equal to the size appends.
    g_AsmLines_tiger.insert(g_AsmLines_tiger.begin() + g_SectionStartLine_tiger,
                            std::make_move_iterator(g_SelectTables_tiger.rbegin()),
                            std::make_move_iterator(g_SelectTables_tiger.rend()));
    g_SelectTables_tiger.clear();
}

// Appends what a compile pass wrote and leaves the vector empty, since the same vector serves the
// declarations and every section in turn.
void MoveSectionOutput(std::vector<std::string>& output) {
    for (std::string& line : output) {
        g_AsmLines_tiger.push_back(std::move(line));
        line.clear();
    }
    output.clear();
    PlaceSelectTables();
}

// Appends the IF block lists in index order behind what is already emitted. The section's closing
// text must come first: it ends in a jump or return, so control does not fall into these blocks.
void FlushIfArea() {
    // The first pass only counts, so that the moves below need one allocation at most. Null
    // entries are skipped in both passes.
    size_t lines = g_AsmLines_tiger.size();
    for (const auto& list : g_BlockLabelLists_tiger)
        if (list) lines += list->size();
    g_AsmLines_tiger.reserve(lines);
    for (auto& list : g_BlockLabelLists_tiger)
        if (list)
            for (std::string& line : *list)
                g_AsmLines_tiger.push_back(std::move(line));
    // Indexes start again at -1 with the empty list; otherwise the next section would refer to
    // blocks of this one.
    g_BlockLabelLists_tiger.clear();
    g_CurrentBlockIndex_tiger = -1;
    g_LastBlockIndex_tiger = -1;
}

// This target keeps its own stack of IF states beside the shared block stacks, so an IF left open
// there is merged in before the common check.
void CheckSectionBlocks() {
    OpenBlocks open = OpenCoreBlocks();
    open.ifBlock = open.ifBlock || !g_IfStateStack_tiger.empty();
    CheckOpenBlocks(open);
}

// A jump to its own label, which keeps the processor from running on into whatever is emitted
// next. The label is generated, as several sections end this way in one text.
void IdleLoop() {
    const std::string label = NewInternalJumpLabel();
    Emit(label + ":\n");
    Emit("jump " + label + "(NP);;\n");
}

// A fresh allocator carries over no reservations, so the system, trace and base registers have to
// be reserved again after this call and before the section's statements are compiled.
void NewSectionAllocator(int alternateWindow) {
    InstallAllocator_tiger(std::make_unique<CRegisterBelegung_tiger>(0, alternateWindow));
}

// Keeps three K registers out of the allocator's hands when tracing is on. The set follows the
// register window: K13 to K15 for the alternate one, K25 to K27 for the normal one.
void ReserveTraceRegisters(const Frame& f, bool alternate) {
    if (!f.traced) return;
    static const char* const kAlternate[] = {"K13", "K14", "K15"};
    static const char* const kNormal[] = {"K25", "K26", "K27"};
    for (const char* r : alternate ? kAlternate : kNormal)
        g_TigerRegisterAllocator->ReserveRegister(r);
}

// section: 0 LOWINIT, 1 INIT, 2 EVENT, 3 FINISH.
void SelectMemoryClass(int section, const char* externBase) {
    g_CurrentSectionMemoryClass_tiger = g_SectionMemoryClass_tiger[static_cast<size_t>(section)];
    if (g_CurrentSectionMemoryClass_tiger == 3) {
        g_TigerRegisterAllocator->ReserveRegister(externBase);
        g_ExternBaseRegisters_tiger[static_cast<size_t>(section)] = externBase;
    }
}

// The statements are compiled into output, not straight into the process text, and appended
// afterwards. LowInitBlock makes the same two calls itself because it must restore a flag between
// them.
void CompileSection(SectionLineSet_tiger& set, std::vector<std::string>& output, const Frame& f) {
    CompileStatementLines_tiger(set.texts, set.numbers, set.files, output, f.traced ? 1 : 0);
    MoveSectionOutput(output);
}

// The low-priority exits of INIT and EVENT use J16 in fixed text that the allocator does not see.
// Marking it must come before the allocator is taken away with its record of used registers.
void MarkJ16Used() {
    const std::vector<std::string> j16 = {"J16"};
    g_TigerRegisterAllocator->MarkRegistersUsed(&j16);
}

// J30 and K30, the two stack pointers, arrive with the first two loads, so the pushes must follow
// them. Each push stores at the pointer and then adds 4, which is why the exits find R3:0 at -4.
void EntryLow(const Frame& f) {
    Emit("J31:28 = Q[j31 + " + f.a + "];;\n");
    Emit("k31:28 = Q[k31 + " + f.a4 + "];;\n");
    Emit({"Q[j30 += 4] = XR3:0;Q[k30 += 4] = YR3:0;;\n", "YR31 = BSET R31 BY 0;;\n",
          "YR31 = BCLR R31 BY 6;;\n"});
}

// Clears bit 1C in the mask and loops until the bit reads clear, then saves the interrupted
// context. R3:0 is stored before R0 and R1 take STAT and CJMP, and J31:28 before it is reloaded.
// The offsets must match those in ExitInitHigh.
void EntryInitHigh(const Frame& f) {
    const std::string label = NewInternalJumpLabel();
    Emit(label + ":\n");
    Emit({"XR31 = BCLR R31 BY 1C;;\n", "IMASKH = XR31;;\n", "NOP;;\n", "NOP;;\n", "XBITEST R31 By 1C;;\n"});
    Emit("if NxSEQ, jump " + label + "(NP);;\n");
    Emit({"Q[k0 + 28] = K31:28;Q[j0 + 38] = J31:28;;\n", "Q[k0 + 2C] = YR3:0;Q[j0 + 3C] = XR3:0;;\n",
          "Q[k0 + 30] = YR19:16;Q[j0 + 44] = XR19:16;;\n"});
    Emit("R0 = STAT;XR1 = CJMP;J31:28 = Q[j31 + " + f.a + "];;\n");
    Emit("Q[k0 + 34] = YR15:12;Q[j0 + 48] = XR15:12;;\n");
    Emit("Q[k0 + 38] = R1:0;k31:28 = Q[j31 + " + f.a4 + "];;\n");
}

// Undoes EntryInitHigh. R1:0 brings back STAT and CJMP first, and R3:0 is restored only after both
// are written, since it overwrites R0 and R1. The mask with bit 1C set again is written in the
// same instruction line as the jump out.
void ExitInitHigh(const Frame& f) {
    if (f.eventSource == 0) {
        Emit("j30 = " + f.n1 + ";;\n");
        Emit("CALL @CALL_ADDRESS@0(ABS)(NP);;\n");
    }
    Emit({"YR19:16 = Q[k0 + 30];XR19:16 = Q[j0 + 44];;\n", "YR15:12 = Q[k0 + 34];XR15:12 = Q[j0 + 48];;\n",
          "R1:0 = Q[k0 + 38];;\n", "XR31 = BSET R31 BY 1C;;\n"});
    if (f.eventSource != 0) Emit("XR31 = BSET R31 BY 9;;\n");
    Emit({"CJMP = XR1;STAT = R0;;\n", "YR3:0 = Q[k0 + 2C];XR3:0 = Q[j0 + 3C];;\n",
          "K31:28 = Q[k0 + 28];J31:28 = Q[j0 +38];;\n"});
    // With a LOWINIT section the code continues at a call address instead of returning through
    // CJMP.
    Emit(g_HasLowInit_tiger ? "JUMP @CALL_ADDRESS@5(ABS)(NP);IMASKH = XR31;;\n"
                            : "cjmp(ABS)(NP);IMASKH = XR31;;\n");
}

// Takes back EntryLow's push, then reloads timer 0. The mask 0FFFFEFFF has only bit 12 clear and
// 1000 has only bit 12 set, so both writes to SQCTL act on one bit, around the change of the timer
// value.
void ExitInitLow() {
    Emit({"XR3:0 = Q[j30 + -4];YR3:0 = Q[k30 + -4];;\n", "XR0 = 1;j16 = [j31 + @IGN@2@@PROCESSSTRUKT];;\n",
          "SQCTLCL = 0FFFFEFFF;[j16 + 0E] = XR0;;\n", "tmrin0H = 0;;\n",
          "YR31 = BSET R31 BY 3;tmrin0l =10;;\n", "SQCTLST = 1000;;\n"});
    IdleLoop();
}

// Same pattern as ExitInitLow, but it touches no J16 and changes bits 8 and 1 of YR31 instead of
// setting bit 3.
void ExitLowInit() {
    Emit({"XR3:0 = Q[j30 + -4];YR3:0 = Q[k30 + -4];;\n", "SQCTLCL = 0FFFFEFFF;;\n", "tmrin0H = 0;;\n",
          "YR31 = BSET R31 BY 8;tmrin0l = 10;;\n", "YR31 = BCLR R31 BY 1;SQCTLST = 1000;;\n"});
    IdleLoop();
}

// Saves to the same offsets as EntryInitHigh, without the mask loop. The optional store of CCNT0
// is the start time that TimeoutRecord reads later.
void EntryEventExternal(const Frame& f) {
    Emit({"Q[k0 + 28] = K31:28;Q[j0 + 38] = J31:28;;\n", "Q[k0 + 2C] = YR3:0;Q[j0 + 3C] = XR3:0;;\n",
          "Q[k0 + 30] = YR19:16;Q[j0 + 44] = XR19:16;;\n"});
    Emit("R0 = STAT;XR1 = CJMP;J31:28 = Q[j31 + " + f.a + "];;\n");
    if (f.timeoutCheck) Emit("[j31 + @IGN@2@LAST_IN_TIME_HIGH] = CCNT0;;\n");
    Emit("Q[k0 + 34] = YR15:12;Q[j0 + 48] = XR15:12;;\n");
    Emit("Q[k0 + 38] = R1:0;k31:28 = Q[j31 + " + f.a4 + "];;\n");
}

// Adds the two GLOBALDELAY words to a due time and subtracts CCNT0 to get the rest for timer 1. A
// due time of 5000 at count 4900 loads 100; at 5000 or later the rest is not positive and 0A is
// used. If the tested ILATH bit is set, control goes to NotOut's text, which may return to the
// _BACK label.
void EntryEventTimer(const Frame& f) {
    Emit({"TMRIN1L = 07FFFFFFF;;\n", "XR24 = CCNT0;XR23:22 = L[j31 + @IGN@2@GLOBALDELAY];;\n",
          "Q[k0 + 28] = K31:28;Q[j0 + 38] = J31:28;;\n"});
    Emit("R20 = STAT;XR21 = CJMP;J31:28 = Q[j31 + " + f.a + "];;\n");
    Emit({"YR22 = ILATH;;\n", "Q[k0 + 2C] = YR3:0;Q[j0 + 3C] = XR3:0;XR23 = R23 + R22;;\n",
          "Q[k0 + 30] = YR19:16;Q[j0 + 44] = XR19:16;YBITEST R22 By 15;;\n"});
    Emit("Q[k0 + 38] = R21:20;k31:28 = Q[j31 + " + f.a4 + "];XR22 = R23 - R24;;\n");
    Emit({"IF XALE; do,XR22 = 0A;[j31 + @IGN@2@LAST_IN_TIME_HIGH] = CCNT0;;\n",
          "if NySEQ, jump MAINTERNNOT_AUSGANG(NP); else, TMRIN1L = XR22;;\n", "MAINTERNNOT_AUSGANG_BACK:\n",
          "Q[k0 + 34] = YR15:12;Q[j0 + 48] = XR15:12;;\n"});
}

// Recomputes the due time and stores it in NWTIME on the direct return. That return needs both the
// process count and PROZESS_RUNNING to be 1; otherwise the code leaves through call address 1 or
// 2, the latter with the process number in j29.
void ExitEventTimer(const Frame& f) {
    Emit({"XR23:22 = L[j31 + @IGN@2@GLOBALDELAY];;\n", "YR19:16 = Q[k0 + 30];XR19:16 = Q[j0 + 44];;\n",
          "YR15:12 = Q[k0 + 34];XR15:12 = Q[j0 + 48];XR23 = R23 + R22;;\n",
          "Xr0 = [j31 + @IGN@2@ANZAHL_PROCESS_H];XR3 = 1;;\n",
          "XComp(r0,r3);Xr2 = [j31 + @IGN@2@PROZESS_RUNNING];YBITEST R31 By 1D;;\n"});
    // The jump target is written by TimeoutRecord, which EventBlock emits under the same
    // condition. Both places must keep it, or a label is left without its partner.
    if (f.timeoutCheck)
        Emit({"if NYSEQ, jump MAINTERNEVNENTTIMEOUT(NP);;\n", "MAINTERNEVNENTTIMEOUT_BACK:\n"});
    Emit({"If NXAEQ, JUMP @CALL_ADDRESS@1(ABS)(NP);else ,XComp(r3,r2);else, R25:24 = Q[k0 + 38];;\n",
          "IF NXAEQ, JUMP MASPRUNGMAINHELP_2(NP);else ,YR3:0 = Q[k0 + 2C] ;else, XR3:0 = Q[j0 + 3C];;\n",
          "CJMP = XR25;STAT = R24;;\n", "K31:28 = Q[k0 + 28];[j31 + @IGN@2@NWTIME] = XR23;;\n",
          "rti(ABS)(NP);J31:28 = Q[j0 +38];;\n", "MASPRUNGMAINHELP_2:\n", "STAT = R24;;\n"});
    Emit("j29 = " + f.n2 + ";;\n");
    Emit("JUMP @CALL_ADDRESS@2(ABS)(NP);;\n");
}

// The counterpart for event sources other than 0. Source 2 enters through EntryEventTimer yet
// leaves here, which works out because both entries keep STAT and CJMP in the same order at k0 +
// 38.
void ExitEventExternal(const Frame& f) {
    Emit({"YR19:16 = Q[k0 + 30];XR19:16 = Q[j0 + 44];;\n", "YR15:12 = Q[k0 + 34];XR15:12 = Q[j0 + 48];;\n",
          "Xr2 = [j31 + @IGN@2@PROZESS_RUNNING];XR3 = 1;YBITEST R31 By 1D;;\n"});
    // Either way the comparison is made and R1:0 is loaded before the next line uses them; with
    // the check on, they share the instruction line of the jump.
    if (f.timeoutCheck)
        Emit({"if NYSEQ, jump MAINTERNEVNENTTIMEOUT(NP);XComp(r3,r2); R1:0 = Q[k0 + 38];;\n",
              "MAINTERNEVNENTTIMEOUT_BACK:\n"});
    else
        Emit("XComp(r3,r2); R1:0 = Q[k0 + 38];;\n");
    Emit({"IF NXAEQ, JUMP MASPRUNGMAINHELP_2(NP);else ,CJMP = XR1;else ,STAT = R0;;\n",
          "YR3:0 = Q[k0 + 2C];XR3:0 = Q[j0 + 3C];;\n", "K31:28 = Q[k0 + 28];J31:28 = Q[j0 +38];;\n",
          "rti(ABS)(NP);;\n", "MASPRUNGMAINHELP_2:\n"});
    Emit("j29 = " + f.n2 + ";;\n");
    Emit("JUMP @CALL_ADDRESS@4(ABS)(NP);;\n");
}

// R3:0 is popped after the comparison that uses R0 and R1, and before the branch, so both ways out
// have it restored. If PROZESS_RUNNING is not 1, the code leaves through the address loaded from
// the process structure; otherwise it reloads timer 0 and idles.
void ExitEventLow() {
    Emit({"YR31 = BSET R31 BY 6;;\n", "J16 = [j31 + @IGN@2@@PROCESSSTRUKT];;\n", "XR1 = 1;;\n",
          "YR0 = 5;Xr0 = [j31 + @IGN@2@PROZESS_RUNNING];;\n", "Xcomp(r0,r1); CJMP = [ J16 + 1F];;\n",
          "XR3:0 = Q[j30 + -4];YR3:0 = Q[k30 + -4];;\n",
          "IF NXAEQ, CJMP (NP) (ABS); else, SQCTLCL = 0FFFFEFFF;;\n", "tmrin0H = 0;;\n", "tmrin0l = 10;;\n",
          "YR31 = BCLR R31 BY 6;;\n", "YR31 = BSET R31 BY 3;SQCTLST = 1000;;\n"});
    IdleLoop();
}

// The other half of the jump in EntryEventTimer. With a process count other than 1 it loads the
// timer and goes back; with 1 it returns from the interrupt. R3:0 and R19:16 are not reloaded
// there, as the entry has saved but not yet changed them.
void NotOut() {
    Emit({"MAINTERNNOT_AUSGANG:\n", "Xr24 = [j31 + @IGN@2@ANZAHL_PROCESS_H];XR25 = 1;;\n",
          "XCOMP(R24,R25);;\n", "IF NXAEQ; do, TMRIN1L = XR22;;\n",
          "IF NXAEQ, JUMP MAINTERNNOT_AUSGANG_BACK(NP);;\n", "R25:24 = Q[k0 + 38];;\n",
          "CJMP = XR25;STAT = R24;;\n", "K31:28 = Q[k0 + 28];;\n", "rti(ABS)(NP);J31:28 = Q[j0 +38];;\n"});
}

// Writes two pairs into a ring buffer: process number with start time, then the marked number with
// the current count. The offset in j11 goes up by 2 before each store and wraps to 20 on reaching
// 7A1200. The event exits compare in the X unit before jumping here and branch after coming back,
// so this text must leave those flags and XR0 to XR3 alone; its own comparisons are on j11.
void TimeoutRecord(const Frame& f) {
    Emit({"MAINTERNEVNENTTIMEOUT:\n", "J11:10 = L[j31 + @IGN@2@TIMING_INFO];;\n"});
    Emit("XR27 = " + f.n2 + ";;\n");
    Emit({"XR26 = [K31 + @IGN@2@LAST_IN_TIME_HIGH];j11 = j11 + 2;;\n", "comp(j11,7A1200);;\n",
          "if Njlt; do, j11 = 20;;\n", "L[j11 + j10] = XR27:26;;\n", "XR26 = CCNT0;j11 = j11 + 2;;\n",
          "comp(j11,7A1200);;\n"});
    // The top bits tell the end record from the start record: process 3 writes 90000003 here and 3
    // above.
    Emit("XR27 = " + port::HexZero(static_cast<uint32_t>(f.n) | 0x90000000u) + ";;\n");
    Emit({"if Njlt; do, j11 = 20;;\n", "L[j11 + j10] = XR27:26;L[k31 + @IGN@2@TIMING_INFO] = J11:10;;\n",
          "L[j31 + j10] = J11:10;;\n", "jump MAINTERNEVNENTTIMEOUT_BACK(NP);;\n"});
}

// Sets PROZESS_RUNNING to 0 while bit 1C is out of the mask, and puts the bit back at the end.
// ORing in 19 sets bits 0, 3 and 4 of YR31. R3:0 is popped late because R0 and R1 serve as scratch
// until then.
void ExitFinish() {
    Emit({"MAFINISH1:\n", "XR31 = BCLR R31 BY 1C;YR0 = 19;;\n", "IMASKH = XR31;XR0 = R0 - R0;;\n", "NOP;;\n",
          "NOP;;\n", "XBITEST R31 By 1C;YR1 = 5;;\n",
          "if NxSEQ, jump MAFINISH1;else, SQCTLCL = 0FFFFEFFF;;\n", "tmrin0H = 0;;\n",
          "[J31 + @IGN@2@PROZESS_RUNNING] = XR0;YR31 = R31 OR R0;tmrin0l = YR1;;\n",
          "SQCTLST = 1000;XR31 = BSET R31 BY 1C;;\n", "XR3:0 = Q[j30 + -4];YR3:0 = Q[k30 + -4];;\n",
          "IMASKH = XR31;;\n"});
    IdleLoop();
}

void IfAreaComment(const Frame& f, const char* section) {
    if (f.optimize) Emit(std::string("// ") + section + " IF-BEREICH;\n");
}

// The jump tables of a section's SELECTs go in front of it.
void MarkSectionStart() {
    g_SectionStartLine_tiger = static_cast<int>(g_AsmLines_tiger.size());
}

// LOWINIT is compiled as low-priority code inside a high-priority process, hence the switched flag
// and the low entry and exit. The closing lines open the high-priority part that InitBlock
// continues.
void LowInitBlock(const Frame& f, SectionLineSets_tiger& sets, std::vector<std::string>& output) {
    MarkSectionStart();
    NewSectionAllocator(0);
    g_TigerRegisterAllocator->ReserveSystemRegisters();
    Emit("PRI_LOW\n");
    EntryLow(f);
    ReserveTraceRegisters(f, false);
    g_HighPriorityProcess = 0;
    SelectMemoryClass(0, "J16");
    try {
        CompileStatementLines_tiger(sets.lowInit.texts, sets.lowInit.numbers, sets.lowInit.files, output,
                                    f.traced ? 1 : 0);
    } catch (...) {
        // The flag is put back on a compile error too, since it lives outside this build's locals.
        g_HighPriorityProcess = 1;
        throw;
    }
    g_HighPriorityProcess = 1;
    MoveSectionOutput(output);
    ExitLowInit();
    IfAreaComment(f, "LOWINIT");
    FlushIfArea();
    g_LowInitAllocator_tiger = TakeLiveAllocator_tiger();
    CollectSectionLibraryRoutines_tiger(1);
    Emit({".C_ALLIGN(4);;\n", "@INITHIGH:\n", "PRI_HIGH\n"});
}

// The allocator is handed over only after the exit text and the J16 mark, and the library routines
// are collected after that. EventBlock keeps the same order.
void InitBlock(const Frame& f, SectionLineSets_tiger& sets, std::vector<std::string>& output) {
    MarkSectionStart();
    Emit("@INITPOINTER:\n");
    NewSectionAllocator(g_HighPriorityProcess);
    if (f.high) {
        Emit("PRI_HIGH\n");
        EntryInitHigh(f);
    } else {
        Emit("PRI_LOW\n");
        EntryLow(f);
    }
    ReserveTraceRegisters(f, f.high);
    g_CurrentSection_tiger = 2;
    g_TigerRegisterAllocator->ReserveSystemRegisters();
    SelectMemoryClass(1, f.high ? "J15" : "J16");
    CompileSection(sets.init, output, f);
    CheckSectionBlocks();
    if (f.high) {
        ExitInitHigh(f);
    } else {
        MarkJ16Used();
        ExitInitLow();
    }
    // The phase flag was set before the declarations, so it covers those, LOWINIT and INIT, and
    // ends here.
    g_InitPhase_tiger = 0;
    IfAreaComment(f, "INIT");
    FlushIfArea();
    g_InitAllocator_tiger = TakeLiveAllocator_tiger();
    CollectSectionLibraryRoutines_tiger(2);
}

// Joins entry, statements and exit, then appends the side paths they jump to: the early exit, the
// timeout record and the IF blocks. These follow the exit's final jump and are reached only by
// their labels.
void EventBlock(const Frame& f, SectionLineSets_tiger& sets, std::vector<std::string>& output) {
    NewSectionAllocator(g_HighPriorityProcess);
    MarkSectionStart();
    Emit({".C_ALLIGN(4);;\n", "@EVENTPOINTER:\n"});
    g_CurrentSection_tiger = 3;
    g_TigerRegisterAllocator->ReserveSystemRegisters();
    // Every high-priority entry but the external one goes through the timer
    // entry, whose early exit needs O-NOT-OUT.
    bool timerEntry = false;
    if (f.high && f.eventSource == 1) {
        EntryEventExternal(f);
    } else if (f.high) {
        EntryEventTimer(f);
        timerEntry = true;
    } else {
        EntryLow(f);
    }
    ReserveTraceRegisters(f, f.high);
    SelectMemoryClass(2, f.high ? "J15" : "J16");
    CompileSection(sets.event, output, f);
    CheckSectionBlocks();
    const bool externEvent = g_SectionMemoryClass_tiger[2] == 3;
    if (f.high) {
        if (externEvent) Emit(".C_ALLIGN(4);;\n");
        Emit("MAINTENDE:\n");
        if (f.eventSource == 0)
            ExitEventTimer(f);
        else
            ExitEventExternal(f);
    } else {
        MarkJ16Used();
        Emit("MAINTENDE:\n");
        ExitEventLow();
    }
    g_CurrentSection_tiger = 4;
    g_EventAllocator_tiger = TakeLiveAllocator_tiger();
    CollectSectionLibraryRoutines_tiger(3);
    // FinishBlock installs no allocator of its own; it compiles with this one, which has the
    // normal window and the system registers reserved.
    NewSectionAllocator(0);
    g_TigerRegisterAllocator->ReserveSystemRegisters();
    IfAreaComment(f, "EVENT");
    if (timerEntry) NotOut();
    if (f.high && f.timeoutCheck) TimeoutRecord(f);
    if (externEvent) Emit("@EVENTIFPOINTER:\n");
    FlushIfArea();
    // Works on the process text itself, so it comes after everything else of the section has been
    // appended.
    if (f.timing) EmitTimingBlocks_tiger(g_AsmLines_tiger, f.eventSource, f.high);
}

void FinishBlock(const Frame& f, SectionLineSets_tiger& sets, std::vector<std::string>& output) {
    MarkSectionStart();
    Emit({".C_ALLIGN(4);;\n", "@FINISHPOINTER:\n"});
    // In a high-priority process the event exit has already defined this label; writing it here as
    // well would define it twice.
    if (!f.high) Emit("MASPRUNGMAINHELP_2:\n");
    // FINISH is compiled as low-priority code in every process. The flag is not put back here,
    // which is why CompileSource_tiger notes its value at entry.
    g_HighPriorityProcess = 0;
    EntryLow(f);
    ReserveTraceRegisters(f, false);
    SelectMemoryClass(3, "J16");
    CompileSection(sets.finish, output, f);
    ExitFinish();
    IfAreaComment(f, "FINISH");
    FlushIfArea();
    g_FinishAllocator_tiger = TakeLiveAllocator_tiger();
    CollectSectionLibraryRoutines_tiger(4);
    CheckSectionBlocks();
}

void ClearBlockStacks() {
    g_IfBlockIndexStack_tiger.clear();
    g_IfStateStack_tiger.clear();
    g_IfElseSeenStack_tiger.clear();
}

// Includes jump tables not yet placed, which would otherwise turn up in front of a section of the
// next build.
void ClearStatementStacks() {
    g_DoLabelStack.clear();
    g_IfLabelStack.clear();
    g_ForNextStack.clear();
    g_SelectCaseStack.clear();
    g_SelectCaseStack_tiger.clear();
    g_SelectTables_tiger.clear();
}

// The settings' inputs the stages read; every other field is as the reset
// after the previous build left it.
void TakeSettings(const CompileSettings_tiger& s) {
    const TraceSettings* trace = s.traceSettings;
    g_TraceEnabled_tiger = trace && trace->enabled ? 1 : 0;
    if (g_TraceEnabled_tiger) {
        g_TraceDataNumber_tiger = trace->dataNumber;
        g_TraceDmLocal_tiger = trace->dmLocal;
    }
    g_System16Bit_tiger = s.sorelFlag == 1 ? 0 : 1;
}

void DefineBuildSymbols(const CompileSettings_tiger& s) {
    SymbolMap_tiger system;
    DefineSystemSymbols_tiger(system, g_GlobalAddressMap_tiger, s.processNumber, 1, s.processorCode);
    g_VariableMap_tiger.SetAll(system);
    RegisterStatementKeywords_tiger(s.processorCode);
    g_EventSource_tiger = s.eventSource;
    g_ProcessNumber_tiger = s.processNumber;
}

// Drops everything a broken build may have left, including the process text, symbol maps and
// section allocators that a successful one keeps for the back end.
void CleanUpFailedBuild(SectionLineSets_tiger& sets, std::vector<std::string>& output) {
    ClearBlockStacks();
    g_SavedAllocators_tiger.clear();
    // The returned allocator is not kept, so the one of the section that failed goes away here.
    TakeLiveAllocator_tiger();
    g_LowInitAllocator_tiger.reset();
    g_InitAllocator_tiger.reset();
    g_EventAllocator_tiger.reset();
    g_FinishAllocator_tiger.reset();
    g_BlockLabelLists_tiger.clear();
    ReleaseKeywordRegistries_tiger();
    ClearLineTables();
    ClearStatementStacks();
    g_VariableMap_tiger.clear();
    g_LocalAddressMap_tiger.clear();
    g_GlobalAddressMap_tiger.clear();
    g_LabelAddressMap_tiger.clear();
    sets.Clear();
    output.clear();
    g_AsmLines_tiger.clear();
    g_ArraySizes_tiger.clear();
    g_ArrayDimensions_tiger.clear();
    g_DataTableDimensions_tiger.clear();
    // The pointer refers to a local vector of CompileSource_tiger and would dangle once the
    // exception leaves that function.
    g_SectionOutput_tiger = nullptr;
}

} // namespace

bool WriteAsmListing_tiger(const std::string& path) {
    // Every element already ends its lines.
    return WriteListingLines(ReportingContext_tiger(), path, g_AsmLines_tiger, "");
}

// Runs the stages in a fixed order: preprocess, define symbols, distribute and split lines, add
// trace and timing code, then declarations and the sections. Returns the base name; on any
// exception it cleans up and passes the exception on.
std::string CompileSource_tiger(const BuildContext& context, const CompileSettings_tiger& s) {
    SectionLineSets_tiger sets;
    std::vector<std::string> output;
    // The section blocks overwrite the flag, and the context save and restore code at the end
    // needs the value from before.
    const int highAtEntry = g_HighPriorityProcess;
    try {
        // The upper limit keeps the process number to one hex digit and bounds the table address:
        // 15 gives 1000F8.
        if (s.processNumber < 1 || s.processNumber > 15) RaiseCompileError(1);
        TakeBuildOptions_tiger(context);
        TakeSettings(s);
        g_SectionOutput_tiger = &output;
        std::string sourcePath = s.sourcePath;
        if (sourcePath.empty()) {
            sourcePath = s.baseName + ".BAS";
            if (auto found = port::ResolvePathNoCase(sourcePath)) sourcePath = found->string();
        }
        TraceSettings* trace = s.traceSettings;
        PreprocessProgram(context, sourcePath, s.baseName + ".POR", s.processorCode, s.boardMemorySize,
                          s.optLevel, g_TraceEnabled_tiger);
        DefineBuildSymbols(s);

        DistributeSourceLines_tiger(sets, s.processorCode);
        SplitStatementColons_tiger(sets);
        AddErrorWordAndTraceSetup_tiger(sets, g_TraceEnabled_tiger ? trace : nullptr);
        if (s.timingAnalyser) AddTimingCode_tiger(sets, s.processNumber, s.eventSource);
        // The caller gets the section lines whenever it passed a record, even with tracing
        // disabled.
        if (trace) {
            trace->lowInitLine = g_LowInitLine_tiger;
            trace->initLine = g_InitLine_tiger;
            trace->eventLine = g_EventLine_tiger;
            trace->finishLine = g_FinishLine_tiger;
        }

        const Frame frame = MakeFrame(s, g_TraceEnabled_tiger != 0, context.request.optimize != 0);
        g_CurrentSection_tiger = 1;
        g_InitPhase_tiger = 1;
        CompileDeclarations_tiger(sets.declarations.texts, sets.declarations.numbers, sets.declarations.files,
                                  output, s.processNumber, s.processorCode, 0);
        g_VariableMap_tiger["@MIBOMEM"] = "@IGA@AMIBOMEM";
        MoveSectionOutput(output);
        if (frame.optimize) Emit("InitEnd\n");

        if (g_HasLowInit_tiger) LowInitBlock(frame, sets, output);
        InitBlock(frame, sets, output);
        EventBlock(frame, sets, output);
        FinishBlock(frame, sets, output);
        for (const auto& [label, at] : g_GotoPositions_tiger)
            if (!g_DefinedLabels_tiger.count(label)) {
                CCompilerexception error(44);
                error.m_FileName = at.fileName;
                error.m_LineNumber = at.lineNumber;
                error.m_LineText = at.lineText;
                throw error;
            }

        Emit(".C_ALLIGN(4);;\n");
        EmitContextSaveRestore_tiger(g_AsmLines_tiger, s.processorCode, highAtEntry, &g_Stack2MaxUsage_tiger,
                                     &g_Stack1MaxUsage_tiger, s.processNumber);
        // Added after the call, which receives both figures by address; a figure of 20 becomes 28.
        g_Stack2MaxUsage_tiger += 8;
        g_Stack1MaxUsage_tiger += 8;
        // A listing that cannot be written is skipped.
        if (context.extendedOutput) WriteAsmListing_tiger(s.baseName + ".ASM");

        ClearLineTables();
        g_TigerRegisterAllocator = nullptr;
        ReleaseKeywordRegistries_tiger();
        g_DoLabelStack.clear();
        g_IfLabelStack.clear();
        // Remembered before the clearing, so the stack is emptied even when leftovers raise the
        // error. The raise is still inside the try block and leads to the full clean-up.
        const bool allocatorsLeft = !g_SavedAllocators_tiger.empty();
        g_SavedAllocators_tiger.clear();
        if (allocatorsLeft) RaiseCompileError(1);
        g_ForNextStack.clear();
        g_SelectCaseStack.clear();
        ClearBlockStacks();
        sets.Clear();
        g_SectionOutput_tiger = nullptr;
    } catch (...) {
        CleanUpFailedBuild(sets, output);
        throw;
    }
    return s.baseName;
}
