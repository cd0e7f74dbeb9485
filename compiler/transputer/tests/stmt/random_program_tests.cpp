// Random processes, each run against what its source means: the generator
// keeps the value of every piece of source it writes, so that each variable
// the run leaves is checked against an evaluation of the program. Array and
// DATA elements stand at every operand position (built-in arguments, nested
// groups, conditions, indices of indices, FOR ends and steps, element
// stores, shift counts, converter channels, divisors), with LONG chains of
// sums, products and quotients, their comparisons and shifts on the T2,
// deep FLOAT expressions with division, ABSF and SQRT and FLOAT comparisons
// on the T5 and T8, two comparisons joined by AND or OR, the statements that
// join a value to a board register's word, sections that run for several
// events, low priority and priority switches. FOR loops count up or down by
// constant steps or by steps whose sign is known at run time, from starts
// that may lie past their ends, which stand in groups of one term; NOT, the
// T4's INTEGER ABS, the T2's LONG ABS, ABS as ABSF, the words' limits and
// FLOAT values cut to INTEGERs stand among the terms; constants are stored
// on some paths only, statements stand in calculation regions, and FUNCTION
// and SUB calls take expressions and elements as arguments: a FLOAT
// FUNCTION, a SUB with a local array filled by its own loop, SUBs whose
// parameter begins a statement's list, parameters as an element's index, a
// FOR loop's end and a built-in's arguments, a SUB's sum into a FLOAT. IF
// and UNTIL take conditions of two or three comparisons in every grouping
// the language allows. Two-dimensional local arrays and DATA structures
// (INTEGER and FLOAT) are read and stored at computed indices; XOR, a minus
// before an operand and powers by the run-time routines (INTEGER and FLOAT)
// stand among the terms; a quarter of the processes are built in debug mode,
// with their range checks and guarded divisions; a FIFO is written and read
// (in LONG chains on the T2), once a statement. No run may read a value the
// evaluation stack lost (a run-time routine leaves only its result), and
// every level leaves the board's words alike.
#include "test_relations.h"
#include "test_rounds.h"
#include "transputer/tests/stmt/build_fixture.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <utility>

using namespace transputer_test;

namespace {

// What the variables hold as the source says: integers at the chip's word
// width (LONG at 32 bits), FLOAT as IEEE single.
struct Model {
    int bits = 32;
    std::map<std::string, int32_t> ints;
    std::map<std::string, float> floats;

    // The run-time routine's power: the base multiplied in the word.
    int32_t PowerOf(int32_t base, int32_t exponent) const {
        int64_t r = 1;
        for (int32_t k = 0; k < exponent; ++k)
            r = Wrap(r * base);
        return static_cast<int32_t>(r);
    }
    int32_t Wrap(int64_t v, int width = 0) const {
        const int w = width ? width : bits;
        const uint32_t mask = w == 32 ? 0xFFFFFFFFu : (1u << w) - 1;
        uint32_t u = static_cast<uint32_t>(static_cast<uint64_t>(v)) & mask;
        if (w < 32 && (u & (1u << (w - 1)))) u |= ~mask;
        return static_cast<int32_t>(u);
    }
};

// The run-time routine's FLOAT power, as the run stub computes it.
float FloatPower(float base, float exponent) {
    return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}

using IntValue = std::function<int32_t(const Model&)>;
using FloatValue = std::function<float(const Model&)>;
using Effect = std::function<void(Model&)>;

struct IntTerm {
    std::string text;
    IntValue value;
};
struct FloatTerm {
    std::string text;
    FloatValue value;
};
// A statement's text and what it does.
struct Piece {
    std::string text;
    Effect effect;
};

// A random process for one chip: INTEGER, LONG (T2) and FLOAT (T5/T8).
class ProgramMaker {
public:
    ProgramMaker(int code, unsigned seed) : code_(code), random_(seed) {}

