// The register pool every code generator hands registers out of: a fixed
// number of slots with in-use, used and pinned flags, snapshots for dry-run
// compiles, and the variables bound to registers. The target gives the
// register table: the banks that name the slots and the classes the
// allocators hand out.
#pragma once

#include "compile_error.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Slots base..base+count-1 named prefix + number; count 0 for one register
// (slot `base`) that every name beginning with the prefix means.
struct RegisterBank {
    std::string_view prefix;
    int base;
    int count;
};
// An allocator's range: slots first..last, named after the bank whose
// register 0 is slot `base`.
struct RegisterClass {
    int first;
    int last;
    int base;
    std::string_view prefix;
};

// Slot of a register name by the first bank whose prefix it begins with
// (its number read as leading digits), -1 when it names none.
int RegisterSlotIn(std::initializer_list<RegisterBank> banks, const std::string& name);
// The source name of an encoded symbol ("@ILN@LD" + name, "@IGN@LD@" +
// name); another text comes back unchanged.
std::string RegisterVariableName(const std::string& variable);

template <size_t Slots> struct RegisterPool {
    using Flags = std::array<int, Slots>;

    Flags inUse{};
    Flags used{};
    Flags pinned{};
    std::map<std::string, std::string> variableToRegister;
    std::map<std::string, std::string> registerToVariable;
    std::vector<Flags> inUseStack;
    std::vector<Flags> usedStack;
    std::vector<Flags> pinnedStack;

    // The lowest free register of the class; reserve != 0 marks it in use
    // and used. No free register: compile error 1, nothing changed.
    std::string Allocate(const RegisterClass& c, int reserve) {
        for (int slot = c.first; slot <= c.last; ++slot) {
            if (inUse[slot]) continue;
            if (reserve) inUse[slot] = used[slot] = 1;
            return std::string(c.prefix) + std::to_string(slot - c.base);
        }
        RaiseCompileError(1);
    }
    int CountFree(const RegisterClass& c) const {
        int count = 0;
        for (int slot = c.first; slot <= c.last; ++slot)
            count += inUse[slot] == 0;
        return count;
    }
    void MarkInUse(int slot) { inUse[slot] = used[slot] = 1; }
    // Free again, and touched.
    void Release(int slot) {
        inUse[slot] = 0;
        used[slot] = 1;
    }

    void Push() {
        inUseStack.push_back(inUse);
        usedStack.push_back(used);
        pinnedStack.push_back(pinned);
    }
    // Pop of an empty stack is compile error 1.
    void Pop() {
        if (inUseStack.empty() || usedStack.empty() || pinnedStack.empty()) RaiseCompileError(1);
        inUse = inUseStack.back();
        used = usedStack.back();
        pinned = pinnedStack.back();
        inUseStack.pop_back();
        usedStack.pop_back();
        pinnedStack.pop_back();
    }
    void Reset() { *this = RegisterPool(); }
    bool operator==(const RegisterPool&) const = default;

    // Binds the variable to the register in `slot`: in use and pinned.
    void Bind(const std::string& variable, const std::string& reg, int slot) {
        variableToRegister[variable] = reg;
        registerToVariable[reg] = variable;
        MarkInUse(slot);
        pinned[slot] = 1;
    }
    // Drops the binding of the register (already unpinned and freed).
    void Unbind(const std::string& reg) {
        auto it = registerToVariable.find(reg);
        std::string variable = it != registerToVariable.end() ? it->second : std::string();
        variableToRegister.erase(variable);
        registerToVariable.erase(reg);
    }
    bool RegisterOf(const std::string& variable, std::string& reg) const {
        return Find(variableToRegister, RegisterVariableName(variable), reg);
    }
    bool VariableOf(const std::string& reg, std::string& variable) const {
        return Find(registerToVariable, reg, variable);
    }

private:
    static bool Find(const std::map<std::string, std::string>& map, const std::string& key,
                     std::string& out) {
        auto it = map.find(key);
        if (it == map.end()) return false;
        out = it->second;
        return true;
    }
};
