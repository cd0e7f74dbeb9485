// The line distribution: sections, declarations, REM, IMPORT and colons.
#include "compiler_state.h"
#include "mibo/tests/front/mibo_front_fixture.h"

#include <map>

namespace {

class MiboLines : public MiboFront {
protected:
    void SetUp() override {
        MiboFront::SetUp();
        g_SourceFileNames.push_back("MAIN.BAS");
        RegisterStatementKeywords_mibo(0x9001);
        SetLibraryReader_mibo([](const std::string& path) {
            auto library = std::make_unique<CLibrary_mibo>();
            library->path = path;
            if (path.find("CLASH") != std::string::npos) {
                library->procedures.push_back(std::make_unique<CLibProcedure_mibo>("MY_SUB"));
                library->procedures.push_back(std::make_unique<CLibProcedure_mibo>("GOTO"));
            } else {
                library->functions.push_back(std::make_unique<CLibFunction_mibo>("MY_FN"));
                library->procedures.push_back(std::make_unique<CLibProcedure_mibo>("MY_SUB"));
            }
            return library;
        });
        scratch.Write("M.LIT", "x");
        scratch.Write("CLASH.LIT", "x");
        scratch.Write("M.LIB", "x");
    }
    // Distributes `lines` (numbered from 1); the error and its line number.
    std::pair<int, int> Distribute(const std::vector<std::string>& lines) {
        ClearLineTables();
        g_SourceFileNames.push_back("MAIN.BAS");
        for (size_t i = 0; i < lines.size(); ++i)
            AppendSourceLine(lines[i], static_cast<int>(i + 1), 0);
        sets = SectionLines_mibo();
        try {
            DistributeSourceLines_mibo(context, sets);
        } catch (const CCompilerexception& e) {
            return {e.m_ErrorNumber, e.m_LineNumber};
        }
        return {0, 0};
    }
    static std::string Joined(const LineSet& set) {
        std::string s;
        for (size_t i = 0; i < set.Size(); ++i)
            s += std::to_string(set.numbers[i]) + ":" + set.texts[i] + "|";
        return s;
    }
    SectionLines_mibo sets;
};

TEST_F(MiboLines, ClassificationErrors) {
    struct Case {
        std::vector<std::string> lines;
        int error;
        int line;
    };
    const Case cases[] = {
        {{"A = 1", "EVENT:"}, 68, 2},
        {{"INIT:", "A = 1", "EVENT:"}, 0, 0},
        {{"A = 1", "INIT"}, 29, 2},
        {{"EVENT"}, 29, 1},
        {{"FINISH"}, 29, 1},
        {{"LOWINIT"}, 29, 1},
        {{"LOWINIT:"}, 8, 1},
        {{"INITVALUE = 1"}, 0, 0},
        {{"A = 1 REM X"}, 8, 1},
        {{"{STACKSIZE 10}"}, 8, 1},
        {{"{IMPORT M.LIT"}, 8, 1},
        {{"{IMPORT }"}, 8, 1},
        {{"IMPORT M.LIB"}, 100, 1},
        {{"IMPORT NOTTHERE.LIT"}, 43, 1},
        {{"A = 1", "DIM X AS LONG"}, 21, 2},
        {{"INIT:", "DIM X AS LONG"}, 21, 2},
        {{"A = 1", "@DIM X AS LONG"}, 0, 0},
        {{"IMPORT CLASH.LIT"}, 70, 1},
        {{"INIT: AT DM_LOCAL"}, 8, 1},
    };
    for (const Case& c : cases) {
        Fresh();
        RegisterStatementKeywords_mibo(0x9001);
        EXPECT_EQ(Distribute(c.lines), std::make_pair(c.error, c.line)) << c.lines.back();
    }
}

TEST_F(MiboLines, AClashWithdrawsTheNamesTheLibraryEntered) {
    EXPECT_EQ(Distribute({"IMPORT CLASH.LIT"}).first, 70);
    // The library joined the build before the clash, so the target's reset finds it.
    ASSERT_EQ(g_ImportedLibraries_mibo.size(), 1u);
    EXPECT_TRUE(g_StatementMap_mibo.Contains("MY_SUB"));
    WithdrawImportedRoutines_mibo();
    EXPECT_EQ(g_StatementMap_mibo.Size(), StatementKeywords_mibo().size());
    for (const std::string& key : StatementKeywords_mibo())
        EXPECT_TRUE(g_StatementMap_mibo.Contains(key)) << key;
}

TEST_F(MiboLines, AMissingLibraryIsNamed) {
    const int language = g_CoreBuildState.languageEnglish;
    for (const int english : {1, 0}) {
        g_CoreBuildState.languageEnglish = english;
        ClearLineTables();
        g_SourceFileNames.push_back("MAIN.BAS");
        AppendSourceLine("IMPORT NOSUCH.LIT", 1, 0);
        sets = SectionLines_mibo();
        try {
            DistributeSourceLines_mibo(context, sets);
            ADD_FAILURE() << "no error";
        } catch (const CCompilerexception& e) {
            EXPECT_EQ(e.m_ErrorNumber, 43);
            const std::string text = e.GetMessageText();
            EXPECT_NE(text.find(english ? "File: " : "Datei: "), std::string::npos) << text;
            EXPECT_NE(text.find("NOSUCH.LIT"), std::string::npos) << text;
        }
    }
    g_CoreBuildState.languageEnglish = language;
}

TEST_F(MiboLines, ImportLendsTheRoutines) {
    EXPECT_EQ(Distribute({"IMPORT M.LIT", "{IMPORT m.lit}", "MY_SUB"}).first, 70); // a second import clashes
    Fresh();
    RegisterStatementKeywords_mibo(0x9001);
    EXPECT_EQ(Distribute({"IMPORT C:\\NOWHERE\\M.LIT", "MY_SUB 1"}).first, 0);
    EXPECT_NE(g_StatementMap_mibo.Find("MY_SUB"), nullptr);
    EXPECT_NE(g_FunctionMap_mibo.Find("MY_FN"), nullptr);
    EXPECT_EQ(Joined(sets.event), "2:MY_SUB 1|");
}

TEST_F(MiboLines, SectionsAndStatements) {
    struct Case {
        std::vector<std::string> lines;
        std::string declarations, init, event, finish;
    };
    const Case cases[] = {
        {{"A = 1", "INIT:", "B = 2", "FINISH:", "C = 3"}, "", "3:B = 2|", "1:A = 1|", "5:C = 3|"},
        // The statement after a label opens its section.
        {{"INIT: A = 1", "EVENT : B = 2:C = 3", "FINISH:X = 1"},
         "",
         "1:A = 1|",
         "2:B = 2|2:C = 3|",
         "3:X = 1|"},
        {{"A = 1 : REM NOTE", "B = 2:REM", "XREM Y", "C = 3 ' comment"},
         "",
         "",
         "1:A = 1|2:B = 2|3:XREM Y|4:C = 3|",
         ""},
        {{"DIM A AS LONG: DIM B AS LONG", "A = 1:B = 2:C = 3"},
         "1:DIM A AS LONG|1:DIM B AS LONG|",
         "",
         "2:A = 1|2:B = 2|2:C = 3|",
         ""},
        {{"ASM{", "  ldc 5 : x", "}END_ASM"}, "", "", "2:@asm@ldc 5 : x|", ""},
        // A directive keeps the colon and the apostrophe inside its quotes.
        {{"#MIBO_PW \"a:b'c\""}, "", "", "1:#MIBO_PW \"A:B'C\"|", ""},
    };
    for (const Case& c : cases) {
        Fresh();
        ASSERT_EQ(Distribute(c.lines).first, 0) << c.lines[0];
        EXPECT_EQ(Joined(sets.declarations), c.declarations) << c.lines[0];
        EXPECT_EQ(Joined(sets.init), c.init) << c.lines[0];
        EXPECT_EQ(Joined(sets.event), c.event) << c.lines[0];
        EXPECT_EQ(Joined(sets.finish), c.finish) << c.lines[0];
    }
    EXPECT_EQ(g_InitLine_mibo, 0);
}

} // namespace
