// Generators not written yet: they produce no code.
#include "statements_adsp.h"

// Gives every one of these statements a Generate that returns an empty string. The parameter is
// unnamed, so the statement line is not looked at: no argument is parsed and no compile error is
// raised from here. No register is allocated, no label is made and no shared state changes, so the
// calls depend on no order among themselves. A caller that appends the result adds nothing to the
// assembly text.
std::string Cgleicht_adsp::Generate(std::string) {
    return {};
}
std::string COPT_CALC_OFF_adsp::Generate(std::string) {
    return {};
}
std::string COPT_CALC_ON_adsp::Generate(std::string) {
    return {};
}
std::string CMAPREGISTER_adsp::Generate(std::string) {
    return {};
}
std::string CFREEREGISTER_adsp::Generate(std::string) {
    return {};
}
std::string CLIBEND_adsp::Generate(std::string) {
    return {};
}
std::string CSystemTyp_adsp::Generate(std::string) {
    return {};
}
std::string CMarkRegister_adsp::Generate(std::string) {
    return {};
}
std::string CDot_adsp::Generate(std::string) {
    return {};
}
std::string Cuntilt_adsp::Generate(std::string) {
    return {};
}
// Pushes no label and opens no block, so the nesting depth is the same before and after the call.
// The bodies for the else and end parts likewise expect no open block.
std::string CIft_adsp::Generate(std::string) {
    return {};
}
std::string CElset_adsp::Generate(std::string) {
    return {};
}
std::string CEndift_adsp::Generate(std::string) {
    return {};
}
// Goes together with the label body that follows: a jump emitted by one without the label text
// from the other would leave the assembler with an undefined name.
std::string CGoto_adsp::Generate(std::string) {
    return {};
}
std::string CLabel_adsp::Generate(std::string) {
    return {};
}
std::string CJUMPIFFALSE_adsp::Generate(std::string) {
    return {};
}
// Opening and closing a loop are a pair as well. Code that pushes loop state here needs the
// closing body to pop it again.
std::string CForTo_adsp::Generate(std::string) {
    return {};
}
std::string CNext_adsp::Generate(std::string) {
    return {};
}
// No select is recorded as open, which is why the case, default, break and end bodies after it do
// not look for one.
std::string CSelect_adsp::Generate(std::string) {
    return {};
}
std::string CEndSelect_adsp::Generate(std::string) {
    return {};
}
std::string CCase_adsp::Generate(std::string) {
    return {};
}
std::string CCCase_adsp::Generate(std::string) {
    return {};
}
std::string CDefault_adsp::Generate(std::string) {
    return {};
}
std::string CBreak_adsp::Generate(std::string) {
    return {};
}
std::string CEnd_adsp::Generate(std::string) {
    return {};
}
std::string CExit_adsp::Generate(std::string) {
    return {};
}
std::string CAktivaetPC_adsp::Generate(std::string) {
    return {};
}
std::string CINTERNMAINTENDE_adsp::Generate(std::string) {
    return {};
}
std::string CRESET_EVENTT_adsp::Generate(std::string) {
    return {};
}
std::string CSTART_adsp::Generate(std::string) {
    return {};
}
std::string CSTOP_adsp::Generate(std::string) {
    return {};
}
// Begin and end must change together. A begin that clears the interrupt enable, followed by an end
// that emits nothing, would leave interrupts off for the rest of the program.
std::string CBEGIN_CRITICALSECTION_adsp::Generate(std::string) {
    return {};
}
std::string CEND_CRITICALSECTION_adsp::Generate(std::string) {
    return {};
}
std::string CBEGIN_CRITICALSECTION_LOW_adsp::Generate(std::string) {
    return {};
}
std::string CEND_CRITICALSECTION_LOW_adsp::Generate(std::string) {
    return {};
}
std::string CDacOutt_adsp::Generate(std::string) {
    return {};
}
std::string CDacOutXt_adsp::Generate(std::string) {
    return {};
}
std::string CDacOutYt_adsp::Generate(std::string) {
    return {};
}
std::string CSetMuxt_adsp::Generate(std::string) {
    return {};
}
std::string CStartConvt_adsp::Generate(std::string) {
    return {};
}
// No polling loop is emitted, so the generated program runs straight on to the next statement.
std::string CWaitEndConvt_adsp::Generate(std::string) {
    return {};
}
std::string CSetMuxXt_adsp::Generate(std::string) {
    return {};
}
std::string CStartConvXt_adsp::Generate(std::string) {
    return {};
}
std::string CWaitEndConvXt_adsp::Generate(std::string) {
    return {};
}
std::string CSetMuxYt_adsp::Generate(std::string) {
    return {};
}
std::string CStartConvYt_adsp::Generate(std::string) {
    return {};
}
std::string CWaitEndConvYt_adsp::Generate(std::string) {
    return {};
}
std::string CSetOutputt_adsp::Generate(std::string) {
    return {};
}
std::string CSetOutputXt_adsp::Generate(std::string) {
    return {};
}
std::string CSetOutputYt_adsp::Generate(std::string) {
    return {};
}
std::string CClearOutputt_adsp::Generate(std::string) {
    return {};
}
std::string CClearOutputXt_adsp::Generate(std::string) {
    return {};
}
std::string CClearOutputYt_adsp::Generate(std::string) {
    return {};
}
std::string CDigOutt_word_adsp::Generate(std::string) {
    return {};
}
std::string CClearOutputt_word_adsp::Generate(std::string) {
    return {};
}
std::string CDigOutt_wordX_adsp::Generate(std::string) {
    return {};
}
std::string CClearOutputt_wordX_adsp::Generate(std::string) {
    return {};
}
std::string CDigOutt_wordY_adsp::Generate(std::string) {
    return {};
}
std::string CClearOutputt_wordY_adsp::Generate(std::string) {
    return {};
}
std::string CConf_Dio_adsp::Generate(std::string) {
    return {};
}
std::string CCo4_start_adsp::Generate(std::string) {
    return {};
}
std::string CCo4_stop_adsp::Generate(std::string) {
    return {};
}
std::string CCo4_clear_adsp::Generate(std::string) {
    return {};
}
std::string CVr6_start_adsp::Generate(std::string) {
    return {};
}
std::string CVr6_stop_adsp::Generate(std::string) {
    return {};
}
std::string CVr6_clear_adsp::Generate(std::string) {
    return {};
}
std::string CVr6_setmode_adsp::Generate(std::string) {
    return {};
}
std::string CVr6_setlatch_adsp::Generate(std::string) {
    return {};
}
std::string CPeekt_adsp::Generate(std::string) {
    return {};
}
std::string CINCT_adsp::Generate(std::string) {
    return {};
}
std::string CDECT_adsp::Generate(std::string) {
    return {};
}
std::string CFIFOCLEAR_adsp::Generate(std::string) {
    return {};
}
std::string CPoke_offset_intt_adsp::Generate(std::string) {
    return {};
}
std::string CPoke_offset_floatt_adsp::Generate(std::string) {
    return {};
}
std::string CAD_TEST_AD_PARA_ARRAY_adsp::Generate(std::string) {
    return {};
}
std::string CAD_TEST_AD_PARA_L_VALUE_adsp::Generate(std::string) {
    return {};
}
std::string CAD_TEST_AD_PARA_NORMAL_adsp::Generate(std::string) {
    return {};
}
std::string CTrace_Mode_Pauset_adsp::Generate(std::string) {
    return {};
}
std::string CTrace_Mode_Resumet_adsp::Generate(std::string) {
    return {};
}
std::string CSLEEP_adsp::Generate(std::string) {
    return {};
}
std::string CSLEEPEX_adsp::Generate(std::string) {
    return {};
}
// The result is empty text and not a nop instruction, so the statement takes up no program word
// and no cycle.
std::string CNOP_adsp::Generate(std::string) {
    return {};
}
