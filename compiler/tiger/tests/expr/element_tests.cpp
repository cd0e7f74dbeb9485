// Element addresses and loads of arrays, DATA structures, DATA tables and
// FIFOs, with the index checks of Debug Mode.
#include "tiger/expr/data_types.h"
#include "tiger/expr/elements.h"
#include "tiger/expr/expr_state.h"
#include "tiger/expr/token.h"
#include "tiger/front/front.h"
#include "tiger/front/front_state.h"
#include "tiger/regs/allocator.h"
#include "tiger/regs/regs_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "compiler_state.h"
#include "tests/test_support.h"
#include "tiger/program.h"
#include "tiger/tests/expr/code_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Feeds references to arrays, DATA structures, tables, FIFOs and strings to the code generator and
// compares the assembly text that comes back. SetUp fills the global symbol and dimension maps,
// and single tests add entries or switch on g_DebugMode_tiger before they generate. One path goes
// through Load, which makes a token and emits its load into a target register; the other calls
// EmitArrayElementAddress_tiger directly. Register numbers are the allocator's choice, so many
// expectations are built from the register that an earlier line is seen to write. Comparing the
// free register counts before and after catches a register that is not given back.
class TigerElements : public TigerCodeTest {
protected:
    void SetUp() override {
        TigerCodeTest::SetUp();
        g_VariableMap_tiger = {{"A", "@IGA@2@A"},
                               {"L", "@HGA@2@L"},
                               {"DA", "@DGA@2@DA"},
                               {"X", "@IGN@2@X"},
                               {"LA", "@ILA@2@LA"},
                               {"EA", "@FLA@E@EA"},
                               {"SA", "@ISA@1@SA"},
                               {"S", "@SGA@2@S"},
                               {"DATA", "@JGD@2@DATA"},
                               {"DATA[3]", "@IGD@2@DATA[3]"},
                               {"DATA[4]", "@FGT@E@DATA[4]"},
                               {"DATA[5]", "@IGB@2@DATA[5]"},
                               {"DATA[6]", "@HGD@2@DATA[6]"}};
        // A row length of 10 elements: row 2 of DATA[4] starts (2 - 1) * 10 = 10 elements in,
        // which is 20 words for its two-word elements.
        g_DataTableDimensions_tiger = {{"DATA[4]", "10"}};
        // Array sizes are keyed by symbol, while the row lengths above are keyed by source name.
        // An entry added under the wrong kind of key would not take the place of these.
        g_ArrayDimensions_tiger = {{"@IGA@2@A", "10"}, {"@ILA@2@LA", "10"}};
    }
    // The load of one element into XR3 (the returned text first).
    std::string Load(const std::string& text, int dataType = 3, const std::string& target = "XR3") {
        // The token gets its own copy, so EmitOperandLoad below is given the type the test asked
        // for, whatever happens to this variable.
        int type = dataType;
        CAusdruck_tiger token(text, type, 0x6000, 0, nullptr);
        std::string code;
        const std::string returned = token.EmitOperandLoad(1, 1, code, dataType, target);
        return returned + code;
    }
};

// The IALU register a line writes ("J17 = ..." -> "J17").
std::string Written(const std::string& line) {
    // For a quad load the result is the whole pair text, such as "J7:4". The first character names
    // the IALU, J or K, which the tests use to predict the condition flags. A line without a space
    // comes back whole.
    return line.substr(0, line.find(' '));
}

TEST_F(TigerElements, GlobalArraysLoadInOneLine) {
    const auto before = FreeRegisterCounts();
    EXPECT_EQ(Load("A[5]"), "XR3 = [j31 + @IGA@2@A + 05];;\n");
    // Two-word elements: the offset doubles and the pair is read with "L".
    EXPECT_EQ(Load("L[5]", 8, "XR5:4"), "XR5:4 = L[j31 + @HGA@2@L + 0a];;\n");
    EXPECT_EQ(FreeRegisterCounts(), before);
}

