/*
 * Collects the encoder rows of all seven families into one list and fills the statement map from
 * it, one new encoder per row under the row's pattern.
 */
#include "tiger/asm/registry.h"
#include "tiger/asm/asm_state.h"

#include "tiger/asm/alu_encoders.h"
#include "tiger/asm/ialu_encoders.h"

std::vector<const EncoderRow_tiger*> AllEncoderRows_tiger() {
    std::vector<const EncoderRow_tiger*> rows;
    for (const auto* family : {&AluEncoderRows_tiger(), &SpecialEncoderRows_tiger(),
                               &MultiplierEncoderRows_tiger(), &ShifterEncoderRows_tiger(),
                               &IaluEncoderRows_tiger(), &FlowEncoderRows_tiger(), &CommsEncoderRows_tiger()})
        for (const auto& row : *family)
            rows.push_back(&row);
    return rows;
}

void RegisterMnemonics_tiger(int) {
    // Encodings remembered come from the prototypes about to be replaced.
    g_AsmState_tiger.PatternMemo.clear();
    g_AsmState_tiger.LineMemo.clear();
    g_AsmState_tiger.ShapeMemo.clear(); // its jumps name the encoders too
    // Rows are stored in list order, so a pattern met twice keeps the encoder of its last row.
    for (const EncoderRow_tiger* row : AllEncoderRows_tiger())
        g_AsmState_tiger.StatementMap[row->pattern] = row->make();
}
