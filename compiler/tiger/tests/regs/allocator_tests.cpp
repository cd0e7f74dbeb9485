// The register allocator: windows, allocation order, claims and releases,
// the value cache and its aliasing, saving around calls.
#include "tiger/front/front.h"
#include "tiger/program.h"
#include "tiger/regs/regs_state.h"
#include "tiger/state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "system_symbols.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

// Fixture for the allocator tests. The allocator resolves names through global compiler state, so
// each test starts from a reset state and its own small symbol map, and may change the globals
// freely because TearDown resets them.
class TigerRegs : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCompilerState_tiger();
        SymbolMap_tiger system;
        DefineSystemSymbols_tiger(system, g_GlobalAddressMap_tiger, 1, 1, 0x6000);
        g_VariableMap_tiger.SetAll(system);
        g_VariableMap_tiger["A"] = "@ILA@EA";
        g_VariableMap_tiger["I"] = "@ILN@2I";
        g_VariableMap_tiger["V"] = "@ILN@2V";
        // The priority decides whether parameter fields can be cached: at 0 NormaliseVariableKey
        // gives an empty key for @IGN@2@PAR_5. The PAR cases below therefore need the 1 set here,
        // and the old value is kept because ResetCompilerState_tiger is not relied on to restore
        // it.
        saved = g_HighPriorityProcess;
        g_HighPriorityProcess = 1;
    }
    void TearDown() override {
        g_HighPriorityProcess = saved;
        ResetCompilerState_tiger();
    }
    // A section allocator with the system registers reserved.
    static CRegisterBelegung_tiger Section() {
        // The arguments 0, 0 give the windows 0-15 for X and Y and 16-30 for J and K, which is why
        // the expected names below start at XR0 and J16.
        CRegisterBelegung_tiger a(0, 0);
        a.ReserveSystemRegisters();
        return a;
    }
    // Returns the name AllocRegister writes. compute and first together choose the file: 1,1 is X,
    // 1,0 is Y, 0,1 is J and 0,0 is K. Without a variable there is no cached value to look for. An
    // allocation that fails raises an error, which callers catch with ErrorOf.
    static std::string Alloc(CRegisterBelegung_tiger& a, int compute, int first, int type,
                             const char* variable = nullptr, int* reused = nullptr) {
        std::string r;
        a.AllocRegister(&r, compute, first, type, variable, reused);
        return r;
    }
    int saved = 0;
};

TEST_F(TigerRegs, WindowsOfTheConstructors) {
    struct Case {
        int whole, alternate, xyLow, xyHigh, jkLow, jkHigh;
    };
    // The first argument matters only together with the second: with alternate 0 both rows give
    // the same windows, while with alternate 1 it chooses between 0-31 and 12-31 for X and Y. The
    // J and K windows end at 30 at the latest, so J31 and K31 are never inside one.
    for (const Case c : {Case{1, 0, 0, 15, 16, 30}, Case{0, 0, 0, 15, 16, 30}, Case{1, 1, 0, 31, 0, 30},
                         Case{0, 1, 12, 31, 0, 15}}) {
        CRegisterBelegung_tiger a(c.whole, c.alternate);
        EXPECT_EQ(a.XYLow(), c.xyLow);
        EXPECT_EQ(a.XYHigh(), c.xyHigh);
        EXPECT_EQ(a.JKLow(), c.jkLow);
        EXPECT_EQ(a.JKHigh(), c.jkHigh);
    }
    CRegisterBelegung_tiger whole;
    EXPECT_EQ(whole.XYHigh(), 31);
    // Three quads over 0-15: the last one is not counted.
    EXPECT_EQ(CRegisterBelegung_tiger(0, 0).CountFreeQuads(1, 1), 3);
}

TEST_F(TigerRegs, AllocationClaimsAndReleases) {
    CRegisterBelegung_tiger a = Section();
    // XR0 and XR1 fill one pair, so a second single register does not break into another one. The
    // quad asked for afterwards has to start on a multiple of four: 3:0 is partly taken, so the
    // answer is XR7:4.
    EXPECT_EQ(Alloc(a, 1, 1, 3), "XR0");
    EXPECT_EQ(Alloc(a, 1, 1, 3), "XR1"); // next to its taken partner
    // Y is counted apart from X, so its lowest pair is still free. Type 7 needs two registers and
    // gets the F prefix.
    EXPECT_EQ(Alloc(a, 1, 0, 7), "FYR1:0");
    EXPECT_EQ(Alloc(a, 0, 1, 3), "J16");
    EXPECT_EQ(Alloc(a, 1, 1, 100), "XR7:4");
    // compute, first, type
    for (auto c : {std::array{0, 1, 7}, {1, 1, 10}, {0, 0, 100}, {1, 0, 6}})
        EXPECT_EQ(ErrorOf([&] { Alloc(a, c[0], c[1], c[2]); }), 1);

    // A name without X or Y stands for the register in both blocks, so R9 claims and releases XR9
    // and YR9 together. Files 0 to 3 of At are X, Y, J and K.
    a.ClaimRegister("R9");
    EXPECT_TRUE(a.At(0, 9).inUse && a.At(1, 9).inUse);
    a.ReleaseRegister("R9");
    EXPECT_FALSE(a.At(0, 9).inUse);
    EXPECT_FALSE(a.At(1, 9).inUse);
    // The claim was given back above, so a second release finds nothing in use and is an error
    // rather than being ignored.
    EXPECT_EQ(ErrorOf([&] { a.ReleaseRegister("R9"); }), 1);
    // ClaimRegister refuses J5:4, while ReserveRegister takes J5 and J4 one by one. The release
    // then accepts the pair name for two registers that were reserved singly.
    EXPECT_EQ(ErrorOf([&] { a.ClaimRegister("J5:4"); }), 1);
    a.ReserveRegister("J5");
    a.ReserveRegister("J4");
    a.ReleaseRegister("J5:4");
    // CJMP: a release without its reservation is an error like any other.
    a.ReserveCjmp();
    a.ReleaseRegister("CJMP");
    EXPECT_EQ(a.IsCjmpReserved(), 0);
    EXPECT_EQ(ErrorOf([&] { a.ReleaseRegister("CJMP"); }), 1);
    // The refused release must leave the counter at 0 and not take it to -1, or a later
    // reservation would look like none.
    EXPECT_EQ(a.CjmpCount(), 0);
    a.ReleaseRegister("NONE"); // no register letter: nothing

    // Reset frees the registers and keeps the used marks.
    a.Reset();
    EXPECT_FALSE(a.At(0, 0).inUse);
    EXPECT_TRUE(a.At(0, 0).used);
    // J30, which the save code uses as its stack pointer, is not in use after Reset: the call does
    // not reserve the system registers by itself.
    EXPECT_FALSE(a.At(2, 30).inUse);
}

