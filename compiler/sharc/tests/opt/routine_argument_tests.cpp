// A routine's parameter that begins a statement's argument list or a
// condition's last part, given an argument of several operands: the whole
// value reaches the statement or the comparison. Whole processes at OPT_LEVEL
// 0, 1 and 2 run on the text machine, which checks PAR_n and memory.
#include "sharc/tests/support/process_build.h"
#include "sharc/tests/support/sharc_text_machine.h"

#include "sharc/opt/optimizer.h"

#include "build_settings.h"
#include "compile_error.h"
#include "ide_globals.h"
#include "main_frame.h"
#include "port.h"
#include "sharc/front/front.h"
#include "sharc/state.h"
#include "text_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Gives the key under which PAR_n is found in the text machine's dm, so ParName(10) is
// "@IGN@LD@PAR_10". Both the inputs and the expected values go through it, which keeps the
// spelling in one place. It is in capitals, as are the lines that Event hands to the machine.
std::string ParName(int n) {
    return "@IGN@LD@PAR_" + std::to_string(n);
}

// Fixture that turns Basic source into the list of instruction lines the tests run or compare. The
// source passes through a real file in m_dir, so Event relies on SetUp having made that directory.
class SharcRoutineArguments : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test binaries running at the same time out of each other's
        // directory. Tests within one process reuse the name, since TearDown removes the directory
        // after each.
        m_dir = fs::temp_directory_path() / ("sharc_routine_arguments_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        // The device number is a global, so it is set before each test and does not depend on what
        // ran earlier.
        g_DeviceNumber = 0;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The EVENT section of the process built at `level`, from its pointer to
    // MAINTENDE, with its THEN blocks behind it; empty with `failure` set when the build stops.
    Lines Event(const std::string& source, int processor, int level, std::string& failure) {
        const std::string base = (m_dir / "ROUTINES").string();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the build is given its path. A later call in the same test overwrites
        // the file.
        std::ofstream(base + ".BAS", std::ios::binary) << source;
        const Lines program = BuildProcessLines_adsp(base, processor, level, 0, failure);
        Lines event, outOfLine;
        bool in = false, ended = false, behind = false;
        // One element may hold several lines, so each is split at its newlines. With "A;\nB;" the
        // first pass takes 0 to 2 and restarts at 3; the second finds no newline, takes the rest,
        // and start passes the size, which ends the loop.
        for (const std::string& element : program)
            for (size_t start = 0; start < element.size();) {
                size_t end = element.find('\n', start);
                if (end == std::string::npos) end = element.size();
                // Blanks and case are removed first, so the comparisons below need one spelling
                // for each mark, and two builds can be compared line by line.
                const std::string line = port::ToUpperAscii(RemoveBlanks(element.substr(start, end - start)));
                start = end + 1;
                // The order of these checks decides which marks are kept. MAINTENDE ends the
                // section before the push, and @EVENTPOINTER opens it after the push, so neither
                // label is in the result.
                if (line == "MAINTENDE:;") in = false, ended = true;
                // A label starting with MASPRUNGINTERN counts only after MAINTENDE. It is kept as
                // the first line of its block, because the flag is set before the push and jumps
                // need the label as their target.
                if (ended && StartsWith(line, "MASPRUNGINTERN")) behind = true;
                if (line == "@FINISHPOINTER;") behind = false;
                // Lines of the surrounding process frame are left out, such as calls, returns and
                // the I8 load. Bit instructions go too, except those that set, clear or test
                // MODE1, which stay with the statements' code.
                const bool frame = (StartsWith(line, "BIT") && !StartsWith(line, "BITSETMODE1") &&
                                    !StartsWith(line, "BITCLRMODE1") && !StartsWith(line, "BITTSTMODE1")) ||
                                   StartsWith(line, "CALL") || StartsWith(line, "RTS") ||
                                   StartsWith(line, "RTI") || StartsWith(line, "I8=") ||
                                   StartsWith(line, "{") || StartsWith(line, "PRI_") || line == "INITEND";
                if (in && !frame) event.push_back(line);
                if (line == "@EVENTPOINTER;") in = true;
                if (behind && !frame) outOfLine.push_back(line);
            }
        if (!outOfLine.empty()) {
            // The blocks are appended after the event code, so straight-line execution would run
            // into them. This jump passes over them to the closing label, and they are entered
            // only by a jump to their own labels.
            event.push_back("JUMP(PC,ROUTINESENDE);");
            event.insert(event.end(), outOfLine.begin(), outOfLine.end());
            event.push_back("ROUTINESENDE:;");
        }
        return event;
    }

    fs::path m_dir;
};

