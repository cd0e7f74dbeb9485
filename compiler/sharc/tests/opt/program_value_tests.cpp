// Whole processes compiled at OPT_LEVEL 0, 1 and 2: the EVENT section of
// the generated (and optimised) program runs on the text machine, which
// checks the values it leaves in PAR_n and in the DATA structures.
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
#include "test_relations.h"
#include "test_rounds.h"
#include "text_utils.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <regex>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

constexpr uint32_t kDataBase = 0x1000; // where the tests put DATA structure 1

std::string Par(int n) {
    return "@IGN@LD@PAR_" + std::to_string(n);
}

enum class Where { Init, Event, SelectCase };

class ProgramValues : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("sharc_values_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        g_DeviceNumber = 0;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The statements of `source` built at `level` and `priority` (0 high, 1
    // low), placed as `where` says, and the lines that run them; empty with
    // `failure` set when the build stops.
    Lines Event(const std::string& declarations, const std::string& statements, int processor, int level,
                std::string& failure, int priority = 0, Where where = Where::Event) {
        const std::string base = (m_dir / "VALUES").string();
        std::ofstream source(base + ".BAS", std::ios::binary);
        source << declarations;
        if (where == Where::Init) source << "INIT:\n" << statements << "EVENT:\n";
        if (where == Where::Event) source << "EVENT:\n" << statements;
        if (where == Where::SelectCase)
            source << "EVENT:\nSELECTCASE PAR_79\nCASE 0\n" << statements << "ENDSELECT\n";
        source.close();
        const Lines program = BuildProcessLines_adsp(base, processor, level, priority, failure);
        // Where the statements' code lies: the EVENT section, the INIT
        // section behind the frame's start, or the CASE block out of line.
        static const std::pair<const char*, const char*> kRegions[] = {
            {"", "@EVENTPOINTER;"},
            {"@EVENTPOINTER;", "MAINTENDE:;"},
            {"MASELECT1CASE1:;", "JUMP(PC,MASELECT1ENDE);"}};
        const auto [first, last] = kRegions[static_cast<int>(where)];
        Lines event, constants, outOfLine;
        bool in = *first == '\0', dispatch = where == Where::SelectCase, ended = false, behind = false;
        for (const std::string& element : program) {
            size_t start = 0;
            while (start < element.size()) {
                size_t end = element.find('\n', start);
                if (end == std::string::npos) end = element.size();
                const std::string line = port::ToUpperAscii(RemoveBlanks(element.substr(start, end - start)));
                start = end + 1;
                if (line == first) {
                    in = true;
                    continue;
                }
                // The constant registers that the EVENT section loads before
                // it jumps to the CASE block.
                if (dispatch && StartsWith(line, "JUMPR(")) dispatch = false;
                static const std::regex kConstantLoad(R"(^R\d+=-?[0-9][0-9A-F]*;$)");
                if (dispatch && std::regex_match(line, kConstantLoad)) constants.push_back(line);
                if (line == last) in = false, ended = true;
                // The THEN blocks of the EVENT section's IFs stand behind its
                // frame, up to the FINISH section.
                static const std::regex kBlock(R"(^MASPRUNGINTERN\d+:;$)");
                if (where == Where::Event && ended && std::regex_match(line, kBlock)) behind = true;
                if (line == "@FINISHPOINTER;") behind = false;
                // The frame's own lines: the process's status and its return;
                // the calls of library routines stay.
                const bool frame = (StartsWith(line, "BIT") && !StartsWith(line, "BITSETMODE1") &&
                                    !StartsWith(line, "BITCLRMODE1") && !StartsWith(line, "BITTSTMODE1")) ||
                                   (StartsWith(line, "CALL") && !StartsWith(line, "CALL(PC,@CALL@LIB")) ||
                                   StartsWith(line, "RTS") || StartsWith(line, "RTI") ||
                                   StartsWith(line, "I8=") || StartsWith(line, "{") ||
                                   StartsWith(line, "PRI_") || line == "INITEND";
                if (in && !frame) event.push_back(line);
                if (behind && !frame) outOfLine.push_back(line);
            }
        }
        if (!outOfLine.empty()) {
            event.push_back("JUMP(PC,VALUESENDE);");
            event.insert(event.end(), outOfLine.begin(), outOfLine.end());
            event.push_back("VALUESENDE:;");
        }
        constants.insert(constants.end(), event.begin(), event.end());
        return constants;
    }

    fs::path m_dir;
};

// One process and what it computes: the inputs, then the expected values.
struct Case {
    std::string name, declarations, statements;
    std::vector<std::pair<int, int32_t>> inputs, outputs; // PAR number, value
};

// How a process is built: processor, level, priority, where its statements stand.
struct Road {
    int processor, level, priority;
    Where where;
    std::string Name() const {
        static const char* const kWhere[] = {"INIT", "EVENT", "a CASE block"};
        return "on the " + std::to_string(processor) + " at level " + std::to_string(level) +
               (priority == 0 ? ", high priority, in " : ", low priority, in ") +
               kWhere[static_cast<int>(where)];
    }
};

void ExpectValues(ProgramValues& fixture, const std::vector<Case>& cases,
                  const std::function<Lines(const Case&, const Road&, std::string&)>& build,
                  const std::vector<int>& priorities = {0},
                  const std::vector<Where>& places = {Where::Event}) {
    for (const Case& c : cases)
        for (int processor : {21062, 21160})
            for (int level : {0, 1, 2})
                for (int priority : priorities)
                    for (Where where : places) {
                        const Road road{processor, level, priority, where};
                        std::string failure;
                        const Lines event = build(c, road, failure);
                        ASSERT_EQ(failure, "") << c.name;
                        SharcTextMachine m;
                        std::string unknown;
                        ASSERT_TRUE(m.Load(event, unknown))
                            << c.name << ": " << unknown << " " << road.Name();
                        m.mem[(processor == 21160 ? 0x50131u : 0x30131u)] = kDataBase;
                        for (const auto& [n, v] : c.inputs)
                            m.dm[Par(n)] = static_cast<uint32_t>(v);
                        ASSERT_TRUE(m.Run()) << c.name;
                        for (const auto& [n, v] : c.outputs)
                            EXPECT_EQ(static_cast<int32_t>(m.dm[Par(n)]), v)
                                << c.name << ": PAR_" << n << " " << road.Name() << "\n"
                                << [&] {
                                       std::string t;
                                       for (auto& l : event)
                                           t += l + "\n";
                                       return t;
                                   }();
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
        // An index of one number with a decimal point is a FLOAT line, cut
        // toward zero; the 21062 took the number's text for the offset.
        {"DATA index of a number with a decimal point",
         "GLOBAL DATA_1[16] AS INTEGER\n",
         "DATA_1[1] = 4\nDATA_1[2.5] = 7\nPAR_10 = DATA_1[2]\nPAR_11 = DATA_1[1.75]\nPAR_12 = DATA_1[2.0]\n",
         {},
         {{10, 7}, {11, 4}, {12, 7}}},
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
        // A division by a constant folds with nothing beside it: X / 2 * 3 is
        // (X / 2) * 3, X * 6 / 10 is (X * 6) / 10.
        {"folds beside divisions",
         "",
         "PAR_10 = PAR_1 / 2 * 3\nPAR_11 = PAR_1 * 6 / 10\nPAR_12 = PAR_2 / 10 * 3\nPAR_13 = PAR_2 / 3 / 2\n"
         "PAR_14 = PAR_2 - 6 / 10\nPAR_15 = PAR_2 / 10 + 3\nPAR_16 = 3 * PAR_2 / 10\nPAR_17 = PAR_1 / 2 ^ 2\n"
         "PAR_18 = PAR_2 / 10 * 3 / 7\n",
         {{1, 7}, {2, -123}},
         {{10, 9}, {11, 4}, {12, -36}, {13, -20}, {14, -123}, {15, -9}, {16, -36}, {17, 1}, {18, -5}}},
        // -2^31 / -1 wraps to -2^31, as the constant folds do.
        {"most negative by minus one",
         "",
         "PAR_10 = PAR_1 / PAR_2\nPAR_11 = PAR_1 / (-1)\nPAR_12 = (0 - 2147483647 - 1) / (-1)\n",
         {{1, INT_MIN}, {2, -1}},
         {{10, INT_MIN}, {11, INT_MIN}, {12, INT_MIN}}},
        // A - B / C subtracts the quotient also where B is the least
        // integer, or a product that becomes it, and B is a number.
        {"least integer divided behind a minus",
         "",
         "PAR_10 = PAR_1 - 080000000H / 31\nPAR_11 = 65535 - 080000000H / 31\n"
         "PAR_12 = PAR_1 - 1073741824 * 2 / 3\nPAR_13 = PAR_1 - 1073741824 * PAR_2 / 3\n"
         "PAR_14 = PAR_1 - NOT(07FFFFFFFH) / PAR_3\nPAR_15 = PAR_1 - 080000000H / PAR_3 * 2\n"
         "IF (PAR_1 - 080000000H / 31 > 0) THEN\nPAR_16 = 1\nENDIF\n",
         {{1, 0}, {2, 2}, {3, 31}},
         {{10, 69273666},
          {11, 69339201},
          {12, 715827882},
          {13, 715827882},
          {14, 69273666},
          {15, 138547332},
          {16, 1}}},
        // "^" binds to the left, whether its exponent is a number or not:
        // X ^ 3 ^ 2 is (X ^ 3) ^ 2.
        {"powers in a chain",
         "",
         "PAR_10 = PAR_1 ^ 3 ^ 2\nPAR_11 = PAR_2 ^ 2 ^ 2\nPAR_12 = 2 ^ PAR_2 ^ 2\nPAR_13 = PAR_1 ^ PAR_2 ^ "
         "2\n"
         "PAR_14 = 80 / PAR_1 ^ 2 ^ 2\nPAR_15 = PAR_1 ^ 3 ^ 2 ^ 2\nPAR_16 = (PAR_1 + 0) ^ 2 ^ 2\n"
         "PAR_17 = PAR_1 ^ 2 ^ 2 * PAR_1\nPAR_18 = PAR_1 ^ 2 ^ PAR_2\n"
         // Multiplied out, the powers of numbers are exact where a FLOAT is not.
         "PAR_19 = (PAR_5 + 0) ^ 3 ^ 2\nPAR_20 = PAR_5 ^ PAR_6 ^ 2\n",
         {{1, 2}, {2, 3}, {5, 35}, {6, 3}},
         {{10, 64},
          {11, 81},
          {12, 64},
          {13, 64},
          {14, 5},
          {15, 4096},
          {16, 16},
          {17, 32},
          {18, 64},
          {19, 1838265625},
          {20, 1838265625}}},
        // A group squared is the group times itself, whatever stands beside it.
        {"squared groups beside other operands",
         "",
         "PAR_10 = 5 - 3 * (PAR_2 + 1) ^ 2\nPAR_11 = 5 - 3 * (PAR_2 + 1) ^ 2 / 2\n"
         "PAR_12 = 7 * (2 + PAR_1) ^ 2 - (2 + PAR_1) ^ 2\nPAR_13 = 7 - PAR_3 - PAR_2 * (PAR_2 - PAR_2) ^ 2\n"
         "PAR_14 = (7 + 2) ^ 2 - 2 * (7 - PAR_2) ^ 2 * (PAR_1 - 2) ^ 2\n",
         {{1, 3}, {2, 1}, {3, 5}},
         {{10, -7}, {11, -1}, {12, 150}, {13, 2}, {14, 81 - 2 * 36 * 1}}},
    };
    ExpectValues(*this, cases, [&](const Case& c, const Road& road, std::string& failure) {
        return Event(c.declarations, c.statements, road.processor, road.level, failure, road.priority,
                     road.where);
    });
}

TEST_F(ProgramValues, RoutineArgumentsAreValues) {
    // An argument of several operands is one value in the routine's body.
    const std::vector<Case> cases = {
        {"routine arguments",
         "SUB MULTO(X, V)\nX = X * V\nENDSUB\nFUNCTION TWICE(P) AS INTEGER\nTWICE = 2 * P\nENDFUNCTION\n",
         "MULTO(PAR_1, PAR_2 + 1)\nPAR_10 = TWICE(PAR_2 - PAR_3)\nPAR_4 = 7\nMULTO PAR_4, -PAR_2\n"
         "PAR_5 = 2\nMULTO(PAR_5, PAR_2 AND 1)\n",
         {{1, 5}, {2, 3}, {3, 4}},
         {{1, 20}, {10, -2}, {4, -21}, {5, 2}}},
    };
    ExpectValues(*this, cases, [&](const Case& c, const Road& road, std::string& failure) {
        return Event(c.declarations, c.statements, road.processor, road.level, failure, road.priority,
                     road.where);
    });
}

// ---- random processes ----

// A piece of source and the value it has.
struct Term {
    std::string text;
    int32_t value;
};

