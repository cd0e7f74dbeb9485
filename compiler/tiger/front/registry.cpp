// The statement and built-in registries: one row per keyword, in the order
// they are created. A row makes its prototype once its generator class
// exists.
#include "tiger/front/front_state.h"
#include "tiger/front/token.h"

#include "tiger/builtins/builtins.h"
#include "tiger/lib/library.h"
#include "tiger/regs/regs_state.h"
#include "tiger/stmt/assignment.h"
#include "tiger/stmt/bus.h"
#include "tiger/stmt/device_statements.h"
#include "tiger/stmt/statements.h"

const std::vector<StatementRow_tiger>& StatementRows_tiger() {
    static const std::vector<StatementRow_tiger> rows = {
        {"=", "Cgleicht_tiger", 1,
         [](int processorCode) -> Ctocken_tiger* { return new Cgleicht_tiger(processorCode); }},
        {"INC", "CINCT_tiger", 1, MakeStatement_tiger<CINCT_tiger>},
        {"DEC", "CDECT_tiger", 1, MakeStatement_tiger<CDECT_tiger>},
        {"POKE", "CPoket_tiger", 2, MakeStatement_tiger<CPoket_tiger>},
        {"POKE_FAST_BUS", "CPoke_Fast_Bust_tiger", 2, MakeStatement_tiger<CPoke_Fast_Bust_tiger>},
        {"NOP", "CNop_tiger", 0, MakeStatement_tiger<CNop_tiger>},
        {"IF", "CIf_tiger", 0, MakeStatement_tiger<CIf_tiger>},
        {"ENDIF", "CEndIf_tiger", 0, MakeStatement_tiger<CEndIf_tiger>},
        {"ELSE", "CElse_tiger", 0, MakeStatement_tiger<CElse_tiger>},
        {"JUMP_IF_FALSE", "CJUMPIFFALSE_tiger", 0, MakeStatement_tiger<CJUMPIFFALSE_tiger>},
        {"OPT_CALC_OFF", "COPT_CALC_OFF_tiger", 0, MakeStatement_tiger<COPT_CALC_OFF_tiger>},
        {"OPT_CALC_ON", "COPT_CALC_ON_tiger", 0, MakeStatement_tiger<COPT_CALC_ON_tiger>},
        {"DO", "CDo_tiger", 0, MakeStatement_tiger<CDo_tiger>},
        {"UNTIL", "CUntil_tiger", 0, MakeStatement_tiger<CUntil_tiger>},
        {"FOR", "CForTo_tiger", 0, MakeStatement_tiger<CForTo_tiger>},
        {"NEXT", "CNext_tiger", 0, MakeStatement_tiger<CNext_tiger>},
        {"FIFO_CLEAR", "CFIFOCLEAR_tiger", 1, MakeStatement_tiger<CFIFOCLEAR_tiger>},
        {"BEGIN_CRITICAL_SECTION", "CBEGIN_CRITICALSECTION_tiger", 0,
         MakeStatement_tiger<CBEGIN_CRITICALSECTION_tiger>},
        {"END_CRITICAL_SECTION", "CEND_CRITICALSECTION_tiger", 0,
         MakeStatement_tiger<CEND_CRITICALSECTION_tiger>},
        {"END", "CEnd_tiger", 0, MakeStatement_tiger<CEnd_tiger>},
        {"GOTO", "CGoto_tiger", 1, MakeStatement_tiger<CGoto_tiger>},
        {"LABEL", "CLabel_tiger", 1, MakeStatement_tiger<CLabel_tiger>},
        {"STOP_PROCESS", "CStop_Process_tiger", 1, MakeStatement_tiger<CStop_Process_tiger>},
        {"NOPS", "CNops_tiger", 1, MakeStatement_tiger<CNops_tiger>},
        {"SLEEPFAST", "CSleepfast_tiger", 1, MakeStatement_tiger<CSleepfast_tiger>},
        {"SLEEP", "CSleep_tiger", 1, MakeStatement_tiger<CSleep_tiger>},
        {"CPU_SLEEP", "CCPU_Sleep_tiger", 1, MakeStatement_tiger<CCPU_Sleep_tiger>},
        {"LOCKREGISTER", "CLockRegister_tiger", 1, MakeStatement_tiger<CLockRegister_tiger>},
        {"FREEREGISTER", "CFreeRegister_tiger", 1, MakeStatement_tiger<CFreeRegister_tiger>},
        {"LIB_ENDSUB", "CLibEndSub_tiger", 0, MakeStatement_tiger<CLibEndSub_tiger>},
        {"LIB_ENDFUNCTION", "CLibEndSub_tiger", 0, MakeStatement_tiger<CLibEndSub_tiger>},
        {"SELECTCASE", "CSelect_tiger", 1, MakeStatement_tiger<CSelect_tiger>},
        {"CASE", "CCase_tiger", 1, MakeStatement_tiger<CCase_tiger>},
        {"CASEELSE", "CCaseElse_tiger", 0, MakeStatement_tiger<CCaseElse_tiger>},
        {"BREAK", "CBreak_tiger", 0, MakeStatement_tiger<CBreak_tiger>},
        {"ENDSELECT", "CEndSelect_tiger", 0, MakeStatement_tiger<CEndSelect_tiger>},
        {"CCASE", "CCcase_tiger", 1, MakeStatement_tiger<CCcase_tiger>},
        {"RESET_REGISTER_VALUES", "CReset_Register_Values_tiger", 0,
         MakeStatement_tiger<CReset_Register_Values_tiger>},
        {"MEMCPY", "CMove_tiger", 3, MakeStatement_tiger<CMove_tiger>},
        {"READ_FAST_BUS", "CRead_NewBus_tiger", 2, MakeStatement_tiger<CRead_NewBus_tiger>},
        {"READ_FAST_BUS_UNPACKED", "CRead_Fast_Bus_unpacked_tiger", 2,
         MakeStatement_tiger<CRead_Fast_Bus_unpacked_tiger>},
        {"READ_FAST_BUS_UNPACKED1", "CRead_Fast_Bus_unpacked1_tiger", 2,
         MakeStatement_tiger<CRead_Fast_Bus_unpacked1_tiger>},
        {"READ_FAST_BUS_UNPACKED2", "CRead_Fast_Bus_unpacked2_tiger", 3,
         MakeStatement_tiger<CRead_Fast_Bus_unpacked2_tiger>},
        {"READ_FAST_BUS_UNPACKED4", "CRead_Fast_Bus_unpacked4_tiger", 5,
         MakeStatement_tiger<CRead_Fast_Bus_unpacked4_tiger>},
        {"READ_FAST_BUS_UNPACKED8", "CRead_Fast_Bus_unpacked8_tiger", 9,
         MakeStatement_tiger<CRead_Fast_Bus_unpacked8_tiger>},
        {"BUS_SLEEP", "CBus_Sleep_tiger", 1, MakeStatement_tiger<CBus_Sleep_tiger>},
        {"P1_SLEEP", "CP1_Sleep_tiger", 1, MakeStatement_tiger<CP1_Sleep_tiger>},
        {"P2_SLEEP", "CP2_Sleep_tiger", 1, MakeStatement_tiger<CP2_Sleep_tiger>},
        {"START_PROCESS", "CStart_Process_tiger", 1, MakeStatement_tiger<CStart_Process_tiger>},
        {"ACTIVATE_PC", "CACTIVATE_PC_tiger", 0, MakeStatement_tiger<CACTIVATE_PC_tiger>},
        {"BEGIN_CRITICAL_SECTION_LOW", "CBEGIN_CRITICAL_SECTION_LOW_tiger", 0,
         MakeStatement_tiger<CBEGIN_CRITICAL_SECTION_LOW_tiger>},
        {"END_CRITICAL_SECTION_LOW", "CEND_CRITICAL_SECTION_LOW_tiger", 0,
         MakeStatement_tiger<CEND_CRITICAL_SECTION_LOW_tiger>},
        {"EXIT", "CEXIT_tiger", 0, MakeStatement_tiger<CEXIT_tiger>},
        {"AD_TEST_AD_PARA_ARRAY", "CAD_TEST_AD_PARA_ARRAY_tiger", 1,
         MakeStatement_tiger<CAD_TEST_AD_PARA_ARRAY_tiger>},
        {"AD_TEST_AD_PARA_L_VALUE", "CAD_TEST_AD_PARA_L_VALUE_tiger", 1,
         MakeStatement_tiger<CAD_TEST_AD_PARA_L_VALUE_tiger>},
        {"AD_TEST_AD_PARA_NORMAL", "CAD_TEST_AD_PARA_NORMAL_tiger", 1,
         MakeStatement_tiger<CAD_TEST_AD_PARA_NORMAL_tiger>},
        {"TRACE_MODE_PAUSE", "CTrace_Mode_Pauset_tiger", 0, MakeStatement_tiger<CTrace_Mode_Pauset_tiger>},
        {"TRACE_MODE_RESUME", "CTrace_Mode_Resumet_tiger", 0, MakeStatement_tiger<CTrace_Mode_Resumet_tiger>},
        {"RESET_EVENT", "CReset_Event_tiger", 0, MakeStatement_tiger<CReset_Event_tiger>},
        {"USER_TIMESTAMP", "CUser_Timestamp_tiger", 2, MakeStatement_tiger<CUser_Timestamp_tiger>},
        {"START_PROCESS_DELAYED", "CStart_Process_Delayed_tiger", 2,
         MakeStatement_tiger<CStart_Process_Delayed_tiger>},
        {"RESTART_PROCESS", "CRestart_Process_tiger", 0, MakeStatement_tiger<CRestart_Process_tiger>},
        {"END_EXIT", "CEND_EXIT_tiger", 0, MakeStatement_tiger<CEND_EXIT_tiger>},
        {"WRITE_FAST_BUS", "CWrite_NewBus_tiger", 3, MakeStatement_tiger<CWrite_NewBus_tiger>},
        {"WRITE_FAST_BUS_PACKED", "CWrite_NewBus_packed_tiger", 4,
         MakeStatement_tiger<CWrite_NewBus_packed_tiger>},
    };
    return rows;
}

