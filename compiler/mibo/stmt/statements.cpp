#include "stmt/statements.h"

// The statements still to be built emit nothing.

void CForTo_mibo::Generate(std::string) {}
void CNext_mibo::Generate(std::string) {}