int32_t Wrap(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// The rules of 32-bit integer arithmetic: it wraps, and the quotient is
// cut toward zero, -2^31 / -1 giving -2^31.
int32_t Apply(const std::string& op, int32_t a, int32_t b) {
    if (op == "+") return Wrap(int64_t{a} + b);
    if (op == "-") return Wrap(int64_t{a} - b);
    if (op == "*") return Wrap(int64_t{a} * b);
    if (op == "/") return a == INT_MIN && b == -1 ? INT_MIN : a / b;
    if (op == "AND") return a & b;
    if (op == "OR") return a | b;
    return a ^ b;
}

// Processes of random statements: numbers holding the name of a float
// register (0FFF2H holds F2) beside the constant registers that the many
// loads of the same number make at OPT_LEVEL 2; DATA indices written with
// AND, OR and XOR; chains of * and / and of + and -; divisions by variables
// and constants over the whole 32-bit range.
class RandomProcess {
public:
    explicit RandomProcess(uint32_t seed) : m_rng(seed) {
        static const int32_t kSpecial[] = {INT_MIN, -1, INT_MAX, 0, 1, -2, 3, 0x7FFF, INT_MIN + 1};
        for (int n = 1; n <= kInputs; ++n) {
            const int32_t v = Pick(3) ? kSpecial[Pick(9)] : static_cast<int32_t>(m_rng());
            m_case.inputs.push_back({n, v});
            m_inputs[n] = v;
        }
        m_case.declarations = "GLOBAL DATA_1[16] AS INTEGER\n";
        for (int n = 0; n < kStatements; ++n) {
            if (Pick(4) == 0) {
                const Term index = Index();
                const Term value = Expression(2);
                m_case.statements += "DATA_1[" + index.text + "] = " + value.text + "\n";
                m_data[index.value] = value.value;
            } else {
                const Term value = Expression(3);
                const int par = kFirstOutput + n;
                m_case.statements += "PAR_" + std::to_string(par) + " = " + value.text + "\n";
                m_case.outputs.push_back({par, value.value});
            }
        }
        for (int k = 0; k < 16; ++k) {
            m_case.statements += "PAR_" + std::to_string(kFirstOutput + kStatements + k) + " = DATA_1[" +
                                 std::to_string(k) + "]\n";
            m_case.outputs.push_back({kFirstOutput + kStatements + k, m_data[k]});
        }
        m_case.name = "random process " + std::to_string(seed) + ":\n" + m_case.statements;
    }
    const Case& Get() const { return m_case; }

private:
    static constexpr int kInputs = 6, kStatements = 14, kFirstOutput = 10;

    int Pick(int n) { return static_cast<int>(m_rng() % static_cast<uint32_t>(n)); }

    Term Constant() {
        static const Term kConstants[] = {{"1", 1},
                                          {"1", 1},
                                          {"2", 2},
                                          {"3", 3},
                                          {"10", 10},
                                          {"7", 7},
                                          {"0FFF2H", 0xFFF2},
                                          {"0FFF2H", 0xFFF2},
                                          {"0F2H", 0xF2},
                                          {"0AF3H", 0xAF3},
                                          {"0F1F5H", 0xF1F5},
                                          {"0F9H", 0xF9},
                                          {"0F12H", 0xF12},
                                          {"0F0F1H", 0xF0F1},
                                          {"0F2F3H", 0xF2F3},
                                          {"0F4F5H", 0xF4F5},
                                          {"0F6F7H", 0xF6F7},
                                          {"0F8F9H", 0xF8F9},
                                          {"07FFFFFFFH", INT_MAX},
                                          {"2147483647", INT_MAX},
                                          {"(-1)", -1},
                                          {"(-7)", -7},
                                          {"(0 - 2147483647 - 1)", INT_MIN}};
        // One number in three is 1: its many loads make a constant register.
        if (Pick(3) == 0) return {"1", 1};
        return kConstants[Pick(static_cast<int>(std::size(kConstants)))];
    }
    Term Leaf() {
        switch (Pick(6)) {
        case 0:
        case 1:
        case 2: {
            const int n = 1 + Pick(kInputs);
            return {"PAR_" + std::to_string(n), m_inputs[n]};
        }
        case 3: {
            const Term index = Index();
            return {"DATA_1[" + index.text + "]", m_data[index.value]};
        }
        default:
            return Constant();
        }
    }
    // An index of 0 to 15, most of them written with AND, OR or XOR.
    Term Index() {
        const int32_t a = Pick(16), b = Pick(16);
        switch (Pick(5)) {
        case 0: {
            static const Term kWide[] = {{"63615", 63615}, {"0FFF2H", 0xFFF2}, {"12", 12}, {"0F7H", 0xF7}};
            const Term wide = kWide[Pick(4)];
            return {wide.text + " AND " + std::to_string(b), wide.value & b};
        }
        case 1:
            return {std::to_string(a) + " OR " + std::to_string(b), a | b};
        case 2:
            return {std::to_string(a) + " XOR " + std::to_string(b), a ^ b};
        case 3:
            return {"(" + std::to_string(a) + " AND " + std::to_string(b) + ") OR " + std::to_string(a & 1),
                    (a & b) | (a & 1)};
        default:
            return {std::to_string(a), a};
        }
    }
    // A divisor other than zero: the term itself, or a leaf that is not zero.
    Term Divisor(Term t) {
        for (int tries = 0; t.value == 0 && tries < 8; ++tries)
            t = Leaf();
        return t.value == 0 ? Term{"3", 3} : t;
    }
    Term Expression(int depth) {
        if (depth == 0 || Pick(4) == 0) return Leaf();
        static const char* const kOps[] = {"+", "-", "*", "/", "/", "AND", "OR", "XOR"};
        const int shape = Pick(3);
        if (shape == 0) {
            // A chain of one level, read from left to right: X / 2 * 3.
            const bool product = Pick(2) != 0;
            Term t = Expression(depth - 1);
            const int links = 2 + Pick(2);
            for (int k = 0; k < links; ++k) {
                const std::string op = product ? (Pick(2) ? "*" : "/") : (Pick(2) ? "+" : "-");
                Term next = Pick(2) ? Constant() : Leaf();
                if (op == "/") next = Divisor(next);
                t = {t.text + " " + op + " " + next.text, Apply(op, t.value, next.value)};
            }
            return {"(" + t.text + ")", t.value};
        }
        const std::string op = kOps[Pick(8)];
        const Term a = Expression(depth - 1);
        Term b = shape == 1 ? Constant() : Expression(depth - 1);
        if (op == "/") b = Divisor(b);
        return {"(" + a.text + " " + op + " " + b.text + ")", Apply(op, a.value, b.value)};
    }

    std::mt19937 m_rng;
    Case m_case;
    int32_t m_inputs[kInputs + 1] = {};
    int32_t m_data[16] = {};
};

TEST_F(ProgramValues, RandomProcessesKeepTheirValues) {
    std::vector<Case> cases;
    for (uint32_t seed = 1; seed <= uint32_t(tarvo_test::TestRounds(60)); ++seed)
        cases.push_back(RandomProcess(seed).Get());
    ExpectValues(*this, cases, [&](const Case& c, const Road& road, std::string& failure) {
        return Event(c.declarations, c.statements, road.processor, road.level, failure, road.priority,
                     road.where);
    });
}

// The same processes at both priorities, in INIT, in EVENT and in a CASE
// block: each priority and place lays out the sections the passes read in
// a way of its own (the jump behind the code, the calls, the frame).
TEST_F(ProgramValues, RandomProcessesKeepTheirValuesAtEveryPriorityAndPlace) {
    std::vector<Case> cases;
    for (uint32_t seed = 101; seed <= 100 + uint32_t(tarvo_test::TestRounds(24)); ++seed)
        cases.push_back(RandomProcess(seed).Get());
    ExpectValues(*this, cases,
                 [&](const Case& c, const Road& road, std::string& failure) {
                     return Event(c.declarations, c.statements, road.processor, road.level, failure,
                                  road.priority, road.where);
                 },
                 {0, 1}, {Where::Init, Where::Event, Where::SelectCase});
}

// Processes of the wider kind: DATA elements whose index is computed from
// the inputs, standing as any operand; negations, NOT, ABSI and the shifts,
// nested into one another; edge values (0, -1, the least integer) beside
// compares; assignments chosen by IF and ELSE on signed compares; FUNCTION
// calls inside expressions; built-ins, FUNCTIONs and indices of chains that
// take the registers; a SUB adding to an input or element it is
// given by address, and one adding to an element of a whole array it is
// given; a local array beside the DATA structure.
class RandomWideProcess {
public:
    explicit RandomWideProcess(uint32_t seed) : m_rng(seed) {
        static const int32_t kSpecial[] = {INT_MIN, -1, INT_MAX, 0, 1, -2, 3, 15, 16, -16};
        for (int n = 1; n <= kInputs; ++n) {
            const int32_t v = Pick(2) ? kSpecial[Pick(10)] : static_cast<int32_t>(m_rng());
            m_case.inputs.push_back({n, v});
            m_inputs[n] = v;
        }
        m_case.declarations = "GLOBAL DATA_1[16] AS INTEGER\n"
                              "FUNCTION TWICE(P) AS INTEGER\nTWICE = 2 * P\nENDFUNCTION\n"
                              "FUNCTION DIFF(A, B) AS INTEGER\nDIFF = A - B\nENDFUNCTION\n"
                              "SUB ADDTO(X, V)\nX = X + V\nENDSUB\n"
                              "DIM LA[8] AS INTEGER\n"
                              "SUB ACC(ARR[], J, V)\nARR[J AND 7] = ARR[J AND 7] + V\nENDSUB\n";
        int par = kFirstOutput;
        for (int n = 0; n < kStatements; ++n) {
            if (Pick(3) == 0) {
                // Both branches read the values from before the IF.
                const auto [condition, taken] = Condition();
                const Store yes = Assignment(par), no = Assignment(par + 1);
                par += 2;
                m_case.statements +=
                    "IF " + condition + " THEN\n" + yes.text + "ELSE\n" + no.text + "ENDIF\n";
                Commit(taken ? yes : no);
                // The PAR of the branch not taken keeps its 0.
                for (const Store* s : {&yes, &no})
                    if (s != (taken ? &yes : &no) && s->par) m_case.outputs.push_back({s->par, 0});
            } else if (Pick(8) == 0) {
                // A SUB that adds to an element of a whole array it is given:
                // the local array or the DATA structure.
                for (;;) {
                    const bool local = Pick(2) != 0;
                    const Term j = Index(), v = Expression(2);
                    const std::string text = std::string("ACC(") + (local ? "LA" : "DATA_1") + ", " + j.text +
                                             ", " + v.text + ")\n";
                    if (text.size() > kLongestLine) continue;
                    m_case.statements += text;
                    int32_t& target = local ? m_local[j.value & 7] : m_data[j.value & 7];
                    target = Wrap(int64_t{target} + v.value);
                    break;
                }
            } else if (Pick(5) == 0) {
                // A SUB that adds to its first argument, an input or an
                // element, through its address.
                for (;;) {
                    const Term v = Expression(2);
                    const bool input = Pick(2) != 0;
                    const int n = 1 + Pick(kInputs);
                    const Term index = input ? Term{"PAR_" + std::to_string(n), 0} : Index();
                    const std::string text = "ADDTO(" + (input ? index.text : "DATA_1[" + index.text + "]") +
                                             ", " + v.text + ")\n";
                    if (text.size() > kLongestLine) continue;
                    m_case.statements += text;
                    int32_t& target = input ? m_inputs[n] : m_data[index.value];
                    target = Wrap(int64_t{target} + v.value);
                    break;
                }
            } else {
                const Store s = Assignment(par++);
                m_case.statements += s.text;
                Commit(s);
            }
        }
        for (int n = 1; n <= kInputs; ++n)
            m_case.outputs.push_back({n, m_inputs[n]});
        for (int k = 0; k < 16; ++k) {
            m_case.statements += "PAR_" + std::to_string(par) + " = DATA_1[" + std::to_string(k) + "]\n";
            m_case.outputs.push_back({par++, m_data[k]});
        }
        for (int k = 0; k < 8; ++k) {
            m_case.statements += "PAR_" + std::to_string(par) + " = LA[" + std::to_string(k) + "]\n";
            m_case.outputs.push_back({par++, m_local[k]});
        }
        m_case.name = "wide random process " + std::to_string(seed) + ":\n" + m_case.statements;
    }
    const Case& Get() const { return m_case; }

private:
    static constexpr int kInputs = 6, kStatements = 10, kFirstOutput = 10;

    // One assignment, not yet done: to PAR_par or to a DATA element.
    struct Store {
        std::string text;
        int par = 0, element = 0;
        bool local = false; // an element of LA, not of DATA_1
        int32_t value = 0;
    };

    int Pick(int n) { return static_cast<int>(m_rng() % static_cast<uint32_t>(n)); }

    // The source's lines hold 255 characters at most, their line end with them.
    static constexpr size_t kLongestLine = 255;

    // One compare, or two joined by AND or OR; now and then of two numbers,
    // which the compiler folds.
    std::pair<std::string, bool> Condition() {
        for (;;) {
            std::string text[2];
            bool value[2] = {};
            const int parts = 1 + Pick(2);
            for (int k = 0; k < parts; ++k) {
                const int c = Pick(6);
                const bool folded = Pick(5) == 0;
                const Term a = folded         ? Constant()
                               : Pick(6) == 0 ? DeepArgument()
                                              : Expression(2),
                           b = Pick(3) == 0 ? Constant() : Expression(2);
                text[k] = "(" + a.text + " " + tarvo_test::kRelations[c] + " " + b.text + ")";
                value[k] = tarvo_test::RelationHolds(c, a.value, b.value);
            }
            const bool both = Pick(2) != 0;
            std::pair<std::string, bool> result{text[0], value[0]};
            if (parts == 2)
                result = {"(" + text[0] + (both ? " AND " : " OR ") + text[1] + ")",
                          both ? value[0] && value[1] : value[0] || value[1]};
            if (result.first.size() <= kLongestLine - 9) return result;
        }
    }
    Store Assignment(int par) {
        for (;;) {
            Store s = AnyAssignment(par);
            if (s.text.size() <= kLongestLine) return s;
        }
    }
    Store AnyAssignment(int par) {
        Store s;
        if (Pick(3) == 0) {
            const Term index = Index();
            const Term value = Expression(2);
            s.local = Pick(3) == 0;
            s.text = (s.local ? "LA[" + index.text + " AND 7] = " : "DATA_1[" + index.text + "] = ") +
                     value.text + "\n";
            s.element = s.local ? index.value & 7 : index.value;
            s.value = value.value;
        } else {
            const Term value = Pick(4) == 0 ? (Pick(2) ? Deep(6 + Pick(6)) : DeepArgument()) : Expression(3);
            s.text = "PAR_" + std::to_string(par) + " = " + value.text + "\n";
            s.par = par;
            s.value = value.value;
        }
        return s;
    }
    void Commit(const Store& s) {
        if (s.par)
            m_case.outputs.push_back({s.par, s.value});
        else
            (s.local ? m_local : m_data)[s.element] = s.value;
    }
    Term Constant() {
        static const Term kConstants[] = {{"0", 0},
                                          {"1", 1},
                                          {"2", 2},
                                          {"3", 3},
                                          {"15", 15},
                                          {"31", 31},
                                          {"0FFF2H", 0xFFF2},
                                          {"07FFFFFFFH", INT_MAX},
                                          {"(-1)", -1},
                                          {"(-16)", -16},
                                          {"(0 - 2147483647 - 1)", INT_MIN}};
        return kConstants[Pick(static_cast<int>(std::size(kConstants)))];
    }
    // An index of 0 to 15: a number, or one computed from the inputs and
    // the elements.
    Term Index() {
        // An index inside an index inside an index at most: the nesting
        // would grow without end.
        const int kinds = m_nested < 2 ? 4 : 2;
        ++m_nested;
        const Term t = AnyIndex(kinds);
        --m_nested;
        return t;
    }
    Term AnyIndex(int kinds) {
        switch (Pick(kinds)) {
        case 0: {
            const int32_t a = Pick(16);
            return {std::to_string(a), a};
        }
        case 1: {
            const int n = 1 + Pick(kInputs);
            return {"PAR_" + std::to_string(n) + " AND 15", m_inputs[n] & 15};
        }
        case 2: {
            const Term t = Expression(1);
            return {"(" + t.text + ") AND 15", t.value & 15};
        }
        default: {
            const Term t = Expression(2);
            return {"15 AND " + t.text, 15 & t.value};
        }
        }
    }
    Term Leaf() {
        switch (Pick(7)) {
        case 0:
        case 1:
        case 2: {
            const int n = 1 + Pick(kInputs);
            return {"PAR_" + std::to_string(n), m_inputs[n]};
        }
        case 3:
        case 4: {
            const Term index = Index();
            if (Pick(3) == 0) return {"LA[" + index.text + " AND 7]", m_local[index.value & 7]};
            return {"DATA_1[" + index.text + "]", m_data[index.value]};
        }
        default:
            return Constant();
        }
    }
    Term Divisor(Term t) {
        for (int tries = 0; t.value == 0 && tries < 8; ++tries)
            t = Leaf();
        return t.value == 0 ? Term{"3", 3} : t;
    }
    Term Unary(const Term& a) {
        switch (Pick(8)) {
        case 6:
            return {"TWICE(" + a.text + ")", Wrap(int64_t{a.value} * 2)};
        case 7: {
            const Term b = Pick(2) ? Leaf() : Expression(1);
            return {"DIFF(" + a.text + ", " + b.text + ")", Wrap(int64_t{a.value} - b.value)};
        }
        case 0:
            return {"(-" + a.text + ")", Wrap(-int64_t{a.value})};
        case 1:
            return {"NOT(" + a.text + ")", ~a.value};
        case 2:
            return {"ABSI(" + a.text + ")",
                    a.value == INT_MIN ? INT_MIN : (a.value < 0 ? -a.value : a.value)};
        case 3: {
            const int k = Pick(32);
            return {"SHIFT_LEFT(" + a.text + ", " + std::to_string(k) + ")",
                    static_cast<int32_t>(static_cast<uint32_t>(a.value) << k)};
        }
        case 4: {
            const int k = Pick(32);
            return {"SHIFT_RIGHT(" + a.text + ", " + std::to_string(k) + ")",
                    static_cast<int32_t>(static_cast<uint32_t>(a.value) >> k)};
        }
        default:
            return {"(" + a.text + ")", a.value};
        }
    }
    // Operands nested to the right, each waiting in a register for the
    // rest: A + (B * (C - (D ...))); some of them quotients, which take
    // registers of their own.
    Term Deep(int depth) {
        static const char* const kOps[] = {"+", "-", "*", "AND", "OR", "XOR"};
        Term a = Leaf();
        if (Pick(3) != 0) {
            const Term b = Divisor(Leaf());
            a = {"(" + a.text + " / " + b.text + ")", Apply("/", a.value, b.value)};
        }
        if (depth == 0) return a;
        const std::string op = kOps[Pick(6)];
        const Term b = Deep(depth - 1);
        return {"(" + a.text + " " + op + " " + b.text + ")", Apply(op, a.value, b.value)};
    }
    // A chain of `Deep` as the argument of a built-in or FUNCTION, or in
    // an index, alone or beside another operand.
    Term DeepArgument() {
        const Term d = Deep(6 + Pick(6));
        Term t = Unary(d);
        if (Pick(3) == 0) {
            const int32_t index = d.value & 15;
            t = {"DATA_1[(" + d.text + ") AND 15]", m_data[index]};
        }
        if (Pick(2) == 0) return t;
        const Term b = Leaf();
        return {"(" + t.text + " + " + b.text + ")", Apply("+", t.value, b.value)};
    }
    Term Expression(int depth) {
        if (depth == 0 || Pick(5) == 0) return Leaf();
        if (Pick(4) == 0) return Unary(Expression(depth - 1));
        static const char* const kOps[] = {"+", "-", "*", "/", "AND", "OR", "XOR"};
        const std::string op = kOps[Pick(7)];
        const Term a = Pick(4) == 0 ? Leaf() : Expression(depth - 1);
        Term b = Pick(4) == 0 ? Constant() : Expression(depth - 1);
        if (op == "/") b = Divisor(b);
        return {"(" + a.text + " " + op + " " + b.text + ")", Apply(op, a.value, b.value)};
    }

    int m_nested = 0;
    std::mt19937 m_rng;
    Case m_case;
    int32_t m_inputs[kInputs + 1] = {};
    int32_t m_data[16] = {};
    int32_t m_local[8] = {};
};

TEST_F(ProgramValues, RandomWideProcessesKeepTheirValues) {
    std::vector<Case> cases;
    for (uint32_t seed = 1; seed <= uint32_t(tarvo_test::TestRounds(30)); ++seed)
        cases.push_back(RandomWideProcess(seed).Get());
    ExpectValues(*this, cases, [&](const Case& c, const Road& road, std::string& failure) {
        return Event(c.declarations, c.statements, road.processor, road.level, failure, road.priority,
                     road.where);
    });
}

// The INIT section of a process with SELECTCASE blocks, made runnable: the
// table fill goes, the jump through the table becomes a compare with each
// entry, and the run stops where the out-of-line blocks begin.
Lines WithDirectDispatch(const Lines& init, std::string& failure) {
    static const std::regex kTable(R"(^@ILA@LD@CALL(\d+)\[\d+\];$)");
    static const std::regex kFill(
        R"(^(I5=DM\(@IGN@LD@@PROCESSSTRUKT\)|R0=@ILA@LD@CALL\d+|R1=I0|R1=R1\+R0|R0=DM\(0,I5\)|I5=R1|M2=1);$)");
    static const std::regex kEntry(R"(^R1=(MASELECT\d+(CASE\d+|ENDE));$)");
    static const std::regex kClamp(R"(^R(\d+)=MIN\(R\d+,R\d+\);$)");
    static const std::regex kTableAddress(R"(^R\d+=@ILA@LD@CALL(\d+);$)");
    static const std::regex kThrough(R"(^JUMPR\(M\d+,I\d+\);$)");
    static const std::regex kCaseLabel(R"(^MASELECT\d+CASE\d+:;$)");
    std::map<std::string, Lines> tables;
    std::string table, entry, selector, dispatch;
    bool filling = false, halted = false;
    Lines out;
    std::smatch m;
    for (const std::string& line : init) {
        if (std::regex_match(line, m, kTable)) {
            table = m[1].str();
            filling = true;
            continue;
        }
        if (filling) {
            if (std::regex_match(line, kFill)) continue;
            if (std::regex_match(line, m, kEntry)) {
                entry = m[1].str();
                continue;
            }
            if (line == "DM(I5,M2)=R1;") {
                tables[table].push_back(entry);
                continue;
            }
            filling = false;
        }
        if (std::regex_match(line, m, kClamp)) {
            selector = m[1].str();
            continue;
        }
        if (std::regex_match(line, m, kTableAddress)) {
            dispatch = m[1].str();
            continue;
        }
        if (std::regex_match(line, kThrough)) {
            if (selector.empty() || !tables.count(dispatch)) failure += "no table for " + line + "\n";
            const Lines& entries = tables[dispatch];
            for (size_t k = 0; k < entries.size(); ++k) {
                out.push_back("R15=" + port::HexZero(static_cast<uint32_t>(k)) + ";");
                out.push_back("COMP(R" + selector + ",R15);");
                out.push_back("IFEQJUMP(PC," + entries[k] + ");");
            }
            // Every other selector takes the last entry.
            if (!entries.empty()) out.push_back("JUMP(PC," + entries.back() + ");");
            selector.clear();
            continue;
        }
        if (!halted && std::regex_match(line, kCaseLabel)) {
            out.push_back("JUMP(PC,RUNENDS);");
            halted = true;
        }
        out.push_back(line);
    }
    out.push_back("RUNENDS:;");
    return out;
}

// Each CASE ends the branch that runs: IFs, loops and SELECTs inside a case,
// at every level and on both chips.
TEST_F(ProgramValues, CasesEndTheirBranchWhateverTheyHold) {
    const std::string head = "DIM I AS LONG\n";
    const std::string ifCase =
        "SELECTCASE PAR_71\nCASE 1\nIF (PAR_72 = 1) THEN\nPAR_3 = 3\nENDIF\nPAR_1 = 11\n"
        "CASE 2\nPAR_2 = 22\nENDSELECT\n";
    const std::vector<Case> cases = {
        {"IF not taken", head, ifCase, {{71, 1}, {72, 0}}, {{1, 11}, {2, 0}, {3, 0}}},
        {"IF taken", head, ifCase, {{71, 1}, {72, 1}}, {{1, 11}, {2, 0}, {3, 3}}},
        {"second case", head, ifCase, {{71, 2}, {72, 1}}, {{1, 0}, {2, 22}, {3, 0}}},
        {"IF with a constant false condition",
         head,
         "SELECTCASE PAR_71\nCASE 1\nIF (1 = 0) THEN\nPAR_3 = 3\nENDIF\nPAR_1 = 11\nCASE 2\nPAR_2 = 22\n"
         "ENDSELECT\n",
         {{71, 1}},
         {{1, 11}, {2, 0}, {3, 0}}},
        {"IF and ELSE",
         head,
         "SELECTCASE PAR_71\nCASE 1\nIF (PAR_72 = 1) THEN\nPAR_3 = 3\nELSE\nPAR_4 = 4\nENDIF\nPAR_1 = 11\n"
         "CASE 2\nPAR_2 = 22\nENDSELECT\n",
         {{71, 1}, {72, 0}},
         {{1, 11}, {2, 0}, {3, 0}, {4, 4}}},
        {"FOR loop",
         head,
         "SELECTCASE PAR_71\nCASE 1\nFOR I = 1 TO 3\nPAR_4 = PAR_4 + I\nNEXT I\nPAR_1 = 11\nCASE 2\n"
         "PAR_2 = 22\nENDSELECT\n",
         {{71, 1}},
         {{1, 11}, {2, 0}, {4, 6}}},
        {"DO loop",
         head,
         "SELECTCASE PAR_71\nCASE 1\nI = 0\nDO\nI = I + 1\nPAR_4 = PAR_4 + I\nUNTIL (I = 3)\nPAR_1 = 11\n"
         "CASE 2\nPAR_2 = 22\nENDSELECT\n",
         {{71, 1}},
         {{1, 11}, {2, 0}, {4, 6}}},
        {"IF in a FOR loop",
         head,
         "SELECTCASE PAR_71\nCASE 1\nFOR I = 1 TO 3\nIF (I = 2) THEN\nPAR_4 = PAR_4 + I\nENDIF\nNEXT I\n"
         "PAR_1 = 11\nCASE 2\nPAR_2 = 22\nENDSELECT\n",
         {{71, 1}},
         {{1, 11}, {2, 0}, {4, 2}}},
        {"CCASE runs on",
         head,
         "SELECTCASE PAR_71\nCASE 1\nPAR_1 = 11\nCCASE 2\nPAR_2 = 22\nCASE 3\nPAR_3 = 33\nENDSELECT\n",
         {{71, 1}},
         {{1, 11}, {2, 22}, {3, 0}}},
        {"CASEELSE",
         head,
         "SELECTCASE PAR_71\nCASE 1\nIF (PAR_72 = 1) THEN\nPAR_1 = 11\nENDIF\nCASEELSE\nPAR_2 = 22\n"
         "ENDSELECT\n",
         {{71, 7}, {72, 1}},
         {{1, 0}, {2, 22}}},
        {"SELECT inside a case",
         head,
         "SELECTCASE PAR_71\nCASE 1\nSELECTCASE PAR_72\nCASE 0\nPAR_3 = 3\nCASE 1\nPAR_4 = 4\nENDSELECT\n"
         "PAR_1 = 11\nCASE 2\nPAR_2 = 22\nENDSELECT\n",
         {{71, 1}, {72, 0}},
         {{1, 11}, {2, 0}, {3, 3}, {4, 0}}},
    };
    ExpectValues(*this, cases,
                 [&](const Case& c, const Road& road, std::string& failure) {
                     const Lines init = Event(c.declarations, c.statements, road.processor, road.level,
                                              failure, road.priority, road.where);
                     return failure.empty() ? WithDirectDispatch(init, failure) : init;
                 },
                 {0}, {Where::Init});
}

// A case ends its own block only: an IF, FOR or DO left open across a CASE,
// CASEELSE or ENDSELECT, or a block of the code around a SELECTCASE ended
// inside it, is refused at that line instead of taking another block's place.
// BREAK is no SHARC statement.
TEST_F(ProgramValues, BlocksCrossingACaseAreRefused) {
    const std::string head = "DIM X AS LONG\nDIM Y AS LONG\nDIM I AS LONG\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"SELECTCASE X\nCASE 1\nIF (Y = 1) THEN\nPAR_1 = 1\nCASE 2\nPAR_2 = 2\nENDIF\nENDSELECT\n",
         "ENDIF missing. [CASE 2]"},
        {"SELECTCASE X\nCASE 1\nIF (0 = 1) THEN\nPAR_1 = 1\nELSE\nCASEELSE\nPAR_2 = 2\nENDIF\nENDSELECT\n",
         "ENDIF missing. [CASEELSE]"},
        {"SELECTCASE X\nCASE 1\nIF (Y = 1) THEN\nPAR_1 = 1\nENDSELECT\nENDIF\n",
         "ENDIF missing. [ENDSELECT]"},
        {"SELECTCASE X\nIF (Y = 1) THEN\nCASE 1\nENDIF\nENDSELECT\n", "ENDIF missing. [CASE 1]"},
        {"SELECTCASE X\nCASE 1\nFOR I = 1 TO 3\nCASE 2\nNEXT I\nENDSELECT\n", "NEXT missing. [CASE 2]"},
        {"SELECTCASE X\nCASE 1\nDO\nCASE 2\nUNTIL (I = 1)\nENDSELECT\n", "UNTIL missing. [CASE 2]"},
        {"IF (Y = 1) THEN\nSELECTCASE X\nCASE 1\nPAR_1 = 1\nENDIF\nENDSELECT\n",
         "ENDSELECT missing. [ENDIF]"},
        {"IF (Y = 1) THEN\nSELECTCASE X\nCASE 1\nELSE\nENDSELECT\nENDIF\n", "ENDSELECT missing. [ELSE]"},
        {"FOR I = 1 TO 2\nSELECTCASE X\nCASE 1\nNEXT I\nENDSELECT\n", "ENDSELECT missing. [NEXT I]"},
        {"DO\nSELECTCASE X\nCASE 1\nUNTIL (I = 1)\nENDSELECT\n", "ENDSELECT missing. [UNTIL"},
        {"SELECTCASE X\nCASE 1\nIF (Y = 1) THEN\nBREAK\nENDIF\nPAR_1 = 11\nCASE 2\nPAR_2 = 22\nENDSELECT\n",
         "[BREAK]"},
    };
    for (const auto& [statements, error] : cases)
        for (int processor : {21062, 21160})
            for (Where where : {Where::Init, Where::Event}) {
                std::string failure;
                Event(head, statements, processor, 0, failure, 0, where);
                EXPECT_NE(failure.find(error), std::string::npos)
                    << statements << "on the " << processor << ": " << failure;
            }
    // Blocks that stay inside their case build.
    const std::string nested = "SELECTCASE X\nCASE 1\nIF (Y = 1) THEN\nFOR I = 1 TO 2\nDO\nPAR_1 = 1\n"
                               "UNTIL (I = 1)\nNEXT I\nELSE\nSELECTCASE Y\nCASE 0\nPAR_2 = 2\nENDSELECT\n"
                               "ENDIF\nCASE 2\nPAR_3 = 3\nENDSELECT\n";
    for (const std::string& around : {std::string(), std::string("IF (Y = 0) THEN\n")}) {
        std::string failure;
        Event(head, around + nested + (around.empty() ? "" : "ENDIF\n"), 21062, 0, failure);
        EXPECT_EQ(failure, "") << around;
    }
}

