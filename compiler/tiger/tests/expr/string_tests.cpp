// STRING code: copies, lengths, register moves, constant tables and
// concatenations. The concatenation code is run on a small model of the
// instructions it uses, so the layouts are checked by what they leave in
// memory.
#include "tiger/expr/const_tables.h"
#include "tiger/expr/data_types.h"
#include "tiger/expr/expr_state.h"
#include "tiger/expr/strings.h"
#include "tiger/expr/token.h"
#include "tiger/front/front.h"
#include "tiger/front/front_state.h"
#include "tiger/regs/allocator.h"
#include "tiger/regs/regs_state.h"

#include "compile_error.h"
#include "string_literals.h"
#include "tests/test_support.h"
#include "text_utils.h"
#include "tiger/program.h"
#include "tiger/state.h"
#include "tiger/tests/expr/code_test_support.h"
#include "tiger/tests/support/text_machine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The string emitters' code on the target's text machine, with the strings
// at fixed addresses and the constant area behind the process structure.
class Machine {
public:
    // Addresses count words. Each run places these symbols anew and copies the words of `memory`
    // into the text machine, then back out, so a test can prepare and read memory between runs.
    std::map<std::string, int64_t> symbols;
    std::map<int64_t, int64_t> memory;
    int64_t constantArea = 5000, processStructure = 4000;

    // Registers stay from one run to the next, as in one section.
    void Run(const std::string& code) {
        m.Load({code});
        for (const auto& [symbol, address] : symbols)
            m.Place(symbol, static_cast<uint32_t>(address));
        // The code finds the constant area in two loads: the word at 3900 holds 4000, and the word
        // at 4000 + 0x14 = 4020 holds 5000.
        memory[processStructure + 0x14] = constantArea;
        // The system variable holds the process structure's address.
        m.Place("@IGN@2@@PROCESSSTRUKT", 3900);
        memory[3900] = processStructure;
        // The text machine gets the same address, so that the tables and the pointer to them
        // agree.
        m.constantArea = static_cast<uint32_t>(constantArea);
        for (const auto& [address, word] : memory)
            m.memory[static_cast<uint32_t>(address)] = static_cast<uint32_t>(word);
        // An exception from the machine becomes a test failure with the code shown, and the memory
        // is still copied back.
        try {
            m.Run(100000);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << code;
        }
        // Words come back as signed 32-bit values, so 0xFFFFFFE4 reads as -28.
        for (const auto& [address, word] : m.memory)
            memory[address] = static_cast<int32_t>(word);
    }
    // A STRING at `address`: its length word and characters.
    std::string Text(int64_t address) {
        // One character per word: "abc" at 1000 has its length 3 at 1001, the characters at 1002
        // to 1004 and a terminator of 0 at 1005, which Store writes and Text does not read.
        std::string s;
        for (int64_t i = 0; i < memory[address + 1]; ++i)
            s += static_cast<char>(memory[address + 2 + i]);
        return s;
    }
    void Store(int64_t address, const std::string& text) {
        memory[address + 1] = static_cast<int64_t>(text.size());
        for (size_t i = 0; i < text.size(); ++i)
            memory[address + 2 + static_cast<int64_t>(i)] = text[i];
        memory[address + 2 + static_cast<int64_t>(text.size())] = 0;
    }

private:
    tiger_test::TigerTextMachine m;
};