    bool T2() const { return code_ == 200; }
    bool Fpu() const { return code_ == 450 || code_ == 800; }
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // The declarations (kept for the run's readback).
    std::string Declarations() const {
        std::string t =
            "DIM A, B, C, R, I, N, Q, X, K AS INTEGER\nDIM AR[9] AS INTEGER\nDIM SR[9], SS[9] AS SHORT\n";
        t += "DIM LA AS LONG\nDIM LR[9] AS LONG\nDIM M[4][5] AS INTEGER\n";
        t += T2() ? "GLOBAL DATA_7[9] AS LONG AS FIFO\n" : "GLOBAL DATA_7[9] AS INTEGER AS FIFO\n";
        // Two-dimensional DATA structures do not exist on the T2.
        if (!T2()) t += "GLOBAL DATA_5[4][5] AS INTEGER\n";
        t += T2() ? "GLOBAL DATA_1[9] AS SHORT\nGLOBAL DATA_3[9] AS LONG\n"
                  : "GLOBAL DATA_1[9] AS SHORT\nGLOBAL DATA_2[9] AS INTEGER\n";
        if (Fpu())
            t += "DIM F AS FLOAT\nDIM FR[9] AS FLOAT\nGLOBAL DATA_4[9] AS FLOAT\n"
                 "FUNCTION HALFF(V) AS FLOAT\nHALFF = V / 2.0\nENDFUNCTION\n"
                 "GLOBAL DATA_6[4][5] AS FLOAT\n";
        // Routines: each call is the body with the arguments' text put in.
        t += "FUNCTION TWICEF(V) AS INTEGER\nTWICEF = V + V + 1\nENDFUNCTION\n"
             "FUNCTION LARGERF(P, W) AS INTEGER\nIF (P > W) THEN\nLARGERF = P\nELSE\nLARGERF = W\nENDIF\n"
             "ENDFUNCTION\nSUB ADDTO(BYREF T, V)\nT = T + V\nENDSUB\n"
             // Its locals are the process's: each call declares them again.
             "SUB FILLADD(BYREF T, V)\nDIM LOC[4] AS INTEGER\nDIM J AS INTEGER\nFOR J = 1 TO 3\n"
             "LOC[J] = V + J\nNEXT J\nT = T + LOC[1] + LOC[3] - LOC[2]\nENDSUB\n"
             // Statements whose first argument is a parameter.
             "SUB PUTDAC(C, V)\nDAC C, V\nENDSUB\nSUB PUTPOKE(C, V)\nPOKE C, V\nENDSUB\n"
             // A parameter that begins a condition's last part.
             "SUB COUNTIN(V, W)\nIF ((W < 9) AND V > W) THEN\nR = R + 1\nENDIF\nENDSUB\n"
             // Parameters as an index, a FOR loop's end and a built-in's arguments.
             "SUB PUTAT(P, V)\nAR[P] = V\nENDSUB\n"
             "SUB ADDUPTO(BYREF T, V)\nDIM J2 AS INTEGER\nFOR J2 = 1 TO V\nT = T + J2\nNEXT J2\nENDSUB\n"
             "FUNCTION PICKF(P, Q) AS INTEGER\nPICKF = M[P][Q] + SHIFT_LEFT(Q, P)\nENDFUNCTION\n";
        return t;
    }
    // The values the statements start from, set in INIT.
    Piece Start() {
        std::string t;
        std::map<std::string, int32_t> ints;
        std::map<std::string, float> floats;
        const auto set = [&](const std::string& name, int32_t v) {
            t += name + " = " + std::to_string(v) + "\n";
            ints[name] = v;
        };
        set("A", Pick(1, 5));
        set("B", Pick(1, 7));
        set("C", 3);
        set("R", 0);
        set("N", 0);
        set("X", 0);
        set("K", 0);
        for (int k = 1; k <= 8; ++k) {
            const std::string i = "[" + std::to_string(k) + "]";
            const int v = Pick(-20, 20);
            set("AR" + i, v);
            set("SR" + i, k);
            set("SS" + i, v);
            set("LR" + i, v);
            set("DATA_1" + i, k);
            set("PAR" + i, v);
            set(T2() ? "DATA_3" + i : "DATA_2" + i, v);
            if (Fpu()) {
                t += "FR" + i + " = " + std::to_string(v) + ".5\nDATA_4" + i + " = " + std::to_string(k) +
                     ".25\nFPAR" + i + " = 1.5\n";
                floats["FR" + i] = static_cast<float>(v) + (v < 0 ? -0.5f : 0.5f);
                floats["DATA_4" + i] = static_cast<float>(k) + 0.25f;
                floats["FPAR" + i] = 1.5f;
            }
        }
        for (int row = 1; row <= 4; ++row)
            for (int column = 1; column <= 5; ++column) {
                const std::string at = "[" + std::to_string(row) + "][" + std::to_string(column) + "]";
                set("M" + at, Pick(-20, 20));
                if (!T2()) set("DATA_5" + at, Pick(-20, 20));
                if (Fpu()) {
                    const int v = Pick(-20, 20);
                    t += "DATA_6" + at + " = " + std::to_string(v) + ".75\n";
                    floats["DATA_6" + at] = static_cast<float>(v) + (v < 0 ? -0.75f : 0.75f);
                }
            }
        return {t, [ints, floats](Model& m) {
                    for (const auto& [name, v] : ints)
                        m.ints[name] = v;
                    for (const auto& [name, v] : floats)
                        m.floats[name] = v;
                }};
    }
    // A statement of at most one line of text, or a block.
    Piece Next() {
        Piece p = Statement();
        while (p.text.size() > 220)
            p = Statement();
        // Some in calculation regions: constants carried there must keep
        // the meaning, across the statement's labels and jumps.
        switch (Pick(0, 7)) {
        case 0:
            p.text = "OPT_CALC_ON\n" + p.text + "OPT_CALC_OFF\n";
            break;
        case 1:
            p.text = "PRECALC\n" + p.text;
            break;
        default:
            break;
        }
        return p;
    }

private:
    // An index from 1 to 8, often computed; a DATA index holds no element.
    IntTerm Index(int depth, bool plain = false) {
        if (depth <= 0 || Pick(0, 3) == 0) {
            const int k = Pick(1, 8);
            return {std::to_string(k), [k](const Model&) { return k; }};
        }
        if (Pick(0, 5) == 0) { // a name alone, from 1 to 7
            const std::string name(1, "ABC"[Pick(0, 2)]);
            return {name, [name](const Model& m) { return m.ints.at(name); }};
        }
        if (Pick(0, 2) == 0) { // a name and a constant, the sum from 2 to 8
            const int v = Pick(0, 2), k = Pick(1, v == 0 ? 3 : v == 1 ? 1 : 5);
            const std::string name(1, "ABC"[v]);
            return {name + " + " + std::to_string(k),
                    [name, k](const Model& m) { return m.ints.at(name) + k; }};
        }
        if (plain) {
            const std::string v(1, "ABC"[Pick(0, 2)]);
            const int f = Pick(1, 9);
            return {"((" + v + " * " + std::to_string(f) + ") AND 7) + 1",
                    [v, f](const Model& m) { return (m.Wrap(int64_t(m.ints.at(v)) * f) & 7) + 1; }};
        }
        const IntTerm x = Integer(depth - 1);
        return {"((" + x.text + ") AND 7) + 1", [x](const Model& m) { return (x.value(m) & 7) + 1; }};
    }
    // A row or column from 1 to 4 of a two-dimensional array.
    IntTerm Quarter(int depth, bool plain) {
        if (Pick(0, 1)) {
            const int k = Pick(1, 4);
            return {std::to_string(k), [k](const Model&) { return k; }};
        }
        const IntTerm i = Index(depth, plain);
        return {"((" + i.text + ") AND 3) + 1", [i](const Model& m) { return (i.value(m) & 3) + 1; }};
    }
    // The name of an element of a two-dimensional array at two computed
    // indices; a DATA structure's indices hold no element.
    std::pair<std::string, std::function<std::string(const Model&)>> Element2(const std::string& name,
                                                                              int depth) {
        const bool plain = name.starts_with("DATA");
        const IntTerm i = Quarter(depth, plain), j = Quarter(depth, plain);
        return {name + "[" + i.text + "][" + j.text + "]", [name, i, j](const Model& m) {
                    return name + "[" + std::to_string(i.value(m)) + "][" + std::to_string(j.value(m)) + "]";
                }};
    }
    // An element of an array or DATA structure read as an INTEGER.
    IntTerm Element(int depth) {
        if (Pick(0, 7) == 0) {
            const auto [text, key] = Element2(T2() || Pick(0, 1) ? "M" : "DATA_5", depth);
            return {text, [key = key](const Model& m) { return m.ints.at(key(m)); }};
        }
        static const char* kWords[] = {"AR", "SR", "DATA_1", "PAR", "LR", "SS"};
        std::string name = kWords[Pick(0, 5)];
        if ((name == "PAR" || name == "LR") && T2()) name = "DATA_1"; // the T2's PAR and LONG are 32 bits
        if (Pick(0, 2) == 0 && !T2()) name = "DATA_2";
        const IntTerm i = Index(depth, name.starts_with("DATA"));
        return {name + "[" + i.text + "]", [name, i](const Model& m) {
                    return m.ints.at(name + "[" + std::to_string(i.value(m)) + "]");
                }};
    }
    // An element of SR or DATA_1, which hold their index, under a computed
    // index: 9 minus it is a count from 1 to 8.
    IntTerm Count(int depth) {
        const bool data = Pick(0, 1);
        const IntTerm i = Index(std::max(depth, 1), data);
        const std::string name = data ? "DATA_1" : "SR";
        return {"(9) - (" + name + "[" + i.text + "])", [i](const Model& m) { return 9 - i.value(m); }};
    }
    IntTerm Operand(int depth) {
        switch (Pick(0, 12)) {
        case 12: { // a power by the run-time routine, binding before products
            const IntTerm x = Operand(depth - 1);
            IntTerm n = {"", {}};
            if (Pick(0, 1)) {
                const int k = Pick(0, 3);
                n = {std::to_string(k), [k](const Model&) { return k; }};
            } else {
                const IntTerm y = Integer(depth - 1);
                n = {"((" + y.text + ") AND 3)", [y](const Model& m) { return y.value(m) & 3; }};
            }
            return {x.text + " ^ " + n.text,
                    [x, n](const Model& m) { return m.PowerOf(x.value(m), n.value(m)); }};
        }
        case 11: { // a FUNCTION of one or two arguments
            const bool free = std::exchange(fifoFree_, false);
            const struct Restore {
                bool& to;
                bool value;
                ~Restore() { to = to || value; }
            } restore{fifoFree_, free && !fifoRead_};
            if (Pick(0, 3) == 0) { // its parameters index an element and count a shift
                const IntTerm p = Quarter(depth - 1, false), q = Quarter(depth - 1, false);
                return {"PICKF(" + p.text + ", " + q.text + ")", [p, q](const Model& m) {
                            const int32_t i = p.value(m), j = q.value(m);
                            return m.Wrap(int64_t(m.ints.at("M[" + std::to_string(i) + "][" +
                                                            std::to_string(j) + "]")) +
                                          (int64_t(j) << i));
                        }};
            }
            const IntTerm x = Integer(depth - 1);
            if (Pick(0, 1))
                return {"TWICEF(" + x.text + ")",
                        [x](const Model& m) { return m.Wrap(2 * int64_t(x.value(m)) + 1); }};
            const IntTerm y = Integer(depth - 1);
            return {"LARGERF(" + x.text + ", " + y.text + ")",
                    [x, y](const Model& m) { return std::max(x.value(m), y.value(m)); }};
        }
        case 0: {
            if (Pick(0, 5) == 0) { // the word's limits: sums of them wrap
                const int32_t k = T2() ? 32767 : Pick(0, 1) ? 2147483647 : 65535;
                return {std::to_string(k), [k](const Model&) { return k; }};
            }
            const int k = Pick(0, 9);
            return {std::to_string(k), [k](const Model&) { return k; }};
        }
        case 8: { // ABS is an INTEGER function on the T4 only; the least value stays
            const IntTerm x = Integer(depth - 1);
            if (code_ == 400 && Pick(0, 1))
                return {"ABS(" + x.text + ")", [x](const Model& m) {
                            const int32_t v = x.value(m);
                            return v < 0 ? m.Wrap(-int64_t(v)) : v;
                        }};
            return {"NOT(" + x.text + ")", [x](const Model& m) { return m.Wrap(~int64_t(x.value(m))); }};
        }
        case 1: {
            // The T2's FIFO of LONGs would make the chain LONG.
            if (fifoFree_ && !T2() && Pick(0, 2) == 0) return FifoRead();
            const std::string v(1, "ABCX"[Pick(0, 3)]);
            return {v, [v](const Model& m) { return m.ints.at(v); }};
        }
        case 2: {
            const IntTerm x = Integer(depth - 1);
            return {"(" + x.text + ")", x.value};
        }
        case 3: {
            const bool left = Pick(0, 1);
            const IntTerm x = Integer(depth - 1), n = Integer(depth - 1);
            return {std::string(left ? "SHIFT_LEFT(" : "SHIFT_RIGHT(") + x.text + ", (" + n.text + ") AND 3)",
                    [left, x, n](const Model& m) {
                        const uint32_t mask = m.bits == 32 ? 0xFFFFFFFFu : (1u << m.bits) - 1;
                        const uint32_t v = static_cast<uint32_t>(x.value(m)) & mask;
                        const int s = n.value(m) & 3;
                        return m.Wrap(left ? int64_t(v) << s : int64_t(v >> s));
                    }};
        }
        case 4: {
            const int kind = Pick(0, 2);
            const IntTerm x = Integer(depth - 1), y = Integer(depth - 1);
            static const char* kWords[] = {") AND (", ") OR (", ") XOR ("};
            return {"((" + x.text + kWords[kind] + y.text + "))", [kind, x, y](const Model& m) {
                        return kind == 0   ? x.value(m) & y.value(m)
                               : kind == 1 ? x.value(m) | y.value(m)
                                           : x.value(m) ^ y.value(m);
                    }};
        }
        case 5: { // a count that holds an element above the value shifted
            const bool left = Pick(0, 1);
            const IntTerm x = Pick(0, 1) ? Element(depth - 1) : Integer(depth - 1), n = Count(depth - 1);
            return {std::string(left ? "SHIFT_LEFT(" : "SHIFT_RIGHT(") + x.text + ", " + n.text + ")",
                    [left, x, n](const Model& m) {
                        const uint32_t mask = m.bits == 32 ? 0xFFFFFFFFu : (1u << m.bits) - 1;
                        const uint32_t v = static_cast<uint32_t>(x.value(m)) & mask;
                        const int s = n.value(m);
                        return m.Wrap(left ? int64_t(v) << s : int64_t(v >> s));
                    }};
        }
        case 7: { // converter n's X register holds 7n + 1 (set before the run; no DAC writes it)
            if (T2()) return Element(depth);
            const IntTerm x = Integer(depth - 1);
            return {"READADCX(((" + x.text + ") AND 3) + 1)",
                    [x](const Model& m) { return 7 * ((x.value(m) & 3) + 1) + 1; }};
        }
        case 6: {
            const IntTerm x = Element(depth);
            return {"(" + x.text + ")", x.value};
        }
        default:
            return Element(depth - 1);
        }
    }
    // A chain of operands joined by "+", "-", "*" and "/", "*" and "/"
    // binding first; a quotient is cut toward zero.
    IntTerm Integer(int depth) {
        if (depth <= 0) {
            if (Pick(0, 1)) return Element(0);
            const int k = Pick(0, 9);
            return {std::to_string(k), [k](const Model&) { return k; }};
        }
        // A minus before an operand, first or behind "+", "-" and "*", is
        // a product by -1 (a constant's own sign).
        const auto negated = [this](const IntTerm& x, int odds) {
            // A constant takes the sign itself, before a power of it.
            if (Pick(0, odds) != 0 || (IsDigit(x.text[0]) && x.text.find('^') != std::string::npos)) return x;
            return IntTerm{"-" + x.text, [x](const Model& m) { return m.Wrap(-int64_t(x.value(m))); }};
        };
        std::vector<IntTerm> terms = {negated(Operand(depth), 5)};
        std::vector<char> ops;
        for (int k = Pick(0, 2); k > 0; --k) {
            ops.push_back("+-*/"[Pick(0, 3)]);
            if (ops.back() == '/') { // a divisor from 1 to 4
                const IntTerm y = Operand(depth);
                terms.push_back(
                    {"(((" + y.text + ") AND 3) + 1)", [y](const Model& m) { return (y.value(m) & 3) + 1; }});
            } else {
                terms.push_back(negated(Operand(depth), 7));
            }
        }
        std::string text = terms[0].text;
        for (size_t i = 0; i < ops.size(); ++i)
            text += std::string(" ") + ops[i] + " " + terms[i + 1].text;
        return {text, [terms, ops](const Model& m) {
                    // The products first, then the sums from the left.
                    std::vector<int64_t> sums = {terms[0].value(m)};
                    std::vector<char> signs = {'+'};
                    for (size_t i = 0; i < ops.size(); ++i) {
                        const int64_t v = terms[i + 1].value(m);
                        if (ops[i] == '*')
                            sums.back() = m.Wrap(sums.back() * v);
                        else if (ops[i] == '/')
                            sums.back() = sums.back() / v;
                        else {
                            sums.push_back(v);
                            signs.push_back(ops[i]);
                        }
                    }
                    int64_t r = 0;
                    for (size_t i = 0; i < sums.size(); ++i)
                        r = m.Wrap(signs[i] == '+' ? r + sums[i] : r - sums[i]);
                    return static_cast<int32_t>(r);
                }};
    }
    IntTerm LongTerm(int depth = 1) {
        switch (Pick(0, depth > 0 ? 5 : 3)) {
        case 5: { // ABS is a LONG function on the T2; the least value stays
            const IntTerm x = LongTerm(depth - 1);
            return {"ABS(" + x.text + ")", [x](const Model& m) {
                        const int32_t v = x.value(m);
                        return v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v;
                    }};
        }
        case 0: {
            const int k = Pick(0, 9);
            return {std::to_string(k), [k](const Model&) { return k; }};
        }
        case 1: {
            const IntTerm i = Index(1);
            return {"LR[" + i.text + "]",
                    [i](const Model& m) { return m.ints.at("LR[" + std::to_string(i.value(m)) + "]"); }};
        }
        case 2: {
            const IntTerm i = Index(1, true);
            return {"DATA_3[" + i.text + "]",
                    [i](const Model& m) { return m.ints.at("DATA_3[" + std::to_string(i.value(m)) + "]"); }};
        }
        case 4: { // shifted logically in 32 bits, by a count that holds an element
            const bool left = Pick(0, 1);
            const IntTerm x = LongTerm(depth - 1), n = Count(1);
            return {std::string(left ? "SHIFT_LEFT_LONG(" : "SHIFT_RIGHT_LONG(") + x.text + ", " + n.text +
                        ")",
                    [left, x, n](const Model& m) {
                        const uint32_t v = static_cast<uint32_t>(x.value(m));
                        const int s = n.value(m);
                        return static_cast<int32_t>(left ? v << s : v >> s);
                    }};
        }
        default: { // the T2's PAR is LONG
            if (fifoFree_ && Pick(0, 2) == 0) return FifoRead();
            const IntTerm i = Index(Pick(1, 2));
            return {"PAR[" + i.text + "]",
                    [i](const Model& m) { return m.ints.at("PAR[" + std::to_string(i.value(m)) + "]"); }};
        }
        }
    }
    FloatTerm FloatElement(const char* name, bool plain) {
        const IntTerm i = Index(Pick(1, 2), plain);
        const std::string n = name;
        return {n + "[" + i.text + "]",
                [n, i](const Model& m) { return m.floats.at(n + "[" + std::to_string(i.value(m)) + "]"); }};
    }
    // One operand of a FLOAT chain; `constant` says whether the chain may
    // take its one constant (two would be folded in another order).
    FloatTerm FloatOperand(int depth, bool& constant) {
        switch (Pick(constant ? 0 : 1, depth > 0 ? 8 : 4)) {
        case 0: {
            constant = false;
            static const std::pair<const char*, float> kConstants[] = {
                {"1.5", 1.5f}, {"0.5", 0.5f}, {"2.25", 2.25f}, {"3.0", 3.0f}, {"0.1", 0.1f}};
            const auto [text, v] = kConstants[Pick(0, 4)];
            return {text, [v = v](const Model&) { return v; }};
        }
        case 1:
            return FloatElement("FR", false);
        case 2:
            return FloatElement("DATA_4", true);
        case 3:
            if (Pick(0, 2) == 0) {
                const auto [text, key] = Element2("DATA_6", 1);
                return {text, [key = key](const Model& m) { return m.floats.at(key(m)); }};
            }
            return FloatElement("FPAR", false);
        case 4: {
            const IntTerm x = Element(1);
            return {x.text, [x](const Model& m) { return static_cast<float>(x.value(m)); }};
        }
        case 5: {
            const FloatTerm x = Float(depth - 1);
            return {"(" + x.text + ")", x.value};
        }
        case 6: { // ABS is a FLOAT function on the T5 and T8
            const FloatTerm x = Float(depth - 1);
            return {(Pick(0, 1) ? "ABSF(" : "ABS(") + x.text + ")",
                    [x](const Model& m) { return std::fabs(x.value(m)); }};
        }
        case 8: {                  // a FLOAT FUNCTION: its result starts at 0.0
            if (Pick(0, 2) == 0) { // a power by the run-time routine, of a base from 1 up
                const FloatTerm y = FloatElement("FR", false);
                const bool square = Pick(0, 1);
                return {"(ABSF(" + y.text + ") + 1.0) ^ " + (square ? "2.0" : "0.5"),
                        [y, square](const Model& m) {
                            return FloatPower(std::fabs(y.value(m)) + 1.0f, square ? 2.0f : 0.5f);
                        }};
            }
            const FloatTerm x = Float(depth - 1);
            return {"HALFF(" + x.text + ")", [x](const Model& m) { return x.value(m) / 2.0f; }};
        }
        default: {
            const FloatTerm x = Float(depth - 1);
            return {"SQRT(ABSF(" + x.text + "))",
                    [x](const Model& m) { return std::sqrt(std::fabs(x.value(m))); }};
        }
        }
    }
    // A chain joined by "+", "-", "*" and "/", "*" and "/" binding first; a
    // divisor is at least 1.
    FloatTerm Float(int depth) {
        bool constant = true;
        std::vector<FloatTerm> terms = {FloatOperand(depth, constant)};
        std::vector<char> ops;
        for (int k = Pick(0, 3); k > 0; --k) {
            ops.push_back("+-*/"[Pick(0, 3)]);
            if (ops.back() == '/') {
                const FloatTerm x = depth > 0 ? Float(depth - 1) : FloatElement("FR", false);
                terms.push_back({"(ABSF(" + x.text + ") + 1.0)",
                                 [x](const Model& m) { return std::fabs(x.value(m)) + 1.0f; }});
            } else {
                terms.push_back(FloatOperand(depth, constant));
            }
        }
        std::string text = terms[0].text;
        for (size_t i = 0; i < ops.size(); ++i)
            text += std::string(" ") + ops[i] + " " + terms[i + 1].text;
        return {text, [terms, ops](const Model& m) {
                    std::vector<float> sums = {terms[0].value(m)};
                    std::vector<char> signs = {'+'};
                    for (size_t i = 0; i < ops.size(); ++i) {
                        const float v = terms[i + 1].value(m);
                        if (ops[i] == '*')
                            sums.back() = sums.back() * v;
                        else if (ops[i] == '/')
                            sums.back() = sums.back() / v;
                        else {
                            sums.push_back(v);
                            signs.push_back(ops[i]);
                        }
                    }
                    float r = sums[0];
                    for (size_t i = 1; i < sums.size(); ++i)
                        r = signs[i] == '+' ? r + sums[i] : r - sums[i];
                    return r;
                }};
    }
    // A comparison of two values of type T, by one of the six operators.
    template <class T, class Term>
    static std::pair<std::string, std::function<bool(const Model&)>> Compare(const Term& x, int op,
                                                                             const Term& y) {
        return {x.text + " " + tarvo_test::kRelations[op] + " ", [x, y, op](const Model& m) {
                    return tarvo_test::RelationHolds<T>(op, x.value(m), y.value(m));
                }};
    }
    using Condition = std::pair<std::string, std::function<bool(const Model&)>>;
    // One comparison of two INTEGER chains.
    Condition Comparison(int depth) {
        const IntTerm x = Integer(depth), y = Integer(depth);
        Condition c = Compare<int32_t>(x, Pick(0, 5), y);
        c.first += y.text;
        return c;
    }
    // Two or three comparisons as the language groups them: each part in
    // its own pair, a group of two as one part, a last part of one
    // comparison without its pair, the whole in one more pair.
    Condition Grouped(int depth) {
        using Holds = std::function<bool(const Model&)>;
        const auto join = [](const Holds& p, bool both, const Holds& q) -> Holds {
            return [p, both, q](const Model& m) { return both ? p(m) && q(m) : p(m) || q(m); };
        };
        const auto word = [](bool both) { return both ? std::string(" AND ") : std::string(" OR "); };
        const Condition p = Comparison(depth), q = Comparison(depth);
        const bool first = Pick(0, 1), second = Pick(0, 1);
        switch (Pick(0, 3)) {
        case 0: {
            const Condition r = Comparison(depth);
            return {"((" + p.first + ")" + word(first) + "(" + q.first + "))" + word(second) + "(" + r.first +
                        ")",
                    join(join(p.second, first, q.second), second, r.second)};
        }
        case 1: {
            const Condition r = Comparison(depth);
            return {"(" + p.first + ")" + word(first) + "((" + q.first + ")" + word(second) + "(" + r.first +
                        "))",
                    join(p.second, first, join(q.second, second, r.second))};
        }
        case 2: // a bare last part: it must not begin with a "(" of its own
            if (q.first[0] != '(')
                return {"(" + p.first + ")" + word(first) + q.first, join(p.second, first, q.second)};
            [[fallthrough]];
        default:
            return {"((" + p.first + ")" + word(first) + "(" + q.first + "))",
                    join(p.second, first, q.second)};
        }
    }
    static Piece CountIf(const std::string& condition, const std::function<bool(const Model&)>& holds) {
        return {"IF (" + condition + ") THEN\nR = R + 1\nENDIF\n", [holds](Model& m) {
                    if (holds(m)) m.ints["R"] = m.Wrap(int64_t(m.ints["R"]) + 1);
                }};
    }
    // A statement of two arguments, or one joined to a register's word;
    // of the board, only the words POKE and DAC write are modelled.
    Piece BoardStatement(int depth) {
        const IntTerm x = Integer(depth), y = Integer(depth);
        const auto none = [](Model&) {};
        switch (Pick(0, 7)) {
        case 0: // the word the address names keeps the value
            return {
                std::string(Pick(0, 1) ? "POKE(" : "PUTPOKE(") + "20480 + ((" + x.text + ") AND 3) * 4, " +
                    y.text + ")\n",
                [x, y](Model& m) { m.ints["POKE[" + std::to_string(x.value(m) & 3) + "]"] = y.value(m); }};
        case 1:
            return {std::string(Pick(0, 1) ? "SET_DIGOUT((" : "CLEAR_DIGOUT((") + x.text + ") AND 15)\n",
                    none};
        case 2: // the channel's register keeps the value limited to 0..FFF
        case 3: {
            const Effect dac = [x, y](Model& m) {
                m.ints["DAC[" + std::to_string((x.value(m) & 3) + 1) + "]"] =
                    std::clamp(y.value(m), 0, 0xFFF);
            };
            const std::string arguments = "((" + x.text + ") AND 3) + 1, " + y.text + ")\n";
            switch (Pick(0, 2)) {
            case 0:
                return {"DAC(" + arguments, dac};
            case 1:
                return {"Q = DAC(" + arguments, dac};
            default: // through a SUB: the channel's group begins the statement's list
                return {"PUTDAC(" + arguments, dac};
            }
        }
        case 4:
            return {std::string(Pick(0, 1) ? "WAIT(" : "SAVE_WAIT(") + x.text + ")\n", none};
        case 5:
            return {"WAIT_EOCX(((" + x.text + ") AND 7) + 1)\n", none};
        case 6:
            return {Pick(0, 1) ? "SET_PRI_LOW\n" : "SET_PRI_HIGH\n", none};
        default:
            return {"R = SHIFT_RIGHT(" + x.text + ", (" + y.text + ") AND 3)\n", [x, y](Model& m) {
                        const uint32_t mask = m.bits == 32 ? 0xFFFFFFFFu : (1u << m.bits) - 1;
                        m.ints["R"] = m.Wrap((static_cast<uint32_t>(x.value(m)) & mask) >> (y.value(m) & 3));
                    }};
        }
    }
    // Constants stored into X on some paths: by IF and ELSE, past a GOTO,
    // before a DO loop that reads them.
    Piece ControlStatement(int depth) {
        const int k = Pick(0, 9), other = Pick(0, 9);
        switch (Pick(0, 5)) {
        case 5: { // a SUB that adds to its first argument, a variable or an element
            const IntTerm x = Integer(depth);
            if (Pick(0, 3) == 0) {
                const IntTerm y = Integer(depth);
                return {"COUNTIN(" + x.text + ", " + y.text + ")\n", [x, y](Model& m) {
                            if (y.value(m) < 9 && x.value(m) > y.value(m))
                                m.ints["R"] = m.Wrap(int64_t(m.ints["R"]) + 1);
                        }};
            }
            if (Pick(0, 2) == 0) { // through the SUB's local array, filled by its own loop
                const std::string target = Pick(0, 1) ? "R" : "AR[" + std::to_string(Pick(1, 8)) + "]";
                return {"FILLADD(" + target + ", " + x.text + ")\n", [target, x](Model& m) {
                            m.ints[target] = m.Wrap(int64_t(m.ints[target]) + x.value(m) + 2);
                        }};
            }
            if (Pick(0, 4) == 0) { // the index of the SUB's element
                const IntTerm i = Index(depth);
                return {"PUTAT(" + i.text + ", " + x.text + ")\n",
                        [i, x](Model& m) { m.ints["AR[" + std::to_string(i.value(m)) + "]"] = x.value(m); }};
            }
            if (Pick(0, 4) == 0) // the end of the SUB's loop, read on every pass
                return {"ADDUPTO(R, ((" + x.text + ") AND 3) + 1)\n", [x](Model& m) {
                            const int32_t n = (x.value(m) & 3) + 1;
                            m.ints["R"] = m.Wrap(int64_t(m.ints["R"]) + n * (n + 1) / 2);
                        }};
            if (Pick(0, 1))
                return {"ADDTO(R, " + x.text + ")\n",
                        [x](Model& m) { m.ints["R"] = m.Wrap(int64_t(m.ints["R"]) + x.value(m)); }};
            const IntTerm i = Index(depth);
            return {"ADDTO(AR[" + i.text + "], " + x.text + ")\n", [i, x](Model& m) {
                        const std::string name = "AR[" + std::to_string(i.value(m)) + "]";
                        m.ints[name] = m.Wrap(int64_t(m.ints[name]) + x.value(m));
                    }};
        }
        case 0:
            return {"X = " + std::to_string(k) + "\n", [k](Model& m) { m.ints["X"] = k; }};
        case 1:
            return {"X = X + " + std::to_string(k) + "\n",
                    [k](Model& m) { m.ints["X"] = m.Wrap(int64_t(m.ints["X"]) + k); }};
        case 2: {
            const IntTerm x = Integer(depth), y = Integer(depth);
            const auto compared = Compare<int32_t>(x, Pick(0, 5), y);
            const std::string& text = compared.first;
            const auto holds = compared.second; // a copy: lambdas take no structured binding
            const bool otherwise = Pick(0, 1);
            return {"IF (" + text + y.text + ") THEN\nX = " + std::to_string(k) + "\n" +
                        (otherwise ? "ELSE\nX = " + std::to_string(other) + "\n" : "") + "ENDIF\nR = R + X\n",
                    [holds, otherwise, k, other](Model& m) {
                        if (holds(m))
                            m.ints["X"] = k;
                        else if (otherwise)
                            m.ints["X"] = other;
                        m.ints["R"] = m.Wrap(int64_t(m.ints["R"]) + m.ints["X"]);
                    }};
        }
        case 3: {
            const IntTerm x = Integer(depth), y = Integer(depth);
            const auto compared = Compare<int32_t>(x, Pick(0, 5), y);
            const std::string& text = compared.first;
            const auto holds = compared.second; // a copy: lambdas take no structured binding
            const std::string label = std::to_string(++labels_);
            return {"IF (" + text + y.text + ") THEN GOTO " + label + "\nX = " + std::to_string(k) +
                        "\nLABEL " + label + "\nR = R + X\n",
                    [holds, k](Model& m) {
                        if (!holds(m)) m.ints["X"] = k;
                        m.ints["R"] = m.Wrap(int64_t(m.ints["R"]) + m.ints["X"]);
                    }};
        }
        default: { // the body runs until K passes the count, or sooner when another condition holds
            const IntTerm e = Element(1);
            const int count = Pick(0, 3);
            std::string until = "(K > " + std::to_string(count) + ")";
            std::function<bool(const Model&)> also = [](const Model&) { return false; };
            if (Pick(0, 1)) {
                const Condition c = Pick(0, 1) ? Grouped(depth - 1) : Comparison(depth - 1);
                until = "((K > " + std::to_string(count) + ") OR (" + c.first + "))";
                also = c.second;
            }
            return {"K = 0\nDO\nK = K + 1\nR = R + X + " + e.text + "\nX = " + std::to_string(k) +
                        "\nUNTIL " + until + "\n",
                    [e, count, k, also](Model& m) {
                        m.ints["K"] = 0;
                        do {
                            m.ints["K"] += 1;
                            m.ints["R"] = m.Wrap(int64_t(m.ints["R"]) + m.ints["X"] + e.value(m));
                            m.ints["X"] = k;
                        } while (!(m.ints["K"] > count || also(m)));
                    }};
        }
        }
    }
    Piece Statement() {
        const int depth = Pick(1, 3);
        if (Pick(0, 4) == 0) return BoardStatement(depth);
        if (Pick(0, 5) == 0) return ControlStatement(depth);
        if (Pick(0, 9) == 0) return FifoWrite(depth);
        fifoFree_ = true;
        return WithFifoRead(PlainStatement(depth));
    }
    Piece PlainStatement(int depth) {
        switch (Pick(0, T2() || Fpu() ? 6 : 4)) {
        case 0: {
            const IntTerm x = Integer(depth);
            return {"R = " + x.text + "\n", [x](Model& m) { m.ints["R"] = x.value(m); }};
        }
        case 1: { // the INTEGER elements take any value
            if (Pick(0, 4) == 0) {
                const auto [text, key] = Element2(T2() || Pick(0, 1) ? "M" : "DATA_5", Pick(1, 2));
                const IntTerm x = Integer(depth);
                return {text + " = " + x.text + "\n",
                        [key = key, x](Model& m) { m.ints[key(m)] = x.value(m); }};
            }
            const bool par = Pick(0, 1) && !T2();
            const std::string name = par ? "PAR" : Pick(0, 1) && !T2() ? "DATA_2" : Pick(0, 1) ? "SS" : "AR";
            const IntTerm i = Index(Pick(1, 2), name.starts_with("DATA")), x = Integer(depth);
            return {name + "[" + i.text + "] = " + x.text + "\n", [name, i, x](Model& m) {
                        const int k = i.value(m);
                        m.ints[name + "[" + std::to_string(k) + "]"] = x.value(m);
                    }};
        }
        case 2: {
            if (Pick(0, 3) == 0) {
                const Condition c = Grouped(depth - 1);
                return CountIf(c.first, c.second);
            }
            const IntTerm x = Integer(depth), y = Integer(depth);
            const auto first = Compare<int32_t>(x, Pick(0, 5), y);
            if (Pick(0, 2) == 0) { // two comparisons joined
                const IntTerm u = Integer(depth - 1), v = Integer(depth - 1);
                const auto second = Compare<int32_t>(u, Pick(0, 5), v);
                const bool both = Pick(0, 1);
                const auto h1 = first.second, h2 = second.second;
                return CountIf(
                    "(" + first.first + y.text + ") " + (both ? "AND" : "OR") + " (" + second.first + v.text +
                        ")",
                    [h1, h2, both](const Model& m) { return both ? h1(m) && h2(m) : h1(m) || h2(m); });
            }
            return CountIf(first.first + y.text, first.second);
        }
        case 3: {              // the body runs, then I steps on while it has not passed the end
            fifoFree_ = false; // NEXT reads its end again on every pass
            const IntTerm from = Integer(1), to = Integer(1), step = Integer(1), e = Element(1);
            // The end in groups of one term each; the start may lie past it.
            std::string end = "((" + to.text + ") AND 3) + 2";
            for (int k = Pick(0, 2); k > 0; --k)
                end = "(" + end + ")";
            const int kind = Pick(0, 3), constant = Pick(1, 3);
            std::string text = "FOR I = (" + from.text + ") AND 7 TO " + end;
            if (kind == 1) text += " STEP " + std::to_string(constant);
            if (kind == 2) text += " STEP -" + std::to_string(constant);
            if (kind == 3) text += " STEP ((" + step.text + ") AND 2) - 1"; // -1 or 1, known at run time
            return {text + "\nR = R + " + e.text + " + I\nNEXT I\n",
                    [from, to, step, e, kind, constant](Model& m) {
                        const int32_t last = (to.value(m) & 3) + 2;
                        const int32_t s = kind == 0   ? 1
                                          : kind == 1 ? constant
                                          : kind == 2 ? -constant
                                                      : (step.value(m) & 2) - 1;
                        int32_t i = from.value(m) & 7;
                        do {
                            m.ints["I"] = i;
                            m.ints["R"] = m.Wrap(int64_t(m.ints["R"]) + e.value(m) + i);
                            i += s;
                        } while (s < 0 ? i >= last : i <= last);
                        m.ints["I"] = i;
                    }};
        }
        case 4:
            if (!T2()) {
                const IntTerm x = Integer(depth);
                return {"LA = " + x.text + "\n", [x](Model& m) { m.ints["LA"] = x.value(m); }};
            }
            [[fallthrough]];
        default:
            if (Fpu()) {
                FloatTerm x = Float(depth);
                // A line without a FLOAT operand is INTEGER: its products
                // would not round, its quotients would be cut.
                const bool floats =
                    x.text.find_first_of(".") != std::string::npos ||
                    x.text.find("FR[") != std::string::npos || x.text.find("DATA_4[") != std::string::npos ||
                    x.text.find("FPAR[") != std::string::npos ||
                    x.text.find("DATA_6[") != std::string::npos || x.text.find("ABS") != std::string::npos ||
                    x.text.find("SQRT") != std::string::npos;
                if (!floats) x.text = "(" + x.text + ") * 1.0";
                if (Pick(0, 2) == 0) {
                    const FloatTerm y = Float(depth - 1);
                    const auto [text, holds] = Compare<float>(x, Pick(0, 5), y);
                    return CountIf(text + y.text, holds);
                }
                if (Pick(0, 3) == 0) // cut toward zero; a value past the INTEGERs has no INTEGER
                    return {"R = " + x.text + "\n", [x](Model& m) {
                                const double v = std::trunc(static_cast<double>(x.value(m)));
                                const bool inRange = v >= -2147483648.0 && v < 2147483648.0;
                                m.ints["R"] = inRange ? static_cast<int32_t>(v) : 0;
                                if (!inRange) m.ints["@R UNKNOWN"] = 1;
                            }};
                if (Pick(0, 1))
                    return {"F = " + x.text + "\n", [x](Model& m) { m.floats["F"] = x.value(m); }};
                if (Pick(0, 4) == 0) // the SUB's sum is a FLOAT one
                    return {"ADDTO(F, " + x.text + ")\n",
                            [x](Model& m) { m.floats["F"] = m.floats["F"] + x.value(m); }};
                if (Pick(0, 4) == 0) {
                    const auto [text, key] = Element2("DATA_6", Pick(1, 2));
                    return {text + " = " + x.text + "\n",
                            [key = key, x](Model& m) { m.floats[key(m)] = x.value(m); }};
                }
                static const char* kTargets[] = {"FR", "DATA_4", "FPAR"};
                const std::string name = kTargets[Pick(0, 2)];
                const IntTerm i = Index(Pick(1, 2), name == "DATA_4");
                return {name + "[" + i.text + "] = " + x.text + "\n", [name, i, x](Model& m) {
                            const int k = i.value(m);
                            m.floats[name + "[" + std::to_string(k) + "]"] = x.value(m);
                        }};
            }
            const IntTerm chain = LongChain();
            if (Pick(0, 3) == 0) { // a LONG element on the left makes the comparison LONG
                const IntTerm y = LongTerm();
                const auto [text, holds] = Compare<int32_t>(chain, Pick(0, 5), y);
                return CountIf(text + y.text, holds);
            }
            return {"LA = " + chain.text + "\n", [chain](Model& m) { m.ints["LA"] = chain.value(m); }};
        }
    }
    // The T2's LONG chain of "+", "-", "*" and "/", products and quotients
    // first, in 32 bits from a LONG element; a quotient is cut toward zero
    // by a divisor of at least 1.
    IntTerm LongChain() {
        const IntTerm i = Index(1);
        std::vector<IntTerm> terms = {{"LR[" + i.text + "]", [i](const Model& m) {
                                           return m.ints.at("LR[" + std::to_string(i.value(m)) + "]");
                                       }}};
        std::vector<char> ops;
        for (int k = Pick(1, 3); k > 0; --k) {
            ops.push_back("+-+-*/"[Pick(0, 5)]);
            if (ops.back() != '/') {
                terms.push_back(LongTerm());
            } else if (Pick(0, 1)) {
                const int d = Pick(1, 9);
                terms.push_back({std::to_string(d), [d](const Model&) { return d; }});
            } else {
                const IntTerm x = LongTerm();
                terms.push_back({"(ABS(" + x.text + ") + 1)", [x](const Model& m) {
                                     const uint32_t v = static_cast<uint32_t>(x.value(m));
                                     return static_cast<int32_t>((int32_t(v) < 0 ? 0u - v : v) + 1u);
                                 }});
            }
        }
        std::string text = terms[0].text;
        for (size_t k = 0; k < ops.size(); ++k)
            text += std::string(" ") + ops[k] + " " + terms[k + 1].text;
        return {text, [terms, ops](const Model& m) {
                    std::vector<int64_t> sums = {terms[0].value(m)};
                    std::vector<char> signs = {'+'};
                    for (size_t k = 0; k < ops.size(); ++k) {
                        const int64_t v = terms[k + 1].value(m);
                        if (ops[k] == '*')
                            sums.back() = m.Wrap(sums.back() * v, 32);
                        else if (ops[k] == '/')
                            sums.back() = m.Wrap(sums.back() / v, 32);
                        else {
                            sums.push_back(v);
                            signs.push_back(ops[k]);
                        }
                    }
                    int64_t r = 0;
                    for (size_t k = 0; k < sums.size(); ++k)
                        r = m.Wrap(signs[k] == '+' ? r + sums[k] : r - sums[k], 32);
                    return static_cast<int32_t>(r);
                }};
    }

