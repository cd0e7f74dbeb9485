// The SHARC register pool: which registers generated code may take for
// intermediate values, which it has touched (for the context save and the
// library builder) and which are bound to variables (MAP_REGISTER, AT REGISTER).
// Registers travel as their assembly names ("R3", "F3", "I9", "M2", "MR", "B15").
#pragma once

#include "register_allocator.h"

#include <array>
#include <map>
#include <string>
#include <vector>

constexpr int kRegisterSlots_adsp = 81;
using RegisterPool_adsp = RegisterPool<kRegisterSlots_adsp>;
using RegisterFlags_adsp = RegisterPool_adsp::Flags;

// The pool of the SHARC register table; the names below are its parts.
extern RegisterPool_adsp g_RegisterPool_adsp;

// Slots: 0-15 R/F, 16-31 I, 32-47 M, 48 MR, 49-64 L, 65-80 B.
inline RegisterFlags_adsp& g_RegisterInUse_adsp = g_RegisterPool_adsp.inUse;
inline RegisterFlags_adsp& g_RegisterUsed_adsp = g_RegisterPool_adsp.used;
inline RegisterFlags_adsp& g_RegisterPinned_adsp = g_RegisterPool_adsp.pinned;

inline std::map<std::string, std::string>& g_VariableToRegister_adsp = g_RegisterPool_adsp.variableToRegister;
inline std::map<std::string, std::string>& g_RegisterToVariable_adsp = g_RegisterPool_adsp.registerToVariable;

inline std::vector<RegisterFlags_adsp>& g_RegisterInUseStack_adsp = g_RegisterPool_adsp.inUseStack;
inline std::vector<RegisterFlags_adsp>& g_RegisterUsedStack_adsp = g_RegisterPool_adsp.usedStack;
inline std::vector<RegisterFlags_adsp>& g_RegisterPinnedStack_adsp = g_RegisterPool_adsp.pinnedStack;

// Slot of a register name, or -1 when the name is not one of the 81 registers.
int RegisterSlot_adsp(const std::string& name);

// Allocators: the lowest free register of the class; reserve != 0 marks it in
// use and used. No free register: compile error 1, nothing changed.
std::string AllocRRegister_adsp(int reserve);
std::string AllocFRegister_adsp(int reserve);
std::string AllocIRegister_adsp(int reserve);     // I0-I7
std::string AllocDag2IRegister_adsp(int reserve); // I9-I15
std::string AllocMRegister_adsp(int reserve);     // M0-M7
std::string AllocDag2MRegister_adsp(int reserve); // M9-M15
std::string AllocLRegister_adsp(int reserve);     // L0-L7
std::string AllocDag2LRegister_adsp(int reserve); // L8-L15
std::string AllocBRegister_adsp(int reserve);     // B0-B7
std::string AllocDag2BRegister_adsp(int reserve); // B8-B15

int CountFreeRRegisters_adsp();
// Set when an allocation found no free register (compile error 1): the
// expression driver then compiles the line again with memory temporaries.
inline thread_local bool g_RegisterPoolExhausted_adsp = false;
int CountFreeIRegisters_adsp();
int CountFreeDag2IRegisters_adsp();
int CountFreeMRegisters_adsp();
int CountFreeDag2MRegisters_adsp();
int CountFreeLRegisters_adsp();
int CountFreeDag2LRegisters_adsp();
int CountFreeBRegisters_adsp();
int CountFreeDag2BRegisters_adsp();

int IsRegisterFree_adsp(const std::string& name);
int IsMRFree_adsp();
void MarkRegisterInUse_adsp(const std::string& name);
void MarkRegisterUsed_adsp(const std::string& name);
// Releases a register; pinned registers stay in use. Empty name: nothing.
void FreeRegister_adsp(const std::string& name);

// Snapshots of the three tables for a dry-run compile; pop of an empty stack
// is compile error 1.
void PushRegisterPoolState_adsp();
void PopRegisterPoolState_adsp();

void ResetRegisterPool_adsp();
void ClearRegisterUsedFlags_adsp();

void MapVariableToRegister_adsp(const std::string& variable, const std::string& reg);
void UnmapRegister_adsp(const std::string& reg);
// Encoded symbols ("@ILN@LD" + name, "@IGN@LD@" + name) find their source name.
bool LookupVariableRegister_adsp(const std::string& variable, std::string& reg);
bool LookupRegisterVariable_adsp(const std::string& reg, std::string& variable);
