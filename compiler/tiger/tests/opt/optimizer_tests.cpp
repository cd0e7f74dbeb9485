// The assembly optimiser, text to text.
#include "opt/optimizer.h"

#include "build_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Lines = std::vector<std::string>;

Lines Optimized(Lines text, int level) {
    OptimizeAssembly_tiger(text, 0x6000, 0, 0, level);
    return text;
}

TEST(TigerOptimizer, JumpsThatNeverRunAndLabelsThatOnlyJumpOnGo) {
    struct Case {
        const char* what;
        Lines in, out;
    } cases[] = {
        {"second of two jumps", {"  jump MA1;;\nJUMP MA2;;\n", "MA1:\n"}, {"JUMP MA1;;\n", "MA1:\n"}},
        {"a run-time call is no jump",
         {"JUMP @CALL_ADDRESS@3;;\n", "JUMP MA2;;\n"},
         {"JUMP @CALL_ADDRESS@3;;\n", "JUMP MA2;;\n"}},
        {"label that jumps on",
         {"IF NXAEQ, JUMP MA12 (NP);;\n", "J0 = MA12;;\n", "CALL MA120;;\n", "MA12:\n", "JUMP MA40;;\n",
          "MA40:\n"},
         {"IF NXAEQ, JUMP MA40 (NP);;\n", "J0 = MA40;;\n", "CALL MA120;;\n", "JUMP MA40;;\n", "MA40:\n"}},
        {"a label jumping to itself stays", {"MA7:\n", "JUMP MA7;;\n"}, {"MA7:\n", "JUMP MA7;;\n"}},
        {"select labels stay", {"MASELECT1CASE1:\n", "JUMP MA9;;\n"}, {"MASELECT1CASE1:\n", "JUMP MA9;;\n"}},
        // The target begins with the label: rewriting would never end. The
        // jump behind the bypassed label then can never run.
        {"target beginning with the label",
         {"JUMP MA1 (NP);;\n", "MA1:\n", "JUMP MA1X;;\n"},
         {"JUMP MA1X (NP);;\n"}},
        // Only the start and event parts; references in other parts keep the label.
        {"finish part untouched",
         {"@EVENTPOINTER:\n", "MA3:\n", "JUMP MA4;;\n", "@FINISHPOINTER:\n", "JUMP MA3;;\n", "JUMP MA5;;\n"},
         {"@EVENTPOINTER:\n", "JUMP MA4;;\n", "@FINISHPOINTER:\n", "JUMP MA3;;\n", "JUMP MA5;;\n"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Optimized(c.in, 1), c.out) << c.what;
}

TEST(TigerOptimizer, VariablesThatAreOnlyWrittenGoFromLevelTwo) {
    const Lines stores = {"@IGN@2@X;\n", "[J31 + @IGN@2@X] = XR5;;\n", "@EVENTPOINTER:\n",
                          "[J31+@IGN@2@X]=XR6;;\n", "@FINISHPOINTER:\n"};
    EXPECT_EQ(Optimized(stores, 2), (Lines{"@EVENTPOINTER:\n", "@FINISHPOINTER:\n"}));
    EXPECT_EQ(Optimized(stores, 1).size(), stores.size());
    Lines loaded = stores;
    loaded.insert(loaded.end() - 1, "XR7 = [J31 + @IGN@2@X];;\n");
    EXPECT_EQ(Optimized(loaded, 2).size(), loaded.size());
    // Nothing after INITEND is looked at.
    EXPECT_EQ(Optimized({"INITEND:\n", "@IGN@2@Y;\n", "[J31+@IGN@2@Y]=XR5;;\n"}, 2).size(), 3u);
}

TEST(TigerOptimizer, ALibraryRoutineKeepsTheDefinitionOfAWriteOnlyVariable) {
    Lines code = {"@ILN@0@VV;\n", "[J31+@ILN@0@VV]=XR5;;\n", "JUMP MA1;;\n", "JUMP MA2;;\n"};
    OptimizeLibraryRoutine_tiger(code, 1);
    EXPECT_EQ(code, (Lines{"@ILN@0@VV;\n", "JUMP MA1;;\n"}));
    EXPECT_EQ(IsLibraryVariableDefinition_tiger("@ILN@0TEMP@1;\n"), 1);
    EXPECT_EQ(IsLibraryVariableDefinition_tiger("@ILN@3@V;\n"), 0);
    EXPECT_EQ(IsSymbolWritten_tiger("@X", "[J0+@X]=XR1"), 1);
    EXPECT_EQ(IsSymbolWritten_tiger("@X", "XR1=[J0+@X]"), 0);
}

TEST(TigerOptimizer, TheListingHoldsWhatTheBackEndGets) {
    const auto dir = std::filesystem::temp_directory_path() / ("tiger_opt_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    g_ExtendedOutput = 1;
    Lines out = Optimized({"nop;;\nJUMP MA1;;\n"}, 0);
    g_ExtendedOutput = 0;
    std::ifstream in("ORVEL.opt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(s.str(), "NOP;;\nJUMP MA1;;\n");
    EXPECT_EQ(out, (Lines{"NOP;;\n", "JUMP MA1;;\n"}));
}

} // namespace
