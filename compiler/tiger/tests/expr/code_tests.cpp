// The code of whole expressions: block and file choice, the preload, the
// three load phases, the operator, division and string code, and the front
// ends that compile an expression's text into a register.
#include "tiger/expr/block_choice.h"
#include "tiger/expr/expr_state.h"
#include "tiger/expr/expression.h"
#include "tiger/expr/front_ends.h"
#include "tiger/expr/load_phases.h"
#include "tiger/expr/token.h"
#include "tiger/front/front.h"
#include "tiger/front/front_state.h"
#include "tiger/front/token.h"
#include "tiger/program.h"
#include "tiger/regs/regs_state.h"
#include "tiger/state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "tests/test_support.h"
#include "text_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

// Fixture for tests that compare generated assembler text. Every test starts with the same
// variable map, an allocator without cached values and label numbers from 0, so exact text can be
// expected. The type numbers passed throughout are 3 for integer, 5 for float, 6 for DOUBLE, 7 for
// extended float, 8 for INT64 and 10 for STRING.
class TigerExpressionCode : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCompilerState_tiger();
        savedDebug = g_DebugMode_tiger;
        g_DebugMode_tiger = 0;
        // Source names on the left, the symbols that the code addresses on the right: a load of A
        // has to read [J29 + @ILN@2@A]. Tests that need further variables add them to this map
        // themselves.
        g_VariableMap_tiger = {{"A", "@ILN@2@A"}, {"B", "@ILN@2@B"}, {"C", "@ILN@2@C"},     {"X", "@ILN@2@X"},
                               {"F", "@KLN@2@F"}, {"E", "@FLN@2@E"}, {"H", "@HLN@2@H"},     {"D", "@DLN@2@D"},
                               {"S", "@SLN@0@S"}, {"T", "@SLN@2@T"}, {"GS", "@SGN@2@GS[0]"}};
        FreshAllocator();
        // Expected texts name MASPRUNGINTERN0 and the labels after it. FreshAllocator leaves this
        // counter alone, so a second piece of code with labels in the same test goes on counting
        // from the first.
        g_InternalLabelCounter = 0;
    }
    // Replaces the allocator and with it what it knows about register contents. Tests call it
    // between cases because a variable still held in a register is not loaded again, which would
    // change the expected text.
    void FreshAllocator() {
        InstallAllocator_tiger(std::make_unique<CRegisterBelegung_tiger>(0, 0));
        g_TigerRegisterAllocator->ReserveSystemRegisters();
    }
    void TearDown() override {
        g_DebugMode_tiger = savedDebug;
        ResetCompilerState_tiger();
    }
    // Reads the global on every call, so it follows a replacement by FreshAllocator; a reference
    // kept across that call would not.
    CRegisterBelegung_tiger& Alloc() { return *g_TigerRegisterAllocator; }
    // Sums the free registers of both files in both blocks. Tests take the sum before and after an
    // emission to see that the code gave back what it took.
    int FreeRegisters() {
        int n = 0;
        for (int compute = 0; compute < 2; ++compute)
            for (int file = 0; file < 2; ++file)
                n += Alloc().CountFreeRegisters(compute, file);
        return n;
    }
    // The load phases of `text` into `target` (taken for the call), or "error n".
    std::string Load(const std::string& text, int type = 3, const std::string& target = "XR9", int block = 1,
                     int file = 1) {
        std::string code;
        // ErrorOf yields -1 when nothing is thrown and the error number otherwise, so 0 and above
        // counts as an error further down.
        const int error = ErrorOf([&] {
            TokenList_tiger tokens;
            CompileExpression_tiger(tokens, text, 0x6000, type);
            // The target is taken before any code is emitted, so that no temporary of the load
            // phases can be placed in it.
            Alloc().ClaimRegister(target);
            try {
                code = EmitLoadPhases_tiger(tokens, target, 0x6000, type, block, file);
            } catch (...) {
                // The target is given back on the error path too and the error passed on to
                // ErrorOf. Without this, a case that expects an error would show one register
                // fewer afterwards.
                Alloc().ReleaseRegister(target);
                throw;
            }
            Alloc().ReleaseRegister(target);
        });
        return error >= 0 ? "error " + std::to_string(error) : code;
    }
    // One token of `text` (an operator, a variable) for the emitters.
    std::unique_ptr<CAusdruck_tiger> Token(const std::string& text, int type = 3) {
        return std::make_unique<CAusdruck_tiger>(text, type, 0x6000, 0, nullptr);
    }
    RecordingFrame messages;
    int savedDebug = 0;
};

// Resumes one character after the start of each match, so overlapping matches count as well.
size_t Count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

