// The assignment, INC and DEC: value, the timer update of a delay variable
// in EVENT, store.
#include "mibo/tests/stmt/statement_fixture.h"

namespace {

using MiboAssign = StmtFixture_mibo;

// The stack modes as written: the optimiser must not move these.
const Lines_mibo kRetime = {"LDI @IGN@2@GLOBALDELAY (UP)",
                            "LDREG 121 (UP)",
                            "SUB (DOWN)",
                            "ADD (NOP)",
                            "STREG 121 (DOWN)",
                            "STREG 12A (NOP)",
                            "STI @ILN@2@ZUSTAND_DELAY (NOP)"};

// Builds the expected listing of one assignment: the value's code, then whatever belongs between,
// then the store. An empty middle gives just the two lines of a plain assignment.
Lines_mibo Around(const std::string& value, const Lines_mibo& middle, const std::string& store) {
    Lines_mibo all{value};
    all.insert(all.end(), middle.begin(), middle.end());
    all.push_back(store);
    return all;
}

TEST_F(MiboAssign, ValueThenStore) {
    Record();
    struct Row {
        const char* line;
        Lines_mibo code;
    };
    // The first "=" divides target from value, so "A = B = C" stores the single expression "B=C"
    // in A. A constant index leaves no code of its own: element 3 becomes the "+ 03" in the
    // store's address.
    const Row rows[] = {
        {"A = B + 1", {"<B+1>", "STI @IGN@2@A"}},
        {"A=B+1", {"<B+1>", "STI @IGN@2@A"}},
        {"TABLE[ 3 ] = 7", {"<7>", "STI @IGA@2@TABLE + 03"}},
        {"A = B = C", {"<B=C>", "STI @IGN@2@A"}},
        {"= 5", {"error 8"}},
        {"INC A", {"<A>", "ADD 1", "STI @IGN@2@A"}},
        {"DEC(A)", {"<A>", "SUB 1", "STI @IGN@2@A"}},
        {"INC UNKNOWN", {"error 10"}},
        {"INC", {"error 11"}},
    };
    for (const Row& r : rows) {
        Fresh();
        Record();
        EXPECT_EQ(Compile({r.line}), r.code) << r.line;
    }
    // Called directly with empty text, the generator ends in error 1, not the error 8 that "= 5"
    // gives through Compile().
    EXPECT_EQ(ErrorOf([] { g_StatementMap_mibo.Find("=")->Generate(""); }), 1);
}

TEST_F(MiboAssign, OnlyTheDelayVariablesInEventOfATimerRetimeIt) {
    struct Row {
        const char* target;
        int eventSource, section;
        bool retimes;
    };
    // Each false row departs from a passing one in a single respect: section, event source,
    // process number or a longer name.
    const Row rows[] = {
        {"PROZESS1_DELAY", 0, 3, true},
        {"GLOBALDELAY", 0, 3, true},
        {"PROCESSDELAY", 0, 3, true},
        {"PROZESS1_DELAY", 0, 2, false}, // INIT
        {"PROZESS1_DELAY", 0, 4, false}, // FINISH
        {"PROZESS1_DELAY", 1, 3, false}, // externally triggered
        {"PROZESS2_DELAY", 0, 3, false}, // another process's
        // Names that only begin like a delay variable.
        {"GLOBALDELAY_OLD", 0, 3, false},
        {"PROZESS1_DELAYX", 0, 3, false},
    };
    for (const Row& r : rows) {
        Fresh();
        Record();
        g_ProcessEventSource_mibo = r.eventSource;
        g_CurrentSection_mibo = r.section;
        const std::string store = std::string("STI @IGN@2@") + r.target;
        // Where no retiming is due the middle is empty, so a stray timer instruction fails the
        // comparison too.
        EXPECT_EQ(Compile({std::string(r.target) + " = 2000"}),
                  Around("<2000>", r.retimes ? kRetime : Lines_mibo{}, store))
            << r.target << " source " << r.eventSource << " section " << r.section;
    }
}

// The element is read and then stored, and each access works out I+1 for itself, hence two loads
// of I. Record() is not called here, because the index must appear as real instructions that can
// be counted and run.
TEST_F(MiboAssign, IncAndDecOfAnElementCompileTheIndexTwice) {
    const Lines_mibo code = Compile({"INC TABLE[I+1]"});
    EXPECT_EQ(std::count(code.begin(), code.end(), "LDI @ILN@2@I"), 2) << ::testing::PrintToString(code);
    for (const char* line : {"INC TABLE[I+1]", "DEC TABLE[I+1]"}) {
        Fresh();
        RingMachine_mibo m = Execute(Compile({line}), {{"@ILN@2@I", 1}});
        // With I = 1 the index is 2, so the third cell of TABLE must hold 1 after INC and -1 after
        // DEC.
        EXPECT_EQ(m.memory[m.AddressOf("@IGA@2@TABLE") + 2], line[0] == 'I' ? 1 : -1) << line;
    }
}

TEST_F(MiboAssign, NothingInADeadBranch) {
    Record();
    // With the flag set even "= 5", error 8 in live code, must add nothing to the result.
    g_SkipCodeGeneration_mibo = 1;
    EXPECT_EQ(Compile({"A = 1", "INC A", "DEC A", "= 5"}), Lines_mibo{});
}

} // namespace
