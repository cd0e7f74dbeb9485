// Store targets in DATA arrays, tables and FIFOs, and the address of a
// string assignment's target.
#include "tiger/expr/data_types.h"
#include "tiger/expr/emit_helpers.h"
#include "tiger/expr/expr_state.h"
#include "tiger/expr/store.h"
#include "tiger/expr/store_targets.h"
#include "tiger/front/front.h"
#include "tiger/front/front_state.h"
#include "tiger/regs/allocator.h"
#include "tiger/regs/regs_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "tests/test_support.h"
#include "tiger/program.h"
#include "tiger/tests/expr/code_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Checks the code that prepares a store: the emitters return their instructions as text, and a
// store's address comes back as two names, a base register and an offset that is a register or a
// constant. The allocator picks registers and remembers what they hold, so a later access to the
// same structure may need no code; tests therefore take register names from the emitted text and
// depend on the order of their calls. Several compare the free register counts before and after to
// see that nothing stays claimed.
class TigerStoreTargets : public TigerCodeTest {
protected:
    void SetUp() override {
        TigerCodeTest::SetUp();
        g_VariableMap_tiger = {{"DATA", "@JGD@2@DATA"},
                               {"DATA[1]", "@IGB@2@DATA[1]"},
                               {"DATA[2]", "@HGB@2@DATA[2]"},
                               {"DATA[3]", "@IGD@2@DATA[3]"},
                               {"DATA[6]", "@HGD@2@DATA[6]"},
                               {"DATA[4]", "@IGT@2@DATA[4]"},
                               {"DATA[5]", "@SGD@2@DATA[5]"},
                               {"DATA[7]", "@SGD@1@DATA[7]"},
                               {"LS", "@SLA@E@LS"},
                               {"PS", "@SLA@0@PS"},
                               {"SS", "@SSA@1@SS"},
                               {"GS", "@SGA@2@GS"},
                               {"N", "@ILN@2@N"},
                               {"PAR", "@IGA@2@PAR"},
                               {"FPAR", "@FGA@2@FPAR"}};
        g_DataTableDimensions_tiger = {{"DATA[4]", "10"}};
    }
    // The store set-up of a DATA target; the registers it leaves in base and
    // offset are given back, as the converted store does.
    std::string Store(const std::string& target, std::string& base, std::string& offset) {
        // The first bracket pair names the structure: "DATA[4][1][3]" gives "[4]" and so the key
        // "DATA[4]".
        const std::string number = target.substr(target.find('['), target.find(']') - target.find('[') + 1);
        base.clear();
        offset.clear();
        const std::string code = EmitDataStoreTarget_tiger(
            "@JGD@2@" + target, g_VariableMap_tiger["DATA" + number], 0x6000, base, offset);
        // An offset may be constant text such as "07", and J31 and K31 are fixed bases, so neither
        // is released. After an error this loop is not reached, and the emitter itself must leave
        // nothing claimed.
        for (const std::string* r : {&base, &offset})
            if (!r->empty() && ((*r)[0] == 'J' || (*r)[0] == 'K') && *r != "J31" && *r != "K31")
                g_TigerRegisterAllocator->ReleaseRegister(*r);
        return code;
    }
};

TEST_F(TigerStoreTargets, FifoStoresGoToTheWritePosition) {
    const auto before = FreeRegisterCounts();
    std::string base, offset;
    const auto lines = CodeLines(Store("DATA[1]", base, offset));
    ASSERT_EQ(lines.size(), 17u);
    const std::string p = lines[0].substr(0, lines[0].find(' '));
    EXPECT_EQ(lines[0].substr(p.size()), p[0] == 'J' ? " = [j31 + 10022d ];;" : " = [k31 + 10022d ];;");
    EXPECT_EQ(lines[1], p + " = " + p + " + 1;;");
    const std::string quad = lines[2].substr(0, lines[2].find(' '));
    EXPECT_EQ(lines[2], quad + " = Q[ " + p + " + -4 ];;");
    EXPECT_EQ(base, quad[0] == 'J' ? "J31" : "K31");
    // With a quad "J11:8" the offset is J11, the next line adds J8 to it, and the last line writes
    // J9:8 back to the place the quad was read from.
    EXPECT_EQ(offset, quad.substr(0, quad.find(':')));
    EXPECT_EQ(lines[3],
              offset + " = " + offset + " + " + quad.substr(0, 1) + quad.substr(quad.find(':') + 1) + ";;");
    EXPECT_EQ(lines[16], "L[" + p + " + -4 ] = " + quad[0] +
                             std::to_string(std::stoi(quad.substr(quad.find(':') + 1)) + 1) + ":" +
                             quad.substr(quad.find(':') + 1) + ";;");
    EXPECT_EQ(FreeRegisterCounts(), before);
    // Two-word elements: the address line twice.
    const auto pair = CodeLines(Store("DATA[2]", base, offset));
    ASSERT_EQ(pair.size(), 18u);
    // The same register is added twice, so a position p counts as 2 * p words.
    EXPECT_EQ(pair[3], pair[4]);
    EXPECT_EQ(FreeRegisterCounts(), before);
}

