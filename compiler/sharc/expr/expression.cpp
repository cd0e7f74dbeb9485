#include "expression.h"

std::string CompileExpression_adsp(const std::string&, const std::string&, int, int&) {
    return {};
}
std::string CompileIntegerExpression_adsp(const std::string&, const std::string&, int) {
    return {};
}
int CheckIntegerExpression_adsp(const std::string&, int) {
    return 1;
}
std::string CompileFloatExpression_adsp(const std::string&, const std::string&, int) {
    return {};
}
std::string CompileStringExpression_adsp(const std::string&, const std::string&, int) {
    return {};
}
std::string CompileDoubleExpression_adsp(const std::string&, const std::string&, int) {
    return {};
}
int ExtractLoadedConstant_adsp(const std::string&, int, std::string&) {
    return 0;
}
int IsConstantFloatExpression_adsp(const std::string&, int, const std::string&, std::string&) {
    return 0;
}
int IsConstantIntegerExpression_adsp(const std::string&, int, const std::string&, std::string&) {
    return 0;
}
void WarnMinusAfterOperator_adsp(const CAusdruckList_adsp&, int&, int&) {}
