// Store targets in DATA structures and the address of a string target.
#include "expr/store_targets.h"

#include "compile_error.h"

std::string EmitDataElementAssignment_tiger(const std::string&, const std::string&) {
    RaiseCompileError(1);
}

std::string InvalidateArrayElements_tiger(const std::string&, int, int, const std::string&,
                                          const std::string&) {
    RaiseCompileError(1);
}

std::string EmitDataStoreTarget_tiger(const std::string&, const std::string&, int, std::string&,
                                      std::string&) {
    RaiseCompileError(1);
}