TEST_F(TigerRegs, OperandTexts) {
    std::string low, high, r0, r1, r2, r3;
    // The splitters put the lower half first and keep the block letter. The F of FYR9:8 is
    // dropped, because each half is a plain single register.
    SplitRegisterQuad("YR7:4", &low, &high);
    EXPECT_EQ(low, "YR5:4");
    EXPECT_EQ(high, "YR7:6");
    SplitRegisterPair("FYR9:8", &low, &high);
    EXPECT_EQ(low + high, "YR8YR9");
    SplitRegisterGroup("XR7:4", &r0, &r1, &r2, &r3);
    EXPECT_EQ(r0 + r1 + r2 + r3, "XR4XR5XR6XR7");
    // A single register cannot be split into a pair, and a quad without a block letter is refused
    // as well.
    EXPECT_EQ(ErrorOf([&] { SplitRegisterPair("XR5", &low, &high); }), 1);
    EXPECT_EQ(ErrorOf([&] { SplitRegisterQuad("R7:4", &low, &high); }), 1);
    // This is no overlap test: XR5:4 and XR6:5 share XR5 and still count as different, while XR5
    // matches the pair it is the high half of. The file counts too, so FXR5 and YR5 differ
    // although the numbers agree.
    EXPECT_EQ(IsSameRegister("XR5", "XR5:4"), 1);
    EXPECT_EQ(IsSameRegister("XR5:4", "XR6:5"), 0);
    EXPECT_EQ(IsSameRegister("FXR5", "YR5"), 0);
    EXPECT_EQ(StripRegisterPrefix("LXR5:4"), "R5:4");
    EXPECT_EQ(StripSizePrefix("FXR5"), "XR5");
    CRegisterBelegung_tiger a(0, 0);
    // XR0 to XR2 are taken by the operands. A single register can be XR3, but a pair cannot be 3:2
    // because XR2 is in it, so the next aligned pair 5:4 is picked.
    const std::string operands[] = {"XR1:0", "XR2"};
    EXPECT_EQ(a.PickRegisterOutside(operands, 2, 1, 1, 3), "XR3");
    EXPECT_EQ(a.PickRegisterOutside(operands, 2, 1, 1, 7), "FXR5:4");
    EXPECT_EQ(ErrorOf([&] { a.PickRegisterOutside(operands, 2, 0, 1, 5); }), 1);
    // The files and numbers of the names the allocator makes and of those
    // inline assembly may write: no register, and no overflow.
    RegisterDescriptor d;
    struct Case {
        const char* text;
        int high, low;
        int compute = -1, first = -1, both = 0; // -1: not checked
    };
    // Numbers are decimal and end at the first other character, so XR0x is 0 and XR09 is 9. A
    // colon with nothing behind it reads as low 0, which makes J1: two registers. A bare R name
    // reports first 0 as Y does, so isBothBlocks has to be looked at before the file is taken from
    // isFirstFile.
    for (const Case& c : {Case{"J5", 5, 5, 0, 1}, Case{"K17", 17, 17, 0, 0}, Case{"XR31", 31, 31, 1, 1},
                          Case{"YR3", 3, 3, 1, 0}, Case{"FXR5", 5, 5, 1, 1}, Case{"FYR12", 12, 12, 1, 0},
                          Case{"LXR5:4", 5, 4, 1, 1}, Case{"R7:4", 7, 4, 1, 0, 1}, Case{"R7", 7, 7, 1, 0, 1},
                          Case{"K30)", 30, 30, 0, 0}, Case{"XR0x", 0, 0}, Case{"YR123", 123, 123, 1, 0},
                          Case{"XR09", 9, 9}, Case{"J1:", 1, 0}, Case{"FJ3", 3, 3, 0, 1}}) {
        ParseRegisterName(c.text, &d);
        EXPECT_EQ(d.high, c.high) << c.text;
        EXPECT_EQ(d.low, c.low) << c.text;
        EXPECT_EQ(d.count, c.high - c.low + 1) << c.text;
        EXPECT_EQ(d.isBothBlocks, c.both) << c.text;
        if (c.compute >= 0) {
            EXPECT_EQ(d.isCompute, c.compute) << c.text;
        }
        if (c.first >= 0) {
            EXPECT_EQ(d.isFirstFile, c.first) << c.text;
        }
    }
    // Numbers are held within -1000 to 1000. The low end becomes -1000 here, and the count is 1 -
    // (-1000) + 1 = 1002, where the unlimited number would overflow the subtraction.
    ParseRegisterName("XR1:-2147483648", &d);
    EXPECT_EQ(d.count, 1002);
    ParseRegisterName("R99999999999", &d);
    EXPECT_EQ(d.low, 1000);
    // 4294967301 is 2^32 + 5, so a number that wrapped around at 32 bits would come out as 5 and
    // match XR5.
    EXPECT_EQ(IsSameRegister("XR4294967301", "XR5"), 0);
}