TEST_F(TigerElements, DataElementsReadThroughTheCachedStructureAddress) {
    const auto before = FreeRegisterCounts();
    // The pointer word of a structure lies at its number plus 10022c in hex: 3 gives 10022f, and 5
    // gives the 100231 of the FIFO test. Either IALU may do the read, so both j31 and k31 are
    // accepted.
    const auto lines = CodeLines(Load("DATA[3][7]"));
    ASSERT_EQ(lines.size(), 2u);
    const std::string x = Written(lines[0]);
    EXPECT_TRUE(lines[0] == x + " = [j31 + 10022f ];;" || lines[0] == x + " = [k31 + 10022f ];;") << lines[0];
    EXPECT_EQ(lines[1], "XR3 = [" + x + " + 07];;//@INTERN@LESEN@INTERNE_BANK");
    // The next element of the same structure finds its address cached.
    EXPECT_EQ(Load("DATA[3][8]"), "XR3 = [" + x + " + 08];;//@INTERN@LESEN@INTERNE_BANK\n");
    // Two-word elements double the index.
    const auto pair = CodeLines(Load("DATA[6][5]", 8, "XR5:4"));
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(pair[1], "XR5:4 = L[" + Written(pair[0]) + " + 0a];;//@INTERN@LESEN@INTERNE_BANK");
    // The counts match although the address of DATA[3] was still usable for a second load: a
    // register that only caches an address counts as free.
    EXPECT_EQ(FreeRegisterCounts(), before);
}

TEST_F(TigerElements, LocalArraysKeepTheirBaseAndMarkTheBank) {
    const auto before = FreeRegisterCounts();
    // The base is the sum of J29 and the symbol in one register, with the index left to the read.
    // That is why LA[4] below needs just one line on the same register.
    const auto lines = CodeLines(Load("LA[3]"));
    ASSERT_EQ(lines.size(), 2u);
    const std::string base = Written(lines[0]);
    EXPECT_EQ(lines[0], base + " = J29 + @ILA@2@LA;;");
    EXPECT_EQ(lines[1], "XR3 = [" + base + " + 03];;//@INTERN@LESEN@INTERNE_BANK");
    EXPECT_EQ(Load("LA[4]"), "XR3 = [" + base + " + 04];;//@INTERN@LESEN@INTERNE_BANK\n");
    // The symbol of EA has E where LA has 2, which moves the base to K29 and changes the bank mark
    // to SDRAM. Index 2 becomes offset 4, and the F of the target does not appear in the load.
    const auto external = CodeLines(Load("EA[2]", 7, "FXR5:4"));
    ASSERT_EQ(external.size(), 2u);
    EXPECT_EQ(external[0], Written(external[0]) + " = K29 + @FLA@E@EA;;");
    EXPECT_EQ(external[1], "XR5:4 = L[" + Written(external[0]) + " + 04];;//@INTERN@DATALESEN@SDRAM_BANK");
    EXPECT_EQ(FreeRegisterCounts(), before);
}

TEST_F(TigerElements, TablesAddTheRowOffsetOnce) {
    g_VariableMap_tiger["DATA[7]"] = "@IGT@2@DATA[7]";
    g_DataTableDimensions_tiger["DATA[7]"] = "10";
    const auto before = FreeRegisterCounts();
    const auto lines = CodeLines(Load("DATA[7][2][3]"));
    // Four lines are the structure pointer, the row offset, their sum and the read. With a row
    // length of 10, row 2 gives (2 - 1) * 10 = 0a, and column 3 stays a constant in the read.
    ASSERT_EQ(lines.size(), 4u);
    const std::string x = Written(lines[0]), w = Written(lines[1]);
    EXPECT_EQ(lines[1], w + " = 0a;;");
    EXPECT_EQ(lines[2], w + " = " + w + " + " + x + ";;");
    EXPECT_EQ(lines[3], "XR3 = [" + w + " + 03];;//@INTERN@LESEN@INTERNE_BANK");
    // The row is cached: another column of it is one read.
    EXPECT_EQ(Load("DATA[7][2][5]"), "XR3 = [" + w + " + 05];;//@INTERN@LESEN@INTERNE_BANK\n");
    // Row 1 starts at offset 00.
    EXPECT_NE(Load("DATA[7][1][1]").find(" = 00;;\n"), std::string::npos);
    EXPECT_EQ(FreeRegisterCounts(), before);
}

