// Programs that import a library and call its routines, run on the text
// machine: a routine changes its result registers and what its BYREF
// arguments point at, and the caller's registers must not still name what
// the call changed.
#include "tiger/tests/front/front_fixture.h"

#include "build_request.h"
#include "test_rounds.h"
#include "text_utils.h"
#include "tiger/asm/asm_state.h"
#include "tiger/asm/registry.h"
#include "tiger/back/final_pass.h"
#include "tiger/lib/assembler.h"
#include "tiger/lib/builder.h"
#include "tiger/lib/library.h"
#include "tiger/opt/optimizer.h"
#include "tiger/program.h"
#include "tiger/state.h"
#include "tiger/target.h"
#include "tiger/tests/support/text_machine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <random>

namespace {

using tiger_test::TigerTextMachine;

// The routines both libraries hold alike.
const char kPlainRoutines[] = "LIB_FUNCTION LI(BYVAL A AS INTEGER, BYVAL B AS INTEGER) AS INTEGER\n"
                              "  LI = A - B * 3\n"
                              "LIB_ENDFUNCTION\n"
                              "LIB_SUB SI(BYREF V AS INTEGER, BYVAL W AS INTEGER)\n"
                              "  V = V + W\n"
                              "LIB_ENDSUB\n"
                              "LIB_SUB SH(BYREF G AS INT64, BYVAL P AS INT64)\n"
                              "  G = G + P\n"
                              "LIB_ENDSUB\n"
                              "LIB_SUB SF(BYREF X AS FLOAT, BYVAL Y AS FLOAT)\n"
                              "  X = X + Y\n"
                              "LIB_ENDSUB\n"
                              "LIB_FUNCTION LF(BYVAL X AS FLOAT, BYVAL N AS INTEGER) AS FLOAT\n"
                              "  LF = X * 2.0 + N\n"
                              "LIB_ENDFUNCTION\n"
                              "LIB_FUNCTION LH(BYVAL G AS INT64, BYVAL P AS INT64) AS INT64\n"
                              "  LH = G - P\n"
                              "LIB_ENDFUNCTION\n";

// The library of the runs: BYVAL and BYREF parameters of every type the
// registers carry, and a result of each type; SM, SR, FM and FG have more
// than five of a kind, the rest going through stack 2.
const std::string kLibrary = std::string(kPlainRoutines) +
                             "LIB_SUB SM(BYVAL A AS INTEGER, BYVAL H AS INT64, BYVAL X AS FLOAT, "
                             "BYVAL S AS SHORT, BYVAL G AS INT64, BYVAL L AS LONG, BYVAL Y AS FLOAT, "
                             "BYVAL K AS INT64, BYREF RI AS LONG, BYREF RH AS INT64, BYREF RF AS FLOAT)\n"
                             "  RI = A\n"
                             "LIB_ENDSUB\n"
                             "LIB_SUB SR(BYVAL A AS LONG, BYVAL H AS INT64, BYREF I AS LONG, BYREF P AS "
                             "INT64, BYREF F AS FLOAT, BYREF Q[] AS LONG, BYREF S AS SHORT, BYREF J AS "
                             "LONG, BYREF W[] AS INT64, BYREF G AS INT64, BYREF E[] AS FLOAT)\n"
                             "  I = A\n"
                             "LIB_ENDSUB\n"
                             "LIB_FUNCTION FM(BYVAL A AS INT64, BYVAL B AS INTEGER, BYVAL C AS FLOAT, "
                             "BYVAL D AS INT64, BYVAL E AS SHORT, BYVAL F AS INTEGER, BYVAL G AS INT64, "
                             "BYVAL P AS FLOAT) AS INT64\n"
                             "  FM = A\n"
                             "LIB_ENDFUNCTION\n"
                             "LIB_FUNCTION FG(BYVAL X AS FLOAT, BYVAL A AS INTEGER, BYVAL Y AS FLOAT, "
                             "BYVAL H AS INT64, BYVAL Z AS FLOAT, BYVAL W AS FLOAT, BYVAL B AS LONG) AS "
                             "FLOAT\n"
                             "  FG = X\n"
                             "LIB_ENDFUNCTION\n";

// The routines of kLibrary with code that computes what their models do, for
// the runs that execute the routines themselves.
const std::string kBodyLibrary = std::string(kPlainRoutines) +
                                 "LIB_SUB SM(BYVAL A AS INTEGER, BYVAL H AS INT64, BYVAL X AS FLOAT, "
                                 "BYVAL S AS SHORT, BYVAL G AS INT64, BYVAL L AS LONG, BYVAL Y AS FLOAT, "
                                 "BYVAL K AS INT64, BYREF RI AS LONG, BYREF RH AS INT64, BYREF RF AS FLOAT)\n"
                                 "  RI = RI + A * 3 + S * 5 + L * 7\n"
                                 "  RH = RH + H + H + H + G + G + G + G + G + K + K + K + K + K + K + K\n"
                                 "  RF = RF + X * 2.0\n"
                                 "  RF = RF - Y\n"
                                 "LIB_ENDSUB\n"
                                 "LIB_SUB SR(BYVAL A AS LONG, BYVAL H AS INT64, BYREF I AS LONG, BYREF P AS "
                                 "INT64, BYREF F AS FLOAT, BYREF Q[] AS LONG, BYREF S AS SHORT, BYREF J AS "
                                 "LONG, BYREF W[] AS INT64, BYREF G AS INT64, BYREF E[] AS FLOAT)\n"
                                 "  DIM N AS INTEGER\n"
                                 "  I = I - A\n"
                                 "  P = P - H - H - H + A + A + A + A + A\n"
                                 "  F = F + A * 2.0\n"
                                 "  F = F - 0.5\n"
                                 "  FOR N = 0 TO 3\n"
                                 "    Q[N] = Q[N] + N + A\n"
                                 "  NEXT\n"
                                 "  S = S XOR A XOR H\n"
                                 "  J = J + S * 3 + A * 5 + 21\n"
                                 "  FOR N = 0 TO 3\n"
                                 "    W[N] = W[N] + H + H + H + N + N + N + N + N\n"
                                 "  NEXT\n"
                                 "  G = G + H + H + H + A + A + A + A + A - 7\n"
                                 "  FOR N = 0 TO 3\n"
                                 "    E[N] = E[N] + A * N\n"
                                 "  NEXT\n"
                                 "LIB_ENDSUB\n"
                                 "LIB_FUNCTION FM(BYVAL A AS INT64, BYVAL B AS INTEGER, BYVAL C AS FLOAT, "
                                 "BYVAL D AS INT64, BYVAL E AS SHORT, BYVAL F AS INTEGER, BYVAL G AS INT64, "
                                 "BYVAL P AS FLOAT) AS INT64\n"
                                 "  DIM T, U AS INTEGER\n"
                                 "  DIM V AS INT64\n"
                                 "  T = C\n"
                                 "  U = P\n"
                                 "  V = A + B + B + B + T + T + T + T + T\n"
                                 "  V = V + D + D + D + D + D + D + D + E + E + E + E + E + E + E + E + E\n"
                                 "  V = V + F + F + F + F + F + F + F + F + F + F + F\n"
                                 "  V = V + G + G + G + G + G + G + G + G + G + G + G + G + G\n"
                                 "  FM = V + U + U + U + U + U + U + U + U + U + U + U + U + U + U + U\n"
                                 "LIB_ENDFUNCTION\n"
                                 "LIB_FUNCTION FG(BYVAL X AS FLOAT, BYVAL A AS INTEGER, BYVAL Y AS FLOAT, "
                                 "BYVAL H AS INT64, BYVAL Z AS FLOAT, BYVAL W AS FLOAT, BYVAL B AS LONG) AS "
                                 "FLOAT\n"
                                 "  DIM T AS INTEGER\n"
                                 "  DIM V AS FLOAT\n"
                                 "  T = H\n"
                                 "  V = X + Y * 2.0\n"
                                 "  V = V - Z\n"
                                 "  V = V + W * 0.5\n"
                                 "  V = V + A\n"
                                 "  V = V - B\n"
                                 "  FG = V + T\n"
                                 "LIB_ENDFUNCTION\n";

// A register operand of the calling convention: its file and numbers.
struct Operand {
    char file = 0;
    int low = 0, high = 0;
};
Operand OperandOf(std::string text) {
    if (!text.empty() && text[0] == 'F') text.erase(0, 1);
    Operand o;
    o.file = text[0];
    const size_t digits = text[0] == 'J' || text[0] == 'K' ? 1 : 2;
    const size_t colon = text.find(':');
    o.high = std::stoi(text.substr(digits, colon - digits));
    o.low = colon == std::string::npos ? o.high : std::stoi(text.substr(colon + 1));
    return o;
}

// The value of a parameter or result: an integer of up to 64 bits or a float.
struct Value {
    int64_t i = 0;
    double f = 0;
};

class Cells {
public:
    Cells(TigerTextMachine& m, const CLibRoutineSet_tiger& set) : m_(m), set_(set) {}
    int Type(size_t k) const { return set_.parameters.at(k)->dataType; }
    // The words stack 2 holds for the parameters beyond the registers.
    static uint32_t StackWords(const CLibRoutineSet_tiger& set) {
        uint32_t words = 0;
        for (const auto& p : set.parameters)
            words += p->inRegister ? 0 : 4;
        return words;
    }
    // A BYVAL argument from its register, a BYREF one from the word its address register names.
    Value Get(size_t k) const {
        const CLibParameter_tiger& p = *set_.parameters.at(k);
        uint32_t lo = 0, hi = 0;
        if (!p.inRegister) {
            lo = m_.memory[Slot(k)], hi = m_.memory[Slot(k) + 1];
        } else {
            const Operand o = OperandOf(p.registerName);
            lo = m_.Register(o.file, o.low), hi = m_.Register(o.file, o.high);
        }
        if (!p.byValue) {
            const uint32_t address = lo;
            lo = m_.memory[address];
            hi = m_.memory[address + 1];
        }
        return Decode(p.dataType, lo, hi);
    }
    // The address a BYREF parameter gives.
    uint32_t AddressOf(size_t k) const {
        const CLibParameter_tiger& p = *set_.parameters.at(k);
        if (!p.inRegister) return m_.memory[Slot(k)];
        return m_.Register('K', OperandOf(p.registerName).low);
    }
    void Set(size_t k, Value v) {
        const CLibParameter_tiger& p = *set_.parameters.at(k);
        const uint32_t address = AddressOf(k);
        const auto [lo, hi] = Encode(p.dataType, v);
        m_.memory[address] = lo;
        if (p.dataType != 3) m_.memory[address + 1] = hi;
    }
    // Element `n` of a whole array passed by address.
    Value GetElement(size_t k, uint32_t n) const {
        const int type = Type(k);
        const uint32_t at = AddressOf(k) + n * (type == 3 ? 1 : 2);
        return Decode(type, m_.memory[at], m_.memory[at + 1]);
    }
    void SetElement(size_t k, uint32_t n, Value v) {
        const int type = Type(k);
        const uint32_t at = AddressOf(k) + n * (type == 3 ? 1 : 2);
        const auto [lo, hi] = Encode(type, v);
        m_.memory[at] = lo;
        if (type != 3) m_.memory[at + 1] = hi;
    }
    void Result(int type, Value v) {
        const Operand o = OperandOf(set_.resultRegister);
        const auto [lo, hi] = Encode(type, v);
        m_.Register(o.file, o.low) = lo;
        if (o.high != o.low) m_.Register(o.file, o.high) = hi;
    }
    static Value Decode(int type, uint32_t lo, uint32_t hi) {
        Value v;
        if (type == 3) v.i = static_cast<int32_t>(lo);
        if (type == 8) v.i = static_cast<int64_t>(uint64_t{hi} << 32 | lo);
        if (type == 7) v.f = TigerTextMachine::Extended(hi, lo);
        return v;
    }
    static std::pair<uint32_t, uint32_t> Encode(int type, Value v) {
        if (type == 7) {
            const auto [hi, lo] = TigerTextMachine::PackExtended(v.f);
            return {lo, hi};
        }
        const auto u = static_cast<uint64_t>(v.i);
        return {static_cast<uint32_t>(u), static_cast<uint32_t>(u >> 32)};
    }

private:
    // Where the caller pushed parameter `k`: four words a parameter, in
    // their order, the last one just below the stack pointer.
    uint32_t Slot(size_t k) const {
        uint32_t before = 0;
        for (size_t n = 0; n < k; ++n)
            before += set_.parameters[n]->inRegister ? 0 : 4;
        return m_.Register('J', 30) - StackWords(set_) + before;
    }
    TigerTextMachine& m_;
    const CLibRoutineSet_tiger& set_;
};

// What the routines with many parameters compute from them (their results
// and what they write through their BYREF parameters); the runs' models of
// the source compute the same, and so does the routines' own code
// (kBodyLibrary), one FLOAT operation a line, each rounded.
struct ManyParameters {
    static double Round(double v) {
        const auto [high, low] = TigerTextMachine::PackExtended(v);
        return TigerTextMachine::Extended(high, low);
    }
    static int32_t Word(int64_t v) {
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
    }
    static int64_t Sum(std::initializer_list<int64_t> terms) {
        uint64_t s = 0;
        uint64_t weight = 1;
        for (int64_t t : terms) {
            s += static_cast<uint64_t>(t) * weight;
            weight += 2;
        }
        return static_cast<int64_t>(s);
    }
    // INT64 arithmetic wraps, as the chip's does.
    static int64_t Add(int64_t a, int64_t b) {
        return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
    }
    static int64_t Negated(int64_t a) { return static_cast<int64_t>(0 - static_cast<uint64_t>(a)); }
    static int64_t Clamped(double f) {
        return static_cast<int64_t>(std::clamp(std::trunc(f), -2147483648.0, 2147483647.0));
    }
    // SM: a, s, l INTEGER; h, g, k INT64; x, y FLOAT.
    static int32_t Ri(int32_t ri, int32_t a, int32_t s, int32_t l) { return Word(Sum({ri, a, s, l})); }
    static int64_t Rh(int64_t rh, int64_t h, int64_t g, int64_t k) { return Sum({rh, h, g, k}); }
    static double Rf(double rf, double x, double y) { return Round(Round(rf + x * 2.0) - y); }
    static int32_t Rs(int32_t rs, int32_t a) { return Word(int64_t{rs} - a); }
    static int32_t Rj(int32_t rj, int32_t l, int64_t k) { return rj ^ l ^ Word(k); }
    static int64_t Rg(int64_t rg, int64_t g, int32_t s) { return Sum({rg, Negated(g), s}); }
    static int32_t Qa(int32_t q, uint32_t n, int32_t a) { return Word(int64_t{q} + n + a); }
    static int64_t Qh(int64_t q, uint32_t n, int64_t h) { return Sum({q, h, n}); }
    static double Qf(double q, uint32_t n, double y) { return Round(q + Round(y * n)); }
    static int64_t Fm(int64_t a, int32_t b, double c, int64_t d, int32_t e, int32_t f, int64_t g, double p) {
        return Sum({a, b, Clamped(c), d, e, f, g, Clamped(p)});
    }
    static double Fg(double x, int32_t a, double y, int64_t h, double z, double w, int32_t b) {
        double v = Round(x + y * 2.0);
        v = Round(Round(Round(v - z) + w * 0.5) + double(a));
        return Round(Round(v - double(b)) + double(Word(h)));
    }
};

// What each routine of kLibrary does.
const std::map<std::string, std::function<void(Cells&)>>& Models() {
    static const std::map<std::string, std::function<void(Cells&)>> models = {
        {"LI",
         [](Cells& c) {
             c.Result(3, {static_cast<int32_t>(c.Get(0).i - c.Get(1).i * 3), 0});
         }},
        {"SI",
         [](Cells& c) {
             c.Set(0, {static_cast<int32_t>(c.Get(0).i + c.Get(1).i), 0});
         }},
        {"SH",
         [](Cells& c) {
             c.Set(0, {ManyParameters::Add(c.Get(0).i, c.Get(1).i), 0});
         }},
        {"SF",
         [](Cells& c) {
             c.Set(0, {0, c.Get(0).f + c.Get(1).f});
         }},
        {"LF",
         [](Cells& c) {
             c.Result(7, {0, c.Get(0).f * 2.0 + static_cast<double>(c.Get(1).i)});
         }},
        {"LH",
         [](Cells& c) {
             c.Result(8, {ManyParameters::Add(c.Get(0).i, ManyParameters::Negated(c.Get(1).i)), 0});
         }},
        {"SM",
         [](Cells& c) {
             using M = ManyParameters;
             const auto i = [&](size_t k) { return static_cast<int32_t>(c.Get(k).i); };
             const auto h = [&](size_t k) { return c.Get(k).i; };
             const auto f = [&](size_t k) { return c.Get(k).f; };
             c.Set(8, {M::Ri(i(8), i(0), i(3), i(5)), 0});
             c.Set(9, {M::Rh(h(9), h(1), h(4), h(7)), 0});
             c.Set(10, {0, M::Rf(f(10), f(2), f(6))});
         }},
        {"SR",
         [](Cells& c) {
             using M = ManyParameters;
             const auto i = [&](size_t k) { return static_cast<int32_t>(c.Get(k).i); };
             const auto h = [&](size_t k) { return c.Get(k).i; };
             const int32_t a = i(0);
             const int64_t w = h(1);
             c.Set(2, {M::Rs(i(2), a), 0});
             c.Set(3, {M::Rg(h(3), w, a), 0});
             c.Set(4, {0, M::Rf(c.Get(4).f, double(a), 0.5)});
             for (uint32_t n = 0; n < 4; ++n)
                 c.SetElement(5, n, {M::Qa(static_cast<int32_t>(c.GetElement(5, n).i), n, a), 0});
             c.Set(6, {M::Rj(i(6), a, w), 0});
             c.Set(7, {M::Ri(i(7), i(6), a, 3), 0});
             for (uint32_t n = 0; n < 4; ++n)
                 c.SetElement(8, n, {M::Qh(c.GetElement(8, n).i, n, w), 0});
             c.Set(9, {M::Rh(h(9), w, a, -1), 0});
             for (uint32_t n = 0; n < 4; ++n)
                 c.SetElement(10, n, {0, M::Qf(c.GetElement(10, n).f, n, double(a))});
         }},
        {"FM",
         [](Cells& c) {
             const auto i = [&](size_t k) { return static_cast<int32_t>(c.Get(k).i); };
             c.Result(8, {ManyParameters::Fm(c.Get(0).i, i(1), c.Get(2).f, c.Get(3).i, i(4), i(5), c.Get(6).i,
                                             c.Get(7).f),
                          0});
         }},
        {"FG",
         [](Cells& c) {
             const auto i = [&](size_t k) { return static_cast<int32_t>(c.Get(k).i); };
             c.Result(7, {0, ManyParameters::Fg(c.Get(0).f, i(1), c.Get(2).f, c.Get(3).i, c.Get(4).f,
                                                c.Get(5).f, i(6))});
         }},
    };
    return models;
}

// What the random programs hold: INTEGER scalars A B D E, the loop counters
// I and J, R[4], the 2-D DATA_2, the INT64 H and G, the FLOAT X and Y and
// the parameters.
struct State {
    std::array<int32_t, 4> v{};
    int32_t i = 0, j = 0;
    std::array<int32_t, 4> r{};
    std::array<std::array<int32_t, 5>, 4> data{};
    int64_t h = 0, g = 0;
    double x = 0, y = 0;
    std::array<int32_t, 60> par{};
};
using IntOf = std::function<int32_t(const State&)>;
using BoolOf = std::function<bool(const State&)>;
using Effect = std::function<void(State&)>;
struct IntExpr {
    std::string text;
    IntOf value;
};
struct Cond {
    std::string text;
    BoolOf value;
};
struct Code {
    std::string text;
    Effect effect;
};

// A float stored into an integer: truncated, held to the integer range.
int64_t Fixed(double v) {
    return static_cast<int64_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

int32_t Wrap(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

const char* const kScalars[] = {"A", "B", "D", "E"};

class Generator {
public:
    explicit Generator(uint32_t seed) : random_(seed) {}
    int out = 10;

    IntExpr Int(int depth) {
        const uint32_t pick = depth <= 0 ? random_() % 5 : random_() % 11;
        switch (pick) {
        case 0: {
            const int k = Pick(4);
            return {kScalars[k], [k](const State& s) { return s.v[k]; }};
        }
        case 1: {
            const int n = 1 + Pick(3);
            return {"PAR_" + std::to_string(n), [n](const State& s) { return s.par[n]; }};
        }
        case 2: {
            const int32_t c = static_cast<int32_t>(random_() % 40) - 20;
            return {c < 0 ? "(" + std::to_string(c) + ")" : std::to_string(c),
                    [c](const State&) { return c; }};
        }
        case 3: {
            const int k = Pick(4);
            return {"R[" + std::to_string(k) + "]", [k](const State& s) { return s.r[k]; }};
        }
        case 4: {
            const int a = 1 + Pick(2), b = 1 + Pick(4);
            return {"DATA_2[" + std::to_string(a) + "][" + std::to_string(b) + "]",
                    [a, b](const State& s) { return s.data[a][b]; }};
        }
        case 5:
        case 6: {
            const IntExpr p = Int(depth - 1), q = Int(depth - 1);
            const int op = Pick(4);
            static const char* const ops[] = {" + ", " - ", " AND ", " XOR "};
            return {"(" + p.text + ops[op] + q.text + ")", [=](const State& s) {
                        const int32_t a = p.value(s), b = q.value(s);
                        return op == 0   ? Wrap(int64_t{a} + b)
                               : op == 1 ? Wrap(int64_t{a} - b)
                               : op == 2 ? a & b
                                         : a ^ b;
                    }};
        }
        case 7:
        case 8: {
            // The library's function in either argument position.
            const IntExpr p = Int(depth - 1), q = Int(depth - 1);
            return {"LI(" + p.text + ", " + q.text + ")",
                    [=](const State& s) { return Wrap(int64_t{p.value(s)} - int64_t{q.value(s)} * 3); }};
        }
        case 9: {
            const IntExpr p = Int(depth - 1);
            return {"ABSI(" + p.text + ")", [=](const State& s) {
                        const int32_t a = p.value(s);
                        return a < 0 ? Wrap(-int64_t{a}) : a;
                    }};
        }
        default: {
            // The 2-D element through an index expression.
            const IntExpr p = Int(depth - 1);
            return {"DATA_2[1][((" + p.text + ") AND 3) + 1]",
                    [=](const State& s) { return s.data[1][(p.value(s) & 3) + 1]; }};
        }
        }
    }

    Cond Compare(int depth) {
        switch (random_() % 8) {
        case 0: {
            const bool x = random_() % 2;
            const int32_t c = static_cast<int32_t>(random_() % 5);
            return {"(((" + std::string(x ? "X" : "Y") + " * 2.0) + (" + std::to_string(c) +
                        " + 0.0)) > 100.0)",
                    [=](const State& s) { return (x ? s.x : s.y) * 2.0 + c > 100.0; }};
        }
        case 1:
            return {"(PAR_2 > (65535 / 2))", [](const State& s) { return s.par[2] > 32767; }};
        case 2: {
            const bool greater = random_() % 2;
            return {greater ? "(H > G)" : "(H <= G)",
                    [=](const State& s) { return greater ? s.h > s.g : s.h <= s.g; }};
        }
        default:
            break;
        }
        if (random_() % 3 == 0) {
            // A float compare beside the integer ones.
            const int k = Pick(4);
            const int32_t c = static_cast<int32_t>(random_() % 9) - 4;
            const bool x = random_() % 2;
            return {"((" + std::string(kScalars[k]) + " + 0.0) > (" + std::to_string(c) + ".0 + " +
                        (x ? "X" : "Y") + "))",
                    [=](const State& s) { return double(s.v[k]) > double(c) + (x ? s.x : s.y); }};
        }
        const IntExpr p = Int(depth), q = Int(depth);
        const int op = Pick(6);
        static const char* const ops[] = {" > ", " < ", " >= ", " <= ", " = ", " <> "};
        return {"(" + p.text + ops[op] + q.text + ")", [=](const State& s) {
                    const int32_t a = p.value(s), b = q.value(s);
                    return op == 0   ? a > b
                           : op == 1 ? a < b
                           : op == 2 ? a >= b
                           : op == 3 ? a <= b
                           : op == 4 ? a == b
                                     : a != b;
                }};
    }
    Cond Condition(int depth) {
        if (depth <= 0 || random_() % 3 == 0) return Compare(1);
        const Cond p = Condition(depth - 1), q = Condition(depth - 1);
        const bool both = random_() % 2;
        return {"(" + p.text + (both ? " & " : " | ") + q.text + ")",
                [=](const State& s) { return both ? p.value(s) && q.value(s) : p.value(s) || q.value(s); }};
    }

    Code Statement(int depth) {
        // Loops do not nest: they share their counters.
        switch (random_() % (depth >= 2 ? 13u : depth > 0 ? 11u : 10u)) {
        case 0:
        case 1: {
            const int k = Pick(4);
            const IntExpr e = Int(3);
            return {std::string(kScalars[k]) + " = " + e.text + "\n", [=](State& s) { s.v[k] = e.value(s); }};
        }
        case 2: {
            // The same variable BYREF and, in the expression, BYVAL.
            const int k = Pick(4);
            const IntExpr e = Int(2);
            return {"SI(" + std::string(kScalars[k]) + ", " + e.text + ")\n",
                    [=](State& s) { s.v[k] = Wrap(int64_t{s.v[k]} + e.value(s)); }};
        }
        case 3: {
            const int k = Pick(4);
            const IntExpr e = Int(2);
            return {"SI(R[" + std::to_string(k) + "], " + e.text + ")\n",
                    [=](State& s) { s.r[k] = Wrap(int64_t{s.r[k]} + e.value(s)); }};
        }
        case 4: {
            const int k = Pick(4);
            const IntExpr e = Int(3);
            return {"R[" + std::to_string(k) + "] = " + e.text + "\n",
                    [=](State& s) { s.r[k] = e.value(s); }};
        }
        case 5: {
            // 2-D DATA on both sides, the column a constant expression.
            const int a = 1 + Pick(2), b = 1 + Pick(4), x = 8 + Pick(8);
            const IntExpr e = Int(3);
            return {"DATA_2[" + std::to_string(a) + "][" + std::to_string(x) + " XOR " +
                        std::to_string(x ^ b) + "] = " + e.text + "\n",
                    [=](State& s) { s.data[a][b] = e.value(s); }};
        }
        case 6: {
            const bool same = random_() % 2;
            return {same ? "SH(H, H)\n" : "SH(H, G)\n", [=](State& s) { s.h += same ? s.h : s.g; }};
        }
        case 7: {
            const bool same = random_() % 2;
            return {same ? "SF(X, X)\n" : "SF(X, Y)\n", [=](State& s) { s.x += same ? s.x : s.y; }};
        }
        case 8: {
            const int k = Pick(4);
            return {"Y = LF(Y, " + std::string(kScalars[k]) + " AND 7)\n",
                    [=](State& s) { s.y = s.y * 2.0 + (s.v[k] & 7); }};
        }
        case 9: {
            const int o = out++;
            const IntExpr e = Int(3);
            return {"PAR_" + std::to_string(o) + " = " + e.text + "\n",
                    [=](State& s) { s.par[o] = e.value(s); }};
        }
        case 10: {
            const Cond c = Condition(2);
            const Code a = Block(depth - 1), b = Block(depth - 1);
            return {"IF " + c.text + " THEN\n" + a.text + "ELSE\n" + b.text + "ENDIF\n", [=](State& s) {
                        if (c.value(s))
                            a.effect(s);
                        else
                            b.effect(s);
                    }};
        }
        case 11: {
            const Code a = Block(depth - 1);
            if (random_() % 2)
                return {"FOR I = 3 TO 2 STEP -1\n" + a.text + "NEXT\n", [=](State& s) {
                            for (s.i = 3; s.i >= 2; --s.i)
                                a.effect(s);
                        }};
            return {"FOR I = 1 TO 2\n" + a.text + "NEXT\n", [=](State& s) {
                        for (s.i = 1; s.i <= 2; ++s.i)
                            a.effect(s);
                    }};
        }
        default: {
            const Cond c = Condition(1);
            const Code a = Block(depth - 1);
            return {"J = 0\nDO\n" + a.text + "INC J\nUNTIL ((J >= 2) | " + c.text + ")\n", [=](State& s) {
                        s.j = 0;
                        do {
                            a.effect(s);
                            ++s.j;
                        } while (!(s.j >= 2 || c.value(s)));
                    }};
        }
        }
    }
    Code Block(int depth) {
        Code all{"", [](State&) {}};
        const int n = 1 + Pick(3);
        for (int k = 0; k < n; ++k) {
            const Code c = Statement(depth);
            all.text += c.text;
            all.effect = [a = all.effect, b = c.effect](State& s) {
                a(s);
                b(s);
            };
        }
        return all;
    }

private:
    int Pick(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }
    std::mt19937 random_;
};

// The code of every routine of the library `source`, by name and priority
// ("LI1" the HIGH code of LI), at OPT_LEVEL `level`, as Make Lib File lays
// it out before encoding: its local data at their stack offsets, the return
// a jump to the lines' end (code may lie behind it).
std::map<std::string, std::vector<std::string>> RoutineCode(const std::filesystem::path& dir,
                                                            const std::string& source, int level) {
    std::map<std::string, std::vector<std::string>> code;
    const std::string base = (dir / "ROUTINES").string();
    EXPECT_TRUE(port::WriteFileBytes(base + ".BAS", source));
    BuildLibrary_tiger(BuildContext{}, base, 0x6000, 1000000, 0, 0);
    if (level > 0) OptimizeLibraryAssembly_tiger(BuildContext{}, 0x6000, level);
    CLibrary_tiger& library = *g_CurrentLibrary_tiger;
    std::vector<TigerLibraryRoutineCode> subs, functions;
    for (auto& r : library.procedures)
        subs.push_back({r->GetName(), &r->high.codeLines, &r->low.codeLines});
    for (auto& r : library.functions)
        functions.push_back({r->GetName(), &r->high.codeLines, &r->low.codeLines});
    RunLibraryFinalPass_tiger(subs, functions, 0x6000, false);
    g_AsmState_tiger.GlobalAddressMap.insert(g_GlobalAddressMap_tiger.begin(),
                                             g_GlobalAddressMap_tiger.end());
    RegisterMnemonics_tiger(0x6000);
    const auto take = [&](CLibObject_tiger& r, int high) {
        std::vector<std::string> work;
        BuildLibraryRoutineText_tiger(r, work, high);
        std::vector<std::string>& lines = code[r.GetName() + (high ? "1" : "0")];
        for (std::string line : work) {
            for (const auto& [symbol, offset] : g_AsmState_tiger.LocalAddressMap) {
                if (offset.empty()) continue;
                for (size_t at = line.find(symbol); at != std::string::npos; at = line.find(symbol, at)) {
                    const size_t end = at + symbol.size();
                    const bool whole =
                        end == line.size() || !(std::isalnum(static_cast<unsigned char>(line[end])) ||
                                                line[end] == '_' || line[end] == '@');
                    if (whole) line.replace(at, symbol.size(), offset);
                    at += whole ? offset.size() : symbol.size();
                }
            }
            for (size_t at; (at = line.find("CJMP(ABS)(NP)")) != std::string::npos;)
                line.replace(at, 13, "JUMP MAROUTINEEND(NP)");
            lines.push_back(line);
        }
        lines.push_back("MAROUTINEEND:\n");
    };
    for (int high : {1, 0}) {
        for (auto& r : library.procedures)
            take(*r, high);
        for (auto& r : library.functions)
            take(*r, high);
    }
    ResetCompilerState_tiger();
    return code;
}

class TigerCallRuns : public TigerFront {
protected:
    void SetUp() override {
        TigerFront::SetUp();
        ASSERT_TRUE(port::WriteFileBytes(dir / "L.LIB", LibraryBytes("L", kLibrary)));
        context.libraryDirectory = dir.string() + "/";
    }
    void TearDown() override {
        TigerTarget().reset();
        TigerFront::TearDown();
    }

    // The EVENT section of `declarations` and `body` at `level` and priority,
    // up to the end of the part, with the routines' models on the machine.
    std::vector<std::string> Event(const std::string& declarations, const std::string& body, int level,
                                   int high, TigerTextMachine& m) {
        context.request.optimize = level > 0;
        const std::string source = "IMPORT L.LIB\n" + declarations + "INIT:\nEVENT:\n" + body + "FINISH:\n";
        const int error = Build(source, 1, 0, high);
        EXPECT_EQ(error, 0) << source;
        if (error) return {};
        if (level > 0) OptimizeAssembly_tiger(context, g_AsmLines_tiger, 0x6000, 1, 0, level);
        const std::vector<std::string> code = EventLines(high);
        m.routines.clear();
        for (CLibrary_tiger* library : g_ImportedLibraries_tiger) {
            const auto add = [&](const CLibObject_tiger& r) {
                const CLibRoutineSet_tiger* set = &r.Set(high != 0);
                const auto body = bodies[level].find(r.GetName() + (high ? "1" : "0"));
                if (body != bodies[level].end()) {
                    // Called from the section, and from the library's own routines.
                    const std::string label = port::ToUpperAscii(r.GetCallLabel(3, high));
                    for (const std::string& at : {label, label.substr(0, label.size() - 5)})
                        m.routines[at] = [lines = body->second](TigerTextMachine& on) {
                            on.RunNested(lines);
                        };
                    return;
                }
                const auto model = Models().at(r.GetName());
                m.routines[port::ToUpperAscii(r.GetCallLabel(3, high))] = [set, model](TigerTextMachine& on) {
                    Cells cells(on, *set);
                    model(cells);
                    // The routine's return pops what the caller pushed.
                    on.Register('J', 30) -= Cells::StackWords(*set);
                };
            };
            for (const auto& f : library->functions)
                add(*f);
            for (const auto& p : library->procedures)
                add(*p);
        }
        m.Load(code);
        return code;
    }

    // The code of routines run instead of their models, by OPT_LEVEL, name and priority.
    std::map<std::string, std::vector<std::string>> bodies[3];
    // The section's lines up to the process end, for a failure's message.
    static std::string Listing(const std::vector<std::string>& code) {
        std::string listing;
        for (const std::string& line : code) {
            if (Contains(line, "MAINTENDE:")) break;
            listing += line;
        }
        return listing;
    }
    // Runs `body` at every level and priority with PAR_1.. from `inputs`
    // and expects `want` in PAR_`out`.
    void ExpectWideSection(uint32_t seed);
    void Expect(const std::string& declarations, const std::string& body, std::vector<int32_t> inputs,
                int out, int32_t want) {
        for (int high : {1, 0})
            for (int level : {0, 1, 2}) {
                TigerTextMachine m;
                const std::string listing = Listing(Event(declarations, body, level, high, m));
                // A build that only reports its errors still leaves a listing.
                ASSERT_EQ(messages.ErrorCount(), 0) << body;
                m.Reset();
                m.Register('K', 30) = 0x50000000, m.Register('J', 30) = 0x60000000;
                for (size_t n = 0; n < inputs.size(); ++n)
                    m.Word("@IGN@2@PAR_" + std::to_string(n + 1)) = static_cast<uint32_t>(inputs[n]);
                ASSERT_NO_THROW(m.Run(100000, "MAINTENDE")) << body << listing;
                EXPECT_EQ(static_cast<int32_t>(m.Word("@IGN@2@PAR_" + std::to_string(out))), want)
                    << body << (high ? "high" : "low") << " OPT_LEVEL " << level << "\n"
                    << listing;
            }
    }
};

TEST_F(TigerCallRuns, ACallLeavesNoRegisterNamingWhatItChanged) {
    const struct {
        const char* declarations;
        const char* body;
        int32_t par1, par2, par3;
        int out;
        int32_t want;
    } cases[] = {
        // A BYREF variable passed again BYVAL in the same call.
        {"DIM D AS INTEGER\n", "D = PAR_1\nSI(D, D)\nPAR_11 = D\n", 5, 0, 0, 11, 10},
        {"DIM H AS INT64\n", "H = PAR_1\nSH(H, H)\nPAR_11 = H\n", 5, 0, 0, 11, 10},
        {"DIM X AS FLOAT\n", "X = PAR_1\nSF(X, X)\nPAR_11 = X\n", 5, 0, 0, 11, 10},
        // A variable loaded into the result register before the call.
        {"DIM D AS INTEGER\nDIM E AS INTEGER\nDIM R[4] AS INTEGER\n",
         "D = PAR_2\nR[3] = 7\nE = LI(PAR_1, ABSI(D + R[3]))\nPAR_14 = D\n", 5, -3, 0, 14, -3},
        // A register restored around a nested call.
        {"DIM A AS INTEGER\nDIM E AS INTEGER\n",
         "A = PAR_1\nE = PAR_3\nPAR_11 = LI(A + 1, LI(E, 0))\nPAR_12 = E\n", 5, 0, 2, 12, 2},
        // A loop whose condition reads a variable the result register held.
        {"DIM A AS INTEGER\nDIM J AS INTEGER\nDIM EVC AS INTEGER\nDIM DATA_1[4] AS INTEGER\n"
         "GLOBAL DATA_2[3][4] AS INTEGER\n",
         "A = PAR_1\nEVC = 5\nJ = 0\nDO\nDATA_1[1] = LI(A, (DATA_2[1][((PAR_1) AND 3) + 1] OR EVC))\nINC J\n"
         "UNTIL ((J >= 2) & (EVC > 0))\nPAR_11 = DATA_1[1]\nPAR_12 = EVC\n",
         -1000, 0, 0, 12, 5},
    };
    for (const auto& c : cases)
        Expect(c.declarations, c.body, {c.par1, c.par2, c.par3}, c.out, c.want);
    // A function's result goes to a pair that holds a parameter register:
    // the saves around the call leave that register to the result.
    Expect("DIM A AS INTEGER\nDIM B AS INTEGER\nDIM D AS INTEGER\nDIM E AS INTEGER\nDIM R[4] AS INTEGER\n"
           "GLOBAL DATA_2[3][4] AS INTEGER\nDIM H AS INT64\nDIM G AS INT64\nDIM X AS FLOAT\nDIM Y AS FLOAT\n",
           "A = PAR_1\nB = PAR_2\nD = PAR_3\nE = PAR_4\nH = PAR_3\nG = PAR_4\nX = PAR_5\nY = PAR_4\nR[0] = "
           "1\nR[1] = 2\nR[2] = 3\nR[3] = 4\nDATA_2[1][1] = 5\nDATA_2[1][2] = 6\nDATA_2[1][3] = "
           "7\nDATA_2[1][4] = 8\nDATA_2[2][1] = 9\nDATA_2[2][2] = 10\nDATA_2[2][3] = 11\nDATA_2[2][4] = "
           "12\nIF (PAR_2 > (65535 / 2)) THEN\nA = (A XOR ABSI(((-16) + E)))\nY = LF(Y, B AND 7)\nSF(X, "
           "Y)\nELSE\nDATA_2[2][13 XOR 12] = LI(DATA_2[2][4], ((-17) AND LI((-16), PAR_1)))\nENDIF\nPAR_10 = "
           "((-19) XOR PAR_1)\nY = LF(Y, B AND 7)\nPAR_11 = X\n",
           {-1000, 65535, -7, 1, 2}, 11, 11);
}

// A value of the other integer width passed by value converts as an
// assignment does: an INT64 gives its low word, an integer its sign too.
TEST_F(TigerCallRuns, IntegersOfTheOtherWidthPassByValueAsAssignmentsConvert) {
    const struct {
        const char* declarations;
        const char* body;
        int32_t par1, par2;
        int32_t want;
    } cases[] = {
        {"DIM G AS INT64\n", "G = PAR_1\nPAR_11 = LI(G, 1)\n", 5, 0, 2},
        {"DIM G AS INT64\n", "G = PAR_1\nPAR_11 = LI(1, G + 1)\n", 5, 0, -17},
        // 5 * 2^32 + 9: only the low word counts.
        {"DIM G AS INT64\n", "G = 21474836489\nPAR_11 = LI(G, PAR_1)\n", 5, 0, -6},
        {"DIM R[4] AS INTEGER\nDIM G AS INT64\n", "R[3] = 7\nG = PAR_1\nSI(R[3], G)\nPAR_11 = R[3]\n", 5, 0,
         12},
        {"DIM H AS INT64\nDIM A AS INTEGER\n",
         "A = PAR_2\nH = PAR_1\nSH(H, A)\nIF (H < 0) THEN\nPAR_11 = 1\nELSE\nPAR_11 = 0\nENDIF\n", 5, -7, 1},
    };
    for (const auto& c : cases)
        Expect(c.declarations, c.body, {c.par1, c.par2}, 11, c.want);
}

// An argument whose parameter register lies in a file with too few
// registers left for its computation is computed in the other file and
// moved over, also where it is converted on the way.
TEST_F(TigerCallRuns, AnArgumentTheParameterFileCannotComputeTakesTheOtherFile) {
    const struct {
        const char* declarations;
        const char* body;
        int32_t par3;
        int32_t want;
    } cases[] = {
        // A FLOAT for an INTEGER parameter inside an index inside a compare.
        {"DIM X,Y,Z AS FLOAT\nDIM RF[4] AS FLOAT\nDIM W,T AS FLOAT\n",
         "W = 0\nW = Z * 0.5\nT = W\nIF ((Y - T) <= (-RF[LI(PAR_3 + 0.5, 1)])) THEN\nPAR_10 = "
         "1\nELSE\nPAR_10 = "
         "2\nENDIF\n",
         3, 1},
        {"DIM X,Y,Z AS FLOAT\nDIM RF[4] AS FLOAT\nDIM W,T AS FLOAT\n",
         "W = 0\nW = Z * 0.5 + 1.0\nT = W\nIF ((Y - T) <= (-RF[LI(PAR_3 + 100.0, 1) AND 3])) THEN\nPAR_10 = "
         "1\nELSE\nPAR_10 = 2\nENDIF\n",
         3, 1},
        // INT64 values for INT64 parameters at low priority, one of them an INTEGER widened.
        {"DIM A,B,D,E AS INTEGER\nDIM H,G,K AS INT64\nDIM X,Y,Z AS FLOAT\nDIM R[8] AS INTEGER\nDIM T1,T2 AS "
         "INTEGER\n",
         "T1 = (100.0 - Y) - (X + Z) * 2\nT2 = 0 - D * 2\nIF ((R[0] - (K AND G)) >= (LH((K + T1), (-T2)) + "
         "PAR_3)) THEN\nPAR_10 = 1\nELSE\nPAR_10 = 2\nENDIF\n",
         -200, 1},
    };
    for (const auto& c : cases)
        Expect(c.declarations, c.body, {0, 0, c.par3}, 10, c.want);
}

// The compile-time test of a SUB's value argument keeps no values in the
// registers, also where a library argument in it is compiled a second time
// in the other file: the constant 3 of its code was later read from a
// register that never got it.
TEST_F(TigerCallRuns, AParameterTestRetriedLeavesNoValueInTheRegisters) {
    const std::string declarations =
        "DIM A,D AS INTEGER\nDIM Y AS FLOAT\nDIM R[8] AS INTEGER\nDIM RH[4] AS "
        "INT64\nDIM RF[4] AS FLOAT\nSUB SS(BYREF VA, NA)\nVA = NA\nENDSUB\n"
        "SUB SLOC(BYREF VA, NA)\nDIM LT[4] AS INTEGER\nLT[1] = NA\nLT[2] = LT[1] * "
        "3 - VA\nVA = LT[2] + LT[1]\nENDSUB\n";
    const std::string start = "D = PAR_3\nR[7] = 8\nRH[0] = 4294967297\n";
    const std::string value = "((3 + SHIFT_LEFT(LI((A OR PAR_5), (RH[((LI(RF[1], (-Y)) XOR R[(ABSI(R[7])) "
                              "AND 7])) AND 3] + D)), 24)) / 5)";
    // (3 + (216 << 24)) / 5, cut toward zero.
    for (const std::string& call :
         {"SS(PAR_11, " + value + ")\n", "SLOC(A, " + value + ")\nPAR_11 = LT[1]\n"})
        Expect(declarations, start + call, {0, 0, -1816257230, 0, 674691953}, 11, -134217727);
}

// Parameters beyond five of a kind go through stack 2: the register the
// pushes take keeps clear of the parameter registers already loaded.
TEST_F(TigerCallRuns, ParametersOnTheStackLeaveTheLoadedRegistersAlone) {
    using M = ManyParameters;
    const std::string declarations = "DIM A,D AS INTEGER\nDIM H,G,K AS INT64\nDIM X,Y,Z AS FLOAT\n";
    const std::string start = "D = PAR_3\nK = PAR_3\nG = PAR_2 - 4294967296\nZ = PAR_5 + 0.75\n";
    const int32_t p2 = 7, p3 = 521102280, p5 = -65536;
    const int64_t fm = M::Fm(1, 2, p3, p3, 7, p2, int64_t{p2} - 4294967296, p5 + 0.75);
    const struct {
        const char* body;
        int32_t want;
    } cases[] = {
        // The second call's pushes took the pair of the FLOAT parameter.
        {"H = FM(1, 2, D, K, 7, PAR_2, G, Z)\nPAR_11 = FM(1, 2, D, K, 7, PAR_2, G, Z) + PAR_5\n",
         M::Word(fm + p5)},
        // The same for a FLOAT function's (its result needs no rounding).
        {"X = FG(Z, 1, Z, K, 0.5, Z, PAR_2)\nX = FG(Z, 1, Z, K, 0.5, Z, PAR_2)\nPAR_11 = X\n",
         M::Word(M::Clamped(M::Fg(p5 + 0.75, 1, p5 + 0.75, p3, 0.5, p5 + 0.75, p2)))},
        // No pair free outside the parameters in the pushes' own file: the
        // other file's (FG is 4 + 2 * -10 - 8 + 8 / 2 + 31 - 1 = 10).
        {"X = 4\nY = -10\nZ = 8\nH = 0\n"
         "IF ((-Y) = FG(X, 31, Y, H, Z, Z, 1)) THEN\nPAR_11 = 1\nELSE\nPAR_11 = 2\nENDIF\n",
         1},
    };
    for (const auto& c : cases)
        Expect(declarations, start + c.body, {0, p2, p3, 0, p5}, 11, c.want);
}

// An INT64 result where a FLOAT is wanted, or a FLOAT one where an INT64 is,
// has no instruction: the message says so, as for a variable of the type.
TEST_F(TigerCallRuns, ResultsBetweenInt64AndFloatAreRefusedAsVariablesAre) {
    const char* const lines[] = {
        "X = LH(H, 1)",
        "A = LH(H, 1) + Y",
        "SF(X, LH(H, 1))",
        "IF (Y <> LH(H, 1)) THEN\nPAR_10 = 1\nENDIF",
        "X = FG(X, 1, Y, H, X, Y, 2) + FM(H, 1, X, H, 2, 3, H, Y)",
        "H = LF(X, 1)",
    };
    for (const char* line : lines)
        for (int high : {1, 0}) {
            SCOPED_TRACE(std::string(line) + (high ? " high" : " low"));
            EXPECT_EQ(
                Build(std::string("IMPORT L.LIB\nDIM A AS INTEGER\nDIM H AS INT64\nDIM X,Y AS FLOAT\n") +
                          "INIT:\nEVENT:\n" + line + "\n",
                      1, 0, high),
                0);
            ASSERT_EQ(messages.ErrorCount(), 1);
            EXPECT_EQ(messages.Messages()[0].errorNumber, 54);
            TigerTarget().reset();
        }
}

// A built-in's folded result of -2^31 subtracted or negated in an INT64
// line: -(-2^31) is 2^31 there, as when the call runs.
TEST_F(TigerCallRuns, TheLeastIntegerNegatedInAnInt64LineIsWide) {
    const std::string declarations = "DIM H,K AS INT64\n"
                                     "SUB SW(BYREF VA AS INT64, WA AS INT64)\nVA = WA - 1\nENDSUB\n";
    const char* const cases[] = {
        "K = 0 - NOT(2147483647)\nIF (K = 2147483648) THEN",
        "K = (-NOT(2147483647))\nIF (K = 2147483648) THEN",
        "H = PAR_1\nK = H - SHIFT_LEFT(1, 31)\nIF (K = 2147483648) THEN",
        "H = PAR_1 + 5\nK = (H - ABSI(080000000H)) - 5\nIF (K = 2147483648) THEN",
        "H = PAR_1\nIF (H - NOT(2147483647) > 0) THEN",
        "H = PAR_1\nIF ((H - NOT(2147483647)) = 2147483648) THEN",
        "IF (LH(0 - NOT(2147483647), 1) = 2147483647) THEN",
        "SW(K, 0 - NOT(2147483647))\nIF (K = 2147483647) THEN",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        Expect(declarations, std::string(c) + "\nPAR_11 = 1\nELSE\nPAR_11 = 2\nENDIF\n", {0}, 11, 1);
    }
}

TEST_F(TigerCallRuns, APairHalfWrittenHoldsNoValue) {
    // X stays cached in a pair whose upper register the call's integer
    // argument then takes: X is read again from memory.
    Expect("DIM A AS INTEGER\nDIM B AS INTEGER\nDIM D AS INTEGER\nDIM E AS INTEGER\nDIM R[4] AS INTEGER\n"
           "GLOBAL DATA_2[3][4] AS INTEGER\nDIM H AS INT64\nDIM G AS INT64\nDIM X AS FLOAT\nDIM Y AS FLOAT\n",
           "A = PAR_1\nB = PAR_2\nD = PAR_3\nE = PAR_4\nH = PAR_3\nG = PAR_4\nX = PAR_5\nY = PAR_4\nR[0] = "
           "1\nR[1] = 2\nR[2] = 3\nR[3] = 4\nDATA_2[1][1] = 5\nDATA_2[1][2] = 6\nDATA_2[1][3] = "
           "7\nDATA_2[1][4] = 8\nDATA_2[2][1] = 9\nDATA_2[2][2] = 10\nDATA_2[2][3] = 11\nDATA_2[2][4] = "
           "12\nY = (X * 2.0) + 4.0\nY = LF(Y, 7)\nPAR_11 = X\n",
           {2147483632, INT32_MIN, 3, -2, 1}, 11, 1);
}

TEST_F(TigerCallRuns, StoresInto2DDataLandInTheirWord) {
    // The column a constant expression: the right side neither changes the
    // target's address register nor leaves the old element cached.
    const struct {
        const char* body;
        int32_t want;
    } cases[] = {
        {"D = 0 - 3\nDATA_2[2][2] = 72\nDATA_2[1][9 XOR 13] = "
         "SHIFT_RIGHT((ABSI(NOT(SHIFT_RIGHT(SHIFT_RIGHT(D, "
         "(-13)), (-7)))) / (PAR_1 OR 1)), ((DATA_2[2][2] AND 31) - 31))\nPAR_11 = DATA_2[1][4]\n",
         -864026624},
        {"DATA_2[1][4] = 8\nR[0] = 1\nDATA_2[1][13 XOR 9] = R[0]\nPAR_11 = DATA_2[1][4]\n", 1},
        {"DATA_2[2][3] = 8\nDATA_2[2][1 + 2] = PAR_1\nPAR_11 = DATA_2[2][3]\n", 5},
        // The right side's row offset is the constant the target's column holds.
        {"DATA_2[PAR_1 - 3][2] = 72\nDATA_2[1][9 XOR 13] = DATA_2[2][2] + 1\nPAR_11 = DATA_2[1][4]\n", 73},
    };
    for (const auto& c : cases)
        Expect("GLOBAL DATA_2[3][4] AS INTEGER\nDIM D AS INTEGER\nDIM R[4] AS INTEGER\n", c.body, {5}, 11,
               c.want);
}

TEST_F(TigerCallRuns, RandomProgramsComputeWhatTheSourceSays) {
    const std::string declarations =
        "DIM A AS INTEGER\nDIM B AS INTEGER\nDIM D AS INTEGER\nDIM E AS INTEGER\n"
        "DIM I AS INTEGER\nDIM J AS INTEGER\nDIM R[4] AS INTEGER\n"
        "GLOBAL DATA_2[3][4] AS INTEGER\nDIM H AS INT64\nDIM G AS INT64\n"
        "DIM X AS FLOAT\nDIM Y AS FLOAT\n";
    // Every variable is set first from the inputs, so that a stale register shows.
    const std::string start = "A = PAR_1\nB = PAR_2\nD = PAR_3\nE = PAR_4\nH = PAR_3\nG = PAR_4\n"
                              "X = PAR_5\nY = PAR_4\nR[0] = 1\nR[1] = 2\nR[2] = 3\nR[3] = 4\n"
                              "DATA_2[1][1] = 5\nDATA_2[1][2] = 6\nDATA_2[1][3] = 7\nDATA_2[1][4] = 8\n"
                              "DATA_2[2][1] = 9\nDATA_2[2][2] = 10\nDATA_2[2][3] = 11\nDATA_2[2][4] = 12\n";
    const auto begin = [](State& s) {
        s.v = {s.par[1], s.par[2], s.par[3], s.par[4]};
        s.h = s.par[3], s.g = s.par[4];
        s.x = s.par[5], s.y = s.par[4];
        s.r = {1, 2, 3, 4};
        for (int a = 1; a <= 2; ++a)
            for (int b = 1; b <= 4; ++b)
                s.data[a][b] = 4 * a + b;
    };
    // Inputs near the wrap and small ones.
    const std::array<std::array<int32_t, 5>, 3> inputs = {{
        {0x7FFFFFF0, INT32_MIN, 3, -2, 1},
        {5, -3, 2, 7, -1},
        {-1000, 65535, -7, 1, 2},
    }};
    Generator generate(81);
    for (int program = 0, programs = tarvo_test::TestRounds(40); program < programs; ++program) {
        generate.out = 10;
        const Code body = generate.Block(2);
        const int outputs = generate.out;
        std::string text = start + body.text;
        const char* const finals[] = {
            "A", "B", "D", "E", "R[0]", "R[1]", "R[2]", "R[3]", "DATA_2[1][4]", "DATA_2[2][2]",
            "H", "G", "X", "Y"};
        for (size_t k = 0; k < std::size(finals); ++k)
            text += "PAR_" + std::to_string(40 + k) + " = " + finals[k] + "\n";
        const auto finish = [](State& s) {
            const int64_t values[] = {s.v[0], s.v[1], s.v[2],     s.v[3],       s.r[0],
                                      s.r[1], s.r[2], s.r[3],     s.data[1][4], s.data[2][2],
                                      s.h,    s.g,    Fixed(s.x), Fixed(s.y)};
            for (size_t k = 0; k < std::size(values); ++k)
                s.par[40 + k] = Wrap(values[k]);
        };
        for (int run = 0; run < 6; ++run) {
            const int level = run % 3, high = run < 3;
            TigerTextMachine m;
            const std::vector<std::string> code = Event(declarations, text, level, high, m);
            if (code.empty()) return;
            for (const auto& in : inputs) {
                State want;
                for (int n = 1; n <= 5; ++n)
                    want.par[static_cast<size_t>(n)] = in[static_cast<size_t>(n - 1)];
                begin(want);
                body.effect(want);
                finish(want);
                m.Reset();
                for (int n = 1; n <= 5; ++n)
                    m.Word("@IGN@2@PAR_" + std::to_string(n)) =
                        static_cast<uint32_t>(in[static_cast<size_t>(n - 1)]);
                const std::string listing = Listing(code);
                try {
                    m.Run(200000, "MAINTENDE");
                } catch (const std::exception& e) {
                    FAIL() << e.what() << "\n" << text << listing;
                }
                for (int n = 10; n < 54; ++n) {
                    if (n >= outputs && n < 40) continue;
                    ASSERT_EQ(static_cast<int32_t>(m.Word("@IGN@2@PAR_" + std::to_string(n))),
                              want.par[static_cast<size_t>(n)])
                        << "PAR_" << n << " at OPT_LEVEL " << level << (high ? " high" : " low")
                        << ", PAR_1.." << in[0] << " " << in[1] << " " << in[2] << " " << in[3] << " "
                        << in[4] << "\n"
                        << text << listing;
                }
            }
        }
    }
}

} // namespace

namespace {

// A piece of integer source and its value.
struct Term {
    std::string text;
    int32_t value;
    int64_t wide = 0;   // its value in 64 bits, in an expression of INT64 operators
    bool int64 = false; // it holds an INT64 operand
};

int32_t Wrap32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// Random integer sections of the wide kind: elements whose index is computed
// from the inputs as every operand, negations, NOT, ABSI, the shifts and
// library calls nested into one another, edge values beside signed compares,
// IF and ELSE around the assignments, INT64 operands in compares and stored
// into integers. The model follows the source: 32-bit arithmetic that wraps,
// quotients cut toward zero.
class WideSection {
public:
    explicit WideSection(uint32_t seed) : m_rng(seed) {
        static const int32_t kSpecial[] = {INT32_MIN, -1, INT32_MAX, 0, 1, -2, 3, 7, 8, -8};
        for (int n = 1; n <= kInputs; ++n)
            inputs[n] = Pick(2) ? kSpecial[Pick(10)] : static_cast<int32_t>(m_rng());
        // Two INT64 variables of the inputs widened with their sign, one
        // with a high word added.
        m_h = inputs[1], m_g = int64_t{inputs[2]} + 4294967296;
        text += "H = PAR_1\nG = PAR_2 + 4294967296\n";
        for (int k = 0; k < 8; ++k) {
            m_r[k] = k + 1;
            text += "R[" + std::to_string(k) + "] = " + std::to_string(k + 1) + "\n";
        }
        int par = kFirstOutput;
        for (int n = 0; n < kStatements; ++n) {
            switch (Pick(5)) {
            case 0: {
                const auto [condition, taken] = Condition();
                const Term yes = Line([&] { return Expression(2); }, "PAR_" + std::to_string(par) + " = ");
                const Term no = Line([&] { return Expression(2); }, "PAR_" + std::to_string(par + 1) + " = ");
                text += "IF " + condition + " THEN\n" + yes.text + "ELSE\n" + no.text + "ENDIF\n";
                outputs.push_back({par + (taken ? 0 : 1), taken ? yes.value : no.value});
                outputs.push_back({par + (taken ? 1 : 0), 0});
                par += 2;
                break;
            }
            case 1: {
                const Term index = Index();
                const Term t = Line([&] { return Expression(2); }, "R[" + index.text + "] = ");
                text += t.text;
                m_r[index.value] = t.value;
                break;
            }
            case 2: {
                const Term index = Index();
                // The value passed may be an INT64 expression: its low word goes.
                const Term t = Line([&] { return Pick(4) ? Expression(2) : WideExpression(2); },
                                    "SI(R[" + index.text + "], ", ")");
                text += t.text;
                m_r[index.value] = Wrap32(int64_t{m_r[index.value]} + t.value);
                break;
            }
            default: {
                // An INT64 value stored into an integer gives its low word.
                const Term t = Line([&] { return Pick(4) ? Expression(3) : WideExpression(3); },
                                    "PAR_" + std::to_string(par) + " = ");
                text += t.text;
                outputs.push_back({par++, t.value});
            }
            }
        }
        for (int k = 0; k < 8; ++k) {
            text += "PAR_" + std::to_string(kFinals + k) + " = R[" + std::to_string(k) + "]\n";
            outputs.push_back({kFinals + k, m_r[k]});
        }
    }
    static constexpr int kInputs = 5, kStatements = 10, kFirstOutput = 10, kFinals = 50;
    std::string text;
    int32_t inputs[kInputs + 1] = {};
    std::vector<std::pair<int, int32_t>> outputs;

private:
    // The source's lines hold 255 characters at most, their line end with them.
    static constexpr size_t kLongestLine = 255;

    int Pick(int n) { return static_cast<int>(m_rng() % static_cast<uint32_t>(n)); }

    // A line of `head`, a value and `tail` within the limit; the value's
    // model is only taken once the line fits.
    template <class Make> Term Line(Make make, const std::string& head, const std::string& tail = "") {
        for (;;) {
            const Term t = make();
            const std::string line = head + t.text + tail + "\n";
            if (line.size() <= kLongestLine) return {line, t.value};
        }
    }
    std::pair<std::string, bool> Condition() {
        static const char* const kCompares[] = {"=", "<>", "<", ">", "<=", ">="};
        for (;;) {
            const int c = Pick(6);
            const bool wide = Pick(4) == 0;
            const Term a = wide ? WideExpression(2) : Pick(5) == 0 ? Constant() : Expression(2);
            const Term b = wide ? WideExpression(2) : Pick(3) == 0 ? Constant() : Expression(2);
            // In 64 bits where either side holds an INT64 operand.
            const bool in64 = a.int64 || b.int64;
            const int64_t x = in64 ? a.wide : a.value, y = in64 ? b.wide : b.value;
            const bool value = c == 0   ? x == y
                               : c == 1 ? x != y
                               : c == 2 ? x < y
                               : c == 3 ? x > y
                               : c == 4 ? x <= y
                                        : x >= y;
            const std::string text = "(" + a.text + " " + kCompares[c] + " " + b.text + ")";
            if (text.size() <= kLongestLine - 9) return {text, value};
        }
    }
    Term Constant() {
        static const Term kConstants[] = {{"0", 0},
                                          {"1", 1},
                                          {"2", 2},
                                          {"3", 3},
                                          {"7", 7},
                                          {"31", 31},
                                          {"0FFF2H", 0xFFF2},
                                          {"07FFFFFFFH", INT32_MAX},
                                          {"(-1)", -1},
                                          {"(-8)", -8},
                                          {"(0 - 2147483647 - 1)", INT32_MIN}};
        return kConstants[Pick(static_cast<int>(std::size(kConstants)))];
    }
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
            const int32_t k = Pick(8);
            return {std::to_string(k), k};
        }
        case 1: {
            const int n = 1 + Pick(kInputs);
            return {"PAR_" + std::to_string(n) + " AND 7", inputs[n] & 7};
        }
        case 2: {
            const Term t = Expression(1);
            return {"(" + t.text + ") AND 7", t.value & 7};
        }
        default: {
            const Term t = Expression(2);
            return {"7 AND " + t.text, 7 & t.value};
        }
        }
    }
    Term Leaf() {
        switch (Pick(7)) {
        case 0:
        case 1:
        case 2: {
            const int n = 1 + Pick(kInputs);
            return {"PAR_" + std::to_string(n), inputs[n]};
        }
        case 3:
        case 4: {
            const Term index = Index();
            return {"R[" + index.text + "]", m_r[index.value]};
        }
        default:
            return Constant();
        }
    }
    // A divisor other than 0 and -1.
    Term Divisor(Term t) {
        for (int tries = 0; (t.value == 0 || t.value == -1) && tries < 8; ++tries)
            t = Leaf();
        return t.value == 0 || t.value == -1 ? Term{"3", 3} : t;
    }
    // An expression of INT64 operators: INT64 variables, inputs, elements and
    // numbers joined by + - AND OR XOR and the negation. It is computed in 64
    // bits, wrapping, where it holds an INT64 operand, else in 32.
    Term WideExpression(int depth) {
        if (depth == 0 || Pick(4) == 0) {
            switch (Pick(5)) {
            case 0:
                return {"H", static_cast<int32_t>(m_h), m_h, true};
            case 1:
                return {"G", static_cast<int32_t>(m_g), m_g, true};
            case 2: {
                const int n = 1 + Pick(kInputs);
                return Widened("PAR_" + std::to_string(n), inputs[n]);
            }
            case 3: {
                const int n = 1 + Pick(kInputs), k = Pick(8);
                return Pick(2) ? Widened("R[" + std::to_string(k) + "]", m_r[k])
                               : Widened("R[PAR_" + std::to_string(n) + " AND 7]", m_r[inputs[n] & 7]);
            }
            default: {
                const Term t = Constant();
                return Widened(t.text, t.value);
            }
            }
        }
        if (Pick(5) == 0) {
            const Term a = WideExpression(depth - 1);
            const auto v = static_cast<int64_t>(0 - static_cast<uint64_t>(a.wide));
            return {"(-" + a.text + ")", static_cast<int32_t>(v), v, a.int64};
        }
        static const char* const kOps[] = {"+", "-", "AND", "OR", "XOR"};
        const int op = Pick(5);
        const Term a = WideExpression(depth - 1), b = WideExpression(depth - 1);
        const auto u = static_cast<uint64_t>(a.wide), w = static_cast<uint64_t>(b.wide);
        const auto v = static_cast<int64_t>(op == 0   ? u + w
                                            : op == 1 ? u - w
                                            : op == 2 ? (u & w)
                                            : op == 3 ? (u | w)
                                                      : (u ^ w));
        return {"(" + a.text + " " + kOps[op] + " " + b.text + ")", static_cast<int32_t>(v), v,
                a.int64 || b.int64};
    }
    static Term Widened(const std::string& text, int32_t v) { return {text, v, v, false}; }
    Term Unary(const Term& a) {
        switch (Pick(7)) {
        case 0:
            return {"(-" + a.text + ")", Wrap32(-int64_t{a.value})};
        case 1:
            return {"NOT(" + a.text + ")", ~a.value};
        case 2:
            if (a.value == INT32_MIN) return {"NOT(" + a.text + ")", ~a.value};
            return {"ABSI(" + a.text + ")", a.value < 0 ? -a.value : a.value};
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
        case 5: {
            // Either argument may be an INT64 expression, passed as its low word.
            const Term x = Pick(4) ? a : WideExpression(2);
            const Term b = Pick(4) == 0 ? WideExpression(2) : Pick(2) ? Leaf() : Expression(1);
            return {"LI(" + x.text + ", " + b.text + ")", Wrap32(int64_t{x.value} - int64_t{b.value} * 3)};
        }
        default:
            return {"(" + a.text + ")", a.value};
        }
    }
    Term Expression(int depth) {
        if (depth == 0 || Pick(5) == 0) return Leaf();
        if (Pick(4) == 0) return Unary(Expression(depth - 1));
        static const char* const kOps[] = {"+", "-", "*", "/", "AND", "OR", "XOR"};
        const int op = Pick(7);
        const Term a = Pick(4) == 0 ? Leaf() : Expression(depth - 1);
        Term b = Pick(4) == 0 ? Constant() : Expression(depth - 1);
        if (op == 3) b = Divisor(b);
        const int64_t x = a.value, y = b.value;
        const int64_t v = op == 0   ? x + y
                          : op == 1 ? x - y
                          : op == 2 ? x * y
                          : op == 3 ? x / y
                          : op == 4 ? (x & y)
                          : op == 5 ? (x | y)
                                    : (x ^ y);
        return {"(" + a.text + " " + kOps[op] + " " + b.text + ")", Wrap32(v)};
    }

