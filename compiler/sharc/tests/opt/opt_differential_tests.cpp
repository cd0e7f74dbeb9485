// A differential check of the optimiser: random straight-line integer
// programs run on the text machine before and after optimisation must
// leave every data register and every memory word with the same value.
#include "sharc/opt/optimizer.h"
#include "sharc/tests/support/sharc_text_machine.h"

#include "sharc/front/front_state.h"
#include "test_rounds.h"
#include "text_utils.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <random>

namespace {

using Lines = std::vector<std::string>;

// What a run leaves that the check compares.
struct MachineState {
    std::array<uint32_t, 16> r{};
    std::map<std::string, uint32_t> dm;
    bool operator==(const MachineState&) const = default;
};

// The registers a program names: the ones whose values it keeps. A register
// the program never names is free, and the constant-register pass may take it.
MachineState Visible(MachineState m, const std::vector<std::string>& program) {
    for (int k = 0; k < 16; ++k) {
        const std::string r = "R" + std::to_string(k), f = "F" + std::to_string(k);
        bool named = false;
        for (const std::string& line : program)
            for (const std::string& name : {r, f}) {
                const size_t at = line.find(name);
                named = named || (at != std::string::npos &&
                                  (at + name.size() >= line.size() ||
                                   !std::isdigit(static_cast<unsigned char>(line[at + name.size()]))));
            }
        if (!named) m.r[k] = 0;
    }
    return m;
}

// Runs the program on the text machine from the registers and memory words
// of `m`; false when it holds a line the machine does not know, does not
// end or has a branch in a delay slot.
bool RunProgram(const Lines& program, MachineState& m) {
    SharcTextMachine machine;
    std::string unknown;
    if (!machine.Load(program, unknown)) {
        ADD_FAILURE() << "the evaluator does not know: " << unknown;
        return false;
    }
    machine.r = m.r;
    machine.dm = m.dm;
    if (!machine.Run(100000)) {
        ADD_FAILURE() << machine.fault;
        return false;
    }
    m.r = machine.r;
    m.dm = machine.dm;
    return true;
}

MachineState Evaluate(const Lines& program, MachineState m) {
    RunProgram(program, m);
    return m;
}

// One random program of the shapes the passes rewrite, most loads of one
// value so that the constant-register pass has work; some numbers hold the
// name of a float register (0FFF2 holds F2), which no rename may touch.
Lines RandomProgram(std::mt19937& rng, int length) {
    static const char* const kValues[] = {"0A",  "0A",  "0A", "0A",    "01",  "02",    "05",
                                          "-01", "0FF", "00", "0FFF2", "0F1", "0AF13", "0F12F3"};
    constexpr int kValueCount = static_cast<int>(sizeof kValues / sizeof kValues[0]);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // R12 and R13 share their first characters with R1: whole names matter.
    static const char* const kRegisters[] = {"R1", "R2", "R3", "R4", "R5", "R6", "R12", "R13"};
    auto reg = [&] { return std::string(kRegisters[pick(8)]); };
    auto var = [&] { return "@ILN@LD@V" + std::to_string(pick(3)); };
    Lines p = {"@EVENTPOINTER;", "NOP;", "NOP;", "NOP;", "NOP;", "NOP;"};
    for (int n = 0; n < length; ++n) {
        switch (pick(12)) {
        case 0:
        case 1:
        case 2:
            p.push_back(reg() + "=" + kValues[pick(kValueCount)] + ";");
            break;
        case 3:
            p.push_back(reg() + "=" + reg() + ";");
            break;
        case 4:
            p.push_back(reg() + "=" + reg() + (pick(2) ? "+" : "-") + reg() + ";");
            break;
        case 5:
            p.push_back(reg() + "=" + reg() + (pick(2) ? " OR " : " AND ") + reg() + ";");
            break;
        case 6:
            p.push_back(reg() + "=" + reg() + "*" + reg() + " (SSI);");
            break;
        case 7:
            p.push_back(reg() + "=LSHIFT " + reg() + " BY " + reg() + ";");
            break;
        case 8:
            p.push_back("DM(" + var() + ",I0)=" + reg() + ";");
            break;
        case 9:
            p.push_back(reg() + "=DM(" + var() + ",I0);");
            break;
        case 10: {
            // A store and a reload, of the same register or another one.
            const std::string v = var(), r = reg();
            p.push_back("DM(" + v + ",I0)=" + r + ";");
            p.push_back((pick(2) ? r : reg()) + "=DM(" + v + ",I0);");
            break;
        }
        default:
            p.push_back("NOP;");
            break;
        }
    }
    return p;
}

// Keeps shift counts small: the evaluator and the folding agree only there.
void LimitShiftCounts(Lines& program) {
    for (size_t k = 0; k < program.size(); ++k) {
        const std::string& line = program[k];
        if (line.find("LSHIFT") == std::string::npos) continue;
        const std::string count = line.substr(line.find(" BY ") + 4, line.find(';') - line.find(" BY ") - 4);
        program.insert(program.begin() + static_cast<long>(k), count + "=02;");
        ++k;
    }
}

std::string Listing(const Lines& lines) {
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

Lines Optimised(const Lines& program, int level, int priority) {
    g_AsmLines = program;
    OptimizeAssembly_adsp(BuildContext{}, 21062, priority, 0, level);
    Lines out = g_AsmLines;
    g_AsmLines.clear();
    return out;
}

// Each pass alone on the program as one section, then the whole driver.
struct Treatment {
    const char* name;
    std::function<Lines(const Lines&)> apply;
};

Lines Alone(const Lines& program, void (*pass)(OptSection_adsp&)) {
    Lines section = program;
    pass(section);
    return section;
}

const std::vector<Treatment>& Treatments() {
    static const std::vector<Treatment> all = {
        {"store reload", [](const Lines& p) { return Alone(p, RemoveStoreReload_adsp); }},
        {"register moves", [](const Lines& p) { return Alone(p, PropagateRegisterMoves_adsp); }},
        {"constant arithmetic",
         [](const Lines& p) {
             Lines s = p;
             while (FoldConstantArithmetic_adsp(s)) {
             }
             return s;
         }},
        {"constant operands", [](const Lines& p) { return Alone(p, FoldConstantOperands_adsp); }},
        {"dead stores",
         [](const Lines& p) {
             Lines s = p;
             RemoveDeadRegisterStores_adsp(s, 21062);
             return s;
         }},
        {"constant registers",
         [](const Lines& p) {
             Lines s = p;
             AssignConstantRegisters_adsp(s, 21062);
             return s;
         }},
        {"nop triples", [](const Lines& p) { return Alone(p, FoldNopTriples_adsp); }},
        {"level 1", [](const Lines& p) { return Optimised(p, 1, 0); }},
        {"level 2", [](const Lines& p) { return Optimised(p, 2, 0); }},
        {"level 2, low priority", [](const Lines& p) { return Optimised(p, 2, 1); }},
    };
    return all;
}

TEST(Differential, RandomStraightLineProgramsKeepTheirValues) {
    std::mt19937 rng(20261216);
    std::map<std::string, int> rewrites;
    for (int round = 0, rounds = tarvo_test::TestRounds(400); round < rounds; ++round) {
        Lines program = RandomProgram(rng, 20 + static_cast<int>(rng() % 40));
        LimitShiftCounts(program);
        MachineState start;
        for (uint32_t& r : start.r)
            r = rng();
        for (int v = 0; v < 3; ++v)
            start.dm["@ILN@LD@V" + std::to_string(v)] = rng();
        const MachineState expected = Visible(Evaluate(program, start), program);
        for (const Treatment& t : Treatments()) {
            const Lines optimised = t.apply(program);
            rewrites[t.name] += optimised != program;
            ASSERT_EQ(Visible(Evaluate(optimised, start), program), expected)
                << t.name << ", round " << round << "\n"
                << Listing(program) << "--- optimised:\n"
                << Listing(optimised);
        }
    }
    // The check is only worth something where the passes did rewrite.
    for (const Treatment& t : Treatments())
        EXPECT_GT(rewrites[t.name], tarvo_test::TestRounds(20)) << t.name;
}

// ---- programs with IF statements ------------------------------------------

// Straight-line code, IF statements in the generators' layout (the THEN
// blocks out of line behind the main code), labels followed by jumps.
Lines RandomIfProgram(std::mt19937& rng) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    static const char* const kValues[] = {"05", "06", "-05", "03", "00", "0A"};
    static const char* const kConditions[] = {"EQ", "NE", "LT", "LE", "GT", "GE"};
    int label = 0;
    auto newLabel = [&] { return "MASPRUNGINTERN" + std::to_string(label++); };
    Lines main = {"@EVENTPOINTER;", "NOP;", "NOP;", "NOP;", "NOP;"};
    Lines blocks;
    auto chunk = [&](Lines& out, int n) {
        Lines part = RandomProgram(rng, n);
        LimitShiftCounts(part);
        out.insert(out.end(), part.begin() + 6, part.end());
    };
    const int statements = 3 + pick(6);
    for (int n = 0; n < statements; ++n) {
        chunk(main, 1 + pick(5));
        const std::string r1 = "R" + std::to_string(1 + pick(6)), r2 = "R" + std::to_string(1 + pick(6));
        if (pick(3)) main.push_back(r1 + " = " + kValues[pick(6)] + ";");
        if (pick(3)) main.push_back(r2 + " = " + kValues[pick(6)] + ";");
        main.push_back("COMP(" + r1 + "," + r2 + ");");
        const std::string then = newLabel(), back = newLabel();
        main.push_back(std::string("IF ") + kConditions[pick(6)] + " JUMP (PC, " + then + ");");
        chunk(main, pick(4)); // the code for a failing condition
        main.push_back(back + ": ;");
        if (pick(4) == 0) {
            // A label that only leads on to another jump.
            const std::string hop = newLabel(), after = newLabel();
            main.push_back("JUMP (PC, " + hop + ");");
            blocks.push_back(hop + ": ;");
            blocks.push_back("JUMP (PC, " + after + ");");
            main.push_back(after + ": ;");
        }
        blocks.push_back(then + ": ;");
        chunk(blocks, 1 + pick(4));
        blocks.push_back("JUMP (PC, " + back + ");");
    }
    chunk(main, 4 + pick(3));
    switch (pick(4)) {
    case 0:
        // A library call with plain instructions before it.
        main.push_back("CALL (PC, @CALL@LIB@F);");
        break;
    case 1: {
        // A delayed jump over code, its slots filled with NOPs.
        const std::string over = newLabel();
        main.push_back("JUMP (PC, " + over + ") (DB);");
        for (int n = 0; n < 3; ++n)
            main.push_back("NOP;");
        chunk(main, 1 + pick(3));
        main.push_back(over + ": ;");
        break;
    }
    case 2: {
        // A library call behind the two delay slots of a jump.
        const std::string over = newLabel();
        main.push_back("JUMP (PC, " + over + ") (DB);");
        main.push_back("R1=R2;");
        main.push_back("R3=R4;");
        main.push_back("CALL (PC, @CALL@LIB@F);");
        chunk(main, 1 + pick(3));
        main.push_back(over + ": ;");
        break;
    }
    default:
        break;
    }
    chunk(main, 1 + pick(5));
    main.push_back("JUMP (PC, MAEND);");
    main.insert(main.end(), blocks.begin(), blocks.end());
    main.push_back("MAEND: ;");
    main.push_back("RTS;");
    return main;
}

TEST(Differential, RandomIfStatementsKeepTheirValues) {
    std::mt19937 rng(4711);
    std::map<std::string, int> rewrites;
    const std::vector<Treatment> flowTreatments = {
        {"constant compares", [](const Lines& p) { return Alone(p, FoldConstantCompares_adsp); }},
        {"jump threading", [](const Lines& p) { return Alone(p, ThreadJumps_adsp); }},
        {"delayed calls", [](const Lines& p) { return Alone(p, DelayLibraryCalls_adsp); }},
        {"level 2", [](const Lines& p) { return Optimised(p, 2, 0); }},
    };
    for (int round = 0, rounds = tarvo_test::TestRounds(300); round < rounds; ++round) {
        const Lines program = RandomIfProgram(rng);
        MachineState start;
        for (uint32_t& r : start.r)
            r = rng() % 8;
        for (int v = 0; v < 3; ++v)
            start.dm["@ILN@LD@V" + std::to_string(v)] = rng();
        MachineState expected = start;
        ASSERT_TRUE(RunProgram(program, expected)) << Listing(program);
        std::vector<Treatment> all = flowTreatments;
        all.insert(all.end(), Treatments().begin(), Treatments().end());
        for (const Treatment& t : all) {
            const Lines optimised = t.apply(program);
            rewrites[t.name] += optimised != program;
            MachineState got = start;
            ASSERT_TRUE(RunProgram(optimised, got)) << t.name << "\n" << Listing(optimised);
            ASSERT_EQ(Visible(got, program), Visible(expected, program))
                << t.name << ", round " << round << "\n"
                << Listing(program) << "--- optimised:\n"
                << Listing(optimised);
        }
    }
    for (const Treatment& t : flowTreatments)
        EXPECT_GT(rewrites[t.name], tarvo_test::TestRounds(20)) << t.name;
}

// The constant compares pass tries a compare again only when a fold changed
// what it read: what it leaves must hold nothing a fresh run would fold.
TEST(Differential, ConstantComparesLeaveNothingToFold) {
    std::mt19937 rng(1913);
    int folded = 0;
    for (int round = 0; round < 300; ++round) {
        const Lines program = RandomIfProgram(rng);
        const Lines once = Alone(program, FoldConstantCompares_adsp);
        folded += once != program;
        ASSERT_EQ(Alone(once, FoldConstantCompares_adsp), once) << "round " << round << "\n"
                                                                << Listing(program);
    }
    EXPECT_GT(folded, 20);
}

TEST(Differential, EvaluatorSeesAStaleRead) {
    // The rewrite the move pass must not make: R12 = R1 + R2 reads R1.
    const Lines program = {"R1=R3+R4;", "R7=R1;", "R12=R1+R2;", "R1=0;"};
    const Lines unsafe = {"R7= R3+R4;", "R12=R1+R2;", "R1=0;"};
    MachineState start;
    for (int k = 0; k < 16; ++k)
        start.r[k] = static_cast<uint32_t>(k * 7 + 1);
    EXPECT_NE(Evaluate(unsafe, start), Evaluate(program, start));
    Lines section = program;
    section.insert(section.begin(), "NOP;");
    PropagateRegisterMoves_adsp(section);
    section.erase(section.begin());
    EXPECT_EQ(Evaluate(section, start), Evaluate(program, start));
}

} // namespace