TEST_F(TigerExpressionCode, BlockChoiceFollowsTypesOperatorsAndCachedOperands) {
    struct Case {
        const char* text;
        int type;
        const char* cachedA; // file whose register holds A, if any
        const char* cachedB;
        int expected;
    };
    // A float or extended-float type, a product and a quotient give 8 wherever A is held. For a
    // plain integer sum the cached operands decide: A in X gives 2, A in K gives 4, and one
    // operand on either side (A in Y, B in J) cancels out to 0, the same as no cached operand.
    const std::vector<Case> cases = {
        {"S", 10, nullptr, nullptr, 4},  {"A+B", 5, nullptr, nullptr, 8}, {"A+B", 7, "X", nullptr, 8},
        {"A*B", 3, nullptr, nullptr, 8}, {"A/B", 3, "J", nullptr, 8},     {"A+B", 3, nullptr, nullptr, 0},
        {"A+B", 3, "X", nullptr, 2},     {"A+B", 3, "K", nullptr, 4},     {"A+B", 3, "Y", "J", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + std::string(" ") + (c.cachedA ? c.cachedA : "") + (c.cachedB ? c.cachedB : ""));
        FreshAllocator();
        for (const auto& [name, file] :
             {std::pair{"@ILN@2@A", c.cachedA}, std::pair{"@ILN@2@B", c.cachedB}}) {
            if (!file) continue;
            const std::string files = "XYJK";
            // The position in "XYJK" yields both allocator arguments: X is 0 and gives compute 1,
            // file 1; Y is 1 and gives 1, 0; J is 2 and gives 0, 1; K is 3 and gives 0, 0.
            const size_t f = files.find(file[0]);
            std::string r;
            Alloc().AllocRegister(&r, f < 2 ? 1 : 0, f % 2 == 0 ? 1 : 0, 3, nullptr, nullptr);
            Alloc().SetRegisterValue(name, r, 3);
            // Releasing makes the register free again but leaves the value recorded in it, which
            // is the state the block choice has to notice.
            Alloc().ReleaseRegister(r);
        }
        TokenList_tiger tokens;
        int type = c.type;
        CompileExpression_tiger(tokens, c.text, 0x6000, type);
        EXPECT_EQ(ChooseExpressionBlock_tiger(tokens, 0x6000, c.type), c.expected);
    }
    // A built-in that an integer ALU cannot compute needs the compute block.
    FreshAllocator();
    // The built-in names have to be registered before the two texts are compiled, and are released
    // again once the loop is done.
    RegisterStatementKeywords_tiger(0x6000);
    for (const auto& [text, expected] : {std::pair{"A+SHIFT_LEFT(B,1)", 8}, std::pair{"A+READTIMER()", 0}}) {
        TokenList_tiger tokens;
        int type = 3;
        CompileExpression_tiger(tokens, text, 0x6000, type);
        EXPECT_EQ(ChooseExpressionBlock_tiger(tokens, 0x6000, 3), expected) << text;
    }
    ReleaseKeywordRegistries_tiger();
    TokenList_tiger empty;
    EXPECT_EQ(ErrorOf([&] { ChooseExpressionBlock_tiger(empty, 0x6000, 3); }), 8);
    EXPECT_EQ(ErrorOf([&] { ChooseRegisterFile_tiger(empty, 0x6000, 1, 3); }), 8);
}

TEST_F(TigerExpressionCode, ChoicesInOneScopeAnswerAsWithoutAndForgetWhenClosed) {
    FreshAllocator();
    // Leaves a variable cached in a free register: allocate, record the value, release. The second
    // and third arguments pick the block and the file, so 0, 0 is K and 1, 1 is X.
    const auto cache = [&](const char* name, int compute, int first) {
        std::string r;
        Alloc().AllocRegister(&r, compute, first, 3, nullptr, nullptr);
        Alloc().SetRegisterValue(name, r, 3);
        Alloc().ReleaseRegister(r);
    };
    TokenList_tiger tokens;
    int type = 3;
    CompileExpression_tiger(tokens, "A+B+1", 0x6000, type);
    const auto choose = [&] {
        return std::pair{ChooseExpressionBlock_tiger(tokens, 0x6000, 3),
                         ChooseRegisterFile_tiger(tokens, 0x6000, 0, 3)};
    };
    cache("@ILN@2@A", 0, 0);
    const auto alone = choose();
    EXPECT_EQ(alone, std::pair(4, 0));
    {
        // The choices are made twice inside the scope, since the second answer may come from what
        // the scope remembered of the first; both must equal the answer given without a scope.
        const BlockChoiceScope_tiger once;
        EXPECT_EQ(choose(), alone);
        EXPECT_EQ(choose(), alone);
    }
    // Values cached after the scope closed count in the next one.
    cache("@ILN@2@B", 1, 1);
    const auto later = choose();
    // Caching B in X must really change the answer. If it did not, a scope that still gave the old
    // answer would pass the comparison below unnoticed.
    EXPECT_NE(later, alone);
    const BlockChoiceScope_tiger next;
    EXPECT_EQ(choose(), later);
}

