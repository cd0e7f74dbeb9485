// Statements whose text the tables give exactly: I/O modules, process control,
// timing, FIFO, trace pause, library return, and the error numbers.
#include "sharc/tests/stmt/stmt_fixture.h"

#include "sharc/stmt/statement_table.h"

#include <memory>

namespace {

// Compares the assembly generated for single statements with exact expected text, and refused
// statements with their error numbers. Run picks a statement from the prototype table by the word
// before the first space or parenthesis and returns its text; Error wraps Run and turns a thrown
// exception into its number, with 0 for none. The output depends on global state such as the
// register pool, label counter, section and process number, so a test sets what matters before the
// call. Operand code in the expected texts comes from Int, which asks the expression compiler
// itself, so only the text around it is spelled out here.
class FixedTextTest : public StmtTest {
protected:
    std::string Run(const std::string& line, int processor = 21062) {
        // With neither separator in the line, find_first_of gives npos and the whole line is the
        // key, as for END; "DAC(3, K)" gives DAC.
        std::string key = line.substr(0, line.find_first_of(" ("));
        for (auto& [k, p] : CreateStatementPrototypes_adsp(processor))
            if (k == key) return p->Generate(line);
        // ADD_FAILURE records the failure and goes on, so a mistyped keyword is reported even
        // where the expected text is empty and the returned string would match it.
        ADD_FAILURE() << "no statement " << key;
        return {};
    }
    int Error(const std::string& line, int processor = 21062) {
        try {
            Run(line, processor);
        } catch (const CCompilerexception& e) {
            ResetRegisterPool_adsp(); // as the front end does after a failed statement
            return e.m_ErrorNumber;
        }
        return 0;
    }
};

TEST_F(FixedTextTest, TextsOfTheTables) {
    // K has to be known before the table below is built, because Int compiles K while the array is
    // being initialised.
    DeclareInt("K");
    // This entry makes FIFO 13 a declared one, so FIFO_CLEAR(13) gives the short text without a
    // pointer test; 13 shows up as 0d in the address 3013d.
    g_VariableMap["DATA[13]"] = "@IGB@LD@DATA[13]";
    // Numbers in the generated text are hexadecimal: bit 15 is written 0f. The DAC texts limit the
    // value with MIN against 0FFF and then MAX against 0, so 5000 goes out as 4095 and -5 as 0.
    // POKE_OFFSET_INT adds a literal address and offset while compiling: 2AH and 1 become DM( 02b
    // ).
    const struct {
        const char* line;
        // Selects addresses and also instruction sequences: NOPS 9 is three JUMPR(PC,1) on the
        // 21062, but one DM read and a nop on the 21160.
        int processor;
        // The loop of SLEEP K ends on IF GT because a run-time count may be zero or negative: 0 -
        // 1 = -1 leaves after one pass, while IF NE would go on counting. A literal count can use
        // IF NE, as SLEEP 0 and SLEEP -5 are refused with error 6.
        std::string text;
    } cases[] = {
        {"SET_DIGOUT(3)", 21062, "R0 = DM( 204000C0 );\nR0 = BSET R0 BY 03;\nDM( 204000C0 ) = R0;\n"},
        {"SET_DIGOUT 15", 21062, "R0 = DM( 204000C0 );\nR0 = BSET R0 BY 0f;\nDM( 204000C0 ) = R0;\n"},
        {"SET_DIGOUTY 0AH", 21160, "R0 = DM( 208000CC );\nR0 = BSET R0 BY 0a;\nDM( 208000CC ) = R0;\n"},
        {"SET_DIGOUT(16)", 21062, ""},
        {"CLEAR_DIGOUT(16)", 21062, "R0 = 0 ;\nDM( 204000C0 ) = R0;\n"},
        {"CLEAR_DIGOUT(0)", 21062, "R0 = DM( 204000C0 );\nR0 = BCLR R0 BY 00;\nDM( 204000C0 ) = R0;\n"},
        {"SET_DIGOUT(K)", 21062,
         Int("K", "R1", {"R0"}) + "R0 = DM( 204000C0 );\nR0 = BSET R0 BY R1;\nDM( 204000C0 ) = R0;\n"},
        {"DIGOUT_WORDX(0)", 21160, Int("0", "R0") + "DM( 208000C8 ) = R0;\n"},
        {"CLEAR_DIGOUT_WORDY(3)", 21062,
         Int("3", "R0") + "R0 = NOT R0;\nR1 = DM( 204000CC );\nR0 = R1 AND R0;\nDM( 204000CC ) = R0;\n"},
        {"CONF_DIO(5)", 21062, Int("5", "R0") + "DM( 204001E0 ) = R0 ;\n"},
        {"CO4_START", 21062, "R0 = 2;\nDM( 204000E0 ) = R0 ;\n"},
        {"CO4_STOP anything (", 21062, "R0 = 0;\nDM( 204000E0 ) = R0 ;\n"},
        {"CO4_CLEAR", 21160, "R0 = 1;\nDM( 208000E0 ) = R0 ;\n"},
        {"VR6_STOP(K)", 21062, Int("K", "R0") + "R0 = NOT R0 ;\nDM( 20400014 ) = R0 ;\n"},
        {"VR6_SETMODE(3)", 21160, Int("3", "R0") + "DM( 20800034 ) = R0 ;\n"},
        {"DAC(3, K)", 21062,
         Int("K", "R0", {"R1"}) + "R1 = 0FFF;\nR0 = MIN( R0 , R1 );\nR1 = 0;\nR0 = MAX( R0 , R1 );\n"
                                  "DM( 20400070 ) = R0;\nR0 = 3;\nDM( 20400010 ) = R0;\n"},
        {"DACY(6, K)", 21160,
         Int("K", "R0", {"R1"}) + "R1 = 0FFF;\nR0 = MIN( R0 , R1 );\nR1 = 0;\nR0 = MAX( R0 , R1 );\n"
                                  "DM( 208000AC ) = R0;\nR0 = 3;\nDM( 2080001C ) = R0;\n"},
        {"SET_MUX(5)", 21062,
         "R0 = 1 ;\nDM( @IGN@LD@MZ_WAR_DA ) = R0;\n" + Int("5", "R0") + "DM( 20400000 ) = R0;\n"},
        {"START_CONV(3)", 21062,
         "R0 = 4 ;\nMASPRUNGINTERN0:;\nR1 = DM( 20400020 );\nR3 = 3 ;\nR1 = R3 AND R1;\n" +
             Int("3", "R2", {"R0", "R1", "R3"}) +
             "R1 = R2 AND R1;\nIF NE jumpr(PC, MASPRUNGINTERN0 ) ;\nR0 = R0 AND R3 ;\nDM( 20400010 ) = "
             "R0;\n"},
        {"WAIT_EOCX(1)", 21062,
         Int("1", "R0", {"R1"}) + "MASPRUNGINTERN0:;\nR1 = DM( 20400028 );\nR1 = NOT R1;\nR1 = R0 AND "
                                  "R1;\nIF EQ jumpr(PC, MASPRUNGINTERN0 ) ;\n"},
        {"START_CONVX(7)", 21062,
         "R0 = 0 ;\n" + Int("7", "R2", {"R0", "R1"}) +
             "MASPRUNGINTERN0:;\nR1 = DM( 20400028 );\nR1 = NOT R1;\nR1 = R2 AND R1;\n"
             "IF EQ jumpr(PC, MASPRUNGINTERN0 ) ;\nDM( 20400018 ) = R0;\n"},
        {"RESET_EVENT more", 21062, "BIT CLR IRPTL 80;\n"},
        {"INTERNMAINTENDE", 21062, "MAINTENDE: ;\n"},
        {"ACTIVATE_PC", 21062, "F0 = 1;\nDM(@IGN@LD@INTPRIVREADY) = F0;\n"},
        {"END_CRITICAL_SECTION", 21062, "BIT SET MODE1 1000;\n"},
        {"BEGIN_CRITICAL_SECTION", 21062,
         "MASPRUNGINTERN0 : ;\nBIT CLR MODE1 1000;\nnop;\nBIT TST MODE1 1000;\nIF TF JUMPR(PC, "
         "MASPRUNGINTERN0);\n"},
        {"BEGIN_CRITICAL_SECTION_LOW", 21062, "BIT CLR IMASK 90000000;\n"},
        {"END_CRITICAL_SECTION_LOW", 21160, "BIT SET IMASK 48000000;\n"},
        {"NOPS 1", 21160, "nop;\n"},
        {"NOPS 3", 21062, "JUMPR(PC,1);\n"},
        {"NOPS 9", 21062, "JUMPR(PC,1);\nJUMPR(PC,1);\nJUMPR(PC,1);\n"},
        {"NOPS 9", 21160, "R0 = DM( 20800306 );\nnop;\n"},
        {"NOPS 18", 21160, "R0 = DM( 20800308 );\nR0 = DM( 20800306 );\n"},
        {"NOPS 4", 21160, "R0 = DM( 20800302 );\n"},
        {"NOPS 15", 21160, "R0 = DM( 2080030C );\nnop;\n"},
        {"NOPS 16", 21160, "R0 = DM( 20800306 );\nR0 = DM( 20800306 );\n"},
        {"NOPS 17", 21160, "R0 = DM( 20800306 );\nR0 = DM( 20800306 );\nnop;\n"},
        {"NOPS 20", 21160, "R0 = DM( 20800308 );\nR0 = DM( 20800308 );\n"},
        {"NOPS 7", 21062,
         "R0 = 02;\nR1 = R0;\nMASPRUNGINTERN0 : ;\nR1 = R1 - 1;\nIF NE JUMP (PC, MASPRUNGINTERN0);\n"},
        {"NOPS 10", 21062,
         "R0 = 02;\nnop;\nnop;\nR1 = R0;\nMASPRUNGINTERN0 : ;\nR1 = R1 - 1;\nIF NE JUMP (PC, "
         "MASPRUNGINTERN0);\n"},
        {"NOPS 21", 21160,
         "R0 = 05;\nnop;\nR1 = R0;\nMASPRUNGINTERN0 : ;\nR1 = R1 - 1;\nIF NE JUMP (PC, MASPRUNGINTERN0);\n"},
        {"NOP 5", 21062, "nop;\n"},
        {"SLEEP 100", 21160,
         Int("100", "R0", {"R1"}) + "R0 = LSHIFT R0 BY 1;\nR1 = 0 ;\nMASPRUNGINTERN0 : ;\nR0 = R0 - 1;\nIF "
                                    "NE JUMP (PC, MASPRUNGINTERN0);\n"},
        {"SLEEP K", 21062,
         Int("K", "R0", {"R1"}) +
             "R1 = 0 ;\nMASPRUNGINTERN0 : ;\nR0 = R0 - 1;\nIF GT JUMP (PC, MASPRUNGINTERN0);\n"},
        {"FIFO_CLEAR(13)", 21062, "I0 = DM(3013d ) ;\nR0 = 0 ;\nDM( 3 , I0 ) = R0;\nDM( 4 , I0 ) = R0;\n"},
        {"POKE(1000H, K)", 21062, Int("K", "R0") + "DM( 01000 ) = R0 ;\n"},
        {"POKE(K, 1)", 21062, Int("1", "R0") + Int("K", "I0", {"R0"}) + "DM( 0 , I0 ) = R0 ;\n"},
        {"POKE_OFFSET_INT(1000H, 10H, K)", 21062, Int("K", "R0") + "DM( 01010 ) = R0 ;\n"},
        {"POKE_OFFSET_INT(2AH, 1, K)", 21062, Int("K", "R0") + "DM( 02b ) = R0 ;\n"},
        {"LIB_ENDSUB", 21062, "M9 = 2;\nI9 = DM( 1 , I0 );\nJUMPR( M9 , I9 ) ;\n"},
        {"OPT_CALC_ON whatever", 21062, ""},
        {"SYSTEMTYP(TARVOSOREL)", 21062, ""},
    };
    for (const auto& c : cases) {
        // Internal labels are numbered from a global counter; without this reset MASPRUNGINTERN0
        // would match only in the first case that uses a label.
        g_InternalLabelCounter = 0;
        EXPECT_EQ(Run(c.line, c.processor), c.text) << c.line << " " << c.processor;
        // A register still reserved here would push the next case onto other registers and make
        // its text differ for no reason of its own.
        EXPECT_TRUE(PoolIsEmpty()) << c.line;
    }
    // SetUp cleared this flag, so a statement of the table has to set it. SYSTEMTYP(TARVOSOREL)
    // gives no text, and an empty string alone would not show an effect.
    EXPECT_EQ(g_System16Bit, 1);
}

TEST_F(FixedTextTest, ProcessEndAndExit) {
    // The USTAT2 mask is 1 shifted left by the process number less one: process 3 gives 4, process
    // 16 gives 8000.
    g_ProcessNumber = 3;
    EXPECT_EQ(Run("END"),
              "R0 = -1 ;\nDM(@IGN@LD@PROZESS_RUNNING) = R0;\nBIT CLR USTAT2 4;\nJUMP (PC, MAINTENDE);\n");
    // Process 17 has no bit in that mask, so the BIT CLR USTAT2 line drops out and the rest stays
    // the same.
    g_ProcessNumber = 17;
    EXPECT_EQ(Run("END"), "R0 = -1 ;\nDM(@IGN@LD@PROZESS_RUNNING) = R0;\nJUMP (PC, MAINTENDE);\n");
    g_ProcessNumber = 16;
    // EXIT is refused with error 94 in section 3, where SetUp starts, so the section has to change
    // first.
    g_CurrentSection = 4;
    g_HighPriorityProcess = 1;
    // After rts(DB) the processor still executes the next two instructions before it leaves, so
    // the MODE1 and i8 lines take effect although they follow the return.
    EXPECT_EQ(Run("EXIT"),
              "R0 = 0 ;\nBIT CLR USTAT2 8000;\nDM(@IGN@LD@PROZESS_RUNNING) = R0;\nBIT CLR MODE1 4FC;\n"
              "rts(DB);\nbit set mode1 1000;\ni8 = dm(@IGN@LD@SPRING_HIGH_TIMER);\n");
    g_HighPriorityProcess = 0;
    // The low-priority exit returns with rti(DB) and stores R0 in the second delay slot, so R0
    // must keep its 0 until then.
    EXPECT_EQ(Run("EXIT"),
              "R0 = 0 ;\nBIT CLR USTAT2 8000;\nBIT CLR USTAT1 400;\nBIT SET USTAT1 19;\nrti(DB);\n"
              "BIT SET MODE1 1000;\nDM(@IGN@LD@PROZESS_RUNNING) = R0;\n");
}

TEST_F(FixedTextTest, TracePauseOnTheTraceBuffer) {
    g_TraceEnabled = 1;
    // The number is added to the buffer address: 1 gives DM(30131) here, and 2 gives DM(50132) on
    // the 21160 below.
    g_TraceDataNumber = 1;
    g_InternalLabelCounter = 7;
    // The pause saves R9, raised to at least 0, and the write pointer I4 in the buffer's own
    // words, then leaves R9 at 0. Trace writes count R9 down and store only while it is above 0,
    // so they stop. If TRAC_ENABLED is already 0 the code jumps to the end label, which keeps a
    // second pause from overwriting the saved position.
    EXPECT_EQ(Run("TRACE_MODE_PAUSE"),
              "R0 = DM(@ILN@LD@TRAC_ENABLED,I0);\nR0 = PASS R0;\nIF EQ JUMPR(PC,MASPRUNGINTERN7);\nR0 = 0;\n"
              "DM(@ILN@LD@TRAC_ENABLED,I0) = R0;\nR0 = I4;\nI4 = DM(30131);\nR1 = 0;\nR9 = MAX(R1,R9);\n"
              "DM( 1,I4) = R9;\nDM( 2,I4) = R0;\nR9 = R1;\nMASPRUNGINTERN7:;\n");
    g_TraceDataNumber = 2;
    const std::string b = Run("TRACE_MODE_PAUSE", 21160);
    EXPECT_NE(b.find("I4 = DM(50132);\n"), std::string::npos);
    // The 21160 keeps the two saved words at offsets 2 and 4 instead of 1 and 2.
    EXPECT_NE(b.find("DM( 2,I4) = R9;\nDM( 4,I4) = R0;\n"), std::string::npos);
    g_EventLine = 10;
    const std::string r = Run("TRACE_MODE_RESUME");
    // Resume reads back the words the 21062 pause stored. I4 is the base of both reads, so the old
    // pointer waits in R0 and goes into I4 last.
    EXPECT_NE(r.find("M4 = 1;\nR0 = DM(2,I4);\nR9 = DM(1,I4);\nI4 = R0;\n"), std::string::npos);
    EXPECT_NE(r.find("R0 = 0a;\n"), std::string::npos);
    // With tracing off both statements give no text, ignore stray arguments and must not use up a
    // label number, or the labels of later statements would shift.
    g_TraceEnabled = 0;
    const int labels = g_InternalLabelCounter;
    EXPECT_EQ(Run("TRACE_MODE_PAUSE stray, (args"), "");
    EXPECT_EQ(Run("TRACE_MODE_RESUME"), "");
    EXPECT_EQ(g_InternalLabelCounter, labels);
}

TEST_F(FixedTextTest, FifoClearOfAFifoThatMayBeMissingTestsThePointer) {
    g_ExprState_adsp.debugMode = 0;
    // DATA[3] has no entry in the variable map, so the code tests the pointer at run time and
    // skips the clear when it is 0. The statement reports a message but still returns its text.
    const std::string text = Run("FIFO_CLEAR(3)");
    EXPECT_EQ(text,
              "I0 = DM(30133 ) ;\nR0 = I0 ;\nR0 = PASS R0 ;\nIF EQ jumpr(PC,MASPRUNGINTERN0);\nR0 = 0 ;\n"
              "DM( 3 , I0 ) = R0;\nDM( 4 , I0 ) = R0;\nMASPRUNGINTERN0: ;\n");
    EXPECT_EQ(MainFrame().Messages().back().text,
              "A FIFO with such a number was not declared in this program.");
    g_VariableMap["DATA[13]"] = "@IGB@LD@DATA[13]";
    // In debug mode even a declared FIFO is tested: a null pointer, or a first word not above
    // 10000, stores 1E in PROZESS_FEHLER and jumps past the clear.
    g_ExprState_adsp.debugMode = 1;
    // The first FIFO_CLEAR took label 0. Here 0 names the end of the statement, 1 the error branch
    // and 2 the clear itself.
    g_InternalLabelCounter = 0;
    const std::string debug = Run("FIFO_CLEAR(13)");
    EXPECT_EQ(
        debug,
        "I0 = DM(3013d ) ;\nR0 = I0 ;\nR0 = PASS R0 ;\nIF EQ jumpr(PC,MASPRUNGINTERN1);\nR1 = 10000 ;\n"
        "R0 = DM( 0 , I0 ) ;\nCOMP( R0 , R1);\nIF GT jumpr(PC,MASPRUNGINTERN2);\nMASPRUNGINTERN1: ;\n"
        "R1 = 1E ;\nDM(@IGN@LD@PROZESS_FEHLER)  = R1 ;\njumpr(PC,MASPRUNGINTERN0);\nMASPRUNGINTERN2: ;\n"
        "R0 = 0 ;\nDM( 3 , I0 ) = R0;\nDM( 4 , I0 ) = R0;\nMASPRUNGINTERN0: ;\n");
}

TEST_F(FixedTextTest, ErrorNumbers) {
    DeclareInt("K");
    const struct {
        const char* line;
        int error;
        // END and EXIT depend on the section, so each case names its own; the others run in
        // section 3.
        int section;
    } cases[] = {
        {"DAC(1)", 8, 3},
        {"DAC(0, 5)", 6, 3},
        {"DAC(9, 5)", 6, 3},
        {"DACX(7, 5)", 6, 3},
        {"SET_DIGOUT(17)", 6, 3},
        {"SET_DIGOUT", 11, 3},
        {"START_CONV(K)", 6, 3},
        {"START_CONV(8)", 6, 3},
        {"START_CONVY(0)", 6, 3},
        {"WAIT_EOC(0)", 6, 3},
        {"WAIT_EOCY(0)", 6, 3},
        {"END", 93, 2},
        {"EXIT", 94, 3},
        {"NOPS K", 8, 3},
        {"NOPS 0", 6, 3},
        {"NOPS -8", 8, 3},
        {"NOPS -5", 8, 3},
        {"SLEEP 0", 6, 3},
        {"SLEEP -5", 6, 3},
        {"STOP_PROCESS(17)", 6, 3},
        {"STOP_PROCESS(0)", 6, 3},
        {"START_PROCESS(99)", 6, 3},
        {"START_PROCESS 0", 6, 3},
        {"SYSTEMTYP OTHER", 8, 3},
        {"POKE_OFFSET_INT(0FFFFFFFFH, 0, K)", 1, 3},
        {"MAP_REGISTER(K, R16)", 1, 3},
        {"FREE_REGISTER(R7)", 1, 3},
        {"AD_TEST_AD_PARA_L_VALUE 5", 65, 3},
        {"AD_TEST_AD_PARA_ARRAY NOPE", 66, 3},
        {"AD_TEST_AD_PARA_NORMAL K+", 67, 3},
    };
    for (const auto& c : cases) {
        g_CurrentSection = c.section;
        EXPECT_EQ(Error(c.line), c.error) << c.line;
    }
    // Run would take all of "DAC1,2" as the key and find no statement, so the class is called
    // directly to reach its own check for the parenthesis.
    EXPECT_EQ(ErrorOf<CDacOutt_adsp>("DAC1,2"), 11);
    EXPECT_EQ(Error("BEGIN_CRITICAL_SECTION_LOW", 21065), 1);
    // Set last, because the flag stays on and could change the errors of the cases above. The
    // section is still 3 from the last case, so 95 is not the section error 93.
    g_BuildingLibrary = 1;
    EXPECT_EQ(Error("END"), 95);
}

TEST_F(FixedTextTest, RegisterBindings) {
    DeclareInt("A");
    DeclareInt("B");
    DeclareFloat("X");
    // The load of A before the binding makes A a register.
    const std::string loadA = Int("A", "R5");
    EXPECT_EQ(Run("MAP_REGISTER(A, R5)"), loadA);
    // R5 already belongs to A, so B cannot have it; the next line is refused because X is a float
    // and R3 an integer register.
    EXPECT_EQ(Error("MAP_REGISTER(B, R5)"), 1);
    EXPECT_EQ(Error("MAP_REGISTER(X, R3)"), 1);
    ResetRegisterPool_adsp();
    // Error has reset the pool by now, so A is bound again directly to give FREE_REGISTER
    // something to release.
    MapVariableToRegister_adsp("A", "R5");
    Run("FREE_REGISTER(R5)");
    EXPECT_TRUE(IsRegisterFree_adsp("R5"));
    // A register with no binding left cannot be freed twice.
    EXPECT_EQ(Error("FREE_REGISTER(R5)"), 1);
    Run("MARKREGISTER(R4)");
    // The mark does not outlast the statement: R4 is free again afterwards. A name that is no
    // register gives neither text nor error.
    EXPECT_TRUE(IsRegisterFree_adsp("R4"));
    EXPECT_EQ(Run("MARKREGISTER(NOTAREG)"), "");
    EXPECT_EQ(Error("AD_TEST_AD_PARA_L_VALUE A"), 0);
    // Error resets the pool only after a failure, so this shows that the statements since the
    // second FREE_REGISTER gave their registers back themselves.
    EXPECT_TRUE(PoolIsEmpty());
}

} // namespace
