// Expression texts compiled into a register in one call.
#include "expr/front_ends.h"

#include "compile_error.h"

std::string CompileExpressionToRegister_tiger(std::string&, const std::string&, std::string&, int, int, int,
                                              int) {
    RaiseCompileError(1);
}

std::string CompileExpressionIntoRegister_tiger(std::string&, const std::string&, const std::string&, int,
                                                int) {
    RaiseCompileError(1);
}

std::string CompileTestParameterExpression_tiger(std::string&, const std::string&, std::string&, int, int,
                                                 int, int) {
    RaiseCompileError(1);
}
