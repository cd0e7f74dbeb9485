// The optimised text must leave the memory that the plain sequence leaves,
// for random sequences with repeated cells, stores, reloads, temporaries,
// labels and wide constants.
#include "mibo/tests/support/emit_fixture.h"
#include "mibo/tests/support/ring_machine.h"

#include "compile_error.h"
#include "mibo/emit/mnemonics.h"
#include "mibo/expr/symbols.h"
#include "number_literals.h"
#include "text_utils.h"

#include <random>
#include <sstream>

namespace {

// Random instruction lists that can always be run: Sequence() follows the stack height in depth
// and picks an instruction only when enough values are there for it and the height stays at four
// or below.
class Generator {
public:
    // The seed fixes the whole stream of draws, so a run repeats with the same standard library;
    // another library may map the same draws differently.
    explicit Generator(uint32_t seed) : m_Random(seed) {}

    static constexpr int kTemps = 6;

    std::vector<Ins_mibo> Sequence() {
        std::vector<Ins_mibo> out;
        // Temporaries are numbered afresh for each sequence. A name left waiting by the previous
        // one must go too, or this sequence could load a temporary it never stored.
        m_Temps = 0;
        m_PendingReload.clear();
        int depth = 0;
        // This counts draws, not instructions: a draw whose condition fails adds nothing, while
        // kind 14 adds three.
        const int length = Pick(4, 40);
        int labels = 0;
        for (int i = 0; i < length; ++i) {
            // Kinds 0 to 2 share one branch, so a named load comes up in 3 of 17 draws.
            const int kind = Pick(0, 16);
            if (kind <= 2 && depth < 4) {
                out.push_back({"LDI", Cell()});
                ++depth;
            } else if (kind == 3 && depth < 4) {
                out.push_back({"LDC", Constant()});
                ++depth;
            } else if (kind == 4 && depth >= 1) {
                out.push_back({"STI", Cell()});
                --depth;
            } else if (kind == 5 && depth >= 1) {
                // A temporary, reloaded once: at once or after other work.
                if (!m_PendingReload.empty() || m_Temps == kTemps) continue;
                const std::string temp = "@ILN@2_1_@@TempInt" + std::to_string(++m_Temps);
                out.push_back({"STI", temp, 0, 0, "", 1});
                --depth;
                // Half the time the reload follows its store directly if there is room. Otherwise
                // the name waits for kind 6, which may never be drawn before the sequence ends.
                if (Pick(0, 1) == 0 && depth < 4) {
                    out.push_back({"LDI", temp});
                    ++depth;
                } else {
                    m_PendingReload = temp;
                }
            } else if (kind == 6 && !m_PendingReload.empty() && depth < 4) {
                out.push_back({"LDI", m_PendingReload});
                m_PendingReload.clear();
                ++depth;
            } else if (kind == 7 && depth >= 2) {
                static const char* kOps[] = {"ADD", "SUB", "PROD", "XOR", "AND"};
                out.push_back({kOps[Pick(0, 4)]});
                --depth;
            } else if (kind == 8 && depth >= 1) {
                // The constant is the instruction's own operand, so the height stays as it is.
                out.push_back({Pick(0, 1) ? "ADD" : "SUB", Constant()});
            } else if (kind == 9 && depth >= 1) {
                out.push_back({"NEG"});
            } else if (kind == 10 && depth >= 1 && depth < 4) {
                // An indirect store into an array: address on top, value
                // below; the element may be read by name afterwards.
                out.push_back({"LDC", Element()});
                // STI without an operand uses up the address and the value. The address was never
                // counted in depth, so depth falls by one only.
                out.push_back({"STI"});
                --depth;
            } else if (kind == 13 && depth < 4) {
                out.push_back({"LDC", Element()});
                // LDI without an operand replaces the address on top by what it points to, so the
                // pair adds one value.
                out.push_back({"LDI"});
                ++depth;
            } else if (kind == 14 && depth < 4 && m_PendingReload.empty() && m_Temps < kTemps) {
                // A constant parked for later, then the same constant
                // loaded for other work (an element store's value and index).
                const std::string c = Constant();
                // Only one name can wait at a time, hence the test for an empty m_PendingReload
                // above; overwriting it would lose the reload of the earlier temporary.
                m_PendingReload = "@ILN@2_1_@@TempInt" + std::to_string(++m_Temps);
                out.push_back({"LDC", c});
                out.push_back({"STI", m_PendingReload, 0, 0, "", 1});
                out.push_back({"LDC", c});
                ++depth;
            } else if (kind == 15 && depth < 4) {
                // An element by name: a constant index.
                out.push_back({"LDI", Element()});
                ++depth;
            } else if (kind == 16 && depth >= 1) {
                out.push_back({"STI", Element()});
                --depth;
            } else if (kind == 11 && depth == 0) {
                // No generator leaves a value for the code at a label: every
                // path into it, jumps included, has used up what it loaded.
                out.push_back(Label_mibo("MA" + std::to_string(++labels), Pick(0, 1)));
            } else if (kind == 12 && depth >= 1 && depth < 4) {
                // Repeating the load just written gives the pair that a square starts with. Loads
                // without an operand have no name to repeat, and temporaries are left out because
                // each is loaded at most once. A depth of at least 1 means that out is not empty
                // here.
                const bool again = out.back().mnemonic == "LDI" && !out.back().operand.empty() &&
                                   !Contains(out.back().operand, "Temp");
                out.push_back({"LDI", again ? out.back().operand : Cell()});
                ++depth;
            }
        }
        // Whatever is still on the stack is stored, so a wrong value held to the end shows up in
        // the memory comparison. At depth 3 this adds three stores.
        while (depth > 0) {
            out.push_back({"STI", Cell()});
            --depth;
        }
        return out;
    }

private:
    // Both ends are included: Pick(0, 4) chooses among five operations.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_Random); }
    std::string Cell() {
        static const char* kCells[] = {"@IGN@2@A", "@IGN@2@B", "@IGN@2@C"};
        return kCells[Pick(0, 2)];
    }
    std::string Element() { return "@IGA@2@T + 0" + std::to_string(Pick(0, 3)); }
    std::string Constant() {
        // One constant is listed twice and so drawn in 2 of 7 cases, which makes equal neighbours
        // more frequent.
        static const char* kConstants[] = {"05",        "07fff", "0ffff8000", "012345",
                                           "0fffe0001", "-03",   "012345"};
        return kConstants[Pick(0, 6)];
    }

