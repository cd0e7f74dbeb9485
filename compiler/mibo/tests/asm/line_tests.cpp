/*
 * Follows a line through the steps around its encoding: symbols are replaced by addresses, the
 * operands are stripped to get the mnemonic key, labels are placed, and jumps to labels are
 * recorded and later patched. The steps meet in the maps of g_AsmState_mibo, which the tests fill
 * by hand. Addresses are kept there as text, hexadecimal for data symbols but decimal for labels.
 */
#include "mibo/tests/asm/asm_fixture.h"

#include "mibo/asm/fixup.h"
#include "mibo/asm/rewrite.h"

class LineTest : public AsmFixture_mibo {};

TEST_F(LineTest, RewritesTheFirstEncodedSymbol) {
    g_AsmState_mibo.SymbolExportMap["@ILA@2_1@BUF"] = "01a";
    g_AsmState_mibo.SymbolExportMap["@IGD@2@DATA[3]"] = "0b4";
    g_AsmState_mibo.GlobalAddressMap["@IGA@2@TABLE"] = "040";
    g_AsmState_mibo.GlobalAddressMap["@IGN@2@X"] = "05";
    struct Row {
        const char* in;
        int stackStart;
        const char* out;
    };
    // The offset is added in hexadecimal and the sum written with a leading 0: 01a + 05 gives 01f,
    // 040 + 0A gives 04a. An offset that is no number stays in the text, as in 01a + X. Symbols
    // found in neither map are left alone, and so is a second symbol on the line.
    for (const Row& row : {
             Row{"LDI @ILA@2_1@BUF + 05(DUP)", 0, "LDI 01f(DUP)"},
             Row{"LDI @ILA@2_1@BUF(DUP)", 0, "LDI 01a(DUP)"},
             Row{"LDC @IGA@2@TABLE + 0A", 0, "LDC 04a"},
             // A global offset also ends before a stack mode.
             Row{"LDC @IGA@2@TABLE + 05(DUP)", 0, "LDC 045(DUP)"},
             Row{"LDC @IGD@2@DATA[3] + 1", 0, "LDC 0b5"},
             Row{"LDC @@STACK_POINTER", 0x1c4, "LDC 01c4"},
             Row{"LDC @@STACK_POINTER", 0, "LDC 00"},
             Row{"LDI @IGN@2@X (DUP) ; @IGN@2@X", 0, "LDI 05 (DUP) ; @IGN@2@X"},
             Row{"LDI @IGA@2@T[5]", 0, "LDI @IGA@2@T[5]"},
             Row{"LDI @ILN@2@UNKNOWN", 0, "LDI @ILN@2@UNKNOWN"},
             Row{"LDI @ILA@2_1@BUF + X", 0, "LDI 01a + X"},
         })
        EXPECT_EQ(RewriteDataAndStackReferences_mibo(row.in, row.stackStart), row.out) << row.in;
}

TEST_F(LineTest, BuildsTheMnemonicKey) {
    // Decides which rows below lose their operand: SPRUNGINTERN4 is declared and is stripped,
    // SPRUNGINTERN9 is not and stays in the key.
    Labels({"MA_1_SPRUNGINTERN4", "MA1"});
    struct Row {
        const char* line;
        const char* key;
    };
    for (const Row& row :
         {Row{"LDC 01f(DUP)", "LDC"}, Row{"ADDS -5", "ADDS"}, Row{"  JMP MA_1_SPRUNGINTERN4", "JMP"},
          Row{"CALL @CALL@LIB@FILTERHIGH_", "CALL"}, Row{"STIE1+E 04", "STIE1+E"},
          Row{"ADD 5 (DUP) (CRIT)", "ADD"}, Row{"JMP MA1 (ABS)", "JMP"}, Row{"LDC @@STACK_POINTER", "LDC"},
          Row{"ADD 1 2", "ADDIMM"},
          // The only operand, unknown: no key matches (error 1 later).
          Row{"JMP MA_1_SPRUNGINTERN9", "JMPMA_1_SPRUNGINTERN9"}, Row{"ALTWAIT MA@X", "ALTWAITMA@X"}})
        EXPECT_EQ(BuildMnemonicKey_mibo(row.line), row.key) << row.line;
    // With a second operand or a mode beside it, an unknown label is reported at once instead of
    // ending up in the key.
    for (const char* line : {"JMP MA_X (ABS)", "CALL MA_X (REL)", "LOOP MA_X 5", "ADD 5 MA_X"})
        EXPECT_EQ(ErrorOf_mibo([&] { BuildMnemonicKey_mibo(line); }), 118) << line;
    EXPECT_STREQ(CompileErrorText(118, true), "This label does not exist.");
}

