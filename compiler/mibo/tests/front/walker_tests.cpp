// The statement walk: dispatch, one-line IFs, priority blocks, the error
// limit, and the checks and rewriting of inline assembly.
#include "mibo/tests/front/mibo_front_fixture.h"

namespace {

// Records what the statement map dispatches to.
class RecordingStatement : public Ctocken_mibo {
public:
    // The keyword "X" only satisfies the base class; dispatch goes by the key given to Own. The
    // list is held by reference and has to outlive the statement.
    RecordingStatement(std::vector<std::string>& seen, int failWith = 0)
        : Ctocken_mibo("X", 0x9001, 0), m_seen(seen), m_failWith(failWith) {}
    void Generate(std::string line) override {
        // Recorded before the error is raised, so a failing statement still shows that it was
        // reached.
        m_seen.push_back(line);
        if (m_failWith) RaiseCompileError(m_failWith);
    }

private:
    std::vector<std::string>& m_seen;
    int m_failWith;
};

class MiboWalker : public MiboFront {
protected:
    // Puts a recording statement into the global map under `keyword`; assignments are looked up
    // under "=". With `failWith` set, each call raises that error.
    void Own(const std::string& keyword, int failWith = 0) {
        g_StatementMap_mibo.Own(keyword, std::make_unique<RecordingStatement>(seen, failWith));
    }
    // Walks `lines` (numbered from 10); the error that left the walk, else 0.
    int Walk(std::vector<std::string> lines) {
        // Kept in members and not in locals because the walk may change the three lists, and tests
        // look at them afterwards. They are parallel and must have the same length.
        texts = std::move(lines);
        numbers.assign(texts.size(), 0);
        files.assign(texts.size(), 0);
        for (size_t i = 0; i < texts.size(); ++i)
            numbers[i] = static_cast<int32_t>(10 + i);
        try {
            // Faults the walk reports and survives do not come out here, so a result of 0 can go
            // with entries in `frame.errors`.
            CompileStatementLines_mibo(context, texts, numbers, files);
        } catch (const CCompilerexception& e) {
            errorLine = e.m_LineNumber;
            return e.m_ErrorNumber;
        }
        return 0;
    }
    std::vector<std::string> seen, texts;
    std::vector<int32_t> numbers, files;
    int errorLine = 0;
};

TEST_F(MiboWalker, InlineAssemblyLines) {
    // COUNT is the one declared variable: it is replaced by its internal name, while UNKNOWN gives
    // error 5. Names starting with MA_ pass through without a declaration.
    g_VariableMap_mibo["COUNT"] = "@ILN@2_1_COUNT";
    struct Case {
        const char* line;
        const char* emitted; // nullptr: the error
        int error;
    };
    // Numbers come out in hexadecimal with a leading 0. A decimal value must fit 16 signed bits,
    // so 40000 fails with error 6, yet the same value written as 9C40H is accepted. An operand
    // where none is taken gives 114, a missing one 115.
    const Case cases[] = {
        {"STREG ALTWAIT_TIMER_DELAY", "STREG 12A", 0},
        {"streg indexe1_limit_high", "STREG 0C", 0},
        {"STREG STACK_REG (NOP)", "STREG 200(NOP)", 0},
        {"LDREG ALTWAIT_TIMER_TIME", "LDREG 121", 0},
        {"LDREG ALTWAIT_COMM_VALUE", "LDREG 11F", 0},
        {"JMP MA_LOOP (ABS)", "JMP MA_LOOP (ABS)", 0},
        {"LOOP MA_LOOP", "LOOP MA_LOOP", 0},
        {"LOOP 5", "LOOP 06", 0},
        {"LDC 5", "LDC 05", 0},
        {"LDC -5", "LDC -05", 0},
        {"LDC 32767", "LDC 07fff", 0},
        {"LDC 40000", nullptr, 6},
        {"LDC 9C40H", "LDC 09c40", 0},
        {"LDC COUNT", "LDC @ILN@2_1_COUNT", 0},
        {"LDC COUNT+1", "LDC @ILN@2_1_COUNT+01", 0},
        {"LDC UNKNOWN", nullptr, 5},
        {"LDC MA_TABLE", "LDC MA_TABLE", 0},
        {"MA_X1:", "MA_X1:", 0},
        {"X1:", nullptr, 8},
        {"", nullptr, 8},
        {"FROB 1", nullptr, 8},
        {"NOP (DUP)(DUP)", nullptr, 8},
        {"NOP (CRIT)(CRIT)", "NOP (CRIT)(CRIT)", 0},
        {"NOP (FAST)", nullptr, 119},
        {"NOP (DUP) X", nullptr, 8},
        {"LDC 5 (HIGH)", nullptr, 115},
        {"LDC", nullptr, 115},
        {"NOP 5", nullptr, 114},
        // The constant columns of the co-processor's mnemonic table.
        {"PROD 5", nullptr, 114},
        {"LDI1 5", nullptr, 114},
        {"STI", "STI", 0},
        {"STREG", nullptr, 115},
        {"JE 5", "JE 05", 0},
        {"JE", nullptr, 115},
        {"LDI 1 (HIGH)", "LDI 01(HIGH)", 0},
        {"ADD (REL)", nullptr, 8},
        {"CALL MA_F (REL)", "CALL MA_F (REL)", 0},
        {"ALTWAIT", "ALTWAIT", 0},
    };
    for (const Case& c : cases) {
        std::string out;
        const int error = ErrorOf([&] { out = RewriteInlineAsmLine_mibo(c.line); });
        EXPECT_EQ(error < 0 ? 0 : error, c.error) << c.line;
        if (c.emitted) {
            EXPECT_EQ(out, c.emitted) << c.line;
        }
    }
}

TEST_F(MiboWalker, OperandTerms) {
    struct Case {
        const char* operand;
        int loop;
        const char* out;
        int error;
    };
    // With `loop` set, one is added to the last term only: `1+2` becomes `01+03`, and `MA_A-2`
    // becomes `MA_A-01` because -2 + 1 is -1. The hexadecimal value with all 32 bits set wraps to
    // 0. Decimal terms run from -32768 to 32767, and the neighbours on both sides give error 6.
    const Case cases[] = {
        {"", 0, "", 0},         {"5", 1, "06", 0},          {"MA_A-2", 1, "MA_A-01", 0},
        {"1+2", 1, "01+03", 0}, {"32768", 0, "", 6},        {"-32768", 0, "-08000", 0},
        {"-32769", 0, "", 6},   {"0FFFFFFFFH", 1, "00", 0},
    };
    for (const Case& c : cases) {
        std::string out;
        const int error = ErrorOf([&] { out = RewriteInlineAsmOperand_mibo(c.operand, c.loop, 0); });
        EXPECT_EQ(error < 0 ? 0 : error, c.error) << c.operand;
        if (!c.error) {
            EXPECT_EQ(out, c.out) << c.operand;
        }
    }
}

TEST_F(MiboWalker, DispatchByKeyword) {
    Own("=");
    Own("GOTO");
    Own("SLEEP");
    Own("IF");
    Own("ENDIF");
    EXPECT_EQ(Walk({"A = 1", "GOTO L", "SLEEP(10)", "FOR I = 1 TO 2", "UNTIL (A=1)", "LOOP 5", "",
                    "TRACE_MODE_POINT"}),
              0);
    // TRACE_MODE_POINT is in neither list: it is passed over without a statement and without a
    // report.
    EXPECT_EQ(seen, (std::vector<std::string>{"A = 1", "GOTO L", "SLEEP(10)"}));
    // FOR, UNTIL, LOOP and the empty line have no generator here: syntax errors at their lines.
    EXPECT_EQ(Reported(), (std::vector<int>{8, 8, 8, 8}));
    ASSERT_EQ(frame.errors.size(), 4u);
    // The third report belongs to `LOOP 5`, the sixth line, and numbering starts at 10.
    EXPECT_EQ(frame.errors[2].lineNumber, 15);
}

TEST_F(MiboWalker, OneLineIfs) {
    Own("=");
    Own("IF");
    Own("ENDIF");
    EXPECT_EQ(
        Walk({"IF (A=1) THEN B=2", "IF (ATHENS=1) THEN C=3", "IF (X=1) THEN IF (Y=2) THEN Z=3", "IF (Q=1)"}),
        0);
    // A one-line IF is handed on as three statements, and a nested one closes with an ENDIF for
    // each IF. The THEN inside ATHENS does not split the line. An IF without THEN goes on whole
    // and is counted.
    EXPECT_EQ(seen, (std::vector<std::string>{"IF (A=1) THEN", "B=2", "ENDIF", "IF (ATHENS=1) THEN", "C=3",
                                              "ENDIF", "IF (X=1) THEN", "IF (Y=2) THEN", "Z=3", "ENDIF",
                                              "ENDIF", "IF (Q=1)"}));
    EXPECT_EQ(g_IfWithoutThen_mibo, 1);
    // Whatever the splitting does to the texts, the line numbers have to keep step with them.
    EXPECT_EQ(numbers.size(), 0u + texts.size());
}

TEST_F(MiboWalker, PriorityBlocks) {
    Own("=");
    // SetUp chose the high priority process; 0 selects the low blocks. The unknown mnemonic FROB
    // stands in the block left out, so it must cause no report either. Lines after @TESTPRI_END
    // belong to both.
    g_HighPriorityProcess = 0;
    EXPECT_EQ(Walk({"@TESTPRI_HIGH", "A = 1", "@asm@FROB", "@TESTPRI_LOW", "B = 2", "@TESTPRI_END", "C = 3"}),
              0);
    EXPECT_EQ(seen, (std::vector<std::string>{"B = 2", "C = 3"}));
    seen.clear();
    g_HighPriorityProcess = 1;
    EXPECT_EQ(Walk({"@TESTPRI_HIGH", "A = 1", "@TESTPRI_LOW", "B = 2", "@TESTPRI_END", "C = 3"}), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"A = 1", "C = 3"}));
    EXPECT_TRUE(Reported().empty());
}

