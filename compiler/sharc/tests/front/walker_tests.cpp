// The statement-line walker with small stand-in generators: dispatch, the
// single-line IF, the block buffers, error reporting and the trace code.
#include "compiler_state.h"
#include "sharc/expr/expr_state.h"
#include "sharc/front/front.h"

#include "compile_error.h"
#include "ide_globals.h"
#include "main_frame.h"
#include "sharc/expr/register_pool.h"
#include "sharc/stmt/ctocken.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Lines = std::vector<std::string>;

// Records what it is given and answers with its function's text.
class FakeStatement : public Ctocken_adsp {
public:
    // The log is borrowed and has to outlive the statement. An empty function is allowed and
    // selects the echo answer in Generate.
    FakeStatement(std::vector<std::string>* log, std::string keyword,
                  std::function<std::string(const std::string&)> fn)
        : Ctocken_adsp(21062, std::move(keyword), 0), m_log(log), m_fn(std::move(fn)) {}
    // Logs before it calls the function, so a call that throws still leaves its entry. Without a
    // function the answer is the line plus ";\n", which lets a test read from the output which
    // lines were generated and in what order.
    std::string Generate(std::string line) override {
        m_log->push_back(m_Keyword + "|" + line);
        return m_fn ? m_fn(line) : line + ";\n";
    }

private:
    std::vector<std::string>* m_log;
    std::function<std::string(const std::string&)> m_fn;
};

class WalkerTest : public ::testing::Test {
protected:
    // Replaces the real generators by fakes in the same global registry the walker looks in. ENDIF
    // and JUMP_IF_FALSE are first added as plain echoes and then added again with a function; the
    // later entry for a key replaces the earlier one.
    void SetUp() override {
        g_FrontState_adsp = FrontState_adsp{};
        g_Program_adsp = ProgramState_adsp{};
        ResetRegisterPool_adsp();
        MainFrame().BeginBuild();
        g_SourceFileNames = {"MAIN.BAS", "LIB.INC"};
        g_HighPriorityProcess = 1;
        for (const char* k :
             {"=", "ENDIF", "FOR", "NEXT", "UNTIL", "DO", "INC", "JUMP_IF_FALSE", "ENDSELECT"})
            Add(k);
        // An IF that opens a block buffer, as the IF generator does.
        Add("IF", [](const std::string& line) {
            // Buffers are numbered by the last index used, not by the open one, so a closed
            // block's buffer is not reused. From -1 the first IF gets index 0, the list grows to
            // size 1 and the buffer starts with "MALABEL0: ;\n".
            const int index = g_LastBlockIndex + 1;
            g_LastBlockIndex = index;
            g_BlockLabelLists.resize(static_cast<size_t>(index) + 1);
            g_BlockLabelLists[static_cast<size_t>(index)] = std::make_unique<std::vector<std::string>>(
                Lines{"MALABEL" + std::to_string(index) + ": ;\n"});
            g_CurrentBlockIndex = index;
            g_InsideBranchBlock = 1;
            // The block is already open when this text is returned, yet the walker has to write it
            // to the enclosing output and not into the new buffer. The single-line IF test checks
            // this.
            return "COND(" + line + ");\n";
        });
        // ENDIF closes the innermost block.
        Add("ENDIF", [](const std::string&) {
            // Goes straight back to "no block" instead of to a parent, so these fakes model one
            // open level. g_LastBlockIndex stays as it is, which gives the next IF a fresh buffer.
            g_InsideBranchBlock = 0;
            g_CurrentBlockIndex = -1;
            return std::string("ENDIF;\n");
        });
        Add("JUMP_IF_FALSE", [](const std::string&) {
            // Yields no code; its whole effect is the flag that the following line sees.
            g_JumpIfFalseFlag = 1;
            return std::string();
        });
    }
    void TearDown() override {
        // The fakes in the global registry point into this fixture's log, so they have to go
        // before the fixture does.
        ReleaseKeywordRegistries_adsp();
        g_SourceFileNames.clear();
        g_HighPriorityProcess = 0;
    }
    void Add(const std::string& key, std::function<std::string(const std::string&)> fn = {}) {
        g_StatementMap.Own(key, std::make_unique<FakeStatement>(&log, key, std::move(fn)));
    }
    // A new section: no block buffers, empty output.
    void NewSection() {
        // Resets both block indexes to -1 so that labels count from MALABEL0 again. Numbers and
        // files are emptied too, since the walker changes them along with the lines; lines and log
        // are left to the caller.
        g_BlockLabelLists.clear();
        g_CurrentBlockIndex = g_LastBlockIndex = -1;
        g_InsideBranchBlock = 0;
        output.clear();
        numbers.clear();
        files.clear();
    }
    void Walk(int trace = 0) {
        // The walker needs three parallel lists of equal length. Numbers a test has set are kept
        // and zeros become the one-based position: two lines with numbers {7} give {7, 2}. Missing
        // file indexes become 0, which is MAIN.BAS.
        numbers.resize(lines.size());
        for (size_t k = 0; k < numbers.size(); ++k)
            if (!numbers[k]) numbers[k] = static_cast<int32_t>(k + 1);
        files.resize(lines.size(), 0);
        CompileStatementLines_adsp(lines, numbers, files, output, trace);
    }

