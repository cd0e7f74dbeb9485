// STRING concatenation into a destination string.
#include "expr/strings.h"

#include "compile_error.h"

void EmitStringConcatenation_tiger(std::string&, const TokenList_tiger&, const std::string&, int, int, int) {
    RaiseCompileError(1);
}