// One process: its routines, the EVENT statements, PAR_1 = 2 and PAR_2 = 3
// as inputs, then the expected PAR values and memory words.
struct RoutineCase {
    std::string name, routines, statements;
    std::vector<std::pair<int, int32_t>> pars = {};
    std::vector<std::pair<uint32_t, int32_t>> words = {};
};

TEST_F(SharcRoutineArguments, AParameterThatBeginsAListOrAPartTakesItsWholeValue) {
    const std::string put = "SUB PUT(C, V)\nPOKE C, V\nENDSUB\n";
    // The offset of 2 is added to the address: PAR_1 + 4092 gives 4094, and the value lands in
    // word 4096.
    const std::string offset = "SUB PUTAT(C, V)\nPOKE_OFFSET_INT C, 2, V\nENDSUB\n";
    // V is tested in the first part and C begins the last one, after AND and after OR. With
    // S(PAR_1 * 3, PAR_2 + 3) both are 6, so V < 5 fails and PAR_10 stays 0, while V > 5 sets
    // PAR_11.
    const std::string both = "SUB S(C, V)\nIF ((V < 5) AND C > 2) THEN\nPAR_10 = 1\nENDIF\n"
                             "IF ((V > 5) OR C > 4) THEN\nPAR_11 = 1\nENDIF\nENDSUB\n";
    // The loop counts in PAR_10 until it exceeds C: PAR_1 + PAR_2 is 5, so it stops at 6. The
    // first part ends the loop at 10 if the comparison with C never holds.
    const std::string until =
        "SUB U(C)\nPAR_10 = 0\nDO\nPAR_10 = PAR_10 + 1\nUNTIL ((PAR_10 > 9) OR C < PAR_10)\n"
        "ENDSUB\n";
    const std::vector<RoutineCase> cases = {
        {"POKE with a sum first", put, "PUT(PAR_1 + 4094, PAR_2 * 2)\n", {}, {{4096, 6}}},
        {"POKE with a product first", put, "PUT(PAR_1 * 2048, PAR_2 + 4)\n", {}, {{4096, 7}}},
        {"POKE with a group first", put, "PUT((PAR_1 + 4094), PAR_2)\n", {}, {{4096, 3}}},
        {"POKE with a group and more first", put, "PUT((PAR_1 + 2) * 1024, PAR_2 - 5)\n", {}, {{4096, -2}}},
        {"POKE with a name first", put, "PAR_5 = 4096\nPUT(PAR_5, PAR_2)\n", {}, {{4096, 3}}},
        {"POKE_OFFSET_INT with a sum first", offset, "PUTAT(PAR_1 + 4092, PAR_2 + PAR_1)\n", {}, {{4096, 5}}},
        {"IF parts, the first holds",
         both,
         "PAR_10 = 0\nPAR_11 = 0\nS(PAR_1 + 1, PAR_2)\n",
         {{10, 1}, {11, 0}},
         {}},
        {"IF parts, the second holds",
         both,
         "PAR_10 = 0\nPAR_11 = 0\nS(PAR_1 * 3, PAR_2 + 3)\n",
         {{10, 0}, {11, 1}},
         {}},
        {"IF parts, neither holds",
         both,
         "PAR_10 = 0\nPAR_11 = 0\nS(PAR_1 - 1, PAR_2)\n",
         {{10, 0}, {11, 0}},
         {}},
        {"IF parts with a group",
         both,
         "PAR_10 = 0\nPAR_11 = 0\nS((PAR_2), PAR_1)\n",
         {{10, 1}, {11, 0}},
         {}},
        {"UNTIL part", until, "U(PAR_1 + PAR_2)\n", {{10, 6}}, {}},
        {"UNTIL part with a group", until, "U((PAR_2) * 2)\n", {{10, 7}}, {}},
    };
    for (const RoutineCase& c : cases)
        for (int processor : {21062, 21160})
            for (int level : {0, 1, 2}) {
                const std::string road =
                    c.name + " on the " + std::to_string(processor) + " at level " + std::to_string(level);
                std::string failure;
                const Lines event = Event(c.routines + "EVENT:\n" + c.statements, processor, level, failure);
                EXPECT_EQ(failure, "") << road;
                // A failed build is reported and skipped, so the other processors and levels still
                // run. The ASSERT checks below end the whole test instead.
                if (!failure.empty()) continue;
                SharcTextMachine m;
                std::string unknown;
                ASSERT_TRUE(m.Load(event, unknown)) << road << ": " << unknown;
                // Each run has a new machine, so the inputs are set again and no result carries
                // over from another level.
                m.dm[ParName(1)] = 2;
                m.dm[ParName(2)] = 3;
                ASSERT_TRUE(m.Run()) << road;
                std::string code;
                for (const std::string& line : event)
                    code += line + "\n";
                for (const auto& [n, v] : c.pars)
                    EXPECT_EQ(static_cast<int32_t>(m.dm[ParName(n)]), v) << road << ": PAR_" << n << "\n"
                                                                         << code;
                for (const auto& [address, v] : c.words)
                    EXPECT_EQ(static_cast<int32_t>(m.mem[address]), v) << road << ": word " << address << "\n"
                                                                       << code;
            }
}