// Two divisions in a row: the sign step of the first ("R5 = R1 XOR R2",
// read by "IF LT") lies before the second's first write of the same register.
TEST_F(ProgramValues, FlagsOfALineOverwrittenBeforeTheirTestStay) {
    const std::vector<Case> cases = {
        {"two divisions",
         "",
         "PAR_13 = PAR_2 / PAR_1\nPAR_14 = PAR_4 / PAR_3\n",
         {{1, 7}, {2, -700}, {3, -1}, {4, 1}},
         {{13, -100}, {14, -1}}},
        {"constant dividends",
         "",
         "PAR_13 = 700 / PAR_1\nPAR_14 = (-5) / PAR_3\nPAR_15 = PAR_4 / PAR_1\n",
         {{1, -7}, {3, 5}, {4, 14}},
         {{13, -100}, {14, -1}, {15, -2}}},
    };
    ExpectValues(*this, cases,
                 [&](const Case& c, const Road& road, std::string& failure) {
                     return Event(c.declarations, c.statements, road.processor, road.level, failure,
                                  road.priority, road.where);
                 },
                 {0, 1}, {Where::Init, Where::Event, Where::SelectCase});
}

} // namespace

namespace {

// Each mention of a FIFO element takes the next value out of the FIFO, also
// where one expression names it twice: DATA_1 - DATA_1 is the first value
// less the second, never 0.
TEST_F(ProgramValues, EachFifoReadTakesTheNextValue) {
    const struct {
        const char* statement;
        int32_t value;
        uint32_t reads;
    } rows[] = {
        {"PAR_10 = DATA_1 - DATA_1", 7 - 3, 2},
        {"PAR_10 = DATA_1 + DATA_1", 7 + 3, 2},
        {"PAR_10 = DATA_1 * DATA_1", 7 * 3, 2},
        {"PAR_10 = DATA_1 - DATA_1 - DATA_1", 7 - 3 - 20, 3},
        {"PAR_10 = PAR_1 - DATA_1 + DATA_1", 100 - 7 + 3, 2},
    };
    constexpr uint32_t kBuffer = 0x2000, kSize = 8;
    for (const auto& row : rows)
        for (int processor : {21062, 21160})
            for (int level : {0, 1, 2}) {
                std::string failure;
                const Lines event = Event("DIM DATA_1[8] AS INTEGER AS FIFO\n",
                                          std::string(row.statement) + "\n", processor, level, failure);
                ASSERT_EQ(failure, "") << row.statement;
                SharcTextMachine m;
                std::string unknown;
                ASSERT_TRUE(m.Load(event, unknown)) << row.statement << ": " << unknown;
                m.mem[(processor == 21160 ? 0x50131u : 0x30131u)] = kDataBase;
                m.mem[kDataBase] = kBuffer;
                m.mem[kDataBase + 1] = kSize;
                // The 21160 addresses the FIFO's words two apart.
                const uint32_t step = processor == 21160 ? 2 : 1;
                const int32_t values[] = {7, 3, 20};
                for (uint32_t k = 0; k < 3; ++k)
                    m.mem[kBuffer + step * (k + 1)] = static_cast<uint32_t>(values[k]);
                m.dm[Par(1)] = 100;
                ASSERT_TRUE(m.Run()) << row.statement;
                std::string listing;
                for (const std::string& line : event)
                    listing += line + "\n";
                EXPECT_EQ(static_cast<int32_t>(m.dm[Par(10)]), row.value)
                    << row.statement << " on the " << processor << " at level " << level << "\n"
                    << listing;
                EXPECT_EQ(m.mem[kDataBase + 3], row.reads) << row.statement << " on the " << processor;
            }
}

} // namespace

namespace {

uint32_t FloatBits(double v) {
    return std::bit_cast<uint32_t>(static_cast<float>(v));
}
double Single(double v) {
    return static_cast<float>(v);
}

// A folded built-in is the FLOAT of its value, and keeps every bit of it
// when it meets the next operator: 1.0 - SIN(1.5) cancels to the FLOAT of
// 1.0 less the FLOAT of sin 1.5. A zero keeps its sign: +0 for SIN(0.0),
// -0 only where the source negates it.
TEST_F(ProgramValues, AFoldedBuiltInKeepsItsBits) {
    const struct {
        std::string statement;
        uint32_t bits;
    } rows[] = {
        {"FPAR_10 = SIN(0.0)", 0},
        {"FPAR_10 = SIN(-0.0)", 0},
        {"FPAR_10 = ABS(-0.0)", 0},
        {"FPAR_10 = -SIN(0.0)", 0x80000000u},
        {"FPAR_10 = 1.0 - SIN(1.5)", FloatBits(1.0 - Single(std::sin(1.5)))},
        {"FPAR_10 = SQRT(2.0) - 1.0", FloatBits(Single(std::sqrt(2.0)) - 1.0)},
        {"FPAR_10 = COS(1.0) - 0.5", FloatBits(Single(std::cos(1.0)) - 0.5)},
        {"FPAR_10 = (EXP(1.0) - 2.0) * 3.0", FloatBits((Single(std::exp(1.0)) - 2.0) * 3.0)},
        {"FPAR_10 = ABS(-1.1) - 1.0", FloatBits(Single(1.1) - 1.0)},
        {"FPAR_10 = LN(3.0) - 1.0 + FPAR_1", FloatBits(Single(std::log(3.0)) - 1.0)},
    };
    for (const auto& row : rows)
        for (int processor : {21062, 21160})
            for (int level : {0, 1, 2}) {
                std::string failure;
                const Lines event = Event("", row.statement + "\n", processor, level, failure);
                ASSERT_EQ(failure, "") << row.statement;
                SharcTextMachine m;
                std::string unknown;
                ASSERT_TRUE(m.Load(event, unknown)) << row.statement << ": " << unknown;
                m.dm["@KGN@LD@FPAR_10"] = 0x12345678u;
                ASSERT_TRUE(m.Run()) << row.statement;
                EXPECT_EQ(m.dm["@KGN@LD@FPAR_10"], row.bits)
                    << row.statement << " on the " << processor << " at level " << level;
            }
}

// Each built-in of a value known only at run time calls its own routine of
// the run-time library: ARCSIN and ARCCOS of 0.5 differ, as do LN and LOG.
TEST_F(ProgramValues, EachRunTimeBuiltInCallsItsOwnRoutine) {
    const struct {
        const char* name;
        double (*function)(double);
    } rows[] = {
        {"SIN", [](double x) { return std::sin(x); }},     {"COS", [](double x) { return std::cos(x); }},
        {"TAN", [](double x) { return std::tan(x); }},     {"ARCSIN", [](double x) { return std::asin(x); }},
        {"ARCCOS", [](double x) { return std::acos(x); }}, {"ARCTAN", [](double x) { return std::atan(x); }},
        {"EXP", [](double x) { return std::exp(x); }},     {"LN", [](double x) { return std::log(x); }},
        {"LOG", [](double x) { return std::log10(x); }},   {"SQRT", [](double x) { return std::sqrt(x); }},
    };
    for (const auto& row : rows)
        for (int processor : {21062, 21160}) {
            const std::string statement = std::string("FPAR_10 = ") + row.name + "(FPAR_1)";
            std::string failure;
            const Lines event = Event("", statement + "\n", processor, 2, failure);
            ASSERT_EQ(failure, "") << statement;
            SharcTextMachine m;
            std::string unknown;
            ASSERT_TRUE(m.Load(event, unknown)) << statement << ": " << unknown;
            m.dm["@KGN@LD@FPAR_1"] = FloatBits(0.5);
            ASSERT_TRUE(m.Run()) << statement;
            EXPECT_EQ(m.dm["@KGN@LD@FPAR_10"], FloatBits(row.function(0.5)))
                << statement << " on the " << processor;
        }
}

} // namespace

namespace {

std::string DoubleImport(int processor) {
    return processor == 21160 ? "IMPORT DOUBLE.LIA\n" : "IMPORT DOUBLE.LI9\n";
}

// An INTEGER becomes a DOUBLE with every one of its bits, from a variable
// and from an input, over the whole range: binary64 holds each INTEGER.
TEST_F(ProgramValues, AnIntegerBecomesADoubleWithEveryBit) {
    std::vector<int32_t> values = {0,        1,           -1,         3,          16777217,
                                   16777219, -16777219,   33554435,   123456789,  INT_MAX,
                                   INT_MIN,  INT_MIN + 1, 0x40000000, -0x40000001};
    // And random ones of every magnitude.
    std::mt19937 rng(7);
    for (int k = 0; k < 64; ++k)
        values.push_back(static_cast<int32_t>(rng() >> (rng() % 32)) * (k % 2 ? -1 : 1));
    const std::pair<const char*, uint32_t> doubles[] = {{"@DLN@LDD", 0x100}, {"@DLN@LDD2", 0x110}};
    for (int processor : {21062, 21160})
        for (int level : {0, 1, 2})
            for (int priority : {0, 1}) {
                std::string failure;
                const Lines event =
                    Event(DoubleImport(processor) + "DIM D AS DOUBLE\nDIM D2 AS DOUBLE\nDIM I AS INTEGER\n",
                          "I = PAR_1\nD = I\nD2 = PAR_2\n", processor, level, failure, priority);
                ASSERT_EQ(failure, "");
                SharcTextMachine m;
                std::string unknown;
                ASSERT_TRUE(m.Load(event, unknown)) << unknown;
                for (const auto& [symbol, address] : doubles)
                    m.symbols[symbol] = address;
                for (int32_t v : values) {
                    const int32_t negated = static_cast<int32_t>(0u - static_cast<uint32_t>(v));
                    m.dm[Par(1)] = static_cast<uint32_t>(v);
                    m.dm[Par(2)] = static_cast<uint32_t>(negated);
                    ASSERT_TRUE(m.Run()) << m.fault;
                    const double expected[] = {static_cast<double>(v), static_cast<double>(negated)};
                    for (int k = 0; k < 2; ++k) {
                        const uint32_t at = doubles[k].second;
                        const uint64_t bits = uint64_t{m.mem[at]} << 32 | m.mem[at + 1];
                        EXPECT_EQ(bits, std::bit_cast<uint64_t>(expected[k]))
                            << v << (k == 0 ? " through I" : " negated from PAR_2") << " on the " << processor
                            << " at level " << level << ", priority " << priority;
                    }
                }
            }
}

} // namespace

