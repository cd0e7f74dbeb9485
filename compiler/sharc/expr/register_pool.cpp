#include "sharc/expr/register_pool.h"

#include "compile_error.h"

namespace {

// The SHARC register table: the banks that name the slots (MR before the
// M registers) and the ranges the allocators hand out.
int SlotOf(const std::string& name) {
    return RegisterSlotIn({{"MR", 48, 0},
                           {"R", 0, 16},
                           {"F", 0, 16},
                           {"I", 16, 16},
                           {"M", 32, 16},
                           {"L", 49, 16},
                           {"B", 65, 16}},
                          name);
}

constexpr int kMRSlot = 48;

constexpr RegisterClass kR{0, 15, 0, "R"};
constexpr RegisterClass kF{0, 15, 0, "F"};
constexpr RegisterClass kI{16, 23, 16, "I"};
constexpr RegisterClass kI2{25, 31, 16, "I"};
constexpr RegisterClass kM{32, 39, 32, "M"};
constexpr RegisterClass kM2{41, 47, 32, "M"};
constexpr RegisterClass kL{49, 56, 49, "L"};
constexpr RegisterClass kL2{57, 64, 49, "L"};
constexpr RegisterClass kB{65, 72, 65, "B"};
constexpr RegisterClass kB2{73, 80, 65, "B"};

std::string Allocate(const RegisterClass& c, int reserve) {
    if (g_RegisterPool_adsp.CountFree(c) == 0) g_RegisterPoolExhausted_adsp = true;
    return g_RegisterPool_adsp.Allocate(c, reserve);
}

int CountFree(const RegisterClass& c) {
    return g_RegisterPool_adsp.CountFree(c);
}

} // namespace

int RegisterSlot_adsp(const std::string& name) {
    return SlotOf(name);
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
    return g_RegisterInUse_adsp[kMRSlot] == 0 ? 1 : 0;
}

void MarkRegisterInUse_adsp(const std::string& name) {
    int slot = RegisterSlot_adsp(name);
    if (slot >= 0) g_RegisterPool_adsp.MarkInUse(slot);
}

void MarkRegisterUsed_adsp(const std::string& name) {
    int slot = RegisterSlot_adsp(name);
    if (slot >= 0) g_RegisterUsed_adsp[slot] = 1;
}

// MR is never held by a binding.
void FreeRegister_adsp(const std::string& name) {
    int slot = RegisterSlot_adsp(name);
    if (slot < 0) return;
    if (slot != kMRSlot && g_RegisterPinned_adsp[slot]) return;
    g_RegisterPool_adsp.Release(slot);
}

void PushRegisterPoolState_adsp() {
    g_RegisterPool_adsp.Push();
}

void PopRegisterPoolState_adsp() {
    g_RegisterPool_adsp.Pop();
}

void ResetRegisterPool_adsp() {
    g_RegisterPool_adsp.Reset();
}

void ClearRegisterUsedFlags_adsp() {
    g_RegisterUsed_adsp.fill(0);
}

void MapVariableToRegister_adsp(const std::string& variable, const std::string& reg) {
    int slot = RegisterSlot_adsp(reg);
    if (slot >= 0) g_RegisterPool_adsp.Bind(variable, reg, slot);
}

void UnmapRegister_adsp(const std::string& reg) {
    int slot = RegisterSlot_adsp(reg);
    if (slot < 0) return;
    g_RegisterPinned_adsp[slot] = 0;
    FreeRegister_adsp(reg);
    g_RegisterPool_adsp.Unbind(reg);
}

bool LookupVariableRegister_adsp(const std::string& variable, std::string& reg) {
    return g_RegisterPool_adsp.RegisterOf(variable, reg);
}

bool LookupRegisterVariable_adsp(const std::string& reg, std::string& variable) {
    return g_RegisterPool_adsp.VariableOf(reg, variable);
}
