// Stand-in for the expression front end, built beside the element code; the
// real definition replaces it.
#include "compile_error.h"

#include <string>

[[gnu::weak]] std::string CompileExpressionToRegister_tiger(std::string&, const std::string&, std::string&,
                                                            int, int, int, int) {
    RaiseCompileError(1);
}
