// The code of one expression token: operands, strings and operators.
#include "expr/token.h"

#include "compile_error.h"

std::string CAusdruck_tiger::EmitTokenCode(int, std::string, int, int, std::string, std::string,
                                           CAusdruck_tiger*) {
    RaiseCompileError(1);
}

std::string CAusdruck_tiger::EmitDivision(int, const std::string&, int, int, const std::string&,
                                          const std::string&) {
    RaiseCompileError(1);
}

void CAusdruck_tiger::EmitDoubleCall(int, const std::string&, const std::string&, const std::string&,
                                     const std::string&) {
    RaiseCompileError(1);
}