TEST_F(TigerExpressionCode, PreloadLoadsWhileTheFileHasRegistersToSpare) {
    // Returns the text of the preload alone, with the target XR9 in the X file of the compute
    // block. The allocator is shared by the calls, so what one call loads can still be cached in
    // the next; the texts therefore bring in new variables.
    const auto preload = [&](const std::string& text, int type) {
        TokenList_tiger tokens;
        CompileExpression_tiger(tokens, text, 0x6000, type);
        return PreloadOperands_tiger(tokens, "XR9", 0x6000, type, 1, 1);
    };
    // One token goes straight into the target; a STRING is never preloaded.
    EXPECT_EQ(preload("A", 3), "XR9 = [J29 + @ILN@2@A];;\n");
    EXPECT_EQ(preload("S", 10), "");
    EXPECT_EQ(Count(preload("B+C", 3), " = [J29 + "), 2u);
    // With three registers left in X nothing is loaded ahead.
    std::vector<std::string> taken;
    // Drains X down to three free registers and keeps the names for the release at the end. X+C is
    // used next because X has not been loaded in this test, so an empty result cannot come from a
    // cached value of it.
    while (Alloc().CountFreeRegisters(1, 1) > 3) {
        std::string r;
        Alloc().AllocRegister(&r, 1, 1, 3, nullptr, nullptr);
        taken.push_back(r);
    }
    EXPECT_EQ(preload("X+C", 3), "");
    for (const std::string& r : taken)
        Alloc().ReleaseRegister(r);
}

