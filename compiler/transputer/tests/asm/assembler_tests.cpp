/*
 * Checks the bytes that single assembler lines turn into, from bare prefix chains up to array,
 * DATA and FIFO operands and the placeholders of run-time calls. An operand is resolved through
 * global maps from names to slot numbers, so a test fills those maps, registers the mnemonic
 * tokens for one processor code and then assembles a line. RunChain serves as an independent
 * decoder: the chain tests compare its result with the value that was encoded, not with a second
 * encoder.
 */
#include "transputer/tests/transputer_fixture.h"

#include "transputer/asm/operand_text.h"

using namespace transputer;
using namespace transputer_test;

namespace {

class AssemblerTest : public TransputerTest {};

TEST_F(AssemblerTest, ConstantsTakeTheShortestPrefixChain) {
    // Operands are hexadecimal, so ldc 10 loads 16: prefix 21, then 40. A negative one starts with
    // a 6x byte, which inverts: for -101 the operand runs through FFFFFFE0 and FFFFFEF0 to
    // FFFFFEFF. An operation such as rev has no operand and ignores the 5.
    const struct {
        const char* line;
        const char* bytes;
    } cases[] = {
        {"ldc 3", "43"},
        {"ldc 10", "21 40"},
        {"ldc 3F8", "23 2F 48"},
        {"ldc 12345", "21 22 23 24 45"},
        {"ldc -1", "60 4F"},
        {"ldc -10", "60 40"},
        {"ldc -101", "61 2F 4F"},
        {"ldc 80000000", "67 20 20 20 20 20 20 40"},
        {"ldc 7FFFFFFF", "27 2F 2F 2F 2F 2F 2F 4F"},
        {"ajw -6", "60 BA"},
        {"rev", "F0"},
        {"rev 5", "F0"},
        {"fpudivby2", "21 41 2A FB"},
        {"nop", "63 F0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(AssembleOne(c.line)), c.bytes) << c.line;
}

// The operand a chain leaves, run as the processor runs its prefixes.
int32_t RunChain(const Bytes& chain) {
    // Each byte first adds its low four bits; 2x then shifts, 6x inverts and shifts, and another
    // byte ends the chain. For 60 4F: 0 is inverted and shifted to FFFFFFF0, then F makes
    // FFFFFFFF, which is -1. Unsigned arithmetic keeps the shifts and the inversion well defined.
    uint32_t operand = 0;
    for (uint8_t b : chain) {
        operand |= b & 0xF;
        if ((b & 0xF0) == 0x20)
            operand <<= 4;
        else if ((b & 0xF0) == 0x60)
            operand = ~operand << 4;
    }
    return static_cast<int32_t>(operand);
}

TEST_F(AssemblerTest, EveryChainLengthLoadsItsValue) {
    for (int32_t v : {0, 15, 16, 255, 256, -16, -256, -257, -4096, 0x7FFFFFF, -0x10000001, INT32_MIN}) {
        // A chain may be longer than needed and must still load the same value, up to eight bytes
        // for the eight hexadecimal digits of a word. Padding 5 to four bytes gives three 20
        // prefixes, which add nothing.
        for (int length = ShortestChainLength(v); length <= 8; ++length)
            EXPECT_EQ(RunChain(PrefixChain(v, 0x40, length)), v) << v << " in " << length;
    }
    EXPECT_EQ(Hex(PrefixChain(5, 0x00, 4)), "20 20 20 05");
    EXPECT_EQ(Hex(PrefixChain(-1, 0xA0, 3)), "60 2F AF");
    // A request outside the possible lengths is refused: -1 needs two bytes and a ninth digit does
    // not exist.
    EXPECT_EQ(ErrorOf([] { PrefixChain(-1, 0xA0, 1); }), 1);
    EXPECT_EQ(ErrorOf([] { PrefixChain(1, 0xA0, 9); }), 1);
    Bytes code = {0x11, 0x22};
    EXPECT_EQ(WriteTransputerInstructionAt(code, 1, 0, 0x00), 1);
    EXPECT_EQ(Hex(code), "11 00 22");
    EXPECT_EQ(ErrorOf([&] { WriteTransputerInstructionAt(code, 0, 0x10000000, 0x00); }), 3);
}

TEST_F(AssemblerTest, NoShorterChainLoadsTheValue) {
    // The edges of each length: a negative chain holds one digit less than
    // a positive one of its length, from -0x100 on.
    const struct {
        int32_t value;
        // A negative value needs an inverting prefix, so -1 already takes two bytes. That one
        // prefix reaches down to -256, because 6F turns into FFFFFF00; -257 needs a third byte.
        int length;
    } edges[] = {{0, 1},        {15, 1},       {16, 2},        {255, 2},      {256, 3},   {-1, 2},
                 {-16, 2},      {-17, 2},      {-256, 2},      {-257, 3},     {-4096, 3}, {-4097, 4},
                 {-0x10000, 4}, {-0x10001, 5}, {INT32_MIN, 8}, {INT32_MAX, 8}};
    for (const auto& e : edges)
        EXPECT_EQ(ShortestChainLength(e.value), e.length) << e.value;
    // Around every power of 16, no chain one byte shorter gives the value.
    for (int shift = 0; shift < 32; shift += 4)
        for (int64_t base : {int64_t{1} << shift, -(int64_t{1} << shift)})
            for (int64_t d = -2; d <= 2; ++d) {
                const int64_t wide = base + d;
                if (wide < INT32_MIN || wide > INT32_MAX) continue;
                const auto v = static_cast<int32_t>(wide);
                const int length = ShortestChainLength(v);
                ASSERT_EQ(RunChain(PrefixChain(v, 0x40, length)), v) << v;
                // Two bytes are the least for a negative value and one for the others. Below that
                // PrefixChain throws instead of returning a chain to compare.
                if (length > (v < 0 ? 2 : 1)) {
                    EXPECT_NE(RunChain(PrefixChain(v, 0x40, length - 1)), v) << v << " fits " << length - 1;
                }
            }
}

TEST_F(AssemblerTest, RegistryHoldsTheSameMnemonicsForEveryProcessor) {
    RegisterMnemonics(200);
    std::vector<std::string> keys200;
    for (const auto& [key, token] : g_StatementMap) {
        keys200.push_back(key);
        EXPECT_EQ(token->m_ProcessorCode, 200);
        EXPECT_EQ(token->m_Mnemonic, key);
    }
    // Emptied so that the second key list comes from the registration for 800 alone.
    g_StatementMap.clear();
    RegisterMnemonics(800);
    std::vector<std::string> keys800;
    for (const auto& [key, token] : g_StatementMap)
        keys800.push_back(key);
    EXPECT_EQ(keys200.size(), 87u);
    EXPECT_EQ(keys200, keys800);
    EXPECT_EQ(MnemonicNames().size(), 87u);
    EXPECT_EQ(MakeMnemonicToken("fpur64tor32")->m_Mnemonic, "fpur64tor32");
    EXPECT_EQ(Hex(MakeMnemonicToken("fpur64tor32")->m_Opcode), "48 2A FB");
}

TEST_F(AssemblerTest, OperandErrorsLeaveNoBytes) {
    g_LocalAddressMap["ILNNWTIME"] = "1";
    const struct {
        const char* line;
        int error;
    } cases[] = {
        {"ldl", 1},     // no blank
        {"ldl ", 1},    // empty operand
        {"ldc X1", 10}, // a name, or hex without its leading digit
        {"ldc -X1", 10}, {"ldl ILNUNKNOWN", 10}, {"ldl IGNUNKNOWN", 10}, {"ldl IL", 10},
        {"j 12", 1},     {"ldl ILAX5]", 12},     {"ldl ILAX[5", 13},
    };
    g_LocalAddressMap["ILAX"] = "10";
    for (const auto& c : cases) {
        RegisterMnemonics(800);
        // The stray byte shows that a failing line clears the output; an untouched buffer would
        // still hold 99.
        Bytes out = {0x99};
        const std::string mnemonic = std::string(c.line).substr(0, std::string(c.line).find(' '));
        const int error = ErrorOf([&] { g_StatementMap.at(mnemonic)->AssembleLine(c.line, out, 0); });
        EXPECT_EQ(error, c.error) << c.line;
        EXPECT_TRUE(out.empty()) << c.line;
    }
    EXPECT_EQ(ErrorOf([&] {
                  Bytes out;
                  g_StatementMap.at("rev")->AssembleLine("", out, 0);
              }),
              1);
}

TEST_F(AssemblerTest, ScalarAndArrayOperands) {
    // Slot numbers are decimal text, unlike the hexadecimal ldc operands: slot 20 assembles to 21
    // D4. Element 3 of ILAX at 10 is slot 13. A LONG element takes two words, so LLAX[2]U lies at
    // 10 + 2 * 2 = 14, and a variable index is shifted left by one.
    g_LocalAddressMap = {{"ILNNWTIME", "1"}, {"ILNSLOT20", "20"}, {"ILAX", "10"},      {"LLAX", "10"},
                         {"ILNI", "5"},      {"LLNKU", "7"},      {"ILN@REGSAV", "30"}};
    g_GlobalAddressMap = {{"IGAX", "100"}, {"IGNPROZESS_FEHLER", "1778"}};
    g_VariableMap = {{"I", "ILNI"}, {"K", "LLNK"}, {"X", "IGAX"}};
    const struct {
        const char* line;
        const char* bytes;
    } cases[] = {
        {"ldl ILNNWTIME", "71"},
        {"stl ILNSLOT20", "21 D4"},
        {"ldnl IGNPROZESS_FEHLER", "26 2F 32"},
        {"ldl ILAX[3]", "7D"},
        {"ldl ILAX[I]", "75 1A FA 30"},
        {"stl ILAX[I]", "75 1A FA E0"},
        {"ldlp ILAX[I]", "75 1A FA"},
        {"stl LLAX[2]U", "DE"},
        {"ldl LLAX[K]U", "77 41 24 F1 1A FA 30"},
        {"ldl LLAX[K]", "77 41 24 F1 81 1A FA 30"},
        {"ldnl IGAX[2]", "26 36"},
        {"ldnl IGAX[I]", "75 F0 26 54 FA 30"},
    };
    for (const auto& c : cases) {
        RegisterMnemonics(800);
        EXPECT_EQ(Hex(AssembleOne(c.line)), c.bytes) << c.line;
    }
    RegisterMnemonics(800);
    EXPECT_EQ(ErrorOf([] { AssembleOne("ldnl ILAX[I]"); }), 1);
    g_VariableMap.erase("X");
    EXPECT_EQ(ErrorOf([] { AssembleOne("ldnl IGAX[2]"); }), 16);
}

TEST_F(AssemblerTest, TwoDimensionalLocalArrays) {
    g_LocalAddressMap = {{"ILDM", "10"}, {"ILNI", "5"}, {"ILNJ", "6"}, {"ILN@REGSAV", "3"}};
    // The row length 4 turns [2][3] into (2 - 1) * 4 + 3 = 7, the ldc 47. Slot 3 keeps the value
    // beneath the operand on the stack while the address is computed, and it is loaded back at the
    // end.
    g_ArraySizes = {{"M", "4"}};
    g_VariableMap = {{"I", "ILNI"}, {"J", "ILNJ"}};
    const struct {
        const char* line;
        const char* bytes;
    } cases[] = {
        {"ldl ILDM[2][3]", "D3 47 1A FA 30 73 F0"},
        {"stl ILDM[2][3]", "F0 D3 47 1A FA E0 73"},
        {"ldlp ILDM[1][J]", "D3 40 76 F5 1A FA 50 73 F0"},
        {"ldl ILDM[I][J]", "D3 75 41 FC 44 25 F3 76 F5 1A FA 30 73 F0"},
        {"ldl ILDM[I][2]", "D3 75 41 FC 44 25 F3 42 F5 1A FA 30 73 F0"},
    };
    for (const auto& c : cases) {
        RegisterMnemonics(800);
        EXPECT_EQ(Hex(AssembleOne(c.line)), c.bytes) << c.line;
    }
}

TEST_F(AssemblerTest, DataAndFifoOperands) {
    g_LocalAddressMap = {{"ILN@REGSAV", "3"}, {"ILNBUFFPOINTER_3", "8"}, {"ILNI", "5"}};
    g_GlobalAddressMap = {{"IGDDATA", "40"}, {"JGDDATA", "40"}, {"JGBDATA", "40"}};
    g_VariableMap = {
        {"DATA[1]", "IGDDATA[1]"}, {"DATA[2]", "JGDDATA[2]"}, {"DATA[3]", "JGBDATA[3]"}, {"I", "ILNI"}};
    // A DATA element is reached through its table word: 40 + 1 for DATA[1]. INTEGER index 5 is 20
    // bytes further on, SHORT index 5 is 10, fetched with a two-byte move and sign-extended. The
    // FIFO line takes its place from slot 8, the buffer pointer, not from the written 9.
    const struct {
        int code;
        const char* line;
        const char* bytes;
    } cases[] = {
        {800, "ldnl IGDDATA[1][5]", "F0 D3 40 D0 22 59 30 21 44 F5 30 73 F0"},
        {450, "ldnl IGDDATA[1][5]", "F0 D3 40 D0 22 59 30 21 44 25 F2 30 73 F0"},
        {800, "ldnl JGDDATA[2][5]",
         "F0 D3 40 D0 42 F0 22 58 FA 30 4A F5 10 42 24 FA 70 73 F0 28 20 20 40 23 FA"},
        {800, "stnl IGDDATA[1][I]", "F0 D0 22 59 30 75 42 24 F1 F5 70 F0 E0"},
        {800, "ldnl JGBDATA[3][9]",
         "F0 D3 40 D0 43 F0 22 58 FA 30 78 41 24 F1 F5 10 42 24 FA 70 73 F0 28 20 20 "
         "40 23 FA"},
        {200, "ldnlp IGDDATA[1][1]O", "F0 D3 40 D0 41 F0 22 58 FA 30 42 F5 82 73 F0"},
    };
    for (const auto& c : cases) {
        g_StatementMap.clear();
        RegisterMnemonics(c.code);
        EXPECT_EQ(Hex(AssembleOne(c.line, c.code)), c.bytes) << c.code << " " << c.line;
    }
    g_StatementMap.clear();
    RegisterMnemonics(800);
    EXPECT_EQ(ErrorOf([] { AssembleOne("ldnl IGDDATA[7][1]"); }), 16);
    EXPECT_EQ(ErrorOf([] { AssembleOne("ldnl IGDDATA[1][Q]"); }), 22);
    EXPECT_EQ(ErrorOf([] { AssembleOne("ldnl IGDDATA[1]"); }), 10);
    EXPECT_EQ(ErrorOf([] { AssembleOne("ldl IGDDATA[1][1]"); }), 1);
}

TEST_F(AssemblerTest, CallsGetAPlaceholderAndAFixUp) {
    const struct {
        int code;
        const char* bytes;
    } cases[] = {{800, "6F 20 20 20 20 90"},
                 {400, "6F 20 20 20 20 90"},
                 {200, "6F 20 20 90"},
                 {450, "6F 20 20 20 20 20 90"}};
    for (const auto& c : cases) {
        // Drops the fix-up of the previous processor, so that the one counted below belongs to
        // this call.
        ResetTransputerState();
        RegisterMnemonics(c.code);
        EXPECT_EQ(Hex(AssembleOne("call 3", c.code, 17)), c.bytes) << c.code;
        ASSERT_EQ(g_RuntimeCallFixups.size(), 1u);
        EXPECT_EQ(g_RuntimeCallFixups[0]->m_Position, 17);
        EXPECT_EQ(g_RuntimeCallFixups[0]->m_Routine, 3);
    }
}

} // namespace