    int m_nested = 0;
    int64_t m_h = 0, m_g = 0;
    std::mt19937 m_rng;
    int32_t m_r[8] = {};
};

// The section of `seed` at every level and priority against its model.
void TigerCallRuns::ExpectWideSection(uint32_t seed) {
    const std::string declarations = "DIM R[8] AS INTEGER\nDIM H AS INT64\nDIM G AS INT64\n";
    const WideSection section(seed);
    for (int run = 0; run < 6; ++run) {
        const int level = run % 3, high = run < 3;
        TigerTextMachine m;
        const std::vector<std::string> code = Event(declarations, section.text, level, high, m);
        ASSERT_FALSE(code.empty()) << section.text;
        ASSERT_EQ(messages.ErrorCount(), 0) << section.text << [&] {
            std::string t;
            for (const auto& x : messages.Messages())
                t += x.text + " [" + x.lineText + "]\n";
            return t;
        }();
        m.Reset();
        for (int n = 1; n <= WideSection::kInputs; ++n)
            m.Word("@IGN@2@PAR_" + std::to_string(n)) = static_cast<uint32_t>(section.inputs[n]);
        try {
            m.Run(200000, "MAINTENDE");
        } catch (const std::exception& e) {
            FAIL() << e.what() << "\n" << section.text << Listing(code);
        }
        for (const auto& [n, want] : section.outputs)
            ASSERT_EQ(static_cast<int32_t>(m.Word("@IGN@2@PAR_" + std::to_string(n))), want)
                << "PAR_" << n << " at OPT_LEVEL " << level << (high ? " high" : " low") << ", seed " << seed
                << ", PAR_1.." << section.inputs[1] << " " << section.inputs[2] << " " << section.inputs[3]
                << " " << section.inputs[4] << " " << section.inputs[5] << "\n"
                << section.text << Listing(code);
    }
}