TEST_F(TigerElements, FifoReadsAdvanceTheReadPosition) {
    const auto before = FreeRegisterCounts();
    const auto lines = CodeLines(Load("DATA[5]"));
    ASSERT_EQ(lines.size(), 8u);
    const std::string u = Written(lines[0]);
    EXPECT_TRUE(lines[0] == u + " = [j31 + 100231 ];;" || lines[0] == u + " = [k31 + 100231 ];;") << lines[0];
    EXPECT_EQ(lines[1], u + " = " + u + " + 1;;");
    const std::string quad = Written(lines[2]);
    const std::string f = quad.substr(0, 1);
    // Splits a pair such as "J7:4" into 7 and 4. The quad must span four registers, so the high
    // number is the low one plus 3.
    const int high = std::stoi(quad.substr(1, quad.find(':') - 1)),
              low = std::stoi(quad.substr(quad.find(':') + 1));
    auto q = [&](int n) { return f + std::to_string(n); };
    EXPECT_EQ(high, low + 3);
    EXPECT_EQ(lines[2], quad + " = Q[ " + u + " + -4 ];;");
    // The lowest register receives the next position and is compared with the length in the third.
    // With length 5, position 4 becomes 5, is not less than 5 and wraps to 0. The load still uses
    // the old position, kept in the second register, on top of the base in the highest.
    EXPECT_EQ(lines[3], q(low) + " = " + q(low + 1) + " + 1;;");
    EXPECT_EQ(lines[4], "COMP(" + q(low) + " , " + q(low + 2) + " );;");
    EXPECT_EQ(lines[5], "IF N" + f + "LT; do, " + q(low) + " = 0;;");
    EXPECT_EQ(lines[6], "[ " + u + " + -3 ] = " + q(low) + ";;");
    EXPECT_EQ(lines[7], "XR3 = [" + q(high) + " + " + q(low + 1) + "];;");
    // The pointer of a FIFO is not cached: a second read starts from the
    // pointer table again instead of advancing a stale register.
    g_HighPriorityProcess = 1;
    const auto again = CodeLines(Load("DATA[5]"));
    // Set back before the ASSERT_EQ, which would leave the test at once on a failure and skip the
    // reset.
    g_HighPriorityProcess = 0;
    ASSERT_EQ(again.size(), 8u);
    EXPECT_NE(again[0].find(" + 100231 ];;"), std::string::npos);
    EXPECT_EQ(FreeRegisterCounts(), before);
}

TEST_F(TigerElements, StringsGiveTheirAddress) {
    EXPECT_EQ(Load("S", 10, "J3"), "J3 = @SGA@2@S;;\n");
    // A process's own string, whose symbol has no "@" before the name.
    g_VariableMap_tiger["PS"] = "@SLA@EPS";
    // A local string needs two lines, the frame register first and then the symbol, where the
    // global one above is a single constant.
    EXPECT_EQ(Load("PS", 10, "J3"), "J3 = K29;;\nJ3 = J3 + @SLA@EPS;;\n");
}

