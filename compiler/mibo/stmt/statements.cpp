/*
 * Supplies empty Generate bodies for SELECT CASE, BREAK and the AD_TEST tokens: a line dispatched
 * here adds no code, leaves its argument unread and changes no block state.
 */
#include "stmt/statements.h"

// The statements still to be built emit nothing.

void CSelect_mibo::Generate(std::string) {}
void CCase_mibo::Generate(std::string) {}
void CCaseElse_mibo::Generate(std::string) {}
void CBreak_mibo::Generate(std::string) {}
void CEndSelect_mibo::Generate(std::string) {}
void CCcase_mibo::Generate(std::string) {}
void CAD_TEST_AD_PARA_ARRAY_mibo::Generate(std::string) {}
void CAD_TEST_AD_PARA_L_VALUE_mibo::Generate(std::string) {}
void CAD_TEST_AD_PARA_NORMAL_mibo::Generate(std::string) {}