TEST_F(TigerCallRuns, RandomWideSectionsComputeWhatTheSourceSays) {
    for (uint32_t seed = 1; seed <= uint32_t(tarvo_test::TestRounds(20)); ++seed) {
        ExpectWideSection(seed);
        if (HasFatalFailure()) return;
    }
}

// Sections the random test found, each standing for its fault: 679 passes
// an INT64 expression to an INTEGER parameter inside an index at low
// priority, where the call's own registers leave the target's file without
// a free pair.
TEST_F(TigerCallRuns, FoundWideSectionsComputeWhatTheSourceSays) {
    for (uint32_t seed : {679u})
        ExpectWideSection(seed);
}

} // namespace

namespace {

// The type a line computes in: FLOAT where the target or an operand is a
// FLOAT, else INT64 where one is an INT64, else INTEGER.
enum class Kind { Integer, Int64, Float };

// A value in the type of its line: an integer of up to 64 bits or a float.
struct Num {
    int64_t i = 0;
    double f = 0;
};

// A FLOAT as the registers hold it: an extended-float pair, each result
// rounded to nearest on 32 significant bits.
double Rounded32(double v) {
    const auto [high, low] = TigerTextMachine::PackExtended(v);
    return TigerTextMachine::Extended(high, low);
}

// What the mixed programs hold: INTEGER A B D E, INT64 H G K, FLOAT X Y Z,
// the arrays R[8], RH[4] and RF[4], the inputs and the outputs.
struct Mixed {
    std::array<int32_t, 4> a{};
    std::array<int64_t, 3> h{};
    std::array<double, 3> f{};
    std::array<int32_t, 8> r{};
    std::array<int64_t, 4> rh{};
    std::array<double, 4> rf{};
    std::array<int64_t, 4> dh{}; // the INT64 DATA structure's first elements
    std::array<int32_t, 6> in{};
    int32_t i = 0; // the loop's counter
    std::map<int, int32_t> out;
    // The INT64 values read out whole through the DATA structure's later elements.
    std::map<int, int64_t> wide;
};

// A piece of source: its text, whether it holds an INT64 or a FLOAT operand,
// and its value in the type its line computes in.
struct MixedTerm {
    std::string text;
    bool int64 = false, isFloat = false;
    std::function<Num(const Mixed&, Kind)> value;
    // A literal beyond 32 bits: only where an INT64 operand or target is.
    bool wideLiteral = false;
    // A literal, or operators over literals only; and whether it holds an
    // operation the compiler folds (on the literals' values).
    bool constant = false, folds = false;
};

Kind KindOf(const MixedTerm& t, Kind target) {
    if (target == Kind::Float || t.isFloat) return Kind::Float;
    if (target == Kind::Int64 || t.int64) return Kind::Int64;
    return Kind::Integer;
}

// What an INTEGER target keeps of a value computed in `kind`.
int32_t IntegerOf(Num n, Kind kind) {
    if (kind == Kind::Float) return static_cast<int32_t>(Fixed(n.f));
    return Wrap32(n.i);
}

// An INTEGER, INT64 or FLOAT place that a statement writes and reads.
struct Place {
    std::string text;
    std::function<int64_t&(Mixed&)> wide; // INT64 places
    std::function<double&(Mixed&)> real;  // FLOAT places
    std::function<int32_t&(Mixed&)> word; // INTEGER places
    // An INTEGER place's value as an operand.
    int32_t Read(const Mixed& s) const {
        Mixed copy = s;
        return word(copy);
    }
};

const char* const kMixedIntegers[] = {"A", "B", "D", "E"};
const char* const kMixedWides[] = {"H", "G", "K"};
const char* const kMixedFloats[] = {"X", "Y", "Z"};

// Random sections that mix the types in every place a value goes: library
// routines and the program's own SUBs and FUNCTIONs given arguments of
// every type (INT64 and FLOAT values for INTEGER parameters, INTEGERs for
// INT64 and FLOAT ones), elements with computed indices, calls inside
// arguments, indices and conditions, library routines with more parameters
// of a kind than the registers take, conditions of two compares joined,
// local variables and a local array in the SUBs, and long expressions whose
// values of all three types fill both register files. The model follows the source: a line computes in its
// type, INTEGER and INT64 arithmetic wraps, a FLOAT is stored into an
// INTEGER truncated, the program's routines stand in the line for their
// body with the arguments in place of the parameters.
class MixedSection {
public:
    // `routine`: the body of a library routine, which reaches no DATA
    // structure and gives its INT64s back through its array OUT.
    explicit MixedSection(uint32_t seed, bool routine = false) : m_routineBody(routine), m_rng(seed) {
        static const int32_t kSpecial[] = {INT32_MIN, -1, INT32_MAX, 0, 1, -2, 3, 7, 100000, -65536};
        for (int n = 1; n <= 5; ++n)
            inputs[n] = Pick(2) ? kSpecial[Pick(10)] : static_cast<int32_t>(m_rng());
        text = "A = PAR_1\nB = PAR_2\nD = PAR_3\nE = PAR_4\nH = PAR_5 + 8589934592\nG = PAR_2 - 4294967296\n"
               "K = PAR_3\nX = PAR_4 * 0.5\nY = 1.25\nZ = PAR_5 + 0.75\n";
        Effect start = [](Mixed& s) {
            s.a = {s.in[1], s.in[2], s.in[3], s.in[4]};
            s.h = {int64_t{s.in[5]} + 8589934592, int64_t{s.in[2]} - 4294967296, s.in[3]};
            s.f = {Rounded32(s.in[4] * 0.5), 1.25, Rounded32(s.in[5] + 0.75)};
        };
        for (int k = 0; k < 8; ++k)
            text += "R[" + std::to_string(k) + "] = " + std::to_string(k + 1) + "\n";
        for (int k = 0; k < 4; ++k)
            text += "RH[" + std::to_string(k) + "] = " + std::to_string((k + 1) * 4294967297LL) + "\nRF[" +
                    std::to_string(k) + "] = " + std::to_string(k) + ".5\n";
        for (int k = 0; k < 4 && !m_routineBody; ++k)
            text += "DATA_3[" + std::to_string(k) + "] = " + std::to_string(kDataStart[k]) + "\n";
        startSize = text.size();
        effect = [start](Mixed& s) {
            start(s);
            for (int k = 0; k < 8; ++k)
                s.r[k] = k + 1;
            for (int k = 0; k < 4; ++k)
                s.rh[k] = (k + 1) * 4294967297LL, s.rf[k] = k + 0.5, s.dh[k] = kDataStart[k];
        };
        for (int n = 0; n < kStatements; ++n) {
            const auto [t, made] = Statement(2);
            const Effect e = made;
            text += t;
            effect = [a = effect, b = e](Mixed& s) {
                a(s);
                b(s);
            };
        }
        // Every value leaves through a PAR: INT64s by their low word (the
        // high words through the compares), FLOATs scaled.
        std::vector<std::pair<std::string, std::function<int32_t(const Mixed&)>>> finals;
        for (int k = 0; k < 4; ++k)
            finals.push_back({kMixedIntegers[k], [k](const Mixed& s) { return s.a[k]; }});
        for (int k = 0; k < 8; ++k)
            finals.push_back({"R[" + std::to_string(k) + "]", [k](const Mixed& s) { return s.r[k]; }});
        for (int k = 0; k < 3; ++k) {
            finals.push_back({kMixedWides[k], [k](const Mixed& s) { return Wrap32(s.h[k]); }});
            finals.push_back({std::string(kMixedFloats[k]) + " * 1024.0", [k](const Mixed& s) {
                                  return static_cast<int32_t>(Fixed(Rounded32(s.f[k] * 1024.0)));
                              }});
        }
        for (int k = 0; k < 4; ++k) {
            finals.push_back(
                {"RH[" + std::to_string(k) + "]", [k](const Mixed& s) { return Wrap32(s.rh[k]); }});
            finals.push_back({"RF[" + std::to_string(k) + "] * 1024.0", [k](const Mixed& s) {
                                  return static_cast<int32_t>(Fixed(Rounded32(s.rf[k] * 1024.0)));
                              }});
        }
        // INT64s whole: both words through the DATA structure's elements from 4 on.
        std::vector<std::pair<std::string, std::function<int64_t(const Mixed&)>>> wides;
        for (int k = 0; k < 3; ++k)
            wides.push_back({kMixedWides[k], [k](const Mixed& s) { return s.h[k]; }});
        for (int k = 0; k < 4; ++k) {
            wides.push_back({"RH[" + std::to_string(k) + "]", [k](const Mixed& s) { return s.rh[k]; }});
            if (!m_routineBody)
                wides.push_back(
                    {"DATA_3[" + std::to_string(k) + "]", [k](const Mixed& s) { return s.dh[k]; }});
        }
        int element = kFirstWideFinal;
        for (const auto& [source, value] : wides) {
            const int o = element++;
            text += (m_routineBody ? "OUT[" : "DATA_3[") + std::to_string(o) + "] = " + source + "\n";
            effect = [a = effect, o, v = value](Mixed& s) {
                a(s);
                s.wide[o] = v(s);
            };
        }
        int par = kFinals;
        for (const auto& [source, value] : finals) {
            const int o = par++;
            text += "PAR_" + std::to_string(o) + " = " + source + "\n";
            effect = [a = effect, o, v = value](Mixed& s) {
                a(s);
                s.out[o] = v(s);
            };
        }
    }
    using Effect = std::function<void(Mixed&)>;
    static constexpr int kStatements = 12, kFirstOutput = 10, kFinals = 60, kFirstWideFinal = 4;
    static constexpr int64_t kDataStart[4] = {-4294967299LL, 2147483648LL, INT64_MIN, INT64_MAX};
    std::string text;
    // The lines that give every variable its first value, at the start of the text.
    size_t startSize = 0;
    int32_t inputs[6] = {};
    Effect effect;

