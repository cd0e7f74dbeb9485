// The assembly optimiser, text to text.
#include "tiger/opt/optimizer.h"

#include "build_settings.h"
#include "text_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

using Lines = std::vector<std::string>;

Lines Optimized(Lines text, int level, bool extendedOutput = false) {
    BuildContext context;
    context.extendedOutput = extendedOutput;
    OptimizeAssembly_tiger(context, text, 0x6000, 0, 0, level);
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
        // The jump's line also loads a register: jumping past it would lose that.
        {"label before a jump that does more",
         {"JUMP MA12;;\n", "MA12:\n", "JUMP MA40(NP); XR20 = K1;;\n", "MA40:\n"},
         {"JUMP MA12;;\n", "MA12:\n", "JUMP MA40(NP); XR20 = K1;;\n", "MA40:\n"}},
        {"select labels stay", {"MASELECT1CASE1:\n", "JUMP MA9;;\n"}, {"MASELECT1CASE1:\n", "JUMP MA9;;\n"}},
        // The target begins with the label: rewriting would never end. The
        // jump behind the bypassed label then can never run.
        {"target beginning with the label",
         {"JUMP MA1 (NP);;\n", "MA1:\n", "JUMP MA1X;;\n"},
         {"JUMP MA1X (NP);;\n"}},
        // A reference inside a longer name or before a '.' or '_' is renamed;
        // a line whose first reference runs on in digits keeps every one.
        {"references within names",
         {"J0 = XMA5 + MA5.X;;\n", "CALL MA55; JUMP MA5;;\n", "JUMP MA5_B;;\n", "MA5:\n", "JUMP MA9;;\n",
          "MA9:\n"},
         {"J0 = XMA9 + MA9;;\n", "CALL MA55; JUMP MA5;;\n", "JUMP MA9;;\n", "MA9:\n"}},
        // Names that go on in letters after the label's digits, or that
        // have no digits at all, are renamed the same way.
        {"references past the digits",
         {"MA2B:\n", "JUMP MA9;;\n", "J0 = MA2B_BACK;;\n", "J1 = MA2B7;;\n", "J2 = MA2;;\n", "MA9:\n"},
         {"JUMP MA9;;\n", "J0 = MA9;;\n", "J1 = MA2B7;;\n", "J2 = MA2;;\n", "MA9:\n"}},
        {"labels without digits",
         {"JUMP MAEND;;\n", "J0 = MAEND_B + MAENDX;;\n", "JUMP MAEND1;;\n", "MAEND:\n", "JUMP MAOUT;;\n",
          "MAOUT:\n"},
         {"JUMP MAOUT;;\n", "J0 = MAOUT + MAOUT;;\n", "JUMP MAEND1;;\n", "MAOUT:\n"}},
        // A line that begins with the label keeps it; one that begins with
        // another name is renamed further on.
        {"lines beginning with a name",
         {"MA5_X = MA5;;\n", "MA77 = MA5;;\n", "MA5:\n", "JUMP MA9;;\n", "MA9:\n"},
         {"MA5_X = MA5;;\n", "MA77 = MA9;;\n", "JUMP MA9;;\n", "MA9:\n"}},
        // A label of other characters is looked for in every line; a line it
        // renamed is found again by the label it names now.
        {"a label of other characters",
         {"MA-1:\n", "JUMP MA8;;\n", "J0 = MA-1;;\n", "NOP;;\n", "MA8:\n", "JUMP MA7;;\n", "MA7:\n"},
         {"JUMP MA7;;\n", "J0 = MA7;;\n", "NOP;;\n", "JUMP MA7;;\n", "MA7:\n"}},
        // Each ENDIF's label jumps to the next one out: all go to the last.
        {"a chain of labels",
         {"MA1:\n", "JUMP MA2;;\n", "MA2:\n", "JUMP MA3;;\n", "IF NJLE, JUMP MA4 (NP);;\n", "MA4:\n",
          "JUMP MA1(NP);;\n", "MA6:\n", "JUMP MA4(NP);;\n", "JUMP MA6;;\n", "MA3:\n"},
         {"JUMP MA3;;\n", "IF NJLE, JUMP MA3 (NP);;\n", "JUMP MA3(NP);;\n", "MA3:\n"}},
        // A label left for jumping to itself, whose jump a later label renames,
        // is bypassed once its jump goes elsewhere.
        {"a jump renamed behind its label",
         {"MA5X:\n", "JUMP MA5X;;\n", "NOP;;\n", "NOP;;\n", "NOP;;\n", "MA5:\n", "JUMP MA9;;\n", "MA9:\n"},
         {"JUMP MA9;;\n", "NOP;;\n", "NOP;;\n", "NOP;;\n", "JUMP MA9;;\n", "MA9:\n"}},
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
    // A line that also computes, sets flags or jumps keeps the variable.
    for (const char* shared : {"[J31+@IGN@2@X]=XR6; XR1 = R2 - R3;;\n",
                               "XR1 = R2 - R3; [J31+@IGN@2@X]=XR6;;\n", "[J31+@IGN@2@X]=XR6; JUMP MA1;;\n"}) {
        Lines kept = stores;
        kept[3] = shared;
        EXPECT_EQ(Optimized(kept, 2).size(), kept.size()) << shared;
    }
    // A conditional store goes with the others.
    Lines conditional = stores;
    conditional[3] = "IF XALT; DO, [J31+@IGN@2@X]=XR6;;\n";
    EXPECT_EQ(Optimized(conditional, 2), (Lines{"@EVENTPOINTER:\n", "@FINISHPOINTER:\n"}));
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

TEST(TigerOptimizer, ElementsAreCutIntoUpperCaseLinesInTheirOrder) {
    const struct {
        Lines in, out;
    } cases[] = {
        {{"nop;;\n  jump ma1;;\nxr1 = r2;;\n"}, {"NOP;;\n", "JUMP MA1;;\n", "XR1 = R2;;\n"}},
        // Empty and blank lines go; the last line gets its line feed.
        {{"\n  nop;;\n \n  xr1 = r2;;", "j0 = 5;;"}, {"NOP;;\n", "XR1 = R2;;\n", "J0 = 5;;\n"}},
        {{" @EVENTPOINTER:\nnop;;\n", "xr1 = r2;;\n"}, {"@EVENTPOINTER:\n", "NOP;;\n", "XR1 = R2;;\n"}},
        {{"  \n\n", ""}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Optimized(c.in, 1), c.out) << c.in[0];
}

TEST(TigerOptimizer, TheListingHoldsWhatTheBackEndGets) {
    const auto dir = std::filesystem::temp_directory_path() / ("tiger_opt_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    Lines out = Optimized({"nop;;\nJUMP MA1;;\n"}, 0, true);
    std::ifstream in("ORVEL.opt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(s.str(), "NOP;;\nJUMP MA1;;\n");
    EXPECT_EQ(out, (Lines{"NOP;;\n", "JUMP MA1;;\n"}));
}

} // namespace

namespace {

// The sweep as a walk over every line for every definition.
int NaiveSweep(Lines parts[3]) {
    int result = 0;
    for (size_t k = 0; k + 1 < parts[0].size(); ++k) {
        const std::string flat = RemoveBlanks(parts[0][k]);
        if (StartsWith(flat, "INITEND")) break;
        if (!StartsWith(flat, "@") || Contains(flat, "[")) continue;
        const std::string s = flat.substr(0, flat.find(';'));
        bool written = true;
        for (int p = 0; p < 3 && written; ++p)
            for (size_t i = p == 0 ? k : 0; i < parts[p].size() && written; ++i) {
                const std::string f = RemoveBlanks(parts[p][i]);
                size_t q = f.find(s);
                if (q == std::string::npos || (p == 0 && f == s + ";\n")) continue;
                written = IsSymbolWritten_tiger(s, f) &&
                          (q == 0 || (f[q - 1] == '+' && q + s.size() < f.size() && f[q + s.size()] == ']'));
                // and the line does nothing else: each instruction writes s.
                std::stringstream pieces(f.substr(0, f.find(";;")));
                for (std::string piece; written && std::getline(pieces, piece, ';');)
                    written = piece.find('=') != std::string::npos && piece.find(s) < piece.find('=');
            }
        if (!written) continue;
        for (int p = 0; p < 3; ++p)
            for (size_t i = p == 0 ? k : 0; i < parts[p].size();)
                if (Contains(RemoveBlanks(parts[p][i]), s)) {
                    parts[p].erase(parts[p].begin() + static_cast<std::ptrdiff_t>(i));
                    result = 1;
                } else {
                    ++i;
                }
        --k;
    }
    return result;
}

TEST(TigerOptimizer, TheIndexedSweepDeletesWhatAWalkOverEveryLineDeletes) {
    std::mt19937 random(11);
    const char* names[] = {"@IGN@2@A", "@IGN@2@AB", "@ILN@0@C", "@IGN@E@D"};
    for (int round = 0; round < 200; ++round) {
        Lines parts[3];
        for (int p = 0; p < 3; ++p)
            for (int n = 0; n < 12; ++n) {
                const std::string s = names[random() % 4];
                switch (random() % 6) {
                case 0:
                    parts[p].push_back(s + ";\n");
                    break;
                case 1:
                    parts[p].push_back("[J31 + " + s + "] = XR5;;\n");
                    break;
                case 2:
                    parts[p].push_back("XR5 = [J31 + " + s + "];;\n");
                    break;
                case 3:
                    parts[p].push_back(s + " = XR1;;\n");
                    break;
                case 4:
                    parts[p].push_back(random() % 4 ? "NOP;;\n" : "INITEND:\n");
                    break;
                default:
                    parts[p].push_back("[J31+" + s + "]=XR5;[J0+" + names[random() % 4] + "]=XR6;;\n");
                    break;
                }
            }
        Lines expected[3] = {parts[0], parts[1], parts[2]};
        const int naive = NaiveSweep(expected);
        for (int p = 0; p < 3; ++p)
            g_OptimizerParts_tiger[p] = parts[p];
        EXPECT_EQ(RemoveWriteOnlyVariables_tiger(), naive) << round;
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(g_OptimizerParts_tiger[p], expected[p]) << round << " part " << p;
            g_OptimizerParts_tiger[p].clear();
        }
        // Sweeping until done on one index leaves what sweeps over the
        // closed-up parts leave.
        Lines done[3] = {parts[0], parts[1], parts[2]};
        int any = 0;
        while (NaiveSweep(done))
            any = 1;
        for (int p = 0; p < 3; ++p)
            g_OptimizerParts_tiger[p] = parts[p];
        EXPECT_EQ(RemoveAllWriteOnlyVariables_tiger(), any) << round;
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(g_OptimizerParts_tiger[p], done[p]) << round << " part " << p;
            g_OptimizerParts_tiger[p].clear();
        }
    }
}

} // namespace