TEST_F(TigerExpressionCode, FlatListsAndGroupsInEvaluationOrder) {
    struct Case {
        const char* text;
        int type;
        std::string expected;
    };
    // In A*(B+(C-X)) the difference goes into R8, B into R3 and their sum into R2. R8 is then free
    // to take A, and the product of R8 and R2 goes into the target. The register numbers are part
    // of the expected text, so a change in allocation order shows up here.
    const std::vector<Case> cases = {
        // Three tokens: straight into the target.
        {"A+B", 3, "XR8 = [J29 + @ILN@2@A];;\nXR0 = [J29 + @ILN@2@B];;\nXR9=R8+R0;;\n"},
        // A chain uses one temporary register, the last operation into the target.
        {"A+B-C+X", 3,
         "XR0 = [J29 + @ILN@2@A];;\nXR1 = [J29 + @ILN@2@B];;\nXR8=R0+R1;;\nXR2 = [J29 + @ILN@2@C];;\n"
         "XR8=R8-R2;;\nXR3 = [J29 + @ILN@2@X];;\nXR9=R8+R3;;\n"},
        // -X is -1 * X; -5 is a constant.
        {"-A", 3, "XR8 = 0ffffffff;;\nXR0 = [J29 + @ILN@2@A];;\nXR9=R8*R0 (I);;\n"},
        {"-5", 3, "XR9 = 0fffffffb;;\n"},
        // The innermost group first, then the next, then the flat list.
        {"A*(B+(C-X))", 3,
         "XR0 = [J29 + @ILN@2@C];;\nXR1 = [J29 + @ILN@2@X];;\nXR8=R0-R1;;\nXR3 = [J29 + @ILN@2@B];;\n"
         "XR2=R3+R8;;\nXR8 = [J29 + @ILN@2@A];;\nXR9=R8*R2 (I);;\n"},
        {"(A)(B)", 3, "error 8"},
        {")A(", 3, "error 8"},
        {"(A", 3, "error 11"},
        {"()", 3, "error 8"},
        // An even count left for the chain would drop its last token.
        {"A+(X)(C)", 3, "error 8"},
        {"A+D", 3, "error 88"},
        // ... also at the end of a longer chain, of any type but DOUBLE.
        {"A+B+D", 3, "error 88"},
        {"A-B+C+D", 5, "error 88"},
        {"A+B+D", 7, "error 88"},
        {"D+D+D", 6, "error 1"},
        {"S*T", 10, "error 87"},
        {"S+(T)", 10, "error 96"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FreshAllocator();
        // Counted after the fresh allocator and compared for the error cases too: an expression
        // that fails halfway through its groups must also return its temporaries.
        const int before = FreeRegisters();
        EXPECT_EQ(Load(c.text, c.type, c.type == 10 ? "J9" : "XR9", c.type == 10 ? 0 : 1), c.expected);
        EXPECT_EQ(FreeRegisters(), before);
    }
}

TEST_F(TigerExpressionCode, AGroupShortOfRegistersIsComputedInTheOtherFile) {
    std::vector<std::string> taken;
    // Six free registers in X are too few for the group of A*(B+C), while Y is untouched.
    while (Alloc().CountFreeRegisters(1, 1) > 6) {
        std::string r;
        Alloc().AllocRegister(&r, 1, 1, 3, nullptr, nullptr);
        taken.push_back(r);
    }
    const int before = FreeRegisters();
    const std::string code = Load("A*(B+C)");
    // B + C in Y, then one move into the group's X register.
    EXPECT_NE(code.find("YR"), std::string::npos) << code;
    const size_t move = code.find(" = YR");
    ASSERT_NE(move, std::string::npos) << code;
    // The start of the line that holds the move names its destination. If the move were on the
    // first line, rfind would return npos, and adding 1 wraps to index 0, which is still the right
    // character.
    EXPECT_EQ(code[code.rfind('\n', move) + 1], 'X') << code;
    EXPECT_EQ(FreeRegisters(), before);
    for (const std::string& r : taken)
        Alloc().ReleaseRegister(r);
}

TEST_F(TigerExpressionCode, OperatorsBecomeOneInstruction) {
    struct Case {
        const char* op;
        int type;
        const char *d, *l, *r;
        std::string expected;
    };
    // INT64 logic is done word by word, low word first. In the XOR case the destination YR1:0 is
    // also the right operand; this works because YR0 is computed from R2 and R0 alone and YR1 from
    // R3 and R1, so no word is overwritten before it is read.
    const std::vector<Case> cases = {
        {"+", 3, "XR3", "XR3", "XR4", "XR3=R3+R4;;\n"},
        {"*", 7, "FXR7:6", "FXR3:2", "FXR5:4", "FXR7:6=R3:2*R5:4;;\n"},
        {"*", 3, "XR5", "XR3", "XR4", "XR5=R3*R4 (I);;\n"},
        {"*", 5, "FXR5", "FXR3", "FXR4", "FXR5=R3*R4;;\n"},
        {"-", 8, "XR5:4", "XR3:2", "XR7:6", "XR5:4=R3:2-R7:6;;\n"},
        {"&", 3, "XR5", "XR3", "XR4", "XR5=R3 AND R4;;\n"},
        {"|", 3, "J5", "J3", "J4", "J5=J3 OR J4;;\n"},
        {"%", 3, "XR5", "XR3", "XR4", "XR5=R3 XOR R4;;\n"},
        {"+", 10, "J5", "J3", "J4", ""},
        // An INT64 pair: one word at a time; no 64-bit multiply or divide.
        {"&", 8, "XR5:4", "XR3:2", "XR7:6", "XR4=R2 AND R6;;\nXR5=R3 AND R7;;\n"},
        {"%", 8, "YR1:0", "YR3:2", "YR1:0", "YR0=R2 XOR R0;;\nYR1=R3 XOR R1;;\n"},
        {"*", 8, "XR5:4", "XR3:2", "XR7:6", "error 54"},
        {"^", 8, "XR5:4", "XR3:2", "XR7:6", "error 54"},
        {"&", 5, "FXR5", "FXR3", "FXR4", "error 54"},
        {"|", 6, "XR5:4", "XR3:2", "XR7:6", "error 54"},
        {"/", 8, "XR5:4", "XR3:2", "XR7:6", "error 54"},
        {"+", 6, "XR5:4", "XR3:2", "XR7:6", "error 1"},
        {"-", 10, "J5", "J3", "J4", "error 87"},
        {"^", 10, "J5", "J3", "J4", "error 87"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.type));
        // Recorded anew for each case, because a case that writes XR3, as the first one does,
        // drops the entry.
        Alloc().SetRegisterValue("@ILN@2@A", "XR3", 3);
        auto op = Token(c.op);
        std::string code;
        const int error = ErrorOf([&] { code = op->EmitTokenCode(c.type, c.d, 1, 1, c.l, c.r, nullptr); });
        EXPECT_EQ(error >= 0 ? "error " + std::to_string(error) : code, c.expected);
    }
    // The destination that was an operand no longer holds its cached value.
    Alloc().SetRegisterValue("@ILN@2@A", "XR3", 3);
    Token("+")->EmitTokenCode(3, "XR3", 1, 1, "XR3", "XR4", nullptr);
    // 0 means that no register holds A. If the entry survived, a later read of A would take the
    // sum from XR3 instead of loading the variable.
    EXPECT_EQ(Alloc().FindCachedVariable("@ILN@2@A", 3), 0);
}

