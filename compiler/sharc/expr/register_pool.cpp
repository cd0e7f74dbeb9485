#include "register_pool.h"

#include <cstdlib>

#include "compile_error.h"

RegisterFlags_adsp g_RegisterInUse_adsp{};
RegisterFlags_adsp g_RegisterUsed_adsp{};
RegisterFlags_adsp g_RegisterPinned_adsp{};
std::map<std::string, std::string> g_VariableToRegister_adsp;
std::map<std::string, std::string> g_RegisterToVariable_adsp;
std::vector<RegisterFlags_adsp> g_RegisterInUseStack_adsp;
std::vector<RegisterFlags_adsp> g_RegisterUsedStack_adsp;
std::vector<RegisterFlags_adsp> g_RegisterPinnedStack_adsp;

namespace {

struct RegisterRange {
    int first; // first slot handed out
    int last;  // last slot handed out
    int base;  // slot of register number 0 of the class
    char letter;
};

constexpr RegisterRange kR{0, 15, 0, 'R'};
constexpr RegisterRange kF{0, 15, 0, 'F'};
constexpr RegisterRange kI{16, 23, 16, 'I'};
constexpr RegisterRange kI2{25, 31, 16, 'I'};
constexpr RegisterRange kM{32, 39, 32, 'M'};
constexpr RegisterRange kM2{41, 47, 32, 'M'};
constexpr RegisterRange kL{49, 56, 49, 'L'};
constexpr RegisterRange kL2{57, 64, 49, 'L'};
constexpr RegisterRange kB{65, 72, 65, 'B'};
constexpr RegisterRange kB2{73, 80, 65, 'B'};

std::string Allocate(const RegisterRange& range, int reserve) {
    for (int slot = range.first; slot <= range.last; ++slot) {
        if (g_RegisterInUse_adsp[slot]) continue;
        if (reserve) {
            g_RegisterInUse_adsp[slot] = 1;
            g_RegisterUsed_adsp[slot] = 1;
        }
        return std::string(1, range.letter) + std::to_string(slot - range.base);
    }
    RaiseCompileError(1);
}

int CountFree(const RegisterRange& range) {
    int count = 0;
    for (int slot = range.first; slot <= range.last; ++slot)
        count += g_RegisterInUse_adsp[slot] == 0;
    return count;
}

} // namespace

int RegisterSlot_adsp(const std::string& name) {
    if (name.size() < 2) return -1;
    if (name[0] == 'M' && name[1] == 'R') return 48;
    int base = 0, count = 16;
    switch (name[0]) {
    case 'R':
    case 'F':
        base = 0;
        break;
    case 'I':
        base = 16;
        break;
    case 'M':
        base = 32;
        break;
    case 'L':
        base = 49;
        break;
    case 'B':
        base = 65;
        break;
    default:
        return -1;
    }
    if (name[1] < '0' || name[1] > '9') return -1;
    // Leading digits, as the standard text-to-int conversion reads them.
    int number = std::atoi(name.c_str() + 1);
    if (number < 0 || number >= count) return -1;
    return base + number;
}

std::string AllocRRegister_adsp(int reserve) {
    return Allocate(kR, reserve);
}
std::string AllocFRegister_adsp(int reserve) {
    return Allocate(kF, reserve);
}
std::string AllocIRegister_adsp(int reserve) {
    return Allocate(kI, reserve);
}
std::string AllocDag2IRegister_adsp(int reserve) {
    return Allocate(kI2, reserve);
}
std::string AllocMRegister_adsp(int reserve) {
    return Allocate(kM, reserve);
}
std::string AllocDag2MRegister_adsp(int reserve) {
    return Allocate(kM2, reserve);
}
std::string AllocLRegister_adsp(int reserve) {
    return Allocate(kL, reserve);
}
std::string AllocDag2LRegister_adsp(int reserve) {
    return Allocate(kL2, reserve);
}
std::string AllocBRegister_adsp(int reserve) {
    return Allocate(kB, reserve);
}
std::string AllocDag2BRegister_adsp(int reserve) {
    return Allocate(kB2, reserve);
}

int CountFreeRRegisters_adsp() {
    return CountFree(kR);
}
int CountFreeIRegisters_adsp() {
    return CountFree(kI);
}
int CountFreeDag2IRegisters_adsp() {
    return CountFree(kI2);
}
int CountFreeMRegisters_adsp() {
    return CountFree(kM);
}
int CountFreeDag2MRegisters_adsp() {
    return CountFree(kM2);
}
int CountFreeLRegisters_adsp() {
    return CountFree(kL);
}
int CountFreeDag2LRegisters_adsp() {
    return CountFree(kL2);
}
int CountFreeBRegisters_adsp() {
    return CountFree(kB);
}
int CountFreeDag2BRegisters_adsp() {
    return CountFree(kB2);
}