TEST_F(TigerStoreTargets, DataArrays) {
    const auto before = FreeRegisterCounts();
    std::string base, offset;
    const std::string first = Store("DATA[3][7]", base, offset);
    EXPECT_EQ(first, base + (base[0] == 'J' ? " = [j31 + " : " = [k31 + ") + "10022f ];;\n");
    EXPECT_EQ(offset, "07");
    // The structure address is cached: no code.
    const std::string cachedBase = base;
    // Store has released the base by now, but the allocator still knows the register's value and
    // hands it out again.
    EXPECT_EQ(Store("DATA[3][8]", base, offset), "");
    EXPECT_EQ(base, cachedBase);
    EXPECT_EQ(Store("DATA[6][7]", base, offset).find("100232 ];;\n") != std::string::npos, true);
    // Element 7 of two-word elements: 7 * 2 = 14 = 0e.
    EXPECT_EQ(offset, "0e");
    // Debug Mode: the constant goes into a register, which is checked at run
    // time against the length word and becomes the offset.
    g_DebugMode_tiger = 1;
    const auto lines = CodeLines(Store("DATA[3][9]", base, offset));
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], offset + " = 09 ;;");
    EXPECT_EQ(lines[1].substr(lines[1].find('=')), "= [ " + base + " + -1];;");
    EXPECT_NE(lines[4].find(" = 0A ;;"), std::string::npos);
    // The last line is conditional and overwrites the offset register itself, so when it takes
    // effect the store that follows uses the offset 1.
    EXPECT_EQ(lines[9].substr(lines[9].find(";do,")), ";do, " + offset + " = 1 ;;");
    EXPECT_EQ(FreeRegisterCounts(), before);
}

TEST_F(TigerStoreTargets, DataTables) {
    const auto before = FreeRegisterCounts();
    std::string base, offset;
    const auto lines = CodeLines(Store("DATA[4][1][3]", base, offset));
    // One load of the table's pointer, then the row: with rows of 10, row 1 starts at (1 - 1) * 10
    // = 00, and the column stays a constant offset of 03.
    ASSERT_EQ(lines.size(), 3u);
    const std::string a = lines[0].substr(0, lines[0].find(' '));
    EXPECT_EQ(lines[1], base + " = 00;;");
    EXPECT_EQ(lines[2], base + " = " + base + " + " + a + ";;");
    EXPECT_EQ(offset, "03");
    // The row is cached: nothing is computed again.
    const std::string row = base;
    EXPECT_EQ(Store("DATA[4][1][5]", base, offset), "");
    EXPECT_EQ(base, row);
    g_DebugMode_tiger = 1;
    // Row 2 is not the cached row, so its address is computed, now with the checks of Debug Mode.
    const std::string checked = Store("DATA[4][2][5]", base, offset);
    EXPECT_NE(checked.find(" = 0B ;;\n"), std::string::npos);
    EXPECT_NE(checked.find(" = 0A ;;\n"), std::string::npos);
    EXPECT_EQ(FreeRegisterCounts(), before);
    // No row length: error 16 before any code.
    g_VariableMap_tiger["DATA[8]"] = "@IGT@2@DATA[8]";
    // Store throws before its own release, so the equal counts below show that the emitter left no
    // register claimed.
    try {
        Store("DATA[8][1][1]", base, offset);
        ADD_FAILURE() << "no error";
    } catch (const CCompilerexception& e) {
        EXPECT_EQ(e.m_ErrorNumber, 16);
    }
    EXPECT_EQ(FreeRegisterCounts(), before);
}