namespace {

// A compare of DOUBLE expressions is a DOUBLE compare, alone, in AND/OR and
// in UNTIL; a line that fails reports its own error and none about its block.
TEST_F(ProgramValues, DoubleComparesOfExpressionsBuild) {
    const std::string head = "DIM D1 AS DOUBLE\nDIM D4 AS DOUBLE\nDIM I AS INTEGER\n";
    const char* const conditions[] = {
        "(D4 = (D1 + D1))", "(D4 = D1 + D1)", "(D4 = (0.375 + D1))", "((D4 > D1 * D1) | (PAR_3 = 1))",
        "((D1 - D4) <= (D1 / D4))", "((PAR_3 = 1) & (D4 <> (D1 + 1.0)))",
        // Numbers whose product overflows a FLOAT fold: no DOUBLE folds.
        "(D4 / 1.0E-300 * 1E300 > D1)", "((D1 > D4) & (D1 < D4 * 1E300 * 1E300))"};
    for (int processor : {21062, 21160})
        for (const char* condition : conditions)
            for (const std::string& shape : {std::string("IF ") + condition + " THEN\nPAR_11 = 1\nENDIF\n",
                                             std::string("DO\nD1 = D1 + D1\nUNTIL ") + condition + "\n"}) {
                std::string failure;
                Event(DoubleImport(processor) + head, "D1 = PAR_1\nD4 = PAR_2\n" + shape, processor, 0,
                      failure);
                EXPECT_EQ(failure, "") << shape << " on the " << processor;
            }
    // A mix stays refused, with its line's error only.
    for (const char* statements :
         {"DO\nPAR_1 = PAR_1 + 1\nUNTIL ((D1 + I) > 3)\n", "FOR I = 1 TO D1 + PAR_1\nNEXT I\n",
          "FOR I = D1 + PAR_1 TO 3\nNEXT I\n"}) {
        std::string failure;
        Event(DoubleImport(21062) + head, statements, 21062, 0, failure);
        EXPECT_NE(failure, "") << statements;
        EXPECT_EQ(failure.find("missing"), std::string::npos) << statements << failure;
        EXPECT_EQ(failure.find("without"), std::string::npos) << statements << failure;
        EXPECT_EQ(std::count(failure.begin(), failure.end(), '\n'), 1) << statements << failure;
    }
}

} // namespace

namespace {

// A compare whose right operand does not fit in the registers that five AT
// REGISTER variables, the counter of an AND and the left operand's value
// leave, even with its parts in memory temporaries: the left value waits in
// a temporary of its own while the right one is computed.
TEST_F(ProgramValues, ACompareWhoseOperandFitsNowhereElseWaitsInMemory) {
    const std::string part = "(NOT(PAR_5) < (DATA_1[((DATA_1[((-LA[13 AND 7])) AND 15] + "
                             "DATA_1[15 AND DATA_1[PAR_6 AND 15]])) AND 15] / PAR_1))";
    const std::string other = "((((DATA_1[15 AND (SHIFT_RIGHT(31, 13) / PAR_2)] + PAR_3) AND 07FFFFFFFH) = "
                              "ABSI((0 / PAR_6))))";
    const std::vector<Case> cases = {
        {"both parts hold", "", "", {{1, 2}, {2, 7}, {3, -1}, {5, -2}, {6, 3}}, {{10, 1}}},
        {"the first part fails", "", "", {{1, 2}, {2, 7}, {3, -1}, {5, -5}, {6, 3}}, {{10, 2}}},
        {"the second part fails", "", "", {{1, 2}, {2, 7}, {3, 0}, {5, -2}, {6, 3}}, {{10, 2}}},
    };
    // DATA_1[k] holds k + 1 and LA[5] 2: the first part compares NOT(PAR_5)
    // with DATA_1[4] / PAR_1, the second PAR_3 + 1 with 0.
    ExpectValues(*this, cases, [&](const Case& c, const Road& road, std::string& failure) {
        return Event("GLOBAL DATA_1[16] AS INTEGER\nDIM LA[8] AS INTEGER\nDIM I AS INTEGER\n"
                     "DIM RA,RB,RC,RD,RE AS INTEGER AT REGISTER\n",
                     "FOR I = 0 TO 15\nDATA_1[I] = I + 1\nNEXT I\nLA[5] = 2\nIF (" + part + " AND " + other +
                         ") THEN\nPAR_10 = 1\nELSE\nPAR_10 = 2\nENDIF\n" + c.statements,
                     road.processor, road.level, failure, road.priority, road.where);
    });
    // A store whose element and value do not fit beside them even with every
    // part spilled is too complex for one line: that message, not the
    // internal error.
    const std::string store =
        "DATA_1[15 AND (((0 - 2147483647 - 1) + LA[15 AND ((DATA_1[7] AND PAR_4) OR "
        "(0 / PAR_4)) AND 7]) OR SHIFT_LEFT((-16), 1))] = DATA_1[((LA[15 AND PAR_2 AND 7] / "
        "PAR_1)) AND 15]\n";
    for (int processor : {21062, 21160}) {
        std::string failure;
        Event(
            "GLOBAL DATA_1[16] AS INTEGER\nDIM LA[8] AS INTEGER\nDIM RA,RB,RC,RD,RE AS INTEGER AT REGISTER\n",
            store, processor, 0, failure);
        EXPECT_TRUE(
            StartsWith(failure, "The expression is too complex. Please split it over several lines. ["))
            << processor << ": " << failure;
    }
}

// A DOUBLE has no power and no bit operators: each is refused with the
// message for a type not permitted, at its line, in an assignment and in a
// compare; "^" went on to the FLOAT power's routine and its code could not
// be assembled.
TEST_F(ProgramValues, DoubleOperatorsADoubleCannotComputeAreRefused) {
    const std::string head = "DIM D1 AS DOUBLE\nDIM D2 AS DOUBLE\n";
    for (const char* statement :
         {"D2 = D1 ^ 2", "D2 = D1 ^ D2", "D2 = 2.0 ^ D1", "D2 = (D1 + D2) ^ 2", "D2 = ABSD(D1) ^ 0.5",
          "D2 = D1 AND D2", "D2 = D1 OR 1.0", "D2 = D1 XOR D1", "IF (D1 ^ 2 > D2) THEN\nPAR_10 = 1\nENDIF"})
        for (int processor : {21062, 21160}) {
            std::string failure;
            Event(DoubleImport(processor) + head, "D1 = PAR_1\n" + std::string(statement) + "\n", processor,
                  0, failure);
            EXPECT_TRUE(StartsWith(failure, "In this case the used data type is not permitted. ["))
                << statement << " on the " << processor << ": " << failure;
            EXPECT_EQ(std::count(failure.begin(), failure.end(), '\n'), 1) << statement << ": " << failure;
        }
}

std::string Nest(const std::string& open, const std::string& close, int depth, const std::string& leaf) {
    std::string text = leaf;
    for (int k = 0; k < depth; ++k)
        text = open + text + close;
    return text;
}

// Nests of built-ins and chains of elements up to the line's limit of 255
// characters: where the registers run out, a level waits in a memory
// temporary, and the line computes what it says.
TEST_F(ProgramValues, DeepNestsAndElementChainsBuildAndKeepTheirValues) {
    const int32_t a = 5, b = -3;
    auto value = [&](auto step, int depth, int32_t leaf) {
        int32_t v = leaf;
        for (int k = 0; k < depth; ++k)
            v = step(v);
        return v;
    };
    auto element = [](int32_t index) { return static_cast<int32_t>((index & 7) * 3 + 1); };
    auto shiftLeft = [](int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << 1); };
    auto shiftRight = [](int32_t v) {
        return v >= 32 || v <= -32 ? 0 : static_cast<int32_t>(1u >> (v & 31));
    };
    const std::string chain = Nest("(PAR_1*7/PAR_2)-(", ")", 9, "PAR_1");
    const int32_t chainValue = value([&](int32_t v) { return a * 7 / b - v; }, 9, a);
    const struct {
        std::string statement;
        int32_t expected;
    } rows[] = {
        {"PAR_10 = " + Nest("ABSI(", "+PAR_2)", 18, "PAR_1"),
         value([&](int32_t v) { return std::abs(v + b); }, 18, a)},
        {"PAR_10 = " + Nest("SHIFT_LEFT(", ",1)", 16, "PAR_1"), value(shiftLeft, 16, a)},
        {"PAR_10 = " + Nest("SHIFT_RIGHT(1,", ")", 15, "PAR_1"), value(shiftRight, 15, a)},
        {"PAR_10 = " + Nest("NOT(", ")", 40, "PAR_1"), a},
        {"PAR_10 = " + Nest("DATA_1[", " AND 7]", 16, "PAR_1"), value(element, 16, a)},
        {"PAR_10 = " + Nest("DATA_1[", " AND 7] + 1", 11, "PAR_1"),
         value([&](int32_t v) { return element(v) + 1; }, 11, a)},
        {"PAR_10 = ABSI(" + Nest("DATA_1[(", " AND 3) + 1]", 6, "PAR_1") + " - 100) + " +
             Nest("SHIFT_LEFT(", ",1)", 5, "PAR_2"),
         std::abs(value([&](int32_t v) { return element((v & 3) + 1); }, 6, a) - 100) +
             value(shiftLeft, 5, b)},
        // Groups of divisions, each waiting in registers for the rest: where
        // they run out, a group waits in a temporary.
        {"PAR_10 = " + Nest("(PAR_1 * 7 / PAR_2) - (", ")", 10, "PAR_1"),
         value([&](int32_t v) { return a * 7 / b - v; }, 10, a)},
        {"PAR_10 = " + Nest("(PAR_1 * 3 / PAR_2) * (", ")", 10, "PAR_2"),
         value([&](int32_t v) { return Wrap(int64_t{a * 3 / b} * v); }, 10, b)},
        {"PAR_10 = DATA_1[(" + Nest("(PAR_1 * 7 / PAR_2) - (", ")", 9, "PAR_1") + ") AND 7]",
         element(value([&](int32_t v) { return a * 7 / b - v; }, 9, a))},
        // A FLOAT line or compare computes its integer groups as FLOATs,
        // those in temporaries too: 7.5 - (7.5 - 5) is 5, 7.5 - 5 is 2.5.
        {"X = " + Nest("(PAR_1*3/PAR_3) - (", ")", 11, "PAR_1") + "\nIF (X > 2.25) THEN\nPAR_10 = 1\nENDIF",
         1},
        {"X = 4.75\nIF (" + Nest("(PAR_1*3/PAR_3) - (", ")", 10, "PAR_1") + " > X) THEN\nPAR_10 = 1\nENDIF",
         1},
        // A built-in's or routine's argument, an index, of such groups: where
        // the line's own spills leave too few registers, the argument's groups
        // wait in temporaries inside the call, in the type of its compile.
        {"PAR_10 = ABSI(" + chain + ")", std::abs(chainValue)},
        {"PAR_10 = ABSI(" + chain + ") + 1", std::abs(chainValue) + 1},
        {"PAR_10 = SHIFT_LEFT(" + chain + ", 2)", chainValue * 4},
        {"PAR_10 = NOT(" + chain + ")", ~chainValue},
        {"PAR_10 = ABSI(SHIFT_LEFT(" + Nest("(PAR_1*7/PAR_2)-(", ")", 8, "PAR_1") + ", 1))", 2 * a},
        {"PAR_10 = DATA_1[(ABSI(" + chain + ") + 3) AND 7]", element(std::abs(chainValue) + 3)},
        {"PAR_10 = DATA_1[(" + chain + " + 3) AND 7] + 1", element(chainValue + 3) + 1},
        {"DATA_1[(ABSI(" + chain + ") + 3) AND 7] = 99\nPAR_10 = DATA_1[3]", 99},
        {"IF (ABSI(" + chain + ") = 16) THEN\nPAR_10 = 1\nENDIF", 1},
        {"DO\nPAR_10 = PAR_10 + 1\nUNTIL (ABSI(" + chain + ") < PAR_10)", std::abs(chainValue) + 1},
        {"FOR I = 1 TO ABSI(" + chain + ")\nPAR_10 = PAR_10 + 1\nNEXT I", std::abs(chainValue)},
        {"ADDTO(PAR_10, ABSI(" + chain + "))", std::abs(chainValue)},
        {"PAR_10 = TWICE(ABSI(" + chain + "))", 2 * std::abs(chainValue)},
        // -11.67 - 5 in FLOAT: its magnitude above 16.5, its root above 4.05.
        {"X = ABSF(" + chain + ")\nIF (X > 16.5) THEN\nPAR_10 = 1\nENDIF", 1},
        {"X = SQRT(ABSF(" + chain + "))\nIF (X > 4.05) THEN\nPAR_10 = 1\nENDIF", 1},
    };
    for (const auto& row : rows)
        for (size_t start = 0, end; start < row.statement.size(); start = end + 1) {
            end = std::min(row.statement.find('\n', start), row.statement.size());
            ASSERT_LT(end - start, 255u) << row.statement;
        }
    for (int processor : {21062, 21160})
        for (int level : {0, 1, 2})
            for (int priority : {0, 1})
                for (const auto& row : rows) {
                    std::string failure;
                    const Lines event =
                        Event("GLOBAL DATA_1[8] AS INTEGER\nDIM I AS LONG\nDIM X AS FLOAT\n"
                              "SUB ADDTO(T, V)\nT = T + V\nENDSUB\n"
                              "FUNCTION TWICE(P) AS INTEGER\nTWICE = 2 * P\nENDFUNCTION\n",
                              "FOR I = 0 TO 7\nDATA_1[I] = I * 3 + 1\nNEXT I\n" + row.statement + "\n",
                              processor, level, failure, priority);
                    ASSERT_EQ(failure, "") << row.statement << " on the " << processor << " at level "
                                           << level << ", priority " << priority;
                    SharcTextMachine m;
                    std::string unknown;
                    ASSERT_TRUE(m.Load(event, unknown)) << row.statement << ": " << unknown;
                    m.mem[(processor == 21160 ? 0x50131u : 0x30131u)] = kDataBase;
                    m.dm[Par(1)] = static_cast<uint32_t>(a);
                    m.dm[Par(2)] = static_cast<uint32_t>(b);
                    m.dm[Par(3)] = 2;
                    ASSERT_TRUE(m.Run()) << m.fault;
                    EXPECT_EQ(static_cast<int32_t>(m.dm[Par(10)]), row.expected)
                        << row.statement << " on the " << processor << " at level " << level << ", priority "
                        << priority;
                }
}

// Float nests and the lines of the report build on both chips; a limit that
// is left names itself at its line.
TEST_F(ProgramValues, DeepFloatNestsBuild) {
    const std::string head =
        "GLOBAL DATA_2[4][4] AS FLOAT\nDIM FA[8] AS FLOAT\nDIM X AS FLOAT\nDIM A AS INTEGER\n";
    const std::string lines[] = {
        "X = SIN(SQRT(ABSF(FA[5] * DATA_2[4][(A AND 3) + 1] + 0.0) + 1.0))",
        "X = " + Nest("SQRT(", " + 1.0)", 18, "X"),
        "X = " + Nest("SIN(", ")", 45, "X"),
        "X = " + Nest("COS(", " - X)", 24, "FPAR_1"),
        "X = " + Nest("ABSF(", " * 2.0)", 18, "X"),
        "X = " + Nest("EXP(LN(", " + 2.0))", 8, "X") + " + " + Nest("SQRT(", ")", 10, "FA[A AND 7]"),
        "A = " + Nest("ABSI(", " + A)", 22, "A"),
        "IF (" + Nest("ARCTAN(", " * X)", 17, "FA[3]") + " > X) THEN\nA = 1\nENDIF",
        "DO\nA = A + 1\nUNTIL ((A > 3) | (" + Nest("SQRT(", " + 1.0)", 14, "X") + " < X))",
        "X = " + Nest("(PAR_1 * 7 / PAR_2) * (", ")", 10, "X"),
    };
    for (int processor : {21062, 21160})
        for (int priority : {0, 1})
            for (const std::string& line : lines) {
                ASSERT_LT(line.size(), 255u);
                std::string failure;
                Event(head, line + "\n", processor, 0, failure, priority);
                EXPECT_EQ(failure, "") << line << " on the " << processor;
            }
}

} // namespace

