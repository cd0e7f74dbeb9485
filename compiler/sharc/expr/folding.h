// Token-list passes before the reduction: leading minus, subtraction of
// constants, and constant folding with small powers and constant divisors.
#pragma once

#include "sharc/expr/ausdruck.h"

void FoldLeadingMinus_adsp(CAusdruckList_adsp& tokens, int processorCode, int& dataType);
void FoldMinusConstant_adsp(CAusdruckList_adsp& tokens, int processorCode, int& dataType);
void FoldConstantTokens_adsp(CAusdruckList_adsp& tokens, int processorCode, int& dataType, int firstCall);