    // Input and result at once: the walker splits lines in place, and numbers and files must grow
    // with it.
    Lines lines;
    LineNumbers_adsp numbers;
    LineNumbers_adsp files;
    Lines output;
    Lines log;
};

TEST_F(WalkerTest, DispatchesByFirstWordOrAssignment) {
    struct Case {
        const char* line;
        const char* expected;
    };
    // FOR and UNTIL hold an "=" but still go by their first word; the assignment generator gets
    // the line when no keyword leads it. A keyword ends at "(" as well as at a blank, and the line
    // is handed over unchanged.
    const Case cases[] = {
        {"X = 1", "=|X = 1"},
        {"FOR I = 1 TO 10", "FOR|FOR I = 1 TO 10"},
        {"UNTIL A = 1", "UNTIL|UNTIL A = 1"},
        {"INC(X)", "INC|INC(X)"},
        {"INC (X)", "INC|INC (X)"},
        {"NEXT I", "NEXT|NEXT I"},
    };
    for (const Case& c : cases) {
        lines = {c.line};
        log.clear();
        output.clear();
        Walk();
        ASSERT_EQ(log.size(), 1u) << c.line;
        EXPECT_EQ(log[0], c.expected);
        EXPECT_EQ(output, Lines{std::string(c.line) + ";\n"});
    }
}

TEST_F(WalkerTest, SingleLineIfBecomesHeadStatementAndEndif) {
    lines = {"IF A = 1 THEN B = 2", "X = 3"};
    numbers = {7, 8};
    Walk();
    EXPECT_EQ(lines, (Lines{"IF A = 1 THEN", "B = 2", "ENDIF", "X = 3"}));
    // The three lines made from one source line all keep its number 7, so a later error or trace
    // record still names the right place.
    EXPECT_EQ(numbers, (LineNumbers_adsp{7, 7, 7, 8}));
    EXPECT_EQ(log, (Lines{"IF|IF A = 1 THEN", "=|B = 2", "ENDIF|ENDIF", "=|X = 3"}));
    // The IF's code encloses the block; the statements inside go into it.
    EXPECT_EQ(output, (Lines{"COND(IF A = 1 THEN);\n", "X = 3;\n"}));
    ASSERT_EQ(g_BlockLabelLists.size(), 1u);
    EXPECT_EQ(*g_BlockLabelLists[0], (Lines{"MALABEL0: ;\n", "B = 2;\n", "ENDIF;\n"}));
}