    // One stream serves all sequences of a generator, so a failing round is reached again only by
    // generating the rounds before it.
    std::mt19937 m_Random;
    std::string m_PendingReload;
    int m_Temps = 0;
};

// The temporaries are listed up to kTemps whether or not a sequence used them, so the list does
// not depend on the sequence.
std::vector<std::string> Cells() {
    std::vector<std::string> cells = {"@IGN@2@A", "@IGN@2@B", "@IGN@2@C", "@IGA@2@T"};
    for (int n = 1; n <= Generator::kTemps; ++n)
        cells.push_back("@ILN@2_1_@@TempInt" + std::to_string(n));
    return cells;
}

std::string Describe(const std::vector<Ins_mibo>& in) {
    std::ostringstream text;
    for (const Ins_mibo& i : in)
        text << (i.isLabel ? i.operand + ":" : i.mnemonic + " " + i.operand + (i.keepNop ? " [keep]" : ""))
             << "\n";
    return text.str();
}

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The written instructions, with each wide constant joined again and the
// spacing and carrier NOPs left out.
std::vector<std::pair<std::string, std::string>> WrittenInstructions(const std::vector<std::string>& lines) {
    std::vector<std::pair<std::string, std::string>> result;
    // The upper half of a wide constant, kept until the next line with an operand supplies the
    // lower half; empty when none is waiting.
    std::string high;
    for (const std::string& line : lines) {
        RingMachine_mibo::Step step;
        std::string label;
        RingMachine_mibo::ParseLine(line, step, label);
        if (!label.empty()) {
            // An empty mnemonic marks a label, the same form the test gives to labels of its
            // input.
            result.push_back({"", label});
            continue;
        }
        std::string operand = step.operand;
        if (step.high) {
            high = operand;
            // The half belongs to a later constant, so the instruction on this line counts as
            // having no operand.
            operand.clear();
        } else if (!high.empty() && !operand.empty()) {
            // For halves 0xffff and 0x8000 the result is 0xffff8000, which is -32768 as a signed
            // value. The shift is done unsigned so that a set top bit does no harm.
            const uint32_t h = static_cast<uint32_t>(ParseSignedConstant(high, 3));
            const uint32_t l = static_cast<uint32_t>(ParseSignedConstant(operand, 3));
            operand = std::to_string(static_cast<int32_t>((h << 16) | l));
            high.clear();
        } else if (IsNumericConstant(operand)) {
            // Numbers are compared by value, not by spelling; the test rewrites its input operands
            // in the same way.
            operand = std::to_string(ParseSignedConstant(operand, 3));
        }
        // This comes after the handling of the halves, because a NOP may carry the upper half that
        // the next constant needs.
        if (step.mnemonic == "NOP") continue;
        result.push_back({step.mnemonic, operand});
    }
    return result;
}

} // namespace

