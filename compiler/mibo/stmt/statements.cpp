#include "stmt/statements.h"

// The statements still to be built emit nothing.

void Cgleicht_mibo::Generate(std::string) {}
void CINCT_mibo::Generate(std::string) {}
void CDECT_mibo::Generate(std::string) {}
void CIf_mibo::Generate(std::string) {}
void CEndIf_mibo::Generate(std::string) {}
void CElse_mibo::Generate(std::string) {}
void CUntil_mibo::Generate(std::string) {}
void CForTo_mibo::Generate(std::string) {}
void CNext_mibo::Generate(std::string) {}
