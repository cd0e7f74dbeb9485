// Trace and timing-analyser set-up: the lines that record section entries and
// EVENT cycles into the trace buffer, and the EVENT timing into DATA_250.
// Both only add lines to the line sets before anything is compiled.
#include "sharc/front/front.h"
#include "sharc/front/front_text.h"

#include "build_settings.h"
#include "sharc/chip/chip_tables.h"
#include "target.h"

namespace {

using Lines = std::vector<std::string>;

// Inserts `lines` at the front of the set, in their order.
void PutInFront(CLineSet_adsp& set, const Lines& lines) {
    // The three vectors of a line set run in parallel, so all of them must grow by the same count
    // or every later line gets a wrong number and file. The inserted lines carry number 0, which
    // the walker takes as a line of the compiler's own: no trace record is written for it. A later
    // call puts its lines ahead of those from an earlier call.
    set.texts.insert(set.texts.begin(), lines.begin(), lines.end());
    set.numbers.insert(set.numbers.begin(), lines.size(), 0);
    set.files.insert(set.files.begin(), lines.size(), 0);
}

void PutAtEnd(CLineSet_adsp& set, const Lines& lines) {
    for (const std::string& l : lines)
        set.Append(l, 0, 0);
}

// Offsets are counted in elements of the trace array: element 1 holds the remaining count and
// element 2 the write pointer while no section runs. With `wide` each element lies two addresses
// apart, so the same elements are reached at offsets 2 and 4.
struct TraceText {
    std::string table; // DM word that holds the location of the trace array
    bool wide;         // stride 2
    std::string Stride(const char* one, const char* two) const { return wide ? two : one; }
};

// Writes the line number twice. R9 is the room left and I4 the write pointer; the decrement must
// stand directly before the store because it sets the flags that IF GT tests. At R9 = 2 the first
// store still happens (R9 becomes 1) and the second is skipped (R9 becomes 0), leaving I4 where it
// was.
void EntryRecord(Lines& out, int line) {
    out.push_back("@asm@R0 = " + front::LineText(line) + ";\n");
    out.push_back("@asm@R9 = R9 - 1;\n");
    out.push_back("@asm@IF GT DM(I4,M4) = R0;\n");
    out.push_back("@asm@R9 = R9 - 1;\n");
    out.push_back("@asm@IF GT DM(I4,M4) = R0;\n");
}

// Parks R9 and I4 in the array so that the section's successor can go on from there. I4 has to be
// copied to R0 before it is reloaded with the array's location, otherwise the write position is
// lost.
void SaveBlock(Lines& out, const TraceText& t) {
    out.push_back("@asm@R0 = I4;\n");
    out.push_back("@asm@I4 = DM(" + t.table + ");\n");
    out.push_back(t.Stride("@asm@DM( 1,I4) = R9;\n", "@asm@DM( 2,I4) = R9;\n"));
    out.push_back(t.Stride("@asm@DM( 2,I4) = R0;\n", "@asm@DM( 4,I4) = R0;\n"));
}

// Counterpart of SaveBlock: loads count and pointer back and sets the step M4. Both words are read
// through I4, so I4 takes its final value after those reads.
void ReopenBlock(Lines& out, const TraceText& t, bool enabledTest) {
    out.push_back("@asm@I4 = DM(" + t.table + ");\n");
    out.push_back(t.Stride("@asm@M4 = 1;\n", "@asm@M4 = 2;\n"));
    out.push_back(t.Stride("@asm@R0 = DM(2,I4);\n", "@asm@R0 = DM(4,I4);\n"));
    out.push_back(t.Stride("@asm@R9 = DM(1,I4);\n", "@asm@R9 = DM(2,I4);\n"));
    out.push_back("@asm@I4 = R0;\n");
    // With TRAC_ENABLED at 0, R9 becomes 0 as well. Each later decrement then gives a negative
    // value and every IF GT store of the section is skipped, with no further test of the flag.
    if (enabledTest) {
        out.push_back("@asm@R0 = DM(@ILN@LD@TRAC_ENABLED,I0);\n");
        out.push_back("@asm@R0 = PASS R0;\n");
        out.push_back("@asm@IF EQ R9 = R0;\n");
    }
}

// Runs once, in the first section of the process. It reads the word one element before the array,
// takes 2 off and stores the result in elements 1 and 2, which leaves I4 at element 3 and the
// count in R9. With 101 in that word, R9 starts at 99 and the records fill elements 3 to 100, 98
// words. Element 2 gets its pointer from the next SaveBlock.
void OpeningBlock(Lines& out, const TraceText& t) {
    out.push_back("@asm@R9 = 1;\n");
    out.push_back("@asm@DM(@ILN@LD@TRAC_ENABLED,I0) = R9;\n");
    out.push_back("@asm@R9 = DM(" + t.table + ");\n");
    out.push_back("@asm@R9 = R9 + 1;\n");
    if (t.wide) out.push_back("@asm@R9 = R9 + 1;\n");
    out.push_back("@asm@I4 = R9;\n");
    out.push_back(t.Stride("@asm@M4 = 1;\n", "@asm@M4 = 2;\n"));
    out.push_back(t.Stride("@asm@R9 = DM(-2,I4);\n", "@asm@R9 = DM(-4,I4);\n"));
    out.push_back("@asm@R9 = R9 - 1;\n");
    out.push_back("@asm@R9 = R9 - 1;\n");
    out.push_back("@asm@DM(I4,M4) = R9;\n");
    out.push_back("@asm@DM(I4,M4) = R9;\n");
}

// Delay scaling of a low-priority process (its timer runs at another rate).
const char* DelayScale(int processorCode) {
    // Returned as text because it is pasted into assembly lines. The EVENT lines and the
    // low-priority tail both take the factor from here, so LAST_DELAY is in the same unit after
    // the first cycle as after later ones.
    return processorCode == 21160 ? "07D0" : "0FA0";
}

} // namespace