TEST_F(WalkerTest, TracedSingleLineIfKeepsTracePoints) {
    lines = {"IF A = 1 THEN B = 2", "TRACE_MODE_POINT"};
    Walk(1);
    // One trace point behind the source line becomes one behind the head and one behind the inner
    // statement, and the original stays behind ENDIF. Two input lines thus end up as six.
    EXPECT_EQ(lines, (Lines{"IF A = 1 THEN", "TRACE_MODE_POINT", "B = 2", "TRACE_MODE_POINT", "ENDIF",
                            "TRACE_MODE_POINT"}));
}

TEST_F(WalkerTest, ThenMustBeAWordOfItsOwn) {
    struct Case {
        const char* line;
        int withoutThen;
        size_t lineCount;
    };
    const Case cases[] = {
        {"IF A = 1 THEN", 0, 1},
        {"IF A = 1", 1, 1},
        {"IF ATHENS = 1", 1, 1},            // THEN inside a name is no THEN
        {"IF ATHENS = 1 THEN X = 1", 0, 3}, // split at the real THEN
    };
    for (const Case& c : cases) {
        lines = {c.line};
        // A split grows these lists together with lines, so they are emptied to let Walk number
        // the next case afresh.
        numbers.clear();
        files.clear();
        Walk();
        EXPECT_EQ(g_IfWithoutThen, c.withoutThen) << c.line;
        EXPECT_EQ(lines.size(), c.lineCount) << c.line;
        // Thirteen characters are exactly "IF A = 1 THEN" and also "IF ATHENS = 1", so a head cut
        // at the THEN inside ATHENS would show up here.
        EXPECT_EQ(lines[0].substr(0, 13), std::string(c.line).substr(0, 13));
    }
}

TEST_F(WalkerTest, ManySingleLineIfsStayInOrder) {
    for (int k = 0; k < 2000; ++k)
        lines.push_back("IF A = " + std::to_string(k) + " THEN B = " + std::to_string(k));
    Walk();
    ASSERT_EQ(lines.size(), 6000u);
    // Each source line k becomes three lines starting at 3 * k. For k = 999 these are 2997 to
    // 2999, and the middle one keeps source number k + 1 = 1000.
    EXPECT_EQ(lines[2997], "IF A = 999 THEN");
    EXPECT_EQ(lines[2998], "B = 999");
    EXPECT_EQ(lines[2999], "ENDIF");
    EXPECT_EQ(numbers.size(), 6000u);
    EXPECT_EQ(numbers[2998], 1000);
}

TEST_F(WalkerTest, UnknownFirstWordIsReportedAndTheWalkGoesOn) {
    g_ExprState_adsp.languageEnglish = 1;
    lines = {"MYSUB(1, 2)", "X = 1"};
    // Puts the faulty line into the second source file, so the message has to look its name up by
    // this index and not take the main file.
    files = {1, 0};
    Walk();
    ASSERT_EQ(MainFrame().ErrorCount(), 1);
    const BuildMessage& m = MainFrame().Messages()[0];
    EXPECT_EQ(m.text, "Could not find a SUB with the specified name.");
    EXPECT_EQ(m.lineText, "MYSUB(1, 2)");
    EXPECT_EQ(m.fileName, "LIB.INC");
    EXPECT_EQ(m.lineNumber, 1);
    EXPECT_EQ(output, Lines{"X = 1;\n"});

    g_ExprState_adsp.languageEnglish = 0;
    lines = {"MYSUB"};
    Walk();
    EXPECT_EQ(MainFrame().Messages().back().text,
              "Es konnte keine SUB mit dem angegebenen Namen gefunden werden.");
    // SetUp does not assign g_ExprState_adsp, so the language is put back by hand for the tests
    // that follow.
    g_ExprState_adsp.languageEnglish = 1;
}