TEST_F(TigerExpressionCode, PowersCallTheRunTimeRoutines) {
    // The integer routine takes its operands in XR1 and XR2 and leaves the result in XR4; the
    // extended-float one uses XR5:4 and XR7:6 and returns XR9:8. Moves are needed just where the
    // caller's registers differ from these.
    auto power = Token("^");
    // The operands already in place and the result register as destination: no moves.
    std::string code = power->EmitTokenCode(3, "XR4", 1, 1, "XR1", "XR2", nullptr);
    EXPECT_NE(code.find("CALL @CALL_ADDRESS@23(ABS);;\n"), std::string::npos) << code;
    EXPECT_EQ(code.find("XR1 = "), std::string::npos) << code;
    EXPECT_EQ(code.find("= XR4;;"), std::string::npos) << code;
    EXPECT_EQ(Alloc().IsCjmpReserved(), 0);
    // Crosswise operands are swapped through the routine's own scratch register.
    code = power->EmitTokenCode(3, "XR7", 1, 1, "XR2", "XR1", nullptr);
    // With the left operand 2 in XR2 and the right operand 3 in XR1, XR3 takes 2, XR2 takes 3 and
    // XR1 takes 2. Copying XR2 straight into XR1 would lose the 3.
    EXPECT_NE(code.find("XR3 = XR2;;\nXR2 = XR1;;\nXR1 = XR3;;\nCALL @CALL_ADDRESS@23(ABS);;\nXR7 = XR4;;\n"),
              std::string::npos)
        << code;
    code = power->EmitTokenCode(7, "FXR3:2", 1, 1, "FXR11:10", "FXR13:12", nullptr);
    EXPECT_NE(
        code.find("XR5:4 = FXR11:10;;\nXR7:6 = FXR13:12;;\nCALL @CALL_ADDRESS@22(ABS);;\nFXR3:2 = XR9:8;;\n"),
        std::string::npos)
        << code;
    // Inside a construct that holds CJMP the call is bracketed by its push and pop.
    Alloc().ReserveCjmp();
    code = power->EmitTokenCode(3, "XR4", 1, 1, "XR1", "XR2", nullptr);
    EXPECT_EQ(code.find("[J30 += 4] = CJMP;;\n"), 0u) << code;
    EXPECT_NE(code.find("CALL @CALL_ADDRESS@23(ABS);;\nCJMP = [J30+ -4];;\n"), std::string::npos) << code;
    // The reservation belongs to the enclosing construct, so the call must leave it in place; in
    // the calls before it, CJMP was free again afterwards.
    EXPECT_EQ(Alloc().IsCjmpReserved(), 1);
}

TEST_F(TigerExpressionCode, IntegerDivisionByASmallConstantIsACorrectedProduct) {
    const std::string code = Load("A/10");
    // The quotient is first estimated with a float product and truncated into R9. R9 is then
    // multiplied back by 10 (0a), and two unsigned compares decide whether the estimate is one
    // step off: one conditional line subtracts from R9, the other adds to it.
    const std::vector<std::string> inOrder = {" = FLOAT XR",
                                              "=R",
                                              "*R",
                                              " = 0a ;;\n",
                                              "IF XMLT; do,",
                                              " = -1;XR9 = FIX R",
                                              "(T);;\n",
                                              "IF NXMLT; do,",
                                              " = 1;",
                                              " = R9 * R",
                                              "(I);;\n",
                                              " = ABS R",
                                              " ;;\n",
                                              "XCOMP( R",
                                              ")(U);",
                                              " = 0a ;;\n",
                                              "IF XALT; do, XR9 = R9 - R",
                                              " ;nop;;\n",
                                              ")(U);;\n",
                                              "IF XALE; do, XR9 = R9 + R"};
    // Each piece is searched from the end of the previous one, so the order is fixed while
    // register numbers and other text in between may vary.
    size_t at = 0;
    for (const std::string& piece : inOrder) {
        const size_t found = code.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << "\n" << code;
        at = found + piece.size();
    }
    EXPECT_EQ(Count(code, "RECIPS"), 0u);
    // The divisor 10 needs no RECIPS, 70000 does: the constant form is limited to small divisors,
    // and the limit lies somewhere between the two.
    EXPECT_EQ(Count(Load("A/70000"), "RECIPS"), 1u);
}

