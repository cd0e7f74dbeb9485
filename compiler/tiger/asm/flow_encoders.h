// Program-flow encoders: conditions, indirect jumps, returns, direct jumps and
// calls, alignment and the sequencer instructions.
#pragma once

#include "tiger/asm/encoder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CTIGERConFlowBTocken : public CTIGERBtocken {
public:
    void Encode(std::string text, uint32_t* words, int* wordCount,
                CSource_Btocken_tiger* instruction) override;
    // What Encode does, without a copy of the text.
    void ReadCondition(const std::string& text);
    std::string ConditionText;
    int ConditionCode = 8;
    int ConditionNegated = 0;

private:
    // The last condition read in full and what it gave ("" for none).
    std::string KnownCondition;
    int KnownCode = 8;
    int KnownNegated = 0;
};

struct EncoderRow_tiger {
    const char* pattern;
    std::function<std::unique_ptr<CTIGERBtocken>()> make;
};

// One registry row per table row: pattern -> a new Encoder made from the row.
template <class Encoder, class Row, size_t N>
std::vector<EncoderRow_tiger> RowsFromTable(const Row (&table)[N], std::vector<EncoderRow_tiger> rows = {}) {
    for (const Row& row : table)
        rows.push_back({row.pattern, [&row] { return std::make_unique<Encoder>(row); }});
    return rows;
}

const std::vector<EncoderRow_tiger>& FlowEncoderRows_tiger();