    // The routines of the program the sections call.
    static constexpr const char* kRoutines =
        "FUNCTION FI(PA, QA) AS INTEGER\nFI = PA - QA * 2\nENDFUNCTION\n"
        "FUNCTION FH(PA AS INT64, QA AS INT64) AS INT64\nFH = PA - QA\nENDFUNCTION\n"
        "FUNCTION FF(PA AS FLOAT) AS FLOAT\nFF = PA * 0.5 + 1.0\nENDFUNCTION\n"
        "SUB SADD(BYREF VA, WA)\nVA = VA + WA\nENDSUB\n"
        "SUB SLOC(BYREF VA, NA)\nDIM LT[4] AS INTEGER\nLT[1] = NA\nLT[2] = LT[1] * 3 - VA\nVA = LT[2] + "
        "LT[1]\n"
        "ENDSUB\n"
        "SUB SWIDE(BYREF VA AS INT64, WA AS INT64)\nDIM LQ AS INT64\nLQ = WA - VA\nVA = LQ + WA + 1\nENDSUB\n"
        "SUB SFL(BYREF VA AS FLOAT, WA AS FLOAT)\nDIM LX AS FLOAT\nLX = WA * 2.0\nVA = VA - LX + "
        "0.5\nENDSUB\n"
        "SUB SARR(QA[], NA)\nDIM JA AS INTEGER\nFOR JA = 0 TO 3\nQA[JA] = QA[JA] + NA\nNEXT\nENDSUB\n";

private:
    // Below the 255 characters a source line holds: the lines of a routine's
    // body grow by the arguments put into them.
    static constexpr size_t kLongestLine = 200;