TEST_F(TigerElements, IndexExpressionsAreCompiledIntoTheIndexFile) {
    g_VariableMap_tiger["I"] = "@IGN@2@I";
    const auto before = FreeRegisterCounts();
    // With a variable index the register holds the index and the array symbol takes the place of
    // the constant offset.
    const auto global = CodeLines(Load("A[I]"));
    ASSERT_EQ(global.size(), 2u);
    const std::string q = global[0].substr(0, global[0].find(' '));
    EXPECT_EQ(global[0], q + " = [j31 + @IGN@2@I];;");
    EXPECT_EQ(global[1], "XR3 = [" + q + " + @IGA@2@A];;");
    // Two-word elements: the index register is doubled before the read.
    const std::string pair = Load("L[I]", 8, "XR5:4");
    EXPECT_NE(pair.find(" = L[J"), std::string::npos);
    const auto pairLines = CodeLines(pair);
    ASSERT_GE(pairLines.size(), 2u);
    // The doubling must be the line just before the read. The index register is cut out between "=
    // " and " +", so "J4 = J5 + J5;;" gives J5, and the rebuilt line proves that both summands are
    // the same register.
    const std::string doubled = pairLines[pairLines.size() - 2];
    const std::string d = doubled.substr(0, doubled.find(' '));
    const std::string index =
        doubled.substr(doubled.find("= ") + 2, doubled.find(" +") - doubled.find("= ") - 2);
    EXPECT_EQ(doubled, d + " = " + index + " + " + index + ";;");
    EXPECT_EQ(pairLines.back(), "XR5:4 = L[" + d + " + @HGA@2@L];;");
    // A table row given by an expression is multiplied by the row length.
    const std::string row = Load("DATA[4][I][2]", 7, "FXR5:4");
    EXPECT_NE(row.find(" = DEC "), std::string::npos);
    EXPECT_NE(row.find("(I);;\n"), std::string::npos);
    EXPECT_EQ(FreeRegisterCounts(), before);
    int element = -1, constant = -1, quad = -1, external = -1;
    const std::string address =
        EmitArrayElementAddress_tiger("DATA[3][I]", "J5", 0x6000, &element, &constant, &quad, &external);
    // Only the form of the final sum is compared, since the index register is free to vary. The
    // variable index also makes the address no longer constant, hence the 0 expected below.
    EXPECT_EQ(CodeLines(address).back().substr(0, 10), "J5 = J5 + ");
    EXPECT_EQ(element, 1);
    EXPECT_EQ(constant, 0);
    // A two-word table: the row offset and the column register are doubled.
    const auto table = CodeLines(
        EmitArrayElementAddress_tiger("DATA[4][2][I]", "J5", 0x6000, &element, &constant, &quad, &external));
    // The lines are the pointer, the row offset, the load of I, its doubling and the final sum.
    // The row offset is (2 - 1) * 10 elements of two words, 20 = 014.
    ASSERT_EQ(table.size(), 5u);
    EXPECT_EQ(table[1], "J5 = J5 + 014;;");
    const std::string column = Written(table[2]);
    EXPECT_EQ(table[3], column + " = " + column + " + " + column + ";;");
    EXPECT_EQ(table[4], "J5 = J5 + " + column + ";;");
    EXPECT_EQ(FreeRegisterCounts(), before);
}

TEST_F(TigerElements, DebugModeChecksArrayIndices) {
    g_DebugMode_tiger = 1;
    const auto before = FreeRegisterCounts();
    // Known at compile time: the code is stored each time the line runs and
    // the nearest element is read.
    const auto above = CodeLines(Load("A[12]"));
    // A has 10 elements, so index 12 stores code 0C in PROZESS_FEHLER and the read falls back to
    // element 10, offset 0a. Index 0 below stores 0D and reads element 1. An index in range adds
    // no code.
    ASSERT_EQ(above.size(), 3u);
    const std::string e = Written(above[0]);
    EXPECT_EQ(above[0], e + " = 0C ;;");
    EXPECT_EQ(above[1], "[j31 + @IGN@2@PROZESS_FEHLER]  = " + e + " ;;");
    EXPECT_EQ(above[2], "XR3 = [j31 + @IGA@2@A + 0a];;");
    const auto below = CodeLines(Load("A[0]"));
    ASSERT_EQ(below.size(), 3u);
    EXPECT_EQ(below[0], Written(below[0]) + " = 0D ;;");
    EXPECT_EQ(below[2], "XR3 = [j31 + @IGA@2@A + 01];;");
    EXPECT_EQ(Load("A[5]"), "XR3 = [j31 + @IGA@2@A + 05];;\n");
    EXPECT_EQ(FreeRegisterCounts(), before);
    g_DebugMode_tiger = 0;
    // Without Debug Mode the same index is neither reported nor moved: 12 goes into the read as
    // 0c.
    EXPECT_EQ(Load("A[12]"), "XR3 = [j31 + @IGA@2@A + 0c];;\n");
}