TEST_F(TigerExpressionCode, DivisionRefinesARecipsSeedThreeTimes) {
    // The fixture's map has one float variable, F, and the quotient needs a second.
    g_VariableMap_tiger["G"] = "@KLN@2@G";
    const std::string flt = Load("F/G", 5, "FXR9");
    EXPECT_EQ(Count(flt, "RECIPS"), 1u);
    // Three refinements with two multiplications and one subtraction each make 6 and 3; one
    // further multiplication makes 7.
    EXPECT_EQ(Count(flt, " * "), 7u);
    EXPECT_EQ(Count(flt, " - "), 3u);
    // The quotient is computed in the destination itself.
    EXPECT_NE(flt.find("FXR9 = 40000000;;\n"), std::string::npos) << flt;
    // Extracts the last line. The search starts at size() - 2 to step over the final line break,
    // which would otherwise be found itself.
    EXPECT_EQ(flt.substr(flt.rfind('\n', flt.size() - 2) + 1, 7), "FXR9 = ") << flt;
    const std::string integer = Load("A/B");
    EXPECT_EQ(Count(integer, " = FLOAT "), 2u);
    EXPECT_NE(integer.find(")(U);;\n"), std::string::npos);
    EXPECT_EQ(integer.substr(integer.rfind('\n', integer.size() - 2) + 1), "XR9 = XR6;;\n") << integer;
    EXPECT_EQ(integer.find("PROZESS_FEHLER"), std::string::npos);
    // Debug Mode: a zero divisor stores error 1 and the largest integer, and
    // the division is jumped over.
    g_DebugMode_tiger = 1;
    // A and B were loaded by the previous division. Forgetting them makes the checked division
    // start from memory again instead of from leftover registers.
    Alloc().InvalidateCachedValues();
    const std::string checked = Load("A/B");
    EXPECT_NE(checked.find(" = PASS R"), std::string::npos) << checked;
    // XR9 serves twice: it carries the error number 1 to PROZESS_FEHLER and then takes the result
    // 07FFFFFFF. The other order would leave 1 as the quotient. A divisor that is not zero jumps
    // to label 0, past these lines. The labels start at 0 here, so the two unchecked divisions
    // above used none.
    EXPECT_NE(
        checked.find(
            "IF NXAEQ, JUMP MASPRUNGINTERN0 (NP) ;;\nXR9 = 1 ;;\n[j31 + @IGN@2@PROZESS_FEHLER]  = XR9 ;;\n"
            "XR9 = 07FFFFFFF ;;\nJUMP MASPRUNGINTERN1 (NP) ;;\nMASPRUNGINTERN0: \n"),
        std::string::npos)
        << checked;
    EXPECT_EQ(checked.substr(checked.size() - 19), "\nMASPRUNGINTERN1: \n");
}

TEST_F(TigerExpressionCode, StringOperandsAreCopiedWordByWord) {
    FreshAllocator();
    // J16 and J17 run through source and target, both starting one word in. The length is copied
    // first, then that many words, then the end word. For length 3 the loop runs with J18 at 3, 2
    // and 1 and five words are copied; for length 0 the first jump skips the loop and just the
    // length and end words are written.
    const std::string code = Load("S", 10, "J9", 0, 1);
    EXPECT_EQ(code,
              "J17 = J9;;\nJ16 = J28;;\nJ16 = J16 + @SLN@0@S + 1;;\nJ17 = J17 +  1;;\nJ18 = [J16 += 1];;\n"
              "[J17 += 1] = J18 ;;\ncomp( J18 , 0 );;\nIF JLE,jump MASPRUNGINTERN1(NP);;\nMASPRUNGINTERN0:\n"
              "XR0 = [J16 += 1];;\n[J17 += 1] = XR0 ;;\nJ18 = J18 - 1;;\nIF NJLE,jump MASPRUNGINTERN0(NP);;\n"
              "MASPRUNGINTERN1:\nXR0 = [J16 += 1];;\n[J17 += 1] = XR0 ;;\n");
    g_VariableMap_tiger["SE"] = "@SLN@E@SE";
    g_VariableMap_tiger["S3"] = "@SLN@3@S3";
    EXPECT_NE(Load("SE", 10, "K9", 0, 0).find(" = K29;;\n"), std::string::npos);
    EXPECT_EQ(Load("S3", 10, "J9", 0, 1), "error 1");
    EXPECT_EQ(Load("A", 10, "J9", 0, 1), "error 54");
}

// A literal takes its characters plus a length and an end word, split into blocks of 4, 2 and 1.
// AB is 4 words, one quad; ABC is 5, a quad and a word; HELLO is 7, a quad, a pair and a word.
TEST_F(TigerExpressionCode, LiteralsAreCopiedFromTheConstantTableInQuadsPairsAndWords) {
    for (const auto& [text, quads, pairs, words] :
         {std::tuple{"AB", 1u, 0u, 0u}, std::tuple{"ABC", 1u, 0u, 1u}, std::tuple{"HELLO", 1u, 1u, 1u}}) {
        FreshAllocator();
        const int before = FreeRegisters();
        CAusdruck_tiger literal;
        literal.m_Kind = CAusdruck_tiger::kText;
        literal.m_Text = text;
        const std::string code = literal.EmitTokenCode(10, "J9", 0, 1, {}, {}, nullptr);
        SCOPED_TRACE(code);
        EXPECT_NE(code.find("J9 = J9 + 1;;\n"), std::string::npos);
        EXPECT_EQ(Count(code, "Q[J9 += 4]="), quads);
        EXPECT_EQ(Count(code, "L[J9 += 2]="), pairs);
        EXPECT_EQ(Count(code, "\n[J9 += 1]="), words);
        EXPECT_EQ(FreeRegisters(), before);
    }
}

