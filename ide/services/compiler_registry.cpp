/*
 * Keeps two process-wide tables, one from family and build kind to build function, one from family
 * to reset function. Registering fills them; a lookup for a key that was not registered returns an
 * empty function, so callers must test the result before calling it. FamilyOfProcessor turns a
 * processor code into the family both tables are keyed by.
 */
#include "compiler_registry.h"

#include "ide_globals.h"

#include <map>
#include <utility>

namespace {
// A local static is built on first use, so registering works even from another file's static
// initializer.
std::map<std::pair<CompilerFamily, BuildKind>, BuildFunction>& Table() {
    static std::map<std::pair<CompilerFamily, BuildKind>, BuildFunction> table;
    return table;
}
std::map<CompilerFamily, std::function<void()>>& ResetTable() {
    static std::map<CompilerFamily, std::function<void()>> table;
    return table;
}
} // namespace

void RegisterCompiler(CompilerFamily family, BuildKind kind, BuildFunction fn) {
    // Registering the same pair again replaces the earlier function.
    Table()[{family, kind}] = std::move(fn);
}

BuildFunction FindCompiler(CompilerFamily family, BuildKind kind) {
    auto it = Table().find({family, kind});
    return it == Table().end() ? BuildFunction{} : it->second;
}

bool FamilyOfProcessor(int code, CompilerFamily& family) {
    if (IsTransputerCode(code))
        family = CompilerFamily::Transputer;
    else if (code == 21065)
        family = CompilerFamily::Sharc21065;
    else if (IsSharcCode(code))
        family = CompilerFamily::Sharc;
    else if (IsTigerCode(code))
        family = CompilerFamily::Tiger;
    else if (code == 0x9001)
        family = CompilerFamily::Mibo;
    else
        return false;
    return true;
}

void RegisterCompilerReset(CompilerFamily family, std::function<void()> reset) {
    ResetTable()[family] = std::move(reset);
}

std::function<void()> FindCompilerReset(CompilerFamily family) {
    auto it = ResetTable().find(family);
    return it == ResetTable().end() ? std::function<void()>{} : it->second;
}

const char* CompilerFamilyName(CompilerFamily family) {
    switch (family) {
    case CompilerFamily::Transputer:
        return "transputer";
    case CompilerFamily::Sharc:
        return "SHARC";
    case CompilerFamily::Sharc21065:
        return "ADSP-21065L";
    case CompilerFamily::Tiger:
        return "TigerSHARC";
    case CompilerFamily::Mibo:
        return "Mibo";
    }
    return "?";
}