namespace {

// FLOAT compares follow IEEE: with a NaN every ordered compare is false and
// <> is true, in IF, in UNTIL and inside AND and OR, at every level.
TEST_F(ProgramValues, FloatComparesWithANaNAreUnordered) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<float, float> operands[] = {{nan, 1.0f},  {1.0f, nan},  {nan, nan},
                                                {2.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 2.0f}};
    const struct {
        const char* text;
        bool (*holds)(float, float);
    } ops[] = {
        {"=", [](float a, float b) { return a == b; }},  {"<>", [](float a, float b) { return a != b; }},
        {"<", [](float a, float b) { return a < b; }},   {">", [](float a, float b) { return a > b; }},
        {"<=", [](float a, float b) { return a <= b; }}, {">=", [](float a, float b) { return a >= b; }}};
    for (const auto& op : ops) {
        const std::string c = std::string("(FPAR_1 ") + op.text + " FPAR_2)";
        const std::string statements = "IF " + c + " THEN\nPAR_10 = 1\nENDIF\n" + "IF (" + c +
                                       " & (PAR_1 = 0)) THEN\nPAR_11 = 1\nENDIF\n" + "IF ((PAR_1 = 1) | " +
                                       c + ") THEN\nPAR_12 = 1\nENDIF\n" +
                                       "DO\nPAR_13 = PAR_13 + 1\nUNTIL (" + c + " | (PAR_13 > 2))\n";
        for (int processor : {21062, 21160})
            for (int level : {0, 1, 2}) {
                std::string failure;
                Lines init = Event("", statements, processor, level, failure, 0, Where::Init);
                ASSERT_EQ(failure, "") << statements;
                // The run ends with the INIT frame, before the IF blocks behind it.
                for (size_t k = 1; k < init.size(); ++k)
                    if (init[k] == "BITSETMODE11000;" && init[k - 1] == "BITCLRMODE14FC;") {
                        init.insert(init.begin() + static_cast<long>(k) + 1, "JUMP(PC,RUNENDS);");
                        break;
                    }
                init.push_back("RUNENDS:;");
                SharcTextMachine m;
                std::string unknown;
                ASSERT_TRUE(m.Load(init, unknown)) << unknown;
                for (const auto& [a, b] : operands) {
                    for (int n = 10; n <= 13; ++n)
                        m.dm[Par(n)] = 0;
                    m.dm["@KGN@LD@FPAR_1"] = std::bit_cast<uint32_t>(a);
                    m.dm["@KGN@LD@FPAR_2"] = std::bit_cast<uint32_t>(b);
                    ASSERT_TRUE(m.Run()) << m.fault << "\n"
                                         << [&] {
                                                std::string t;
                                                for (const std::string& l : init)
                                                    t += l + "\n";
                                                return t;
                                            }();
                    const bool want = op.holds(a, b);
                    const std::string road = std::to_string(a) + " " + op.text + " " + std::to_string(b) +
                                             " on the " + std::to_string(processor) + " at level " +
                                             std::to_string(level);
                    EXPECT_EQ(m.dm[Par(10)], want ? 1u : 0u) << "IF " << road;
                    EXPECT_EQ(m.dm[Par(11)], want ? 1u : 0u) << "AND " << road;
                    EXPECT_EQ(m.dm[Par(12)], want ? 1u : 0u) << "OR " << road;
                    EXPECT_EQ(m.dm[Par(13)], want ? 1u : 3u) << "UNTIL " << road;
                }
            }
    }
}

} // namespace

namespace {

// A FLOAT piece of source and its value, each operation rounded to single.
struct FloatTerm {
    std::string text;
    float value;
};

// Random FLOAT processes: sums, differences and products of the inputs,
// built-ins folded at compile time (their constants cancelling against the
// inputs) and run at run time (their routines changing the registers of
// their save lists), nested into one another, several to a line.
class RandomFloatProcess {
public:
    explicit RandomFloatProcess(uint32_t seed) : m_Rng(seed) {
        static const float kSpecial[] = {0.0f, 1.0f, -1.0f, 0.5f, 1e-3f, 2.5f, -3.75f, 1024.0f};
        for (int n = 1; n <= kInputs; ++n)
            m_Inputs[n] = Pick(3) ? kSpecial[Pick(8)]
                                  : static_cast<float>(static_cast<int>(m_Rng() % 8001) - 4000) / 1000.0f;
        for (int n = 0; n < kStatements; ++n) {
            const FloatTerm t = Pick(4) == 0 ? DeepArgument() : Expression(2 + Pick(3));
            m_Statements += "FPAR_" + std::to_string(kFirstOutput + n) + " = " + t.text + "\n";
            m_Outputs.push_back(t.value);
        }
    }
    static constexpr int kInputs = 4, kStatements = 8, kFirstOutput = 20;
    std::string m_Statements;
    float m_Inputs[kInputs + 1] = {};
    std::vector<float> m_Outputs;

private:
    int Pick(int n) { return static_cast<int>(m_Rng() % static_cast<uint32_t>(n)); }
    static float F(double v) { return static_cast<float>(v); }

    // An input: every operation has one on its left, so that no part of a
    // line is a constant the compiler folds in double.
    FloatTerm Leaf() {
        const int n = 1 + Pick(kInputs);
        return {"FPAR_" + std::to_string(n), m_Inputs[n]};
    }
    // A built-in of a constant, folded: the FLOAT of its value.
    FloatTerm Folded() {
        static const std::pair<const char*, double> kArguments[] = {
            {"1.5", 1.5}, {"1.0", 1.0}, {"2.0", 2.0}, {"0.25", 0.25}, {"3.0", 3.0}};
        const auto& [a, x] = kArguments[Pick(5)];
        switch (Pick(5)) {
        case 0:
            return {std::string("SIN(") + a + ")", F(std::sin(x))};
        case 1:
            return {std::string("COS(") + a + ")", F(std::cos(x))};
        case 2:
            return {std::string("SQRT(") + a + ")", F(std::sqrt(x))};
        case 3:
            return {std::string("LN(") + a + ")", F(std::log(x))};
        default:
            return {std::string("EXP(") + a + ")", F(std::exp(x))};
        }
    }
    // A built-in run at run time, on an argument inside its domain.
    // The routines compute in double and round once, as the text machine's do:
    // the float overloads of the C library may round otherwise.
    FloatTerm RunTime(const FloatTerm& a) {
        switch (Pick(6)) {
        case 0:
            return {"SIN(" + a.text + ")", F(std::sin(double{a.value}))};
        case 1:
            return {"COS(" + a.text + ")", F(std::cos(double{a.value}))};
        case 2:
            return {"SQRT(ABSF(" + a.text + "))", F(std::sqrt(double{std::fabs(a.value)}))};
        case 3: {
            const float inner = F(double{std::fabs(a.value)} + 1.0);
            return {"LN(ABSF(" + a.text + ") + 1.0)", F(std::log(double{inner}))};
        }
        case 4: {
            const float inner = F(std::sin(double{a.value}));
            return {"EXP(SIN(" + a.text + "))", F(std::exp(double{inner}))};
        }
        default:
            return {"ABSF(" + a.text + ")", std::fabs(a.value)};
        }
    }
    // Operands nested to the right, each waiting in a register for the
    // rest, alone or as a built-in's argument.
    FloatTerm Deep(int depth) {
        const FloatTerm a = Leaf();
        if (depth == 0) return a;
        static const char* const kOps[] = {"+", "-", "*"};
        const int op = Pick(3);
        const FloatTerm b = Deep(depth - 1);
        const double v = op == 0   ? double{a.value} + b.value
                         : op == 1 ? double{a.value} - b.value
                                   : double{a.value} * b.value;
        return {"(" + a.text + " " + kOps[op] + " " + b.text + ")", F(v)};
    }
    FloatTerm DeepArgument() {
        const FloatTerm d = Deep(8 + Pick(6));
        return Pick(2) ? RunTime(d) : d;
    }
    FloatTerm Expression(int depth) {
        if (depth == 0) return Leaf();
        switch (Pick(5)) {
        case 0:
            return RunTime(Expression(depth - 1));
        case 1: {
            // A folded built-in cancelling against a run-time value.
            const FloatTerm c = Folded(), x = Expression(depth - 1);
            return {"((" + x.text + " + " + c.text + ") - " + c.text + ")",
                    F(double{F(double{x.value} + c.value)} - c.value)};
        }
        default: {
            static const char* const kOps[] = {"+", "-", "*"};
            const int op = Pick(3);
            const FloatTerm a = Expression(depth - 1), b = Pick(2) ? Folded() : Expression(depth - 1);
            const double v = op == 0   ? double{a.value} + b.value
                             : op == 1 ? double{a.value} - b.value
                                       : double{a.value} * b.value;
            return {"(" + a.text + " " + kOps[op] + " " + b.text + ")", F(v)};
        }
        }
    }

    std::mt19937 m_Rng;
};

TEST_F(ProgramValues, RandomFloatProcessesKeepEveryBit) {
    for (uint32_t seed = 1; seed <= uint32_t(tarvo_test::TestRounds(24)); ++seed) {
        const RandomFloatProcess p(seed);
        for (int processor : {21062, 21160})
            for (int level : {0, 1, 2})
                for (int priority : {0, 1}) {
                    std::string failure;
                    const Lines event = Event("", p.m_Statements, processor, level, failure, priority);
                    ASSERT_EQ(failure, "") << p.m_Statements;
                    SharcTextMachine m;
                    std::string unknown;
                    ASSERT_TRUE(m.Load(event, unknown)) << unknown << "\n" << p.m_Statements;
                    for (int n = 1; n <= RandomFloatProcess::kInputs; ++n)
                        m.dm["@KGN@LD@FPAR_" + std::to_string(n)] = std::bit_cast<uint32_t>(p.m_Inputs[n]);
                    ASSERT_TRUE(m.Run()) << m.fault;
                    for (size_t k = 0; k < p.m_Outputs.size(); ++k) {
                        const std::string par =
                            "FPAR_" + std::to_string(RandomFloatProcess::kFirstOutput + k);
                        EXPECT_EQ(m.dm["@KGN@LD@" + par], std::bit_cast<uint32_t>(p.m_Outputs[k]))
                            << par << " on the " << processor << " at level " << level << ", priority "
                            << priority << " of seed " << seed << ":\n"
                            <<
                            [&] {
                                std::string inputs;
                                for (int n = 1; n <= RandomFloatProcess::kInputs; ++n)
                                    inputs += "FPAR_" + std::to_string(n) + " = " +
                                              port::FormatGcvt(p.m_Inputs[n], 9) + "\n";
                                return inputs;
                            }()
                            << p.m_Statements;
                    }
                }
    }
}

} // namespace

namespace {

// A node of an INTEGER expression and how it is written: its operator's
// level (4 for a power, 3 for a leaf or a parenthesised whole, 2 for * and
// /, 1 for the level of + - AND OR XOR, which reads from left to right).
struct FoldTerm {
    std::string text;
    int32_t value;
    int level;
};

// Random expressions whose operands are mostly numbers at the edges of the
// range, written with as few parentheses as the levels allow, so that the
// folds run across chains, parentheses, negations and built-ins of
// constants; beside each, compares of them in IF, and the same expression
// with its numbers read from inputs, which nothing folds.
class RandomFoldProcess {
public:
    explicit RandomFoldProcess(uint32_t seed) : m_rng(seed) {
        int par = kFirstOutput;
        for (int n = 0; n < kStatements; ++n) {
            if (Pick(3) == 0) {
                for (;;) {
                    const int relation = Pick(6);
                    m_constant = Pick(4) != 0;
                    const FoldTerm a = Expression(2 + Pick(2));
                    const FoldTerm b = Pick(2) ? Leaf() : Expression(2);
                    const std::string text = "IF (" + a.text + " " + tarvo_test::kRelations[relation] + " " +
                                             b.text + ") THEN\nPAR_" + std::to_string(par) +
                                             " = 1\nELSE\nPAR_" + std::to_string(par) + " = 2\nENDIF\n";
                    if (text.size() > kLongestLine + 30) continue;
                    m_case.statements += text;
                    m_case.outputs.push_back(
                        {par++, tarvo_test::RelationHolds(relation, a.value, b.value) ? 1 : 2});
                    break;
                }
            } else {
                for (;;) {
                    m_constant = Pick(4) != 0;
                    const FoldTerm t = Expression(3 + Pick(2));
                    const std::string text = "PAR_" + std::to_string(par) + " = " + t.text + "\n";
                    if (text.size() > kLongestLine) continue;
                    m_case.statements += text;
                    m_case.outputs.push_back({par++, t.value});
                    break;
                }
            }
        }
        for (int n = 1; n <= kInputs; ++n)
            m_case.inputs.push_back({n, kEdges[n - 1].value});
        m_case.name = "random folds " + std::to_string(seed) + ":\n" + m_case.statements;
    }
    const Case& Get() const { return m_case; }

private:
    static constexpr int kStatements = 10, kFirstOutput = 20;
    static constexpr size_t kLongestLine = 200;
    struct Edge {
        const char* text;
        int32_t value;
    };
    // The numbers and, in the same order, the inputs PAR_1.. that hold them.
    static constexpr Edge kEdges[] = {{"0", 0},
                                      {"1", 1},
                                      {"(-1)", -1},
                                      {"2", 2},
                                      {"3", 3},
                                      {"(-7)", -7},
                                      {"31", 31},
                                      {"32", 32},
                                      {"07FFFFFFFH", INT_MAX},
                                      {"2147483647", INT_MAX},
                                      {"(0 - 2147483647 - 1)", INT_MIN},
                                      {"080000000H", INT_MIN},
                                      {"0FFFFFFFFH", -1},
                                      {"65535", 65535},
                                      {"65536", 65536},
                                      {"(-65536)", -65536},
                                      {"0AAAAAAAAH", static_cast<int32_t>(0xAAAAAAAAu)},
                                      {"46341", 46341}};
    static constexpr int kInputs = static_cast<int>(std::size(kEdges));

    int Pick(int n) { return static_cast<int>(m_rng() % static_cast<uint32_t>(n)); }

    // A number, or now and then (always, in a line of inputs) the input
    // that holds it.
    FoldTerm Leaf() {
        const int k = Pick(kInputs);
        if (!m_constant || Pick(8) == 0) return {"PAR_" + std::to_string(k + 1), kEdges[k].value, 3};
        return {kEdges[k].text, kEdges[k].value, 3};
    }
    static FoldTerm Group(const FoldTerm& t) {
        return t.level == 3 ? t : FoldTerm{"(" + t.text + ")", t.value, 3};
    }
    FoldTerm Unary(const FoldTerm& a) {
        const FoldTerm g = Group(a);
        switch (Pick(6)) {
        case 0:
            return {"(-" + g.text + ")", Wrap(-int64_t{a.value}), 3};
        case 1:
            return {"NOT(" + a.text + ")", ~a.value, 3};
        case 2:
            return {"ABSI(" + a.text + ")", a.value == INT_MIN ? INT_MIN : (a.value < 0 ? -a.value : a.value),
                    3};
        case 3: {
            const int k = Pick(4) == 0 ? 0 : Pick(2) ? 31 : Pick(32);
            return {"SHIFT_LEFT(" + a.text + ", " + std::to_string(k) + ")",
                    static_cast<int32_t>(static_cast<uint32_t>(a.value) << k), 3};
        }
        case 4: {
            const int k = Pick(4) == 0 ? 0 : Pick(2) ? 31 : Pick(32);
            return {"SHIFT_RIGHT(" + a.text + ", " + std::to_string(k) + ")",
                    static_cast<int32_t>(static_cast<uint32_t>(a.value) >> k), 3};
        }
        default:
            return {"(" + a.text + ")", a.value, 3};
        }
    }
    // A power of a leaf or a group with a small exponent, which becomes a
    // product, or of a number, which folds, now and then raised again
    // ((X ^ 2) ^ 3 as X ^ 2 ^ 3); only one within the range, where the two
    // agree.
    FoldTerm Power() {
        for (;;) {
            // The base a leaf, or a group, which waits in a temporary.
            const FoldTerm base = Pick(3) == 0 ? Group(Expression(1)) : Leaf();
            const int exponent = 2 + Pick(4), again = Pick(3) == 0 ? 2 + Pick(2) : 1;
            const double p = std::pow(static_cast<double>(base.value), exponent * again);
            if (std::fabs(p) >= 2147483648.0) continue;
            std::string text = base.text + " ^ " + std::to_string(exponent);
            if (again > 1) text += " ^ " + std::to_string(again);
            return {text, static_cast<int32_t>(p), 4};
        }
    }
    FoldTerm Expression(int depth) {
        if (depth == 0 || Pick(6) == 0) return Pick(8) == 0 ? Power() : Leaf();
        if (Pick(4) == 0) return Unary(Expression(depth - 1));
        static const char* const kOps[] = {"+", "-", "*", "/", "AND", "OR", "XOR", "+", "-"};
        const std::string op = kOps[Pick(9)];
        const int level = op == "*" || op == "/" ? 2 : 1;
        FoldTerm a = Expression(depth - 1), b = Expression(depth - 1);
        if (op == "/")
            for (int tries = 0; b.value == 0; ++tries)
                b = tries < 8 ? Expression(depth - 1) : FoldTerm{"3", 3, 3};
        // The left operand stands bare at its own level or above, the right
        // one only above it.
        const std::string left = a.level >= level ? a.text : Group(a).text;
        const std::string right = b.level > level ? b.text : Group(b).text;
        return {left + " " + op + " " + right, Apply(op, a.value, b.value), level};
    }

    bool m_constant = true;
    std::mt19937 m_rng;
    Case m_case;
};

TEST_F(ProgramValues, RandomFoldsComputeWhatTheSourceSays) {
    std::vector<Case> cases;
    for (uint32_t seed = 1; seed <= uint32_t(tarvo_test::TestRounds(30)); ++seed)
        cases.push_back(RandomFoldProcess(seed).Get());
    ExpectValues(*this, cases, [&](const Case& c, const Road& road, std::string& failure) {
        return Event(c.declarations, c.statements, road.processor, road.level, failure, road.priority,
                     road.where);
    });
}

} // namespace

