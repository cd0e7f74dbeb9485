// Lines: labels, the split, the line rules, word placement and the faults.
#include "tiger/asm/asm_state.h"
#include "tiger/asm/ialu_encoders.h"
#include "tiger/asm/pattern.h"
#include "tiger/tests/asm/asm_fixture.h"

namespace {

TEST_F(TigerAsm, LinesSplitAtSemicolonsWithBlanksKept) {
    InstructionLine_tiger line;
    EXPECT_EQ(SplitInstructionLine_tiger(line, "CJMP = XR1;STAT = R0;;"), 2);
    EXPECT_EQ(line[0]->GetText(), "CJMP = XR1");
    EXPECT_EQ(line[1]->GetText(), "STAT = R0");
    EXPECT_EQ(line[1]->Position, 2);
    EXPECT_EQ(SplitInstructionLine_tiger(line, "IF NKLE;do, L[K15 += 2] = K13 ;;"), 2);
    EXPECT_EQ(line[0]->GetText(), "IF NKLE");
    EXPECT_EQ(line[1]->GetText(), "do, L[K15 += 2] = K13 ");
}

TEST_F(TigerAsm, LabelsAreDefinedOnceAtTheNextWord) {
    std::vector<uint32_t> code = Assemble({"NOP;;"});
    EXPECT_EQ(TakeLabelDefinition_tiger("LABEL1:", 1), "");
    EXPECT_EQ(g_AsmState_tiger.LabelAddressMap["LABEL1"], "1");
    ASSERT_EQ(g_AsmState_tiger.LabelRecords.size(), 1u);
    EXPECT_EQ(g_AsmState_tiger.LabelRecords[0]->m_Position, 1);
    EXPECT_EQ(TakeLabelDefinition_tiger("LABEL1:", 5), "LABEL1:");
    EXPECT_EQ(TakeLabelDefinition_tiger("OTHER:", 5), "OTHER:");
    EXPECT_EQ(TakeLabelDefinition_tiger(":X", 5), ":X");
}

TEST_F(TigerAsm, ExtensionWordLandsInTheSecondWordOfTheLine) {
    // position 1: (main, extension); 2: (A, extension, main); 3: (A, extension, B, main)
    EXPECT_EQ(Assemble({"J0 = 12345678;;"}), (std::vector<uint32_t>{0x0980D678, 0xB2123400}));
    EXPECT_EQ(Assemble({"NOP;J0 = 12345678;;"}), (std::vector<uint32_t>{0x33C00000, 0x32123400, 0x8980D678}));
    EXPECT_EQ(Assemble({"NOP;XR5=R3+R4;J0 = 12345678;;"}),
              (std::vector<uint32_t>{0x33C00000, 0x32123400, 0x24001464, 0x8980D678}));
    // The second immediate load of a line runs on the K-IALU.
    EXPECT_EQ(Assemble({"J1 = J2 + J3;J0 = 12345678;;"}),
              (std::vector<uint32_t>{0x0C010206, 0x72123400, 0x9980D678}));
    // The rotation takes the word before it, whichever instruction wrote it...
    EXPECT_EQ(Assemble({".C_ALLIGN(4);NOP;J0 = 12345678;;"}),
              (std::vector<uint32_t>{0x32123400, 0x33C00000, 0x8980D678}));
    // ...and with no word before it the long form stays (main, extension).
    EXPECT_EQ(Assemble({".C_ALLIGN(4);.C_ALLIGN(4);J0 = 12345678;;"}),
              (std::vector<uint32_t>{0x0980D678, 0xB2123400}));
    // Offsets of eight bits keep the short form: one of them still fits fourth in a line.
    EXPECT_EQ(Assemble({"NOP; NOP; NOP; XR0=[J0+7F];;"}).size(), 4u);
    EXPECT_EQ(Assemble({"NOP; NOP; NOP; XR0=[J0+-80];;"}).size(), 4u);
}

TEST_F(TigerAsm, ImmediateLoadsTakeTheLongFormJustOutsideFifteenBits) {
    // The short form holds -0x4000..0x3FFF; one step out needs the extension.
    const struct {
        const char* text;
        int32_t value;
        size_t words;
    } cases[] = {
        {"J0 = 3FFF;;", 0x3FFF, 1},   {"J0 = 4000;;", 0x4000, 2}, {"J0 = -4000;;", -0x4000, 1},
        {"J0 = -4001;;", -0x4001, 2}, {"J0 = 0;;", 0, 1},         {"J0 = -1;;", -1, 1},
        {"J0 = 7FFF;;", 0x7FFF, 2},   {"J0 = 8000;;", 0x8000, 2}, {"J0 = -8000;;", -0x8000, 2},
    };
    for (const auto& c : cases) {
        const std::vector<uint32_t> code = Assemble({c.text});
        ASSERT_EQ(code.size(), c.words) << c.text;
        int32_t loaded;
        if (code.size() == 1)
            loaded = static_cast<int32_t>(code[0] << 17) >> 17; // 15 bits, sign-extended
        else
            loaded = static_cast<int32_t>((code[1] & 0xFFFF80u) << 8 | (code[0] & 0x7FFFu));
        EXPECT_EQ(loaded, c.value) << c.text;
    }
}

TEST_F(TigerAsm, ElseAndDoSetBitThirtyOnTheMainWord) {
    EXPECT_EQ(Assemble({"IF XAEQ;ELSE, XR5=R3+R4;;"}), (std::vector<uint32_t>{0x33500000, 0xE4001464}));
    EXPECT_EQ(Assemble({"IF XAEQ;DO, XR5=R3+R4;;"}), (std::vector<uint32_t>{0x33500000, 0xE4001464}));
    // The pieces of a line are not trimmed: a blank after ";" hides the block letter.
    EXPECT_EQ(Assemble({"NOP; XR5=R3+R4;;"}), (std::vector<uint32_t>{0x33C00000, 0xAC001464}));
}

TEST_F(TigerAsm, JumpsToLabelsLeaveARecord) {
    EXPECT_EQ(Assemble({"JUMP LABEL1;;"}), (std::vector<uint32_t>{0xF1080000}));
    ASSERT_EQ(g_AsmState_tiger.JumpRecords.size(), 1u);
    EXPECT_EQ(g_AsmState_tiger.JumpRecords[0]->m_TargetLabel, "LABEL1");
    EXPECT_EQ(Assemble({".C_ALLIGN(4);;"}), (std::vector<uint32_t>{}));
    ASSERT_EQ(g_AsmState_tiger.JumpRecords.size(), 2u);
    EXPECT_EQ(g_AsmState_tiger.JumpRecords[1]->m_TargetLabel, "");
    EXPECT_EQ(Assemble({"CALL @CALL_ADDRESS@22 (ABS);;"}), (std::vector<uint32_t>{0xF0880000}));
    EXPECT_EQ(g_AsmState_tiger.JumpRecords.back()->m_TargetLabel, "@CALL_ADDRESS@22");
}

TEST_F(TigerAsm, LineRuleFaultsAreErrorOne) {
    const char* bad[] = {
        "NOP; NOP; NOP; NOP; NOP;;",         // five instructions
        "NOP; NOP; NOP; J0 = 12345678;;",    // two words at position 4
        "J0 = 12345678; J1 = 12345678;;",    // two long forms
        "J1 = J2 + J3; J4 = J5 + J6;;",      // the J-IALU twice
        "K1 = K2 + K3; K4 = K5 + K6;;",      // the K-IALU twice
        "XR5 = YR6; XR6 = YR7; XR7 = YR8;;", // no unit left for the third move
        "XR1:0 = YR3:0;;",                   // widths differ
        "IF JGT, JUMP LABEL1;;",             // no such J condition
        "IF KNE, JUMP LABEL1;;",             // nor K condition
        "CALL @CALL_ADDRESS@22;;",           // run-time call without (ABS)
        "XR0 = Q[J0 + 4];;",                 // single register, quad access
        "Q[J0 + J1] = XR0;;",
        "L[J0 + 4] = XR3:0;;",
        "NOP; NOP; [J0+80]=XR0; [J0+80]=XR1;;", // would need six words
    };
    for (const char* line : bad)
        EXPECT_EQ(ErrorOf([&] { Assemble({line}); }), 1) << line;
}

TEST_F(TigerAsm, RegisterLookup) {
    int g = -1, n = -1;
    EXPECT_TRUE(ParseUregOperand_tiger("XR1:0", &g, &n));
    EXPECT_EQ(g * 100 + n, 0);
    EXPECT_TRUE(ParseUregOperand_tiger("J31:28", &g, &n));
    EXPECT_EQ(g * 100 + n, 1228);
    EXPECT_TRUE(ParseUregOperand_tiger("FXR5", &g, &n));
    EXPECT_EQ(g * 100 + n, 5);
    EXPECT_TRUE(ParseUregOperand_tiger("IVTIMER1P", &g, &n));
    EXPECT_EQ(g * 100 + n, 5721);
    for (const char* none : {"XR32", "J32", "J05", "XR", "X5", "FR5", "IVTIMER01P"})
        EXPECT_FALSE(ParseUregOperand_tiger(none, &g, &n)) << none;
}

} // namespace