// The key's last step alone: what stays of the operand field, into a buffer
// the caller keeps.
TEST_F(LineTest, StripsTheImmediateOperands) {
    Labels({"MA1"});
    struct Row {
        const char* text;
        const char* key;
    };
    // Starts with old text, and is reused for each row, to show that the call replaces the content
    // and does not append to it.
    std::string key = "stale";
    for (const Row& row :
         {Row{"LDC 01f", "LDC"}, Row{"ADDS -5", "ADDS"}, Row{"JMP MA1", "JMP"},
          Row{"CALL @CALL@LIB@FILTERHIGH_", "CALL"}, Row{"STIE1+E 04", "STIE1+E"}, Row{"ADD 1 2", "ADDIMM"},
          Row{"LDC @@STACK_POINTER", "LDC"}, Row{"ALTWAIT MA@X", "ALTWAITMA@X"}, Row{"NOP", "NOP"}}) {
        StripImmediateOperands_mibo(row.text, key);
        EXPECT_EQ(key, row.key) << row.text;
    }
    EXPECT_EQ(ErrorOf_mibo([&] { StripImmediateOperands_mibo("LOOP MA_X 5", key); }), 118);
}

TEST_F(LineTest, PlacesLabelsOnce) {
    Labels({"LBL1", "MA1"});
    // Starts at 1 so that the 0 expected below must have been written by the call.
    int isLabel = 1;
    // Text behind the colon keeps the line from being taken as a label, even though LBL1 is
    // declared.
    EXPECT_EQ(DefineAsmLabel_mibo("LBL1: ; comment", 3, &isLabel), "LBL1: ; comment");
    EXPECT_EQ(isLabel, 0);
    EXPECT_EQ(DefineAsmLabel_mibo("OTHER:", 3, &isLabel), "OTHER:");
    // Blanks inside the name are dropped, so this places MA1 at 7. The empty return value means
    // nothing of the line is left to encode.
    EXPECT_EQ(DefineAsmLabel_mibo(" MA 1 :", 7, &isLabel), "");
    EXPECT_EQ(isLabel, 1);
    EXPECT_EQ(g_AsmState_mibo.LabelAddressMap["MA1"], "7");
    ASSERT_EQ(g_AsmState_mibo.LabelRecords.size(), 1u);
    EXPECT_EQ(g_AsmState_mibo.LabelRecords[0].m_Position, 7);
    // MA1 already has its address 7, and a second placement is refused even at another position.
    EXPECT_EQ(ErrorOf_mibo([&] { DefineAsmLabel_mibo("MA1:", 9, &isLabel); }), 117);
    EXPECT_EQ(isLabel, 1);
}

