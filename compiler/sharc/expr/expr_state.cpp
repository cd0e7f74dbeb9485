#include "expr_state.h"

ExprState_adsp& ExprState() {
    static ExprState_adsp state;
    return state;
}

namespace {
auto& g_StringTargetRegister = ExprState().stringTargetRegister;
auto& g_StringTargetCapacity = ExprState().stringTargetCapacity;
} // namespace

int StringCapacity_adsp(const std::string& symbol) {
    auto it = g_StringCapacities_adsp.find(symbol);
    return it == g_StringCapacities_adsp.end() ? -1 : it->second;
}

int StringTargetCapacity_adsp(const std::string& targetRegister) {
    return !targetRegister.empty() && targetRegister == g_StringTargetRegister ? g_StringTargetCapacity : -1;
}

StringTargetScope_adsp::StringTargetScope_adsp(const std::string& targetRegister, int capacity)
    : m_SavedRegister(g_StringTargetRegister), m_SavedCapacity(g_StringTargetCapacity) {
    g_StringTargetRegister = targetRegister;
    g_StringTargetCapacity = capacity;
}

StringTargetScope_adsp::~StringTargetScope_adsp() {
    g_StringTargetRegister = m_SavedRegister;
    g_StringTargetCapacity = m_SavedCapacity;
}

void ResetExprState_adsp() {
    ResetRegisterPool_adsp();
    ResetTempCounters_adsp();
    ExprState() = ExprState_adsp{};
}
