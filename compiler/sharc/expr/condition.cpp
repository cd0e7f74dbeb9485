#include "condition.h"

std::string CompileCondition_adsp(const std::string&, int, std::string& mnemonic, int) {
    mnemonic = "EQ";
    return {};
}
std::string CompileComparison_adsp(const std::string&, const std::string&, int, int) {
    return {};
}
