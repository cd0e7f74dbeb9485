// The keyword registry: one prototype per statement and built-in keyword.
#include "mibo/front/front.h"
#include "mibo/front/front_state.h"

#include "mibo/stmt/statements.h"

#include <memory>

namespace {

// Each instance has the same signature, so its address fits the plain function pointer of a table
// row. T needs a constructor taking keyword, code and argument count.
template <class T> std::unique_ptr<Ctocken_mibo> Make(const char* keyword, int code, int arguments) {
    return std::make_unique<T>(keyword, code, arguments);
}

// The key is what the map is searched for; keywordText may differ, so that LIB_ENDFUNCTION yields
// an object that calls itself LIB_ENDSUB.
struct StatementRow {
    const char* key;
    const char* keywordText; // the text the object carries (EXIT is an END)
    int arguments;
    std::unique_ptr<Ctocken_mibo> (*make)(const char*, int, int);
};

// The walker cuts a keyword at the first blank or "(", so a key holding either would not be found;
// hence SELECTCASE and CASEELSE in one word. "=" is the key it uses for assignments. The two
// OPT_CALC rows share a class and differ in nothing but their text.
const StatementRow kStatements[] = {
    {"=", "=", 1, Make<Cgleicht_mibo>},
    {"INC", "INC", 1, Make<CINCT_mibo>},
    {"DEC", "DEC", 1, Make<CDECT_mibo>},
    {"GOTO", "GOTO", 1, Make<CGoto_mibo>},
    {"LABEL", "LABEL", 1, Make<CLabel_mibo>},
    {"NOP", "NOP", 0, Make<CNop_mibo>},
    {"IF", "IF", 0, Make<CIf_mibo>},
    {"ENDIF", "ENDIF", 0, Make<CEndIf_mibo>},
    {"ELSE", "ELSE", 0, Make<CElse_mibo>},
    {"DO", "DO", 0, Make<CDo_mibo>},
    {"UNTIL", "UNTIL", 0, Make<CUntil_mibo>},
    {"END", "END", 0, Make<CEnd_mibo>},
    {"EXIT", "END", 0, Make<CEnd_mibo>},
    {"FOR", "FOR", 0, Make<CForTo_mibo>},
    {"NEXT", "NEXT", 0, Make<CNext_mibo>},
    {"SELECTCASE", "SELECTCASE", 1, Make<CSelect_mibo>},
    {"CASE", "CASE", 1, Make<CCase_mibo>},
    {"CASEELSE", "CASEELSE", 0, Make<CCaseElse_mibo>},
    {"BREAK", "BREAK", 0, Make<CBreak_mibo>},
    {"ENDSELECT", "ENDSELECT", 0, Make<CEndSelect_mibo>},
    {"CCASE", "CCASE", 1, Make<CCcase_mibo>},
    {"AD_TEST_AD_PARA_ARRAY", "AD_TEST_AD_PARA_ARRAY", 1, Make<CAD_TEST_AD_PARA_ARRAY_mibo>},
    {"AD_TEST_AD_PARA_L_VALUE", "AD_TEST_AD_PARA_L_VALUE", 1, Make<CAD_TEST_AD_PARA_L_VALUE_mibo>},
    {"AD_TEST_AD_PARA_NORMAL", "AD_TEST_AD_PARA_NORMAL", 1, Make<CAD_TEST_AD_PARA_NORMAL_mibo>},
    {"NOPS", "NOPS", 1, Make<CNops_mibo>},
    {"SLEEP", "SLEEP", 1, Make<CSleep_mibo>},
    {"POKE", "POKE", 2, Make<CPoke_mibo>},
    {"OUT", "OUT", 2, Make<COut_mibo>},
    {"#MIBO_PW", "#MIBO_PW", 1, Make<CPassword_mibo>},
    {"LIB_ENDSUB", "LIB_ENDSUB", 0, Make<CLib_Endsub_mibo>},
    {"LIB_ENDFUNCTION", "LIB_ENDSUB", 0, Make<CLib_Endsub_mibo>},
    {"@LOADVAR", "@LOADVAR", 1, Make<CLib_LoadVar_Intern_mibo>},
    {"OPT_CALC_ON", "OPT_CALC_ON", 0, Make<COptCalc_mibo>},
    {"OPT_CALC_OFF", "OPT_CALC_OFF", 0, Make<COptCalc_mibo>},
};

} // namespace

// With these in the map, a library procedure named like a statement, say SLEEP, is refused with
// error 70 on IMPORT.
void RegisterStatementKeywords_mibo(int processorCode) {
    for (const StatementRow& row : kStatements)
        g_StatementMap_mibo.Own(row.key, row.make(row.keywordText, processorCode, row.arguments));
    RegisterBuiltinFunctions_mibo(processorCode);
}

// Built once from the table, not from the map, so it needs no registration and does not contain
// imported procedures. Both END and EXIT appear, as keys.
const std::vector<std::string>& StatementKeywords_mibo() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        for (const StatementRow& row : kStatements)
            k.push_back(row.key);
        return k;
    }();
    return keys;
}