    int Pick(int n) { return static_cast<int>(m_rng() % static_cast<uint32_t>(n)); }

    static MixedTerm IntLeaf(const std::string& text, std::function<int32_t(const Mixed&)> v) {
        return {text, false, false, [v](const Mixed& s, Kind k) {
                    const int32_t x = v(s);
                    return k == Kind::Float ? Num{0, double(x)} : Num{x, 0};
                }};
    }
    static MixedTerm WideLeaf(const std::string& text, std::function<int64_t(const Mixed&)> v) {
        return {text, true, false, [v](const Mixed& s, Kind) { return Num{v(s), 0}; }};
    }
    static MixedTerm FloatLeaf(const std::string& text, std::function<double(const Mixed&)> v) {
        return {text, false, true, [v](const Mixed& s, Kind) { return Num{0, v(s)}; }};
    }
    // Both operands in the line's type; `op` one of + - * / & | ^.
    static MixedTerm Binary(char op, const MixedTerm& a, const MixedTerm& b, const char* word) {
        MixedTerm t{
            "(" + a.text + " " + word + " " + b.text + ")", a.int64 || b.int64, a.isFloat || b.isFloat,
            [=](const Mixed& s, Kind k) {
                const Num x = a.value(s, k), y = b.value(s, k);
                if (k == Kind::Float)
                    return Num{0, Rounded32(op == '+' ? x.f + y.f : op == '-' ? x.f - y.f : x.f * y.f)};
                const auto u = static_cast<uint64_t>(x.i), w = static_cast<uint64_t>(y.i);
                const uint64_t v = op == '+'   ? u + w
                                   : op == '-' ? u - w
                                   : op == '*' ? u * w
                                   : op == '/' ? static_cast<uint64_t>(x.i / y.i)
                                   : op == '&' ? (u & w)
                                   : op == '|' ? (u | w)
                                               : (u ^ w);
                return Num{k == Kind::Integer ? Wrap32(static_cast<int64_t>(v)) : static_cast<int64_t>(v), 0};
            },
            a.wideLiteral || b.wideLiteral};
        t.constant = a.constant && b.constant;
        t.folds = t.constant || a.folds || b.folds;
        return t;
    }
    static MixedTerm Negated(const MixedTerm& a) {
        MixedTerm t{"(-" + a.text + ")", a.int64, a.isFloat,
                    [=](const Mixed& s, Kind k) {
                        const Num x = a.value(s, k);
                        if (k == Kind::Float) return Num{0, -x.f};
                        const auto v = static_cast<int64_t>(0 - static_cast<uint64_t>(x.i));
                        return Num{k == Kind::Integer ? Wrap32(v) : v, 0};
                    },
                    a.wideLiteral};
        t.constant = a.constant, t.folds = a.folds;
        return t;
    }

