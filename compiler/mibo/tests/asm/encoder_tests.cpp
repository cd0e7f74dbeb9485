/*
 * Checks how assembly lines become 32-bit code words and which errors refuse them. Whole lines go
 * through the fixture's Assemble, which finds an encoder by the line's key; some tests fetch one
 * with FindEncoder_mibo and call it directly, past that choice. The encoders are registered in
 * shared state, so a test that resets it has to register the mnemonics, and declare the labels it
 * needs, before it assembles again. Operands are hexadecimal.
 */
#include "mibo/tests/asm/asm_fixture.h"

#include "mibo/asm/encoder.h"
#include "mibo/asm/rewrite.h"

class EncoderTest : public AsmFixture_mibo {
protected:
    // One line through the prototype of key, whatever the line's own key.
    static uint32_t EncodeWith(const char* key, const std::string& line) {
        // Two words, since a constant in the long form puts a word of its own before the
        // instruction. The helper returns the first, so it suits lines that encode to one word.
        uint32_t words[2] = {0, 0};
        int count = 0;
        FindEncoder_mibo(key)->Encode(line, words, &count, nullptr);
        return words[0];
    }
};

// What each key encodes to is the mnemonic rows' test; here the registry's own rules.
TEST_F(EncoderTest, TwoKeysOfOneClassAndTheUnregisteredClasses) {
    // Two keys of one class: two objects, one encoding.
    EXPECT_NE(FindEncoder_mibo("ADC"), FindEncoder_mibo("ADD"));
    EXPECT_EQ(Assemble({"ADC 5", "ADD 5"}), (std::vector<uint32_t>{0x01900005, 0x01900005}));
    EXPECT_EQ(Assemble({"STIE1+E", "STIE3+"}), (std::vector<uint32_t>{0x6E050000, 0x6E050000}));
    // Keys are case-sensitive, so "add" is not found although "ADD" is.
    for (const char* missing : {"add", "LDIE1+", "LDIE3+", "LDIE4+", "LDINDEXE3", "STIE2+", "STINDEXE4"})
        EXPECT_EQ(FindEncoder_mibo(missing), nullptr) << missing;
    // The unregistered classes still exist under their class names.
    EXPECT_EQ(EncoderRows_mibo().size(), 90u);
    // Made by class name, which works although the key LDIE1+ was not found above.
    auto ldie1 = MakeEncoder_mibo("CMIBOBtocken_LDIE1_PLUS");
    ASSERT_NE(ldie1, nullptr);
    EXPECT_EQ(ldie1->opcodeWord, 0x98800000u);
    EXPECT_EQ(ldie1->nopBeforeLdie, 1);
    // Comes last, because it empties the mnemonic map.
    FreeMnemonics_mibo();
    EXPECT_TRUE(g_AsmState_mibo.MnemonicMap.empty());
}

TEST_F(EncoderTest, ClassConstantsFollowTheSharedMnemonicTable) {
    struct Row {
        const char* key;
        uint32_t plain, immediate;
        int accepts, needs, pushes, second, computed, operands, nop;
    };
    // plain is the stack mode of a line without a constant, immediate the one with a constant,
    // both in place at bits 16 to 18. STI has 0x60000 and 0x50000: bare it encodes to 0x81060000,
    // with 5 to 0x81150005, where 0x100000 marks the constant.
    for (const Row& r :
         {Row{"LDC", 0x30000, 0x30000, 1, 1, 1, 0, 0, 1, 0},
          Row{"STI", 0x60000, 0x50000, 1, 0, 0, 0, 0, 2, 0}, Row{"UPACK", 0x30000, 0, 0, 0, 1, 1, 1, 1, 0},
          Row{"JE", 0, 0x60000, 1, 1, 0, 0, 0, 3, 0}, Row{"RET", 0, 0, 0, 0, 0, 0, 0, 0, 0},
          Row{"SHL", 0x50000, 0, 1, 0, 1, 0, 1, 2, 1}, Row{"LDIE2+", 0x30000, 0, 0, 0, 1, 0, 0, 0, 1}}) {
        const CMIBOBtocken& e = *FindEncoder_mibo(r.key);
        EXPECT_EQ(e.defaultModePlain, r.plain) << r.key;
        EXPECT_EQ(e.defaultModeImmediate, r.immediate) << r.key;
        EXPECT_EQ(e.acceptsConstant, r.accepts) << r.key;
        EXPECT_EQ(e.needsConstant, r.needs) << r.key;
        EXPECT_EQ(e.pushesResult, r.pushes) << r.key;
        EXPECT_EQ(e.secondResult, r.second) << r.key;
        EXPECT_EQ(e.computedResult, r.computed) << r.key;
        EXPECT_EQ(e.operandCount, r.operands) << r.key;
        EXPECT_EQ(e.nopBeforeLdie, r.nop) << r.key;
    }
}