TEST_F(WalkerTest, HundredthErrorEndsTheWalkWithError102) {
    // Fills the count to 99, so that the unknown NOSUCH becomes the hundredth error. The walk then
    // throws instead of going on to "Y = 2".
    for (int k = 0; k < 99; ++k)
        MainFrame().ReportCompileError("x", "", "", 1);
    lines = {"X = 1", "NOSUCH", "Y = 2"};
    numbers = {3, 4, 5};
    files = {1, 1, 1};
    try {
        Walk();
        FAIL() << "no error";
    } catch (CCompilerexception& e) {
        EXPECT_EQ(e.m_ErrorNumber, 102);
        EXPECT_EQ(e.m_LineText, "NOSUCH");
        EXPECT_EQ(e.m_LineNumber, 4);
        EXPECT_EQ(e.m_FileIndex, 1);
        EXPECT_EQ(e.m_FileName, "LIB.INC");
    }
    // The throw leaves nothing half done: input, numbers, files and even the code already written
    // for "X = 1" are gone.
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(numbers.empty());
    EXPECT_TRUE(files.empty());
    EXPECT_TRUE(output.empty());
}

TEST_F(WalkerTest, StatementFaultIsReportedAndThePoolReset) {
    // Takes a register and then fails while holding it. RaiseCompileError does not return, which
    // is why the lambda has no return statement.
    Add("INC", [](const std::string&) -> std::string {
        AllocRRegister_adsp(1);
        RaiseCompileError(8);
    });
    // Probes the pool from inside the next statement. "FREE" shows that the walker gave back what
    // the failed statement held, before it went on.
    Add("DO",
        [](const std::string&) { return std::string(IsRegisterFree_adsp("R0") ? "FREE\n" : "HELD\n"); });
    lines = {"X = 1", "Y = 2", "INC(X)", "DO"};
    Walk();
    ASSERT_EQ(MainFrame().ErrorCount(), 1);
    EXPECT_EQ(MainFrame().Messages()[0].lineText, "INC(X)");
    EXPECT_EQ(MainFrame().Messages()[0].lineNumber, 3);
    EXPECT_EQ(MainFrame().Messages()[0].errorNumber, 8);
    EXPECT_EQ(output, (Lines{"X = 1;\n", "Y = 2;\n", "FREE\n"}));
}

TEST_F(WalkerTest, JumpIfFalseHoldsForOneLine) {
    std::vector<int> seen;
    Add("INC", [&](const std::string&) {
        seen.push_back(g_JumpIfFalseFlag);
        return std::string();
    });
    lines = {"JUMP_IF_FALSE", "INC(A)", "INC(B)", "INC(C)"};
    Walk();
    // The flag is still set while INC(A) is generated and is cleared before INC(B), although no
    // generator clears it. The clearing is therefore the walker's own work.
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 0}));
}

TEST_F(WalkerTest, InlineAssemblyAndPriorityMarkers) {
    // Lines marked "@asm@" lose the prefix and bypass the generators. A TESTPRI region is kept
    // when its priority matches the process and dropped whole otherwise, statements included.
    // Assembly behind an open IF goes into the block buffer like any other code.
    lines = {"@asm@R0 = 1;\n", "@TESTPRI_HIGH", "@asm@HIGH;\n", "X = 1",     "@TESTPRI_END",  "@TESTPRI_LOW",
             "@asm@LOW;\n",    "Y = 1",         "@TESTPRI_END", "IF A THEN", "@asm@INSIDE;\n"};
    g_HighPriorityProcess = 1;
    Walk();
    EXPECT_EQ(output, (Lines{"R0 = 1;\n", "HIGH;\n", "X = 1;\n", "COND(IF A THEN);\n"}));
    EXPECT_EQ(*g_BlockLabelLists[0], (Lines{"MALABEL0: ;\n", "INSIDE;\n"}));

    // The first half ends with an IF still open; without this the second half's code would land in
    // that block's buffer.
    NewSection();
    lines = {"@TESTPRI_HIGH", "X = 1", "@TESTPRI_END", "@TESTPRI_LOW", "Y = 1", "@TESTPRI_END"};
    g_HighPriorityProcess = 0;
    Walk();
    EXPECT_EQ(output, Lines{"Y = 1;\n"});
}

