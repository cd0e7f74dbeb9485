// Random EVENT sections run on the text machine at OPT_LEVEL 0, 1 and 2 and
// compared with what the source means: stores into an array through every
// kind of index (constant, constant expression, variable, expression) among
// reads of elements a register may still hold, INC and DEC of elements,
// shifts by constant and variable counts inside and outside 0..31, and
// compares whose flags a conditional reads after other lines.
#include "test_rounds.h"
#include "tiger/state.h"
#include "tiger/tests/expr/event_runs.h"
#include "tiger/tests/support/text_machine.h"

#include <array>
#include <functional>
#include <random>

namespace {

using tiger_test::TigerTextMachine;

struct State {
    std::array<uint32_t, 8> r{};
    uint32_t i = 0;
    std::array<uint32_t, 41> par{};
};
using Effect = std::function<void(State&)>;

// An index of one kind: its text and its value.
struct Index {
    std::string text;
    std::function<uint32_t(const State&)> value;
};

class TigerCacheRuns : public TigerEventRuns {
protected:
    Index RandomIndex(std::mt19937& random) {
        const uint32_t k = random() % 8;
        switch (random() % 8) {
        case 0:
        case 1:
            return {std::to_string(k), [k](const State&) { return k; }};
        case 2: // constant expressions
            return {std::to_string(k) + " + 0", [k](const State&) { return k; }};
        case 3:
            return {"50 XOR " + std::to_string(50 ^ k), [k](const State&) { return k; }};
        case 4:
            return {"I", [](const State& s) { return s.i; }};
        case 5:
            return {"PAR_3 AND 7", [](const State& s) { return s.par[3] & 7; }};
        case 6:
            return {"(PAR_3) AND 7", [](const State& s) { return s.par[3] & 7; }};
        default:
            return {"PAR_3 + 0", [](const State& s) { return s.par[3]; }};
        }
    }
    // A shift operand: a constant (counts also outside 0..31) or an input.
    std::pair<std::string, std::function<uint32_t(const State&)>> ShiftOperand(std::mt19937& random) {
        static const int constants[] = {0,  1,   5,  17,  31,  32,  33,  40, 63,
                                        64, 100, -1, -17, -31, -32, -33, -40};
        if (random() % 2) {
            const int c = constants[random() % std::size(constants)];
            return {c < 0 ? "(" + std::to_string(c) + ")" : std::to_string(c),
                    [c](const State&) { return static_cast<uint32_t>(c); }};
        }
        const int n = 4 + static_cast<int>(random() % 2);
        return {"PAR_" + std::to_string(n), [n](const State& s) { return s.par[n]; }};
    }

