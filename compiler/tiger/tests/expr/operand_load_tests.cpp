// Loading single tokens into registers: the text each storage class and
// conversion produces, the register cache, and the loads that must fail.
#include "tiger/expr/data_types.h"
#include "tiger/expr/expr_state.h"
#include "tiger/expr/token.h"
#include "tiger/front/front.h"
#include "tiger/program.h"
#include "tiger/regs/allocator.h"
#include "tiger/regs/regs_state.h"
#include "tiger/state.h"

#include "compile_error.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Each test starts from the same symbol table and a new register allocator. Tokens are made from
// bare text, asked for a load, and the emitted assembler is compared as a string. The blocks
// inside the tests matter: a token claims registers while it lives, and the last check of the
// claims test needs them given back when the block ends.
class TigerOperandLoad : public ::testing::Test {
protected:
    // The order counts: the reset comes first because the map and the allocator are global state
    // it would otherwise disturb, and the allocator must be installed before the system registers
    // are reserved through its global pointer.
    void SetUp() override {
        ResetCompilerState_tiger();
        g_VariableMap_tiger = {{"A", "@ILN@2@A"}, {"G", "@IGN@2@G"}, {"L1", "@ILN@1@L1"},
                               {"T", "@ISN@2@T"}, {"K", "@KLN@2@K"}, {"F", "@FLN@2@F"},
                               {"D", "@DLN@2@D"}, {"R", "@IRN@2@R"}, {"ARR", "@ILA@2@ARR"}};
        InstallAllocator_tiger(std::make_unique<CRegisterBelegung_tiger>(0, 0));
        g_TigerRegisterAllocator->ReserveSystemRegisters();
    }
    void TearDown() override { ResetCompilerState_tiger(); }
    // The type passed is 3 for whatever text comes in, so a test that needs another kind of token
    // sets m_ConstantType, m_IsTemporary or the mark on the result.
    std::unique_ptr<CAusdruck_tiger> Token(const std::string& text) {
        int type = 3;
        return std::make_unique<CAusdruck_tiger>(text, type, 0x6000, 0, nullptr);
    }
    // The expected text with {V} the value register, {H} and {L} the halves
    // of a pair, all without the float prefix.
    static std::string Expand(std::string pattern, const std::string& value) {
        // For "FXR5:4" the prefix goes, the high half is the part before the colon, "XR5", and the
        // low half joins the letters before the first digit to the part after the colon, "XR4". A
        // single register is its own high and low half.
        std::string v = value[0] == 'F' ? value.substr(1) : value;
        std::string high = v, low = v;
        if (const size_t colon = v.find(':'); colon != std::string::npos) {
            high = v.substr(0, colon);
            low = v.substr(0, v.find_first_of("0123456789")) + v.substr(colon + 1);
        }
        // {V} keeps the float prefix, unlike the halves. {l} is the low half from its R on, "R4"
        // for "XR4", as the right side of an instruction names it. The register name must contain
        // an R, or substr throws.
        for (const auto& [key, with] : {std::pair<std::string, std::string>{"{V}", value},
                                        {"{H}", high},
                                        {"{L}", low},
                                        {"{l}", low.substr(low.find('R'))}})
            for (size_t at; (at = pattern.find(key)) != std::string::npos;)
                pattern.replace(at, key.size(), with);
        return pattern;
    }
    RecordingFrame messages;
};