TEST_F(TigerElements, DebugModeChecksDataOffsetsAtRunTime) {
    g_DebugMode_tiger = 1;
    const auto before = FreeRegisterCounts();
    const auto lines = CodeLines(Load("DATA[3][7]"));
    ASSERT_EQ(lines.size(), 12u);
    // The three registers hold the address of the structure, the offset 7 and the length word.
    // They have to stay apart, because the offset may be replaced while the address is still
    // needed for the read.
    const std::string x = Written(lines[0]), m = Written(lines[1]), z = Written(lines[2]);
    const std::string f = x.substr(0, 1);
    // The offset and the length word are compared on the IALU of the pointer.
    EXPECT_EQ(m.substr(0, 1), f);
    EXPECT_EQ(z.substr(0, 1), f);
    EXPECT_EQ(lines[1], m + " = 07 ;;");
    // The length word stands just before the address in the pointer, and one is taken off it
    // before the comparison. A length word of 21 therefore lets offsets up to 20 pass.
    EXPECT_EQ(lines[2], z + " = [ " + x + " + -1];;");
    EXPECT_EQ(lines[3], z + " = " + z + " + -1;;");
    EXPECT_EQ(lines[4], "comp( " + m + " , " + z + " ) ;;");
    // The store depends on the flags of the IALU that compared, so the condition carries that
    // IALU's letter. Above the limit the error code is written, and the program goes on.
    EXPECT_EQ(lines[6], "IF N" + f + "LE;do, [j31 + @IGN@2@PROZESS_FEHLER]  = " + Written(lines[5]) + " ;;");
    // An offset that is too small is replaced by 1. The read then adds the offset register instead
    // of the constant 07, or the correction would have no effect.
    EXPECT_EQ(lines[10], "IF " + f + "LT;do, " + m + " = 1 ;;");
    EXPECT_EQ(lines[11], "XR3 = [" + x + " + " + m + "];;//@INTERN@LESEN@INTERNE_BANK");
    // The register of the constant goes back too, so long lines do not run
    // out of registers.
    EXPECT_EQ(FreeRegisterCounts(), before);
    for (int i = 0; i < 40; ++i)
        Load("DATA[3][7]");
    EXPECT_EQ(FreeRegisterCounts(), before);
}

TEST_F(TigerElements, DebugModeChecksTableAddressesWithJumps) {
    g_DebugMode_tiger = 1;
    const auto before = FreeRegisterCounts();
    const std::string code = Load("DATA[4][2][3]", 7, "FXR5:4");
    // The two labels of the check, each defined once and each jumped to.
    for (const char* form : {"IF NJLE, jump ", "IF NKLE, jump "})
        if (const size_t at = code.find(form); at != std::string::npos) {
            const std::string label = code.substr(at + 14, code.find(' ', at + 14) - at - 14);
            EXPECT_NE(code.find("\n" + label + ":\n"), std::string::npos);
        }
    // Both codes have to be in the text even though the row and the column are constants here, as
    // this check is left to run time.
    EXPECT_NE(code.find(" = 0B ;;\n"), std::string::npos);
    EXPECT_NE(code.find(" = 0A ;;\n"), std::string::npos);
    EXPECT_EQ(FreeRegisterCounts(), before);
}

TEST_F(TigerElements, DebugModeDoublesTheBoundsOfPairArrays) {
    g_VariableMap_tiger["I"] = "@IGN@2@I";
    // SetUp gives L no size, so the bound that Debug Mode compares with is added here.
    g_ArrayDimensions_tiger["@HGA@2@L"] = "10";
    g_DebugMode_tiger = 1;
    const auto before = FreeRegisterCounts();
    const std::string code = Load("L[I]", 8, "XR5:4");
    // The comparison works on the doubled index, so the bound is doubled too: 10 elements give 20
    // = 014. The lowest offset is 02, the doubled index 1.
    EXPECT_NE(code.find(" , 014 ) ;;\n"), std::string::npos) << code;
    EXPECT_NE(code.find(" = 02 ;;\n"), std::string::npos) << code;
    EXPECT_EQ(FreeRegisterCounts(), before);
}

