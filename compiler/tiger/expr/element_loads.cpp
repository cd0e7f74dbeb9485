// Loads of array, DATA, DATA table and FIFO elements.
#include "expr/token.h"

#include "compile_error.h"

std::string CAusdruck_tiger::EmitElementLoad(const std::string&, const std::string&, const std::string&,
                                             std::string&) {
    RaiseCompileError(1);
}

std::string CAusdruck_tiger::EmitRegisterArrayElementLoad(const std::string&, const std::string&,
                                                          const std::string&, const std::string&, int,
                                                          std::string&) {
    RaiseCompileError(1);
}
