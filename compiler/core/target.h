// The compiler targets. Each target (compiler/<target>/target.cpp) describes
// itself once: name, family, processor codes, its build, its library build
// and the one reset of its per-build state. The build commands find a
// compiler only through this table, by processor code.
#pragma once

#include "build_request.h"

#include <functional>
#include <vector>

enum class CompilerFamily { Transputer, Sharc, Sharc21065, Tiger, Mibo };

struct CompilerTarget {
    const char* name = "";
    CompilerFamily family = CompilerFamily::Sharc;
    std::vector<int> processorCodes;
    BuildFunction build;        // Compile and Make Bin File (request.kind tells them apart)
    BuildFunction buildLibrary; // Make Lib File; empty while the target has none
    // Empties every stage's state of the target and the core's tables; the
    // build commands call it after every build, whether it succeeded,
    // reported errors or threw. Safe to call twice.
    std::function<void()> reset;
};

// Adds or replaces the family's descriptor (a library build set before stays
// when the new descriptor has none).
void RegisterTarget(CompilerTarget target);
// The library build lives in the library module, which links the target.
void RegisterLibraryBuild(CompilerFamily family, BuildFunction build);
// Removes the family's descriptor (tests).
void UnregisterTarget(CompilerFamily family);
// The descriptor of the family, nullptr when this program has none.
const CompilerTarget* FindTarget(CompilerFamily family);
// The descriptor that lists the processor code, else the one of the code's
// family; nullptr when there is none.
const CompilerTarget* FindTargetByProcessor(int processorCode);

// Name of a family for messages ("SHARC", "TigerSHARC", ...).
const char* CompilerFamilyName(CompilerFamily family);
// Family of a processor code: 21065 is its own family (its Make Bin File has a
// front and back end of its own; its libraries are SHARC ones), 0x9001 Mibo.
bool FamilyOfProcessor(int processorCode, CompilerFamily& family);

// A processor code is SHARC when (code & 0x5000) == 0x5000.
inline bool IsSharcCode(int code) {
    return (code & 0x5000) == 0x5000;
}
inline bool IsTigerCode(int code) {
    return code == 0x6000;
}
inline bool IsTransputerCode(int code) {
    return code == 200 || code == 400 || code == 450 || code == 800;
}
