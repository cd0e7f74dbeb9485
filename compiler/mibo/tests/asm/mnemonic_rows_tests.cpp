// Every mnemonic the assembler knows, as one line without and one with a
// constant: the words it encodes to or the error it refuses it with, and
// whether the final pass puts a NOP between it and an LDIE load right
// behind it. The words follow from each instruction's opcode, its default
// stack modes, its constant rule and, for the jumps, the relative bit.
#include "mibo/tests/asm/asm_fixture.h"

#include "mibo/back/final_pass.h"

#include <set>

namespace {

// Errors are stored negated. A code word widened to int64_t is never negative, so the two cannot
// be confused in one column.
constexpr int64_t kNeeds = -115;   // error 115: the instruction needs a constant
constexpr int64_t kRefuses = -114; // error 114: it takes no constant

// A word holds the opcode in its top byte, 0x800000 for a pushed result, 0x100000 for a constant,
// the stack mode in bits 16 to 18 and the value in the low sixteen bits. ADD 5 is therefore
// 0x01900005: opcode 01, result, constant, mode 0, value 5.
struct MnemonicRow {
    const char* key;
    // Uses the instruction's mode for lines without a constant: ADD has mode 5 there, which gives
    // 0x01850000.
    int64_t bare;         // the words of "KEY", or the error
    // The mode can change with the constant: STI goes from 6 to 5. A numeric jump operand is
    // stored as written, so JMP 5 ends in 0005 wherever the line stands.
    int64_t withConstant; // of "KEY 5"
    // Tested with the bare key, in the second test below.
    bool nopBeforeLdie;
};

// clang-format off
const MnemonicRow kMnemonics[] = {
        {"LDC", kNeeds, 0xA0930005, false},
        {"LDI", 0x7F800000, 0x7F930005, true},
        {"STI", 0x81060000, 0x81150005, false},
        {"ADC", 0x01850000, 0x01900005, false},
        {"ADD", 0x01850000, 0x01900005, false},
        {"JMP", 0x50050000, 0x50100005, false},
        {"NOP", 0x00000000, kRefuses, false},
        {"JE", 0x54000000, 0x54160005, false},
        {"JG", 0x55000000, 0x55160005, false},
        {"JGE", 0x56000000, 0x56160005, false},
        {"JNE", 0x57000000, 0x57160005, false},
        {"JL", 0x58000000, 0x58160005, false},
        {"JLE", 0x59000000, 0x59160005, false},
        {"SUB", 0x03850000, 0x03900005, false},
        {"PROD", 0x73850000, kRefuses, true},
        {"HPROD", 0x75850000, kRefuses, true},
        {"DIV", 0x74850000, 0x74900005, true},
        {"AND", 0x07850000, 0x07900005, false},
        {"OR", 0x08850000, 0x08900005, false},
        {"XOR", 0x09850000, 0x09900005, false},
        {"SHL", 0x7A850000, 0x7A900005, true},
        {"SHR", 0x7B850000, 0x7B900005, true},
        {"ASHR", 0x7C850000, 0x7C900005, true},
        {"MIN", 0x0D850000, 0x0D900005, false},
        {"FSHL", 0x0A850000, 0x0A900005, false},
        {"FSHR", 0x0B850000, 0x0B900005, false},
        {"FASHR", 0x0C850000, 0x0C900005, false},
        {"MAX", 0x0E850000, 0x0E900005, false},
        {"ANDNOT", 0x0F850000, kRefuses, false},
        {"PACK", 0x12850000, kRefuses, false},
        {"NOT", 0x06800000, kRefuses, false},
        {"ABS", 0x10800000, kRefuses, false},
        {"NEG", 0x11800000, kRefuses, false},
        {"UPACK", 0x13830000, kRefuses, false},
        {"WAIT", 0x61050000, 0x61100005, true},
        {"WAITT", 0x62050000, kRefuses, true},
        {"ALTWAIT", 0x64000000, 0x64100005, false},
        {"STI1", 0x84050000, kRefuses, false},
        {"STI2", 0x85050000, kRefuses, false},
        {"STI3", 0x86050000, kRefuses, false},
        {"STI4", 0x87050000, kRefuses, false},
        {"LDI1", 0x84830000, kRefuses, false},
        {"LDI2", 0x85830000, kRefuses, false},
        {"LDI3", 0x86830000, kRefuses, false},
        {"LDI4", 0x87830000, kRefuses, false},
        {"STI1+", 0x88050000, kRefuses, false},
        {"STI2+", 0x89050000, kRefuses, false},
        {"STI3+", 0x8A050000, kRefuses, false},
        {"STI4+", 0x8B050000, kRefuses, false},
        {"LDI1+", 0x88830000, kRefuses, false},
        {"LDI2+", 0x89830000, kRefuses, false},
        {"LDI3+", 0x8A830000, kRefuses, false},
        {"LDI4+", 0x8B830000, kRefuses, false},
        {"LDTIMER", 0xA1830000, kRefuses, false},
        {"LDINDEX1", 0xAC830000, kRefuses, false},
        {"LDINDEX2", 0xAD830000, kRefuses, false},
        {"LDINDEX3", 0xAE830000, kRefuses, false},
        {"LDINDEX4", 0xAF830000, kRefuses, false},
        {"STINDEX1", 0xAC050000, 0xAC100005, false},
        {"STINDEX2", 0xAD050000, 0xAD100005, false},
        {"STINDEX3", 0xAE050000, 0xAE100005, false},
        {"STINDEX4", 0xAF050000, 0xAF100005, false},
        {"CALL", 0x51050000, 0x51100005, false},
        {"RET", 0x42000000, 0x42100005, false},
        {"LOOP", 0xD0050000, 0xD0150005, false},
        {"JIN", 0x5A060000, 0x5A160005, false},
        {"JNIN", 0x5B060000, 0x5B160005, false},
        {"IN", 0x71800000, 0x71930005, false},
        {"OUT", 0x71060000, 0x71150005, false},
        {"LDRET", 0xA2830000, kRefuses, false},
        {"STRET", 0xA2050000, 0xA2100005, false},
        {"LDINDEXE1", 0x68830000, kRefuses, false},
        {"LDINDEXE2", 0x69830000, kRefuses, false},
        {"STINDEXE1", 0x68050000, 0x68100005, false},
        {"STINDEXE2", 0x69050000, 0x69100005, false},
        {"LDREG", kNeeds, 0xA3930005, false},
        {"STREG", kNeeds, 0xA3150005, false},
        {"STIE1+", 0x6C050000, kRefuses, false},
        {"STIE1+E", 0x6E050000, kRefuses, false},
        {"STIE3+", 0x6E050000, kRefuses, false},
        {"LDIE2+", 0x6D830000, kRefuses, true},
        {"ZCNT", 0x14800000, kRefuses, false},
        {"ADDS", 0x15800000, 0x15930005, false},
};
// clang-format on

class MiboMnemonicRows : public AsmFixture_mibo {
protected:
    // The one word of `line`, or minus its error.
    int64_t Encoded(const std::string& line) {
        // Stays empty when Assemble raises an error, so the error has to be looked at before the
        // size.
        std::vector<uint32_t> words;
        const int error = ErrorOf_mibo([&] { words = Assemble({line}); });
        if (error) return -error;
        // The cast comes from an unsigned word, so 0xA0930005 stays positive. The -1 for any other
        // number of words, which error 1 gives as well, matches no row and makes the comparison
        // fail.
        return words.size() == 1 ? static_cast<int64_t>(words[0]) : -1;
    }
};

TEST_F(MiboMnemonicRows, EachMnemonicEncodesAsItsRowSays) {
    // Collects the keys of the table, to compare them with the registered mnemonics in both
    // directions.
    std::set<std::string> keys;
    for (const MnemonicRow& row : kMnemonics) {
        keys.insert(row.key);
        EXPECT_EQ(Encoded(row.key), row.bare) << row.key;
        // 5 fits the sixteen-bit field and the range of a shift count, so a row that accepts it
        // gets a single word and no prefix.
        EXPECT_EQ(Encoded(std::string(row.key) + " 5"), row.withConstant) << row.key << " 5";
    }
    // Every key of the assembler has its row.
    for (const auto& [key, encoder] : g_AsmState_mibo.MnemonicMap)
        EXPECT_TRUE(keys.count(key)) << key;
    // The loop has shown that the table has each registered key. Equal sizes then mean that it
    // names no key the assembler lacks, so a new mnemonic needs its row here and a removed one has
    // to leave the table.
    EXPECT_EQ(keys.size(), g_AsmState_mibo.MnemonicMap.size());
}

// Runs each key directly in front of LDIE2+ through the final pass. The pass does not encode, so
// bare LDC and LDREG go through here although the encoder refuses them with 115. STI expects no
// NOP: the gap behind a store is for plain loads, and LDIE2+ is an external one.
TEST_F(MiboMnemonicRows, AnLdieLoadWaitsBehindTheInstructionsThatNeedIt) {
    for (const MnemonicRow& row : kMnemonics) {
        // The final pass returns its lines with their line feed, so the input has one too and can
        // be compared unchanged.
        const std::string line = std::string(row.key) + "\n";
        std::vector<std::string> expected{line, "LDIE2+\n"};
        // Position 1 lies between the two lines. For PROD the expected text becomes PROD, NOP,
        // LDIE2+; the row of LDIE2+ itself expects a NOP between two equal loads.
        if (row.nopBeforeLdie) expected.insert(expected.begin() + 1, "NOP\n");
        std::vector<std::string> out;
        EXPECT_EQ(ErrorOf_mibo([&] { out = RunFinalPass_mibo({line, "LDIE2+\n"}, false); }), 0) << row.key;
        EXPECT_EQ(out, expected) << row.key;
    }
}

} // namespace
