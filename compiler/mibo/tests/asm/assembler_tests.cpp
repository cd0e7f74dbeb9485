#include "mibo/tests/asm/asm_fixture.h"

#include "mibo/asm/assembler.h"

class AssemblerTest : public AsmFixture_mibo {
protected:
    AsmResult_mibo Run(std::vector<std::string> lines, std::function<int(int)> dataCount = {}) {
        AsmInput_mibo input;
        input.asmLines = std::move(lines);
        input.dataElementCount = std::move(dataCount);
        return AssembleProgram_mibo(input);
    }
    const std::string& Export(const char* key) { return g_AsmState_mibo.SymbolExportMap[key]; }
};

TEST_F(AssemblerTest, SplitsStatementsLikeTheGenerator) {
    std::vector<std::string> pieces;
    SplitAssemblyLines_mibo("ldc 1\nadd 2;;sub 3\n", false, pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"LDC 1\n", "ADD 2;;\n", "SUB 3\n"}));
    pieces.clear();
    SplitAssemblyLines_mibo("ldc 1\nadd 2;;sub 3\n", true, pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"LDC 1", "ADD 2;;", "SUB 3"}));
    pieces.clear();
    SplitAssemblyLines_mibo("  ma1:  ", true, pieces);
    SplitAssemblyLines_mibo("no colon", true, pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"MA1:"}));
    EXPECT_TRUE(IsDeclaration_mibo("@IGT@2@DATA[4]"));
    EXPECT_FALSE(IsDeclaration_mibo("@IGX@2@X"));
}

// An element of one statement and its line feed: upper case, leading white
// space cut only behind a blank, trailing blanks kept; other bytes stay.
TEST_F(AssemblerTest, SplitsOneStatementElements) {
    const std::pair<const char*, const char*> cases[] = {
        {"  ldc 1  \n", "LDC 1  "},
        {"\tadd 2\n", "\tADD 2"},
        {" \tsub 3\n", "SUB 3"},
        {"   \n", nullptr},
        {"\n", nullptr},
        {"@iln@2@x\n", "@ILN@2@X"},
        {"ma1:\n", "MA1:"},
        {"ldc \xe4z\n", "LDC \xe4Z"},
    };
    for (const auto& [element, statement] : cases)
        for (bool finalForm : {false, true}) {
            std::vector<std::string> pieces;
            SplitAssemblyLines_mibo(element, finalForm, pieces);
            std::vector<std::string> expected;
            if (statement) expected.push_back(std::string(statement) + (finalForm ? "" : "\n"));
            EXPECT_EQ(pieces, expected) << element;
        }
}

TEST_F(AssemblerTest, LaysOutDeclarations) {
    AsmResult_mibo r = Run({"@ILN@C@K\n", "@ILA@C@T[3]\n", "@ILN@2@X\n", "@ILA@2@BUF[4]\n", "@DLN@2@D\n",
                            "@ILA@E@EXT[9]\n", "@IGD@2@DATA[1]\n", "@IGD@E@DATA[2]\n", "NOP\n"},
                           [](int n) { return n == 1   ? 5
                                              : n == 2 ? 3
                                                       : -1; });
    // Constant table from 180: K, then T's 4 words; the locals after it.
    EXPECT_EQ(Export("@ILN@C@K"), "0b4");
    EXPECT_EQ(Export("@ILA@C@T"), "0b5");
    EXPECT_EQ(Export("@ILN@2@X"), "0b9");
    EXPECT_EQ(Export("@ILA@2@BUF"), "0b9");
    EXPECT_EQ(Export("@DLN@2@D"), "0bf");
    // The external data start at 0, so the first array is at -1.
    EXPECT_EQ(Export("@ILA@E@EXT"), "0ffffffff");
    // A table DATA array: descriptor, then its data.
    EXPECT_EQ(g_AsmState_mibo.DataPlacements[1].descriptorPosition, 0xc1);
    EXPECT_EQ(Export("@IGD@2@DATA[1]"), "0c4");
    EXPECT_EQ(g_AsmState_mibo.DataPlacements[2].descriptorPosition, 0xcb);
    EXPECT_EQ(Export("@IGD@E@DATA[2]"), "09");
    EXPECT_EQ(r.tablePointer, 0xcf);
    EXPECT_EQ(r.externalPointer, 10 + 4);
    EXPECT_EQ(r.code, (std::vector<uint32_t>{0}));
    // Two pieces without a separator are a malformed element.
    EXPECT_EQ(ErrorOf_mibo([&] { Run({"@ILN@2@Y\n@ILN@2@Z\n"}); }), 1);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"NOP"}));
}