TEST_F(TigerOperandLoad, StorageClassesAndConversions) {
    // The dataType is the type wanted, not the variable's own: "A" is loaded plainly as 3,
    // converted by FLOAT as 5 and widened to a pair as 8. There the shift by -1F hex, 31 places to
    // the right, fills the high word with the sign: -7 gives all ones, 3 gives 0.
    struct Case {
        const char* text;
        int dataType;
        const char* expected;
    } cases[] = {
        {"G", 3, "{V} = [j31 + @IGN@2@G];;\n"},
        {"L1", 3, "{V} = [K28 + @ILN@1@L1];;\n"},
        {"A", 3, "{V} = [J29 + @ILN@2@A];;\n"},
        {"T", 3, "{V} = [J30 + @ISN@2@T];;\n"},
        {"A", 5, "{H} = [J29 + @ILN@2@A];;\n{V} = FLOAT {l};;\n"},
        {"A", 8, "{L} = [J29 + @ILN@2@A];;\n{H} = ASHIFT {l} BY -1F;;\n"},
        {"K", 7, "{L} = [J29 + @KLN@2@K];;\n{V} = EXTD {l};;\n"},
        {"R", 3, "J0 = [J30 + @IRN@2@R];;\n{V} = [J31 + J0];;\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " as " + std::to_string(c.dataType));
        auto token = Token(c.text);
        std::string code;
        // The empty last argument leaves the choice of register to the allocator, so the expected
        // text can be filled in only after the load, from m_ValueRegister.
        EXPECT_EQ(token->EmitOperandLoad(1, 1, code, c.dataType, ""), "");
        ASSERT_EQ(token->m_HasValueRegister, 1);
        std::string expected = Expand(c.expected, token->m_ValueRegister);
        if (std::string(c.text) == "R") {
            // The pointer register is whichever J register was free.
            const std::string pointer = code.substr(0, code.find(" = "));
            for (size_t at; (at = expected.find("J0")) != std::string::npos;)
                expected.replace(at, 2, pointer);
        }
        EXPECT_EQ(code, expected);
        // "A" occurs in several cases; with its value still cached, a later one could find it in a
        // register and emit no load.
        g_TigerRegisterAllocator->InvalidateCachedValues();
    }
}

TEST_F(TigerOperandLoad, CacheReuseAndBoundRegisters) {
    CRegisterBelegung_tiger& a = *g_TigerRegisterAllocator;
    std::string code;
    {
        auto first = Token("5");
        first->EmitOperandLoad(1, 1, code, 3, "");
        EXPECT_FALSE(code.empty());
        // The string still holds the first load here, so the empty result below also shows that
        // EmitOperandLoad replaces the caller's text and does not append to it.
        auto second = Token("5");
        second->EmitOperandLoad(1, 1, code, 3, "");
        EXPECT_EQ(code, ""); // cached constant: no code
        EXPECT_EQ(second->m_ValueRegister, first->m_ValueRegister);

        auto var = Token("A");
        var->EmitOperandLoad(1, 1, code, 3, "");
        auto again = Token("A");
        again->EmitOperandLoad(1, 1, code, 3, "");
        EXPECT_EQ(code, "");
        EXPECT_EQ(again->m_ValueRegister, var->m_ValueRegister);
    }
    // A register variable is loaded through its pointer even when cached.
    {
        auto r1 = Token("R");
        r1->EmitOperandLoad(1, 1, code, 3, "");
        auto r2 = Token("R");
        r2->EmitOperandLoad(1, 1, code, 3, "");
        EXPECT_NE(code.find("[J31 + "), std::string::npos);
    }
    // A variable bound to the register requested needs no code; another one a move.
    a.LockRegisterToVariable("XR9", "@ILN@2@A", 3);
    {
        auto bound = Token("A");
        bound->EmitOperandLoad(1, 1, code, 3, "XR9");
        EXPECT_EQ(code, "");
        auto moved = Token("A");
        moved->EmitOperandLoad(1, 1, code, 3, "XR10");
        EXPECT_EQ(code, "XR10 = XR9;;\n");
    }
}

TEST_F(TigerOperandLoad, ConstantsPairsAndRefusals) {
    CRegisterBelegung_tiger& a = *g_TigerRegisterAllocator;
    std::string code;
    {
        auto pair = Token("1.5");
        // A constant of type 7 carries its two words in one text, split by a tab, high word first:
        // 03fff goes to XR5 and 0c0000000 to XR4. Without the tab there is no second word, and the
        // load throws.
        pair->m_Text = "03fff\t0c0000000";
        pair->m_ConstantType = 7;
        pair->EmitOperandLoad(1, 1, code, 7, "FXR5:4");
        EXPECT_EQ(code, "XR5 = 03fff;;\nXR4 = 0c0000000;;\n");
        auto broken = Token("1.5");
        broken->m_Text = "03fff";
        broken->m_ConstantType = 7;
        EXPECT_THROW(broken->EmitOperandLoad(1, 1, code, 7, "FXR7:6"), CCompilerexception);
    }
    // A marked reciprocal with no free pair takes nothing.
    std::vector<std::string> taken;
    // Type 8 claims a pair, so the count falls until no pair is left. The names are kept because
    // the registers must be released by hand.
    while (a.CountFreePairs(1, 1) > 0) {
        std::string r;
        a.AllocRegister(&r, 1, 1, 8, nullptr, nullptr);
        taken.push_back(r);
    }
    {
        auto marked = Token("2");
        marked->SetMark();
        // Counted after the pairs are gone, so the comparison below shows that the refused load
        // claims no single register either.
        const int freeBefore = a.CountFreeRegisters(1, 1);
        EXPECT_EQ(marked->EmitOperandLoad(1, 1, code, 3, ""), "");
        EXPECT_EQ(code, "");
        EXPECT_EQ(marked->m_HasValueRegister, 0);
        EXPECT_EQ(a.CountFreeRegisters(1, 1), freeBefore);
    }
    // The registers go back before the failing conversions, so that a throw there comes from the
    // conversion and not from a lack of registers.
    for (const auto& r : taken)
        a.ReleaseRegister(r);
    // Conversions that do not exist, DOUBLE without a target, other kinds.
    for (const auto& [text, type] :
         {std::pair<const char*, int>{"D", 3}, {"F", 3}, {"K", 8}, {"D", 6}, {"A", 6}}) {
        SCOPED_TRACE(text);
        auto token = Token(text);
        // "A" loads as 3, 5 and 8 but throws as 6, so a refusal depends on the wanted type as well
        // as on the variable.
        EXPECT_THROW(token->EmitOperandLoad(1, 1, code, type, ""), CCompilerexception);
    }
    // An operator is no error for EmitOperandLoad, which leaves it without a register;
    // GetValueRegister throws for the same token, since it has to return one.
    auto op = Token("+");
    EXPECT_EQ(op->EmitOperandLoad(1, 1, code, 3, ""), "");
    EXPECT_EQ(op->m_HasValueRegister, 0);
}

TEST_F(TigerOperandLoad, ValueRegistersKeepTheirClaimsBalanced) {
    CRegisterBelegung_tiger& a = *g_TigerRegisterAllocator;
    const int freeAtStart = a.CountFreeRegisters(1, 1);
    std::string code;
    {
        auto var = Token("A");
        const std::string r = var->GetValueRegister(3, 1, 1, code, 1);
        EXPECT_EQ(code, r + " = [J29 + @ILN@2@A];;\n");
        code.clear();
        // The token already holds its register, so a second request returns the same one without
        // code.
        EXPECT_EQ(var->GetValueRegister(3, 1, 1, code, 1), r);
        EXPECT_EQ(code, "");

        // A memory temporary: a bare register for the caller to fill, or
        // its value, loaded once and found again in the cache.
        auto filled = Token("G");
        filled->m_IsTemporary = 1;
        // The last argument decides: 0 returns a register without loading it, 1 emits the load
        // unless the value is already at hand.
        const std::string bare = filled->GetValueRegister(3, 1, 1, code, 0);
        EXPECT_EQ(code, "");
        EXPECT_EQ(filled->m_LoadRegister, bare);
        auto loaded = Token("T");
        loaded->m_IsTemporary = 1;
        const std::string t = loaded->GetValueRegister(3, 1, 1, code, 1);
        EXPECT_EQ(code, t + " = [J30 + @ISN@2@T];;\n");
        code.clear();
        auto again = Token("T");
        again->m_IsTemporary = 1;
        EXPECT_EQ(again->GetValueRegister(3, 1, 1, code, 1), t);
        EXPECT_EQ(code, "");

        auto op = Token("+");
        EXPECT_THROW(op->GetValueRegister(3, 1, 1, code, 1), CCompilerexception);
    }
    // Must stay outside the block: the tokens above hold their claims until they are destroyed.
    EXPECT_EQ(a.CountFreeRegisters(1, 1), freeAtStart);
}

TEST_F(TigerOperandLoad, FileChoiceByFreeThenUncachedRegisters) {
    CRegisterBelegung_tiger& a = *g_TigerRegisterAllocator;
    // Claims one register, trying X for 1 and Y for 0, and keeps it until the test releases it by
    // name.
    auto take = [&](int firstFile) {
        std::string r;
        a.AllocRegister(&r, 1, firstFile, 3, nullptr, nullptr);
        return r;
    };
    // Levels the free counts of the two files; at most one of the loops has work to do. If X
    // starts with two more free, two are taken from it.
    while (a.CountFreeRegisters(1, 1) > a.CountFreeRegisters(1, 0))
        take(1);
    while (a.CountFreeRegisters(1, 0) > a.CountFreeRegisters(1, 1))
        take(0);
    EXPECT_EQ(PickRegisterFile_tiger(1), 1); // a complete tie
    // Equal free counts, but X holds more cached values.
    const std::string x = take(1), y = take(0);
    a.ReleaseRegister(x);
    a.ReleaseRegister(y);
    // Both registers are free again, so the counts still tie; the cached value now sits in a free
    // X register and tips the choice to Y, where less would be lost.
    a.SetRegisterValue("@ILN@2@A", x, 3);
    EXPECT_EQ(PickRegisterFile_tiger(1), 0);
    // Y now has two fewer free registers than X, and X wins despite its cached value: the free
    // count is compared before the cache.
    take(0);
    take(0);
    EXPECT_EQ(PickRegisterFile_tiger(1), 1); // more free in X
}

} // namespace
