// Whole processes compiled at OPT_LEVEL 0, 1 and 2: the EVENT section of
// the generated (and optimised) program runs on the text machine, which
// checks the values it leaves in PAR_n and in the DATA structures.
#include "../sharc_text_machine.h"

#include "opt/optimizer.h"

#include "build_settings.h"
#include "compile_error.h"
#include "front/front.h"
#include "ide_globals.h"
#include "main_frame.h"
#include "port.h"
#include "state.h"
#include "text_utils.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

constexpr uint32_t kDataBase = 0x1000; // where the tests put DATA structure 1

std::string Par(int n) {
    return "@IGN@LD@PAR_" + std::to_string(n);
}

class ProgramValues : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("sharc_values_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        g_DeviceNumber = 0;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The EVENT section of `source` (its statements after "EVENT:") built
    // as a high-priority timer process at `level`; empty with `failure`
    // set when the build stops.
    Lines Event(const std::string& declarations, const std::string& statements, int processor, int level,
                std::string& failure) {
        const std::string base = (m_dir / "VALUES").string();
        std::ofstream(base + ".BAS", std::ios::binary) << declarations << "EVENT:\n" << statements;
        MainFrame().BeginBuild();
        g_OptimizeEnabled = level > 0;
        g_HighPriorityProcess = 1;
        Lines program;
        try {
            CompileSource_adsp(base, 1, 0, 0, 0, processor, 0, 0, 0, 1, level, 0, 1, nullptr, 0);
            if (MainFrame().ErrorCount() == 0 && level > 0) OptimizeAssembly_adsp(processor, 0, 0, level);
            program = g_AsmLines;
        } catch (CCompilerexception& e) {
            failure = "compile error " + std::to_string(e.m_ErrorNumber);
        }
        for (const BuildMessage& m : MainFrame().Messages())
            if (m.kind == BuildMessage::Error) failure += m.text + " [" + m.lineText + "]\n";
        g_AsmLines.clear();
        ResetCompilerState_adsp();
        g_OptimizeEnabled = 0;
        Lines event;
        bool in = false;
        for (const std::string& element : program) {
            size_t start = 0;
            while (start < element.size()) {
                size_t end = element.find('\n', start);
                if (end == std::string::npos) end = element.size();
                const std::string line = port::ToUpperAscii(RemoveBlanks(element.substr(start, end - start)));
                start = end + 1;
                if (line == "@EVENTPOINTER;") in = true;
                if (line == "MAINTENDE:;") in = false;
                if (in) event.push_back(line);
            }
        }
        return event;
    }

    fs::path m_dir;
};

// One process and what it computes: the inputs, then the expected values.
struct Case {
    const char* name;
    const char* declarations;
    const char* statements;
    std::vector<std::pair<int, int32_t>> inputs, outputs; // PAR number, value
};

void ExpectValues(ProgramValues& fixture, const std::vector<Case>& cases,
                  const std::function<Lines(const Case&, int, int, std::string&)>& build) {
    for (const Case& c : cases)
        for (int processor : {21062, 21160})
            for (int level : {0, 1, 2}) {
                std::string failure;
                const Lines event = build(c, processor, level, failure);
                ASSERT_EQ(failure, "") << c.name;
                SharcTextMachine m;
                std::string unknown;
                ASSERT_TRUE(m.Load(event, unknown)) << c.name << ": " << unknown;
                m.mem[(processor == 21160 ? 0x50131u : 0x30131u)] = kDataBase;
                for (const auto& [n, v] : c.inputs)
                    m.dm[Par(n)] = static_cast<uint32_t>(v);
                ASSERT_TRUE(m.Run()) << c.name;
                for (const auto& [n, v] : c.outputs)
                    EXPECT_EQ(static_cast<int32_t>(m.dm[Par(n)]), v)
                        << c.name << ": PAR_" << n << " on the " << processor << " at level " << level;
            }
    (void)fixture;
}

TEST_F(ProgramValues, EdgesOfTheSource) {
    const std::vector<Case> cases = {
        // The constant register of 1 replaces R2 up to its next load, 0FFF2H:
        // the F2 inside the number is no register.
        {"hex constant beside a constant register",
         "",
         "PAR_11 = PAR_1 AND 1\nPAR_12 = PAR_1 AND 1\nPAR_13 = PAR_1 AND 1\nPAR_14 = PAR_1 AND 1\n"
         "PAR_15 = PAR_1 AND 1\nPAR_16 = PAR_1 AND 1\nPAR_10 = (1 AND PAR_2) + 0FFF2H\n",
         {{1, 3}, {2, 16}},
         {{10, 65522}, {11, 1}, {16, 1}}},
        {"short hex constant beside a constant register",
         "",
         "PAR_11 = PAR_1 AND 1\nPAR_12 = PAR_1 AND 1\nPAR_13 = PAR_1 AND 1\nPAR_14 = PAR_1 AND 1\n"
         "PAR_15 = PAR_1 AND 1\nPAR_16 = PAR_1 AND 1\nPAR_9 = (1 OR PAR_2) + 0F2H\n",
         {{1, 3}, {2, 16}},
         {{9, 17 + 0xF2}}},
        // An index written with AND, OR or XOR is an expression, not its first number.
        {"DATA index with AND",
         "GLOBAL DATA_1[16] AS INTEGER\n",
         "DATA_1[12 AND 6] = 5\nPAR_10 = DATA_1[4]\n",
         {},
         {{10, 5}}},
        {"DATA index with OR",
         "GLOBAL DATA_1[16] AS INTEGER\n",
         "DATA_1[11] = 7\nPAR_10 = DATA_1[9 OR 2]\n",
         {},
         {{10, 7}}},
        {"DATA index with XOR",
         "GLOBAL DATA_1[16] AS INTEGER\n",
         "DATA_1[9 XOR 8] = 3\nPAR_10 = DATA_1[1]\nPAR_11 = DATA_1[9]\n",
         {},
         {{10, 3}, {11, 0}}},
        {"DATA index in an 8-element structure",
         "GLOBAL DATA_1[8] AS INTEGER\n",
         "DATA_1[63615 AND 7] = 5\nPAR_10 = DATA_1[7]\n",
         {},
         {{10, 5}}},
        // Division by a variable is exact over the whole range.
        {"division by a variable",
         "",
         "PAR_10 = PAR_1 / PAR_2\nPAR_11 = PAR_3 / PAR_4\nPAR_12 = PAR_5 / PAR_6\nPAR_13 = PAR_7 / PAR_8\n",
         {{1, 123456789}, {2, 10}, {3, 16777217}, {4, 1}, {5, INT_MAX}, {6, 3}, {7, INT_MIN}, {8, 3}},
         {{10, 12345678}, {11, 16777217}, {12, 715827882}, {13, -715827882}}},
        // -2^31 / -1 wraps to -2^31, as the constant folds do.
        {"most negative by minus one",
         "",
         "PAR_10 = PAR_1 / PAR_2\nPAR_11 = PAR_1 / (-1)\nPAR_12 = (0 - 2147483647 - 1) / (-1)\n",
         {{1, INT_MIN}, {2, -1}},
         {{10, INT_MIN}, {11, INT_MIN}, {12, INT_MIN}}},
    };
    ExpectValues(*this, cases, [&](const Case& c, int processor, int level, std::string& failure) {
        return Event(c.declarations, c.statements, processor, level, failure);
    });
}

} // namespace
