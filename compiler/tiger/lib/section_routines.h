// The library routines a TigerSHARC process uses, per program section: the
// front end copies every used routine into its section's lists, the back end
// links the copies' code at the end of that section.
#pragma once

#include "tiger/lib/library.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TigerSectionLibraries {
    // Index section - 1 (1 LOWINIT, 2 INIT, 3 EVENT, 4 FINISH).
    std::array<std::vector<std::unique_ptr<CLibFunction_tiger>>, 4> functions;
    std::array<std::vector<std::unique_ptr<CLibProcedure_tiger>>, 4> procedures;
    bool operator==(const TigerSectionLibraries&) const = default;
};
extern TigerSectionLibraries g_SectionLibraries_tiger;
inline auto& g_SectionLibFunctions_tiger = g_SectionLibraries_tiger.functions;
inline auto& g_SectionLibProcedures_tiger = g_SectionLibraries_tiger.procedures;

// After a section's statement walk: completes the section's use marks along
// the callee lists, copies every marked routine into the section's lists and
// clears the section's marks on the library objects.
void CollectSectionLibraryRoutines_tiger(int section);
void MarkCalledLibraryRoutines_tiger(int section);
// Marks every imported routine of the name; 1 when a mark changed.
int MarkLibraryRoutine_tiger(const std::string& name, int section, int high);

// At the end of a section's code: appends the used routines' code, gives
// them their labels, patches the calls between them and files their run-time
// calls. Error 98 for a callee not linked into the section.
void LinkSectionLibraryCalls_tiger(std::vector<uint32_t>& code, int section);