TEST_F(TigerElements, RegisterVariables) {
    auto& alloc = *g_TigerRegisterAllocator;
    g_VariableMap_tiger["RV"] = "@IRA@1@RV";
    g_VariableMap_tiger["RB"] = "@IRA@2@RB";
    // Only RB is bound to a register. RV has the same kind of symbol but stays in its stack slot,
    // so the two show both ways of resolving a register variable.
    alloc.LockRegisterToVariable("J7", "@IRA@2@RB", 3);
    int element = -1;
    // Bound: the address is the register itself.
    EXPECT_EQ(EmitArrayElementAddress_tiger("RB", "J7", 0x6000, &element, nullptr, nullptr, nullptr), "");
    EXPECT_EQ(element, 0);
    EXPECT_EQ(EmitArrayElementAddress_tiger("RB", "J5", 0x6000, nullptr, nullptr, nullptr, nullptr),
              "J5 = J7;;\n");
    // Not bound: read from the stack slot, a constant index added.
    EXPECT_EQ(EmitArrayElementAddress_tiger("RV[2]", "J5", 0x6000, &element, nullptr, nullptr, nullptr),
              "J5 = K30;;\nJ5 = [J5 + @IRA@1@RV];;\nJ5 = J5 + 02;;\n");
    EXPECT_EQ(element, 1);
    g_VariableMap_tiger["I"] = "@IGN@2@I";
    try {
        // This path takes a constant index for a register variable; a variable one ends in error
        // 1.
        EmitArrayElementAddress_tiger("RV[I]", "J5", 0x6000, nullptr, nullptr, nullptr, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const CCompilerexception& e) {
        EXPECT_EQ(e.m_ErrorNumber, 1);
    }
    // An element load goes through the pointer that the slot holds.
    const auto before = FreeRegisterCounts();
    // The load folds K30 and the symbol into one read, where the address code above needed a
    // separate copy of K30.
    const auto lines = CodeLines(Load("RV[2]"));
    ASSERT_EQ(lines.size(), 2u);
    const std::string p = lines[0].substr(0, lines[0].find(' '));
    EXPECT_EQ(lines[0], p + " = [K30 + @IRA@1@RV];;");
    EXPECT_EQ(lines[1], "XR3 = [" + p + " + 02];;");
    EXPECT_EQ(FreeRegisterCounts(), before);
}

TEST_F(TigerElements, ElementLoadErrors) {
    // DATA[8] is declared as a table but gets no row length, so its row offset cannot be worked
    // out and error 16 results.
    g_VariableMap_tiger["DATA[8]"] = "@IGT@2@DATA[8]";
    const struct {
        const char* text;
        int error;
    } cases[] = {{"DATA[5][2]", 113}, {"DATA[8][1][1]", 16}};
    const auto before = FreeRegisterCounts();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            Load(c.text);
            ADD_FAILURE() << "no error";
        } catch (const CCompilerexception& e) {
            EXPECT_EQ(e.m_ErrorNumber, c.error);
        }
    }
    // The counts must also match after the exceptions: a load that fails halfway gives back what
    // it had taken.
    EXPECT_EQ(FreeRegisterCounts(), before);
}