TEST_F(MiboWalker, AFaultIsReportedAndTheWalkGoesOn) {
    Own("=", 45);
    Own("NOP");
    // The prefix @asm@ sends a line to the assembly rewriting instead of the statement map. A
    // fault costs only its own line: 40000 is reported and emits nothing, and the next line is
    // still compiled.
    EXPECT_EQ(Walk({"A = 1", "NOP", "@asm@LDC 40000", "@asm@LDC 7"}), 0);
    EXPECT_EQ(Reported(), (std::vector<int>{45, 6}));
    // Instructions wait in the stack until they are flushed, so `code` can be compared only after
    // this.
    g_InstructionStack->FlushInstructions();
    EXPECT_EQ(code, (std::vector<std::string>{"LDC 07"}));
}

TEST_F(MiboWalker, AfterAReportTheSkipFlagFollowsTheConstantIfs) {
    Own("=", 45);
    // The flag is worked out again from the stack after a report. With -2 on top it stays 1; with
    // -3 alone it falls to 0, although it was still 1 when the second walk began.
    g_IfConstantStack_mibo = {-3, -2};
    g_SkipCodeGeneration_mibo = 1;
    EXPECT_EQ(Walk({"A = 1"}), 0);
    EXPECT_EQ(g_SkipCodeGeneration_mibo, 1);
    g_IfConstantStack_mibo = {-3};
    EXPECT_EQ(Walk({"A = 1"}), 0);
    EXPECT_EQ(g_SkipCodeGeneration_mibo, 0);
}

TEST_F(MiboWalker, TheHundredthReportEndsTheWalk) {
    Own("=", 45);
    std::vector<std::string> lines(150, "A = 1");
    EXPECT_EQ(Walk(lines), 45);
    EXPECT_EQ(errorLine, 10 + 99);
    EXPECT_EQ(frame.errors.size(), 100u);
    EXPECT_TRUE(texts.empty());
    EXPECT_TRUE(numbers.empty());
    EXPECT_TRUE(files.empty());
    // The frame counts by the size of this list, so clearing it starts the count again.
    frame.errors.clear();
    // Unknown keywords count the same way.
    EXPECT_EQ(Walk(std::vector<std::string>(120, "LOOP 5")), 8);
    EXPECT_EQ(errorLine, 10 + 99);
}

} // namespace