// Sizes are counted in 64 bits: a memory past the co-processor's addresses
// is error 52, never a wrapped count.
TEST_F(AssemblerTest, MemoryThatDoesNotFitIsError52) {
    const struct {
        std::vector<std::string> lines;
        int error;
    } rows[] = {
        {{"@ILA@E@X[2147483647]\n"}, 52},
        {{"@FLA@E@X[1073741824]\n"}, 52},
        {{"@ILA@2@X[2147483647]\n"}, 52},
        {{"@ILA@E@X[99999999999999999]\n"}, 52},
        {{"@IGD@E@DATA[1]\n"}, 52},
        {{"@ILA@E@X[2147483646]\n"}, 0},
        {{"@ILA@E@X[1073741823]\n", "@ILA@E@Y[1073741823]\n"}, 52},
    };
    for (const auto& r : rows) {
        std::vector<std::string> lines = r.lines;
        lines.push_back("NOP\n");
        EXPECT_EQ(ErrorOf_mibo([&] { Run(lines, [](int) { return INT32_MAX; }); }), r.error) << r.lines[0];
    }
    EXPECT_EQ(Run({"@ILA@E@X[2147483646]\n", "NOP\n"}).externalPointer, INT32_MAX);
}

// The statements take the places of the elements read; an element of
// several statements pushes the rest behind them, in order.
TEST_F(AssemblerTest, StatementsKeepTheirOrderWhereAnElementHoldsSeveral) {
    const std::vector<std::string> expected = {
        "LDC 1", "ADD 2;;", "SUB 3", "MA1:", "NOP", "LDC 4", "ADD 5;;", "SUB 6"};
    for (bool split : {false, true}) {
        ResetCompilerState_mibo();
        RegisterMnemonics_mibo(0);
        AsmInput_mibo input;
        input.asmLines = {"@ILN@2@X\n", "ldc 1\nadd 2;;sub 3\n", "ma1:\n", "nop\n", "ldc 4\nadd 5;;sub 6\n"};
        if (split) input.asmLines = SplitAssemblyText_mibo(input.asmLines);
        input.linesSplit = split;
        const AsmResult_mibo r = AssembleProgram_mibo(input);
        EXPECT_EQ(r.lines, expected) << split;
        EXPECT_EQ(r.code.size(), 7u) << split;
    }
    // Split already, one element still holds two statements.
    ResetCompilerState_mibo();
    RegisterMnemonics_mibo(0);
    AsmInput_mibo input;
    input.asmLines = {"NOP\n", "LDC 1\nADD 2;;SUB 3\n", "NOP\n"};
    input.linesSplit = true;
    EXPECT_EQ(AssembleProgram_mibo(input).lines,
              (std::vector<std::string>{"NOP", "LDC 1", "ADD 2;;", "SUB 3", "NOP"}));
}

// The text is walked once, yet its faults come as the steps one after
// another would raise them: the split's, then the constants', then in text
// order the placements' and the statement splits'.
TEST_F(AssemblerTest, FaultsComeInTheOrderOfTheSteps) {
    const std::string tooManyConstants = "@ILA@C@X[2147483647]\n";
    const std::string unknownData = "@IGD@2@DATA[1]\n";         // error 1 where it is placed
    const std::string tooMuchMemory = "@ILA@E@X[2147483647]\n"; // error 52 where it is placed
    const std::string twoPieces = "@ILN@2@Y\n@ILN@2@Z\n";       // error 1 where it is split
    const struct {
        std::vector<std::string> lines;
        bool split;
        int error;
    } rows[] = {
        {{unknownData, tooManyConstants}, false, 52}, {{tooMuchMemory, tooManyConstants}, true, 52},
        {{unknownData, tooMuchMemory}, false, 1},     {{tooMuchMemory, unknownData}, false, 52},
        {{tooManyConstants, twoPieces}, false, 1},    {{twoPieces, tooManyConstants}, true, 52},
        {{tooMuchMemory, twoPieces}, true, 52},       {{twoPieces, tooMuchMemory}, true, 1},
    };
    for (const auto& r : rows) {
        ResetCompilerState_mibo();
        RegisterMnemonics_mibo(0);
        AsmInput_mibo input;
        input.asmLines = r.lines;
        input.asmLines.push_back("NOP\n");
        input.linesSplit = r.split;
        input.dataElementCount = [](int) { return -1; };
        EXPECT_EQ(ErrorOf_mibo([&] { AssembleProgram_mibo(input); }), r.error) << r.lines[0] << r.lines[1];
    }
}

