// Stores into a variable: address set-up and converted store.
#include "expr/store.h"

#include "compile_error.h"

std::string EmitStoreToVariable_tiger(const std::string&, int, const std::string&, std::string&, std::string&,
                                      int) {
    RaiseCompileError(1);
}

std::string EmitConvertedStore_tiger(std::string, int, int, int, std::string, std::string, std::string) {
    RaiseCompileError(1);
}

std::string EmitConvertedStoreWithNop_tiger(std::string, int, int, int, std::string, std::string, std::string,
                                            int) {
    RaiseCompileError(1);
}