TEST_F(TigerExpressionCode, LiteralsAreStoredAsImmediatesInLibraries) {
    CAusdruck_tiger literal;
    literal.m_Kind = CAusdruck_tiger::kText;
    // The second character is above 127, so its word is expected sign-extended, 0ffffffe4. The
    // expected sequence is the length 2, the two characters and the end word 0.
    literal.m_Text = "A\xe4";
    g_BuildingLibrary_tiger = 1;
    const std::string code = literal.EmitTokenCode(10, "J9", 1, 1, {}, {}, nullptr);
    g_BuildingLibrary_tiger = 0;
    size_t at = code.find("J9 = J9 + 1;;\n");
    ASSERT_EQ(at, 0u) << code;
    for (const char* value : {" = 02;;\n", " = 041;;\n", " = 0ffffffe4;;\n", " = 0;;\n"}) {
        at = code.find(value, at);
        ASSERT_NE(at, std::string::npos) << value << "\n" << code;
        EXPECT_NE(code.find("[J9 += 1] = ", at), std::string::npos);
    }
}

TEST_F(TigerExpressionCode, StringCopiesStopAtTheTargetsDeclaredSize) {
    // The copy finds its limit through the assignment target: T maps to @SLN@2@T, whose capacity
    // is 5 characters.
    g_StringAssignTarget_tiger = "T";
    g_StringCapacities_tiger = {{"@SLN@2@T", 5}};
    // A source of unknown or greater size is cut: its length is limited and
    // the end word written as 0.
    std::string code = Load("S", 10, "J9", 0, 1);
    EXPECT_NE(
        code.find("J18 = [J16 += 1];;\ncomp( J18 , 05 );;\nIF NJLE; do, J18 = 05;;\n[J17 += 1] = J18 ;;\n"),
        std::string::npos)
        << code;
    // After a cut at 5 the next source word is a character and not the end word, so a 0 is written
    // instead of copying on. The 30 characters are the length of these two lines.
    EXPECT_EQ(code.substr(code.size() - 30), "XR0 = 0;;\n[J17 += 1] = XR0 ;;\n") << code;
    // One that fits is copied whole, its own end word included.
    g_StringCapacities_tiger["@SLN@0@S"] = 5;
    code = Load("S", 10, "J9", 0, 1);
    EXPECT_EQ(code.find("comp( J18 , 05 )"), std::string::npos) << code;
    // The first copy used labels 0 and 1, this one uses 2 and 3. Searching from label 3, the end
    // of the loop, finds the end word's copy and not the one inside the loop.
    EXPECT_NE(code.find("XR0 = [J16 += 1];;\n[J17 += 1] = XR0 ;;\n", code.find("MASPRUNGINTERN3:")),
              std::string::npos)
        << code;
    // A STRING DATA structure holds its element count less the length and end words.
    g_VariableMap_tiger["DATA[7]"] = "@SGD@2@DATA[7]";
    g_DataStructCount_tiger = 1;
    // The entry is at index 1, matching a count of 1. Its 23 elements give a limit of 20, written
    // 014 in hexadecimal: besides the length and end words, the copy also skips the word at the
    // start.
    g_DataStructTable_tiger[1] = {7, 3, 23, 2, 0};
    g_StringAssignTarget_tiger = "DATA[7]";
    code = Load("S", 10, "J9", 0, 1);
    EXPECT_EQ(code.find("comp( J18 , 014 )"), std::string::npos) << code; // S holds only 5
    // Without a declared size for S its length is unknown when compiling, so the limit has to
    // appear in the code.
    g_StringCapacities_tiger.erase("@SLN@0@S");
    code = Load("S", 10, "J9", 0, 1);
    EXPECT_NE(code.find("comp( J18 , 014 );;\n"), std::string::npos) << code;
    g_StringAssignTarget_tiger = "T";
    // A longer constant is cut when compiled, with a warning.
    CAusdruck_tiger literal;
    literal.m_Kind = CAusdruck_tiger::kText;
    literal.m_Text = "ABCDEFG";
    g_BuildingLibrary_tiger = 1;
    code = literal.EmitTokenCode(10, "J9", 1, 1, {}, {}, nullptr);
    g_BuildingLibrary_tiger = 0;
    g_StringAssignTarget_tiger.clear();
    // ABCDEFG becomes length 5 with E (045) as its last character; F (046) must not appear.
    EXPECT_NE(code.find(" = 05;;\n"), std::string::npos) << code;
    EXPECT_NE(code.find(" = 045;;\n"), std::string::npos) << code;
    EXPECT_EQ(code.find(" = 046;;\n"), std::string::npos) << code;
    // Exactly one warning: the copies above that are limited at run time give none.
    ASSERT_EQ(messages.warnings.size(), 1u);
    EXPECT_NE(messages.warnings[0].text.find("only its first 5 characters"), std::string::npos);
}

