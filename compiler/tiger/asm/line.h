// One assembly line: label definitions, the split into instructions, the
// line rules and the encoding of each instruction into code words.
#pragma once

#include "tiger/asm/asm_state.h"
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CTIGERBtocken;
class CSource_Btocken_tiger;
struct TigerPatternMemo;
struct TigerShapeMemo;

using InstructionLine_tiger = std::vector<std::unique_ptr<CSource_Btocken_tiger>>;

class CSource_Btocken_tiger {
public:
    CSource_Btocken_tiger() = default;
    CSource_Btocken_tiger(std::string text, int position) : Position(position), Text(std::move(text)) {}

    // As if made anew from text and position (every member below), the
    // text's buffer kept.
    void Reuse(std::string_view text, int position);
    // Symbol addresses put in; the look-ups made are added to lookups.
    void NormalizeText(std::vector<TigerSymbolLookup>* lookups = nullptr);
    void BuildPattern();
    std::string GetText() const { return Text; }
    const std::string& GetPattern() const { return Pattern; }
    void MarkLineUsesJIalu();
    void MarkLineUsesKIalu();
    int Encode(uint32_t* words, int* wordCount, int wordAddress);
    void EncodeText(const std::string& text, uint32_t* words, int* wordCount);
    // The encoder's answers for Text, asked once per text and build.
    bool NeedsLongForm();
    int UsesJIalu();
    int UsesKIalu();
    int CreatesJumpRecord();

    CTIGERBtocken* Encoder = nullptr; // a prototype of the registry, not owned
    int IsTwoWord = 0;
    int IsLastInLine = 0;
    int JIaluUsed = -1;
    int KIaluUsed = -1;
    InstructionLine_tiger* Line = nullptr; // not owned
    int Position = 0;
    std::string Text;
    std::string Pattern;
    TigerPatternMemo* Memo = nullptr; // what the build knows of Text; not owned
    TigerShapeMemo* Shape = nullptr;  // the shape memo Text was filed under, if any; not owned
};

std::string TakeLabelDefinition_tiger(const std::string& line, int wordAddress);
int SplitInstructionLine_tiger(InstructionLine_tiger& instructions, const std::string& line);
int MarkLongImmediates_tiger(InstructionLine_tiger& instructions);
int CheckIaluUnits_tiger(InstructionLine_tiger& instructions);
int CheckTwoWordInstructions_tiger(InstructionLine_tiger& instructions);

// The whole calling order for one line: appends its words to code (nothing
// for a label definition). Every fault is compile error 1.
void AssembleLine_tiger(const std::string& line, std::vector<uint32_t>& code);
