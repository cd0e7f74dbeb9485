// Line intake: sections, declarations, comments, inline assembly, IMPORT and
// STACKSIZE, colon splitting, and the position of intake errors.
#include "sharc/front/front.h"

#include "compile_error.h"
#include "ide_globals.h"
#include "preprocessor.h"
#include "sharc/lib/library.h"
#include "sharc/state.h"
#include "sharc/stmt/ctocken.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace {

using Lines = std::vector<std::string>;

// Drives the intake without the compile driver, so each test has to set up the globals that a
// build would otherwise prepare. The results are read from the section sets and the front globals.
class IntakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_FrontState_adsp = FrontState_adsp{};
        g_Program_adsp = ProgramState_adsp{};
        g_ExprState_adsp.debugMode = 0;
        // With 0 here the intake refuses LOWINIT with error 8, and several sources below use that
        // section.
        g_HighPriorityProcess = 1;
        g_SourceFileNames = {"MAIN.BAS", "INC.INC"};
    }
    void TearDown() override {
        ClearLineTables();
        g_ExprState_adsp.debugMode = 0;
        g_HighPriorityProcess = 0;
    }
    // Takes in the lines (numbered from 1) and splits colons; returns the
    // number of the error that left, 0 if none.
    int TakeIn(const Lines& source, int file = 0) {
        ClearLineTables();
        // The names are set after the tables are cleared, so they are present whatever the
        // clearing empties. The file argument is the index into this list: 0 is MAIN.BAS, 1 is
        // INC.INC.
        g_SourceFileNames = {"MAIN.BAS", "INC.INC"};
        for (size_t k = 0; k < source.size(); ++k)
            AppendSourceLine(source[k], static_cast<int>(k + 1), file);
        // One test may call this several times with the same sets, so lines of the previous source
        // must go first.
        sets.Clear();
        try {
            // The order matters: colon splitting works on the sections that the intake has filled.
            // When either step throws, the sets may be partly filled, so after an error the tests
            // look at the error and the globals instead.
            TakeInSourceLines_adsp(context, sets, 21062);
            SplitStatementColons_adsp(sets);
        } catch (CCompilerexception& e) {
            error = e;
            return e.m_ErrorNumber;
        }
        return 0;
    }

    CSectionSets_adsp sets;
    BuildContext context;
    CCompilerexception error{0};
};

TEST_F(IntakeTest, SectionsAndDeclarations) {
    ASSERT_EQ(TakeIn({"DIM A AS INTEGER", "LOWINIT:", "A = 0", "INIT:", "A = 1", "EVENT:", "A = A + 1",
                      "FINISH:", "A = 2"}),
              0);
    EXPECT_EQ(sets.declarations.texts, Lines{"DIM A AS INTEGER"});
    EXPECT_EQ(sets.lowInit.texts, Lines{"A = 0"});
    EXPECT_EQ(sets.init.texts, Lines{"A = 1"});
    EXPECT_EQ(sets.event.texts, (Lines{"A = A + 1", "INTERNMAINTENDE"}));
    // The closing pseudo-statement has no source line, so it carries number 0. Texts and numbers
    // are parallel lists and must stay equally long.
    EXPECT_EQ(sets.event.numbers, (LineNumbers_adsp{7, 0}));
    EXPECT_EQ(sets.finish.texts, Lines{"A = 2"});
    EXPECT_EQ(g_HasLowInit, 1);
    EXPECT_EQ(g_LowInitLine, 2);
    EXPECT_EQ(g_InitLine, 4);
    EXPECT_EQ(g_EventLine, 6);
    EXPECT_EQ(g_FinishLine, 8);
    // The intake uses up the source lines. They are gone after a success just as after an error.
    EXPECT_TRUE(g_SourceLines.empty());
}

TEST_F(IntakeTest, NoLabelsMeansEverythingIsEvent) {
    ASSERT_EQ(TakeIn({"A = 1", "B = 2"}), 0);
    EXPECT_EQ(sets.event.texts, (Lines{"A = 1", "B = 2", "INTERNMAINTENDE"}));
    EXPECT_TRUE(sets.init.Empty());
    EXPECT_EQ(g_HasLowInit, 0);
}

