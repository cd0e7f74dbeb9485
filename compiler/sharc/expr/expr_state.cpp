#include "expr_state.h"

int g_WarningsEnabled = 1;
int g_DoubleOperandSeen = 0;
std::map<std::string, int> g_StringCapacities_adsp;

namespace {
std::string g_StringTargetRegister;
int g_StringTargetCapacity = -1;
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
    g_WarningsEnabled = 1;
    g_DoubleOperandSeen = 0;
    g_StringCapacities_adsp.clear();
    g_StringTargetRegister.clear();
    g_StringTargetCapacity = -1;
}
