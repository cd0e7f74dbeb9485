#include "asm/assemble_line.h"

#include "asm/asm_state.h"
#include "asm/branch_targets.h"
#include "asm/compute_encoders.h"
#include "asm/encode_type.h"
#include "asm/line_split.h"
#include "asm/symbol_subst.h"
#include "compile_error.h"
#include "text_utils.h"

void AssembleInstruction_adsp(const std::string& instruction, int wordAddress, int processorCode,
                              uint8_t* word) {
    for (int i = 0; i < 6; ++i)
        word[i] = 0;
    std::string text = TrimTrailingBlanks(TrimLeadingBlanks(instruction));
    text = ResolveBranchTargets_adsp(text, wordAddress);
    text = SubstituteSymbolAddresses_adsp(text);

    CADSPBtocken line(processorCode);
    line.Parse(text);
    std::string condition = line.GetCondition();
    int conditionCode = condition.empty() ? 31 : EncodeCondition_adsp(condition);

    std::string pattern = line.GetPattern();
    if (!pattern.empty()) {
        auto it = g_MnemonicMap_adsp.find(pattern);
        if (it == g_MnemonicMap_adsp.end()) RaiseCompileError(1);
        it->second->Encode(line.GetComputePart(), word);
    }
    EncodeInstructionType_adsp(conditionCode, line.GetInstructionType(), text, word, processorCode);
}