TEST_F(EncoderTest, EncodesLinesIntoWords) {
    Labels({"MA@X", "MA@L", "MA@ALTWAIT"});
    struct Row {
        // Assembled together, because a high half and the instruction behind it depend on each
        // other.
        std::vector<std::string> lines;
        std::vector<uint32_t> words;
    };
    // The low sixteen bits are sign-extended, so a word in front supplies the high half, inverted
    // when bit 15 is set. ADD 12345 has bit 15 clear and gets 0x00000001; ADD 18000 has it set,
    // and high half 1 becomes 0xFFFE. LDC -8000 fits as it is and takes one word. (ABS) clears the
    // relative bit 0x10000000 of a jump. A label operand leaves the field zero until the jumps are
    // resolved.
    const Row rows[] = {
        {{"LDC 7FFF"}, {0xA0937FFF}},
        {{"LDC 8000"}, {0x0000FFFF, 0xA0938000}},
        {{"LDC -8000"}, {0xA0938000}},
        {{"ADD 12345"}, {0x00000001, 0x01902345}},
        {{"ADD 18000"}, {0x0000FFFE, 0x01908000}},
        {{"ADD 8000"}, {0x0000FFFF, 0x01908000}},
        {{"LDI 1 (HIGH)"}, {0x7F800001}},
        // A low half with bit 15 set after a high half inverts that half.
        {{"LDI 1 (HIGH)", "ADD 8000"}, {0x7F80FFFE, 0x01908000}},
        {{"ADD 1 (HIGH)", "ADD 8000"}, {0x0185FFFE, 0x01908000}},
        {{"ADD 1 (HIGH)", "ADD 12345"}, {0x01850001, 0x01902345}},
        {{"ADD"}, {0x01850000}},
        {{"ADD 5 (DUP) (CRIT)"}, {0x01D10005}},
        {{"ADD 5 (DOWN2)"}, {0x01960005}},
        {{"ADD 5 (UP2)"}, {0x01960005}},
        {{"SHL 1F"}, {0x7A90001F}},
        {{"SHL 20 (HIGH)"}, {0x7A850020}},
        {{"NOP 5 (HIGH)"}, {0x00000005}},
        {{"NOP"}, {0x00000000}},
        {{"JMP 10"}, {0x50100010}},
        {{"JMP 10 (ABS)"}, {0x40100010}},
        {{"JMP 12345"}, {0x50102345}},
        {{"JE MA@X"}, {0x54160000}},
        {{"ALTWAIT MA@ALTWAIT (REL)"}, {0x64100000}},
        {{"RET"}, {0x42000000}},
        {{"RET (REL)"}, {0x52000000}},
        // Without a default: mode 0.
        {{"JE"}, {0x54000000}},
        {{"RET 5"}, {0x42100005}},
        {{"LOOP 3"}, {0xD0150003}},
        {{"LDI 0ffffffff"}, {0x7F93FFFF}},
    };
    // Starts each row from a fresh state, so labels and fixups of one row do not reach the next.
    for (const Row& row : rows) {
        ResetCompilerState_mibo();
        RegisterMnemonics_mibo(0);
        Labels({"MA@X", "MA@L", "MA@ALTWAIT"});
        std::vector<uint32_t> words;
        int error = ErrorOf_mibo([&] { words = Assemble(row.lines); });
        EXPECT_EQ(error, 0) << row.lines.back();
        EXPECT_EQ(words, row.words) << row.lines.back();
    }
}