TEST_F(WalkerTest, MissingBlockBufferEndsTheWalk) {
    g_InsideBranchBlock = 1;
    // A fault in the block state itself is not charged to a statement: error 8 leaves the walk
    // here, whereas the same number raised inside a generator is reported and the walk goes on.
    g_CurrentBlockIndex = 3; // no such buffer
    lines = {"@asm@NOP;\n"};
    try {
        Walk();
        FAIL() << "no error";
    } catch (CCompilerexception& e) {
        EXPECT_EQ(e.m_ErrorNumber, 8);
    }
    EXPECT_TRUE(lines.empty());
}

TEST_F(WalkerTest, LoopScans) {
    // The two scans start from opposite ends: ForLoopHasTracePoint gets the index of the FOR,
    // LoopHasTracePoint that of the closing line, with 1 for a FOR loop and 0 for a DO loop. Here
    // both find the point at index 2.
    const Lines body = {"FOR I = 1 TO 3", "X = 1", "TRACE_MODE_POINT", "NEXT I", "TRACE_MODE_POINT"};
    EXPECT_EQ(ForLoopHasTracePoint(body, 0), 1);
    EXPECT_EQ(LoopHasTracePoint(body, 3, 1), 1);
    const Lines untraced = {"FOR I = 1 TO 3", "FOR J = 1 TO 2", "NEXT", "NEXT I", "TRACE_MODE_POINT"};
    EXPECT_EQ(ForLoopHasTracePoint(untraced, 0), 0);
    EXPECT_EQ(LoopHasTracePoint(untraced, 3, 1), 0);
    const Lines nested = {"FOR I = 1 TO 3", "FOR J = 1 TO 2", "TRACE_MODE_POINT", "NEXT", "NEXT I"};
    EXPECT_EQ(ForLoopHasTracePoint(nested, 0), 1);
    EXPECT_EQ(LoopHasTracePoint(nested, 4, 1), 1);
    const Lines doLoop = {"DO", "X = 1", "UNTIL (X = 1)"};
    EXPECT_EQ(LoopHasTracePoint(doLoop, 2, 0), 0);
}

TEST_F(WalkerTest, LoopEndTraceBeforeTheNext) {
    lines = {"FOR I = 1 TO 3", "X = 1", "TRACE_MODE_POINT", "NEXT I"};
    numbers = {23, 24, 24, 26};
    // An assignment that yields no code leaves no stored register to record, so what remains in
    // the output is the trace of the loop end.
    Add("=", [](const std::string&) { return std::string(); });
    Walk(1);
    EXPECT_EQ(g_TraceThisLoop, 1);
    // The record stands before the NEXT code, so it is written on each pass. Both of its words are
    // R0, holding 01a, which is 26, the number of the NEXT line.
    EXPECT_EQ(output, (Lines{"FOR I = 1 TO 3;\n", "R9 = R9 - 1;\n", "R0 = 01a ;\n", "IF GT DM(I4,M4) = R0;\n",
                             "R9 = R9 - 1;\n", "IF GT DM(I4,M4) = R0;\n", "NEXT I;\n"}));

    // The same loop in an include file writes nothing.
    NewSection();
    lines = {"FOR I = 1 TO 3", "X = 1", "TRACE_MODE_POINT", "NEXT I"};
    numbers = {23, 24, 24, 26};
    files = {1, 1, 1, 1};
    Walk(1);
    EXPECT_EQ(output, (Lines{"FOR I = 1 TO 3;\n", "NEXT I;\n"}));
}

