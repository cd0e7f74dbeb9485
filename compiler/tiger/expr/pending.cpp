// Stand-ins for the built-in call and element code that is built beside
// the expression code; each real definition replaces its stand-in.
#include "expr/store.h"
#include "expr/token.h"

#include "compile_error.h"

[[gnu::weak]] std::string CAusdruck_tiger::EmitFunctionCall(int, int, int, std::string) {
    RaiseCompileError(1);
}

[[gnu::weak]] std::string CAusdruck_tiger::EmitStoreFromRegister(std::string) {
    RaiseCompileError(1);
}

[[gnu::weak]] void CAusdruck_tiger::ReleaseRegisters() {
    RaiseCompileError(1);
}

[[gnu::weak]] std::string CAusdruck_tiger::MoveToRegisterFile(int, int) {
    RaiseCompileError(1);
}

[[gnu::weak]] std::string EmitDataStructureStore_tiger(const std::string&, const std::string&, std::string&,
                                                       std::string&, int) {
    RaiseCompileError(1);
}
