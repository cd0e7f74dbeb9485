// Program-flow encoders: conditions, indirect jumps, returns, direct jumps and
// calls, alignment and the sequencer instructions.
#pragma once

#include "asm/encoder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CTIGERConFlowBTocken : public CTIGERBtocken {
public:
    void Encode(std::string text, uint32_t* words, int* wordCount,
                CSource_Btocken_tiger* instruction) override;
    std::string ConditionText;
    int ConditionCode = 8;
    int ConditionNegated = 0;
};

struct EncoderRow_tiger {
    const char* pattern;
    std::function<std::unique_ptr<CTIGERBtocken>()> make;
};

const std::vector<EncoderRow_tiger>& FlowEncoderRows_tiger();