    // The FIFO DATA_7 (of LONGs on the T2, where it stands in LONG chains):
    // a statement that allows it reads it once at most, and never in a
    // routine's arguments, which a call puts in as often as its body names
    // them. The statement's effect reads it before the value.
    IntTerm FifoRead() {
        fifoFree_ = false;
        fifoRead_ = true;
        return {"DATA_7", [](const Model& m) { return m.ints.at("@FIFO"); }};
    }
    // A read of the FIFO, then `effect`, when the statement read it.
    Piece WithFifoRead(Piece p) {
        fifoFree_ = false;
        if (!std::exchange(fifoRead_, false)) return p;
        return {p.text, [effect = p.effect](Model& m) {
                    // The read index moves on and wraps after the length.
                    int32_t read = m.ints["@READ"] + 1, at = read;
                    if (read > kFifoLength) read = at = 1;
                    m.ints["@READ"] = read;
                    m.ints["@FIFO"] = m.ints["FIFO[" + std::to_string(at) + "]"];
                    effect(m);
                }};
    }
    // A write: the write index moves on and wraps (a read index of 0 then
    // becomes 2); a full FIFO drops its oldest value.
    Piece FifoWrite(int depth) {
        const IntTerm x = T2() ? LongChain() : Integer(depth);
        return {"DATA_7 = " + x.text + "\n", [x](Model& m) {
                    int32_t write = m.ints["@WRITE"] + 1, at = write;
                    if (write > kFifoLength) {
                        write = at = 1;
                        if (m.ints["@READ"] == 0) m.ints["@READ"] = 2;
                    }
                    if (m.ints["@READ"] == at) m.ints["@READ"] = at + 1 > kFifoLength ? 1 : at + 1;
                    m.ints["@WRITE"] = write;
                    m.ints["FIFO[" + std::to_string(at) + "]"] = x.value(m);
                }};
    }
    static constexpr int32_t kFifoLength = 9;