    // One random statement: its text and what it does.
    std::pair<std::string, Effect> Statement(std::mt19937& random, int& out) {
        const Index x = RandomIndex(random);
        const auto at = [x](const State& s) { return x.value(s) & 7; };
        switch (random() % 10) {
        case 0:
        case 1: {
            const uint32_t c = random() % 100;
            return {"R[" + x.text + "] = " + std::to_string(c), [=](State& s) { s.r[at(s)] = c; }};
        }
        case 2: {
            const int n = 1 + static_cast<int>(random() % 2);
            return {"R[" + x.text + "] = PAR_" + std::to_string(n), [=](State& s) { s.r[at(s)] = s.par[n]; }};
        }
        case 3:
            return {"INC R[" + x.text + "]", [=](State& s) { ++s.r[at(s)]; }};
        case 4:
            return {"DEC R[" + x.text + "]", [=](State& s) { --s.r[at(s)]; }};
        case 5:
            return {"I = PAR_1 AND 7", [](State& s) { s.i = s.par[1] & 7; }};
        case 6: {
            const int o = out++;
            // Named copies, not bindings: the lambda below captures them.
            const auto shifted = ShiftOperand(random);
            const auto by = ShiftOperand(random);
            const auto value = shifted.second, count = by.second;
            const bool left = random() % 2;
            return {"PAR_" + std::to_string(o) + " = SHIFT_" + (left ? "LEFT(" : "RIGHT(") + shifted.first +
                        ", " + by.first + ")",
                    [=](State& s) {
                        const uint32_t n = left ? count(s) : 0u - count(s);
                        s.par[o] = TigerTextMachine::Lshift(value(s), n);
                    }};
        }
        case 7: {
            // The compare's flags are read after the loads of both branches.
            const int o = out++;
            const uint32_t k = random() % 8;
            return {"IF (PAR_2 > R[" + std::to_string(k) + "]) THEN\n  PAR_" + std::to_string(o) +
                        " = PAR_1 - PAR_2\nELSE\n  PAR_" + std::to_string(o) + " = PAR_1 * PAR_2\nENDIF",
                    [=](State& s) {
                        s.par[o] = static_cast<int32_t>(s.par[2]) > static_cast<int32_t>(s.r[k])
                                       ? s.par[1] - s.par[2]
                                       : s.par[1] * s.par[2];
                    }};
        }
        case 8: {
            // The sign step reads the flags of a multiply and of compares.
            const int o = out++;
            return {"PAR_" + std::to_string(o) + " = R[" + x.text + "] / (PAR_1 + 1)", [=](State& s) {
                        s.par[o] = static_cast<uint32_t>(static_cast<int32_t>(s.r[at(s)]) /
                                                         static_cast<int32_t>(s.par[1] + 1));
                    }};
        }
        default: {
            const int o = out++;
            return {"PAR_" + std::to_string(o) + " = R[" + x.text + "]",
                    [=](State& s) { s.par[o] = s.r[at(s)]; }};
        }
        }
    }