namespace {

// Malformed text ends in error 1 or encodes; it never reads outside its text.
TEST_F(TigerAsm, MalformedLinesNeverCrash) {
    const char* lines[] = {"",
                           ";;",
                           ";",
                           ":",
                           "JUMP;;",
                           "JUMP(;;",
                           "CALL (ABS);;",
                           "IF ;;",
                           "IF N;;",
                           "IF X, NOP;;",
                           "TRAP(;;",
                           "[;;",
                           "Q[;;",
                           "XR5=[;;",
                           "[J0+;;",
                           "XR5=;;",
                           "=;;",
                           "XTR1:0=MAX(;;",
                           "XR5=PERMUTE(;;",
                           "XR3=TR5,TR5=DESPREAD(;;",
                           "XR5=MR1:0,;;",
                           "MR+=;;",
                           "XR5 = LSHIFT;;",
                           "XBITEST;;",
                           "J5 = J;;",
                           "COMP(;;",
                           "XR:=R:+R:;;",
                           "@@;;",
                           "XR5 = @IGN@;;",
                           "ELSE,;;",
                           "DO;;",
                           "\xff\xfe;;"};
    for (const char* line : lines) {
        int error = ErrorOf([&] { Assemble({line}); });
        EXPECT_TRUE(error == 0 || error == 1) << line;
    }
}

} // namespace

