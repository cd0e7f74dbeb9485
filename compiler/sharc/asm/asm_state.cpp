#include "asm/asm_state.h"

#include "asm/compute_encoders.h"

int g_FinishCodeOffset = 0;
std::unordered_map<std::string, std::unique_ptr<CADSPComputeBtocken>> g_MnemonicMap_adsp;
std::vector<std::string> g_FinalPassLines;
int g_IRegPointsInternal[16] = {};

void ResetAsmState_adsp() {
    g_FinishCodeOffset = 0;
    g_MnemonicMap_adsp.clear();
    g_FinalPassLines.clear();
    for (int& flag : g_IRegPointsInternal)
        flag = 0;
}