class OptimiserRandomTest : public EmitFixture_mibo {};

// Two independent checks for each sequence: the memory after the run must agree, and the written
// text must be the input in its order with only permitted omissions.
TEST_F(OptimiserRandomTest, OptimisedTextLeavesTheSameMemory) {
    for (int level = 0; level <= 2; ++level) {
        // Each level gets its own seed, 1234 to 1236, and so its own sequences.
        Generator generator(1234u + static_cast<uint32_t>(level));
        for (int round = 0; round < 1500; ++round) {
            const std::vector<Ins_mibo> in = generator.Sequence();
            Start(level);
            std::vector<std::string> lines;
            try {
                lines = Emit(in);
            } catch (const CCompilerexception& e) {
                // FAIL leaves the test function, so the first sequence refused with an error ends
                // the whole test and is printed.
                FAIL() << "error " << e.m_ErrorNumber << " at level " << level << " for\n" << Describe(in);
            }

            RingMachine_mibo reference;
            RingMachine_mibo optimised;
            std::string error;
            // Both see the cells in the same order, so that they get the same addresses.
            for (const std::string& cell : Cells()) {
                reference.AddressOf(cell);
                optimised.AddressOf(cell);
            }
            for (const Ins_mibo& i : in) {
                // The sequences hold no jumps, so the reference can run straight past a label.
                if (i.isLabel) continue;
                ASSERT_TRUE(reference.Execute({i.mnemonic, i.operand, false, -1}, error)) << error;
            }
            ASSERT_TRUE(optimised.Run(lines, error)) << error << "\n" << Join(lines);
            // Copies, since the temporaries are erased below. The reference's addresses serve for
            // both maps because both machines were given the cells in one order.
            std::map<int32_t, int32_t> expected = reference.memory;
            std::map<int32_t, int32_t> actual = optimised.memory;
            // Temporaries are the compiler's own: only the program's cells count.
            for (auto* memory : {&expected, &actual})
                for (const std::string& cell : Cells())
                    if (Contains(cell, "Temp")) memory->erase(reference.AddressOf(cell));
            // Maps differ also when an address is present in only one of them, so a store to a
            // stray address fails here.
            ASSERT_EQ(actual, expected) << "level " << level << " round " << round << "\nin:\n"
                                        << Describe(in) << "out:\n"
                                        << Join(lines);

            // Each input is written once, in order, or dropped by a rule.
            const auto written = WrittenInstructions(lines);
            // The next written instruction not yet matched. For input LDI A, STI B, LDI B, STI C
            // and text LDI A, STI B, STI C it goes to 2, stays there while LDI B counts as
            // dropped, and ends at 3.
            size_t w = 0;
            for (const Ins_mibo& i : in) {
                std::string operand = i.isLabel ? i.operand : i.operand;
                if (!i.isLabel && IsNumericConstant(operand))
                    operand = std::to_string(ParseSignedConstant(operand, 3));
                const std::string mnemonic = i.isLabel ? "" : i.mnemonic;
                if (w < written.size() && written[w].first == mnemonic && written[w].second == operand) {
                    ++w;
                    continue;
                }
                // Only loads and stores marked keepNop may be absent; arithmetic, labels and other
                // stores must be found in the text.
                const bool droppable =
                    mnemonic == "LDI" || mnemonic == "LDC" || (mnemonic == "STI" && i.keepNop);
                ASSERT_TRUE(droppable)
                    << mnemonic << " " << operand << " missing at level " << level << "\nin:\n"
                    << Describe(in) << "out:\n"
                    << Join(lines);
            }
            // An added or reordered instruction stops the matching, so it is left over here even
            // if every unmatched input was droppable.
            ASSERT_EQ(w, written.size()) << "extra lines\nin:\n" << Describe(in) << "out:\n" << Join(lines);
        }
    }
}