TEST_F(IntakeTest, LabelsAreOnlyLabelsAtTheStartOfTheLine) {
    // A label may share its line with a statement, as in "INIT: A = 1". RESET_EVENT only ends in a
    // label's name, so its colon merely separates two statements, and the blank ahead of the colon
    // stays in the text.
    ASSERT_EQ(TakeIn({"INIT: A = 1", "EVENT:", "RESET_EVENT : X = 1", "INIT_COUNT = 2"}), 0);
    EXPECT_EQ(sets.init.texts, Lines{"A = 1"});
    EXPECT_EQ(sets.event.texts, (Lines{"RESET_EVENT ", "X = 1", "INIT_COUNT = 2", "INTERNMAINTENDE"}));
}

TEST_F(IntakeTest, CommentsAndRem) {
    struct Case {
        const char* line;
        Lines event; // without INTERNMAINTENDE
    };
    // REM opens a comment only at the start of a statement. "A = 1 : REM" loses the colon and the
    // blank before it as well, MYREM stays a name, and a REM behind a statement without a colon is
    // error 8, as checked after the loop.
    const Case cases[] = {
        {"A = 1 ' comment", {"A = 1"}}, {"A = 1 : REM comment", {"A = 1"}}, {"A = 1 : REM", {"A = 1"}},
        {"REM whole line", {}},         {"MYREM = 1", {"MYREM = 1"}},       {"a = 1", {"A = 1"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(TakeIn({c.line}), 0) << c.line;
        Lines expected = c.event;
        expected.push_back("INTERNMAINTENDE");
        EXPECT_EQ(sets.event.texts, expected) << c.line;
    }
    EXPECT_EQ(TakeIn({"A = 1 REM comment"}), 8);
}

TEST_F(IntakeTest, InlineAssemblyKeepsItsText) {
    ASSERT_EQ(TakeIn({"INIT:", "  ASM{", "  r0 = dm(i0,m0); ' keep: this  ", "", "}END_ASM", "X = 1"}), 0);
    // Within the block only the outer blanks go. Case, apostrophe and colon survive, so neither
    // comment cutting nor colon splitting may touch a line marked @asm@. The empty line and the
    // block's own brackets leave no entry, which is why the numbers jump from 3 to 6.
    EXPECT_EQ(sets.init.texts, (Lines{"@asm@r0 = dm(i0,m0); ' keep: this", "X = 1"}));
    EXPECT_EQ(sets.init.numbers, (LineNumbers_adsp{3, 6}));
    // A comment that mentions ASM{ opens no block.
    ASSERT_EQ(TakeIn({"X = 1 ' see ASM{ below", "Y = 2"}), 0);
    EXPECT_EQ(sets.event.texts, (Lines{"X = 1", "Y = 2", "INTERNMAINTENDE"}));
}

TEST_F(IntakeTest, UnclosedInlineBlockIsReportedAtItsStart) {
    // Without "}END_ASM" the rest of the program would become assembly text.
    EXPECT_EQ(TakeIn({"DIM A AS INTEGER", "INIT:", "ASM{", "R0 = 1;", "EVENT:", "A = 1"}), 8);
    EXPECT_EQ(error.m_LineNumber, 3);
    EXPECT_EQ(error.m_FileName, "MAIN.BAS");
    EXPECT_EQ(TakeIn({"INIT:", "ASM{", "R0 = 1;", "}END_ASM", "EVENT:"}), 0);
}

TEST_F(IntakeTest, ColonSplitting) {
    ASSERT_EQ(TakeIn({"DIM A AS INTEGER : DIM B AS FLOAT", "INIT:", "A = 1 : B = 2 :  C = 3"}), 0);
    EXPECT_EQ(sets.declarations.texts, (Lines{"DIM A AS INTEGER ", "DIM B AS FLOAT"}));
    // Blanks after a colon are dropped, a blank before it remains. All three parts keep line
    // number 3, so an error in any of them points to the line the user wrote.
    EXPECT_EQ(sets.init.texts, (Lines{"A = 1 ", "B = 2 ", "C = 3"}));
    EXPECT_EQ(sets.init.numbers, (LineNumbers_adsp{3, 3, 3}));
}

TEST_F(IntakeTest, DebugModeClearsTheErrorWord) {
    g_ExprState_adsp.debugMode = 1;
    ASSERT_EQ(TakeIn({"INIT:", "A = 1"}), 0);
    // The extra statement goes in front of the first initialising section: INIT here, but LOWINIT
    // in the second source, whose INIT then stays as written.
    EXPECT_EQ(sets.init.texts, (Lines{"PROZESS_FEHLER=0", "A = 1"}));
    ASSERT_EQ(TakeIn({"LOWINIT:", "A = 0", "INIT:", "A = 1"}), 0);
    EXPECT_EQ(sets.lowInit.texts.front(), "PROZESS_FEHLER=0");
    EXPECT_EQ(sets.init.texts, Lines{"A = 1"});
}

TEST_F(IntakeTest, StackSize) {
    ASSERT_EQ(TakeIn({"{STACKSIZE 250}"}), 0);
    EXPECT_EQ(g_StackSize, 250);
    EXPECT_EQ(g_StackSizeGiven, 1);
    // A missing closing brace and an unknown word in braces give the same error number.
    EXPECT_EQ(TakeIn({"{STACKSIZE 250"}), 8);
    EXPECT_EQ(TakeIn({"{WHATEVER}"}), 8);
}

TEST_F(IntakeTest, ErrorsCarryTheLinePosition) {
    struct Case {
        Lines source;
        int error;
        int line;
    };
    const Case cases[] = {
        {{"A = 1", "INIT"}, 29, 2},
        {{"A = 1", "INIT:", "EVENT:"}, 68, 3},
        {{"A = 1", "DIM X AS INTEGER"}, 21, 2},
        {{"X = 1", "  LOWINIT"}, 29, 2},
    };
    for (const Case& c : cases) {
        // File index 1 is passed so that the checks below can't be met by the default index 0 or
        // by the name of the main source.
        EXPECT_EQ(TakeIn(c.source, 1), c.error);
        EXPECT_EQ(error.m_LineNumber, c.line);
        EXPECT_EQ(error.m_FileIndex, 1);
        EXPECT_EQ(error.m_FileName, "INC.INC");
        // A failed intake must leave no source lines behind for the next build.
        EXPECT_TRUE(g_SourceLines.empty());
    }
    // The text is the line as the intake held it: upper-cased, comment cut,
    // normalised.
    EXPECT_EQ(TakeIn({"a = 1", "init ' no colon"}), 29);
    EXPECT_EQ(error.m_LineText, "INIT");
    g_HighPriorityProcess = 0;
    EXPECT_EQ(TakeIn({"LOWINIT:"}), 8);
}

TEST_F(IntakeTest, ImportChecksTheLibraryName) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "front_intake_lib";
    std::filesystem::create_directories(dir);
    context.libraryDirectory = dir.string() + "/";
    // There is no MATH.LIA in the folder either, yet the number is 100 and not the 43 of a missing
    // file. The ending is judged before the file is looked for.
    EXPECT_EQ(TakeIn({"IMPORT MATH.LIA"}), 100);
    EXPECT_EQ(TakeIn({"IMPORT NOSUCH.LI9"}), 43);
    EXPECT_NE(error.GetMessageText().find("NOSUCH.LI9"), std::string::npos) << error.GetMessageText();
    EXPECT_EQ(g_StackSize, 100); // an import gives the default stack
    // A named pipe is no library: refused at once instead of blocking the build.
    std::filesystem::remove(dir / "PIPE.LI9");
    ASSERT_EQ(::mkfifo((dir / "PIPE.LI9").c_str(), 0600), 0);
    EXPECT_EQ(TakeIn({"IMPORT PIPE.LI9"}), 43);
    EXPECT_EQ(TakeIn({"{IMPORT NOSUCH.LI9"}), 8);
    std::ofstream(dir / "DOUBLE.LI9") << "x";
    // A file that is no library is a format error.
    EXPECT_EQ(TakeIn({"{STACKSIZE 40}", "{IMPORT c:\\orvel\\double.li9}"}), 103);
    EXPECT_EQ(g_DoubleLibraryImported, 1);
    // A STACKSIZE given earlier wins over the 100 that an import would set.
    EXPECT_EQ(g_StackSize, 40);
    std::filesystem::remove_all(dir);
}

} // namespace