TEST_F(LineTest, RecordsFixupsAndResolvesThem) {
    Labels({"MA@L", "MA@BACK"});
    // Placed before assembling, yet the jump back to it is still recorded as a fixup.
    g_AsmState_mibo.LabelAddressMap["MA@BACK"] = "0";
    std::vector<uint32_t> code = Assemble({"NOP", "JMP MA@L", "JMP MA@L (ABS)", "LDC MA@L", "JMP MA@BACK",
                                           "CALL @CALL@LIB@F_HIGH_", "ALTWAIT MA@L", "JMP 10"});
    const auto& records = g_AsmState_mibo.JumpRecords;
    ASSERT_EQ(records.size(), 6u);
    const int relative[] = {1, 0, 0, 1, 1, 1};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(records[i]->isRelative, relative[i]) << i;
    EXPECT_EQ(records[0]->m_Position, 1);
    g_AsmState_mibo.LabelAddressMap["MA@L"] = "20";
    g_AsmState_mibo.LabelAddressMap["@CALL@LIB@F_HIGH_"] = "16";
    // A relative operand is the label's address minus the jump's position: 20 - 1 is 0x13 for the
    // first JMP, 0 - 4 is FFFC for the one back, 16 - 5 is 0xB for the CALL.
    ResolveJumps_mibo(code);
    EXPECT_TRUE(records.empty());
    // An absolute label operand is the label's address, later or not.
    EXPECT_EQ(code, (std::vector<uint32_t>{0x00000000, 0x50100013, 0x40100014, 0xA0930014, 0x5010FFFC,
                                           0x5110000B, 0x6410000E, 0x50100010}));
}

TEST_F(LineTest, ResolutionFailsOnMissingLabelsAndWideValues) {
    // One JMP at `position` to MA@L at `label` (none: not placed).
    struct Case {
        int position;
        const char* label;
        int error;
        uint32_t word;
    };
    // The distance is label minus position and may run from -32767 to 32767 here: 0 - 32767 gives
    // 0x8001, while -32768 is already refused with error 1. An unplaced label gives error 44.
    const Case cases[] = {
        {0, "", 44, 0},     {0, "32768", 1, 0},      {0, "32767", 0, 0x50107FFF}, {32767, "0", 0, 0x50108001},
        {32768, "0", 1, 0}, {5, "5", 0, 0x50100000},
    };
    for (const Case& c : cases) {
        ResetCompilerState_mibo();
        RegisterMnemonics_mibo(0);
        Labels({"MA@L"});
        std::vector<uint32_t> code = Assemble({"JMP MA@L"});
        ASSERT_EQ(g_AsmState_mibo.JumpRecords.size(), 1u);
        // Moves the jump by hand instead of assembling thousands of lines; the record's position
        // and the copied word have to agree, as the patch goes to that position.
        g_AsmState_mibo.JumpRecords[0]->m_Position = c.position;
        code.resize(static_cast<size_t>(c.position) + 1, 0);
        code[static_cast<size_t>(c.position)] = code[0];
        g_AsmState_mibo.LabelAddressMap["MA@L"] = c.label;
        EXPECT_EQ(ErrorOf_mibo([&] { ResolveJumps_mibo(code); }), c.error) << c.position << " " << c.label;
        if (c.error == 0) {
            EXPECT_EQ(code[static_cast<size_t>(c.position)], c.word) << c.position;
        }
    }
    // The last case resolved without error, which emptied the jump records.
    std::vector<uint32_t> none;
    EXPECT_EQ(ResolveJumps_mibo(none), 1); // an empty list
}

TEST_F(LineTest, AJumpAtTheLimitWaitsForTheJumpsInsideIt) {
    // The outer jump's bound counts the inner one's possible wide word until
    // the inner one is decided short; then 32767 fits.
    Labels({"MA@L", "MA@M"});
    // Positions 0, 1 and 2. The distances are 32767 - 0, the largest allowed, and 3 - 1 = 2; LDC
    // takes the address 3 itself.
    std::vector<uint32_t> code = Assemble({"JMP MA@L", "JMP MA@M", "LDC MA@M"});
    g_AsmState_mibo.LabelAddressMap["MA@L"] = "32767";
    g_AsmState_mibo.LabelAddressMap["MA@M"] = "3";
    ASSERT_EQ(ResolveJumps_mibo(code), 1);
    EXPECT_EQ(code, (std::vector<uint32_t>{0x50107FFF, 0x50100002, 0xA0930003}));
    EXPECT_TRUE(g_AsmState_mibo.JumpRecords.empty());
}
