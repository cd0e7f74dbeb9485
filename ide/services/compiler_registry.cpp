#include "compiler_registry.h"

#include "ide_globals.h"

#include <map>
#include <utility>

namespace {
std::map<std::pair<CompilerFamily, BuildKind>, BuildFunction>& Table() {
    static std::map<std::pair<CompilerFamily, BuildKind>, BuildFunction> table;
    return table;
}
} // namespace

void RegisterCompiler(CompilerFamily family, BuildKind kind, BuildFunction fn) {
    Table()[{family, kind}] = std::move(fn);
}

BuildFunction FindCompiler(CompilerFamily family, BuildKind kind) {
    auto it = Table().find({family, kind});
    return it == Table().end() ? BuildFunction{} : it->second;
}

bool FamilyOfProcessor(int code, CompilerFamily& family) {
    if (IsTransputerCode(code)) family = CompilerFamily::Transputer;
    else if (code == 21065) family = CompilerFamily::Sharc21065;
    else if (IsSharcCode(code)) family = CompilerFamily::Sharc;
    else if (IsTigerCode(code)) family = CompilerFamily::Tiger;
    else return false;
    return true;
}
