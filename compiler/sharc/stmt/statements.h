// Every SHARC statement generator class. Each holds its keyword and expected
// argument count and nothing else; the state that ties statements together
// lives in the per-build globals (stmt_state.h, front/front_state.h).
#pragma once

#include "sharc/stmt/ctocken.h"

// A constructor that takes the build's processor type (the default one leaves
// it 0) and the Generate of the class.
#define TARVO_STATEMENT_ADSP(Class, KeywordText, Count)                                                      \
    class Class : public Ctocken_adsp {                                                                      \
    public:                                                                                                  \
        explicit Class(int processorType = 0) : Ctocken_adsp(processorType, KeywordText, Count) {}           \
        std::string Generate(std::string line) override;                                                     \
    }

// Assignment
TARVO_STATEMENT_ADSP(Cgleicht_adsp, "=", 2);
// Compiler directives
TARVO_STATEMENT_ADSP(COPT_CALC_OFF_adsp, "OPT_CALC_OFF", 0);
TARVO_STATEMENT_ADSP(COPT_CALC_ON_adsp, "OPT_CALC_ON", 0);
TARVO_STATEMENT_ADSP(CMAPREGISTER_adsp, "MAP_REGISTER", 2);
TARVO_STATEMENT_ADSP(CFREEREGISTER_adsp, "FREE_REGISTER", 1);
// Both registry entries hand LIB_ENDSUB to the base, so the object's own keyword does not tell
// which of the two names led to it.
TARVO_STATEMENT_ADSP(CLIBEND_adsp, "LIB_ENDSUB", 0); // filed under LIB_ENDSUB and LIB_ENDFUNCTION
TARVO_STATEMENT_ADSP(CSystemTyp_adsp, "SYSTEMTYP", 1);
TARVO_STATEMENT_ADSP(CMarkRegister_adsp, "MARKREGISTER", 1);
// Conditional and jump statements
TARVO_STATEMENT_ADSP(CDot_adsp, "DO", 0);
TARVO_STATEMENT_ADSP(Cuntilt_adsp, "UNTIL", 0);
TARVO_STATEMENT_ADSP(CIft_adsp, "IF", 0);
TARVO_STATEMENT_ADSP(CElset_adsp, "ELSE", 0);
TARVO_STATEMENT_ADSP(CEndift_adsp, "ENDIF", 0);
TARVO_STATEMENT_ADSP(CGoto_adsp, "GOTO", 1);
// GOTO and LABEL take the label name as their one argument; g_GotoPositions_adsp keys the names
// with MA in front.
TARVO_STATEMENT_ADSP(CLabel_adsp, "LABEL", 1);
TARVO_STATEMENT_ADSP(CJUMPIFFALSE_adsp, "JUMP_IF_FALSE", 0);
// FOR and NEXT
TARVO_STATEMENT_ADSP(CForTo_adsp, "FOR", 0);
TARVO_STATEMENT_ADSP(CNext_adsp, "NEXT", 0);
// SELECTCASE blocks; BREAK is made by CASE, CASEELSE and ENDSELECT themselves
TARVO_STATEMENT_ADSP(CSelect_adsp, "SELECTCASE", 1);
TARVO_STATEMENT_ADSP(CEndSelect_adsp, "ENDSELECT", 0);
TARVO_STATEMENT_ADSP(CCase_adsp, "CASE", 1);
// A class of its own beside CASE, with the same argument count; a change to the Generate of one
// does not reach the other.
TARVO_STATEMENT_ADSP(CCCase_adsp, "CCASE", 1);
TARVO_STATEMENT_ADSP(CDefault_adsp, "CASEELSE", 0);
// Has no row in kStatementTable, so CreateStatementPrototypes_adsp builds no prototype for it and
// the keyword is not filed from there.
TARVO_STATEMENT_ADSP(CBreak_adsp, "BREAK", 0);
// Process control
TARVO_STATEMENT_ADSP(CEnd_adsp, "END", 0);
TARVO_STATEMENT_ADSP(CExit_adsp, "EXIT", 0);
// Left out of the 21065 subset, unlike END, EXIT and INTERNMAINTENDE around it.
TARVO_STATEMENT_ADSP(CAktivaetPC_adsp, "ACTIVATE_PC", 0);
TARVO_STATEMENT_ADSP(CINTERNMAINTENDE_adsp, "INTERNMAINTENDE", 0);
TARVO_STATEMENT_ADSP(CRESET_EVENTT_adsp, "RESET_EVENT", 0);
// Starting and stopping a process each take one argument, and both statements are missing from the
// 21065 subset.
TARVO_STATEMENT_ADSP(CSTART_adsp, "START_PROCESS", 1);
TARVO_STATEMENT_ADSP(CSTOP_adsp, "STOP_PROCESS", 1);
TARVO_STATEMENT_ADSP(CBEGIN_CRITICALSECTION_adsp, "BEGIN_CRITICAL_SECTION", 0);
TARVO_STATEMENT_ADSP(CEND_CRITICALSECTION_adsp, "END_CRITICAL_SECTION", 0);
// The LOW pair consists of separate classes, not of a parameter to the plain pair, so a change
// meant for both pairs has to be made twice.
TARVO_STATEMENT_ADSP(CBEGIN_CRITICALSECTION_LOW_adsp, "BEGIN_CRITICAL_SECTION_LOW", 0);
TARVO_STATEMENT_ADSP(CEND_CRITICALSECTION_LOW_adsp, "END_CRITICAL_SECTION_LOW", 0);
// DAC output
TARVO_STATEMENT_ADSP(CDacOutt_adsp, "DAC", 2);
// The plain, X and Y forms share nothing but the base class. None derives from another, so each
// has its own Generate to keep in step.
TARVO_STATEMENT_ADSP(CDacOutXt_adsp, "DACX", 2);
TARVO_STATEMENT_ADSP(CDacOutYt_adsp, "DACY", 2);
// Converter control
TARVO_STATEMENT_ADSP(CSetMuxt_adsp, "SET_MUX", 1);
// The converter statements, in their plain, X and Y forms, are filed in the full registry only.
TARVO_STATEMENT_ADSP(CStartConvt_adsp, "START_CONV", 1);
TARVO_STATEMENT_ADSP(CWaitEndConvt_adsp, "WAIT_EOC", 1);
TARVO_STATEMENT_ADSP(CSetMuxXt_adsp, "SET_MUXX", 1);
TARVO_STATEMENT_ADSP(CStartConvXt_adsp, "START_CONVX", 1);
TARVO_STATEMENT_ADSP(CWaitEndConvXt_adsp, "WAIT_EOCX", 1);
TARVO_STATEMENT_ADSP(CSetMuxYt_adsp, "SET_MUXY", 1);
TARVO_STATEMENT_ADSP(CStartConvYt_adsp, "START_CONVY", 1);
TARVO_STATEMENT_ADSP(CWaitEndConvYt_adsp, "WAIT_EOCY", 1);
// Digital output
TARVO_STATEMENT_ADSP(CSetOutputt_adsp, "SET_DIGOUT", 1);
TARVO_STATEMENT_ADSP(CSetOutputXt_adsp, "SET_DIGOUTX", 1);
TARVO_STATEMENT_ADSP(CSetOutputYt_adsp, "SET_DIGOUTY", 1);
TARVO_STATEMENT_ADSP(CClearOutputt_adsp, "CLEAR_DIGOUT", 1);
TARVO_STATEMENT_ADSP(CClearOutputXt_adsp, "CLEAR_DIGOUTX", 1);
TARVO_STATEMENT_ADSP(CClearOutputYt_adsp, "CLEAR_DIGOUTY", 1);
// The word forms are distinct keywords with their own classes; they are not variants chosen by an
// argument of SET_DIGOUT.
TARVO_STATEMENT_ADSP(CDigOutt_word_adsp, "DIGOUT_WORD", 1);
TARVO_STATEMENT_ADSP(CClearOutputt_word_adsp, "CLEAR_DIGOUT_WORD", 1);
TARVO_STATEMENT_ADSP(CDigOutt_wordX_adsp, "DIGOUT_WORDX", 1);
TARVO_STATEMENT_ADSP(CClearOutputt_wordX_adsp, "CLEAR_DIGOUT_WORDX", 1);
TARVO_STATEMENT_ADSP(CDigOutt_wordY_adsp, "DIGOUT_WORDY", 1);
TARVO_STATEMENT_ADSP(CClearOutputt_wordY_adsp, "CLEAR_DIGOUT_WORDY", 1);
TARVO_STATEMENT_ADSP(CConf_Dio_adsp, "CONF_DIO", 1);
// Counters and modules
TARVO_STATEMENT_ADSP(CCo4_start_adsp, "CO4_START", 0);
// The CO4 statements expect no argument, whereas the VR6 ones below expect one each.
TARVO_STATEMENT_ADSP(CCo4_stop_adsp, "CO4_STOP", 0);
TARVO_STATEMENT_ADSP(CCo4_clear_adsp, "CO4_CLEAR", 0);
TARVO_STATEMENT_ADSP(CVr6_start_adsp, "VR6_START", 1);
TARVO_STATEMENT_ADSP(CVr6_stop_adsp, "VR6_STOP", 1);
TARVO_STATEMENT_ADSP(CVr6_clear_adsp, "VR6_CLEAR", 1);
TARVO_STATEMENT_ADSP(CVr6_setmode_adsp, "VR6_SETMODE", 1);
// The keyword is VR6_LATCH although the class name says setlatch; the table row uses the keyword
// form.
TARVO_STATEMENT_ADSP(CVr6_setlatch_adsp, "VR6_LATCH", 1);
// Memory and FIFO
TARVO_STATEMENT_ADSP(CPeekt_adsp, "POKE", 2);
TARVO_STATEMENT_ADSP(CINCT_adsp, "INC", 1);
TARVO_STATEMENT_ADSP(CDECT_adsp, "DEC", 1);
// The one statement of this group that the 21065 subset leaves out.
TARVO_STATEMENT_ADSP(CFIFOCLEAR_adsp, "FIFO_CLEAR", 1);
// The two offset forms expect three arguments, the largest count in this list.
TARVO_STATEMENT_ADSP(CPoke_offset_intt_adsp, "POKE_OFFSET_INT", 3);
TARVO_STATEMENT_ADSP(CPoke_offset_floatt_adsp, "POKE_OFFSET_FLOAT", 3);
// Trace and parameter tests
TARVO_STATEMENT_ADSP(CAD_TEST_AD_PARA_ARRAY_adsp, "AD_TEST_AD_PARA_ARRAY", 1);
// Its Generate returns an empty string on success; a failing test store ends as error 65, while
// the ARRAY form uses 66.
TARVO_STATEMENT_ADSP(CAD_TEST_AD_PARA_L_VALUE_adsp, "AD_TEST_AD_PARA_L_VALUE", 1);
// Adds no text to the program either. An element with too few indices gives error 92, and a
// failing test compilation gives 67.
TARVO_STATEMENT_ADSP(CAD_TEST_AD_PARA_NORMAL_adsp, "AD_TEST_AD_PARA_NORMAL", 1);
// With tracing off, Generate returns an empty string before it parses the line, so the arguments
// are not checked then.
TARVO_STATEMENT_ADSP(CTrace_Mode_Pauset_adsp, "TRACE_MODE_PAUSE", 0);
TARVO_STATEMENT_ADSP(CTrace_Mode_Resumet_adsp, "TRACE_MODE_RESUME", 0);
// Timing
TARVO_STATEMENT_ADSP(CSLEEP_adsp, "SLEEP", 1);
// Accepts a literal count only (error 8 otherwise), because the instructions are picked from its
// value; SLEEP also takes a count computed at run time.
TARVO_STATEMENT_ADSP(CSLEEPEX_adsp, "NOPS", 1);
// Generate ignores its line altogether, so the expected count of 0 is not checked there.
TARVO_STATEMENT_ADSP(CNOP_adsp, "NOP", 0);

#undef TARVO_STATEMENT_ADSP
