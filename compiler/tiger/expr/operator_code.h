// The operator half of the token code: one operation of two registers.
#pragma once

#include "tiger/expr/token.h"

#include <string>

std::string EmitOperatorCode_tiger(CAusdruck_tiger& op, int dataType, const std::string& destination,
                                   int computeBlock, int firstFile, const std::string& left,
                                   const std::string& right, CAusdruck_tiger* rightToken);
