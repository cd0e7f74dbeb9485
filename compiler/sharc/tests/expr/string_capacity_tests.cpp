// String assignments into a string of declared size: a source that may be
// longer is cut at the size (never a word past the string is written), and a
// copy that provably fits is emitted exactly as without any size. The copies
// are run by a small interpreter of the few instructions they use.
#include "compiler_state.h"
#include "main_frame.h"
#include "sharc/expr/expression.h"
#include "sharc/expr/register_pool.h"
#include "sharc/tests/expr/expr_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>
#include <vector>

namespace {

// Runs the straight-line SHARC text of the string copies on a word memory:
// register moves and loads, + and -, COMP, IF conditions, JUMPR, DM with
// post-modify (I, M) and pre-modify (M or 0, I) addressing.
class MiniSharc {
public:
    std::map<std::string, long long> regs, symbols;
    std::map<long long, long long> memory;

    // Returns false when the text has a line the interpreter does not know.
    bool Run(const std::string& text, std::string& fault) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            std::string t;
            for (char c : line)
                if (c != ' ') t += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (!t.empty()) lines.push_back(t);
        }
        std::map<std::string, size_t> labels;
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].size() > 2 && lines[i].ends_with(":;"))
                labels[lines[i].substr(0, lines[i].size() - 2)] = i;
        for (size_t pc = 0, steps = 0; pc < lines.size(); ++pc) {
            if (++steps > 100000) return fault = "no end", false;
            std::string t = lines[pc];
            if (t.ends_with(":;")) continue;
            if (t.starts_with("IF")) {
                if (!Holds(t.substr(2, 2))) continue;
                t = t.substr(4);
            }
            if (t.back() == ';') t.pop_back();
            if (t.starts_with("JUMPR(PC,")) {
                auto it = labels.find(t.substr(9, t.size() - 10));
                if (it == labels.end()) return fault = lines[pc], false;
                pc = it->second;
                continue;
            }
            if (t.starts_with("COMP(")) {
                const size_t comma = t.find(',');
                m_Flags = Value(t.substr(5, comma - 5)) - Value(t.substr(comma + 1, t.size() - comma - 2));
                continue;
            }
            const size_t eq = t.find('=');
            if (eq == std::string::npos) return fault = lines[pc], false;
            const std::string left = t.substr(0, eq), right = t.substr(eq + 1);
            long long v = 0;
            if (right.starts_with("DM(")) {
                v = memory[Address(right)];
            } else if (size_t op = right.find_first_of("+-", 1); op != std::string::npos) {
                const long long a = Value(right.substr(0, op)), b = Value(right.substr(op + 1));
                v = m_Flags = right[op] == '+' ? a + b : a - b;
            } else {
                v = Value(right);
            }
            if (left.starts_with("DM("))
                memory[Address(left)] = v;
            else
                regs[left] = v;
        }
        return true;
    }

private:
    bool Holds(const std::string& c) const {
        if (c == "EQ") return m_Flags == 0;
        if (c == "NE") return m_Flags != 0;
        if (c == "LT") return m_Flags < 0;
        if (c == "LE") return m_Flags <= 0;
        if (c == "GT") return m_Flags > 0;
        return m_Flags >= 0; // GE
    }
    static bool IsRegister(const std::string& s) {
        return s.size() >= 2 && std::string("RIM").find(s[0]) != std::string::npos && std::isdigit(s[1]);
    }
    long long Value(const std::string& s) {
        if (IsRegister(s)) return regs[s];
        if (s.starts_with("@")) return symbols.at(s);
        return std::stoll(s, nullptr, 16);
    }
    long long Address(const std::string& dm) {
        const std::string inner = dm.substr(3, dm.find(')') - 3);
        const size_t comma = inner.find(',');
        const std::string a = inner.substr(0, comma), b = inner.substr(comma + 1);
        if (a[0] == 'I') { // post-modify
            const long long address = regs[a];
            regs[a] += Value(b);
            return address;
        }
        return Value(a) + Value(b);
    }
    long long m_Flags = 0;
};

