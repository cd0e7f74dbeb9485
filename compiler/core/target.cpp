/*
 * Holds one descriptor per compiler family and finds it by family or processor code. A target and
 * its library build may register in either order, since each keeps what the other stored. The
 * pointers handed out lead into the map: they last until the family is unregistered, and a new
 * registration changes the descriptor behind them.
 */
#include "target.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {
// Built on first use, so registrations made during static initialisation find a constructed map.
std::map<CompilerFamily, CompilerTarget>& Targets() {
    static std::map<CompilerFamily, CompilerTarget> targets;
    return targets;
}
} // namespace

void RegisterTarget(CompilerTarget target) {
    auto& slot = Targets()[target.family];
    // Must run before the slot is overwritten, or the stored library build would be lost.
    if (!target.buildLibrary) target.buildLibrary = std::move(slot.buildLibrary);
    slot = std::move(target);
}

void RegisterLibraryBuild(CompilerFamily family, BuildFunction build) {
    auto& slot = Targets()[family];
    slot.family = family;
    slot.buildLibrary = std::move(build);
}

void UnregisterTarget(CompilerFamily family) {
    Targets().erase(family);
}

const CompilerTarget* FindTarget(CompilerFamily family) {
    auto it = Targets().find(family);
    return it == Targets().end() ? nullptr : &it->second;
}

const CompilerTarget* FindTargetByProcessor(int processorCode) {
    for (const auto& [family, target] : Targets()) {
        const auto& codes = target.processorCodes;
        if (std::find(codes.begin(), codes.end(), processorCode) != codes.end()) return &target;
    }
    // A code no target lists builds with its family's target.
    CompilerFamily family;
    return FamilyOfProcessor(processorCode, family) ? FindTarget(family) : nullptr;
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
