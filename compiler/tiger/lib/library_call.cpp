#include "lib/library.h"

std::string CLibProcedure_tiger::EvaluateArguments(std::string line, ArgumentList_tiger& arguments) {
    return Ctocken_tiger::EvaluateArguments(std::move(line), arguments);
}

std::string CLibProcedure_tiger::Generate(std::string line, ArgumentList_tiger& arguments) {
    return Ctocken_tiger::Generate(std::move(line), arguments);
}

void CLibProcedure_tiger::ReleaseArguments(ArgumentList_tiger& arguments) {
    Ctocken_tiger::ReleaseArguments(arguments);
}

std::string CLibFunction_tiger::LoadArguments(std::string text, ArgumentList_tiger* arguments,
                                              int computeBlock, int firstFile) {
    return Cftocken_tiger::LoadArguments(std::move(text), arguments, computeBlock, firstFile);
}