// Local strings in the DM_LOCAL workspace (I0); each has its declared size,
// a length word, the characters and an end word, with a guard word after it.
class StringCapacityTest : public ::testing::Test {
protected:
    static constexpr long long kBase = 1000, kGuard = 0x5A5A;

    void SetUp() override {
        ResetExpressionGlobals();
        MainFrame().BeginBuild();
        g_CoreBuildState.languageEnglish = 1;
        MarkRegisterInUse_adsp("I0");
        MarkRegisterInUse_adsp("I5");
        Declare("S", 4);
        Declare("T", 10);
        Declare("U", 3);
    }
    void Declare(const std::string& name, int size) {
        const std::string symbol = "@SLA@LD" + name;
        g_VariableMap[name] = symbol;
        g_StringCapacities_adsp[symbol] = size;
        m_Offsets[name] = m_Next;
        m_Sizes[name] = size;
        m_Next += size + 4;
    }
    long long LengthWord(const std::string& name) const { return kBase + m_Offsets.at(name) + 1; }
    void Set(MiniSharc& cpu, const std::string& name, const std::string& text) const {
        const long long at = LengthWord(name);
        cpu.memory[at] = static_cast<long long>(text.size());
        for (size_t k = 0; k < text.size(); ++k)
            cpu.memory[at + 1 + static_cast<long long>(k)] = static_cast<unsigned char>(text[k]);
        cpu.memory[at + 1 + static_cast<long long>(text.size())] = 0;
    }
    // The string the memory holds, with '|' for its end word; "overrun" when
    // the guard word was written.
    std::string Get(MiniSharc& cpu, const std::string& name) const {
        const long long at = LengthWord(name);
        if (cpu.memory[at + 2 + m_Sizes.at(name)] != kGuard) return "overrun";
        std::string s;
        for (long long k = 1; k <= cpu.memory[at]; ++k)
            s += static_cast<char>(cpu.memory[at + k]);
        return cpu.memory[at + 1 + cpu.memory[at]] == 0 ? s + "|" : s + "?";
    }
    // Compiles S = expression and runs it on the given contents.
    std::string Assign(const std::string& expression, const std::map<std::string, std::string>& contents) {
        g_StringAssignTarget = "S";
        const std::string code = CompileStringExpression_adsp(expression, "I5", 21062);
        g_StringAssignTarget.clear();
        MiniSharc cpu;
        for (const auto& [name, offset] : m_Offsets) {
            cpu.symbols[g_VariableMap[name]] = offset;
            cpu.memory[LengthWord(name) + 2 + m_Sizes.at(name)] = kGuard; // after the string's storage
        }
        for (const auto& [name, text] : contents)
            Set(cpu, name, text);
        cpu.regs["I0"] = kBase;
        cpu.regs["I5"] = LengthWord("S");
        std::string fault;
        if (!cpu.Run(code, fault)) return "cannot run: " + fault + "\n" + code;
        return Get(cpu, "S");
    }

    std::map<std::string, long long> m_Offsets;
    std::map<std::string, int> m_Sizes;
    long long m_Next = 0;
};

