// Element addresses of arrays, DATA structures and DATA tables.
#include "expr/elements.h"

#include "compile_error.h"

std::string EmitArrayElementAddress_tiger(const std::string&, const std::string&, int, int*, int*, int*,
                                          int*) {
    RaiseCompileError(1);
}