TEST_F(TigerExpressionCode, FrontEndsLeaveTheValueWhereTheCallerWantsIt) {
    std::string code, reg;
    // A float value is truncated into an integer register.
    CompileExpressionToRegister_tiger(code, "F", reg, 0x6000, 1, 1, 0);
    EXPECT_NE(code.find(" = FIX R"), std::string::npos) << code;
    EXPECT_EQ(code.substr(code.size() - 7), " (T);;\n") << code;
    Alloc().ReleaseRegister(reg);
    // A product is computed in the compute block and moved to the integer ALU.
    const int before = FreeRegisters();
    // The last line must therefore be a move whose destination is the J register handed back and
    // whose source is in X or Y. The caller owns the returned register and has to release it.
    CompileExpressionToRegister_tiger(code, "A*B", reg, 0x6000, 0, 1, 1);
    EXPECT_EQ(reg[0], 'J') << reg;
    const std::string move = code.substr(code.rfind('\n', code.size() - 2) + 1);
    EXPECT_EQ(move.substr(0, reg.size() + 3), reg + " = ") << code;
    EXPECT_TRUE(move[reg.size() + 3] == 'X' || move[reg.size() + 3] == 'Y') << code;
    Alloc().ReleaseRegister(reg);
    EXPECT_EQ(FreeRegisters(), before);
    // The same text again finds its value still in the register.
    CompileExpressionToRegister_tiger(code, "B", reg, 0x6000, 1, 1, 1);
    // The first compile has to emit a load, or the empty text of the second would prove nothing.
    EXPECT_FALSE(code.empty());
    const std::string first = reg;
    Alloc().ReleaseRegister(reg);
    // The release kept the value of B on record, so the same register is handed out again without
    // code. It is taken anew by this call and needs its own release.
    CompileExpressionToRegister_tiger(code, "B", reg, 0x6000, 1, 1, 1);
    EXPECT_EQ(code, "");
    EXPECT_EQ(reg, first);
    Alloc().ReleaseRegister(reg);
    // An integer into an extended-float pair ends with one FLOAT line.
    Alloc().ClaimRegister("FXR9:8");
    CompileExpressionIntoRegister_tiger(code, "A", "FXR9:8", 7, 0x6000);
    EXPECT_EQ(code.substr(code.rfind('\n', code.size() - 2) + 1, 15), "FXR9:8 = FLOAT ") << code;
    Alloc().ReleaseRegister("FXR9:8");
    EXPECT_EQ(ErrorOf([&] { CompileTestParameterExpression_tiger(code, "A", reg, 0x6000, 0, 1, 0); }), 54);
    // Checked after the refused call as well, which must not keep a register; reg is not released
    // again for it.
    EXPECT_EQ(FreeRegisters(), before);
}

TEST_F(TigerExpressionCode, AnExpressionLeavesItsFileOnlyForOneWithRoom) {
    // Every compute register taken but the ones named.
    const auto leave = [&](const std::vector<std::string>& free) {
        FreshAllocator();
        for (int file : {0, 1}) {
            std::string r;
            while (Alloc().CountFreeRegisters(1, file) > 0 &&
                   Alloc().AllocRegister(&r, 1, file, 3, nullptr, nullptr)) {
            }
        }
        for (const std::string& r : free)
            Alloc().ReleaseRegister(r);
    };
    // Five registers with even numbers: enough for single values, but no two of them form a pair
    // such as XR5:4.
    const std::vector<std::string> xSingles = {"XR4", "XR6", "XR8", "XR10", "XR12"},
                                   ySingles = {"YR4", "YR6", "YR8", "YR10", "YR12"};
    const auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const struct {
        std::vector<std::string> free;
        int wantedFile;
        char file; // where the sum is computed
    } cases[] = {
        // Fewer than three free pairs is no room: single registers of the
        // expression's own file serve rather than the other file's one pair.
        {with(xSingles, {"YR4", "YR5"}), 1, 'X'},
        {with(ySingles, {"XR4", "XR5"}), 0, 'Y'},
        {with(xSingles, {"YR4", "YR5", "YR6", "YR7"}), 1, 'X'},
        // A file with three free pairs takes it.
        {with(xSingles, {"YR4", "YR5", "YR6", "YR7", "YR8", "YR9"}), 1, 'Y'},
        {with(ySingles, {"XR4", "XR5", "XR6", "XR7", "XR8", "XR9"}), 0, 'X'},
    };
    for (const auto& c : cases) {
        leave(c.free);
        std::string code, reg;
        const int error =
            ErrorOf([&] { CompileExpressionToRegister_tiger(code, "A+B", reg, 0x6000, 1, c.wantedFile, 1); });
        // -1 means that no error was raised: the sum must compile in each of these tight
        // situations. The first character of the code is then the file of its first load.
        EXPECT_EQ(error, -1) << c.free.size() << " free, the first " << c.free[0];
        EXPECT_EQ(code.substr(0, 1), std::string(1, c.file)) << code;
    }
}

} // namespace
