// STRING copies and lengths of one token, and register moves between files.
#include "expr/token.h"

#include "compile_error.h"

std::string CAusdruck_tiger::EmitStringCopyLoop(const std::string&, const std::string&, const std::string&) {
    RaiseCompileError(1);
}

std::string CAusdruck_tiger::EmitStringCopyLoopReverse(const std::string&, const std::string&,
                                                       const std::string&) {
    RaiseCompileError(1);
}

std::string CAusdruck_tiger::EmitStringLength(const std::string&, const std::string&) const {
    RaiseCompileError(1);
}

std::string CAusdruck_tiger::MoveToRegisterFile(int, int) {
    RaiseCompileError(1);
}