// The DAC's clamp is beyond the text machine: a routine's DAC line builds
// to the code of the same line written out, each argument in its group.
TEST_F(SharcRoutineArguments, ADacInARoutineBuildsAsTheLineWrittenOut) {
    const std::string routine = "SUB D(C, V)\nDAC C, V\nENDSUB\nSUB DX(C, V)\nDACX C, V\nENDSUB\n";
    // The right side puts each computed argument in its own brackets, the form the expansion has
    // to match. The plain constant 7 stands without them.
    const std::pair<const char*, const char*> rows[] = {
        {"D(PAR_1 - 1, PAR_2 + 4)", "DAC((PAR_1 - 1), (PAR_2 + 4))"},
        {"D((PAR_1) * 4, PAR_2 * 1000)", "DAC(((PAR_1) * 4), (PAR_2 * 1000))"},
        {"D((PAR_2 + 2), 1000 - PAR_1)", "DAC((PAR_2 + 2), (1000 - PAR_1))"},
        {"DX(PAR_1 + PAR_2, 7)", "DACX((PAR_1 + PAR_2), 7)"},
    };
    for (const auto& [call, written] : rows)
        for (int processor : {21062, 21160})
            for (int level : {0, 1, 2}) {
                std::string failure, writtenFailure;
                const Lines expanded = Event(routine + "EVENT:\n" + call + "\n", processor, level, failure);
                const Lines direct =
                    Event("EVENT:\n" + std::string(written) + "\n", processor, level, writtenFailure);
                EXPECT_EQ(failure, "") << call << " on the " << processor << " at level " << level;
                // The written line is the reference, so the test stops if it does not build;
                // comparing against it would mean nothing.
                ASSERT_EQ(writtenFailure, "") << written;
                EXPECT_EQ(expanded, direct) << call << " on the " << processor << " at level " << level;
            }
}

// A CASE list holds numbers only: a parameter given an expression there gets
// the error that says so, as the list written out does.
TEST_F(SharcRoutineArguments, ACaseListOfAParameterKeepsItsError) {
    const std::string routine = "SUB K(C)\nSELECTCASE PAR_1\nCASE C, 5\nPAR_10 = 1\nENDSELECT\nENDSUB\n";
    // A sum, a bracketed name and a bare name are all refused, since none is a number. The
    // returned lines are ignored; a build that succeeds leaves failure empty and so fails the
    // check.
    for (const char* call : {"K(PAR_2 + 1)", "K((PAR_2))", "K(PAR_2)"})
        for (int processor : {21062, 21160}) {
            std::string failure;
            Event(routine + "EVENT:\n" + call + "\n", processor, 0, failure);
            // Only the start of the message is compared, so text following it does not matter.
            EXPECT_TRUE(StartsWith(failure, "For CASE you can only use integers from 0 to 255."))
                << call << ": " << failure;
        }
}

} // namespace
