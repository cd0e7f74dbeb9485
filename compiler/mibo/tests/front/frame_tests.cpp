// The process frame for the three event sources, and the system symbols.
#include "mibo/tests/front/mibo_front_fixture.h"

namespace {

using Lines = std::vector<std::string>;

class MiboFrame : public MiboFront {
protected:
    Lines Frame(int eventSource, void (*block)(const ProcessSettings&)) {
        ProcessSettings p;
        p.eventSource = eventSource;
        p.delay = 1000;
        p.extEventSource = 0;
        p.extEventMask = 0;
        p.extEventValue = 0;
        p.extEventOption = 0;
        code.clear();
        // Each block on a list of its own: no spacing carried over from the last one.
        g_InstructionStack =
            std::make_unique<CAnweisungStack_mibo>(CAnweisungStack_mibo::SearchDepthForLevel(0));
        g_InstructionStack->SetOutput(&code);
        block(p);
        g_InstructionStack->FlushInstructions();
        return code;
    }
};

TEST_F(MiboFrame, PrologueByEventSource) {
    EXPECT_EQ(Frame(2, AddFramePrologue_mibo),
              (Lines{"MA@INITPOINTER:", "NOP", "LDC 1", "STI @IGN@2@PROZESS_RUNNING"}));
    EXPECT_EQ(Frame(0, AddFramePrologue_mibo),
              (Lines{"MA@INITPOINTER:", "NOP", "LDC MA_@EVENT_KOMM", "STREG 114", "LDC 1",
                     // The list keeps the 1 below the 2 and drops its reload.
                     "STREG 111", "LDC 2 (NOP)", "STREG 110 (UP)", "STI @ILN@2@ZUSTAND_EXTERN (NOP)",
                     "STI @IGN@2@PROZESS_RUNNING", "LDC 03e8", "STI @IGN@2@GLOBALDELAY",
                     "LDC MA@EVENTPOINTER", "STREG 124", "LDC 0", "STREG 100"}));
    const Lines external = Frame(1, AddFramePrologue_mibo);
    // One zero serves all four registers: the stores keep it on top.
    const Lines settings(external.begin() + 10, external.begin() + 15);
    EXPECT_EQ(settings,
              (Lines{"LDC 00", "STREG 103 (NOP)", "STREG 101 (NOP)", "STREG 102 (NOP)", "STREG 100"}));
}

TEST_F(MiboFrame, SectionBlocks) {
    EXPECT_EQ(Frame(0, AddInitEpilogue_mibo),
              (Lines{"LDI @IGN@2@GLOBALDELAY", "STI @ILN@2@ZUSTAND_DELAY (NOP)", "STREG 12A (NOP)", "LDTIMER",
                     "ADD", "STREG 121", "LDC 1", "STREG 120", "NOP", "JMP MA@EVENTPOINTER"}));
    EXPECT_EQ(Frame(2, AddInitEpilogue_mibo), (Lines{"NOP", "JMP MA@EVENTPOINTER"}));
    EXPECT_EQ(Frame(1, AddEventHead_mibo), (Lines{"MA@EVENTPOINTER:", "ALTWAIT"}));
    EXPECT_EQ(Frame(0, AddEventTail_mibo), (Lines{"MA@ALTWAIT:", "ALTWAIT"}));
    EXPECT_EQ(Frame(1, AddEventTail_mibo), (Lines{"JMP MA@EVENTPOINTER"}));
    EXPECT_TRUE(Frame(2, AddEventTail_mibo).empty());
    // Without events the FINISH part ends after the running flag.
    EXPECT_EQ(Frame(2, AddFinishEpilogue_mibo), (Lines{"LDC 0", "STI @IGN@2@PROZESS_RUNNING"}));
    const Lines timer = Frame(0, AddFinishEpilogue_mibo);
    // 18 rows and the spacing NOPs between the three jumps at the end.
    ASSERT_EQ(timer.size(), 6u + 20u);
    EXPECT_EQ(timer[timer.size() - 2], "NOP");
    EXPECT_EQ(timer[6], "MA_@EVENT_KOMM:");
    EXPECT_EQ(timer.back(), "JE MA@ALTWAIT (DOWN)");
    const Lines external = Frame(1, AddFinishEpilogue_mibo);
    EXPECT_EQ(external.size(), 6u + 12u);
    EXPECT_EQ(external.back(), "JMP MA@EVENTPOINTER");
}

TEST_F(MiboFrame, FrameConstants) {
    EXPECT_EQ(FrameConstant_mibo(0), "00");
    EXPECT_EQ(FrameConstant_mibo(1000), "03e8");
    EXPECT_EQ(FrameConstant_mibo(-1), "0ffffffff");
}

TEST_F(MiboFrame, SystemSymbolsOfProcessTwo) {
    DefineSystemSymbols_mibo(258, 1, 0x9001); // only the low byte counts
    struct Row {
        const char* name;
        const char* symbol;
        const char* address;
    };
    const Row rows[] = {
        {"PROZESS_RUNNING", "@IGN@2@PROZESS_RUNNING", "0a1"},
        {"GLOBALDELAY", "@IGN@2@GLOBALDELAY", "099"},
        {"PROCESSDELAY", "@IGN@2@PROCESSDELAY", "099"},
        {"NWTIME", "@IGN@2@NWTIME", "09d"},
        {"EVENTPTR", "@IGN@2@EVENTPTR", "0a5"},
        {"PAR_1", "@IGN@2@PAR_1", "017"},
        {"PAR_128", "@IGN@2@PAR_128", "096"},
        {"PROZESS16_RUNNING", "@IGN@2@PROZESS16_RUNNING", "0af"},
        {"PROZESS4_DELAY", "@IGN@2@PROZESS4_DELAY", "09b"},
        {"PROZESS0_NWTIME", "@IGN@2@PROZESS0_NWTIME", "09b"},
        {"PROZESS4_EVENTPTR", "@IGN@2@PROZESS4_EVENTPTR", "0a7"},
        {"PAR", "@IGA@2@PAR", "16"},
        {"DATA", "@JGD@2@DATA", "0"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(g_VariableMap_mibo[r.name], r.symbol) << r.name;
        EXPECT_EQ(g_GlobalAddressMap_mibo[r.symbol], r.address) << r.name;
    }
    for (const char* absent : {"PAR_0", "PAR_129", "PROZESS5_DELAY", "PROZESS17_RUNNING", "PROZESS5_NWTIME"})
        EXPECT_EQ(g_VariableMap_mibo.count(absent), 0u) << absent;
    EXPECT_EQ(g_ArraySizes_mibo["@IGA@2@PAR"], "128");
    // 17 + 3 * 5 + 128 numbered names, 5 aliases, PAR and DATA.
    EXPECT_EQ(g_VariableMap_mibo.size(), 17u + 15u + 128u + 5u + 2u);
}

} // namespace
