#include "opt_state.h"

std::vector<std::string> g_OptInitLines;
std::vector<std::string> g_OptEventLines;
std::vector<std::string> g_OptFinishLines;
std::vector<std::string> g_OptTailLines;
CLibrary* g_CurrentLibrary = nullptr;

void ResetOptState_adsp() {
    g_OptInitLines.clear();
    g_OptEventLines.clear();
    g_OptFinishLines.clear();
    g_OptTailLines.clear();
    g_CurrentLibrary = nullptr;
}