// Adds the trace lines to the start and end of each section. Within a section R9, I4 and M4 carry
// the trace state; between sections it rests in the array, so every section that reopens the block
// relies on an earlier one having saved it.
void SetUpTrace_adsp(CSectionSets_adsp& sets, const TraceSettings& trace, int processorCode) {
    const int n = trace.dataNumber;
    const int m = trace.bufferLength;
    TraceText t{DataPointerAddress_adsp(n, processorCode), processorCode == 21160 && trace.dmLocal == 0};

    std::string decl = "GLOBAL DATA[" + std::to_string(n) + "][" + std::to_string(m) + "] AS INTEGER";
    if (trace.dmLocal) decl += " AT DM_LOCAL";
    sets.declarations.Append(decl);
    sets.declarations.Append("DIM @MACROCALL AS INTEGER");
    sets.declarations.Append("DIM @TRAC_ENABLED AS INTEGER");
    sets.declarations.Append("DIM @TRAC_EVENTCOUNT AS INTEGER");

    Lines front;
    OpeningBlock(front, t);
    // The opening block belongs to whichever section runs first. With a low-priority INIT that
    // section opens and saves, and the normal INIT merely reopens; opening again there would reset
    // the count and overwrite the records already made.
    if (g_HasLowInit) {
        EntryRecord(front, g_LowInitLine);
        PutInFront(sets.lowInit, front);
        Lines end;
        SaveBlock(end, t);
        PutAtEnd(sets.lowInit, end);
        Lines init;
        ReopenBlock(init, t, true);
        EntryRecord(init, g_InitLine);
        PutInFront(sets.init, init);
    } else {
        // A line number below 1 gives no entry record, but the opening block still goes in, since
        // the later sections depend on it.
        if (g_InitLine >= 1) EntryRecord(front, g_InitLine);
        PutInFront(sets.init, front);
    }

    // The event count is cleared whether or not tracing is on. The flag is read at run time, so
    // code in INIT can switch tracing off; the jump then leaves the parked words as they are.
    Lines initEnd{"@asm@R0 = 0;\n", "@asm@DM(@ILN@LD@TRAC_EVENTCOUNT,I0) = R0;\n",
                  "@asm@R0 = DM(@ILN@LD@TRAC_ENABLED,I0);\n", "@asm@R0 = PASS R0;\n",
                  "@asm@IF EQ JUMPR(PC,MATRACE_INIT_NO_SAVE);\n"};
    SaveBlock(initEnd, t);
    // CollectInstructions in the back end knows a label by its leading "MA" and its colon, so a
    // renamed label must keep both.
    initEnd.push_back("@asm@MATRACE_INIT_NO_SAVE:;\n");
    PutAtEnd(sets.init, initEnd);

    // Each cycle opens with two words, the cycle's number and the line of EVENT. The number is
    // raised before it is stored, so the first cycle records 1, and it keeps counting while
    // tracing is off or the array is full.
    Lines event;
    ReopenBlock(event, t, true);
    event.push_back("@asm@R0 = DM(@ILN@LD@TRAC_EVENTCOUNT,I0);\n");
    event.push_back("@asm@R0 = R0 + 1;\n");
    event.push_back("@asm@DM(@ILN@LD@TRAC_EVENTCOUNT,I0) = R0;\n");
    event.push_back("@asm@R9 = R9 - 1;\n");
    event.push_back("@asm@IF GT DM(I4,M4) = R0;\n");
    event.push_back("@asm@R0 = " + front::LineText(g_EventLine) + ";\n");
    event.push_back("@asm@R9 = R9 - 1;\n");
    event.push_back("@asm@IF GT DM(I4,M4) = R0;\n");
    PutInFront(sets.event, event);

    // Differs from SaveBlock in raising a negative R9 to 0. The count goes on falling after the
    // array is full; saved as it is, it would sink further with every cycle until it wrapped to a
    // positive value and stores began again behind the array. The save is skipped when tracing is
    // off, because R9 was forced to 0 and would wipe out the real count.
    Lines eventEnd{"@asm@R0 = DM(@ILN@LD@TRAC_ENABLED,I0);\n",
                   "@asm@R0 = PASS R0;\n",
                   "@asm@IF EQ JUMPR(PC,MATRACE_EVENT_NO_SAVE);\n",
                   "@asm@R0 = I4;\n",
                   "@asm@I4 = DM(" + t.table + ");\n",
                   "@asm@R1 = 0;\n",
                   "@asm@R9 = MAX(R1,R9);\n",
                   t.Stride("@asm@DM( 1,I4) = R9;\n", "@asm@DM( 2,I4) = R9;\n"),
                   t.Stride("@asm@DM( 2,I4) = R0;\n", "@asm@DM( 4,I4) = R0;\n"),
                   "@asm@MATRACE_EVENT_NO_SAVE:;\n"};
    PutAtEnd(sets.event, eventEnd);

    Lines finish;
    // FINISH reopens and saves without looking at TRAC_ENABLED, so its records do not depend on
    // the flag.
    ReopenBlock(finish, t, false);
    PutInFront(sets.finish, finish);
    Lines finishEnd;
    SaveBlock(finishEnd, t);
    PutAtEnd(sets.finish, finishEnd);
}