TEST_F(StringCapacityTest, LongerSourcesAreCutAtTheDeclaredSize) {
    g_StringLiteralTable = {"XYZ", "LONGTEXT", "AB"};
    struct Case {
        const char* expression;
        std::map<std::string, std::string> contents;
        const char* result;
    } cases[] = {
        // one source
        {"T", {{"T", "ABCDEFG"}}, "ABCD|"},
        {"T", {{"T", "ABCD"}}, "ABCD|"},
        {"T", {{"T", "AB"}}, "AB|"},
        {"T", {{"T", ""}}, "|"},
        {"@TEXT@1", {}, "LONG|"},
        {"@TEXT@2", {}, "AB|"},
        // the target not among the pieces
        {"T+U", {{"T", "ABC"}, {"U", "DEF"}}, "ABCD|"},
        {"T+U", {{"T", "ABCDEF"}, {"U", "XY"}}, "ABCD|"},
        {"T+U", {{"T", "A"}, {"U", "XY"}}, "AXY|"},
        {"T+U", {{"T", ""}, {"U", "XYZ"}}, "XYZ|"},
        {"T+@TEXT@0", {{"T", "AB"}}, "ABXY|"},
        {"T+@TEXT@0", {{"T", "A"}}, "AXYZ|"},
        {"@TEXT@1+T", {{"T", "AB"}}, "LONG|"},
        {"U+@TEXT@0+U", {{"U", "Q"}}, "QXYZ|"},
        // the target among the pieces
        {"T+S", {{"T", "AB"}, {"S", "CDE"}}, "ABCD|"},
        {"S+T", {{"T", "AB"}, {"S", "CDE"}}, "CDEA|"},
        {"S+T+S", {{"T", "-"}, {"S", "CD"}}, "CD-C|"},
        {"S+S+S", {{"S", "AB"}}, "ABAB|"},
        {"T+S", {{"T", "ABCDEF"}, {"S", "X"}}, "ABCD|"},
        {"S+@TEXT@0", {{"S", "A"}}, "AXYZ|"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Assign(c.expression, c.contents), c.result) << c.expression;
        EXPECT_EQ(CountFreeRRegisters_adsp(), 16) << c.expression;
        EXPECT_EQ(CountFreeIRegisters_adsp(), 6) << c.expression;
    }
    // The constant is cut when compiled, with a warning.
    EXPECT_EQ(MainFrame().WarningCount(), 1);
}

// Where the declared sizes prove the result fits, the text is that of a copy
// into a string of no known size (byte for byte).
TEST_F(StringCapacityTest, CopiesThatFitAreUnchanged) {
    Declare("V", 2);
    Declare("W", 1);
    g_StringLiteralTable = {"XY", "ABCD"};
    for (const char* expression : {"V", "W+V", "V+@TEXT@0", "@TEXT@1", "S", "V+W+W", "@TEXT@0+V"}) {
        g_StringAssignTarget = "S";
        g_InternalLabelCounter = 0;
        const std::string bounded = CompileStringExpression_adsp(expression, "I5", 21062);
        g_StringCapacities_adsp.erase("@SLA@LDS");
        g_InternalLabelCounter = 0;
        const std::string unknown = CompileStringExpression_adsp(expression, "I5", 21062);
        g_StringCapacities_adsp["@SLA@LDS"] = 4;
        EXPECT_EQ(bounded, unknown) << expression;
        EXPECT_EQ(bounded.find("IF GT"), std::string::npos) << expression;
    }
    // A source of unknown size is bounded.
    g_VariableMap["X"] = "@SLA@LDX";
    g_StringAssignTarget = "S";
    g_InternalLabelCounter = 0;
    // The length read is cut to the size before it is written, and the end
    // word is written as 0 instead of copied.
    EXPECT_EQ(CompileStringExpression_adsp("X", "I5", 21062),
              "M0 = 1;\nI1 = I5;\nR0 = I0;\nR1 = @SLA@LDX ;\nR0 = R0 + R1 ;\nR0 = R0 + 1 ;\nI2 = R0 ;\n"
              "R0 = DM(I2 , M0 );\nR1 = 04 ;\ncomp( R0 , R1 ) ;\nIF GT R0 = R1 ;\nDM(I1 , M0 ) = R0 ;\n"
              "R1 = 0 ;\ncomp( R0 , R1 ) ;\nIF LE jumpr(PC,MASPRUNGINTERN1 );\nMASPRUNGINTERN0:;\n"
              "R1 = DM(I2 , M0 );\nDM(I1 , M0 ) = R1 ;\nR0 = R0 - 1;\nIF NE jumpr(PC, MASPRUNGINTERN0 );\n"
              "MASPRUNGINTERN1:;\nR1 = 0 ;\nDM(I1 , M0 ) = R1 ;\n");
    // Another destination than the assignment's register (a built-in's
    // temporary) has no declared size.
    StringTargetScope_adsp assignment("I5", 4);
    int type = kTypeString_adsp;
    EXPECT_EQ(CompileExpression_adsp("T", "I6", 21062, type).find("IF GT"), std::string::npos);
    EXPECT_NE(CompileExpression_adsp("T", "I5", 21062, type).find("IF GT"), std::string::npos);
}

} // namespace