TEST_F(AssemblerTest, LaysOutTwoDimensionalData) {
    Run({"@IGT@2@DATA[1]\n", "LDC @IGT@2@DATA[1] + 1\n"}, [](int) { return 7; });
    EXPECT_EQ(g_AsmState_mibo.DataPlacements[1].descriptorPosition, 180);
    EXPECT_EQ(Export("@IGT@2@DATA[1]"), "0b7");
}

TEST_F(AssemblerTest, FillsTheConstantTable) {
    AsmResult_mibo r = Run({"@ILA@C@CALL1[3]\n", "CONST_TABELLE(@ILA@C@CALL1[2],MA_1_CASE - MA_1_START)\n",
                            "CONST_TABELLE(@ILA@C@CALL1[0],-7)\n", "ma_1_start:\n", "nop\n", "nop\n",
                            "ma_1_case:\n", "nop\n"},
                           {});
    EXPECT_EQ(g_AsmState_mibo.ConstTableWords, (std::vector<int32_t>{-7, 0, 2, 0}));
    EXPECT_EQ(r.lines.size(), 5u);
    // A malformed line reaches the encoder, where its key is unknown.
    ResetCompilerState_mibo();
    RegisterMnemonics_mibo(0);
    try {
        Run({"@ILA@C@CALL1[3]\n", "CONST_TABELLE(broken\n"});
        FAIL();
    } catch (const CCompilerexception& e) {
        EXPECT_EQ(e.m_ErrorNumber, 1);
        EXPECT_EQ(e.m_LineText, "CONST_TABELLE(BROKEN");
    }
}

TEST_F(AssemblerTest, ErrorsNameTheAsmLine) {
    try {
        Run({"ma1:\n", "nop\n", "ma1:\n"});
        FAIL();
    } catch (const CCompilerexception& e) {
        EXPECT_EQ(e.m_ErrorNumber, 117);
        EXPECT_EQ(e.m_FileName, "Asm");
        EXPECT_EQ(e.m_LineText, "MA1:");
    }
    ResetCompilerState_mibo();
    RegisterMnemonics_mibo(0);
    EXPECT_EQ(ErrorOf_mibo([&] { Run({"jmp ma_typo\n", "ma_1:\n"}); }), 1);
    ResetCompilerState_mibo();
    RegisterMnemonics_mibo(0);
    EXPECT_EQ(ErrorOf_mibo([&] { Run({"jmp ma_typo (ABS)\n"}); }), 118);
}

TEST_F(AssemblerTest, AssemblesAProgram) {
    AsmResult_mibo r = Run({"@ILN@2@X\n", "ma1:\n", "ldc 12345\n", "sti @ILN@2@X\n", "jmp ma1\n"});
    EXPECT_EQ(r.code, (std::vector<uint32_t>{0x00000001, 0xA0932345, 0x811500B4, 0x5010FFFD}));
}

// A line met again is assembled as it was the first time, and a jump's
// distance is still worked out where it stands.
TEST_F(AssemblerTest, RepeatedLinesAssembleAlike) {
    const AsmResult_mibo once = Run({"@ILN@2@X\n", "@ILN@2@Y\n", "ldi @ILN@2@X\n", "sti @ILN@2@Y\n"});
    ResetCompilerState_mibo();
    RegisterMnemonics_mibo(0);
    const AsmResult_mibo r =
        Run({"@ILN@2@X\n", "@ILN@2@Y\n", "ma1:\n", "ldi @ILN@2@X\n", "sti @ILN@2@Y\n", "ldi @ILN@2@X\n",
             "sti @ILN@2@Y\n", "ldi @ILN@2@Y\n", "jmp ma1\n", "jmp ma1\n"});
    ASSERT_EQ(once.code.size(), 2u);
    ASSERT_EQ(r.code.size(), 7u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(r.code[i], once.code[i]) << i;
        EXPECT_EQ(r.code[i + 2], once.code[i]) << i;
    }
    // The same key with another cell: another address.
    EXPECT_NE(r.code[4], r.code[0]);
    // The later jump is one word further from its label.
    EXPECT_EQ(r.code[6], r.code[5] - 1);
}
