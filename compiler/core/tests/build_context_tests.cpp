/*
 * Checks that messages depend on the context or language handed to the reporting step and not on
 * global state. The first test runs a table of reporting steps against a German context with its
 * own sink and expects one message there and none at the main frame. The second raises file errors
 * under one language and words them in another. Both change core state shared by the whole test
 * program, so each puts it into a known state at its end.
 */
#include "build_settings.h"
#include "compile_error.h"
#include "compiler_state.h"
#include "listing_file.h"
#include "port.h"
#include "preprocessor.h"
#include "statement_walk.h"
#include "string_literals.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every core step that reports speaks to its build's sink in its build's
// language, also after a reset of the core's state in the middle of the build.
TEST(BuildContextReports, GoToTheContextsSinkInItsLanguageAfterAReset) {
    ScratchDir dir;
    struct Row {
        const char* what;
        std::function<void(const BuildContext&)> report;
        std::string german; // a part of the message
    };
    const Row rows[] = {
        {"string as a value",
         [](const BuildContext& c) {
             // Filled inside the step because the loop resets the core state just before calling
             // it. The one-character literal is valid as a value, so only the warning results.
             g_StringLiteralTable = {"A"};
             StringLiteralToken(c, "@TEXT@0", false, true);
         },
         "Es wird ein String als Zahlenwert benutzt!"},
        {"letter above 127", [](const BuildContext& c) { WarnLocaleDependentCharacters(c, "\xE9"); },
         port::Utf8ToCp1252("das von den Ländereinstellungen abhängt!")},
        {"string constant cut", [](const BuildContext& c) { CutStringConstantLength(c, 10, 3, true); },
         "String-Konstante ist l\xE4nger als die String-Variable"},
        {"statement fault",
         [](const BuildContext& c) {
             ReportStatementFault(c, CCompilerexception(8), "X = = 1", "A.BAS", 20);
         },
         CompileErrorText(8, false)},
        {"keyword as a name",
         [](const BuildContext& c) {
             // The middle line declares a variable called FOR, which is the keyword the message is
             // about; the routine around it only makes the lines a library routine.
             StringArray lines{"LIB_SUB X(BYVAL V AS INTEGER)", "DIM FOR AS INTEGER", "LIB_ENDSUB"};
             IntArray numbers{14, 15, 16}, files{0, 0, 0};
             PrepareLibraryRoutines(c, 21062, lines, numbers, files);
         },
         "Die Variable hat denselben Namen wie ein Orvel-Befehl."},
        {"#WARNING directive",
         [](const BuildContext& c) {
             StringArray lines{"#WARNING(\"Achtung\")"};
             IntArray numbers{14}, files{0};
             HandleErrorWarningDirectives(c, lines, numbers, files);
         },
         "Achtung"},
        {"unwritable listing",
         [&dir](const BuildContext& c) { WriteListingFile(c, dir.Path("no/such/folder/X.LST"), "x"); }, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RecordingFrame frame; // the process's MainFrame(): told nothing
        CDiagnostics sink;
        BuildContext context;
        context.languageEnglish = 0;
        context.diagnostics = &sink;
        // The order matters: the build state is started from the context and then reset, as may
        // happen in mid-build. A step that took its sink or language from the core state instead
        // of its argument would be exposed by the checks below.
        StartCoreBuildState(context);
        ResetCoreState();
        row.report(context);
        // ASSERT and not EXPECT, because the next line reads Messages()[0] and must not run on an
        // empty list.
        ASSERT_EQ(sink.Messages().size(), 1u);
        EXPECT_NE(sink.Messages()[0].text.find(row.german), std::string::npos) << sink.Messages()[0].text;
        EXPECT_TRUE(frame.warnings.empty());
        EXPECT_TRUE(frame.errors.empty());
    }
    ResetCoreState();
}

// A file error's words are chosen when it is reported, in the language it is
// reported in, whatever the language was where it was raised.
TEST(BuildContextReports, AFileErrorIsWordedInTheLanguageItIsReportedIn) {
    ScratchDir dir;
    const std::string folder = dir.Dir().string();
    const std::string missing = dir.Path("NOSUCH.INC");
    struct Row {
        std::string path;
        bool english;
        std::string text;
    };
    const Row rows[] = {
        {folder, false,
         port::Utf8ToCp1252("Die Datei kann nicht gelesen werden: sie ist ein Ordner.\nDatei: ") + folder},
        {folder, true, "The file cannot be read: it is a folder.\nFile: " + folder},
        {missing, false, std::string(CompileErrorText(43, false)) + "\nDatei: " + missing},
        {missing, true, std::string(CompileErrorText(43, true)) + "\nFile: " + missing},
    };
    // Each row runs with both languages set at the raise, so half of the eight rounds ask for a
    // language other than the one in force when the error arose.
    for (const Row& row : rows)
        for (int raisedInEnglish : {0, 1}) {
            g_CoreBuildState.languageEnglish = raisedInEnglish;
            try {
                RaiseFileNotFound(row.path);
            } catch (const CCompilerexception& e) {
                // A folder and a missing file share error 43; only the wording tells them apart.
                EXPECT_EQ(e.m_ErrorNumber, 43);
                EXPECT_EQ(e.GetMessageText(row.english), row.text) << raisedInEnglish;
            }
        }
    // Leaves English set for whatever test runs next.
    g_CoreBuildState.languageEnglish = 1;
}

} // namespace