TEST_F(TigerStoreTargets, ARowOffsetNeverChangesAConstantAnotherClaimHolds) {
    // A store target's column register holds the row offset's value; the row
    // address is built in a register of its own.
    const std::string constant = "@KONST@" + HexConstant_tiger(10);
    // The table's pointer in J21, so that the row is built in the J file.
    g_TigerRegisterAllocator->SetRegisterValue("DATA[4]", "J21", 3);
    // J20 is claimed by the test and then marked as holding 10, which is the offset of row 2: (2 -
    // 1) * 10. Adding the table's pointer to it in place would change the constant under the
    // test's claim.
    g_TigerRegisterAllocator->ClaimRegister("J20");
    g_TigerRegisterAllocator->SetRegisterValue(constant, "J20", 3);
    std::string base, offset;
    const std::string code = Store("DATA[4][2][3]", base, offset);
    EXPECT_NE(base, "J20") << code;
    EXPECT_EQ(code.find("J20 = J20"), std::string::npos) << code;
}

TEST_F(TigerStoreTargets, ParameterArraysAndDataThroughTheStoreEntry) {
    // Parameter arrays need no code: J31 is the base and the symbol itself goes into the offset.
    // FPAR elements take two words, so FPAR[3] gives 3 * 2 = 06, while PAR[5] gives 05.
    const struct {
        const char* value;
        int type;
        const char* target;
        const char* base;
        const char* offset;
    } cases[] = {{"XR3", 3, "PAR[5]", "J31", "@IGA@2@PAR + 05"},
                 {"FXR5:4", 7, "FPAR[3]", "J31", "@FGA@2@FPAR + 06"}};
    for (const auto& c : cases) {
        std::string base, offset;
        EXPECT_EQ(EmitStoreToVariable_tiger(c.value, c.type, c.target, base, offset, 0x6000), "") << c.target;
        EXPECT_EQ(base, c.base);
        EXPECT_EQ(offset, c.offset);
    }
    std::string base, offset;
    const std::string code = EmitStoreToVariable_tiger("XR3", 3, "DATA[3][7]", base, offset, 0x6000);
    EXPECT_EQ(code, base + (base[0] == 'J' ? " = [j31 + " : " = [k31 + ") + "10022f ];;\n");
    EXPECT_EQ(offset, "07");
    // The entry leaves the base claimed for the store; the offset "07" is a constant and needs no
    // release.
    g_TigerRegisterAllocator->ReleaseRegister(base);
    try {
        // DATA[1] is a FIFO, which takes no element index.
        EmitStoreToVariable_tiger("XR3", 3, "DATA[1][2]", base, offset, 0x6000);
        ADD_FAILURE() << "no error";
    } catch (const CCompilerexception& e) {
        EXPECT_EQ(e.m_ErrorNumber, 113);
    }
}

TEST_F(TigerStoreTargets, StringTargetAddresses) {
    // The caller names the address register, so the code is compared as fixed text. LS, PS and SS
    // are a base register plus the symbol; the strings in DATA are reached by loading a pointer
    // from memory.
    const struct {
        const char* target;
        const char* code;
    } cases[] = {
        {"LS", "J5 = K29;;\nJ5 = J5 + @SLA@E@LS;;\n"},
        {"PS", "J5 = J28;;\nJ5 = J5 + @SLA@0@PS;;\n"},
        {"SS", "J5 = K30;;\nJ5 = J5 + @SSA@1@SS;;\n"},
        {"DATA[5]", "J5 = [j31 + 100231 ];;\n"},
        {"DATA[7]", "J5 = [k31 + 100233 ];;\n"},
        // A scalar needs no address.
        {"N", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EmitDataElementAssignment_tiger("J5", c.target), c.code) << c.target;
    const struct {
        const char* target;
        const char* address;
        int error;
    } errors[] = {// A global string array, an element (not a string), a wide register.
                  {"GS", "J5", 1},
                  {"LS[2]", "J5", 1},
                  {"DATA[5][1]", "J5", 1},
                  {"LS", "J5:4", 1},
                  // Undeclared names and structures.
                  {"Q", "J5", 10},
                  {"DATA[9]", "J5", 16}};
    for (const auto& c : errors) {
        SCOPED_TRACE(c.target);
        try {
            EmitDataElementAssignment_tiger(c.address, c.target);
            ADD_FAILURE() << "no error";
        } catch (const CCompilerexception& e) {
            EXPECT_EQ(e.m_ErrorNumber, c.error);
        }
    }
    EXPECT_EQ(InvalidateArrayElements_tiger("J5", 0, 1, "LS", ""), "");
}

} // namespace
