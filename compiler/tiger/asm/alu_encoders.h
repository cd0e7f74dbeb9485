// Compute-block encoders: the common start of every compute-block word and
// the fixed-point ALU family.
#pragma once

#include "tiger/asm/flow_encoders.h"

class CTIGERCOMPALUBTocken : public CTIGERBtocken {
public:
    void Encode(std::string text, uint32_t* words, int* wordCount,
                CSource_Btocken_tiger* instruction) override;
};

const std::vector<EncoderRow_tiger>& AluEncoderRows_tiger();
const std::vector<EncoderRow_tiger>& MultiplierEncoderRows_tiger();
const std::vector<EncoderRow_tiger>& SpecialEncoderRows_tiger();
const std::vector<EncoderRow_tiger>& ShifterEncoderRows_tiger();
const std::vector<EncoderRow_tiger>& CommsEncoderRows_tiger();