    // The EVENT section's code at `level`, up to the end of the part.
    // `body` holds the declarations before its own when `declarations` is false.
    std::vector<std::string> Event(const std::string& body, int level, bool declarations = true,
                                   int high = 1) {
        const std::string common = "DIM R[8] AS INTEGER\nDIM I AS INTEGER\n";
        if (declarations) return EventCode(common, body, level, high);
        const size_t first = body.find('\n') + 1;
        return EventCode(common + body.substr(0, first), body.substr(first), level, high);
    }
};

TEST_F(TigerCacheRuns, RandomSectionsComputeWhatTheSourceSays) {
    std::mt19937 random(71);
    for (int program = 0, programs = tarvo_test::TestRounds(60); program < programs; ++program) {
        std::string body;
        std::vector<Effect> effects;
        int out = 10;
        // Every element is set first, so that a stale register shows.
        for (int k = 0; k < 8; ++k) {
            body += "R[" + std::to_string(k) + "] = " + std::to_string(k + 1) + "\n";
            effects.push_back([k](State& s) { s.r[k] = static_cast<uint32_t>(k) + 1; });
        }
        for (int n = 0; n < 14; ++n) {
            auto [text, effect] = Statement(random, out);
            body += text + "\n";
            effects.push_back(effect);
        }
        const int reads = out;
        for (int k = 0; k < 8; ++k) {
            body += "PAR_" + std::to_string(out) + " = R[" + std::to_string(k) + "]\n";
            effects.push_back([k, o = out](State& s) { s.par[o] = s.r[k]; });
            ++out;
        }
        (void)reads;
        std::vector<State> inputs(3);
        for (State& in : inputs) {
            in.par[1] = random() % 16;
            in.par[2] = static_cast<uint32_t>(static_cast<int32_t>(random() % 200) - 100);
            in.par[3] = random() % 8;
            in.par[4] = random();
            in.par[5] = static_cast<uint32_t>(static_cast<int32_t>(random() % 160) - 80);
        }
        for (int run = 0; run < 6; ++run) {
            // Both priorities: a low-priority process caches no global.
            const int level = run % 3, high = run < 3;
            const std::vector<std::string> code = Event(body, level, true, high);
            const std::string listing = Listing(code);
            TigerTextMachine m(code);
            for (const State& in : inputs) {
                m.Reset();
                for (int n = 1; n <= 5; ++n)
                    m.Word("@IGN@2@PAR_" + std::to_string(n)) = in.par[static_cast<size_t>(n)];
                State want = in;
                for (const Effect& e : effects)
                    e(want);
                try {
                    m.Run(100000, "MAINTENDE");
                } catch (const std::exception& e) {
                    ADD_FAILURE() << e.what() << "\n" << body;
                    return;
                }
                for (int n = 10; n < out; ++n)
                    ASSERT_EQ(m.Word("@IGN@2@PAR_" + std::to_string(n)), want.par[static_cast<size_t>(n)])
                        << "PAR_" << n << " at OPT_LEVEL " << level << (high ? " high" : " low")
                        << ", PAR_1.." << in.par[1] << " " << in.par[2] << " " << in.par[3] << " "
                        << in.par[4] << " " << in.par[5] << "\n"
                        << body << listing;
            }
            ResetCompilerState_tiger();
        }
    }
}

TEST_F(TigerCacheRuns, StoresIntoDataArraysAndPokesReachLaterReads) {
    // A DATA element stored through an expression index, and a POKE at the
    // address of an element a register still holds.
    const struct {
        const char* body;
        int result;
    } cases[] = {
        {"DATA_1[3] = 5\nDATA_1[PAR_3 + 0] = 9\nPAR_27 = DATA_1[3]\n", 9},
        {"DATA_1[3] = 5\nDATA_1[(PAR_3) AND 7] = 9\nPAR_27 = DATA_1[3]\n", 9},
        {"R[2] = 4\nPOKE PAR_5, 7\nPAR_27 = R[2]\n", 7},
    };
    for (const auto& c : cases)
        for (int level : {0, 1, 2}) {
            TigerTextMachine m(Event(std::string("DIM DATA_1[10] AS INTEGER\n") + c.body, level, false));
            m.Reset();
            m.Word("@IGN@2@PAR_3") = 3;
            m.Word("@IGN@2@PAR_5") = m.Address("@ILA@ER") + 2;
            m.Run(100000, "MAINTENDE");
            EXPECT_EQ(m.Word("@IGN@2@PAR_27"), static_cast<uint32_t>(c.result)) << c.body << level;
            ResetCompilerState_tiger();
        }
}

TEST_F(TigerCacheRuns, IntegersWidenIntoInt64WithTheirSign) {
    // The high word of the INT64 is the integer's sign, on the store of an
    // integer value and on an integer operand of an INT64 expression.
    const char* bodies[] = {"DIM H AS INT64\nH = PAR_1\nPAR_11 = H\n",
                            "DIM H AS INT64\nH = PAR_1\nH = H + PAR_1\nPAR_11 = H\n"};
    const int32_t values[] = {-5, 7, 0, -1, INT32_MIN, INT32_MAX};
    // OPT_LEVEL 2 keeps a local that nothing reads after the section in its register.
    for (int b = 0; b < 2; ++b)
        for (int level : {0, 1}) {
            TigerTextMachine m(Event(bodies[b], level, false));
            for (const int32_t v : values) {
                m.Reset();
                m.Word("@IGN@2@PAR_1") = static_cast<uint32_t>(v);
                m.Run(100000, "MAINTENDE");
                const int64_t want = b == 0 ? int64_t{v} : 2 * int64_t{v};
                const uint64_t got = uint64_t{m.Word("@HLN@2H", 1)} << 32 | m.Word("@HLN@2H");
                EXPECT_EQ(static_cast<int64_t>(got), want)
                    << bodies[b] << "PAR_1 = " << v << ", OPT_LEVEL " << level;
            }
            ResetCompilerState_tiger();
        }
}

} // namespace