    // An element index of 0 to `mask`: a constant, an input or an INTEGER
    // expression that may call a routine.
    std::pair<std::string, std::function<int(const Mixed&)>> Index(int mask) {
        switch (Pick(m_nested < 2 ? 4 : 2)) {
        case 0: {
            const int k = Pick(mask + 1);
            return {std::to_string(k), [k](const Mixed&) { return k; }};
        }
        case 1: {
            const int n = 1 + Pick(5);
            return {"PAR_" + std::to_string(n) + " AND " + std::to_string(mask),
                    [n, mask](const Mixed& s) { return s.in[n] & mask; }};
        }
        default: {
            ++m_nested;
            const MixedTerm t = Integer(1);
            --m_nested;
            return {"(" + t.text + ") AND " + std::to_string(mask), [t, mask](const Mixed& s) {
                        return static_cast<int>(t.value(s, Kind::Integer).i) & mask;
                    }};
        }
        }
    }

    // A value for an INTEGER parameter or target: an INTEGER expression, or
    // one of INT64 or FLOAT operands, taken as an assignment takes it.
    MixedTerm ForInteger(int depth) {
        const int pick = Pick(6);
        MixedTerm t = pick < 4 ? Integer(depth) : pick == 4 ? Wide(depth) : Real(depth);
        while (t.wideLiteral && !t.int64)
            t = Wide(depth);
        const Kind k = KindOf(t, Kind::Integer);
        return {t.text, false, false, [t, k](const Mixed& s, Kind) {
                    return Num{IntegerOf(t.value(s, k), k), 0};
                }};
    }

    MixedTerm IntegerLeaf() {
        switch (Pick(m_calls < 3 ? 9 : 6)) {
        case 0:
        case 1: {
            if (m_loop && Pick(3) == 0) return IntLeaf("I", [](const Mixed& s) { return s.i; });
            const int k = Pick(4);
            return IntLeaf(kMixedIntegers[k], [k](const Mixed& s) { return s.a[k]; });
        }
        case 2: {
            const int n = 1 + Pick(5);
            return IntLeaf("PAR_" + std::to_string(n), [n](const Mixed& s) { return s.in[n]; });
        }
        case 3: {
            const auto [index, where] = Index(7);
            const auto at = where;
            return IntLeaf("R[" + index + "]", [at](const Mixed& s) { return s.r[at(s)]; });
        }
        case 4:
        case 5: {
            static const int32_t kConstants[] = {0, 1, 2, 3, 7, 31, -1, -8, 65535, INT32_MAX};
            const int32_t c = kConstants[Pick(10)];
            MixedTerm t = IntLeaf(c < 0 ? "(" + std::to_string(c) + ")" : std::to_string(c),
                                  [c](const Mixed&) { return c; });
            t.constant = true;
            return t;
        }
        case 6: {
            // The library's function: each argument of any type.
            ++m_calls;
            const MixedTerm p = ForInteger(1), q = ForInteger(1);
            --m_calls;
            return IntLeaf("LI(" + p.text + ", " + q.text + ")", [p, q](const Mixed& s) {
                return Wrap32(p.value(s, Kind::Integer).i - q.value(s, Kind::Integer).i * 3);
            });
        }
        default: {
            // The program's function: its body's line computes in the type
            // of the arguments put into it, both INTEGER or both FLOAT.
            ++m_calls;
            const bool real = Pick(4) == 0;
            ++m_routine;
            const MixedTerm p = real ? Real(1) : Integer(1), q = real ? Real(1) : Integer(1);
            --m_routine;
            --m_calls;
            const MixedTerm body =
                Binary('-', p, Binary('*', q, IntLeaf("2", [](const Mixed&) { return 2; }), "*"), "-");
            const Kind k = KindOf(body, Kind::Integer);
            return IntLeaf("FI(" + p.text + ", " + q.text + ")",
                           [body, k](const Mixed& s) { return IntegerOf(body.value(s, k), k); });
        }
        }
    }

    // NOT (1), ABSI (2) or a shift (3) of the INTEGER expression `a`: the
    // argument computes in INTEGER whatever the line around it holds.
    MixedTerm BuiltIn(int which, const MixedTerm& a) {
        if (which == 1)
            return {"NOT(" + a.text + ")", false, false, [a](const Mixed& s, Kind) {
                        return Num{~a.value(s, Kind::Integer).i, 0};
                    }};
        if (which == 2)
            return {"ABSI(" + a.text + ")", false, false, [a](const Mixed& s, Kind) {
                        const int64_t x = a.value(s, Kind::Integer).i;
                        return Num{Wrap32(x < 0 ? -x : x), 0};
                    }};
        const int n = Pick(32);
        const bool left = Pick(2);
        return {std::string(left ? "SHIFT_LEFT(" : "SHIFT_RIGHT(") + a.text + ", " + std::to_string(n) + ")",
                false, false, [a, n, left](const Mixed& s, Kind) {
                    const auto u = static_cast<uint32_t>(a.value(s, Kind::Integer).i);
                    return Num{static_cast<int32_t>(left ? u << n : u >> n), 0};
                }};
    }

    // An INTEGER expression: every operator and built-in INTEGERs have.
    MixedTerm Integer(int depth) {
        if (depth <= 0 || Pick(4) == 0) return IntegerLeaf();
        const MixedTerm a = Integer(depth - 1);
        const int pick = Pick(10);
        switch (pick) {
        case 0:
            return Negated(a);
        case 1:
        case 2:
        case 3:
            return BuiltIn(pick, a);
        case 4: {
            static const int32_t kDivisors[] = {3, -7, 16, 5};
            const int32_t d = kDivisors[Pick(4)];
            return Binary('/', a,
                          IntLeaf(d < 0 ? "(" + std::to_string(d) + ")" : std::to_string(d),
                                  [d](const Mixed&) { return d; }),
                          "/");
        }
        default: {
            static const char kOps[] = "+-*&|^";
            static const char* const kWords[] = {"+", "-", "*", "AND", "OR", "XOR"};
            const int op = Pick(6);
            return Binary(kOps[op], a, Integer(depth - 1), kWords[op]);
        }
        }
    }

    // An expression of INT64 operators over INT64 and INTEGER operands.
    MixedTerm Wide(int depth) {
        if (depth <= 0 || Pick(4) == 0) {
            switch (Pick(m_calls < 3 ? 9 : 6)) {
            case 0:
            case 1: {
                const int k = Pick(3);
                return WideLeaf(kMixedWides[k], [k](const Mixed& s) { return s.h[k]; });
            }
            case 2: {
                const auto [index, where] = Index(3);
                const auto at = where;
                if (!m_routineBody && Pick(3) == 0)
                    return WideLeaf("DATA_3[" + index + "]", [at](const Mixed& s) { return s.dh[at(s)]; });
                return WideLeaf("RH[" + index + "]", [at](const Mixed& s) { return s.rh[at(s)]; });
            }
            case 3: {
                // The program's routines test a value argument as an INTEGER
                // expression, where a literal beyond 32 bits is out of range.
                if (m_routine) return IntegerLeaf();
                static const int64_t kWideConstants[] = {4294967296LL, -4294967297LL, 9000000000LL, INT64_MAX,
                                                         2147483648LL, -INT64_MAX,    INT64_MIN};
                const int64_t c = kWideConstants[Pick(7)];
                return {c < 0 ? "(" + std::to_string(c) + ")" : std::to_string(c),
                        false,
                        false,
                        [c](const Mixed&, Kind) {
                            return Num{c, 0};
                        },
                        true,
                        true};
            }
            case 6: {
                ++m_calls;
                const MixedTerm p = Wide(1), q = Wide(1);
                --m_calls;
                return WideLeaf("LH(" + p.text + ", " + q.text + ")", [p, q](const Mixed& s) {
                    return static_cast<int64_t>(static_cast<uint64_t>(p.value(s, Kind::Int64).i) -
                                                static_cast<uint64_t>(q.value(s, Kind::Int64).i));
                });
            }
            case 7: {
                ++m_calls, ++m_routine;
                const MixedTerm p = Wide(1), q = Wide(1);
                --m_calls, --m_routine;
                return WideLeaf("FH(" + p.text + ", " + q.text + ")", [p, q](const Mixed& s) {
                    return static_cast<int64_t>(static_cast<uint64_t>(p.value(s, Kind::Int64).i) -
                                                static_cast<uint64_t>(q.value(s, Kind::Int64).i));
                });
            }
            case 8: {
                // The library's function of eight parameters, three of them on the stack.
                ++m_calls;
                const MixedTerm a = Wide(Pick(2)), b = ForInteger(0), c = Real(Pick(2)), d = Wide(0),
                                e = ForInteger(Pick(2)), f = ForInteger(0), g = Wide(Pick(2)), p = Real(0);
                --m_calls;
                return WideLeaf(
                    "FM(" + a.text + ", " + b.text + ", " + c.text + ", " + d.text + ", " + e.text + ", " +
                        f.text + ", " + g.text + ", " + p.text + ")",
                    [=](const Mixed& s) {
                        const auto w = [&](const MixedTerm& t) { return t.value(s, Kind::Int64).i; };
                        const auto i = [&](const MixedTerm& t) {
                            return static_cast<int32_t>(t.value(s, Kind::Integer).i);
                        };
                        const auto r = [&](const MixedTerm& t) { return t.value(s, Kind::Float).f; };
                        return ManyParameters::Fm(w(a), i(b), r(c), w(d), i(e), i(f), w(g), r(p));
                    });
            }
            default:
                // Beside the INT64s: a built-in over an INTEGER expression
                // that may multiply and divide.
                if (Pick(3) == 0) return BuiltIn(1 + Pick(3), Integer(2));
                return IntegerLeaf();
            }
        }
        const MixedTerm a = Wide(depth - 1);
        if (Pick(5) == 0) return Negated(a);
        static const char kOps[] = "+-&|^";
        static const char* const kWords[] = {"+", "-", "AND", "OR", "XOR"};
        const int op = Pick(5);
        return Binary(kOps[op], a, Wide(depth - 1), kWords[op]);
    }

    // An expression of FLOAT operators over FLOAT and INTEGER operands.
    MixedTerm Real(int depth) {
        if (depth <= 0 || Pick(4) == 0) {
            switch (Pick(m_calls < 3 ? 9 : 6)) {
            case 0:
            case 1: {
                const int k = Pick(3);
                return FloatLeaf(kMixedFloats[k], [k](const Mixed& s) { return s.f[k]; });
            }
            case 2: {
                const auto [index, where] = Index(3);
                const auto at = where;
                return FloatLeaf("RF[" + index + "]", [at](const Mixed& s) { return s.rf[at(s)]; });
            }
            case 3: {
                static const char* const kTexts[] = {"0.5", "2.0", "(-1.25)", "3.0", "100.0"};
                static const double kValues[] = {0.5, 2.0, -1.25, 3.0, 100.0};
                const int c = Pick(5);
                MixedTerm t = FloatLeaf(kTexts[c], [v = kValues[c]](const Mixed&) { return v; });
                t.constant = true;
                return t;
            }
            case 6: {
                ++m_calls;
                const MixedTerm p = Real(1), q = ForInteger(1);
                --m_calls;
                return FloatLeaf("LF(" + p.text + ", " + q.text + ")", [p, q](const Mixed& s) {
                    return Rounded32(p.value(s, Kind::Float).f * 2.0 + double(q.value(s, Kind::Integer).i));
                });
            }
            case 7: {
                ++m_calls, ++m_routine;
                const MixedTerm p = Real(1);
                --m_calls, --m_routine;
                return FloatLeaf("FF(" + p.text + ")", [p](const Mixed& s) {
                    return Rounded32(Rounded32(p.value(s, Kind::Float).f * 0.5) + 1.0);
                });
            }
            case 8: {
                // The library's function of seven parameters, two of them on the stack.
                ++m_calls;
                const MixedTerm x = Real(Pick(2)), a = ForInteger(0), y = Real(0), h = Wide(Pick(2)),
                                z = Real(0), w = Real(Pick(2)), b = ForInteger(0);
                --m_calls;
                return FloatLeaf("FG(" + x.text + ", " + a.text + ", " + y.text + ", " + h.text + ", " +
                                     z.text + ", " + w.text + ", " + b.text + ")",
                                 [=](const Mixed& s) {
                                     const auto i = [&](const MixedTerm& t) {
                                         return static_cast<int32_t>(t.value(s, Kind::Integer).i);
                                     };
                                     const auto r = [&](const MixedTerm& t) {
                                         return t.value(s, Kind::Float).f;
                                     };
                                     return Rounded32(ManyParameters::Fg(
                                         r(x), i(a), r(y), h.value(s, Kind::Int64).i, r(z), r(w), i(b)));
                                 });
            }
            default:
                return IntegerLeaf();
            }
        }
        const MixedTerm a = Real(depth - 1);
        switch (Pick(6)) {
        case 0:
            return Negated(a);
        case 1: {
            // By a constant only: a product of two FLOATs would round twice in the model.
            static const char* const kTexts[] = {"2.0", "0.5", "3.0", "(-1.5)"};
            static const double kValues[] = {2.0, 0.5, 3.0, -1.5};
            const int c = Pick(4);
            return Binary('*', a, FloatLeaf(kTexts[c], [v = kValues[c]](const Mixed&) { return v; }), "*");
        }
        default: {
            const bool plus = Pick(2);
            return Binary(plus ? '+' : '-', a, Real(depth - 1), plus ? "+" : "-");
        }
        }
    }

    Place IntegerPlace() {
        if (Pick(2)) {
            const int k = Pick(4);
            return {kMixedIntegers[k], {}, {}, [k](Mixed& s) -> int32_t& { return s.a[k]; }};
        }
        const auto [index, where] = Index(7);
        const auto at = where;
        return {"R[" + index + "]", {}, {}, [at](Mixed& s) -> int32_t& { return s.r[at(s)]; }};
    }
    Place WidePlace() {
        if (Pick(2)) {
            const int k = Pick(3);
            return {kMixedWides[k], [k](Mixed& s) -> int64_t& { return s.h[k]; }, {}, {}};
        }
        const auto [index, where] = Index(3);
        const auto at = where;
        if (!m_routineBody && Pick(3) == 0)
            return {"DATA_3[" + index + "]", [at](Mixed& s) -> int64_t& { return s.dh[at(s)]; }, {}, {}};
        return {"RH[" + index + "]", [at](Mixed& s) -> int64_t& { return s.rh[at(s)]; }, {}, {}};
    }
    Place FloatPlace() {
        if (Pick(2)) {
            const int k = Pick(3);
            return {kMixedFloats[k], {}, [k](Mixed& s) -> double& { return s.f[k]; }, {}};
        }
        const auto [index, where] = Index(3);
        const auto at = where;
        return {"RF[" + index + "]", {}, [at](Mixed& s) -> double& { return s.rf[at(s)]; }, {}};
    }

    // A statement whose every line fits; the model only of the one kept.
    template <class Make> std::pair<std::string, Effect> Fitting(Make make) {
        for (;;) {
            auto made = make();
            bool fits = true;
            for (size_t at = 0, end; at < made.first.size(); at = end + 1) {
                end = made.first.find('\n', at);
                fits = fits && end - at < kLongestLine;
            }
            if (fits) return made;
        }
    }