// Compiles string code with a live allocator and runs it on the machine above. Descriptors tie the
// parts together: the variable map turns a name into one, and both the capacities and the
// machine's addresses are keyed by it.
class TigerStrings : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCompilerState_tiger();
        g_VariableMap_tiger = {{"S", "@SGA@2@S"}, {"T", "@SGA@2@T"}, {"U", "@SGA@2@U"}, {"I", "@IGN@2@I"}};
        g_StringCapacities_tiger = {{"@SGA@2@S", 20}, {"@SGA@2@T", 20}, {"@SGA@2@U", 20}};
        // Literals are referred to by their index in this table, so it has to start empty.
        g_StringLiteralTable.clear();
        InstallAllocator_tiger(std::make_unique<CRegisterBelegung_tiger>(0, 0));
        g_TigerRegisterAllocator->ReserveSystemRegisters();
        machine.symbols = {{"@SGA@2@S", 1000}, {"@SGA@2@T", 2000}, {"@SGA@2@U", 3000}};
    }
    void TearDown() override {
        g_StringLiteralTable.clear();
        ResetCompilerState_tiger();
    }
    std::unique_ptr<CAusdruck_tiger> Token(const std::string& text) {
        int type = 10;
        if (text.size() > 1 && text[0] == '"') {
            // The quotes are dropped and the token names the entry just added: the first literal
            // is "@TEXT@0", and a pair of quotes with nothing between them becomes an empty entry.
            g_StringLiteralTable.push_back(text.substr(1, text.size() - 2));
            return std::make_unique<CAusdruck_tiger>(
                "@TEXT@" + std::to_string(g_StringLiteralTable.size() - 1), type, 0x6000, 0, nullptr);
        }
        return std::make_unique<CAusdruck_tiger>(text, type, 0x6000, 0, nullptr);
    }
    // Compiles "S = a + b ..." with its target's address in J3 and runs it.
    std::string Assign(const std::string& target, const std::vector<std::string>& parts) {
        std::string code;
        {
            // The tokens end with this scope, before the code runs, so registers they hold are
            // back when a test counts the free ones.
            TokenList_tiger tokens;
            for (const std::string& part : parts)
                tokens.push_back(Token(part));
            g_StringAssignTarget_tiger = target;
            // Claimed so that the emitter picks other registers for its own work while J3 holds
            // the target's address.
            g_TigerRegisterAllocator->ClaimRegister("J3");
            code = "J3 = " + g_VariableMap_tiger[target] + ";;\n";
            // `code` already holds the load of J3 and is extended by the emitter, so the whole
            // text runs at once.
            EmitStringConcatenation_tiger(code, tokens, "J3", 0x6000, 0, 1);
            g_TigerRegisterAllocator->ReleaseRegister("J3");
            g_StringAssignTarget_tiger.clear();
        }
        machine.Run(code);
        return code;
    }
    Machine machine;
    RecordingFrame messages;
};

TEST_F(TigerStrings, ConstantTables) {
    std::string symbol;
    // The declared size is the character count plus 3: "AB" gives 2 + 3 = 5 words, of which the
    // length, two characters and the terminator are filled. The number in the name goes up with
    // each table.
    EXPECT_EQ(EmitConstTableDefinition_tiger("AB", symbol),
              ".V_ALLIGN(4,C);;\n@ILA@C@STRINGKonst_Tab_Nam_1[5];\n"
              "CONST_TABELLE(@ILA@C@STRINGKonst_Tab_Nam_1[0],2);;\n"
              "CONST_TABELLE(@ILA@C@STRINGKonst_Tab_Nam_1[1],65);;\n"
              "CONST_TABELLE(@ILA@C@STRINGKonst_Tab_Nam_1[2],66);;\n"
              "CONST_TABELLE(@ILA@C@STRINGKonst_Tab_Nam_1[3],0);;\n");
    EXPECT_EQ(symbol, "@ILA@C@STRINGKonst_Tab_Nam_1");
    // Empty: three words, the length and the terminator.
    EXPECT_EQ(EmitConstTableDefinition_tiger("", symbol),
              ".V_ALLIGN(4,C);;\n@ILA@C@STRINGKonst_Tab_Nam_2[3];\n"
              "CONST_TABELLE(@ILA@C@STRINGKonst_Tab_Nam_2[0],0);;\n"
              "CONST_TABELLE(@ILA@C@STRINGKonst_Tab_Nam_2[1],0);;\n");
    // A character above 127 is its byte taken as signed.
    EXPECT_NE(EmitConstTableDefinition_tiger("\xE4", symbol).find("[1],-28);;\n"), std::string::npos);

    std::string base;
    int file = -1;
    // The first call reads the process structure's address and then the constant area's address
    // from it; both registers stay known to the allocator.
    const std::string load = EmitConstTableElementLoad_tiger(base, file);
    const std::string p = load.substr(0, load.find(' '));
    EXPECT_EQ(load, p + " = [j31 + @IGN@2@@PROCESSSTRUKT];;\n" + base + " = [" + p + " + 14];;\n");
    // Releasing ends the claim but not the cached value, which is why the next call returns the
    // same register without code.
    g_TigerRegisterAllocator->ReleaseRegister(base);
    std::string again;
    EXPECT_EQ(EmitConstTableElementLoad_tiger(again, file), "");
    EXPECT_EQ(again, base);
    g_TigerRegisterAllocator->ReleaseRegister(again);
    // The process structure still cached: only the base is read again (the
    // K file is kept busy so that the J file is chosen).
    g_TigerRegisterAllocator->ForgetRegisterValue(base);
    for (const char* k : {"K16", "K17", "K18", "K19"})
        g_TigerRegisterAllocator->ClaimRegister(k);
    EXPECT_EQ(EmitConstTableElementLoad_tiger(again, file), again + " = [" + p + " + 14];;\n");
    g_TigerRegisterAllocator->ReleaseRegister(again);
}