TEST_F(TigerRegs, CachedValuesAreReusedAndForgotten) {
    CRegisterBelegung_tiger a = Section();
    int reused = -1;
    // Allocating for a variable does not record its value. Nothing is cached yet, so reused is 0,
    // and SetRegisterValue has to follow once the register holds V.
    const std::string r = Alloc(a, 1, 1, 3, "V", &reused);
    EXPECT_EQ(reused, 0);
    a.SetRegisterValue("V", r, 3);
    // The second request finds V in the same register and raises its use count to 2 instead of
    // taking another. Each user releases it once, and the register becomes free at the second
    // release.
    EXPECT_EQ(Alloc(a, 1, 1, 3, "V", &reused), r);
    EXPECT_EQ(reused, 1);
    EXPECT_EQ(a.At(0, 0).useCount, 2);
    // The result is a bit for each file that holds the value: 0x10 X, 0x20 Y, 0x100 J, 0x200 K.
    // The type is part of the match, so V cached as 3 is not found as 5.
    EXPECT_EQ(a.FindCachedVariable("V", 3), 0x10);
    EXPECT_EQ(a.FindCachedVariable("V", 5), 0);
    a.ReleaseRegister(r);
    a.ReleaseRegister(r);
    EXPECT_FALSE(a.At(0, 0).inUse);

    // Slot 2 survives a new value in slot 1 and comes up when that goes.
    a.SetRegisterSecondValue("5", "XR0", 3);
    a.SetRegisterValue("I", "XR0", 3);
    EXPECT_EQ(a.FindCachedVariable("5", 3), 0x10);
    a.InvalidateVariable("I");
    EXPECT_EQ(a.At(0, 0).value.key(), "@KONST@05");

    // With caching off nothing is recorded.
    a.SetCachingDisabled(1);
    a.SetRegisterValue("V", "XR2", 3);
    EXPECT_FALSE(a.At(0, 2).value.valid);
    // A copy records values again.
    CRegisterBelegung_tiger second(a);
    // The disabled flag is not taken over by the copy constructor. R3 names both blocks, so the
    // value is recorded in XR3 and in YR3.
    second.SetRegisterValue("V", "R3", 3);
    EXPECT_TRUE(second.At(0, 3).value.valid && second.At(1, 3).value.valid);
    EXPECT_EQ(ErrorOf([&] { second.SetRegisterValue("V", "J5:4", 3); }), 1);
}

