// Per-build globals of the expression stage: the register pool, the
// temporaries counters and the flags of dry runs and conditions.
#pragma once

#include "data_types.h"
#include "register_pool.h"

#include <map>
#include <string>

extern int g_WarningsEnabled;   // 0 while a dry run compiles
extern int g_DoubleOperandSeen; // set by the token constructor for a DOUBLE variable

// Declared number of characters of each STRING variable and DATA string, by
// encoded symbol; the string copies never write past it.
extern std::map<std::string, int> g_StringCapacities_adsp;
// The capacity of a symbol, -1 when none was declared.
int StringCapacity_adsp(const std::string& symbol);
// The capacity of the string a string assignment writes when `targetRegister`
// is the register that addresses it, else -1 (other destinations, such as the
// temporaries of built-in functions, have no declared capacity).
int StringTargetCapacity_adsp(const std::string& targetRegister);

// Marks `targetRegister` as addressing a string of `capacity` characters while
// the object lives (the string assignment's right-hand side).
class StringTargetScope_adsp {
public:
    StringTargetScope_adsp(const std::string& targetRegister, int capacity);
    ~StringTargetScope_adsp();
    StringTargetScope_adsp(const StringTargetScope_adsp&) = delete;
    StringTargetScope_adsp& operator=(const StringTargetScope_adsp&) = delete;

private:
    std::string m_SavedRegister;
    int m_SavedCapacity;
};

// Empties every global of this stage.
void ResetExprState_adsp();
