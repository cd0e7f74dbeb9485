// ADC, ADC12, ADCX and ADCY: the conversion texts of both channel paths.
#include "compiler_state.h"
#include "sharc/tests/builtins/builtins_fixture.h"

#include "sharc/expr/expression.h"

#include <regex>

namespace {

// Checks the assembler text generated for the four analog input functions. Call and Error put the
// register pool and the priority into a known state, reserve R2 as destination and compile one
// call, giving back its text or its error number. Two tests fix whole texts, one for a constant
// channel and one for an expression; the others look at single pieces, count them or compare two
// variants. Label numbers and registers are part of the text, so results are comparable only from
// the same starting state.
class AnalogInput : public BuiltinsFixture {
protected:
    // Also runs when a test switches processors, so both variables are there again afterwards. X
    // serves as a channel known only at run time, PAR_2 as a variable where a constant is
    // required.
    void Prepare(int processor) override {
        BuiltinsFixture::Prepare(processor);
        g_VariableMap["X"] = "@IGN@LD@X";
        g_VariableMap["PAR_2"] = "@IGN@LD@PAR_2";
    }
    // A call as the expression compiler makes it: the destination belongs to the caller.
    std::string Call(const std::string& call, int high = 0, int wide = 0) {
        g_HighPriorityProcess = high;
        g_System16Bit = wide;
        ResetRegisterPool_adsp();
        // The expected texts number their labels from MASPRUNGINTERN0, so the label counter must
        // start again with each call.
        ResetBuildCounters();
        // Has to follow the reset of the pool, which would otherwise drop the reservation, and the
        // generated code could take R2 as a scratch register.
        MarkRegisterInUse_adsp("R2");
        return Gen(call, "R2");
    }
    // Returns the error number, or -1 if the call compiles. It leaves g_System16Bit and the label
    // counter as the last Call set them, since no text is compared.
    int Error(const std::string& call, int high = 0) {
        g_HighPriorityProcess = high;
        ResetRegisterPool_adsp();
        MarkRegisterInUse_adsp("R2");
        return ErrorOf(call, "R2");
    }
};

// Counts occurrences that do not overlap, as the search goes on behind each hit. The piece must
// not be empty, or the search would find the same place forever.
int Count(const std::string& text, const std::string& piece) {
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++n;
    return n;
}

TEST_F(AnalogInput, TheFourHeadTheFunctionTableAndStayOutOfThe21065) {
    auto table = CreateFunctionPrototypes_adsp(21062);
    // Stops the test if the size is wrong, since the loop indexes the first entries. The order
    // counts as well as the content.
    ASSERT_EQ(table.size(), 57u);
    const char* heads[] = {"ADC", "ADC12", "ADCX", "ADCY"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(table[i].first, heads[i]);
        EXPECT_EQ(table[i].second->m_Keyword, heads[i]);
        EXPECT_EQ(table[i].second->GetResultType(), 3);
    }
    // rfind with position 0 matches at the start of the keyword and nowhere else, so this is a
    // prefix test.
    for (auto& [keyword, prototype] : CreateFunctionPrototypes_21065(21065))
        EXPECT_EQ(keyword.rfind("ADC", 0), std::string::npos) << keyword;
}

TEST_F(AnalogInput, ConstantChannelInALowPriorityProcess) {
    // The marker MZ_WAR_DA is zeroed behind label 0 and read at the end; if it is no longer 0, the
    // whole conversion is repeated. A high-priority conversion writes 1 to it, as the next test
    // shows, so an interrupted one starts over. The wait at label 2 ends when the timer has moved
    // 0A0, that is 160, past its first reading. The interrupt mask is cleared first and set again
    // last.
    EXPECT_EQ(Call("ADC(3)"), "BIT CLR IMASK 90000000;\n"
                              "MASPRUNGINTERN0:;\n"
                              "R2 = 0 ;\n"
                              "DM( @IGN@LD@MZ_WAR_DA ) = R2;\n"
                              "R2 = 01;\n"
                              "DM( 20400000 ) = R2;\n"
                              "nop;\n"
                              "R1 = DM( 204003F0 );\n"
                              "nop;\n"
                              "MASPRUNGINTERN1:;\n"
                              "R0 = DM( 20400020 );\n"
                              "R0 = NOT R0;\n"
                              "R2 = 1;\n"
                              "R0 = R0 AND R2;\n"
                              "IF EQ jumpr(PC, MASPRUNGINTERN1 ) ;\n"
                              "R2 = 0A0;\n"
                              "R0 = 0;\n"
                              "R1 = R2 + R1;\n"
                              "MASPRUNGINTERN2:;\n"
                              "R2 = DM( 204003F0 );\n"
                              "R2 = R1 - R2;\n"
                              "COMP( R2 , R0 );\n"
                              "IF GT jumpr(PC, MASPRUNGINTERN2 ) ;\n"
                              "R0 = 6;\n"
                              "DM( 20400010 ) = R0;\n"
                              "R2 = 1;\n"
                              "MASPRUNGINTERN3:;\n"
                              "R0 = DM( 20400020 );\n"
                              "R0 = NOT R0;\n"
                              "R0 = R0 AND R2;\n"
                              "IF EQ jumpr(PC, MASPRUNGINTERN3 ) ;\n"
                              "R2 = DM( 20400030);\n"
                              "R0 = DM( @IGN@LD@MZ_WAR_DA );\n"
                              "R1 = 0;\n"
                              "COMP( R1 , R0 );\n"
                              "IF NE jumpr(PC, MASPRUNGINTERN0 ) ;\n"
                              "BIT SET IMASK 90000000;\n");
    // Labels 0 to 3 were used, so the next free number is 4.
    EXPECT_EQ(g_InternalLabelCounter, 4);
    // The scratch registers must be given back, while R2 still belongs to the caller.
    for (const char* r : {"R0", "R1"})
        EXPECT_EQ(IsRegisterFree_adsp(r), 1) << r;
}

TEST_F(AnalogInput, ExpressionChannelInAHighPriorityProcessOnA16BitSystem) {
    // Same pool state as in Call, so the channel text compiled here matches the one embedded in
    // the full text.
    ResetRegisterPool_adsp();
    MarkRegisterInUse_adsp("R2");
    const std::string channel = CompileIntegerExpression_adsp("X", "R2", 21062);
    // The polling loop body occurs four times and differs just by the mask loaded into R2 before
    // it.
    const std::string branchTail = "R0 = DM( 20400020 );\nR0 = NOT R0;\nR0 = R0 AND R2;\n";
    // The channel is tested for odd or even at run time, so both ways are generated. Odd: channel
    // 3 gives (100 + 3) shifted right by one, 81 hex. Even: channel 4 gives (4 - 2) * 4 + 200, 208
    // hex. In either way the settling wait is skipped while 320 is greater than GLOBALDELAY, and
    // the results come from different addresses.
    std::string expected = "R2 = 1 ;\nDM( @IGN@LD@MZ_WAR_DA ) = R2;\n" + channel +
                           "R0 = 1 ;\nR1 = R0 AND R2;\nCOMP( R0 , R1 );\nIF NE jumpr(PC, MASPRUNGINTERN0 );\n"
                           "R1 = 100 ;\nR2 = R1 + R2;\nR0 = LSHIFT R2 BY -1;\nDM( 20400000 ) = R0;\n"
                           "R2 = 320;\nR0 = DM( @IGN@LD@GLOBALDELAY );\nCOMP( R2 , R0 );\n"
                           "IF GT jumpr(PC, MASPRUNGINTERN1 );\n"
                           "R2 = 1;\nMASPRUNGINTERN2:;\n" +
                           branchTail +
                           "IF EQ jumpr(PC, MASPRUNGINTERN2 ) ;\n"
                           "R2 = 034;\nR0 = 0;\nMASPRUNGINTERN3:;\nR2 = R2 - 1 ;\nCOMP( R2 , R0 );\n"
                           "IF GT jumpr(PC, MASPRUNGINTERN3 );\n"
                           "MASPRUNGINTERN1:;\nR0 = 1E;\nDM( 20400010 ) = R0;\nnop;\nnop;\n"
                           "R2 = 1;\nMASPRUNGINTERN4:;\n" +
                           branchTail +
                           "IF EQ jumpr(PC, MASPRUNGINTERN4 ) ;\n"
                           "R2 = DM( 20400030);\njumpr(PC,  MASPRUNGINTERN5 );\n"
                           "MASPRUNGINTERN0:;\nR0 = 2;\nR0 = R2 - R0;\nR0 = LSHIFT R0 BY 2;\n"
                           "R1 = 200 ;\nR0 = R0 + R1;\nDM( 20400000 ) = R0;\n"
                           "R2 = 320;\nR0 = DM( @IGN@LD@GLOBALDELAY );\nCOMP( R2 , R0 );\n"
                           "IF GT jumpr(PC, MASPRUNGINTERN6 );\n"
                           "R2 = 2;\nMASPRUNGINTERN7:;\n" +
                           branchTail +
                           "IF EQ jumpr(PC, MASPRUNGINTERN7 ) ;\n"
                           "R2 = 034;\nR0 = 0;\nMASPRUNGINTERN8:;\nR2 = R2 - 1 ;\nCOMP( R2 , R0 );\n"
                           "IF GT jumpr(PC, MASPRUNGINTERN8 );\n"
                           "MASPRUNGINTERN6:;\nR0 = 1D;\nDM( 20400010 ) = R0;\nnop;\nnop;\n"
                           "R2 = 2;\nMASPRUNGINTERN9:;\n" +
                           branchTail +
                           "IF EQ jumpr(PC, MASPRUNGINTERN9 ) ;\n"
                           "R2 = DM( 20400040);\nMASPRUNGINTERN5:;\n";
    EXPECT_EQ(Call("ADC(X,4)", 1, 1), expected);
}

TEST_F(AnalogInput, MultiplexerTextsOfConstantChannels) {
    // Odd channels give (n - 1) / 2 and even ones (n - 2) * 4. A second argument of 2, 4 or 8 adds
    // one, two or three times 40 hex for odd and 100 hex for even channels: ADC(3, 8) is 1 + c0,
    // ADC(16, 8) is 38 + 300. A fraction is cut off, so 1.9 counts as channel 1.
    struct Case {
        const char* call;
        const char* load; // the first line naming the multiplexer value
    } cases[] = {
        {"ADC(3, 8)", "R2 = 0c1;\n"},   {"ADC(16, 8)", "R2 = 0338;\n"}, {"ADC(1)", "R2 = 00;\n"},
        {"ADC(16)", "R2 = 038;\n"},     {"ADC(0AH)", "R2 = 020;\n"},    {"ADC(1.9)", "R2 = 00;\n"},
        {"ADC12(1,8)", "R2 = 0c0;\n"},  {"ADC12(2,8)", "R2 = 0300;\n"}, {"ADC12(15,2)", "R2 = 047;\n"},
        {"ADCX(15, 8)", "R2 = 0c7;\n"}, {"ADCX(2, 2)", "R2 = 0100;\n"}, {"ADCY(16, 4)", "R2 = 0238;\n"},
        {"ADCX(1)", "R2 = 00;\n"},      {"ADC(4,1)", "R2 = 08;\n"},
    };
    for (const Case& c : cases) {
        // High priority is used because the text then begins with this load; at low priority it
        // begins with BIT CLR IMASK.
        std::string text = Call(c.call, 1);
        EXPECT_EQ(text.substr(0, text.find('\n') + 1), c.load) << c.call;
    }
    // A comma inside an inner call does not make a second argument.
    // (The expression compiler of this fixture knows no functions: only the count matters.)
    Error("ADC(SHIFT_LEFT(X,1))");
    EXPECT_EQ(m_Functions["ADC"]->m_ArgumentCount, 1);
    // The arguments stay readable in the prototype after the failed call, and the inner comma is
    // still part of the first one.
    EXPECT_EQ(m_Functions["ADC"]->m_Argument1, "SHIFT_LEFT(X,1)");
    Error("ADC(SHIFT_LEFT(X,1),2)");
    EXPECT_EQ(m_Functions["ADC"]->m_ArgumentCount, 2);
}

TEST_F(AnalogInput, ErrorsAndTheirOrder) {
    // The rows with two mistakes fix the order of the checks: ADC(17, PAR_2) reports the channel
    // (6) and not the variable second argument (4), which ADC(3, PAR_2) does. A missing argument
    // gives 8.
    struct Case {
        const char* call;
        int error;
    } cases[] = {
        {"ADC(0)", 6},          {"ADC(17)", 6},        {"ADC(3, PAR_2)", 4}, {"ADC(17, PAR_2)", 6},
        {"ADC(3, 0)", 6},       {"ADC(3, 3)", 6},      {"ADC(X, PAR_2)", 4}, {"ADC(X, 3)", 6},
        {"ADC12(0)", 6},        {"ADC12(17)", 6},      {"ADC12(3,3)", 6},    {"ADC12(3,PAR_2)", 4},
        {"ADCX(0)", 6},         {"ADCY(17)", 6},       {"ADCX(3, 3)", 6},    {"ADCX(3, PAR_2)", 4},
        {"ADCY(17, PAR_2)", 6}, {"ADCX(X, PAR_2)", 4}, {"ADC()", 8},         {"ADC(3,)", 8},
    };
    for (const Case& c : cases)
        for (int high : {0, 1})
            EXPECT_EQ(Error(c.call, high), c.error) << c.call << " high " << high;
    // The limits 1 and 16 belong to the valid range. Here -1 means no error, unlike the 0 of the
    // assembler tests.
    for (const char* ok : {"ADC(1)", "ADC(16)", "ADCX(1)", "ADCY(16)", "ADC(-1)"})
        EXPECT_EQ(Error(ok), -1) << ok;

    g_CoreBuildState.languageEnglish = 0;
    try {
        Call("ADC(17)");
        // Reached only if nothing was thrown, which would otherwise pass unnoticed.
        ADD_FAILURE() << "ADC(17) compiled";
    } catch (const CCompilerexception& e) {
        // The text is expected in a single-byte encoding, where \xfc is the u with two dots.
        EXPECT_EQ(e.GetMessageText(), "Dieser Wert ist in diesem Zusammenhang ung\xfcltig");
    }
    // The flag is global and outlives the test, so German must not stay selected.
    g_CoreBuildState.languageEnglish = 1;

    // A processor without the interrupt bits: the low-priority protocol cannot be built.
    Prepare(21065);
    EXPECT_EQ(Error("ADC(3)"), 1);
    EXPECT_EQ(Error("ADCX(X)"), 1);
    // The 21065 has no I/O modules: its high-priority protocol is the
    // 21062's without the addresses.
    std::string high = Call("ADC(3)", 1);
    // The text for the 21065 is already held in high, since this call prepares the fixture for the
    // other processor.
    Prepare(21062);
    // Removing the eight-digit addresses that start with 2040 must make the two texts equal, so
    // any other difference shows.
    EXPECT_EQ(std::regex_replace(Call("ADC(3)", 1), std::regex("2040[0-9A-F]{4}"), ""), high);
}

TEST_F(AnalogInput, Adc12ItemsBesideAdcs) {
    std::string t = Call("ADC12(3)", 0, 1);
    // Position 0 means that the text begins with the clearing of the mask.
    EXPECT_EQ(t.rfind("BIT CLR IMASK 90000000;\n", 0), 0u) << t;
    EXPECT_NE(t.find("R2 = 01;\nDM( 20400000 ) = R2;\n"), std::string::npos) << t;
    EXPECT_EQ(Count(t, "R0 = DM( 20400020 );\n"), 2) << t;
    // An odd channel polls with mask 8, once after selecting the channel and once after the start;
    // the even channel 16 below uses 10.
    EXPECT_EQ(Count(t, "R2 = 8;\n"), 2) << t;
    EXPECT_NE(t.find("R2 = 014;\n"), std::string::npos) << t;
    EXPECT_NE(t.find("R0 = 17;\nDM( 20400010 ) = R0;\nnop;\nnop;\nnop;\nnop;\nnop;\nR2 = 8;\n"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("R2 = DM( 20400130);\n"), std::string::npos) << t;
    EXPECT_NE(t.find("IF NE jumpr(PC, MASPRUNGINTERN0 ) ;\nBIT SET IMASK 90000000;\n"), std::string::npos);
    // The piece is 24 characters long, so its last occurrence is the very end of the text.
    EXPECT_EQ(t.size() - t.rfind("BIT SET IMASK 90000000;\n"), 24u);

    t = Call("ADC12(16)");
    for (const char* piece : {"R2 = 038;\n", "R2 = 10;\n", "R0 = 5;\n", "R2 = DM( 20400140);\n"})
        EXPECT_NE(t.find(piece), std::string::npos) << piece << "\n" << t;

    // Five nops after each start word, the 014 countdown and no timer on every system.
    for (int high : {0, 1})
        for (int wide : {0, 1})
            for (const char* call : {"ADC12(5)", "ADC12(X)", "ADC12(X,4)"}) {
                t = Call(call, high, wide);
                std::string five = "DM( 20400010 ) = R0;\nnop;\nnop;\nnop;\nnop;\nnop;\n";
                // Taken from the text because the number varies: an expression channel has a start
                // word in its odd and in its even branch.
                int starts = Count(t, "DM( 20400010 )");
                EXPECT_EQ(Count(t, five), starts) << call << "\n" << t;
                EXPECT_EQ(Count(t, " = 014;\n"), starts) << call;
                EXPECT_EQ(Count(t, "204003F0"), 0) << call;
                // This load belongs to the high-priority text alone, once for each start.
                EXPECT_EQ(Count(t, "R2 = 40;\n"), high ? starts : 0) << call;
            }
    t = Call("ADC12(X,4)");
    // The odd and the even branch each add their own offset for the second argument 4, so both
    // must be in the one text.
    EXPECT_NE(t.find("R1 = 100 ;\nR2 = R1 + R2;\n"), std::string::npos) << t;
    EXPECT_NE(t.find("R1 = 200 ;\nR0 = R0 + R1;\n"), std::string::npos) << t;
}

TEST_F(AnalogInput, BlocksXAndYIgnoreThe16BitConverters) {
    for (int high : {0, 1})
        for (const char* call : {"ADCX(3)", "ADCY(16)", "ADCX(X)", "ADCY(X,8)", "ADCX(2,2)"}) {
            std::string t = Call(call, high, 0);
            // Switching the 16-bit flag must not change a single character for these two blocks.
            EXPECT_EQ(Call(call, high, 1), t) << call;
            EXPECT_EQ(Count(t, "nop;\n"), 0) << call;
            // Constants that the 16-bit text of ADC contains, such as the 034 countdown and the
            // start words 1E and 1D.
            for (const char* never : {"034", "1E", "1D", "01E"})
                EXPECT_EQ(Count(t, never), 0) << call << " " << never;
            // Each wait reads the timer twice, once for the start time and once in its loop, so
            // there are half as many 0A0 loads as reads.
            EXPECT_EQ(Count(t, " = 0A0;\n"), Count(t, "DM( 204003F0 );\n") / 2) << call;
        }
    // ADCX and ADC from the same label counter differ only in the five block addresses.
    std::string x = Call("ADCX(X)");
    std::string adc = Call("ADC(X)");
    const char* pairs[][2] = {{"20400008", "20400000"},
                              {"20400018", "20400010"},
                              {"20400028", "20400020"},
                              {"20400038", "20400030"},
                              {"20400048", "20400040"}};
    // Both addresses have eight characters, so the text keeps its length. The search may go on
    // from the same place, as the replacement never equals the address looked for.
    for (auto& p : pairs)
        for (size_t at = x.find(p[0]); at != std::string::npos; at = x.find(p[0], at))
            x.replace(at, 8, p[1]);
    EXPECT_EQ(x, adc);
    std::string y = Call("ADCY(16, 4)");
    // ADCY lies 0C above the ADC addresses where ADCX lies 08 above them. Channel 16 is even, so
    // its result is read at 2040004C.
    for (const char* piece : {"DM( 2040000C )", "DM( 2040001C )", "DM( 2040002C )", "DM( 2040004C)"})
        EXPECT_NE(y.find(piece), std::string::npos) << piece;
}

} // namespace
