/*
 * Looks up declared string capacities and tracks which register addresses the string now being
 * assigned, so that copies can be limited to its size.
 */
#include "sharc/expr/expr_state.h"

namespace {
auto& g_StringTargetRegister = g_ExprState_adsp.stringTargetRegister;
auto& g_StringTargetCapacity = g_ExprState_adsp.stringTargetCapacity;
} // namespace

int StringCapacity_adsp(const std::string& symbol) {
    auto it = g_StringCapacities_adsp.find(symbol);
    return it == g_StringCapacities_adsp.end() ? -1 : it->second;
}

int StringTargetCapacity_adsp(const std::string& targetRegister) {
    // The recorded register may be empty, so an empty name is ruled out first.
    return !targetRegister.empty() && targetRegister == g_StringTargetRegister ? g_StringTargetCapacity : -1;
}

StringTargetScope_adsp::StringTargetScope_adsp(const std::string& targetRegister, int capacity)
    : m_SavedRegister(g_StringTargetRegister), m_SavedCapacity(g_StringTargetCapacity) {
    g_StringTargetRegister = targetRegister;
    g_StringTargetCapacity = capacity;
}

// Scopes nest: the enclosing target comes back, also when an exception ends the scope.
StringTargetScope_adsp::~StringTargetScope_adsp() {
    g_StringTargetRegister = m_SavedRegister;
    g_StringTargetCapacity = m_SavedCapacity;
}