// Words of a process's block, from I5: 0 and 1 shortest and longest EVENT duration, 2 its smoothed
// mean as a float, 3 and 4 smallest and largest deviation of the start from the planned one, 6
// count of durations above the delay, 7 largest deviation plus duration, 8 a count of overruns. An
// external event source has no planned start, so 3, 4, 6 and 7 stay 0 there.
void SetUpTimingAnalyser_adsp(CSectionSets_adsp& sets, int processNumber, int eventSource,
                              int processorCode) {
    const bool external = eventSource == 1;
    // DATA_250 holds nine words per process from element 15*p on; 248 elements
    // reach the block of process 16.
    sets.declarations.Append("GLOBAL DATA[250][248] AS INTEGER AT DM_LOCAL");
    sets.declarations.Append(
        "DIM @STARTTIME,@OLDSTARTTIME,@LAST_DELAY,@FIRSTTIME,@DAUERTIME,@DIFFTIME,@TIMER_INFO_POINTER AS "
        "INTEGER");

    // These lines have no @asm@ prefix and are compiled as ordinary assignments. FIRSTTIME = 0
    // makes the first EVENT take the branch that sets up the start values.
    PutInFront(sets.init, {"@FIRSTTIME = 0",
                           "@TIMER_INFO_POINTER = GLOBAL_ADR_POINTER(DATA[250][" +
                               std::to_string(15 * processNumber) + "])",
                           "DATA[250][" + std::to_string(processNumber) + "] = 012010000H"});

    // Minimum words start at the largest signed value and maximum words at the smallest, so the
    // first measurement replaces both.
    Lines initEnd{"MARKREGISTER(I5)", "MARKREGISTER(R12)", "@asm@I5=DM(@ILN@LD@TIMER_INFO_POINTER,I0);\n",
                  "@asm@R12=7FFFFFFF;\n", "@asm@DM(0,I5)=R12;\n"};
    if (!external) initEnd.push_back("@asm@DM(3,I5)=R12;\n");
    initEnd.push_back("@asm@R12=80000000;\n");
    initEnd.push_back("@asm@DM(1,I5)=R12;\n");
    if (!external) initEnd.push_back("@asm@DM(4,I5)=R12;\n");
    initEnd.push_back("@asm@R12=0;\n");
    if (external) {
        initEnd.push_back("@asm@DM(3,I5)=R12;\n");
        initEnd.push_back("@asm@DM(4,I5)=R12;\n");
    }
    // R12 still holds 0 from the line above; a load of R12 put in between would end up in all five
    // words.
    for (const char* w : {"2", "5", "6", "7", "8"})
        initEnd.push_back(std::string("@asm@DM(") + w + ",I5)=R12;\n");
    PutAtEnd(sets.init, initEnd);

    // The statement needs the "H" suffix to read the address as hexadecimal, whereas the assembly
    // line below takes the same text without it.
    PutInFront(sets.event, {"@STARTTIME = PEEK(" + HardwareAddresses_adsp(processorCode).Timer + "H)"});

    const bool low = g_HighPriorityProcess == 0;
    const std::string scale = DelayScale(processorCode);
    Lines e{"MARKREGISTER(I5)",
            "MARKREGISTER(R12)",
            "MARKREGISTER(R11)",
            "MARKREGISTER(R13)",
            "@asm@R13 = DM( " + HardwareAddresses_adsp(processorCode).Timer + " );\n",
            "@asm@R12 = DM(@ILN@LD@STARTTIME,I0);\n",
            "@asm@R13=R13-R12;\n",
            "@asm@DM(@ILN@LD@DAUERTIME,I0) = R13;\n"};
    if (external) {
        e.push_back("@asm@I5=DM(@ILN@LD@TIMER_INFO_POINTER,I0);\n");
        e.push_back("@asm@R11 = R13;");
    } else {
        // On the first cycle there is no previous start to compare with, so the code jumps to
        // MASPRUNGTIMERHELP_1 in the tail, which returns at MASPRUNGTIMERHELP_2 behind all the
        // statistics.
        e.push_back("@asm@R11 = DM(@ILN@LD@FIRSTTIME,I0);");
        e.push_back("@asm@R11 = PASS R11;\n");
        e.push_back("@asm@IF EQ JUMP (PC, MASPRUNGTIMERHELP_1);\n");
        e.push_back("@asm@I5=DM(@ILN@LD@TIMER_INFO_POINTER,I0);\n");
        e.push_back("@asm@R11=DM(@IGN@LD@GLOBALDELAY);\n");
        if (low) {
            e.push_back("MARKREGISTER(R10)");
            e.push_back("@asm@R10=" + scale + ";\n");
            e.push_back("@asm@R11=R10*R11(SSI);\n");
        }
        // COMP reads the old R11, the delay, while the same instruction moves the duration into
        // R11 for the statistics. DIFFTIME is the distance between two starts less the delay in
        // force: starts at 1000 and 6030 with a delay of 5000 give 30. The detour through
        // MASPRUNGTIMERHELP_3 may change R13, which is reloaded on return, but not R11 or R12.
        for (const char* l : {"@asm@COMP(R13,R11),R11 = R13;", "@asm@IF GT JUMP (PC, MASPRUNGTIMERHELP_3);",
                              "@asm@MASPRUNGTIMERHELP_4: ;\n", "@asm@R13=DM(@ILN@LD@OLDSTARTTIME,I0);\n",
                              "@asm@DM(@ILN@LD@OLDSTARTTIME,I0)=R12;\n", "@asm@R12=R12-R13;\n",
                              "@asm@R13=DM(@ILN@LD@LAST_DELAY,I0);\n", "@asm@R12=R12-R13;\n",
                              "@asm@DM(@ILN@LD@DIFFTIME,I0)=R12;\n"})
            e.push_back(l);
    }
    // Several instructions pair a computation with a memory access, which uses the register's
    // value from before the instruction; splitting or reordering them changes what is stored. The
    // mean is the new duration times one factor plus the old mean times another.
    for (const char* l :
         {"@asm@R12=DM(0,I5);\n", "@asm@R12=MIN(R11,R12),R13=DM(1,I5);\n",
          "@asm@R13=MAX(R11,R13),DM(0,I5)=R12;\n", "@asm@F11=FLOAT R11,DM(1,I5)=R13;\n",
          "@asm@F12=03A83126F;\n", "@asm@F11=F11*F12;\n", "@asm@F13=DM(2,I5);\n", "@asm@F12=03F7FBE77;\n",
          "@asm@F12=F13*F12;\n", "@asm@F11=F11+F12;\n", "@asm@F11=RND F11;\n", "@asm@DM(2,I5)=F11;\n"})
        e.push_back(l);
    if (external) {
        // Counts the cycles at whose end the tested bit of the interrupt latch register is set.
        for (const char* l : {"@asm@R12=DM(8,I5);\n", "@asm@BIT TST IRPTL 80;\n", "@asm@IF TF R12=R12+1;\n",
                              "@asm@DM(8,I5)=R12;\n"})
            e.push_back(l);
    } else {
        for (const char* l : {"@asm@R11=DM(@ILN@LD@DIFFTIME,I0);\n", "@asm@R12=DM(3,I5);\n",
                              "@asm@R12=MIN(R11,R12),R13=DM(4,I5);\n",
                              "@asm@R13=MAX(R11,R13),DM(3,I5)=R12;\n", "@asm@R12=DM(@ILN@LD@DAUERTIME,I0);\n",
                              "@asm@R11=R12+R11,DM(4,I5)=R13;\n", "@asm@R13=DM(@IGN@LD@GLOBALDELAY);\n"})
            e.push_back(l);
        if (low) {
            e.push_back("@asm@R12=" + scale + ";\n");
            e.push_back("@asm@R13=R12*R13(SSI);\n");
        }
        // LAST_DELAY keeps the present delay for the next cycle, as GLOBALDELAY may change by
        // then. R11 is deviation plus duration and is compared with twice the delay: 700 + 9500 =
        // 10200 exceeds 2 * 5000, so a high-priority process adds 1 to word 8.
        for (const char* l :
             {"@asm@DM(@ILN@LD@LAST_DELAY,I0)=R13;\n", "@asm@R13=LSHIFT R13 BY 1;\n", "@asm@R12=DM(7,I5);\n",
              "@asm@R12=MAX(R11,R12);\n", "@asm@COMP(R11,R13),DM(7,I5)=R12;\n"})
            e.push_back(l);
        if (!low) {
            e.push_back("@asm@IF GT JUMP (PC, MASPRUNGTIMERHELP_5);\n");
            e.push_back("@asm@MASPRUNGTIMERHELP_6: ;\n");
        }
        e.push_back("@asm@MASPRUNGTIMERHELP_2: ;\n");
    }
    PutAtEnd(sets.event, e);
}