TEST_F(TigerElements, ElementAddresses) {
    // Replaces the 10 of SetUp, so that row 2 starts at (2 - 1) * 3 * 2 = 6 words and column 1
    // adds 2 more.
    g_DataTableDimensions_tiger["DATA[4]"] = "3";
    // For an element the quad column agrees with the words lying before it, counted from element
    // 1, modulo 4. LA[3] has 2 before it and gives 2, DATA[6][5] has 4 * 2 = 8 and gives 0, and
    // DATA[4][2][1] has 6 and gives 2. References without a complete index give 0.
    const struct {
        const char* reference;
        const char* code;
        int element, constant, quad, external;
    } cases[] = {
        {"A", "J5 = @IGA@2@A;;\n", 0, 1, 0, 1},
        {"A[5]", "J5 = @IGA@2@A + 05;;\n", 1, 1, 0, 1},
        {"L[5]", "J5 = @HGA@2@L + 0a;;\n", 1, 1, 0, 1},
        {"DA[5]", "J5 = @DGA@2@DA + 0a;;\n", 1, 1, 0, 1},
        {"X", "J5 = @IGN@2@X;;\n", 1, 0, 0, 1},
        {"LA", "J5 = J29;;\nJ5 = J5 + @ILA@2@LA;;\n", 0, 1, 0, 0},
        {"LA[3]", "J5 = J29;;\nJ5 = J5 + @ILA@2@LA + 03;;\n", 1, 1, 2, 0},
        {"EA[2]", "J5 = K29;;\nJ5 = J5 + @FLA@E@EA + 04;;\n", 1, 1, 2, 1},
        {"SA[2]", "J5 = K30;;\nJ5 = J5 + @ISA@1@SA + 02;;\n", 1, 1, 1, 0},
        {"DATA[3]", "J5 = [j31 + 010022f];;\n", 0, 1, 0, 0},
        {"DATA[3][7]", "J5 = [j31 + 010022f];;\nJ5 = J5 + 07;;\n", 1, 1, 2, 0},
        {"DATA[6][5]", "J5 = [j31 + 0100232];;\nJ5 = J5 + 0a;;\n", 1, 1, 0, 0},
        // FLOAT table with rows of 3: row 2 starts 6 words in.
        {"DATA[4][2][1]", "J5 = [j31 + 0100230];;\nJ5 = J5 + 06;;\nJ5 = J5 + 02;;\n", 1, 1, 2, 1},
        {"DATA[4][2]", "J5 = [j31 + 0100230];;\nJ5 = J5 + 06;;\n", 0, 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        // No expected value is -1, so a result that the call leaves unwritten shows up as a
        // mismatch.
        int element = -1, constant = -1, quad = -1, external = -1;
        EXPECT_EQ(
            EmitArrayElementAddress_tiger(c.reference, "J5", 0x6000, &element, &constant, &quad, &external),
            c.code);
        EXPECT_EQ(element, c.element);
        EXPECT_EQ(constant, c.constant);
        EXPECT_EQ(quad, c.quad);
        EXPECT_EQ(external, c.external);
    }
    // Absent results are never written.
    EXPECT_EQ(EmitArrayElementAddress_tiger("A[2]", "J5", 0x6000, nullptr, nullptr, nullptr, nullptr),
              "J5 = @IGA@2@A + 02;;\n");
    // A global scalar at a fixed address knows its quad position when asked.
    g_GlobalAddressMap_tiger["@IGN@2@X"] = "10007";
    int element = -1, constant = -1, quad = -1;
    EmitArrayElementAddress_tiger("X", "J5", 0x6000, &element, &constant, &quad, nullptr);
    EXPECT_EQ(constant, 1);
    EXPECT_EQ(quad, 3);
}

TEST_F(TigerElements, ElementAddressErrors) {
    const struct {
        // A FIFO has no element address and gives 1, where an indexed load of it gave 113. DATA[9]
        // is not declared, X is a scalar that takes no index, Q is unknown, and "[A]" has no name
        // before its bracket.
        const char* reference;
        int error;
    } cases[] = {{"DATA[5]", 1}, {"DATA[9][1]", 16}, {"X[1]", 8}, {"Q", 10}, {"", 10}, {"[A]", 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        try {
            EmitArrayElementAddress_tiger(c.reference, "J5", 0x6000, nullptr, nullptr, nullptr, nullptr);
            ADD_FAILURE() << "no error";
        } catch (const CCompilerexception& e) {
            EXPECT_EQ(e.m_ErrorNumber, c.error);
        }
    }
}

} // namespace