namespace {

// The DOUBLE library's routines, computed by the host in binary64: A's
// address in I7, B's in I6, a SUB's result at the address in word 3 of the
// argument block, a FUNCTION's result in R15 (F15), a FLOAT argument in F14.
// The argument block lies where `PlaceArgumentBlock` puts it.
constexpr uint32_t kStruct = 0x200, kStructWords = 0x300, kBlock = 0x400, kDoubles = 0x4000;

double DoubleAt(const SharcTextMachine& m, uint32_t at) {
    const auto word = [&](uint32_t a) {
        auto it = m.mem.find(a);
        return it == m.mem.end() ? 0u : it->second;
    };
    return std::bit_cast<double>(uint64_t{word(at)} << 32 | word(at + 1));
}
void SetDouble(SharcTextMachine& m, uint32_t at, double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    m.mem[at] = static_cast<uint32_t>(bits >> 32);
    m.mem[at + 1] = static_cast<uint32_t>(bits);
}

void PlaceArgumentBlock(SharcTextMachine& m) {
    m.symbols["@IGN@LD@@PROCESSSTRUKTGL"] = kStruct;
    m.mem[kStruct + 1] = kStructWords; // M5 = 1: this process's words
    m.mem[kStructWords + 0x10] = kBlock;
    m.dm["@IGN@LD@@PROCESSSTRUKT"] = kStructWords;
}

// Every DOUBLE of the program (variables and temporaries) two words of its own.
void PlaceDoubles(SharcTextMachine& m, const Lines& program) {
    static const std::regex kDouble(R"(@DLN@[A-Z0-9_@]+)");
    uint32_t next = kDoubles;
    for (const std::string& line : program)
        for (std::sregex_iterator it(line.begin(), line.end(), kDouble), end; it != end; ++it)
            if (m.symbols.emplace(it->str(), next).second) next += 2;
}

void RunDoubleRoutine(SharcTextMachine& m, const std::string& target) {
    std::string name = target.substr(target.rfind('@') + 1);
    for (const char* priority : {"HIGH", "LOW"})
        if (name.ends_with(priority)) name.resize(name.size() - std::strlen(priority));
    const double a = DoubleAt(m, m.i[7]), b = DoubleAt(m, m.i[6]);
    const uint32_t result = m.mem[kBlock + 3];
    if (name == "DOUBLE_ADD") SetDouble(m, result, a + b);
    if (name == "DOUBLE_SUB") SetDouble(m, result, a - b);
    if (name == "DOUBLE_MUL") SetDouble(m, result, a * b);
    if (name == "DOUBLE_DIV") SetDouble(m, result, a / b);
    if (name == "DOUBLE_EQ") m.r[15] = a == b;
    if (name == "DOUBLE_GT") m.r[15] = a > b;
    if (name == "DOUBLE_GE") m.r[15] = a >= b;
    if (name == "DOUBLE_TO_FLOAT") m.r[15] = std::bit_cast<uint32_t>(static_cast<float>(a));
    if (name == "FLOAT_TO_DOUBLE") SetDouble(m, m.i[7], std::bit_cast<float>(m.r[14]));
    // A stale address shows as a result written to address 0.
    m.mem[kBlock + 3] = 0;
    // The routine leaves the registers of its list changed: R0 to R13 (I5
    // too for the four operations), R4 to R9 and R12 for FLOAT_TO_DOUBLE.
    for (int k = 0; k <= 13; ++k)
        if (name != "FLOAT_TO_DOUBLE" || (k >= 4 && k <= 9) || k == 12) m.r[k] = 0xDEAD0000u + k;
    if (name == "DOUBLE_ADD" || name == "DOUBLE_SUB" || name == "DOUBLE_MUL" || name == "DOUBLE_DIV")
        m.i[5] = 0xDEAD0005u;
}

// A DOUBLE piece of source, its value, and its level as FoldTerm has it.
struct DoubleTerm {
    std::string text;
    double value;
    int level;
};

// Random processes of DOUBLE variables: assigned from INTEGER and FLOAT
// inputs, from numbers and from expressions of the DOUBLEs and numbers
// and their ABSD, nested into one another, written with as few parentheses
// as the levels allow; compared in IF
// and ELSE, alone or beside a compare of INTEGERs, whose registers the
// routines must not change; stored back into INTEGER and FLOAT inputs.
class RandomDoubleProcess {
public:
    static constexpr int kDoubles = 4, kInputs = 4, kStatements = 12, kFirstOutput = 10;

    explicit RandomDoubleProcess(uint32_t seed) : m_rng(seed) {
        static const int32_t kIntegers[] = {0, 1, -1, 3, 16777217, INT_MAX, INT_MIN, 123456789, -7};
        static const float kFloats[] = {0.0f, -0.0f, 0.1f, -2.5f, 1e-30f, 3.0e38f, 16777216.0f, 1.0f / 3.0f};
        for (int n = 1; n <= kInputs; ++n) {
            ints[n] = kIntegers[Pick(static_cast<int>(std::size(kIntegers)))];
            floats[n] = kFloats[Pick(static_cast<int>(std::size(kFloats)))];
        }
        for (int k = 1; k <= kDoubles; ++k) {
            const int n = 1 + Pick(kInputs);
            statements += "D" + std::to_string(k) + " = PAR_" + std::to_string(n) + "\n";
            m_d[k] = ints[n];
        }
        int par = kFirstOutput;
        for (int n = 0; n < kStatements; ++n) {
            const int kind = Pick(6);
            if (kind == 0) {
                const int k = 1 + Pick(kDoubles), f = 1 + Pick(kInputs);
                statements += "D" + std::to_string(k) + " = FPAR_" + std::to_string(f) + "\n";
                m_d[k] = floats[f];
            } else if (kind <= 2) {
                const int k = 1 + Pick(kDoubles);
                const DoubleTerm t = Expression(2 + Pick(2));
                statements += "D" + std::to_string(k) + " = " + t.text + "\n";
                m_d[k] = t.value;
            } else if (kind == 3) {
                // One compare of DOUBLEs, or two joined by AND or OR, the
                // other maybe one of INTEGER inputs.
                std::string text[2];
                bool holds[2] = {};
                const int parts = 1 + Pick(2);
                bool numbersAlone = false;
                for (int k = 0; k < parts; ++k) {
                    const int relation = Pick(6);
                    if (k == 1 && Pick(2)) {
                        const int x = 1 + Pick(kInputs), y = 1 + Pick(kInputs);
                        text[k] = "(PAR_" + std::to_string(x) + " - PAR_" + std::to_string(y) + " " +
                                  tarvo_test::kRelations[relation] + " PAR_" + std::to_string(x) + ")";
                        holds[k] =
                            tarvo_test::RelationHolds(relation, Wrap(int64_t{ints[x]} - ints[y]), ints[x]);
                        continue;
                    }
                    const DoubleTerm a = Expression(1 + Pick(2)), b = Expression(1);
                    // Numbers alone compare as FLOAT.
                    numbersAlone = numbersAlone || !NamesAVariable(a.text + b.text);
                    text[k] = "(" + a.text + " " + tarvo_test::kRelations[relation] + " " + b.text + ")";
                    holds[k] = tarvo_test::RelationHolds(relation, a.value, b.value);
                }
                if (numbersAlone) continue;
                const bool both = Pick(2) != 0;
                const std::string condition =
                    parts == 1 ? text[0] : "(" + text[0] + (both ? " AND " : " OR ") + text[1] + ")";
                const bool taken = parts == 1 ? holds[0] : both ? holds[0] && holds[1] : holds[0] || holds[1];
                statements += "IF " + condition + " THEN\nPAR_" + std::to_string(par) + " = 1\nELSE\nPAR_" +
                              std::to_string(par) + " = 2\nENDIF\n";
                parOutputs.push_back({par++, taken ? 1 : 2});
            } else {
                // Back into a FLOAT input, or an INTEGER one through FLOAT, cut
                // toward zero, where the FLOAT lies in range.
                const int k = 1 + Pick(kDoubles);
                const float f = static_cast<float>(m_d[k]);
                const bool integer = kind == 4 && std::fabs(f) < 2147483648.0f;
                statements +=
                    (integer ? "PAR_" : "FPAR_") + std::to_string(par) + " = D" + std::to_string(k) + "\n";
                if (integer)
                    parOutputs.push_back({par++, static_cast<int32_t>(f)});
                else
                    fparOutputs.push_back({par++, std::bit_cast<uint32_t>(f)});
            }
        }
        for (int k = 1; k <= kDoubles; ++k)
            doubles[k] = m_d[k];
    }

    std::string statements;
    int32_t ints[kInputs + 1] = {};
    float floats[kInputs + 1] = {};
    double doubles[kDoubles + 1] = {};
    std::vector<std::pair<int, int32_t>> parOutputs;
    std::vector<std::pair<int, uint32_t>> fparOutputs;

private:
    int Pick(int n) { return static_cast<int>(m_rng() % static_cast<uint32_t>(n)); }

    DoubleTerm Leaf() {
        // Hexadecimal and binary literals and a character have the value
        // they have in every other line.
        static const std::pair<const char*, double> kNumbers[] = {
            {"0.1", 0.1},  {"2.5", 2.5}, {"3.0", 3.0}, {"1E300", 1e300},   {"0.0", 0.0}, {"1.0E-300", 1e-300},
            {"0FFH", 255}, {"101B", 5},  {"10", 10},   {"0FFFFFFFFH", -1}, {"\"A\"", 65}};
        if (Pick(4) == 0) {
            const auto& [text, value] = kNumbers[Pick(static_cast<int>(std::size(kNumbers)))];
            return {text, value, 3};
        }
        const int k = 1 + Pick(kDoubles);
        return {"D" + std::to_string(k), m_d[k], 3};
    }
    static DoubleTerm Group(const DoubleTerm& t) {
        return t.level == 3 ? t : DoubleTerm{"(" + t.text + ")", t.value, 3};
    }
    // Whether the text reads one of the DOUBLE variables, not numbers alone.
    static bool NamesAVariable(const std::string& text) {
        for (size_t at = text.find('D'); at != std::string::npos; at = text.find('D', at + 1))
            if (at + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[at + 1]))) return true;
        return false;
    }
    DoubleTerm Expression(int depth) {
        if (depth == 0 || Pick(5) == 0) return Leaf();
        if (Pick(5) == 0) {
            // Its magnitude, the sign bit of a NaN cleared too.
            const DoubleTerm a = Expression(depth - 1);
            if (!NamesAVariable(a.text)) return a;
            return {"ABSD(" + a.text + ")", std::fabs(a.value), 3};
        }
        static const char* const kOps[] = {"+", "-", "*", "/"};
        const int op = Pick(4);
        const int level = op >= 2 ? 2 : 1;
        const DoubleTerm a = Expression(depth - 1);
        DoubleTerm b = Expression(depth - 1);
        // A division by numbers of 0 is refused (error 99); by a DOUBLE of
        // 0 it gives an infinity or a NaN.
        if (op == 3 && b.value == 0 && !NamesAVariable(b.text)) b = {"3.0", 3.0, 3};
        const double v = op == 0   ? a.value + b.value
                         : op == 1 ? a.value - b.value
                         : op == 2 ? a.value * b.value
                                   : a.value / b.value;
        const std::string left = a.level >= level ? a.text : Group(a).text;
        const std::string right = b.level > level ? b.text : Group(b).text;
        const std::string text = left + " " + kOps[op] + " " + right;
        // Numbers alone that overflow are refused (error 99).
        if (!std::isfinite(v) && !NamesAVariable(text)) return Leaf();
        return {text, v, level};
    }

    std::mt19937 m_rng;
    double m_d[kDoubles + 1] = {};
};

// The DOUBLEs lie in every memory class, each in its own workspace, at the
// offsets the back end gives them there (the DM workspace counted from 2,
// the others from 0; a word of external DRAM on the 21160 takes two).
TEST_F(ProgramValues, RandomDoubleProcessesComputeInBinary64) {
    static const std::pair<const char*, const char*> kClasses[] = {
        {"", "LD"}, {" AT PM_LOCAL", "LP"}, {" AT DRAM_EXTERN", "ED"}, {" AT SRAM_EXTERN", "FD"}};
    static const std::map<std::string, uint32_t> kWorkspaces = {
        {"LD", 0x2000}, {"LP", 0x2800}, {"ED", 0x3000}, {"FD", 0x3800}};
    for (uint32_t seed = 1; seed <= uint32_t(tarvo_test::TestRounds(10)); ++seed) {
        const RandomDoubleProcess p(seed);
        std::string declarations, classes[RandomDoubleProcess::kDoubles + 1];
        for (int k = 1; k <= RandomDoubleProcess::kDoubles; ++k) {
            const auto& [clause, code] = kClasses[(seed + static_cast<uint32_t>(k) * (seed % 3)) % 4];
            declarations += "DIM D" + std::to_string(k) + " AS DOUBLE" + clause + "\n";
            classes[k] = code;
        }
        for (int processor : {21062, 21160})
            for (int level : {0, 1, 2})
                for (int priority : {0, 1}) {
                    std::string failure;
                    const Lines event = Event(DoubleImport(processor) + declarations, p.statements, processor,
                                              level, failure, priority);
                    ASSERT_EQ(failure, "") << p.statements;
                    SharcTextMachine m;
                    std::string unknown;
                    ASSERT_TRUE(m.Load(event, unknown)) << unknown << "\n" << p.statements;
                    PlaceArgumentBlock(m);
                    PlaceDoubles(m, event);
                    std::map<std::string, uint32_t> next = {{"LD", 2}, {"LP", 0}, {"ED", 0}, {"FD", 0}};
                    uint32_t at[RandomDoubleProcess::kDoubles + 1] = {};
                    for (int k = 1; k <= RandomDoubleProcess::kDoubles; ++k) {
                        m.symbols["@DLN@" + classes[k] + "D" + std::to_string(k)] = next[classes[k]];
                        at[k] = kWorkspaces.at(classes[k]) + next[classes[k]];
                        next[classes[k]] += classes[k] == "ED" && processor == 21160 ? 4 : 2;
                    }
                    m.dm["@IGN@LD@LOKALER_WRKSPC"] = kWorkspaces.at("LD");
                    m.dm["@IGN@LD@LOKALER_WRKSPC_PM"] = kWorkspaces.at("LP");
                    m.i[1] = kWorkspaces.at("ED");
                    m.i[2] = kWorkspaces.at("FD");
                    m.libraryCall = RunDoubleRoutine;
                    for (int n = 1; n <= RandomDoubleProcess::kInputs; ++n) {
                        m.dm[Par(n)] = static_cast<uint32_t>(p.ints[n]);
                        m.dm["@KGN@LD@FPAR_" + std::to_string(n)] = std::bit_cast<uint32_t>(p.floats[n]);
                    }
                    ASSERT_TRUE(m.Run()) << m.fault;
                    std::string inputs;
                    for (int n = 1; n <= RandomDoubleProcess::kInputs; ++n)
                        inputs += "PAR_" + std::to_string(n) + " = " + std::to_string(p.ints[n]) + ", FPAR_" +
                                  std::to_string(n) + " = " + port::FormatGcvt(p.floats[n], 9) + "\n";
                    const std::string road = " on the " + std::to_string(processor) + " at level " +
                                             std::to_string(level) + ", priority " +
                                             std::to_string(priority) + " of seed " + std::to_string(seed) +
                                             ":\n" + declarations + inputs + p.statements;
                    for (const auto& [n, v] : p.parOutputs)
                        EXPECT_EQ(static_cast<int32_t>(m.dm[Par(n)]), v) << "PAR_" << n << road;
                    // Of two NaN operands an operation gives either: a NaN
                    // is any NaN.
                    for (const auto& [n, bits] : p.fparOutputs) {
                        const uint32_t f = m.dm["@KGN@LD@FPAR_" + std::to_string(n)];
                        if (std::isnan(std::bit_cast<float>(bits)) && std::isnan(std::bit_cast<float>(f)))
                            continue;
                        EXPECT_EQ(f, bits) << "FPAR_" << n << road;
                    }
                    for (int k = 1; k <= RandomDoubleProcess::kDoubles; ++k) {
                        const double d = DoubleAt(m, at[k]);
                        if (std::isnan(d) && std::isnan(p.doubles[k])) continue;
                        EXPECT_EQ(std::bit_cast<uint64_t>(d), std::bit_cast<uint64_t>(p.doubles[k]))
                            << "D" << k << " = " << d << ", not " << p.doubles[k] << road;
                    }
                }
    }
}

// A DOUBLE declared AT PM_LOCAL lies in the PM workspace, which I9 holds,
// as a library routine given it by reference takes it: the back end counts
// the PM workspace from 0 and the DM workspace from 2, so that with its
// address taken from I0 the second PM DOUBLE was the first DM one.
TEST_F(ProgramValues, ADoubleInProgramMemoryLiesInItsOwnWorkspace) {
    constexpr uint32_t kDmWorkspace = 0x2000, kPmWorkspace = 0x3000;
    const std::string declarations =
        "DIM D1 AS DOUBLE\nDIM DX AS DOUBLE AT PM_LOCAL\nDIM DY AS DOUBLE AT PM_LOCAL\n"
        "DIM S[4] AS STRING AT PM_LOCAL\n";
    const std::string statements =
        "D1 = PAR_1\nDY = PAR_2\nDX = DY * D1\nPAR_10 = D1\nPAR_11 = DY\n"
        "DOUBLE_ADD(D1, DX, DY)\nPAR_12 = DY\nIF (DX < DY) THEN\nPAR_13 = 1\nENDIF\nS = \"AB\"\n";
    for (int processor : {21062, 21160})
        for (int level : {0, 1, 2})
            for (int priority : {0, 1}) {
                const std::string road = " on the " + std::to_string(processor) + " at level " +
                                         std::to_string(level) + ", priority " + std::to_string(priority);
                std::string failure;
                const Lines event = Event(DoubleImport(processor) + declarations, statements, processor,
                                          level, failure, priority);
                ASSERT_EQ(failure, "") << road;
                SharcTextMachine m;
                std::string unknown;
                ASSERT_TRUE(m.Load(event, unknown)) << unknown << road;
                PlaceArgumentBlock(m);
                PlaceDoubles(m, event);
                m.libraryCall = RunDoubleRoutine;
                // The offsets the back end gives them in their workspaces.
                m.symbols["@DLN@LDD1"] = 2;
                m.symbols["@DLN@LPDX"] = 0;
                m.symbols["@DLN@LPDY"] = 2;
                m.symbols["@SLA@LPS"] = 4;
                m.dm["@IGN@LD@LOKALER_WRKSPC"] = kDmWorkspace;
                m.dm["@IGN@LD@LOKALER_WRKSPC_PM"] = kPmWorkspace;
                m.dm[Par(1)] = 3;
                m.dm[Par(2)] = 5;
                ASSERT_TRUE(m.Run()) << m.fault << road;
                EXPECT_EQ(static_cast<int32_t>(m.dm[Par(10)]), 3) << road;
                EXPECT_EQ(static_cast<int32_t>(m.dm[Par(11)]), 5) << road;
                EXPECT_EQ(static_cast<int32_t>(m.dm[Par(12)]), 18) << road;
                EXPECT_EQ(static_cast<int32_t>(m.dm[Par(13)]), 1) << road;
                EXPECT_EQ(DoubleAt(m, kDmWorkspace + 2), 3.0) << road;
                EXPECT_EQ(DoubleAt(m, kPmWorkspace), 15.0) << road;
                EXPECT_EQ(DoubleAt(m, kPmWorkspace + 2), 18.0) << road;
                // The string's length and characters behind its first word.
                EXPECT_EQ(m.mem[kPmWorkspace + 5], 2u) << road;
                EXPECT_EQ(m.mem[kPmWorkspace + 6], uint32_t{'A'}) << road;
                EXPECT_EQ(m.mem[kDmWorkspace + 5], 0u) << road;
            }
}