    int code_;
    std::mt19937 random_;
    int labels_ = 100; // GOTO targets, one each
    bool fifoFree_ = false, fifoRead_ = false;
};

// One process: its text, and the model after it ran.
struct Process {
    std::string text;
    Model model;
    int32_t events = 1; // EVENT passes before END
    bool high = true;
    bool debug = false; // the range checks and guarded divisions in the code
};

class RandomProgramTest : public BuildFixture {
protected:
    // What the system sets before a run: each DATA structure in a block of
    // its own, the lengths the range checks of debug mode compare with, the
    // converters' X registers.
    void Board(Evaluator& ev, int code) {
        for (int n = 1; n <= 7; ++n) {
            if (globalOffsets.count("JGDDATA")) Global(ev, "JGDDATA", n) = 0x6000u + 0x100u * n;
            if (globalOffsets.count("IGADATALAENGE"))
                Global(ev, "IGADATALAENGE", n) = n == 5 || n == 6 ? 20 : 9;
            if (code != 200 && n <= 4) ev.Word(0x28 + 0x10 * n) = 7 * n + 1;
        }
    }
    // The run-time routines, the argument in B: the INTEGER power (its
    // exponent in C) leaves its result in A, the FLOAT power and SQRT theirs
    // in A on the T5 and in FA on the T8, and nothing else is left in the
    // registers.
    static void RunTimeRoutines(Evaluator& ev, int code) {
        ev.onCall = [&ev, code](int position) {
            int routine = -1, at = -1;
            for (const auto& fixup : g_RuntimeCallFixups)
                if (fixup->m_Position <= position && fixup->m_Position > at)
                    at = fixup->m_Position, routine = fixup->m_Routine;
            if (routine == 5) {
                int64_t r = 1;
                for (uint32_t k = 0; k < (ev.c & ev.Mask()); ++k)
                    r = ev.Signed(static_cast<uint32_t>(r * ev.Signed(ev.b)));
                ev.a = static_cast<uint32_t>(r) & ev.Mask();
                ev.CallLeaves(1);
                return;
            }
            const float x = std::bit_cast<float>(ev.b);
            const float r = routine == 6 ? FloatPower(x, std::bit_cast<float>(ev.c)) : std::sqrt(x);
            ev.a = std::bit_cast<uint32_t>(r);
            ev.CallLeaves(code == 800 ? 0 : 1);
            ev.fp.clear();
            ev.fp.push_back(r);
        };
    }
    // A process of an INIT section, an EVENT section that ends the process
    // after its `events` pass, and a FINISH section, each of random statements.
    static Process Make(int code, unsigned seed, int count) {
        ProgramMaker maker(code, seed);
        Process p;
        p.model.bits = code == 200 ? 16 : 32;
        p.events = maker.Pick(1, 3);
        p.high = maker.Pick(0, 2) != 0;
        p.debug = maker.Pick(0, 3) == 0;
        const Piece start = maker.Start();
        std::vector<Piece> init, event, finish;
        for (int k = 0; k < count; ++k) {
            const int where = maker.Pick(0, 5);
            (where == 0 ? init : where == 1 ? finish : event).push_back(maker.Next());
        }
        p.text = maker.Declarations() + "INIT:\n" + start.text;
        start.effect(p.model);
        for (const Piece& s : init) {
            p.text += s.text;
            s.effect(p.model);
        }
        p.text += "EVENT:\n";
        for (const Piece& s : event)
            p.text += s.text;
        p.text += "N = N + 1\nIF (N = " + std::to_string(p.events) + ") THEN\nEND\nENDIF\nFINISH:\n";
        for (int pass = 0; pass < p.events; ++pass) {
            for (const Piece& s : event)
                s.effect(p.model);
            p.model.ints["N"] = pass + 1;
        }
        for (const Piece& s : finish) {
            p.text += s.text;
            s.effect(p.model);
        }
        return p;
    }
    // The run of `p` at `level` checked against its model; the words it
    // left in the global block.
    std::map<uint32_t, uint32_t> Check(const Process& p, int code, int level) {
        context.request.optimize = level;
        context.request.debugMode = p.debug ? 1 : 0;
        g_HighPriorityProcess = p.high ? 1 : 0;
        Compile(p.text, Args(code, 2));
        g_HighPriorityProcess = 1;
        Evaluator e = Execute(Assemble(code, level != 0), code, 1, [this, code](Evaluator& ev) {
            Board(ev, code);
            RunTimeRoutines(ev, code);
        });
        const auto word = [&](const std::string& local, int k) { return e.Local(Slot(local) + k); };
        for (const auto& [name, want] : p.model.ints) {
            const size_t bracket = name.find('[');
            const std::string base = name.substr(0, bracket);
            // The FIFO's state and elements: read back through the locals.
            if (name[0] == '@' || base == "FIFO") continue;
            if (name == "R" && p.model.ints.count("@R UNKNOWN")) continue;
            const int k = bracket == std::string::npos ? 0 : std::stoi(name.substr(bracket + 1));
            int32_t got = 0;
            if (base == "LA" && code == 200) {
                got = static_cast<int32_t>((word("LLNLAO", 0) << 16) | (word("LLNLAU", 0) & 0xFFFF));
            } else if (base == "M") { // rows of five from element 1
                const int column = std::stoi(name.substr(name.find("][") + 2));
                got = e.Signed(word("ILDM", (k - 1) * 5 + column));
            } else if (base == "AR" || (base == "LR" && code != 200)) {
                got = e.Signed(word("ILA" + base, k));
            } else if (base == "DAC") { // channel n's register: register 10 (hexadecimal) + 4n
                // A register's word: 4 bytes each from 0, on the T2 2 bytes each from 7F00.
                const uint32_t r = 0x10 + 4 * uint32_t(k);
                got = e.Signed(e.Word(code == 200 ? 0x7F00 + 2 * r : 4 * r));
            } else if (base == "POKE") {
                got = e.Signed(e.Word(20480 + 4 * k));
            } else if (bracket == std::string::npos) {
                got = e.Signed(word("ILN" + base, 0));
            } else {
                continue; // SHORT and DATA elements, PAR: read back through the locals
            }
            EXPECT_EQ(got, want) << name << " at O" << level;
        }
        for (const auto& [name, want] : p.model.floats) {
            if (name != "F" && !name.starts_with("FR[")) continue;
            const int k = name == "F" ? 0 : std::stoi(name.substr(3));
            const uint32_t got = word(name == "F" ? "KLNF" : "KLAFR", k);
            EXPECT_EQ(got, std::bit_cast<uint32_t>(want))
                << name << " at O" << level << ": " << std::bit_cast<float>(got) << " against " << want;
        }
        std::map<uint32_t, uint32_t> board;
        for (const auto& [address, w] : e.Memory())
            if (address >= globals) board[address] = w;
        return board;
    }
    // Every level computes what the source means and leaves the same board words.
    void ExpectMeaning(const Process& p, int code) {
        std::map<uint32_t, uint32_t> board[3];
        for (int level = 0; level < 3; ++level) {
            try {
                board[level] = Check(p, code, level);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "O" << level << ": " << e.what();
            } catch (const CCompilerexception& e) {
                ADD_FAILURE() << "O" << level << ": error " << e.m_ErrorNumber;
            }
        }
        for (int level : {1, 2})
            EXPECT_EQ(board[level], board[0]) << "board words at O" << level;
    }
};

TEST_F(RandomProgramTest, ProcessesComputeWhatTheirSourceMeans) {
    for (int code : {200, 400, 450, 800}) {
        for (unsigned seed = 1; seed <= unsigned(tarvo_test::TestRounds(300)); ++seed) {
            const Process p = Make(code, seed, 10);
            SCOPED_TRACE(std::to_string(code) + " seed " + std::to_string(seed) +
                         (p.debug ? " (debug mode)" : "") + ":\n" + p.text);
            ExpectMeaning(p, code);
            if (HasFailure()) return;
        }
    }
}

// Programs the random ones found, each the smallest of its kind.
TEST_F(RandomProgramTest, FoundProgramsLoseNoValue) {
    const std::string start = "DIM A, R, I AS INTEGER\nDIM SR[9] AS SHORT\nA = 3\nSR[4] = 5\nI = 1\n";
    // A product moved behind an element load, above the loop variable the
    // step is added to or the value a built-in's second argument joins.
    const std::pair<const char*, int32_t> kBodies[] = {
        {"FOR I = 1 TO 9 STEP SR[4] + A * 4\nNEXT I\n", 18},
        {"R = SHIFT_LEFT(I, SR[4] + A * 4)\n", 1 << 17},
        // Two loads swapped behind a rev: the element with its computed index
        // then ran above the value the built-in holds and pushed it out.
        {"R = SHIFT_LEFT(I, (9) - (SR[A + 1]))\n", 1 << 4},
        // A group's declaration left between the inner group's store and
        // load, and the compare after the load was turned around: the loop
        // ran once.
        {"FOR I = 1 TO ((A))\nNEXT I\n", 4},
        {"FOR I = 1 TO ((SR[4] + A))\nNEXT I\n", 9},
    };
    for (int code : {200, 400, 450, 800})
        for (const auto& [body, want] : kBodies)
            for (bool optimise : {false, true}) {
                SCOPED_TRACE(std::to_string(code) + ": " + body);
                Evaluator e = Run(start + body, code, optimise);
                const int32_t got = Local(e, std::string(body).starts_with("FOR") ? "ILNI" : "ILNR");
                if (code == 200 && want > 0x7FFF)
                    EXPECT_EQ(got, 0); // 2^17 is past a 16-bit word
                else
                    EXPECT_EQ(got, want);
            }
    // A value loaded behind a rev moved up with the ldnl after it, but the
    // line under the ldnl was an operation, not its address's load: the
    // value went into the converter register's address (the registers read 0).
    const std::pair<const char*, int32_t> kConverterBodies[] = {
        {"R = A - READADC(I)\n", 3},
        {"I = 0\nR = 0\nIF (A = READADC(I)) THEN\nR = 1\nENDIF\n", 0},
        // A constant so compared becomes the operand of one eqc.
        {"I = 0\nR = 0\nIF (0 = READADC(I)) THEN\nR = 1\nENDIF\n", 1},
    };
    for (int code : {400, 450, 800})
        for (const auto& [body, want] : kConverterBodies)
            for (bool optimise : {false, true}) {
                SCOPED_TRACE(std::to_string(code) + ": " + body);
                Evaluator e = Run(start + body, code, optimise);
                EXPECT_EQ(Local(e, "ILNR"), want);
            }
}

// Programs of debug mode the random ones found: the range checks of its
// elements and the values around them, at every level.
TEST_F(RandomProgramTest, FoundDebugModeProgramsKeepTheirValues) {
    const struct {
        const char* body;
        int32_t want;
        bool t2; // the T2 has no two-dimensional DATA structure
    } kCases[] = {
        // The index temporaries that the checks read and correct went into
        // their elements, and the checks read an undeclared one (error 10).
        {"AR[A] = 5\nR = AR[A] + AR[2]\n", 10, true},
        // The jump over a check's correction leaves cj's 0, which pushed the
        // loop variable that NEXT holds under the end out: the loop never ended.
        {"FOR I = 1 TO DATA_1[8] + 2\nR = R + I\nNEXT I\n", 3, true},
        // The check of the first argument's element went on to the name
        // after the comma, ",DATA" (error 5).
        {"R = SHIFT_LEFT(AR[1], DATA_1[2])\n", 3, true},
        // The element's position stored and loaded back at once lost its
        // store, and the second test read 0: the error word 0B.
        {"DATA_5[2][3] = 7\nR = DATA_5[2][3]\n", 7, false},
    };
    const std::string start = "DIM A, R, I AS INTEGER\nDIM AR[9] AS INTEGER\nGLOBAL DATA_1[9] AS SHORT\n";
    for (int code : {200, 400, 450, 800})
        for (const auto& c : kCases) {
            if (code == 200 && !c.t2) continue;
            const std::string declarations = code == 200 ? start : start + "GLOBAL DATA_5[4][5] AS INTEGER\n";
            for (bool optimise : {false, true}) {
                SCOPED_TRACE(std::to_string(code) + (optimise ? " optimised: " : ": ") + c.body);
                context.request.debugMode = 1;
                try {
                    Evaluator e = Run(declarations + "A = 2\nAR[1] = 3\n" + c.body, code, optimise, 0,
                                      [this, code](Evaluator& ev) { Board(ev, code); });
                    EXPECT_EQ(Local(e, "ILNR"), c.want);
                    EXPECT_EQ(e.Signed(Global(e, "IGNPROZESS_FEHLER")), 0);
                } catch (const CCompilerexception& e) {
                    ADD_FAILURE() << "error " << e.m_ErrorNumber;
                } catch (const std::exception& e) {
                    ADD_FAILURE() << e.what();
                }
            }
        }
}

// FLOAT powers whose result an operation or a comparison takes first: the
// T5 took a result of a run-time routine only by a store (error 1).
TEST_F(RandomProgramTest, FoundFloatPowersKeepTheirResults) {
    const struct {
        const char* body;
        const char* local;
        float want;
    } kCases[] = {
        {"F = ABSF(G ^ 3.0)\n", "KLNF", 27.0f},
        {"F = ABS(G ^ 3.0) + 1.0\n", "KLNF", 28.0f},
        {"IF (G ^ 2.0 > H) THEN\nR = 1\nENDIF\n", "ILNR", 1.0f},
        {"IF (H < G ^ 2.0) THEN\nR = 1\nENDIF\n", "ILNR", 1.0f},
        {"IF (H ^ 3.0 = 8.0) THEN\nR = 1\nENDIF\n", "ILNR", 1.0f},
    };
    const std::string start = "DIM R AS INTEGER\nDIM F, G, H AS FLOAT\nG = -3.0\nH = 2.0\n";
    for (int code : {450, 800})
        for (const auto& c : kCases)
            for (bool optimise : {false, true}) {
                SCOPED_TRACE(std::to_string(code) + (optimise ? " optimised: " : ": ") + c.body);
                try {
                    Evaluator e = Run(start + c.body, code, optimise, 0,
                                      [code](Evaluator& ev) { RunTimeRoutines(ev, code); });
                    const uint32_t got = e.Local(Slot(c.local));
                    if (c.local[0] == 'K')
                        EXPECT_EQ(std::bit_cast<float>(got), c.want);
                    else
                        EXPECT_EQ(e.Signed(got), static_cast<int32_t>(c.want));
                } catch (const CCompilerexception& e) {
                    ADD_FAILURE() << "error " << e.m_ErrorNumber;
                }
            }
}

// The T2's FIFO reads in LONG expressions, found by hand: the LONG load of a
// FIFO did not move its read index, and every read gave the element read or
// written last.
TEST_F(RandomProgramTest, FoundFifoReadsMoveOnInLongExpressions) {
    const std::string start = "DIM R AS INTEGER\nDIM LA, LB AS LONG\nGLOBAL DATA_3[9] AS LONG AS FIFO\n"
                              "GLOBAL DATA_1[9] AS SHORT AS FIFO\n"
                              "DATA_3 = 100000\nDATA_3 = -5\nDATA_3 = 7\nDATA_1 = 11\nDATA_1 = 22\n";
    const struct {
        const char* body;
        int32_t a, b;
    } kCases[] = {
        {"LA = DATA_3\nLB = DATA_3\n", 100000, -5},
        {"LA = DATA_3 * 2 + DATA_3\nLB = DATA_3\n", 199995, 7},
        {"LA = 1 - DATA_3 - DATA_3\nLB = DATA_1 + DATA_1\n", 1 - 100000 + 5, 33},
        {"LA = ABS(DATA_3 + DATA_3)\nLB = SHIFT_LEFT_LONG(DATA_3, 1)\n", 99995, 14},
    };
    for (const auto& c : kCases)
        for (bool optimise : {false, true}) {
            SCOPED_TRACE(std::string(optimise ? "optimised: " : "") + c.body);
            Evaluator e = Run(start + c.body, 200, optimise, 0, [this](Evaluator& ev) { Board(ev, 200); });
            const auto value = [&](const std::string& name) {
                return static_cast<int32_t>((e.Local(Slot(name + "O")) << 16) |
                                            (e.Local(Slot(name + "U")) & 0xFFFF));
            };
            EXPECT_EQ(value("LLNLA"), c.a);
            EXPECT_EQ(value("LLNLB"), c.b);
        }
}

// A FIFO read that wraps to element 1 in a calculation region, the random
// ones found: its pointer's store of 1, which only the element operand reads,
// went as overwritten by the next write's, and the read took element 10.
TEST_F(RandomProgramTest, FoundFifoPointersKeepTheirStores) {
    const std::string body = "FOR I = 1 TO 9\nDATA_7 = I * 10\nNEXT I\nFOR I = 1 TO 9\nS = DATA_7\nNEXT I\n"
                             "OPT_CALC_ON\nR = DATA_7\nDATA_7 = 5\nOPT_CALC_OFF\n";
    for (int code : {200, 400, 450, 800})
        for (bool optimise : {false, true}) {
            SCOPED_TRACE(std::to_string(code) + (optimise ? " optimised" : ""));
            const std::string fifo = code == 200 ? "LONG" : "INTEGER";
            Evaluator e = Run("DIM R, S, I AS INTEGER\nGLOBAL DATA_7[9] AS " + fifo + " AS FIFO\n" + body,
                              code, optimise, 0, [this, code](Evaluator& ev) { Board(ev, code); });
            EXPECT_EQ(Local(e, "ILNS"), 90);
            EXPECT_EQ(Local(e, "ILNR"), 10);
        }
}

} // namespace
