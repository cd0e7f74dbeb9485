// Whole processes compiled at OPT_LEVEL 0, 1 and 2: the EVENT section of
// the generated (and optimised) program runs on the text machine, which
// checks the values it leaves in PAR_n and in the DATA structures.
#include "sharc/tests/sharc_text_machine.h"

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

#include <climits>
#include <filesystem>
#include <fstream>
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
    void TearDown() override {
        g_BuildContext_adsp = BuildContext{};
        fs::remove_all(m_dir);
    }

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
        MainFrame().BeginBuild();
        g_BuildContext_adsp.request.optimize = level > 0;
        g_BuildContext_adsp.request.highPriority = priority == 0;
        Lines program;
        try {
            CompileSource_adsp(base, 1, 0, 0, 0, processor, 0, 0, 0, 1, level, 0, 1, nullptr, 0);
            if (MainFrame().ErrorCount() == 0 && level > 0)
                OptimizeAssembly_adsp(processor, priority, 0, level);
            program = g_AsmLines;
        } catch (CCompilerexception& e) {
            failure = "compile error " + std::to_string(e.m_ErrorNumber);
        }
        for (const BuildMessage& m : MainFrame().Messages())
            if (m.kind == BuildMessage::Error) failure += m.text + " [" + m.lineText + "]\n";
        g_AsmLines.clear();
        ResetCompilerState_adsp();
        g_BuildContext_adsp.request.optimize = 0;
        // Where the statements' code lies: the EVENT section, the INIT
        // section behind the frame's start, or the CASE block out of line.
        static const std::pair<const char*, const char*> kRegions[] = {
            {"", "@EVENTPOINTER;"},
            {"@EVENTPOINTER;", "MAINTENDE:;"},
            {"MASELECT1CASE1:;", "JUMP(PC,MASELECT1ENDE);"}};
        const auto [first, last] = kRegions[static_cast<int>(where)];
        Lines event, constants;
        bool in = *first == '\0', dispatch = where == Where::SelectCase;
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
                if (line == last) in = false;
                // The frame's own lines: the process's status and its return.
                const bool frame = (StartsWith(line, "BIT") && !StartsWith(line, "BITSETMODE1") &&
                                    !StartsWith(line, "BITCLRMODE1") && !StartsWith(line, "BITTSTMODE1")) ||
                                   StartsWith(line, "CALL") || StartsWith(line, "RTS") ||
                                   StartsWith(line, "RTI") || StartsWith(line, "I8=") ||
                                   StartsWith(line, "{") || StartsWith(line, "PRI_") || line == "INITEND";
                if (in && !frame) event.push_back(line);
            }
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
    for (uint32_t seed = 1; seed <= 60; ++seed)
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
    for (uint32_t seed = 101; seed <= 124; ++seed)
        cases.push_back(RandomProcess(seed).Get());
    ExpectValues(*this, cases,
                 [&](const Case& c, const Road& road, std::string& failure) {
                     return Event(c.declarations, c.statements, road.processor, road.level, failure,
                                  road.priority, road.where);
                 },
                 {0, 1}, {Where::Init, Where::Event, Where::SelectCase});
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