TEST_F(TigerRegs, ACachedValueIsReusedOnlyAsItsOwnTypeAndWithoutBreakingTheLastPairs) {
    struct Case {
        const char* why;
        const char* cached;         // the register that holds V
        int cachedType, wantedType; // 3 INTEGER, 5 FLOAT, 7 FLOAT40, 8 INT64
        int claimedPairs;           // whole pairs of X above the cached one taken
        bool partnerTaken;          // the cached single register's partner in use
        bool reused;
    };
    // The window 0-15 has 8 pairs, and the one holding V counts as free until something in it is
    // claimed. Five claimed pairs leave 8 - 5 = 3 and V is reused; six leave 2 and a fresh
    // register is given. The why texts count the pairs before the partner is claimed, so six
    // claims plus XR1 leave 8 - 6 - 1 = 1.
    const Case cases[] = {
        {"the same type", "XR0", 3, 3, 0, false, true},
        {"an INTEGER is no FLOAT", "XR0", 3, 5, 0, false, false},
        {"a FLOAT is no INTEGER", "XR0", 5, 3, 0, false, false},
        {"a FLOAT40 is no INT64", "XR1:0", 7, 8, 0, false, false},
        // A single register is reused while 3 or more pairs stay free, or
        // when its partner is taken anyway.
        {"3 free pairs", "XR0", 3, 3, 5, false, true},
        {"2 free pairs", "XR0", 3, 3, 6, false, false},
        {"2 free pairs, partner taken", "XR0", 3, 3, 6, true, true},
        {"1 free pair, partner taken", "XR0", 3, 3, 7, true, true},
        {"a pair with 2 free pairs", "XR1:0", 8, 8, 6, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CRegisterBelegung_tiger a = Section();
        // Pair 1 is XR3:2 and pair 7 is XR15:14. Pair 0 is left out because it holds the cached
        // value, which stays on a register that is not in use.
        for (int pair = 1; pair <= c.claimedPairs; ++pair)
            a.ClaimRegister("XR" + std::to_string(2 * pair + 1) + ":" + std::to_string(2 * pair));
        if (c.partnerTaken) a.ClaimRegister("XR1");
        a.SetRegisterValue("V", c.cached, c.cachedType);
        // Checks the set-up first: if the count of free pairs were different, the row would not
        // test the limit it names.
        ASSERT_EQ(a.CountFreePairs(1, 1), 8 - c.claimedPairs - (c.partnerTaken ? 1 : 0));
        int reused = -1;
        const std::string r = Alloc(a, 1, 1, c.wantedType, "V", &reused);
        EXPECT_EQ(reused, c.reused ? 1 : 0) << r;
        if (c.reused) {
            // The allocator may put a size prefix for the wanted type before the name, while the
            // table writes the register without one, so the prefix is removed before the
            // comparison.
            EXPECT_EQ(StripSizePrefix(r).substr(0, 3), std::string(c.cached).substr(0, 3)) << r;
        }
    }
}

TEST_F(TigerRegs, StoresForgetWhatTheyMayChange) {
    struct Case {
        const char* cached;
        const char* stored;
        bool forgotten;
    };
    // PAR_5 and PAR[5] are two spellings of one element, and an index that is a variable may be
    // any element. A[V] also depends on V itself, so a store into V drops it, while A[7] survives.
    const Case cases[] = {
        {"PAR[5]", "PAR_5", true},
        {"PAR[V]", "PAR_5", true},
        {"PAR[6]", "PAR_5", false},
        {"PAR_5", "PAR[7]", true},
        {"PAR_5", "PAR_6", false},
        // The same element written another way: indexes compare by value.
        {"A[7]", "A[07]", true},
        {"A[7]", "A[8]", false},
        {"A[V]", "A[8]", true},
        {"A[7]", "A[V]", true},
        {"A[V]", "V", true},
        {"A[7]", "V", false},
        {"V", "V", true},
        {"I", "V", false},
    };
    for (const Case& c : cases) {
        CRegisterBelegung_tiger a = Section();
        a.SetRegisterValue(c.cached, "XR0", 3);
        ASSERT_TRUE(a.At(0, 0).value.valid) << c.cached;
        // Recording a value for a variable also acts as a store to it. XR9 is used so that XR0 can
        // lose its value through aliasing and not by being overwritten.
        a.SetRegisterValue(c.stored, "XR9", 3);
        EXPECT_EQ(!a.At(0, 0).value.valid, c.forgotten) << c.cached << " after a store into " << c.stored;
    }
    CRegisterBelegung_tiger a = Section();
    // 7H is a hexadecimal index, so it names the same element as PAR_7.
    EXPECT_EQ(a.MayAlias("@IGA@2@PAR[7H]", "@IGN@2@PAR_7"), 1);
    EXPECT_EQ(a.MayAlias("@IGA@2@PAR[8]", "@IGN@2@PAR_7"), 0);
    EXPECT_EQ(a.NormaliseVariableKey("A[ I ][ J ]", 3), a.NormaliseVariableKey("A[I][J]", 3));
    // An expression has no key. The empty text means that the value cannot be cached, which is not
    // an error, unlike the missing bracket below.
    EXPECT_EQ(a.NormaliseVariableKey("A+1", 3), "");
    EXPECT_EQ(a.NormaliseVariableKey("CONST_TABELLE", 3), "CONST_TABELLE");
    EXPECT_EQ(ErrorOf([&] { a.NormaliseVariableKey("A[I", 3); }), 13);
    g_HighPriorityProcess = 0;
    EXPECT_EQ(a.NormaliseVariableKey("@IGN@2@PAR_5", 3), "");
    // The lower priority takes the key from the parameter field but not from a local array, whose
    // name and index are both replaced by their mapped symbols.
    EXPECT_EQ(a.NormaliseVariableKey("A[I]", 3), "@ILA@EA[@ILN@2I]");
}

TEST_F(TigerRegs, StoresTheKeysCannotNameForgetEveryElementTheyMayReach) {
    g_VariableMap_tiger["B"] = "@ILA@2B";
    g_VariableMap_tiger["P"] = "@IRA@2P"; // an array reached through a pointer
    // This map name has a subscript of its own, so DATA[3][2] is an element of the array mapped
    // under DATA[3]. A store through DATA[V + 1] may still reach it.
    g_VariableMap_tiger["DATA[3]"] = "@IGD@2@DATA3";
    struct Case {
        const char* cached;
        const char* stored; // through an index the keys cannot name
        bool forgotten;
    };
    // The index text is not worked out: V + 0 may be any element, so the whole array goes, but
    // other local arrays and scalars stay. P is reached through a pointer that may lead to the
    // parameter field, so PAR_5 is dropped, while the local A[7] is kept.
    const Case cases[] = {
        {"A[7]", "A[V & 7]", true},
        {"A[7]", "A[V + 0]", true},
        {"A[7]", "A[(V)]", true},
        {"A[7]", "A[V # 3]", true}, // a normalised ">="
        {"A[7]", "A[A[V + 1]]", true},
        {"B[7]", "A[V + 0]", false},
        {"V", "A[V + 0]", false},
        {"PAR_5", "PAR[V + 0]", true},
        {"PAR_5", "A[V + 0]", false},
        {"DATA[3][2]", "DATA[3][V + 1]", true},
        {"DATA[3][2]", "DATA[V + 1][2]", true},
        {"PAR_5", "P[V + 1]", true},
        {"A[7]", "P[V + 1]", false},
    };
    for (const Case& c : cases) {
        CRegisterBelegung_tiger a = Section();
        a.SetRegisterValue(c.cached, "XR0", 3);
        ASSERT_TRUE(a.At(0, 0).value.valid) << c.cached;
        a.InvalidateUnnamedStore(c.stored);
        EXPECT_EQ(!a.At(0, 0).value.valid, c.forgotten) << c.cached << " after a store into " << c.stored;
        // A library routine writing through its argument is the same store.
        a.SetRegisterValue(c.cached, "XR0", 3);
        a.InvalidateVariable(c.stored);
        EXPECT_EQ(!a.At(0, 0).value.valid, c.forgotten) << c.cached << " passed " << c.stored;
    }
    // A store to an address not known here: every value read from memory goes,
    // constants and the address of a whole array stay.
    for (const auto& [cached, forgotten] : {std::pair{"V", true},
                                            {"A[7]", true},
                                            {"PAR_5", true},
                                            {"12", false},
                                            {"A", false},
                                            {"CONST_TABELLE", false}}) {
        CRegisterBelegung_tiger a = Section();
        // A without an index stands for the address of the array, which a store does not change,
        // unlike the contents of A[7].
        a.SetRegisterValue(cached, "XR0", 3);
        ASSERT_TRUE(a.At(0, 0).value.valid) << cached;
        a.InvalidateMemoryValues();
        EXPECT_EQ(!a.At(0, 0).value.valid, forgotten) << cached;
    }
}

TEST_F(TigerRegs, BranchesJoinAndLoopsNest) {
    CRegisterBelegung_tiger start = Section();
    start.SetRegisterValue("V", "XR0", 3);
    start.SetRegisterSecondValue("I", "XR0", 3);
    CRegisterBelegung_tiger branch(start);
    branch.ForgetRegisterValue("XR0");
    branch.SetRegisterValue("I", "XR0", 3);
    branch.SetRegisterSecondValue("V", "XR0", 3);
    branch.MergeState(&start); // the same two values in swapped slots stay
    EXPECT_TRUE(branch.At(0, 0).value.valid && branch.At(0, 0).second.valid);
    CRegisterBelegung_tiger claimed(start);
    // Both ways into a join must have the same registers in use. One extra claim cannot be settled
    // by dropping a cached value, so the merge raises an error.
    claimed.ClaimRegister("XR7");
    EXPECT_EQ(ErrorOf([&] { claimed.MergeState(&start); }), 1);
    EXPECT_EQ(ErrorOf([&] { start.LeaveLoop(); }), 1);
    // Leaving a loop that was not entered is normally an error. The tolerant mode accepts it and
    // the depth stays at 0 instead of becoming negative.
    start.SetLoopTolerant(1);
    start.LeaveLoop();
    EXPECT_EQ(start.LoopDepth(), 0);
    // The head of a loop is reached again from its end, when the registers may hold other values,
    // so nothing cached before the loop may be relied on inside it.
    start.EnterLoop();
    EXPECT_FALSE(start.At(0, 0).value.valid);
}

// The look-ups by key (the cache flags, the reuse of a held value) against
// every register's slots, through records, stores, forgetting, copies,
// joins and returns to a saved state in random order.
TEST_F(TigerRegs, LookUpsByKeyAgreeWithTheSlotsThroughEveryChange) {
    g_VariableMap_tiger["B"] = "@ILA@2B";
    const char* const refs[] = {"V", "I", "A[7]", "A[3]", "A[I]", "B[7]", "5", "7", "PAR_5"};
    // The seed is fixed and the engine gives the same sequence on every standard library, and a
    // plain remainder keeps the picks the same too, so a failing step number can be reached again.
    std::mt19937 random(7);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Few registers, so that values meet in the same slots.
    auto anyRegister = [&] {
        switch (pick(5)) {
        case 0:
            return "XR" + std::to_string(pick(4));
        case 1:
            return "YR" + std::to_string(pick(4));
        case 2:
            return "R" + std::to_string(pick(4));
        case 3:
            return "J" + std::to_string(16 + pick(4));
        default:
            return "K" + std::to_string(16 + pick(4));
        }
    };
    // What the slots of files `first` and `first + 1` say about `key`.
    auto held = [](const CRegisterBelegung_tiger& a, const std::string& key, int first, int which) {
        // A plain scan of both slots over the window, independent of any index by key, which makes
        // it the yardstick for the look-ups.
        const int lo = first < 2 ? a.XYLow() : a.JKLow(), hi = first < 2 ? a.XYHigh() : a.JKHigh();
        for (int n = lo; n <= hi; ++n)
            for (const auto* s : {&a.At(first + which, n).value, &a.At(first + which, n).second})
                if (s->valid && s->type == 3 && s->key() == key) return true;
        return false;
    };
    // Compares the flags of each reference with the scan. V recorded in R2, for example, sits in
    // XR2 and YR2 and must give 0x10 | 0x20 = 0x30. A failing ASSERT leaves just this lambda, so
    // the steps after it still run.
    auto check = [&](CRegisterBelegung_tiger& a, int step) {
        for (const char* ref : refs) {
            const std::string key = a.NormaliseVariableKey(ref, 3);
            const int want = (held(a, key, 0, 0) ? 0x10 : 0) | (held(a, key, 0, 1) ? 0x20 : 0) |
                             (held(a, key, 2, 0) ? 0x100 : 0) | (held(a, key, 2, 1) ? 0x200 : 0);
            ASSERT_EQ(a.FindCachedVariable(ref, 3), want) << ref << " at step " << step;
        }
    };
    // Every register and window of `copy` as the copy constructor makes them from `of`.
    auto sameAsCopy = [](const CRegisterBelegung_tiger& copy, const CRegisterBelegung_tiger& of, int step) {
        // The comparison is with a newly constructed copy and not with the source, because copying
        // does not take over everything, the disabled caching for one.
        const CRegisterBelegung_tiger fresh(of);
        for (int file = 0; file < 4; ++file)
            for (int n = 0; n < 32; ++n) {
                const auto &x = copy.At(file, n), &y = fresh.At(file, n);
                ASSERT_TRUE(x.useCount == y.useCount && x.stamp == y.stamp && x.inUse == y.inUse &&
                            x.locked == y.locked && x.used == y.used && x.value == y.value &&
                            x.second == y.second)
                    << "register " << n << " of file " << file << " at step " << step;
            }
        ASSERT_EQ(copy.CjmpCount(), fresh.CjmpCount());
        ASSERT_EQ(copy.LoopDepth(), fresh.LoopDepth());
        ASSERT_TRUE(copy.XYLow() == fresh.XYLow() && copy.XYHigh() == fresh.XYHigh() &&
                    copy.JKLow() == fresh.JKLow() && copy.JKHigh() == fresh.JKHigh());
    };
    // Copies share what they have not changed: whatever `a` does later, a
    // saved copy keeps every register it had when it was made, and its look-ups.
    using Registers = std::vector<CRegisterBelegung_tiger::Register>;
    // Takes the registers out by value, so the list does not depend on storage the allocators
    // share. Entry i is register i % 32 of file i / 32.
    auto registersOf = [](const CRegisterBelegung_tiger& of) {
        Registers out;
        for (int file = 0; file < 4; ++file)
            for (int n = 0; n < 32; ++n)
                out.push_back(of.At(file, n));
        return out;
    };
    auto unchanged = [&](CRegisterBelegung_tiger& copy, const Registers& then, int step) {
        const Registers now = registersOf(copy);
        for (size_t i = 0; i < now.size(); ++i) {
            const auto &x = now[i], &y = then[i];
            ASSERT_TRUE(x.useCount == y.useCount && x.stamp == y.stamp && x.inUse == y.inUse &&
                        x.locked == y.locked && x.used == y.used && x.value == y.value &&
                        x.second == y.second)
                << "register " << i % 32 << " of file " << i / 32 << " of a saved copy at step " << step;
        }
        check(copy, step);
    };
    CRegisterBelegung_tiger a = Section();
    // saved and savedRegisters run in parallel: entry i of the second is what entry i of the first
    // held when it was made, so both are pushed and popped together. This saved hides the
    // fixture's member of the same name.
    std::vector<std::unique_ptr<CRegisterBelegung_tiger>> saved, spares;
    std::vector<Registers> savedRegisters;
    for (int step = 0; step < 4000; ++step) {
        const char* ref = refs[pick(std::size(refs))];
        switch (pick(12)) {
        case 0:
        case 1:
        case 2:
            a.SetRegisterValue(ref, anyRegister(), 3);
            break;
        case 3:
            a.SetRegisterSecondValue(ref, anyRegister(), 3);
            break;
        case 4:
        case 5: {
            const int compute = pick(2), first = pick(2), file = compute ? (first ? 0 : 1) : (first ? 2 : 3);
            const std::string key = a.NormaliseVariableKey(ref, 3);
            // Has to be read before Alloc, which may change the slots. In file, bit 2 separates J
            // and K from X and Y, and bit 1 picks the second file of the two.
            const bool wasHeld = held(a, key, file & 2, file & 1);
            int reused = -1;
            const std::string r = Alloc(a, compute, first, 3, ref, &reused);
            ASSERT_EQ(reused, wasHeld ? 1 : 0) << ref << " at step " << step;
            RegisterDescriptor d;
            ParseRegisterName(r, &d);
            if (reused) {
                // held accepts either slot, but after a reuse the value must be in slot 1, so one
                // found in slot 2 has to have moved up.
                ASSERT_EQ(a.At(file, d.low).value.key(), key) << r << " at step " << step;
            }
            // Released within the same step, so claims do not pile up until a reuse is turned down
            // for lack of free pairs.
            a.ReleaseRegister(r);
            break;
        }
        case 6:
            a.InvalidateVariable(ref);
            break;
        case 7:
            a.ForgetRegisterValue(anyRegister());
            break;
        case 8:
            switch (pick(4)) {
            case 0:
                a.InvalidateArrayElements("A");
                break;
            case 1:
                a.InvalidateMemoryValues();
                break;
            case 2:
                a.InvalidateIndexedByRegister(anyRegister(), "I");
                break;
            default:
                a.InvalidateCachedValues();
                break;
            }
            break;
        case 9:
            // A copy is also made into an allocator a join is done with, as an IF does.
            if (!spares.empty() && pick(2)) {
                saved.push_back(std::move(spares.back()));
                spares.pop_back();
                // The spare still has the contents of its earlier join, and CopyFrom must replace
                // all of it, including what the look-ups go by.
                saved.back()->CopyFrom(a);
                sameAsCopy(*saved.back(), a, step);
            } else {
                saved.push_back(std::make_unique<CRegisterBelegung_tiger>(a));
            }
            savedRegisters.push_back(registersOf(a));
            break;
        case 10:
            if (!saved.empty()) {
                unchanged(*saved.back(), savedRegisters.back(), step);
                // before is a copy, but atCopy refers into savedRegisters, so that entry may not
                // be popped until the loop below is done with it.
                const Registers before = registersOf(a), &atCopy = savedRegisters.back();
                a.MergeState(saved.back().get());
                // Every register is joined, however it came to differ: a slot
                // that stays holds the value on both ways, one both agree on
                // in slot 1 stays, and a register the same on both is untouched.
                const Registers after = registersOf(a);
                for (size_t i = 0; i < after.size(); ++i) {
                    if (i % 32 == 31 && i / 32 >= 2) continue; // J31 and K31 are not tracked
                    const auto &x = before[i], &y = atCopy[i], &z = after[i];
                    const auto onBoth = [&](const CRegisterBelegung_tiger::Slot& s) {
                        return !s.valid ||
                               ((s == x.value || s == x.second) && (s == y.value || s == y.second));
                    };
                    ASSERT_TRUE(onBoth(z.value) && onBoth(z.second))
                        << "register " << i % 32 << " of file " << i / 32 << " at step " << step;
                    if (x.value.valid && x.value == y.value) {
                        ASSERT_EQ(z.value, x.value) << "register " << i % 32 << " of file " << i / 32;
                    }
                    // Compared as bytes, so a register that was equal on both ways must also keep
                    // its stamp and use count, not just its two values.
                    if (std::memcmp(&x, &y, sizeof x) == 0) {
                        ASSERT_EQ(std::memcmp(&x, &z, sizeof x), 0)
                            << "register " << i % 32 << " at step " << step;
                    }
                }
                // The joined allocator is kept with its old contents as a target for a later
                // CopyFrom.
                spares.push_back(std::move(saved.back()));
                saved.pop_back();
                savedRegisters.pop_back();
            }
            break;
        default:
            if (!saved.empty()) {
                const auto i = static_cast<size_t>(pick(static_cast<int>(saved.size())));
                unchanged(*saved[i], savedRegisters[i], step);
                // Any saved state may be returned to, not just the newest, and it stays in the
                // list, so it can be restored again after a has moved on.
                a.RestoreState(*saved[i]);
            }
            break;
        }
        check(a, step);
    }
}

// The key number a reference is looked up by is the one its taken-apart key
// has, whatever the variable map, the priority and the key table went through
// since the same reference was last looked up.
TEST_F(TigerRegs, ReferenceKeysAreThoseOfTheirTakenApartKeys) {
    const char* const refs[] = {"V",
                                "I",
                                "W",
                                "A[7]",
                                "A[I]",
                                "7",
                                "07H",
                                "1.5",
                                "@ILN@2V",
                                "@IGN@2@PAR_5",
                                "@KONST@07",
                                "PAR_5",
                                "CONST_TABELLE",
                                "v",
                                "A + 1",
                                "@KONST@01"};
    const char* const symbols[] = {"@ILN@2", "@IGN@2", "@IGB@2", "@FLN@2"};
    std::mt19937 random(11);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    CRegisterBelegung_tiger a = Section();
    for (int step = 0; step < 3000; ++step) {
        switch (pick(8)) {
        case 0: // a (re)declaration
            g_VariableMap_tiger[std::string(1, "VIW"[pick(3)])] =
                symbols[pick(4)] + std::string(1, "VIW"[pick(3)]);
            break;
        case 1:
            g_HighPriorityProcess = pick(2);
            break;
        case 2: // the map read through operator[] only
            // operator[] also serves for assignments, so a plain read can look like a change of
            // the map. The result must be the same either way.
            static_cast<void>(g_VariableMap_tiger["V"]);
            break;
        default:
            break;
        }
        const std::string ref = refs[pick(std::size(refs))];
        const int type = std::array{0, 3, 5, 7, 8}[static_cast<size_t>(pick(5))];
        const bool intern = pick(2) != 0;
        std::string want;
        // -2 is a start value that shows when no number was assigned. FindKey gives a negative
        // number for a key the table does not have, while InternKey enters it.
        int wantId = -2;
        const int error = ErrorOf([&] {
            want = a.NormaliseVariableKey(ref, type);
            wantId =
                intern ? CRegisterBelegung_tiger::InternKey(want) : CRegisterBelegung_tiger::FindKey(want);
        });
        std::string key;
        int id = -2;
        // The quick look-up must also raise the same error as the long way. When there is one, no
        // number exists to compare and the step ends.
        ASSERT_EQ(ErrorOf([&] { id = a.ReferenceKey(ref, type, intern, &key); }), error)
            << ref << " at step " << step;
        if (error != -1) continue; // -1: none
        ASSERT_EQ(id, wantId) << ref << " as type " << type << " at step " << step;
        // A key that is not in the table has no number to get its text from, so the text is then
        // taken from the last argument.
        ASSERT_EQ(id >= 0 ? CRegisterBelegung_tiger::KeyText(id) : key, want) << ref << " at step " << step;
        // Replacing the table makes all earlier numbers stale while a lives on, so a remembered
        // number must not outlast the table it came from.
        if (pick(50) == 0) {
            // A new build: a new key table.
            g_RegsState_tiger.keys = TigerKeyTable{};
        }
    }
}

TEST_F(TigerRegs, SavingAroundCalls) {
    g_HighPriorityProcess = 0;
    CRegisterBelegung_tiger a = Section();
    a.ClaimRegister("XR4");
    a.SetRegisterValue("V", "XR1", 3);
    const std::string changed[] = {"XR1:0", "XR4"};
    std::string save, restore;
    // XR4 is in use and has to be saved. XR1 merely holds a cached value, so it is not saved, but
    // the value is forgotten because the call changes the register.
    a.SaveRegistersAroundCall(changed, 2, &save, &restore, "XR0");
    // The store writes at J30 and then moves it by 4, even for a single register, so the saved
    // word is afterwards found at J30 + -04.
    EXPECT_EQ(save, "[J30 += 4] = XR4;;\n");
    EXPECT_EQ(restore, "XR4 = [J30 + -04];;\nJ30 = J30 + -04;;\n");
    EXPECT_FALSE(a.At(0, 1).value.valid);
    EXPECT_TRUE(a.At(0, 1).used && a.At(0, 4).used);

    const std::string quad[] = {"YR7:4"};
    save.clear(), restore.clear();
    a.ClaimRegister("YR7");
    a.ClaimRegister("YR5");
    a.SaveRegistersAroundCall(quad, 1, &save, &restore, "YR6");
    // YR6, named as the last argument, is left out, so YR7 is saved alone, while YR5:4 goes as a
    // pair although just YR5 is claimed. The restore runs backwards: the pair at -04, YR7 at -08,
    // and then J30 drops by both steps at once.
    EXPECT_EQ(save, "[J30 += 4] = YR7;;\nL[J30 += 4] = YR5:4;;\n");
    EXPECT_EQ(restore, "YR5:4 = L[J30 + -04];;\nYR7 = [J30 + -08];;\nJ30 = J30 + -08;;\n");

    const std::string four[] = {"XR8", "XR9", "XR10", "XR11"};
    save.clear(), restore.clear();
    a.SpillRegistersToStack(four, 4, &save, &restore);
    // Offsets are written in hexadecimal: four saves of 4 words make 16, which is 010. XR8 was
    // saved first, so it lies deepest and is restored last, just before J30 is set back.
    EXPECT_NE(restore.find("XR8 = [J30 + -010];;\nJ30 = J30 + -010;;\n"), std::string::npos);
}

TEST_F(TigerRegs, FixedWidthSearchesAndTheSystemRegisters) {
    // Each search takes the lowest free group of its file and width.
    using Find = int (CRegisterBelegung_tiger::*)(std::string*, int, const std::string*, int*);
    const struct {
        Find find;
        const char* first;
        const char* second;
    } rows[] = {
        {&CRegisterBelegung_tiger::FindFreeXRegister, "R0", "R1"},
        {&CRegisterBelegung_tiger::FindFreeXPair, "R1:0", "R3:2"},
        {&CRegisterBelegung_tiger::FindFreeXQuad, "R3:0", "R7:4"},
        {&CRegisterBelegung_tiger::FindFreeYRegister, "R0", "R1"},
        {&CRegisterBelegung_tiger::FindFreeYPair, "R1:0", "R3:2"},
        {&CRegisterBelegung_tiger::FindFreeYQuad, "R3:0", "R7:4"},
        {&CRegisterBelegung_tiger::FindFreeJRegister, "J16", "J17"},
        {&CRegisterBelegung_tiger::FindFreeJPair, "J17:16", "J19:18"},
        {&CRegisterBelegung_tiger::FindFreeKRegister, "K16", "K17"},
        {&CRegisterBelegung_tiger::FindFreeKPair, "K17:16", "K19:18"},
    };
    // The type is 3 in every row, so the width comes from the function called. The second call
    // gives the next group because a search also claims what it finds.
    for (const auto& row : rows) {
        CRegisterBelegung_tiger a = Section();
        std::string r;
        EXPECT_EQ((a.*row.find)(&r, 3, nullptr, nullptr), 1);
        EXPECT_EQ(r, row.first);
        EXPECT_EQ((a.*row.find)(&r, 3, nullptr, nullptr), 1);
        EXPECT_EQ(r, row.second);
    }
    // The twelve system registers are never handed out while reserved, and
    // their release gives every one back.
    const CRegisterBelegung_tiger fresh(0, 0);
    CRegisterBelegung_tiger a = Section();
    EXPECT_LT(a.CountFreeRegisters(0, 1), fresh.CountFreeRegisters(0, 1));
    a.ReleaseSystemRegisters();
    // All four files are compared with an allocator that never reserved anything, so a register
    // left behind in any of them would show.
    for (int compute : {0, 1})
        for (int file : {0, 1})
            EXPECT_EQ(a.CountFreeRegisters(compute, file), fresh.CountFreeRegisters(compute, file));
}

} // namespace
