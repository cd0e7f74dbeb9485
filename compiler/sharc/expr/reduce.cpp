#include "reduce.h"

std::string LoadOperandToken_adsp(CAusdruck_adsp&, CAusdruck_adsp&, std::string&, std::string&, int&, int) {
    return {};
}
std::string ReduceExpressionTokens_adsp(CAusdruckList_adsp&, const std::string&, std::string code, int,
                                        int&) {
    return code;
}