// Nests of ABSD, alone and with operations between: where the index
// registers run out, the innermost call waits in a DOUBLE temporary.
TEST_F(ProgramValues, DoubleNestsKeepTheirValues) {
    const double d1 = 5, d2 = -3;
    auto nest = [](int depth, double leaf, auto step) {
        for (int k = 0; k < depth; ++k)
            leaf = step(leaf);
        return leaf;
    };
    const struct {
        std::string statement;
        double expected; // D1 after it, or PAR_10 where `par`
        bool par = false;
    } rows[] = {
        {"D1 = ABSD(ABSD(ABSD(D2)))", 3},
        {"D1 = " + Nest("ABSD(", " - D1)", 3, "D2"),
         nest(3, d2, [&](double v) { return std::fabs(v - d1); })},
        {"D1 = ABSD(D1 - ABSD(D2 - ABSD(D1)))", std::fabs(d1 - std::fabs(d2 - std::fabs(d1)))},
        {"D1 = ABSD(ABSD(D1) + ABSD(ABSD(ABSD(D2))))", 8},
        {"D1 = " + Nest("ABSD(", "-D2)", 20, "D1"),
         nest(20, d1, [&](double v) { return std::fabs(v - d2); })},
        {"IF (ABSD(ABSD(ABSD(D2) - D1) - D1) = D1 - 2.0) THEN\nPAR_10 = 1\nENDIF", 1, true},
        // Inside them an operation's routine takes its operands and result
        // where their addresses already lie in its argument registers.
        {"D1 = ABSD(ABSD(D2 * 2.5))", 7.5},
        {"D1 = ABSD(D2 + D1 * D2)\nD1 = D1 - D2", std::fabs(d2 + d1 * d2) - d2},
        {"IF (ABSD(ABSD(D2 - 1.0)) = 4.0) THEN\nPAR_10 = 1\nENDIF", 1, true},
    };
    // A process with variables in external DRAM and SRAM keeps I1 and I2
    // for their workspaces: two index registers fewer.
    const std::string workspaces[] = {"",
                                      "DIM E1 AS INTEGER AT DRAM_EXTERN\nDIM F1 AS INTEGER AT SRAM_EXTERN\n"};
    for (int processor : {21062, 21160})
        for (int level : {0, 1, 2})
            for (int priority : {0, 1})
                for (const auto& row : rows)
                    for (const std::string& external : workspaces) {
                        const std::string road = row.statement + " on the " + std::to_string(processor) +
                                                 " at level " + std::to_string(level) + ", priority " +
                                                 std::to_string(priority) +
                                                 (external.empty() ? "" : ", I1 and I2 kept");
                        std::string failure;
                        const Lines event =
                            Event(DoubleImport(processor) + external + "DIM D1 AS DOUBLE\nDIM D2 AS DOUBLE\n",
                                  "D1 = PAR_1\nD2 = PAR_2\n" + row.statement + "\n", processor, level,
                                  failure, priority);
                        ASSERT_EQ(failure, "") << road;
                        SharcTextMachine m;
                        std::string unknown;
                        ASSERT_TRUE(m.Load(event, unknown)) << unknown << "\n" << road;
                        PlaceArgumentBlock(m);
                        PlaceDoubles(m, event);
                        m.libraryCall = RunDoubleRoutine;
                        m.dm[Par(1)] = static_cast<uint32_t>(static_cast<int32_t>(d1));
                        m.dm[Par(2)] = static_cast<uint32_t>(static_cast<int32_t>(d2));
                        ASSERT_TRUE(m.Run()) << m.fault;
                        if (row.par)
                            EXPECT_EQ(static_cast<int32_t>(m.dm[Par(10)]), row.expected) << road;
                        else
                            EXPECT_EQ(DoubleAt(m, m.symbols["@DLN@LDD1"]), row.expected) << road;
                    }
}

} // namespace

namespace {

// A node of a routine's expression: numbers, the inputs PAR_1.., the
// routine's parameters, the loop counters I, J and K, DATA elements, and
// operators, built-ins and FUNCTION calls over them; evaluated anew for
// each call with that call's values.
struct RoutineNode {
    enum Kind { Number, Input, Parameter, Counter, Element, Binary, Unary, Call } kind = Number;
    std::string text;  // a number's text, an operator or a built-in's name
    int32_t value = 0; // a number's value, an input's, parameter's or counter's index, a shift count
    std::vector<RoutineNode> parts;
};

// What a routine's statements see: the inputs, outputs, DATA elements, the
// loop counters and the values of the parameters of the call being run.
struct RoutineState {
    std::map<int, int32_t> pars;
    int32_t data[16] = {};
    int32_t counters[3] = {};
    std::vector<int32_t> parameters;
};

// A statement of a routine or of the EVENT section.
struct RoutineStatement {
    enum Kind { Assign, AddToParameter, Store, IfElse, For, Until } kind = Assign;
    int par = 0;                     // the PAR_n it assigns or counts in
    RoutineNode value, index, extra; // the value; a DATA index; IF's second value
    int relation = 0, joint = 0;     // IF: the relation; 0 alone, 1 AND, 2 OR
    RoutineNode left, right, left2, right2;
    int counter = 0;            // FOR: I, J or K
    RoutineNode from, to, step; // FOR: start, end and STEP (empty: none)
    std::vector<RoutineStatement> body;
};

constexpr const char* kRoutineParameters[] = {"QA", "QB", "QC", "QX"};
constexpr const char* kRoutineCounters[] = {"I", "J", "K"};

// Processes of a SUB and a FUNCTION expanded at each call: their parameters
// stand in every place a value goes (operands of every operator, built-in
// and FUNCTION arguments, DATA indices, compares joined by AND and OR, the
// start, end and STEP of FOR loops nested three deep, UNTIL conditions) and
// each call gives them other expressions of the inputs; the SUB adds to
// the variable or element its last parameter names.
class RandomRoutineProcess {
public:
    explicit RandomRoutineProcess(uint32_t seed) : m_rng(seed) {
        // Lines whose arguments, put in, would pass the line's 255
        // characters, or outputs beyond PAR_75, are drawn again.
        while (!Generate()) {
            m_case = Case();
            m_state = RoutineState();
            m_sub.clear();
            m_functionArguments.clear();
            m_parameters = m_depth = 0;
            m_nextPar = 20;
            m_longestArgument = m_longestCallArgument = 0;
        }
        m_case.name = "random routines " + std::to_string(seed) + ":\n" + m_case.declarations + "EVENT:\n" +
                      m_case.statements;
    }
    const Case& Get() const { return m_case; }

private:
    static constexpr int kInputs = 6;
    static constexpr size_t kLongest = 230;

    // How many parameters a text names.
    static size_t Parameters(const std::string& text) {
        static const std::regex kParameter(R"(\bQ[ABCX]\b)");
        return static_cast<size_t>(std::distance(std::sregex_iterator(text.begin(), text.end(), kParameter),
                                                 std::sregex_iterator()));
    }
    // Whether every line of `text`, its parameters replaced by `width` characters each, fits.
    static bool Fits(const std::string& text, size_t width) {
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            if (line.size() + Parameters(line) * width > kLongest) return false;
            start = end + 1;
        }
        return true;
    }

    bool Generate() {
        static const int32_t kSpecial[] = {INT_MIN, -1, INT_MAX, 0, 1, -2, 3, 7, 100, -100};
        for (int n = 1; n <= kInputs; ++n) {
            const int32_t v = Pick(2) ? kSpecial[Pick(10)] : static_cast<int32_t>(m_rng());
            m_case.inputs.push_back({n, v});
            m_state.pars[n] = v;
        }
        m_case.declarations = "GLOBAL DATA_1[16] AS INTEGER\nDIM I AS INTEGER\nDIM J AS INTEGER\n"
                              "DIM K AS INTEGER\n";
        // The FUNCTION: one value of its two parameters and the inputs.
        m_parameters = 2;
        m_function = Expression(2, false);
        m_parameters = 4;
        m_case.declarations += "FUNCTION FN(QA, QB) AS INTEGER\nFN = " + Text(m_function) + "\nENDFUNCTION\n";
        // The SUB: its statements over its four parameters.
        const int statements = 3 + Pick(4);
        for (int k = 0; k < statements; ++k)
            m_sub.push_back(Statement(0, true));
        m_case.declarations += "SUB S(QA, QB, QC, QX)\n";
        for (const RoutineStatement& s : m_sub)
            m_case.declarations += Lines(s);
        m_case.declarations += "ENDSUB\n";
        // The EVENT section: calls of the SUB and lines that call the FUNCTION.
        m_parameters = 0;
        const int calls = 2 + Pick(3);
        for (int k = 0; k < calls; ++k) {
            if (Pick(3) == 0) {
                RoutineStatement s;
                s.par = m_nextPar++;
                s.value = Binary(Pick(2) ? "+" : "*", Expression(1, false), Call());
                m_case.statements += Lines(s);
                Run(s, m_state);
                continue;
            }
            std::vector<RoutineNode> arguments;
            for (int a = 0; a < 3; ++a)
                arguments.push_back(Pick(4) == 0 ? Call() : Expression(Pick(3), false));
            // The last one names a variable: an output set just before, or an element.
            const bool element = Pick(3) == 0;
            const int slot = element ? Pick(16) : m_nextPar++;
            std::string target =
                element ? "DATA_1[" + std::to_string(slot) + "]" : "PAR_" + std::to_string(slot);
            if (!element) {
                const int32_t start = static_cast<int32_t>(m_rng());
                m_case.statements += target + " = " + std::to_string(start) + "\n";
                m_state.pars[slot] = start;
            }
            // Written without parentheses unless the first argument begins
            // with "(", which would open the list.
            const bool open = Pick(2) || Text(arguments[0]).starts_with('(');
            std::string call = "S" + std::string(open ? "(" : " ");
            for (const RoutineNode& a : arguments) {
                call += Text(a) + ", ";
                m_longestArgument = std::max(m_longestArgument, Text(a).size());
            }
            m_longestArgument = std::max(m_longestArgument, target.size());
            call += target + (call[1] == '(' ? ")" : "");
            m_case.statements += call + "\n";
            RoutineState& st = m_state;
            st.parameters.clear();
            for (const RoutineNode& a : arguments)
                st.parameters.push_back(Eval(a, st));
            m_target = element ? -1 - slot : slot;
            for (const RoutineStatement& s : m_sub)
                Run(s, st);
        }
        for (const auto& [n, v] : m_state.pars)
            m_case.outputs.push_back({n, v});
        for (int k = 0; k < 16; ++k) {
            m_case.statements +=
                "PAR_" + std::to_string(m_nextPar) + " = DATA_1[" + std::to_string(k) + "]\n";
            m_case.outputs.push_back({m_nextPar++, m_state.data[k]});
        }
        if (m_nextPar > 76) return false;
        // The SUB's lines with the longest argument in each parameter, and
        // the FUNCTION's with the longest of its arguments so put in.
        std::string sub;
        for (const RoutineStatement& s : m_sub)
            sub += Lines(s);
        if (!Fits(sub, m_longestArgument + 2)) return false;
        for (const std::string& a : m_functionArguments)
            m_longestCallArgument =
                std::max(m_longestCallArgument, a.size() + Parameters(a) * m_longestArgument);
        return Fits("FN = " + Text(m_function), m_longestCallArgument + 2) && Fits(m_case.statements, 0);
    }

    int Pick(int n) { return static_cast<int>(m_rng() % static_cast<uint32_t>(n)); }

    RoutineNode Number(int32_t v, const std::string& text) { return {RoutineNode::Number, text, v, {}}; }
    RoutineNode Binary(const std::string& op, RoutineNode a, RoutineNode b) {
        return {RoutineNode::Binary, op, 0, {std::move(a), std::move(b)}};
    }
    RoutineNode Call() {
        return {RoutineNode::Call, "FN", 0, {Expression(Pick(2), false), Expression(Pick(2), false)}};
    }
    RoutineNode Leaf(bool counters) {
        for (;;) {
            switch (Pick(8)) {
            case 0:
            case 1: {
                static const std::pair<int32_t, const char*> kNumbers[] = {
                    {0, "0"},     {1, "1"},      {2, "2"},   {3, "3"},
                    {7, "7"},     {15, "15"},    {31, "31"}, {INT_MAX, "07FFFFFFFH"},
                    {-1, "(-1)"}, {-16, "(-16)"}};
                const auto& [v, t] = kNumbers[Pick(10)];
                return Number(v, t);
            }
            case 2:
                return {RoutineNode::Input, "", 1 + Pick(kInputs), {}};
            case 3:
            case 4:
            case 5:
                if (m_parameters > 0) return {RoutineNode::Parameter, "", Pick(m_parameters), {}};
                return {RoutineNode::Input, "", 1 + Pick(kInputs), {}};
            case 6:
                if (counters && m_depth > 0) return {RoutineNode::Counter, "", Pick(m_depth), {}};
                break;
            default:
                if (m_parameters == 4 && !m_plain) return {RoutineNode::Element, "", 0, {Index()}};
                break;
            }
        }
    }
    RoutineNode Index() {
        RoutineNode t = Pick(3) == 0 ? Leaf(true) : Expression(1, true);
        return Binary("AND", std::move(t), Number(15, "15"));
    }
    RoutineNode Expression(int depth, bool counters) {
        if (depth == 0 || Pick(5) == 0) return Leaf(counters);
        switch (Pick(9)) {
        case 0: {
            static const char* const kUnary[] = {"-", "NOT", "ABSI", "SHIFT_LEFT", "SHIFT_RIGHT"};
            return {RoutineNode::Unary, kUnary[Pick(5)], Pick(32), {Expression(depth - 1, counters)}};
        }
        case 1:
            if (m_parameters == 4 && !m_plain)
                return {RoutineNode::Call, "FN", 0, {Leaf(counters), Expression(depth - 1, counters)}};
            [[fallthrough]];
        default: {
            static const char* const kOps[] = {"+", "-", "*", "/", "AND", "OR", "XOR", "+"};
            return Binary(kOps[Pick(8)], Expression(depth - 1, counters), Expression(depth - 1, counters));
        }
        }
    }
    // A condition of one compare, or two joined by AND or OR.
    void Condition(RoutineStatement& s, bool counters) {
        s.relation = Pick(6);
        s.joint = Pick(3);
        s.left = Expression(1 + Pick(2), counters);
        s.right = Pick(2) ? Leaf(counters) : Expression(1, counters);
        s.left2 = Expression(1, counters);
        s.right2 = Leaf(counters);
    }
    RoutineStatement Statement(int nesting, bool routine) {
        RoutineStatement s;
        const int kind = nesting >= 3 ? Pick(2) : Pick(routine ? 7 : 2);
        if (kind == 0 || (kind == 1 && !routine)) {
            s.kind = RoutineStatement::Assign;
            s.par = m_nextPar++;
            s.value = Expression(2 + Pick(2), true);
        } else if (kind == 1) {
            s.kind = nesting > 0 ? RoutineStatement::Assign : RoutineStatement::AddToParameter;
            if (nesting > 0) s.par = m_nextPar++;
            s.value = Expression(2, true);
        } else if (kind == 2) {
            s.kind = RoutineStatement::Store;
            s.index = Index();
            s.value = Expression(2, true);
        } else if (kind == 3) {
            s.kind = RoutineStatement::IfElse;
            Condition(s, true);
            s.par = m_nextPar++;
            s.value = Expression(2, true);
            s.extra = Expression(1, true);
        } else if (kind <= 5 && nesting < 3) {
            // A loop of one to seven passes whose start, end and STEP come
            // from the parameters; its counter is the next of I, J and K.
            s.kind = RoutineStatement::For;
            s.counter = m_depth;
            s.par = m_nextPar++;
            // No element or FUNCTION in them: the end and STEP are computed
            // again at each NEXT, a FUNCTION's value once before the FOR.
            m_plain = true;
            s.from = Binary("AND", Expression(1, true), Number(3, "3"));
            s.to = Binary("+", Binary("AND", Expression(1, true), Number(3, "3")), Number(2, "2"));
            if (Pick(2))
                s.step = Binary("+", Binary("AND", Expression(1, true), Number(1, "1")), Number(1, "1"));
            m_plain = false;
            ++m_depth;
            const int inner = 1 + Pick(2);
            for (int k = 0; k < inner; ++k)
                s.body.push_back(Statement(nesting + 1, true));
            --m_depth;
        } else {
            // A DO loop counted in its own PAR, ended by a compare or after
            // nine passes.
            s.kind = RoutineStatement::Until;
            s.par = m_nextPar++;
            s.right = Binary("AND", Expression(1, true), Number(7, "7"));
            s.body.push_back(Statement(3, true));
        }
        return s;
    }

