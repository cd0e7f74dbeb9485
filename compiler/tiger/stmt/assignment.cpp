// The "=" statement.
#include "stmt/assignment.h"

#include "compile_error.h"

std::string Cgleicht_tiger::EvaluateArguments(std::string, ArgumentList_tiger&) {
    RaiseCompileError(1);
}

std::string Cgleicht_tiger::Generate(std::string, ArgumentList_tiger&) {
    RaiseCompileError(1);
}