TEST_F(TigerStrings, CopiesAndLengths) {
    const auto before = FreeRegisterCounts();
    auto s = Token("S");
    auto literal = Token("\"abc\"");
    auto number = Token("I");
    EXPECT_EQ(s->EmitStringLength("J4", "XR2"), "XR2 =  [J4 + 1 ];;\n");
    EXPECT_EQ(literal->EmitStringLength("", "XR2"), "XR2 =  03;;\n");
    // Lengths are written in hexadecimal behind a 0: sixteen characters are 010.
    EXPECT_EQ(Token("\"0123456789abcdef\"")->EmitStringLength("", "XR2"), "XR2 =  010;;\n");
    EXPECT_THROW(number->EmitStringLength("J4", "XR2"), CCompilerexception);
    EXPECT_THROW(literal->EmitStringCopyLoopReverse("J3", "", "XR1"), CCompilerexception);

    // The forward copy of a variable: the source pointer steps over the
    // length word, an empty source skips the loop.
    const std::string copy = s->EmitStringCopyLoop("J3", "J4", "XR1");
    EXPECT_NE(copy.find("J4 = J4 + 1 ;;\n"), std::string::npos);
    EXPECT_NE(copy.find(" =  [J4 + = 1];;\n"), std::string::npos);
    EXPECT_NE(copy.find("IF JLE,JUMP "), std::string::npos);
    EXPECT_NE(copy.find("IF NJLE, JUMP "), std::string::npos);
    // In a library build a literal's characters are immediates, signed.
    g_BuildingLibrary_tiger = 1;
    const std::string immediate = Token("\"\xE4\"")->EmitStringCopyLoop("J3", "", "XR1");
    EXPECT_NE(immediate.find(" = 0ffffffe4;;\n"), std::string::npos);
    const std::string empty = Token("\"\"")->EmitStringCopyLoop("J3", "", "XR1");
    EXPECT_EQ(std::count(empty.begin(), empty.end(), '\n'), 3);
    // The flag is global; left set, it would change the code emitted for later literals.
    g_BuildingLibrary_tiger = 0;
    // The three named tokens are still alive here, so a token for a variable or a literal holds no
    // register by itself.
    EXPECT_EQ(FreeRegisterCounts(), before);
}

TEST_F(TigerStrings, RegisterMoves) {
    auto& alloc = *g_TigerRegisterAllocator;
    auto token = Token("S");
    // The token is turned into a register value by hand, so the test has to claim the register
    // too; the move to another file releases it.
    token->m_Kind = CAusdruck_tiger::kValue;
    token->m_HoldsRegister = 1;
    token->m_Text = "XR5";
    alloc.ClaimRegister("XR5");
    // The second argument picks the file: 1 is X, where the value already is, and 0 is Y.
    EXPECT_EQ(token->MoveToRegisterFile(1, 1), "");
    const std::string moved = token->MoveToRegisterFile(1, 0);
    EXPECT_EQ(moved, token->GetText() + " = XR5;;\n");
    EXPECT_EQ(token->GetText()[0], 'Y');
    EXPECT_FALSE(alloc.IsRegisterInUse("XR5"));
    token->m_Text = "FXR7";
    alloc.ClaimRegister("XR7");
    EXPECT_THROW(token->MoveToRegisterFile(0, 1), CCompilerexception);
    // A single float stays single.
    EXPECT_EQ(token->MoveToRegisterFile(1, 0).substr(0, 2), "FY");
    EXPECT_EQ(token->GetText().find(':'), std::string::npos);
    token->m_Text = "J4";
    alloc.ClaimRegister("J4");
    // A J register is in neither compute file, so a move is emitted, unlike the first call with
    // the same arguments.
    const std::string fromIalu = token->MoveToRegisterFile(1, 1);
    EXPECT_EQ(fromIalu, token->GetText() + " = J4;;\n");
    auto bare = Token("S");
    // This token holds no register, so there is nothing to move and the call throws.
    EXPECT_THROW(bare->MoveToRegisterFile(1, 1), CCompilerexception);
}

