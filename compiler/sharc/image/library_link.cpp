#include "sharc/image/library_link.h"

#include "compile_error.h"
#include "control_flow.h"
#include "sharc/program.h"

#include <algorithm>
#include <cstdlib>

namespace {

const char* const kSuffix[2] = {"HIGH", "LOW"};

std::string RoutineLabel(const LibraryRoutine_adsp& routine, int priority) {
    return std::string(routine.isFunction ? "@CALL@LIB@" : "@CALL@LIBPROC@") + routine.name +
           kSuffix[priority];
}

// The value of a routine's own label; error 1 when it is missing.
int LabelValue(const std::string& label) {
    auto it = g_LabelAddressMap.find(label);
    if (it == g_LabelAddressMap.end()) RaiseCompileError(1);
    return static_cast<int>(it->second);
}

} // namespace

void CloseLibraryUse_adsp(std::vector<LibraryRoutine_adsp>& routines) {
    bool changed = true;
    while (changed) {
        changed = false;
        for (const LibraryRoutine_adsp& routine : routines) {
            for (int p = 0; p < 2; ++p) {
                if (!routine.priority[p].used) continue;
                const size_t suffix = p == 0 ? 4 : 3;
                for (const std::string& callee : routine.priority[p].callees) {
                    if (callee.size() < suffix) continue;
                    std::string name = callee.substr(0, callee.size() - suffix);
                    for (LibraryRoutine_adsp& other : routines) {
                        if (other.name != name || other.priority[p].used) continue;
                        other.priority[p].used = 1;
                        changed = true;
                    }
                }
            }
        }
    }
}

int LinkLibraryRoutines_adsp(std::vector<LibraryRoutine_adsp>& routines, int processWords,
                             std::vector<uint8_t>& libraryCode) {
    int stackSize = 0;
    int address = processWords;
    for (const LibraryRoutine_adsp& routine : routines) {
        for (int p = 0; p < 2; ++p) {
            const LibraryRoutineCode_adsp& code = routine.priority[p];
            if (!code.used) continue;
            stackSize = std::max(stackSize, code.localDataTotal);
            g_LabelAddressMap[RoutineLabel(routine, p)] = address;
            address += static_cast<int>(code.code.size() / 6);
            libraryCode.insert(libraryCode.end(), code.code.begin(), code.code.end());
        }
    }

    // Calls between library routines: 24-bit PC-relative displacements.
    for (const LibraryRoutine_adsp& routine : routines) {
        for (int p = 0; p < 2; ++p) {
            const LibraryRoutineCode_adsp& code = routine.priority[p];
            if (!code.used || code.callSiteNames.empty()) continue;
            const int base = LabelValue(RoutineLabel(routine, p));
            for (size_t k = 0; k < code.callSiteNames.size() && k < code.callSiteOffsets.size(); ++k) {
                const std::string& callee = code.callSiteNames[k];
                auto it = g_LabelAddressMap.find("@CALL@LIB@" + callee);
                if (it == g_LabelAddressMap.end()) it = g_LabelAddressMap.find("@CALL@LIBPROC@" + callee);
                if (it == g_LabelAddressMap.end()) RaiseCompileError(98);
                const int site = base + code.callSiteOffsets[k];
                const int displacement = static_cast<int>(it->second) - site;
                const long index = 6L * (site - processWords) + 3;
                if (index < 3 || index + 3 > static_cast<long>(libraryCode.size())) RaiseCompileError(1);
                libraryCode[index] = static_cast<uint8_t>(displacement >> 16);
                libraryCode[index + 1] = static_cast<uint8_t>(displacement >> 8);
                libraryCode[index + 2] = static_cast<uint8_t>(displacement);
            }
        }
    }

    // Run-time calls of the routines, each added at the head of the list.
    for (const LibraryRoutine_adsp& routine : routines) {
        for (int p = 0; p < 2; ++p) {
            const LibraryRoutineCode_adsp& code = routine.priority[p];
            if (!code.used) continue;
            const int base = LabelValue(RoutineLabel(routine, p));
            for (const auto& [offset, number] : code.runtimeCalls)
                g_RuntimeCallFixups.insert(g_RuntimeCallFixups.begin(),
                                           std::make_unique<CCallauswerten>(base + offset, number));
        }
    }
    return stackSize;
}
