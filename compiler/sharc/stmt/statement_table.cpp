/*
 * Builds the statement generators that a registry files under their keywords. A constant table
 * pairs each keyword with a function that constructs the matching class, and the one public
 * function walks that table from top to bottom, leaves out rows that do not belong to the 21065
 * subset when asked, and gives the new objects to its caller. Nothing is kept between calls, so
 * two calls give separate objects. A new statement needs both its class and a row here, because a
 * class without a row is not built by this code.
 */
#include "statement_table.h"

#include "statements_adsp.h"

namespace {

// The row's keyword is the name to file under and is independent of the one the class passes to
// its base. That is why CLIBEND_adsp can stand in two rows although its constructor knows just
// LIB_ENDSUB.
struct StatementRow {
    const char* keyword;
    // A plain function pointer keeps the rows free of state, and nothing is constructed until it
    // is called.
    std::unique_ptr<Ctocken_adsp> (*create)(int processorCode);
    // Looked at only when the subset is requested. DAC has false here, so it is in the full list
    // and missing from the 21065 one.
    bool in21065;
};

// Gives rows for different classes one common function type. T must derive publicly from
// Ctocken_adsp and accept an int, and since the objects are later destroyed through the base
// pointer, the base needs a virtual destructor.
template <class T> std::unique_ptr<Ctocken_adsp> Make(int processorCode) {
    // The unique_ptr to T converts to one to the base on return, which hands over ownership.
    return std::make_unique<T>(processorCode);
}

// The order is the registries' filing order.
const StatementRow kStatementTable[] = {
    {"=", Make<Cgleicht_adsp>, true},
    {"OPT_CALC_OFF", Make<COPT_CALC_OFF_adsp>, true},
    {"OPT_CALC_ON", Make<COPT_CALC_ON_adsp>, true},
    {"MAP_REGISTER", Make<CMAPREGISTER_adsp>, true},
    {"FREE_REGISTER", Make<CFREEREGISTER_adsp>, true},
    {"LIB_ENDSUB", Make<CLIBEND_adsp>, true},
    {"LIB_ENDFUNCTION", Make<CLIBEND_adsp>, true},
    {"SYSTEMTYP", Make<CSystemTyp_adsp>, true},
    {"MARKREGISTER", Make<CMarkRegister_adsp>, true},
    {"DO", Make<CDot_adsp>, true},
    {"UNTIL", Make<Cuntilt_adsp>, true},
    {"IF", Make<CIft_adsp>, true},
    {"ELSE", Make<CElset_adsp>, true},
    {"ENDIF", Make<CEndift_adsp>, true},
    {"GOTO", Make<CGoto_adsp>, true},
    {"LABEL", Make<CLabel_adsp>, true},
    {"JUMP_IF_FALSE", Make<CJUMPIFFALSE_adsp>, true},
    {"FOR", Make<CForTo_adsp>, true},
    {"NEXT", Make<CNext_adsp>, true},
    {"SELECTCASE", Make<CSelect_adsp>, true},
    {"ENDSELECT", Make<CEndSelect_adsp>, true},
    {"CASE", Make<CCase_adsp>, true},
    {"CCASE", Make<CCCase_adsp>, true},
    {"CASEELSE", Make<CDefault_adsp>, true},
    {"END", Make<CEnd_adsp>, true},
    {"EXIT", Make<CExit_adsp>, true},
    {"ACTIVATE_PC", Make<CAktivaetPC_adsp>, false},
    {"INTERNMAINTENDE", Make<CINTERNMAINTENDE_adsp>, true},
    {"RESET_EVENT", Make<CRESET_EVENTT_adsp>, true},
    {"START_PROCESS", Make<CSTART_adsp>, false},
    {"STOP_PROCESS", Make<CSTOP_adsp>, false},
    {"BEGIN_CRITICAL_SECTION", Make<CBEGIN_CRITICALSECTION_adsp>, true},
    {"END_CRITICAL_SECTION", Make<CEND_CRITICALSECTION_adsp>, true},
    {"BEGIN_CRITICAL_SECTION_LOW", Make<CBEGIN_CRITICALSECTION_LOW_adsp>, true},
    {"END_CRITICAL_SECTION_LOW", Make<CEND_CRITICALSECTION_LOW_adsp>, true},
    {"DAC", Make<CDacOutt_adsp>, false},
    {"DACX", Make<CDacOutXt_adsp>, false},
    {"DACY", Make<CDacOutYt_adsp>, false},
    {"SET_MUX", Make<CSetMuxt_adsp>, false},
    {"START_CONV", Make<CStartConvt_adsp>, false},
    {"WAIT_EOC", Make<CWaitEndConvt_adsp>, false},
    {"SET_MUXX", Make<CSetMuxXt_adsp>, false},
    {"START_CONVX", Make<CStartConvXt_adsp>, false},
    {"WAIT_EOCX", Make<CWaitEndConvXt_adsp>, false},
    {"SET_MUXY", Make<CSetMuxYt_adsp>, false},
    {"START_CONVY", Make<CStartConvYt_adsp>, false},
    {"WAIT_EOCY", Make<CWaitEndConvYt_adsp>, false},
    {"SET_DIGOUT", Make<CSetOutputt_adsp>, false},
    {"SET_DIGOUTX", Make<CSetOutputXt_adsp>, false},
    {"SET_DIGOUTY", Make<CSetOutputYt_adsp>, false},
    {"CLEAR_DIGOUT", Make<CClearOutputt_adsp>, false},
    {"CLEAR_DIGOUTX", Make<CClearOutputXt_adsp>, false},
    {"CLEAR_DIGOUTY", Make<CClearOutputYt_adsp>, false},
    {"DIGOUT_WORD", Make<CDigOutt_word_adsp>, false},
    {"CLEAR_DIGOUT_WORD", Make<CClearOutputt_word_adsp>, false},
    {"DIGOUT_WORDX", Make<CDigOutt_wordX_adsp>, false},
    {"CLEAR_DIGOUT_WORDX", Make<CClearOutputt_wordX_adsp>, false},
    {"DIGOUT_WORDY", Make<CDigOutt_wordY_adsp>, false},
    {"CLEAR_DIGOUT_WORDY", Make<CClearOutputt_wordY_adsp>, false},
    {"CONF_DIO", Make<CConf_Dio_adsp>, false},
    {"CO4_START", Make<CCo4_start_adsp>, false},
    {"CO4_STOP", Make<CCo4_stop_adsp>, false},
    {"CO4_CLEAR", Make<CCo4_clear_adsp>, false},
    {"VR6_START", Make<CVr6_start_adsp>, false},
    {"VR6_STOP", Make<CVr6_stop_adsp>, false},
    {"VR6_CLEAR", Make<CVr6_clear_adsp>, false},
    {"VR6_SETMODE", Make<CVr6_setmode_adsp>, false},
    {"VR6_LATCH", Make<CVr6_setlatch_adsp>, false},
    {"POKE", Make<CPeekt_adsp>, true},
    {"INC", Make<CINCT_adsp>, true},
    {"DEC", Make<CDECT_adsp>, true},
    {"FIFO_CLEAR", Make<CFIFOCLEAR_adsp>, false},
    {"POKE_OFFSET_INT", Make<CPoke_offset_intt_adsp>, true},
    {"POKE_OFFSET_FLOAT", Make<CPoke_offset_floatt_adsp>, true},
    {"AD_TEST_AD_PARA_ARRAY", Make<CAD_TEST_AD_PARA_ARRAY_adsp>, true},
    {"AD_TEST_AD_PARA_L_VALUE", Make<CAD_TEST_AD_PARA_L_VALUE_adsp>, true},
    {"AD_TEST_AD_PARA_NORMAL", Make<CAD_TEST_AD_PARA_NORMAL_adsp>, true},
    {"TRACE_MODE_PAUSE", Make<CTrace_Mode_Pauset_adsp>, false},
    {"TRACE_MODE_RESUME", Make<CTrace_Mode_Resumet_adsp>, false},
    {"SLEEP", Make<CSLEEP_adsp>, true},
    {"NOPS", Make<CSLEEPEX_adsp>, true},
    {"NOP", Make<CNOP_adsp>, true},
};

} // namespace

// Rows that are filtered out are never constructed, so their constructors do not run for a subset
// request.
StatementPrototypes_adsp CreateStatementPrototypes_adsp(int processorCode, bool only21065) {
    StatementPrototypes_adsp prototypes;
    // The whole table's size is an upper bound for both lists, so appending never reallocates; a
    // subset merely leaves spare capacity.
    prototypes.reserve(std::size(kStatementTable));
    // Appending in table order keeps the filing order in the subset too: with only21065 set, EXIT
    // is followed directly by INTERNMAINTENDE, because ACTIVATE_PC between them has false.
    for (const StatementRow& row : kStatementTable)
        if (!only21065 || row.in21065) prototypes.emplace_back(row.keyword, row.create(processorCode));
    // The vector holds unique_ptrs and cannot be copied; returning the local by name moves it or
    // builds it in place.
    return prototypes;
}

