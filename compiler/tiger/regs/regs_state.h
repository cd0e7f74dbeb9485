// Per-build state of the TigerSHARC register allocation: the live allocator,
// the allocators each section leaves for the back end, those IF and SELECT
// CASE blocks saved, and the line stamp the allocator marks registers with.
#pragma once

#include "tiger/regs/allocator.h"

#include "text_utils.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// Every key the build has cached: its number is its place in the table
// times two, plus one when it has an index (0 is ""). The numbers stay valid
// for the whole build, so a copied allocator needs no table of its own; the
// reset empties it, so a long session does not keep every build's keys.
struct TigerKeyTable {
    std::deque<std::string> texts{std::string()};
    // Short texts, looked up several times a statement: the quick text hash.
    std::unordered_map<std::string, int, TextHash, std::equal_to<>> numbers{{std::string(), 0}};
    // The key number of each plain reference taken apart so far: a name (as
    // long as the variable map and the priority are those it was found with)
    // and a constant (per type of its text). Only a shortcut of the same
    // answer, so no part of the table's state.
    struct References {
        // The key and, once it has one, its number (-1 before).
        struct Key {
            std::string text;
            int id = -1;
            int highPriority = 0;
            uint64_t generation = 0; // of the variable map, for a name; 0 for none yet
        };
        using KeyMap = std::unordered_map<std::string, Key, TextHash, std::equal_to<>>;
        KeyMap names;
        std::array<KeyMap, 4> constants;
        // The last reference answered with a number: a statement often asks
        // for the same one twice in a row (allocate, then record the value).
        struct Last {
            std::string text;
            int kind = -2; // -1 a name, 0-3 a constant's type class, -2 none
            Key key;
        } last;
        // The last constant key looked up, which keeps its number: a constant
        // is looked up for the block choice and again for its register. One
        // without a number (-1) keeps it while the table has `keys` keys.
        struct LastConstant {
            std::string text;
            int id = -1;
            size_t keys = 0;
        } lastConstant;
        bool operator==(const References&) const { return true; }
    } references;
    bool operator==(const TigerKeyTable&) const = default;
};

struct TigerRegsState {
    // The allocator of the code being compiled (owned here while it is live).
    std::unique_ptr<CRegisterBelegung_tiger> live;
    CRegisterBelegung_tiger* current = nullptr;
    std::unique_ptr<CRegisterBelegung_tiger> lowInit, init, event, finish;
    std::vector<std::unique_ptr<CRegisterBelegung_tiger>> saved; // newest last
    // The allocator each open SELECT CASE recorded, innermost first.
    std::deque<CRegisterBelegung_tiger*> selectAllocators;
    // Counts the declaration and statement lines of the build.
    int lineStamp = 0;
    TigerKeyTable keys;
    bool operator==(const TigerRegsState&) const = default;
};
extern TigerRegsState g_RegsState_tiger;

inline auto& g_TigerRegisterAllocator = g_RegsState_tiger.current;
inline auto& g_LowInitAllocator_tiger = g_RegsState_tiger.lowInit;
inline auto& g_InitAllocator_tiger = g_RegsState_tiger.init;
inline auto& g_EventAllocator_tiger = g_RegsState_tiger.event;
inline auto& g_FinishAllocator_tiger = g_RegsState_tiger.finish;
inline auto& g_SavedAllocators_tiger = g_RegsState_tiger.saved;
inline auto& g_SelectAllocators_tiger = g_RegsState_tiger.selectAllocators;
inline auto& g_TigerLineStamp = g_RegsState_tiger.lineStamp;
// The front end's name for the same counter.
inline auto& g_AllocationStamp_tiger = g_RegsState_tiger.lineStamp;

// Makes `allocator` the live one (the previous live one is deleted).
void InstallAllocator_tiger(std::unique_ptr<CRegisterBelegung_tiger> allocator);
// Hands the live allocator over; afterwards there is none.
std::unique_ptr<CRegisterBelegung_tiger> TakeLiveAllocator_tiger();