// Holds the rare branches, kept out of the straight path; each part ends in a jump back. The lines
// go straight to the output, hence no @asm@ prefix. On entry at MASPRUNGTIMERHELP_1, R12 must be
// the start time and R13 the duration, which becomes the first mean.
void EmitLowPriorityTimingTail_adsp(std::vector<std::string>& out, int eventSource, int processorCode) {
    out.push_back("MASPRUNGTIMERHELP_1: ;\n");
    if (eventSource != 1) {
        out.push_back("I5=DM(@ILN@LD@TIMER_INFO_POINTER,I0);\n");
        out.push_back("F13=FLOAT R13;\n");
        out.push_back("DM(2,I5)=F13;\n");
    }
    for (const char* l : {"DM(@ILN@LD@OLDSTARTTIME,I0) = R12;\n", "R13=01;\n",
                          "DM(@ILN@LD@FIRSTTIME,I0) = R13;\n", "R13=DM(@IGN@LD@GLOBALDELAY);\n"})
        out.push_back(l);
    out.push_back(std::string("R12=") + DelayScale(processorCode) + ";\n");
    for (const char* l : {"R13=R12*R13(SSI);\n", "DM(@ILN@LD@LAST_DELAY,I0) = R13;\n",
                          "JUMP (PC, MASPRUNGTIMERHELP_2);\n", "MASPRUNGTIMERHELP_3: ;\n", "R13=DM(6,I5);\n",
                          "R13=R13 + 1;\n", "DM(6,I5) = R13;\n", "JUMP (PC, MASPRUNGTIMERHELP_4);\n"})
        out.push_back(l);
}