// Fixed sequences compared with the plain run. Unlike the random test, this one compares the
// temporary's cell as well.
TEST_F(OptimiserRandomTest, TheReportedFaultsStayMended) {
    struct Row {
        const char* name;
        std::vector<Ins_mibo> in;
    };
    const std::vector<Row> rows = {
        // X*X: the second load is no reload of the first.
        {"square after pending work",
         {{"LDI", "@IGN@2@A"},
          {"STI", "@IGN@2@B"},
          {"LDI", "@IGN@2@C"},
          {"LDI", "@IGN@2@C"},
          {"PROD"},
          {"STI", "@IGN@2@A"}}},
        {"square on a held value",
         {{"LDI", "@IGN@2@A"},
          {"LDI", "@IGN@2@C"},
          {"LDI", "@IGN@2@C"},
          {"PROD"},
          {"ADD"},
          {"STI", "@IGN@2@B"}}},
        // A wide X+X: the second constant is no reload of the first.
        {"wide square alone", {{"LDC", "012345"}, {"LDC", "012345"}, {"ADD"}, {"STI", "@IGN@2@A"}}},
        // T[ABSI(A+B+C)+I] = V: the temporary's store is not reloaded next.
        {"temporary above a held value",
         {{"LDI", "@IGN@2@B"},
          {"LDI", "@IGN@2@A"},
          {"ADD"},
          {"STI", "@ILN@2_1_@@TempInt1", 0, 0, "", 1},
          {"LDI", "@IGN@2@C"},
          {"LDI", "@ILN@2_1_@@TempInt1"},
          {"ADD"},
          {"LDC", "@IGN@2@A"},
          {"ADD"},
          {"STI"}}},
    };
    for (int level = 0; level <= 2; ++level)
        for (const Row& row : rows) {
            Start(level);
            // The held value V below the row.
            std::vector<Ins_mibo> in = {{"LDI", "@IGN@2@C"}};
            in.insert(in.end(), row.in.begin(), row.in.end());
            // The row's name decides this: a row with "alone" in it starts on an empty stack, so
            // renaming a row can change what it tests.
            if (Contains(row.name, "alone")) in.erase(in.begin());
            const std::vector<std::string> lines = Emit(in);
            RingMachine_mibo reference, optimised;
            std::string error;
            for (const char* cell : {"@IGN@2@A", "@IGN@2@B", "@IGN@2@C", "@ILN@2_1_@@TempInt1"}) {
                reference.AddressOf(cell);
                optimised.AddressOf(cell);
            }
            for (RingMachine_mibo* m : {&reference, &optimised}) {
                // With A = 3, B = -7 and C = 11, "square on a held value" leaves 3 + 11 * 11 = 124
                // in B. The last row stores the held 11 at 11 + (-7 + 3) = 7 past the address of
                // A.
                m->Store("@IGN@2@A", 3);
                m->Store("@IGN@2@B", -7);
                m->Store("@IGN@2@C", 11);
            }
            for (const Ins_mibo& i : in)
                ASSERT_TRUE(reference.Execute({i.mnemonic, i.operand, false, -1}, error)) << error;
            ASSERT_TRUE(optimised.Run(lines, error)) << error;
            EXPECT_EQ(optimised.memory, reference.memory) << row.name << " level " << level << "\n"
                                                          << Join(lines);
        }
}