    // A compare of two sides of one kind of expression, in the type of both.
    std::pair<std::string, std::function<bool(const Mixed&)>> Compare() {
        const int pick = Pick(4);
        const auto side = [&] { return pick < 2 ? Integer(2) : pick == 2 ? Wide(2) : Real(2); };
        MixedTerm a = side(), b = side();
        // The left side is compiled before the right one widens the type:
        // its literals fold in its own type (an INTEGER sum wraps there).
        const auto foldsNarrower = [](const MixedTerm& l, const MixedTerm& r) {
            return l.folds && KindOf(l, Kind::Integer) != KindOf(Binary('+', l, r, "+"), Kind::Integer);
        };
        while (((a.wideLiteral || b.wideLiteral) && !a.int64 && !b.int64) || foldsNarrower(a, b))
            a = side(), b = side();
        static const char* const kCompares[] = {"=", "<>", "<", ">", "<=", ">="};
        const int c = Pick(6);
        const MixedTerm both = Binary('+', a, b, "+");
        const Kind k = KindOf(both, Kind::Integer);
        return {"(" + a.text + " " + kCompares[c] + " " + b.text + ")", [a, b, c, k](const Mixed& s) {
                    const Num x = a.value(s, k), y = b.value(s, k);
                    const int order = k == Kind::Float ? (x.f < y.f   ? -1
                                                          : x.f > y.f ? 1
                                                                      : 0)
                                                       : (x.i < y.i   ? -1
                                                          : x.i > y.i ? 1
                                                                      : 0);
                    return c == 0   ? order == 0
                           : c == 1 ? order != 0
                           : c == 2 ? order < 0
                           : c == 3 ? order > 0
                           : c == 4 ? order <= 0
                                    : order >= 0;
                }};
    }

    std::pair<std::string, Effect> Statement(int depth) {
        switch (Pick(13)) {
        case 11:
            return Fitting([&] { return ManyCall(); });
        case 12:
            // INC and DEC of an INTEGER or INT64 place, its index may call.
            return Fitting([&]() -> std::pair<std::string, Effect> {
                const bool inc = Pick(2);
                const std::string word = inc ? "INC " : "DEC ";
                if (Pick(2)) {
                    const Place p = IntegerPlace();
                    return {word + p.text + "\n", [p, inc](Mixed& s) {
                                int32_t& v = p.word(s);
                                v = Wrap32(int64_t{v} + (inc ? 1 : -1));
                            }};
                }
                const Place p = WidePlace();
                return {word + p.text + "\n", [p, inc](Mixed& s) {
                            int64_t& v = p.wide(s);
                            v = static_cast<int64_t>(static_cast<uint64_t>(v) + (inc ? 1 : ~uint64_t{0}));
                        }};
            });
        case 0:
        case 1:
            return Fitting([&]() -> std::pair<std::string, Effect> {
                const Place p = IntegerPlace();
                const MixedTerm e = ForInteger(3);
                return {p.text + " = " + e.text + "\n", [p, e](Mixed& s) {
                            const int32_t v = static_cast<int32_t>(e.value(s, Kind::Integer).i);
                            p.word(s) = v;
                        }};
            });
        case 2:
            return Fitting([&]() -> std::pair<std::string, Effect> {
                const int o = m_out++;
                const MixedTerm e = ForInteger(3);
                return {"PAR_" + std::to_string(o) + " = " + e.text + "\n",
                        [o, e](Mixed& s) { s.out[o] = static_cast<int32_t>(e.value(s, Kind::Integer).i); }};
            });
        case 3:
            return Fitting([&]() -> std::pair<std::string, Effect> {
                const Place p = WidePlace();
                const MixedTerm e = Wide(3);
                return {p.text + " = " + e.text + "\n", [p, e](Mixed& s) {
                            const int64_t v = e.value(s, Kind::Int64).i;
                            p.wide(s) = v;
                        }};
            });
        case 4:
            return Fitting([&]() -> std::pair<std::string, Effect> {
                const Place p = FloatPlace();
                const MixedTerm e = Real(3);
                return {p.text + " = " + e.text + "\n", [p, e](Mixed& s) {
                            const double v = e.value(s, Kind::Float).f;
                            p.real(s) = v;
                        }};
            });
        case 5:
            // The library's SUBs by address: each place of its type, the value of any.
            return Fitting([&]() -> std::pair<std::string, Effect> {
                switch (Pick(3)) {
                case 0: {
                    const Place p = IntegerPlace();
                    const MixedTerm e = ForInteger(2);
                    return {"SI(" + p.text + ", " + e.text + ")\n", [p, e](Mixed& s) {
                                const int32_t w = static_cast<int32_t>(e.value(s, Kind::Integer).i);
                                int32_t& v = p.word(s);
                                v = Wrap32(int64_t{v} + w);
                            }};
                }
                case 1: {
                    const Place p = WidePlace();
                    const MixedTerm e = Wide(2);
                    return {"SH(" + p.text + ", " + e.text + ")\n", [p, e](Mixed& s) {
                                const int64_t w = e.value(s, Kind::Int64).i;
                                int64_t& v = p.wide(s);
                                v = static_cast<int64_t>(static_cast<uint64_t>(v) + static_cast<uint64_t>(w));
                            }};
                }
                default: {
                    const Place p = FloatPlace();
                    const MixedTerm e = Real(2);
                    return {"SF(" + p.text + ", " + e.text + ")\n", [p, e](Mixed& s) {
                                const double w = e.value(s, Kind::Float).f;
                                double& v = p.real(s);
                                v = Rounded32(v + w);
                            }};
                }
                }
            });
        case 6:
        case 7:
            // The program's SUBs: their lines compute with the arguments put in.
            return Fitting([&]() -> std::pair<std::string, Effect> {
                ++m_routine;
                const auto made = ProgramSub();
                --m_routine;
                return made;
            });
        default:
            if (depth > 0 && !m_loop && Pick(3) == 0) return Loop(depth);
            return Branch(depth);
        }
    }
    // The library's SUBs of many parameters, each kind beyond five on the
    // stack: values of every type they convert, places and whole arrays of
    // each type (one place may come twice).
    std::pair<std::string, Effect> ManyCall() {
        using M = ManyParameters;
        const auto i = [](const MixedTerm& t, const Mixed& s) {
            return static_cast<int32_t>(t.value(s, Kind::Integer).i);
        };
        const auto w = [](const MixedTerm& t, const Mixed& s) { return t.value(s, Kind::Int64).i; };
        const auto r = [](const MixedTerm& t, const Mixed& s) { return t.value(s, Kind::Float).f; };
        const auto join = [](std::initializer_list<std::string> parts) {
            std::string text;
            for (const std::string& part : parts)
                text += (text.empty() ? "" : ", ") + part;
            return text;
        };
        if (Pick(2)) {
            const MixedTerm a = ForInteger(Pick(2)), h = Wide(Pick(2)), x = Real(Pick(2)), sv = ForInteger(0),
                            g = Wide(0), l = ForInteger(Pick(2)), y = Real(0), k = Wide(Pick(2));
            const Place pi = IntegerPlace(), ph = WidePlace(), pf = FloatPlace();
            return {"SM(" +
                        join({a.text, h.text, x.text, sv.text, g.text, l.text, y.text, k.text, pi.text,
                              ph.text, pf.text}) +
                        ")\n",
                    [=](Mixed& s) {
                        const int32_t va = i(a, s), vs = i(sv, s), vl = i(l, s);
                        const int64_t vh = w(h, s), vg = w(g, s), vk = w(k, s);
                        const double vx = r(x, s), vy = r(y, s);
                        // Every address is taken before the routine writes through any.
                        int32_t& ri = pi.word(s);
                        int64_t& rh = ph.wide(s);
                        double& rf = pf.real(s);
                        ri = M::Ri(ri, va, vs, vl);
                        rh = M::Rh(rh, vh, vg, vk);
                        rf = Rounded32(M::Rf(rf, vx, vy));
                    }};
        }
        const MixedTerm a = ForInteger(Pick(3)), h = Wide(Pick(3));
        const Place pi = IntegerPlace(), pp = WidePlace(), pf = FloatPlace(), ps = IntegerPlace(),
                    pj = IntegerPlace(), pg = WidePlace();
        return {"SR(" +
                    join({a.text, h.text, pi.text, pp.text, pf.text, "R", ps.text, pj.text, "RH", pg.text,
                          "RF"}) +
                    ")\n",
                [=](Mixed& s) {
                    const int32_t va = i(a, s);
                    const int64_t vh = w(h, s);
                    int32_t &vi = pi.word(s), &vs = ps.word(s), &vj = pj.word(s);
                    int64_t &vp = pp.wide(s), &vg = pg.wide(s);
                    double& vf = pf.real(s);
                    vi = M::Rs(vi, va);
                    vp = M::Rg(vp, vh, va);
                    vf = Rounded32(M::Rf(vf, double(va), 0.5));
                    for (uint32_t n = 0; n < 4; ++n)
                        s.r[n] = M::Qa(s.r[n], n, va);
                    vs = M::Rj(vs, va, vh);
                    vj = M::Ri(vj, vs, va, 3);
                    for (uint32_t n = 0; n < 4; ++n)
                        s.rh[n] = M::Qh(s.rh[n], n, vh);
                    vg = M::Rh(vg, vh, va, -1);
                    for (uint32_t n = 0; n < 4; ++n)
                        s.rf[n] = Rounded32(M::Qf(s.rf[n], n, double(va)));
                }};
    }

    // A loop of three passes whose statements may read its counter.
    std::pair<std::string, Effect> Loop(int depth) {
        std::string text = "FOR I = 0 TO 2\n";
        Effect body = [](Mixed&) {};
        ++m_loop;
        for (int n = 1 + Pick(3); n > 0; --n) {
            const auto [t, made] = Statement(depth - 1);
            const Effect e = made;
            text += t;
            body = [body, e](Mixed& s) {
                body(s);
                e(s);
            };
        }
        --m_loop;
        return {text + "NEXT\n", [body](Mixed& s) {
                    for (s.i = 0; s.i <= 2; ++s.i)
                        body(s);
                }};
    }
    // The program's SUBs: their lines compute with the arguments put in.
    std::pair<std::string, Effect> ProgramSub() {
        switch (Pick(5)) {
        case 4: {
            // A whole array, each of its elements in the SUB's loop: the value
            // put in is computed again for each.
            const int which = Pick(3);
            const char* const names[] = {"R", "RH", "RF"};
            const MixedTerm n = which == 0 ? Integer(2) : which == 1 ? Wide(2) : Real(2);
            return {"SARR(" + std::string(names[which]) + ", " + n.text + ")\n", [which, n](Mixed& s) {
                        for (int j = 0; j < 4; ++j) {
                            if (which == 0) {
                                const MixedTerm q = IntLeaf("", [j](const Mixed& m) { return m.r[j]; });
                                s.r[j] =
                                    static_cast<int32_t>(Binary('+', q, n, "+").value(s, Kind::Integer).i);
                            } else if (which == 1) {
                                s.rh[j] =
                                    static_cast<int64_t>(static_cast<uint64_t>(s.rh[j]) +
                                                         static_cast<uint64_t>(n.value(s, Kind::Int64).i));
                            } else {
                                s.rf[j] = Rounded32(s.rf[j] + n.value(s, Kind::Float).f);
                            }
                        }
                    }};
        }
        case 0: {
            const Place p = IntegerPlace();
            const MixedTerm w = Pick(3) ? Integer(2) : Pick(2) ? Wide(2) : Real(2);
            const MixedTerm v = IntLeaf(p.text, [p](const Mixed& s) { return p.Read(s); });
            const MixedTerm sum = Binary('+', v, w, "+");
            const Kind k = KindOf(sum, Kind::Integer);
            return {"SADD(" + p.text + ", " + w.text + ")\n", [p, sum, k](Mixed& s) {
                        const int32_t value = IntegerOf(sum.value(s, k), k);
                        p.word(s) = value;
                    }};
        }
        case 1: {
            const Place p = IntegerPlace();
            const MixedTerm n = Integer(2);
            return {"SLOC(" + p.text + ", " + n.text + ")\n", [p, n](Mixed& s) {
                        const int64_t t1 = n.value(s, Kind::Integer).i;
                        int32_t& v = p.word(s);
                        const int32_t t2 = Wrap32(t1 * 3 - v);
                        v = Wrap32(int64_t{t2} + t1);
                    }};
        }
        case 2: {
            const Place p = WidePlace();
            const MixedTerm w = Wide(2);
            return {"SWIDE(" + p.text + ", " + w.text + ")\n", [p, w](Mixed& s) {
                        const auto u = static_cast<uint64_t>(w.value(s, Kind::Int64).i);
                        int64_t& v = p.wide(s);
                        const uint64_t q = u - static_cast<uint64_t>(v);
                        v = static_cast<int64_t>(q + u + 1);
                    }};
        }
        default: {
            const Place p = FloatPlace();
            const MixedTerm w = Real(2);
            return {"SFL(" + p.text + ", " + w.text + ")\n", [p, w](Mixed& s) {
                        const double x = Rounded32(w.value(s, Kind::Float).f * 2.0);
                        double& v = p.real(s);
                        v = Rounded32(Rounded32(v - x) + 0.5);
                    }};
        }
        }
    }

    std::pair<std::string, Effect> Branch(int depth) {
        std::pair<std::string, std::function<bool(const Mixed&)>> c;
        do {
            c = Compare();
            // Two compares joined: each side's calls are compiled with the
            // other side's jumps around them.
            if (Pick(3) == 0) {
                const auto d = Compare();
                const bool both = Pick(2);
                c = {"(" + c.first + (both ? " & " : " | ") + d.first + ")",
                     [p = c.second, q = d.second, both](const Mixed& s) {
                         return both ? p(s) && q(s) : p(s) || q(s);
                     }};
            }
        } while (c.first.size() + 9 >= kLongestLine);
        const int o = m_out;
        m_out += 2;
        std::string yes = "PAR_" + std::to_string(o) + " = 1\n",
                    no = "PAR_" + std::to_string(o + 1) + " = 1\n";
        Effect a = [o](Mixed&s) { s.out[o] = 1; }, b = [o](Mixed&s) { s.out[o + 1] = 1; };
        if (depth > 0) {
            for (int n = Pick(3); n > 0; --n) {
                const auto [t, made] = Statement(depth - 1);
                const Effect e = made;
                yes += t;
                a = [a, e](Mixed& s) {
                    a(s);
                    e(s);
                };
            }
            for (int n = Pick(3); n > 0; --n) {
                const auto [t, made] = Statement(depth - 1);
                const Effect e = made;
                no += t;
                b = [b, e](Mixed& s) {
                    b(s);
                    e(s);
                };
            }
        }
        return {"IF " + c.first + " THEN\n" + yes + "ELSE\n" + no + "ENDIF\n",
                [o, holds = c.second, a, b](Mixed& s) {
                    // A pass that takes the other branch keeps what an earlier one wrote.
                    s.out.try_emplace(o, 0), s.out.try_emplace(o + 1, 0);
                    if (holds(s))
                        a(s);
                    else
                        b(s);
                }};
    }