TEST_F(TigerStrings, ConcatenationsLeaveTheirResultInMemory) {
    // The hard cases read the target as well as write it. In S = L + S, writing "lit" first would
    // destroy the "abc" still to be copied, and in S = T + S + U + S the old text of S is needed
    // twice.
    const struct {
        const char* name;
        std::vector<std::string> parts;
        const char* expected;
    } cases[] = {
        {"plain", {"T", "+", "U"}, "tuvwxy"},
        {"S = S + L", {"S", "+", "\"lit\""}, "abclit"},
        {"S = L + S", {"\"lit\"", "+", "S"}, "litabc"},
        {"S = S + S", {"S", "+", "S"}, "abcabc"},
        {"S = T + S + U + S", {"T", "+", "S", "+", "U", "+", "S"}, "tuvabcwxyabc"},
        {"S = S + S + S", {"S", "+", "S", "+", "S"}, "abcabcabc"},
        {"empty S = S + L", {"S", "+", "\"\"", "+", "S"}, "abcabc"},
    };
    for (bool library : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (library ? " (library)" : ""));
            g_BuildingLibrary_tiger = library;
            const auto before = FreeRegisterCounts();
            // Each run overwrites S, so the texts are stored again for every case.
            machine.Store(1000, "abc");
            machine.Store(2000, "tuv");
            machine.Store(3000, "wxy");
            const std::string code = Assign("S", c.parts);
            EXPECT_EQ(machine.Text(1000), c.expected) << code;
            EXPECT_EQ(machine.memory[1000 + 2 + machine.memory[1001]], 0) << "terminator";
            EXPECT_EQ(FreeRegisterCounts(), before);
        }
    g_BuildingLibrary_tiger = 0;
}

TEST_F(TigerStrings, ConcatenationsStopAtTheDeclaredSize) {
    // With room for 5 characters the last one lies at 1006 and the terminator at 1007.
    g_StringCapacities_tiger["@SGA@2@S"] = 5;
    for (bool library : {false, true}) {
        g_BuildingLibrary_tiger = library;
        const struct {
            std::vector<std::string> parts;
            const char* expected;
        } cases[] = {
            {{"T", "+", "U"}, "tuvwx"},
            {{"S", "+", "S"}, "abcab"},
            {{"\"lit\"", "+", "S"}, "litab"},
            {{"T", "+", "\"long\""}, "tuvlo"},
            {{"S", "+", "T", "+", "U", "+", "S"}, "abctu"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.expected);
            machine.Store(1000, "abc");
            machine.Store(2000, "tuv");
            machine.Store(3000, "wxy");
            // Two markers: the terminator must replace the one at 1007, and the one at 1008 must
            // survive. They are set for every case because the run before has cleared the first.
            machine.memory[1000 + 2 + 5] = 77; // the word after the string
            machine.memory[1000 + 2 + 6] = 77;
            Assign("S", c.parts);
            EXPECT_EQ(machine.Text(1000), c.expected);
            EXPECT_EQ(machine.memory[1000 + 2 + 5], 0) << "terminator";
            EXPECT_EQ(machine.memory[1000 + 2 + 6], 77) << "written past the string";
        }
    }
    g_BuildingLibrary_tiger = 0;
    // A literal longer than the whole string is cut when compiled, with a warning.
    machine.Store(1000, "");
    Assign("S", {"\"toolong\""});
    EXPECT_EQ(machine.Text(1000), "toolo");
    // Nothing clears `messages` during the test, so a count of one also shows that the cases
    // above, cut to 5 characters as well, gave no warning.
    ASSERT_EQ(messages.warnings.size(), 1u);
}

TEST_F(TigerStrings, OnlyPlusJoinsStrings) {
    TokenList_tiger tokens;
    // The "+" is accepted between strings, so the error comes from the "-" behind it.
    for (const char* part : {"S", "+", "T", "-", "U"})
        tokens.push_back(Token(part));
    std::string code;
    try {
        EmitStringConcatenation_tiger(code, tokens, "J3", 0x6000, 0, 1);
        ADD_FAILURE() << "no error";
    } catch (const CCompilerexception& e) {
        EXPECT_EQ(e.m_ErrorNumber, 87);
    }
}

} // namespace