namespace {

// The same instruction texts in lines that choose the other IALU, move the
// long form or add ELSE/DO: assembled after one another in one build, each
// line gives the words it gives in a build of its own.
TEST_F(TigerAsm, RepeatedTextsEncodeByTheirLine) {
    const char* lines[] = {
        "J1 = J2 + 4;;",
        "J0 = 4;;",
        "J1 = J2 + J3;J0 = 4;;",
        "J1 = J2 + 4;K0 = 12345678;;",
        "K0 = 12345678;;",
        "NOP;K0 = 12345678;;",
        "NOP;XR5=R3+R4;K0 = 12345678;;",
        "J0 = 12345678;;",
        "J1 = J2 + J3;J0 = 12345678;;",
        "XR5=R3+R4;J1 = J2 + 4;K0 = 12345678;;",
        "IF XAEQ;DO, XR5=R3+R4;;",
        "IF XAEQ;ELSE, XR5=R3+R4;;",
        "IF KLT ;DO, K7 = K6 + K7;;",
        "IF KLT ;DO, K7 = K6 + K7;J1 = J2 + 4;;",
        "IF NXAEQ, JUMP LABEL1 (NP);ELSE, XR5=R3+R4;;",
        "IF XALT, JUMP LABEL1 (NP);;",
        "IF NJEQ, JUMP LABEL1;;",
        "IF XALT, JUMP LABEL1 (NP);;",
        "IF KLE, CALL LABEL1 (NP);;",
        "XR5=R3+R4;;",
        "[J0+=1]=XR5;;",
        "XFR5=R3*R4;[J0+=1]=XR5;;",
    };
    std::vector<std::vector<uint32_t>> alone;
    for (const char* l : lines) {
        Fresh();
        alone.push_back({});
        ASSERT_EQ(ErrorOf([&] { alone.back() = Assemble({l}); }), 0) << l;
    }
    Fresh();
    for (int round = 0; round < 2; ++round)
        for (size_t k = 0; k < std::size(lines); ++k) {
            std::vector<uint32_t> code;
            AssembleLine_tiger(lines[k], code);
            EXPECT_EQ(code, alone[k]) << lines[k] << " round " << round;
            // A condition refused in between leaves nothing behind.
            EXPECT_EQ(ErrorOf([&] { AssembleLine_tiger("IF XALTQ, JUMP LABEL1 (NP);;", code); }), 1);
        }
}

// A text's pattern holds while its names keep their meaning: a name that
// becomes a label, or stops being one, is looked at anew.
TEST_F(TigerAsm, RepeatedTextsFollowTheLabels) {
    std::vector<uint32_t> code;
    EXPECT_EQ(ErrorOf([&] { AssembleLine_tiger("J0 = FOO;;", code); }), 1);
    g_AsmState_tiger.LabelAddressMap["FOO"] = "";
    EXPECT_EQ(ErrorOf([&] { AssembleLine_tiger("J0 = FOO;;", code); }), 0);
    EXPECT_EQ(code.size(), 1u);
    EXPECT_EQ(g_AsmState_tiger.JumpRecords.size(), 1u);
    g_AsmState_tiger.LabelAddressMap.erase("FOO");
    EXPECT_EQ(ErrorOf([&] { AssembleLine_tiger("J0 = FOO;;", code); }), 1);
}

// A line met again gives its words without being assembled again, but only
// while nothing it depends on changed: a symbol's address, the labels, and a
// jump's record, which each assembly of it must leave.
TEST_F(TigerAsm, RepeatedLinesFollowSymbolsLabelsAndJumps) {
    auto& a = g_AsmState_tiger;
    auto once = [](const char* line) {
        std::vector<uint32_t> code;
        AssembleLine_tiger(line, code);
        return code;
    };
    const std::pair<const char*, const char*> addresses[] = {{"040", "J0 = 040;;"}, {"0100", "J0 = 0100;;"}};
    for (int round = 0; round < 2; ++round)
        for (const auto& [address, same] : addresses) {
            a.LocalAddressMap["@ISN@Y"] = address;
            EXPECT_EQ(once("J0 = @ISN@Y;;"), once(same)) << address;
        }
    const std::vector<uint32_t> words = once("XR5=R3+R4;J1 = J2 + 4;;");
    a.LabelAddressMap["ANOTHER"] = "";
    EXPECT_EQ(once("XR5=R3+R4;J1 = J2 + 4;;"), words);
    for (int round = 1; round <= 2; ++round) {
        const size_t jumps = a.JumpRecords.size();
        once("IF NJEQ, JUMP LABEL1;;");
        once("CJMP (ABS);;");
        once("XR5=R3+R4;RTI (ABS);;");
        EXPECT_EQ(a.JumpRecords.size(), jumps + 3) << "round " << round;
    }
}

// A jump line of a shape met before is not assembled again: its word and
// record must be what assembling it gives for the label it names, with an
// encoder of the registry also after the registry was filled anew.
TEST_F(TigerAsm, JumpLinesOfAShapeMetBeforeGiveTheirOwnWordsAndRecords) {
    struct Result {
        std::vector<uint32_t> code;
        int error = 0;
        std::vector<std::string> records; // position, target, text and marks of each
    };
    auto run = [](const std::string& jump) {
        Result r;
        g_AsmState_tiger.JumpRecords.clear();
        for (const std::string& line : {std::string("NOP;;"), std::string("XR5=R3+R4;J1 = J2 + 4;;"), jump})
            if (!r.error) r.error = ErrorOf([&] { AssembleLine_tiger(line, r.code); });
        for (const auto& j : g_AsmState_tiger.JumpRecords) {
            bool registered = false;
            for (const auto& [pattern, encoder] : g_AsmState_tiger.StatementMap)
                registered = registered || j->m_Token == encoder.get();
            r.records.push_back(std::to_string(j->m_Position) + " " + j->m_TargetLabel + " " + " " +
                                std::to_string(j->m_Align) + std::to_string(j->m_Labelled) +
                                std::to_string(j->m_Extra) + std::to_string(j->m_SizeState) +
                                (registered ? "" : " foreign encoder"));
        }
        return r;
    };
    auto remembered = [] {
        int n = 0;
        for (const auto& [shape, memo] : g_AsmState_tiger.ShapeMemo)
            n += memo.jump.encoder != nullptr;
        return n;
    };
    const struct {
        const char* shape; // {} the label
        bool remembered;   // the first line's word is kept for the second
    } cases[] = {
        {"IF NJEQ, JUMP {};;", true},
        {"JUMP {} (NP);;", true},
        {"IF XALE, JUMP {} (NP);;", true},
        {"CALL {};;", true},
        {"ELSE, JUMP {}(NP);;", true},
        {"JUMP {}(ABS)(NP);;", false},
        {"JUMP {}", true},
        {"JUMP ({});;", false},
        {"IF NJEQ JUMP {}, X;;", false},
        {"XR5 = R3 + R4;JUMP {};;", false},
        // Other kinds of line naming a label. The J of K5 and "UMP" make a
        // jump's pattern, whose encoder then refuses the text each time.
        {"K5 UMP {};;", false},
        {"XR5 = {};;", false},
        {"J0 = J2 + {};;", false},
        {"LC0 = {};;", false},
        {"[J31 + {}] = XR5;;", false},
    };
    auto with = [](std::string shape, const char* label) {
        return shape.replace(shape.find("{}"), 2, label);
    };
    for (const auto& c : cases)
        for (bool refill : {false, true}) {
            Fresh();
            g_AsmState_tiger.LabelAddressMap["LABEL22"] = "";
            const Result alone = run(with(c.shape, "LABEL22"));
            Fresh();
            g_AsmState_tiger.LabelAddressMap["LABEL22"] = "";
            run(with(c.shape, "LABEL1"));
            EXPECT_EQ(remembered() > 0, c.remembered) << c.shape;
            // The old prototypes are kept meanwhile, so that the new ones lie elsewhere.
            auto old = std::move(g_AsmState_tiger.StatementMap);
            g_AsmState_tiger.StatementMap.clear();
            if (refill)
                RegisterMnemonics_tiger(0);
            else
                std::swap(old, g_AsmState_tiger.StatementMap);
            const Result second = run(with(c.shape, "LABEL22"));
            EXPECT_EQ(second.code, alone.code) << c.shape << (refill ? ", registry refilled" : "");
            EXPECT_EQ(second.error, alone.error) << c.shape << (refill ? ", registry refilled" : "");
            EXPECT_EQ(second.records, alone.records) << c.shape << (refill ? ", registry refilled" : "");
        }
}

} // namespace