// A name outside the 81 slots touches nothing and counts as not free.
int IsRegisterFree_adsp(const std::string& name) {
    int slot = RegisterSlot_adsp(name);
    return slot >= 0 && g_RegisterInUse_adsp[slot] == 0 ? 1 : 0;
}

int IsMRFree_adsp() {
    return g_RegisterInUse_adsp[48] == 0 ? 1 : 0;
}

void MarkRegisterInUse_adsp(const std::string& name) {
    int slot = RegisterSlot_adsp(name);
    if (slot < 0) return;
    g_RegisterInUse_adsp[slot] = 1;
    g_RegisterUsed_adsp[slot] = 1;
}

void MarkRegisterUsed_adsp(const std::string& name) {
    int slot = RegisterSlot_adsp(name);
    if (slot >= 0) g_RegisterUsed_adsp[slot] = 1;
}

void FreeRegister_adsp(const std::string& name) {
    int slot = RegisterSlot_adsp(name);
    if (slot < 0) return;
    if (slot != 48 && g_RegisterPinned_adsp[slot]) return;
    g_RegisterInUse_adsp[slot] = 0;
    g_RegisterUsed_adsp[slot] = 1;
}

void PushRegisterPoolState_adsp() {
    g_RegisterInUseStack_adsp.push_back(g_RegisterInUse_adsp);
    g_RegisterUsedStack_adsp.push_back(g_RegisterUsed_adsp);
    g_RegisterPinnedStack_adsp.push_back(g_RegisterPinned_adsp);
}

void PopRegisterPoolState_adsp() {
    if (g_RegisterInUseStack_adsp.empty() || g_RegisterUsedStack_adsp.empty() ||
        g_RegisterPinnedStack_adsp.empty())
        RaiseCompileError(1);
    g_RegisterInUse_adsp = g_RegisterInUseStack_adsp.back();
    g_RegisterUsed_adsp = g_RegisterUsedStack_adsp.back();
    g_RegisterPinned_adsp = g_RegisterPinnedStack_adsp.back();
    g_RegisterInUseStack_adsp.pop_back();
    g_RegisterUsedStack_adsp.pop_back();
    g_RegisterPinnedStack_adsp.pop_back();
}

void ResetRegisterPool_adsp() {
    g_RegisterInUse_adsp.fill(0);
    g_RegisterUsed_adsp.fill(0);
    g_RegisterPinned_adsp.fill(0);
    g_VariableToRegister_adsp.clear();
    g_RegisterToVariable_adsp.clear();
    g_RegisterInUseStack_adsp.clear();
    g_RegisterUsedStack_adsp.clear();
    g_RegisterPinnedStack_adsp.clear();
}

void ClearRegisterUsedFlags_adsp() {
    g_RegisterUsed_adsp.fill(0);
}

void MapVariableToRegister_adsp(const std::string& variable, const std::string& reg) {
    int slot = RegisterSlot_adsp(reg);
    if (slot < 0) return;
    g_VariableToRegister_adsp[variable] = reg;
    g_RegisterToVariable_adsp[reg] = variable;
    MarkRegisterInUse_adsp(reg);
    g_RegisterPinned_adsp[slot] = 1;
}

void UnmapRegister_adsp(const std::string& reg) {
    int slot = RegisterSlot_adsp(reg);
    if (slot < 0) return;
    g_RegisterPinned_adsp[slot] = 0;
    FreeRegister_adsp(reg);
    auto it = g_RegisterToVariable_adsp.find(reg);
    std::string variable = it != g_RegisterToVariable_adsp.end() ? it->second : std::string();
    g_VariableToRegister_adsp.erase(variable);
    g_RegisterToVariable_adsp.erase(reg);
}

bool LookupVariableRegister_adsp(const std::string& variable, std::string& reg) {
    std::string name = variable;
    if (name.size() > 7 && name[0] == '@' && name[4] == '@') {
        name.erase(0, 7);
        if (!name.empty() && name[0] == '@') name.erase(0, 1);
    }
    auto it = g_VariableToRegister_adsp.find(name);
    if (it == g_VariableToRegister_adsp.end()) return false;
    reg = it->second;
    return true;
}

bool LookupRegisterVariable_adsp(const std::string& reg, std::string& variable) {
    auto it = g_RegisterToVariable_adsp.find(reg);
    if (it == g_RegisterToVariable_adsp.end()) return false;
    variable = it->second;
    return true;
}