    int m_out = kFirstOutput, m_nested = 0, m_calls = 0, m_routine = 0, m_loop = 0;
    bool m_routineBody = false;
    std::mt19937 m_rng;
};

class TigerMixedRuns : public TigerCallRuns {
protected:
    // `inRoutine` 1: the section is the body of a library routine, which the
    // EVENT section calls; the library is built from the section. 2: the
    // same with some of the variables the routine's parameters, their first
    // values the call's arguments. 3: the routine a FUNCTION whose INT64
    // result the EVENT section stores.
    void ExpectMixedSection(uint32_t seed, int inRoutine = 0);
};

void TigerMixedRuns::ExpectMixedSection(uint32_t seed, int inRoutine) {
    const std::string variables = "DIM A,B,D,E,I AS INTEGER\nDIM H,G,K AS INT64\nDIM X,Y,Z AS "
                                  "FLOAT\nDIM R[8] AS INTEGER\nDIM RH[4] AS INT64\n"
                                  "DIM RF[4] AS FLOAT\n";
    std::string declarations =
        variables + "GLOBAL DATA_3[20] AS INT64\n" + std::string(MixedSection::kRoutines);
    const MixedSection section(seed, inRoutine != 0);
    std::string body = section.text;
    if (inRoutine) {
        std::string routine = "LIB_SUB RUN(BYREF OUT[] AS INT64)\n" + variables + section.text;
        if (inRoutine == 3)
            routine = "LIB_FUNCTION RUN(BYREF OUT[] AS INT64) AS INT64\n" + variables + section.text +
                      "RUN = H - G\n";
        if (inRoutine == 2) {
            routine =
                "LIB_SUB RUN(BYVAL A AS INTEGER, BYVAL B AS INTEGER, BYVAL H AS INT64, BYVAL G AS INT64, "
                "BYVAL X AS FLOAT, BYVAL Y AS FLOAT, BYREF R[] AS LONG, BYREF RH[] AS INT64, BYREF OUT[] "
                "AS INT64)\nDIM D,E,I AS INTEGER\nDIM K AS INT64\nDIM Z AS FLOAT\nDIM RF[4] AS FLOAT\n"
                "D = PAR_3\nE = PAR_4\nK = PAR_3\nZ = PAR_5 + 0.75\n";
            for (int k = 0; k < 4; ++k)
                routine += "RF[" + std::to_string(k) + "] = " + std::to_string(k) + ".5\n";
            routine += section.text.substr(section.startSize);
        }
        const std::string library = std::string(MixedSection::kRoutines) + kBodyLibrary + routine +
                                    (inRoutine == 3 ? "LIB_ENDFUNCTION\n" : "LIB_ENDSUB\n");
        const auto build = [&] {
            const std::string bytes = LibraryBytes("L", library);
            ASSERT_FALSE(HasFailure()) << library;
            ASSERT_TRUE(port::WriteFileBytes(dir / "L.LIB", bytes));
            for (int level : {0, 1, 2})
                bodies[level] = RoutineCode(dir, library, level);
        };
        ASSERT_NO_THROW(build()) << "seed " << seed << "\n" << library;
        if (HasFatalFailure()) return;
        declarations = "DIM OH[20] AS INT64\nGLOBAL DATA_3[20] AS INT64\n";
        body = inRoutine == 3 ? "DATA_3[19] = RUN(OH)\n" : "RUN(OH)\n";
        if (inRoutine == 2) {
            declarations += "DIM R[8] AS INTEGER\nDIM RH[4] AS INT64\n";
            body.clear();
            for (int k = 0; k < 8; ++k)
                body += "R[" + std::to_string(k) + "] = " + std::to_string(k + 1) + "\n";
            for (int k = 0; k < 4; ++k)
                body += "RH[" + std::to_string(k) + "] = " + std::to_string((k + 1) * 4294967297LL) + "\n";
            body +=
                "RUN(PAR_1, PAR_2, PAR_5 + 8589934592, PAR_2 - 4294967296, PAR_4 * 0.5, 1.25, R, RH, OH)\n";
        }
        for (int k = MixedSection::kFirstWideFinal; k < 19; ++k)
            body += "DATA_3[" + std::to_string(k) + "] = OH[" + std::to_string(k) + "]\n";
    }
    Mixed want;
    for (int n = 1; n <= 5; ++n)
        want.in[n] = section.inputs[n];
    section.effect(want);
    if (inRoutine == 3)
        want.wide[19] =
            static_cast<int64_t>(static_cast<uint64_t>(want.h[0]) - static_cast<uint64_t>(want.h[1]));
    for (int run = 0; run < 6; ++run) {
        const int level = run % 3, high = run < 3;
        TigerTextMachine m;
        const std::vector<std::string> code = Event(declarations, body, level, high, m);
        ASSERT_FALSE(code.empty()) << section.text;
        ASSERT_EQ(messages.ErrorCount(), 0)
            << "seed " << seed << "\n"
            << section.text << [&] {
                   std::string t;
                   for (const auto& x : messages.Messages())
                       t += std::to_string(x.errorNumber) + " " + x.text + " [" + x.lineText + "]\n";
                   return t;
               }();
        m.Reset();
        // The INT64 DATA structure's base, far from the machine's own blocks.
        constexpr uint32_t kDataBase = 0x7F000000;
        m.memory[0x10022C + 3] = kDataBase;
        // The two stacks apart, for the routines that run their own code.
        m.Register('K', 30) = 0x50000000, m.Register('J', 30) = 0x60000000;
        for (int n = 1; n <= 5; ++n)
            m.Word("@IGN@2@PAR_" + std::to_string(n)) = static_cast<uint32_t>(section.inputs[n]);
        try {
            m.Run(400000, "MAINTENDE");
        } catch (const std::exception& e) {
            FAIL() << e.what() << "\nseed " << seed << "\n" << section.text << Listing(code);
        }
        for (const auto& [n, value] : want.out)
            ASSERT_EQ(static_cast<int32_t>(m.Word("@IGN@2@PAR_" + std::to_string(n))), value)
                << "PAR_" << n << " at OPT_LEVEL " << level << (high ? " high" : " low") << ", seed " << seed
                << ", PAR_1.." << section.inputs[1] << " " << section.inputs[2] << " " << section.inputs[3]
                << " " << section.inputs[4] << " " << section.inputs[5] << "\n"
                << section.text << Listing(code);
        for (const auto& [k, value] : want.wide) {
            const auto at = kDataBase + 2 * static_cast<uint32_t>(k);
            const auto got = static_cast<int64_t>(uint64_t{m.memory[at + 1]} << 32 | m.memory[at]);
            ASSERT_EQ(got, value) << "DATA_3[" << k << "] at OPT_LEVEL " << level << (high ? " high" : " low")
                                  << ", seed " << seed << "\n"
                                  << section.text << Listing(code);
        }
    }
}

// An argument that needs registers while both compute files are full: the
// line's values in the parameter's file wait in memory meanwhile.
TEST_F(TigerMixedRuns, AnArgumentWithBothFilesFullParksTheLinesValues) {
    const std::string declarations = "DIM X,Y,Z AS FLOAT\nDIM RF[4] AS FLOAT\n"
                                     "FUNCTION FI(PA, QA) AS INTEGER\nFI = PA - QA * 2\nENDFUNCTION\n"
                                     "FUNCTION FF(PA AS FLOAT) AS FLOAT\nFF = PA * 0.5 + 1.0\nENDFUNCTION\n";
    const std::string values = "RF[3] = 40.0\nY = PAR_1\nZ = PAR_2\nX = 1.5\n";
    // FF(6) = 4, FI(2, 1) - 1.5 = -1.5 cut to -1, LI(4, -1) = 7: -RF[3] + 2.
    const std::string line =
        "Z = (((-RF[(SHIFT_RIGHT(LI(FF(Z), (FI(Y, 1) - X)), 0)) AND 3]) - (-Y)))\nPAR_11 = Z\n";
    for (const std::string& body :
         {values + "PAR_12 = 0\n" + line, "DO\n" + values + "UNTIL (PAR_5 = 0)\n" + line})
        Expect(declarations, body, {2, 6}, 11, -38);
}

// Calls three deep whose inner argument runs out of registers on the first
// attempts and fails with the line's values parked: the line's holders give
// back their registers as the error unwinds, and the line still builds on
// the next try (it ended the compiler).
TEST_F(TigerMixedRuns, CallsWhoseFirstAttemptIsUndoneBuild) {
    const std::string declarations = "DIM B,D AS INTEGER\nDIM H,K AS INT64\nDIM X,Z AS FLOAT\nDIM RH[4] AS "
                                     "INT64\nDIM RF[4] AS FLOAT\n"
                                     "FUNCTION FI(PA, QA) AS INTEGER\nFI = PA - QA * 2\nENDFUNCTION\n"
                                     "FUNCTION FF(PA AS FLOAT) AS FLOAT\nFF = PA * 0.5 + 1.0\nENDFUNCTION\n";
    // FI(0, 0) = 0, NOT(LI(0, 0)) AND 3 = 3, FG(0.5, 0, 0, 0, -1.25, -8, RF[3]) = 0.5 + 1.25 - 4 = -2.25,
    // LF(2.25, 5) = 9.5, times 2.0.
    Expect(declarations,
           "RF[3] = 0\nX = (LF((-FG(0.5, FI(B, B), Z, K, (-1.25), (-8), RF[(NOT(LI((H - RH[((1 * PAR_2)) AND "
           "3]), D))) AND 3])), ABSI(PAR_3)) * 2.0)\nPAR_11 = X\n",
           {0, 1, -5}, 11, 19);
}

// The same calls with a piece of a type not permitted in the argument that
// waits for the line's values to be parked: the parked values are held again
// before the error passes on, so the line's other holders give back their
// own registers and the error keeps its number.
TEST_F(TigerMixedRuns, AnErrorWhileTheLinesValuesAreParkedKeepsItsNumber) {
    const std::string declarations = "DIM B,D AS INTEGER\nDIM H,K AS INT64\nDIM X,Z AS FLOAT\nDIM RH[4] AS "
                                     "INT64\nDIM RF[4] AS FLOAT\n"
                                     "FUNCTION FI(PA, QA) AS INTEGER\nFI = PA - QA * 2\nENDFUNCTION\n";
    const auto line = [](const std::string& index, const std::string& second) {
        return "X = (LF((-FG(0.5, FI(B, B), Z, K, (-1.25), (-8), RF[(NOT(LI((H - RH[((1 * PAR_2)) AND " +
               index + "]), " + second + "))) AND 3])), ABSI(PAR_3)) * 2.0)";
    };
    // An INT64 with a FLOAT call result, a FLOAT with an INT64 one, in the
    // element's index and in the call's other argument.
    for (const std::string& body :
         {line("(H + LF(Z, 1))", "D"), line("LH(H, 1) + Z", "D"), line("3", "LH(H, 1) + Z")})
        for (int high : {1, 0}) {
            SCOPED_TRACE(body + (high ? " high" : " low"));
            EXPECT_EQ(Build("IMPORT L.LIB\n" + declarations + "INIT:\nEVENT:\n" + body + "\n", 1, 0, high),
                      0);
            ASSERT_EQ(messages.ErrorCount(), 1);
            EXPECT_EQ(messages.Messages()[0].errorNumber, 54);
            TigerTarget().reset();
        }
}

TEST_F(TigerMixedRuns, RandomMixedSectionsComputeWhatTheSourceSays) {
    for (uint32_t seed = 1; seed <= uint32_t(tarvo_test::TestRounds(20)); ++seed) {
        ExpectMixedSection(seed);
        if (HasFatalFailure()) return;
    }
}

// The same sections with the library's routines running their own code:
// they reach their parameters in the registers and on stack 2, their BYREF
// places and whole arrays, and keep the caller's registers.
class TigerRoutineCodeRuns : public TigerMixedRuns {
protected:
    void SetUp() override {
        TigerFront::SetUp();
        context.libraryDirectory = dir.string() + "/";
        UseRoutines(kBodyLibrary);
    }
    // The library the process imports, and its routines' code at each level.
    void UseRoutines(const std::string& routines) {
        ASSERT_TRUE(port::WriteFileBytes(dir / "L.LIB", LibraryBytes("L", routines)));
        for (int level : {0, 1, 2})
            bodies[level] = RoutineCode(dir, routines, level);
    }
};

TEST_F(TigerRoutineCodeRuns, RandomMixedSectionsComputeWhatTheSourceSays) {
    for (uint32_t seed = 1; seed <= uint32_t(tarvo_test::TestRounds(20)); ++seed) {
        ExpectMixedSection(seed);
        if (HasFatalFailure()) return;
    }
}

// The sections as the body of a library routine: its local variables and
// arrays on stack 2, its calls of the library's routines and the program's
// SUBs and FUNCTIONs in its lines.
TEST_F(TigerRoutineCodeRuns, RandomRoutineBodiesComputeWhatTheSourceSays) {
    for (uint32_t seed = 1; seed <= uint32_t(tarvo_test::TestRounds(10)); ++seed) {
        ExpectMixedSection(seed, 1);
        if (HasFatalFailure()) return;
    }
}

// A routine passes its own BYVAL parameters, which its registers hold, on to
// the library's routines: by address through a temporary (an INT64 one was
// "Generic!"), and by value into parameter registers where the routine
// called takes another type in the same pair (a FLOAT there overwrote the
// INT64 parameter a later argument read, an INT64 there the FLOAT one); the
// parameter's pair that also holds another variable's value keeps both over
// a call that takes it (it was "Generic!").
TEST_F(TigerRoutineCodeRuns, RoutinesPassTheirParametersOn) {
    using M = ManyParameters;
    const std::string routines =
        kBodyLibrary +
        "LIB_SUB PW(BYVAL A AS INTEGER, BYVAL B AS INTEGER, BYVAL H AS INT64, BYVAL G AS INT64, BYVAL X AS "
        "FLOAT)\n"
        "  SH(G, H)\n  PAR_11 = G\n  PAR_12 = G - H\n"
        "  PAR_13 = FM(1, 2, 3.0, G, 5, 6, 7, 8.0)\n"
        "  PAR_14 = FM(1, 2, 3.0, 4, 5, 6, G, 8.0)\n"
        "  PAR_15 = FM(1, 2, X, 4, 5, 6, 7, 8.0)\n"
        "LIB_ENDSUB\n"
        "LIB_SUB PK(BYVAL H AS INT64)\n  DIM K AS INT64\n  K = H\n  PAR_16 = LF(1.5, 1)\n  PAR_17 = K\n"
        "LIB_ENDSUB\n";
    UseRoutines(routines);
    if (HasFatalFailure()) return;
    // G = 2^32 + PAR_1, H = 3 * 2^32 + 5, X = 10.5: G + H, then G's own value again.
    const int64_t g = 4294967296LL + 9 + 12884901893LL;
    const std::pair<int, int32_t> outputs[] = {
        {11, M::Word(g)},
        {12, 9},
        {13, M::Word(M::Fm(1, 2, 3.0, g, 5, 6, 7, 8.0))},
        {14, M::Word(M::Fm(1, 2, 3.0, 4, 5, 6, g, 8.0))},
        {15, M::Word(M::Fm(1, 2, 10.5, 4, 5, 6, 7, 8.0))},
        {16, 4},
        {17, 9},
    };
    for (const auto& [out, want] : outputs)
        Expect("", "PW(PAR_1, PAR_2, 12884901893, 4294967296 + PAR_1, 10.5)\nPK(4294967296 + PAR_1)\n",
               {9, 7}, out, want);
}

// The routine a FUNCTION, its INT64 result computed after the section.
TEST_F(TigerRoutineCodeRuns, RandomFunctionBodiesComputeWhatTheSourceSays) {
    for (uint32_t seed = 1; seed <= uint32_t(tarvo_test::TestRounds(10)); ++seed) {
        ExpectMixedSection(seed, 3);
        if (HasFatalFailure()) return;
    }
}

// A FLOAT comparison whose operand is a routine's parameter: the file that
// holds it has too few pairs left beside the parameters for both sides,
// which the other file then computes (it was "Generic!").
TEST_F(TigerRoutineCodeRuns, AComparisonWithoutRoomInItsFileTakesTheOther) {
    const std::string routines = kBodyLibrary +
                                 "LIB_SUB PC(BYVAL H AS INT64, BYVAL G AS INT64, BYVAL X AS FLOAT)\n"
                                 "  IF (((X * (-1.5)) * (-1.5)) >= ((-X) - 2.0)) THEN\n    PAR_11 = 1\n  "
                                 "ELSE\n    PAR_11 = 2\n  ENDIF\n"
                                 "  PAR_12 = G - H\n"
                                 "LIB_ENDSUB\n";
    UseRoutines(routines);
    if (HasFatalFailure()) return;
    // 23.625 >= -12.5; -22.5 < 8.
    Expect("", "PC(4294967296, 4294967296 + PAR_1, PAR_2 + 0.5)\n", {9, 10}, 11, 1);
    Expect("", "PC(4294967296, 4294967296 + PAR_1, PAR_2 + 0.5)\n", {9, -11}, 11, 2);
    Expect("", "PC(4294967296, 4294967296 + PAR_1, PAR_2 + 0.5)\n", {9, -11}, 12, 9);
}

// The routine's variables partly its BYVAL parameters of each type and its
// BYREF arrays, which its lines read and write.
TEST_F(TigerRoutineCodeRuns, RandomRoutineBodiesOverParametersComputeWhatTheSourceSays) {
    for (uint32_t seed = 1; seed <= uint32_t(tarvo_test::TestRounds(10)); ++seed) {
        ExpectMixedSection(seed, 2);
        if (HasFatalFailure()) return;
    }
}

} // namespace