TEST_F(WalkerTest, AssignmentTraceRecordsTheStoredRegister) {
    struct Case {
        const char* code;
        Lines expected; // the record's store line, or nothing
    };
    // The record repeats the store with its target replaced by DM(I4,M4), so odd spacing such as "
    // =R3" survives. A store of a constant names no register and gives no record at all.
    const Case cases[] = {
        {"R2 = DM(X);\nDM(@ILN@LDA,I0) = R2;\n", {"IF GT DM(I4,M4) = R2;\n"}},
        {"DM(@ILN@LDA,I0) =R3;\n", {"IF GT DM(I4,M4) =R3;\n"}},
        // A register target computed in place: the target is recorded.
        {"R5 = FIX F0;\n", {"IF GT DM(I4,M4) = R5;\n"}},
        // Text behind the store (a label) is not repeated.
        {"DM(@ILN@LDA,I0) = R2;\nMASPRUNGINTERN4: ;\n", {"IF GT DM(I4,M4) = R2;\n"}},
        {"DM(X) = 5;\n", {}},
    };
    for (const Case& c : cases) {
        NewSection();
        ResetRegisterPool_adsp();
        MarkRegisterInUse_adsp("R0");
        const std::string code = c.code;
        Add("=", [code](const std::string&) { return code; });
        lines = {"A = 1", "TRACE_MODE_POINT"};
        numbers = {31, 31};
        files = {0, 0};
        Walk(1);
        if (c.expected.empty()) {
            EXPECT_EQ(output, Lines{code}) << c.code;
            continue;
        }
        EXPECT_EQ(output, (Lines{code, "R9 = R9 - 1;\n", c.expected[0], "R1 = 01f ;\n", "R9 = R9 - 1;\n",
                                 "IF GT DM(I4,M4) = R1;\n"}))
            << c.code;
    }
}

TEST_F(WalkerTest, IfTraceWritesBothRecords) {
    lines = {"IF A = 1 THEN", "TRACE_MODE_POINT", "X = 1", "ENDIF"};
    numbers = {12, 12, 13, 14};
    Add("=", [](const std::string&) { return std::string(); });
    Walk(1);
    const Lines one = {"R0 = 1;\n",   "R9 = R9 - 1;\n", "IF GT DM(I4,M4) = R0;\n",
                       "R0 = 0c ;\n", "R9 = R9 - 1;\n", "IF GT DM(I4,M4) = R0;\n"};
    Lines expected = {"COND(IF A = 1 THEN);\n"};
    expected.insert(expected.end(), one.begin(), one.end());
    EXPECT_EQ(output, expected);
    // The same record with value 0 heads the block, right behind its label, while the one with
    // value 1 follows the condition in the enclosing output. Only the first line differs, hence
    // the copy from begin() + 1.
    Lines block = {"MALABEL0: ;\n", "R0 = 0;\n"};
    block.insert(block.end(), one.begin() + 1, one.end());
    block.push_back("ENDIF;\n"); // the code that ends the block stays in it
    EXPECT_EQ(*g_BlockLabelLists[0], block);
}

} // namespace

namespace {

TEST_F(WalkerTest, EndSelectCodeGoesWhereTheBlockStateIsAfterIt) {
    // An open case block; ENDSELECT closes it, so its code lands outside.
    g_BlockLabelLists.push_back(std::make_unique<Lines>());
    g_LastBlockIndex = 0;
    g_CurrentBlockIndex = 0;
    g_InsideBranchBlock = 1;
    Add("ENDSELECT", [](const std::string&) {
        g_InsideBranchBlock = 0;
        g_CurrentBlockIndex = -1;
        return std::string("ENDSELECT;\n");
    });
    lines = {"X = 1", "ENDSELECT"};
    Walk();
    // ENDIF clears the same state, but its code stays in the block. ENDSELECT differs: its code
    // goes by the state it leaves behind, so it lands in the output.
    EXPECT_EQ(*g_BlockLabelLists[0], Lines{"X = 1;\n"});
    EXPECT_EQ(output, Lines{"ENDSELECT;\n"});
}

} // namespace