TEST_F(EncoderTest, RejectsOperandsWithTheirErrors) {
    struct Row {
        const char* line;
        int error;
    };
    // 114 refuses a constant, 115 misses one, 6 is a value out of range and 1 a key without
    // encoder, among others. A shift count ends at 1F, so 20 fails. LDC 1 (HIGH) gives 115: a high
    // half does not count as the constant LDC needs. No labels are declared after the reset, hence
    // the 1 for ALTWAIT MA@X.
    for (const Row& row : {Row{"NOP 5", 114}, Row{"ANDNOT 1", 114}, Row{"LDC 1 (HIGH)", 115}, Row{"LDC", 115},
                           Row{"JE 10 (ABS)", 1}, Row{"SHL 20", 6}, Row{"SHR -1", 6}, Row{"LDREG", 115},
                           // More than eight hexadecimal digits would wrap.
                           Row{"LDC 123456789", 6}, Row{"ADD 0123456789", 6}, Row{"ALTWAIT MA@X", 1},
                           Row{"JMPX 5", 1}, Row{"add 5", 1}}) {
        ResetCompilerState_mibo();
        RegisterMnemonics_mibo(0);
        EXPECT_EQ(ErrorOf_mibo([&] { Assemble({row.line}); }), row.error) << row.line;
    }
    // Lines whose key matches no encoder (error 1 there) still meet the
    // encoder's own rules when they reach it.
    EXPECT_EQ(ErrorOf_mibo([] { EncodeWith("LDC", "LDC XYZ"); }), 115);
    EXPECT_EQ(ErrorOf_mibo([] { EncodeWith("LDC", "LDC MA@NONE"); }), 115);
    // The unknown (FOO) is ignored, while (REV) selects mode 4.
    EXPECT_EQ(EncodeWith("ADD", "ADD 5 (FOO) (REV)"), 0x01940005u);
    // An operand that is neither number nor label is passed over, which leaves the word of a bare
    // ADD.
    EXPECT_EQ(EncodeWith("ADD", "ADD WHATEVER"), 0x01850000u);
    EXPECT_EQ(EncodeWith("JMP", "JMP WHATEVER"), 0x50050000u);
    EXPECT_STREQ(CompileErrorText(114, true), "Constant is not permitted for this assembler instruction.");
    EXPECT_STREQ(CompileErrorText(115, true), "This assembler instruction requires a constant.");
}

TEST_F(EncoderTest, PatchesOnlyShortValuesIntoJumpsAndLdc) {
    for (const char* key : {"JMP", "LDC", "ALTWAIT"}) {
        CMIBOBtocken& e = *FindEncoder_mibo(key);
        uint32_t word = 0x50100000;
        // Replaces the low sixteen bits and keeps the upper half; -1 becomes FFFF.
        EXPECT_EQ(e.PatchImmediate(-1, &word, 1), 1);
        EXPECT_EQ(word, 0x5010FFFFu);
        // 0x8000 is one more than a signed 16-bit field holds.
        EXPECT_EQ(ErrorOf_mibo([&] { e.PatchImmediate(0x8000, &word, 1); }), 1) << key;
        EXPECT_EQ(ErrorOf_mibo([&] { e.PatchImmediate(1, &word, 2); }), 1) << key;
    }
    uint32_t word = 0;
    // Returns 0 instead of raising an error: ADD takes no patched value.
    EXPECT_EQ(FindEncoder_mibo("ADD")->PatchImmediate(1, &word, 1), 0);
}

// A constant outside the 16-bit field takes the second word, unless it is a
// high half.
TEST_F(EncoderTest, ConstantsBeyondSixteenBitsTakeTheLongForm) {
    Labels({"MA1"});
    struct Row {
        const char* line;
        int longForm, words;
    };
    // The limits are those of a signed 16-bit value: 0ffff8000 is -32768 and fits, 0ffff7fff is
    // one less and does not. NeedsLongForm looks at the value alone, so ADD 08000 (HIGH) answers 1
    // though Encode writes one word. A label operand reports a count of -1.
    for (const Row& r : {Row{"LDC 07fff", 0, 1}, Row{"LDC 08000", 1, 2}, Row{"LDC 0ffff8000", 0, 1},
                         Row{"LDC 0ffff7fff", 1, 2}, Row{"ADD 08000 (HIGH)", 1, 1}, Row{"LDC MA1", 0, -1},
                         Row{"ADD 012345 (DUP)", 1, 2}, Row{"NOP", 0, 1}}) {
        // MA1 has to be declared by now; an unknown label would stay in the key, and the lookup
        // would give no encoder to dereference.
        const std::string key = BuildMnemonicKey_mibo(r.line);
        CMIBOBtocken& e = *FindEncoder_mibo(key);
        EXPECT_EQ(e.NeedsLongForm(r.line), r.longForm) << r.line;
        uint32_t words[2] = {0, 0};
        int count = 0;
        EXPECT_EQ(ErrorOf_mibo([&] { e.Encode(r.line, words, &count, nullptr); }), 0) << r.line;
        EXPECT_EQ(count, r.words) << r.line;
    }
}
