// The process frame for the three event sources, and the system symbols.
#include "mibo_front_fixture.h"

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
        block(p);
        return code;
    }
};

TEST_F(MiboFrame, PrologueByEventSource) {
    EXPECT_EQ(Frame(2, AddFramePrologue_mibo),
              (Lines{"MA@INITPOINTER:\n", "NOP\n", "LDC 1\n", "STI @IGN@2@PROZESS_RUNNING\n"}));
    EXPECT_EQ(Frame(0, AddFramePrologue_mibo),
              (Lines{"MA@INITPOINTER:\n", "NOP\n", "LDC MA_@EVENT_KOMM\n", "STREG 114\n", "LDC 1\n",
                     "STREG 111\n", "LDC 2\n", "STREG 110\n", "LDC 1\n", "STI @ILN@2@ZUSTAND_EXTERN (NOP)\n",
                     "STI @IGN@2@PROZESS_RUNNING\n", "LDC 03e8\n", "STI @IGN@2@GLOBALDELAY\n",
                     "LDC MA@EVENTPOINTER\n", "STREG 124\n", "LDC 0\n", "STREG 100\n"}));
    const Lines external = Frame(1, AddFramePrologue_mibo);
    const Lines settings(external.begin() + 10, external.begin() + 18);
    EXPECT_EQ(settings, (Lines{"LDC 00\n", "STREG 103\n", "LDC 00\n", "STREG 101\n", "LDC 00\n",
                               "STREG 102\n", "LDC 00\n", "STREG 100\n"}));
}

TEST_F(MiboFrame, SectionBlocks) {
    EXPECT_EQ(Frame(0, AddInitEpilogue_mibo),
              (Lines{"LDI @IGN@2@GLOBALDELAY\n", "STI @ILN@2@ZUSTAND_DELAY (NOP)\n", "STREG 12A (NOP)\n",
                     "LDTIMER\n", "ADD\n", "STREG 121\n", "LDC 1\n", "STREG 120\n", "NOP\n",
                     "JMP MA@EVENTPOINTER\n"}));
    EXPECT_EQ(Frame(2, AddInitEpilogue_mibo), (Lines{"NOP\n", "JMP MA@EVENTPOINTER\n"}));
    EXPECT_EQ(Frame(1, AddEventHead_mibo), (Lines{"MA@EVENTPOINTER:\n", "ALTWAIT\n"}));
    EXPECT_EQ(Frame(0, AddEventTail_mibo), (Lines{"MA@ALTWAIT:\n", "ALTWAIT\n"}));
    EXPECT_EQ(Frame(1, AddEventTail_mibo), (Lines{"JMP MA@EVENTPOINTER\n"}));
    EXPECT_TRUE(Frame(2, AddEventTail_mibo).empty());
    // Without events the FINISH part ends after the running flag.
    EXPECT_EQ(Frame(2, AddFinishEpilogue_mibo), (Lines{"LDC 0\n", "STI @IGN@2@PROZESS_RUNNING\n"}));
    const Lines timer = Frame(0, AddFinishEpilogue_mibo);
    ASSERT_EQ(timer.size(), 6u + 18u);
    EXPECT_EQ(timer[6], "MA_@EVENT_KOMM:\n");
    EXPECT_EQ(timer.back(), "JE MA@ALTWAIT (DOWN)\n");
    const Lines external = Frame(1, AddFinishEpilogue_mibo);
    EXPECT_EQ(external.size(), 6u + 10u);
    EXPECT_EQ(external.back(), "JMP MA@EVENTPOINTER\n");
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