namespace {

// A library file of the 21062 holding one LIB_SUB of the given name.
void WriteOneSubLibrary(const std::filesystem::path& path, const std::string& sub) {
    // The file is made with the compiler's own library classes, so the tests need no binary
    // fixture that would have to follow changes of the format.
    CLibrary library;
    library.processorCode = 21062;
    library.procedures.push_back(std::make_unique<CLibProcedure>(sub, 0, 21062));
    const std::vector<uint8_t> bytes = library.Serialize();
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // when the function returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The global list holds plain pointers. It has to be emptied after the deletion, or the next reset
// would free the same libraries again.
void FreeImportedLibraries() {
    for (CLibrary* library : g_ImportedLibraries)
        DeleteImportedLibrary_adsp(library);
    g_ImportedLibraries.clear();
}

TEST_F(IntakeTest, ImportedSubsJoinTheStatementRegistry) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "front_intake_fake";
    std::filesystem::create_directories(dir);
    context.libraryDirectory = dir.string() + "/";
    // The keywords have to be registered before the intake runs, because the import adds its
    // routines to the same registry and a clash can only be seen against names already there.
    RegisterStatementKeywords_adsp(21062);

    WriteOneSubLibrary(dir / "MY.LI9", "MYSUB");
    ASSERT_EQ(TakeIn({"IMPORT MY.LI9"}), 0);
    ASSERT_EQ(g_ImportedLibraries.size(), 1u);
    const Ctocken_adsp* sub = g_ImportedLibraries[0]->procedures[0].get();
    // The registry holds the library's own object and not a copy, so the pointer is valid only as
    // long as the library lives.
    EXPECT_EQ(g_StatementMap.Find("MYSUB"), sub);
    // The registry's clean-up leaves library routines to their library.
    ReleaseKeywordRegistries_adsp();
    EXPECT_TRUE(g_StatementMap.Empty());

    // A SUB named like a statement is refused; the library is kept for the
    // clean-up of the failed build.
    FreeImportedLibraries();
    RegisterStatementKeywords_adsp(21062);
    WriteOneSubLibrary(dir / "MY.LI9", "DAC");
    EXPECT_EQ(TakeIn({"IMPORT MY.LI9"}), 70);
    ASSERT_EQ(g_ImportedLibraries.size(), 1u);
    // The refused SUB must not have replaced the built-in statement under its name.
    EXPECT_NE(g_StatementMap.Find("DAC"), g_ImportedLibraries[0]->procedures[0].get());
    ReleaseKeywordRegistries_adsp();

    FreeImportedLibraries();
    std::filesystem::remove_all(dir);
}

// A library outside the library folder is reached by its path, written
// with "/" as with "\\".
TEST_F(IntakeTest, ALibraryIsImportedByItsPath) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "front_intake_path";
    std::filesystem::create_directories(dir / "own");
    // The folder "libs" is never created, so the import can succeed only through the path in the
    // source.
    context.libraryDirectory = (dir / "libs").string() + "/";
    WriteOneSubLibrary(dir / "own" / "MY.LI9", "MYSUB");
    for (const std::string& name : {(dir / "own" / "MY.LI9").string(), (dir / "own").string() + "\\my.li9"}) {
        RegisterStatementKeywords_adsp(21062);
        EXPECT_EQ(TakeIn({"IMPORT " + name}), 0) << name << ": " << error.GetMessageText();
        EXPECT_EQ(g_ImportedLibraries.size(), 1u);
        // The registry still points to routines inside the library, so it is released before the
        // library is freed.
        ReleaseKeywordRegistries_adsp();
        FreeImportedLibraries();
    }
    std::filesystem::remove_all(dir);
}

// A build that stops after its IMPORT (here at a SUB named like a
// statement, or anywhere later) leaves its libraries to the target's reset,
// which frees each once (the sanitizer build sees a second free).
TEST_F(IntakeTest, TheResetFreesTheLibrariesOfAFailedBuild) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "front_intake_freed";
    std::filesystem::create_directories(dir);
    context.libraryDirectory = dir.string() + "/";
    // MYSUB gives a complete import, DAC one that stops with an error. Both must leave exactly one
    // library for the reset.
    for (const char* sub : {"MYSUB", "DAC"}) {
        WriteOneSubLibrary(dir / "MY.LI9", sub);
        RegisterStatementKeywords_adsp(21062);
        // The result is ignored on purpose, since it differs between the two names; the size check
        // below covers both.
        TakeIn({"IMPORT MY.LI9"});
        ASSERT_EQ(g_ImportedLibraries.size(), 1u) << sub;
        ReleaseKeywordRegistries_adsp();
        ResetSharcTarget();
        EXPECT_TRUE(g_ImportedLibraries.empty());
        ResetSharcTarget(); // safe twice
        EXPECT_TRUE(g_ImportedLibraries.empty());
    }
    std::filesystem::remove_all(dir);
}

} // namespace