// Same contract as the low-priority tail, with the delay unscaled. It also supplies
// MASPRUNGTIMERHELP_5, to which only the high-priority EVENT lines jump, so the tail must match
// the priority used in SetUpTimingAnalyser_adsp.
void EmitHighPriorityTimingTail_adsp(std::vector<std::string>& out) {
    for (const char* l :
         {"MASPRUNGTIMERHELP_1: ;\n", "DM(@ILN@LD@OLDSTARTTIME,I0) = R12;\n", "R13=01;\n",
          "DM(@ILN@LD@FIRSTTIME,I0) = R13;\n", "R13=DM(@IGN@LD@GLOBALDELAY);\n",
          "DM(@ILN@LD@LAST_DELAY,I0) = R13;\n", "JUMP (PC, MASPRUNGTIMERHELP_2);\n",
          "MASPRUNGTIMERHELP_3: ;\n", "R13=DM(6,I5);\n", "R13=R13 + 1;\n", "DM(6,I5) = R13;\n",
          "JUMP (PC, MASPRUNGTIMERHELP_4);\n", "MASPRUNGTIMERHELP_5: ;\n", "R12=DM(8,I5);\n",
          "R12=R12 + 1;\n", "DM(8,I5) = R12;\n", "JUMP (PC, MASPRUNGTIMERHELP_6);\n"})
        out.push_back(l);
}