const std::vector<FunctionRow_tiger>& FunctionRows_tiger() {
    static const std::vector<FunctionRow_tiger> rows = {
        {"PEEK", "CPeek_tiger", 1, {3, 0}, 3, MakeBuiltin_tiger<CPeek_tiger>},
        {"ABS", "CAbs_tiger", 1, {7, 0}, 7, MakeBuiltin_tiger<CAbs_tiger>},
        {"ABSI", "CAbsi_tiger", 1, {3, 0}, 3, MakeBuiltin_tiger<CAbsi_tiger>},
        {"ABSF", "CAbsf_tiger", 1, {7, 0}, 7, MakeBuiltin_tiger<CAbsf_tiger>},
        {"NOT", "CNot_tiger", 1, {3, 0}, 3, MakeBuiltin_tiger<CNot_tiger>},
        {"SHIFT_LEFT", "CShift_Left_tiger", 2, {3, 3}, 3, MakeBuiltin_tiger<CShift_Left_tiger>},
        {"SHIFT_RIGHT", "CShift_Right_tiger", 2, {3, 3}, 3, MakeBuiltin_tiger<CShift_Right_tiger>},
        {"READTIMER", "CREADTIMER_tiger", 0, {0, 0}, 3, MakeBuiltin_tiger<CREADTIMER_tiger>},
        {"READ_TIMER", "CREAD_TIMER_tiger", 0, {0, 0}, 3, MakeBuiltin_tiger<CREAD_TIMER_tiger>},
        {"SQRT", "Csqrt_tiger", 1, {7, 0}, 7, MakeBuiltin_tiger<Csqrt_tiger>},
        {"SIN", "Csin_tiger", 1, {7, 0}, 7, MakeBuiltin_tiger<Csin_tiger>},
        {"COS", "Ccos_tiger", 1, {7, 0}, 7, MakeBuiltin_tiger<Ccos_tiger>},
        {"FIFO_FULL", "CFIFO_FULL_tiger", 1, {3, 0}, 3, MakeBuiltin_tiger<CFIFO_FULL_tiger>},
        {"FIFO_EMPTY", "CFIFO_EMPTY_tiger", 1, {3, 0}, 3, MakeBuiltin_tiger<CFIFO_EMPTY_tiger>},
        {"LOG", "Clog_tiger", 1, {7, 0}, 7, MakeBuiltin_tiger<Clog_tiger>},
        {"LN", "Cln_tiger", 1, {7, 0}, 7, MakeBuiltin_tiger<Cln_tiger>},
        {"EXP", "CExp_tiger", 1, {7, 0}, 7, MakeBuiltin_tiger<CExp_tiger>},
        {"TAN", "Ctan_tiger", 1, {7, 0}, 7, MakeBuiltin_tiger<Ctan_tiger>},
        {"ARCTAN", "Catan_tiger", 1, {7, 0}, 7, MakeBuiltin_tiger<Catan_tiger>},
        {"ASC", "CASC_tiger", 1, {10, 0}, 3, MakeBuiltin_tiger<CASC_tiger>},
        {"GLOBAL_ADR_POINTER", "CAddr_tiger", 1, {3, 0}, 3, MakeBuiltin_tiger<CAddr_tiger>},
        {"ARCSIN", "Casin_tiger", 1, {7, 0}, 7, MakeBuiltin_tiger<Casin_tiger>},
        {"ARCCOS", "Cacos_tiger", 1, {7, 0}, 7, MakeBuiltin_tiger<Cacos_tiger>},
        {"CAST_LONGTOFLOAT", "CLongToFloat_tiger", 1, {3, 0}, 7, MakeBuiltin_tiger<CLongToFloat_tiger>},
        {"CAST_FLOATTOLONG", "CFloatToLong_tiger", 1, {7, 0}, 3, MakeBuiltin_tiger<CFloatToLong_tiger>},
        {"NWTIME", "CNWtime_tiger", 0, {0, 0}, 3, MakeBuiltin_tiger<CNWtime_tiger>},
    };
    return rows;
}

void RegisterStatementKeywords_tiger(int processorCode) {
    for (const StatementRow_tiger& row : StatementRows_tiger()) {
        if (!row.make) continue;
        g_StatementMap_tiger[row.keyword] = row.make(processorCode);
    }
    for (const FunctionRow_tiger& row : FunctionRows_tiger()) {
        if (!row.make) continue;
        g_FunctionMap_tiger[row.keyword] = row.make(processorCode);
    }
}

void ReleaseKeywordRegistries_tiger() {
    // Library routines are only lent to the maps: their library owns them.
    for (auto& [keyword, prototype] : g_StatementMap_tiger)
        if (!dynamic_cast<CLibObject_tiger*>(prototype)) delete prototype;
    g_StatementMap_tiger.clear();
    for (auto& [keyword, prototype] : g_FunctionMap_tiger)
        if (!dynamic_cast<CLibObject_tiger*>(prototype)) delete prototype;
    g_FunctionMap_tiger.clear();
}