    std::string Text(const RoutineNode& n) const {
        switch (n.kind) {
        case RoutineNode::Number:
            return n.text;
        case RoutineNode::Input:
            return "PAR_" + std::to_string(n.value);
        case RoutineNode::Parameter:
            return kRoutineParameters[n.value];
        case RoutineNode::Counter:
            return kRoutineCounters[n.value];
        case RoutineNode::Element:
            return "DATA_1[" + Text(n.parts[0]) + "]";
        case RoutineNode::Call:
            m_functionArguments.push_back(Text(n.parts[0]));
            m_functionArguments.push_back(Text(n.parts[1]));
            return "FN(" + Text(n.parts[0]) + ", " + Text(n.parts[1]) + ")";
        case RoutineNode::Unary:
            if (n.text == "-") return "(-" + Text(n.parts[0]) + ")";
            if (n.text.starts_with("SHIFT"))
                return n.text + "(" + Text(n.parts[0]) + ", " + std::to_string(n.value) + ")";
            return n.text + "(" + Text(n.parts[0]) + ")";
        case RoutineNode::Binary:
            if (n.text == "/") return "(" + Text(n.parts[0]) + " / (" + Text(n.parts[1]) + " OR 1))";
            return "(" + Text(n.parts[0]) + " " + n.text + " " + Text(n.parts[1]) + ")";
        }
        return {};
    }
    std::string ConditionText(const RoutineStatement& s, bool until) const {
        const std::string first =
            until ? "(PAR_" + std::to_string(s.par) + " > " + Text(s.right) + ")"
                  : "(" + Text(s.left) + " " + tarvo_test::kRelations[s.relation] + " " + Text(s.right) + ")";
        if (until) return "(" + first + " OR (PAR_" + std::to_string(s.par) + " > 9))";
        if (s.joint == 0) return first;
        return "(" + first + (s.joint == 1 ? " AND " : " OR ") + "(" + Text(s.left2) + " " +
               tarvo_test::kRelations[(s.relation + 2) % 6] + " " + Text(s.right2) + "))";
    }
    std::string Lines(const RoutineStatement& s) const {
        const std::string par = "PAR_" + std::to_string(s.par);
        switch (s.kind) {
        case RoutineStatement::Assign:
            return par + " = " + Text(s.value) + "\n";
        case RoutineStatement::AddToParameter:
            return "QX = QX + " + Text(s.value) + "\n";
        case RoutineStatement::Store:
            return "DATA_1[" + Text(s.index) + "] = " + Text(s.value) + "\n";
        case RoutineStatement::IfElse:
            return "IF " + ConditionText(s, false) + " THEN\n" + par + " = " + Text(s.value) + "\nELSE\n" +
                   par + " = " + Text(s.extra) + "\nENDIF\n";
        case RoutineStatement::For: {
            const std::string counter = kRoutineCounters[s.counter];
            std::string text = par + " = 0\nFOR " + counter + " = " + Text(s.from) + " TO " + Text(s.to);
            if (!s.step.parts.empty()) text += " STEP " + Text(s.step);
            text += "\n" + par + " = " + par + " + " + counter + "\n";
            for (const RoutineStatement& b : s.body)
                text += Lines(b);
            return text + "NEXT " + counter + "\n";
        }
        case RoutineStatement::Until: {
            std::string text = par + " = 0\nDO\n" + par + " = " + par + " + 1\n";
            for (const RoutineStatement& b : s.body)
                text += Lines(b);
            return text + "UNTIL " + ConditionText(s, true) + "\n";
        }
        }
        return {};
    }

    int32_t Eval(const RoutineNode& n, const RoutineState& st) const {
        switch (n.kind) {
        case RoutineNode::Number:
            return n.value;
        case RoutineNode::Input:
            return st.pars.at(n.value);
        case RoutineNode::Parameter:
            // The last parameter is the variable itself.
            if (n.value == 3) return m_target >= 0 ? st.pars.at(m_target) : st.data[-1 - m_target];
            return st.parameters[n.value];
        case RoutineNode::Counter:
            return st.counters[n.value];
        case RoutineNode::Element:
            return st.data[Eval(n.parts[0], st) & 15];
        case RoutineNode::Call: {
            RoutineState inner = st;
            inner.parameters = {Eval(n.parts[0], st), Eval(n.parts[1], st)};
            return Eval(m_function, inner);
        }
        case RoutineNode::Unary: {
            const int32_t a = Eval(n.parts[0], st);
            if (n.text == "-") return Wrap(-int64_t{a});
            if (n.text == "NOT") return ~a;
            if (n.text == "ABSI") return a == INT_MIN ? INT_MIN : (a < 0 ? -a : a);
            if (n.text == "SHIFT_LEFT") return static_cast<int32_t>(static_cast<uint32_t>(a) << n.value);
            return static_cast<int32_t>(static_cast<uint32_t>(a) >> n.value);
        }
        case RoutineNode::Binary: {
            const int32_t a = Eval(n.parts[0], st), b = Eval(n.parts[1], st);
            return Apply(n.text, a, n.text == "/" ? (b | 1) : b);
        }
        }
        return 0;
    }
    bool Holds(const RoutineStatement& s, const RoutineState& st) const {
        const bool first = tarvo_test::RelationHolds(s.relation, Eval(s.left, st), Eval(s.right, st));
        if (s.joint == 0) return first;
        const bool second =
            tarvo_test::RelationHolds((s.relation + 2) % 6, Eval(s.left2, st), Eval(s.right2, st));
        return s.joint == 1 ? first && second : first || second;
    }
    void Run(const RoutineStatement& s, RoutineState& st) const {
        switch (s.kind) {
        case RoutineStatement::Assign:
            st.pars[s.par] = Eval(s.value, st);
            break;
        case RoutineStatement::AddToParameter: {
            int32_t& target = m_target >= 0 ? st.pars[m_target] : st.data[-1 - m_target];
            target = Wrap(int64_t{target} + Eval(s.value, st));
            break;
        }
        case RoutineStatement::Store: {
            const int index = Eval(s.index, st) & 15;
            st.data[index] = Eval(s.value, st);
            break;
        }
        case RoutineStatement::IfElse:
            st.pars[s.par] = Holds(s, st) ? Eval(s.value, st) : Eval(s.extra, st);
            break;
        case RoutineStatement::For: {
            // The body runs once before the first test; the end and the
            // STEP are computed again at every NEXT.
            st.pars[s.par] = 0;
            int32_t& c = st.counters[s.counter];
            c = Eval(s.from, st);
            for (;;) {
                st.pars[s.par] = Wrap(int64_t{st.pars[s.par]} + c);
                for (const RoutineStatement& b : s.body)
                    Run(b, st);
                const int32_t step = s.step.parts.empty() ? 1 : Eval(s.step, st);
                c = Wrap(int64_t{c} + step);
                if (c > Eval(s.to, st)) break;
            }
            break;
        }
        case RoutineStatement::Until:
            st.pars[s.par] = 0;
            do {
                ++st.pars[s.par];
                for (const RoutineStatement& b : s.body)
                    Run(b, st);
            } while (!(st.pars[s.par] > Eval(s.right, st) || st.pars[s.par] > 9));
            break;
        }
    }

    std::mt19937 m_rng;
    Case m_case;
    RoutineState m_state;
    RoutineNode m_function;
    std::vector<RoutineStatement> m_sub;
    mutable std::vector<std::string> m_functionArguments; // the texts FN is called with
    size_t m_longestArgument = 0, m_longestCallArgument = 0;
    int m_parameters = 0, m_depth = 0, m_nextPar = 20;
    bool m_plain = false;
    int m_target = 0; // the call's last argument: PAR_n, or -1 - k for DATA_1[k]
};

TEST_F(ProgramValues, RandomRoutinesAndLoopsKeepTheirValues) {
    std::vector<Case> cases;
    for (uint32_t seed = 1; seed <= uint32_t(tarvo_test::TestRounds(30)); ++seed)
        cases.push_back(RandomRoutineProcess(seed).Get());
    ExpectValues(*this, cases,
                 [&](const Case& c, const Road& road, std::string& failure) {
                     return Event(c.declarations, c.statements, road.processor, road.level, failure,
                                  road.priority, road.where);
                 },
                 {0, 1});
}

} // namespace

namespace {

// A node of a line that mixes INTEGER and FLOAT: its text, and whether it
// holds a FLOAT number or variable, which makes the whole line FLOAT.
struct MixedNode {
    enum Kind { Number, Input, FloatInput, Binary, Negate, Absi, Element } kind = Number;
    std::string text; // a number's text or an operator
    double value = 0; // a number's value, an input's index
    std::vector<MixedNode> parts;
};

// Random lines of INTEGER and FLOAT inputs and numbers: a FLOAT number or
// variable anywhere in an assignment to an INTEGER, or on either side of a
// compare, makes it compute in FLOAT, its INTEGER divisions too, and the
// INTEGER result is cut toward zero; the argument of ABSI and a DATA index
// are INTEGER lines of their own. Every value is exact in single precision,
// so that the folds in double and the run-time FLOAT operations agree.
class RandomMixedProcess {
public:
    explicit RandomMixedProcess(uint32_t seed) : m_rng(seed) {
        for (int n = 1; n <= kInputs; ++n) {
            m_ints[n] = Pick(129) - 64;
            m_case.inputs.push_back({n, m_ints[n]});
        }
        for (int n = 1; n <= kFloats; ++n)
            floats[n] = static_cast<float>(Pick(161) - 80) / 8.0f;
        m_case.declarations = "GLOBAL DATA_1[16] AS INTEGER\n";
        for (int k = 0; k < 16; ++k) {
            m_data[k] = Pick(41) - 20;
            m_case.statements += "DATA_1[" + std::to_string(k) + "] = " + std::to_string(m_data[k]) + "\n";
        }
        int par = kFirstOutput;
        for (int n = 0; n < kStatements; ++n) {
            double value = 0;
            if (Pick(3) == 0) {
                MixedNode a, b;
                bool floating = false;
                do {
                    a = Expression(2), b = Pick(2) ? Leaf() : Expression(1);
                    floating = Floating(a) || Floating(b);
                } while (!Value(a, floating, value) || !Value(b, floating, value));
                double va = 0, vb = 0;
                Value(a, floating, va);
                Value(b, floating, vb);
                const int relation = Pick(6);
                m_case.statements += "IF (" + Text(a) + " " + tarvo_test::kRelations[relation] + " " +
                                     Text(b) + ") THEN\nPAR_" + std::to_string(par) + " = 1\nELSE\nPAR_" +
                                     std::to_string(par) + " = 2\nENDIF\n";
                m_case.outputs.push_back({par++, tarvo_test::RelationHolds(relation, va, vb) ? 1 : 2});
            } else if (Pick(4) == 0) {
                // A FLOAT target: the line is FLOAT whatever it holds.
                MixedNode t;
                do
                    t = Expression(3);
                while (!Value(t, true, value));
                m_case.statements += "FPAR_" + std::to_string(par) + " = " + Text(t) + "\n";
                fparOutputs.push_back({par++, static_cast<float>(value)});
            } else {
                MixedNode t;
                do
                    t = Expression(3);
                while (!Value(t, Floating(t), value));
                m_case.statements += "PAR_" + std::to_string(par) + " = " + Text(t) + "\n";
                m_case.outputs.push_back({par++, static_cast<int32_t>(std::trunc(value))});
            }
        }
        m_case.name = "random mixed lines " + std::to_string(seed) + ":\n" + m_case.statements;
    }
    const Case& Get() const { return m_case; }

    static constexpr int kInputs = 4, kFloats = 2, kStatements = 12, kFirstOutput = 20;
    float floats[kFloats + 1] = {};
    std::vector<std::pair<int, float>> fparOutputs;

private:
    int Pick(int n) { return static_cast<int>(m_rng() % static_cast<uint32_t>(n)); }

    MixedNode Leaf() {
        static const std::pair<const char*, double> kNumbers[] = {
            {"0.5", 0.5}, {"0.25", 0.25}, {"1.5", 1.5}, {"2.5", 2.5}, {"(-0.75)", -0.75}, {"0.125", 0.125},
            {"2", 2},     {"3", 3},       {"7", 7},     {"1", 1},     {"(-2)", -2},       {"10", 10}};
        switch (Pick(6)) {
        case 0:
        case 1: {
            const auto& [t, v] = kNumbers[Pick(12)];
            return {MixedNode::Number, t, v, {}};
        }
        case 2:
            return {MixedNode::FloatInput, "", static_cast<double>(1 + Pick(kFloats)), {}};
        default:
            return {MixedNode::Input, "", static_cast<double>(1 + Pick(kInputs)), {}};
        }
    }
    MixedNode Expression(int depth) {
        if (depth == 0 || Pick(5) == 0) return Leaf();
        switch (Pick(10)) {
        case 0:
            return {MixedNode::Negate, "", 0, {Expression(depth - 1)}};
        case 1:
            return {MixedNode::Absi, "", 0, {Expression(depth - 1)}};
        case 2:
            return {MixedNode::Element, "", 0, {Expression(depth - 1)}};
        case 3: {
            // A division by a number, which becomes a product by its reciprocal.
            static const std::pair<const char*, double> kDivisors[] = {
                {"2", 2}, {"4", 4}, {"0.5", 0.5}, {"8", 8}};
            const auto& [t, v] = kDivisors[Pick(4)];
            return {MixedNode::Binary, "/", 0, {Expression(depth - 1), {MixedNode::Number, t, v, {}}}};
        }
        default: {
            static const char* const kOps[] = {"+", "-", "*"};
            return {MixedNode::Binary, kOps[Pick(3)], 0, {Expression(depth - 1), Expression(depth - 1)}};
        }
        }
    }
    static bool Floating(const MixedNode& n) {
        if (n.kind == MixedNode::FloatInput) return true;
        if (n.kind == MixedNode::Number) return n.text.find('.') != std::string::npos;
        // An ABSI or an index is a line of its own.
        if (n.kind == MixedNode::Absi || n.kind == MixedNode::Element) return false;
        for (const MixedNode& p : n.parts)
            if (Floating(p)) return true;
        return false;
    }
    std::string Text(const MixedNode& n) const {
        switch (n.kind) {
        case MixedNode::Number:
            return n.text;
        case MixedNode::Input:
            return "PAR_" + std::to_string(static_cast<int>(n.value));
        case MixedNode::FloatInput:
            return "FPAR_" + std::to_string(static_cast<int>(n.value));
        case MixedNode::Negate:
            return "(-" + Text(n.parts[0]) + ")";
        case MixedNode::Absi:
            return "ABSI(" + Text(n.parts[0]) + ")";
        case MixedNode::Element:
            return "DATA_1[" + Text(n.parts[0]) + "]";
        case MixedNode::Binary:
            return "(" + Text(n.parts[0]) + " " + n.text + " " + Text(n.parts[1]) + ")";
        }
        return {};
    }
    // The value in FLOAT or in INTEGER arithmetic; false where a FLOAT value
    // would not be exact in single precision or an INTEGER one leaves the
    // range.
    bool Value(const MixedNode& n, bool floating, double& v) const {
        double a = 0, b = 0;
        switch (n.kind) {
        case MixedNode::Number:
            v = n.value;
            break;
        case MixedNode::Input:
            v = m_ints[static_cast<int>(n.value)];
            break;
        case MixedNode::FloatInput:
            v = floats[static_cast<int>(n.value)];
            break;
        case MixedNode::Negate:
            if (!Value(n.parts[0], floating, a)) return false;
            v = -a;
            break;
        case MixedNode::Absi:
        case MixedNode::Element: {
            // An INTEGER line of its own, cut toward zero.
            if (!Value(n.parts[0], Floating(n.parts[0]), a)) return false;
            const int32_t i = static_cast<int32_t>(std::trunc(a));
            // An index of a FLOAT line cannot be cut to the structure with AND.
            if (n.kind == MixedNode::Element && (i < 0 || i > 15)) return false;
            v = n.kind == MixedNode::Absi ? std::abs(i) : m_data[i];
            break;
        }
        case MixedNode::Binary:
            if (!Value(n.parts[0], floating, a) || !Value(n.parts[1], floating, b)) return false;
            if (n.text == "+") v = a + b;
            if (n.text == "-") v = a - b;
            if (n.text == "*") v = a * b;
            if (n.text == "/") v = floating ? a / b : std::trunc(a / b);
            break;
        }
        if (std::fabs(v) > 1e6) return false;
        return !floating || static_cast<double>(static_cast<float>(v)) == v;
    }

    std::mt19937 m_rng;
    Case m_case;
    int32_t m_ints[kInputs + 1] = {};
    int32_t m_data[16] = {};
};

TEST_F(ProgramValues, RandomMixedLinesComputeInFloat) {
    for (uint32_t seed = 1; seed <= uint32_t(tarvo_test::TestRounds(30)); ++seed) {
        const RandomMixedProcess p(seed);
        const Case& c = p.Get();
        for (int processor : {21062, 21160})
            for (int level : {0, 1, 2})
                for (int priority : {0, 1}) {
                    std::string failure;
                    const Lines event =
                        Event(c.declarations, c.statements, processor, level, failure, priority);
                    ASSERT_EQ(failure, "") << c.name;
                    SharcTextMachine m;
                    std::string unknown;
                    ASSERT_TRUE(m.Load(event, unknown)) << unknown << "\n" << c.name;
                    m.mem[(processor == 21160 ? 0x50131u : 0x30131u)] = kDataBase;
                    for (const auto& [n, v] : c.inputs)
                        m.dm[Par(n)] = static_cast<uint32_t>(v);
                    for (int n = 1; n <= RandomMixedProcess::kFloats; ++n)
                        m.dm["@KGN@LD@FPAR_" + std::to_string(n)] = std::bit_cast<uint32_t>(p.floats[n]);
                    ASSERT_TRUE(m.Run()) << m.fault;
                    std::string inputs;
                    for (const auto& [n, v] : c.inputs)
                        inputs += "PAR_" + std::to_string(n) + " = " + std::to_string(v) + "\n";
                    for (int n = 1; n <= RandomMixedProcess::kFloats; ++n)
                        inputs +=
                            "FPAR_" + std::to_string(n) + " = " + port::FormatGcvt(p.floats[n], 9) + "\n";
                    const std::string road = " on the " + std::to_string(processor) + " at level " +
                                             std::to_string(level) + ", priority " +
                                             std::to_string(priority) + ":\n" + inputs + c.name;
                    for (const auto& [n, v] : c.outputs)
                        EXPECT_EQ(static_cast<int32_t>(m.dm[Par(n)]), v) << "PAR_" << n << road;
                    for (const auto& [n, v] : p.fparOutputs)
                        EXPECT_EQ(std::bit_cast<float>(m.dm["@KGN@LD@FPAR_" + std::to_string(n)]), v)
                            << "FPAR_" << n << road;
                }
    }
}

} // namespace
