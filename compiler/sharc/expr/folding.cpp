#include "folding.h"

void FoldLeadingMinus_adsp(CAusdruckList_adsp&, int, int&) {}
void FoldMinusConstant_adsp(CAusdruckList_adsp&, int, int&) {}
void FoldConstantTokens_adsp(CAusdruckList_adsp&, int, int&, int) {}
