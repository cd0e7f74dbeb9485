// Encoder base of the TigerSHARC assembler: one prototype object per pattern,
// shared by every instruction of that pattern for the whole build.
#pragma once

#include "control_flow.h"

#include <cstdint>
#include <string>

class CSource_Btocken_tiger;

class CTIGERBtocken : public CJumpEncoder_tiger {
public:
    // words: the instruction's first word and room for an extension word.
    // wordCount: preset 1 (2 when marked two-word); set to the words written,
    // 0 for a directive, -1 for one word whose label immediate is left open.
    virtual void Encode(std::string text, uint32_t* words, int* wordCount,
                        CSource_Btocken_tiger* instruction);
    int PatchImmediate(int value, uint32_t* words, int wordCount) override;
    virtual int NeedsLongForm(const std::string& text);
    int CreatesJumpRecord(const std::string& text) override;
    int HasLabelTarget(const std::string& text) override;
    virtual int UsesJIalu(const std::string& text);
    virtual int UsesKIalu(const std::string& text);
    virtual std::string OpenTargetText(const std::string& text);
    int MaxShortImmediate() override;
    virtual void ParseOperands(const std::string& text);

    int OperationCode = 0;
    int OperandCount = 0;
    char Delimiters[6] = {0, 0, 0, 0, 0, 0};
    uint8_t OperandRegisters[3] = {0, 0, 0};
    std::string OperandTexts[3];
};

uint8_t ParseRegisterNumber_tiger(const std::string& text);
uint8_t ParseTRRegisterNumber_tiger(const std::string& text);
// Hexadecimal without prefix; a leading "-" negates; blanks are ignored.
int ParseImmediateValue_tiger(const std::string& text);
// 1, 2 or 4 words, -1 for a text of one character or none; error 1 when malformed.
int GetRegisterWordCount_tiger(const std::string& text);
// Blanks removed and one "-" dropped: starts with a digit and holds none of
// IJKLMNOPQRSTUVWXYZ+-*/()&|^%.
int IsNumericConstant_tiger(const std::string& text);

// Small text helpers of the encoders.
inline bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}
inline bool Holds(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}
// Position of part at 1 or more (the originals test "found above index 0").
inline bool HoldsAfterStart(const std::string& text, const char* part) {
    size_t p = text.find(part);
    return p != std::string::npos && p > 0;
}
// Delimiters from a table row of six characters, '_' standing for none.
void SetDelimiters(CTIGERBtocken& encoder, const char* row);
// The value of the decimal digits at the start of text (0 when none).
int LeadingDecimal_tiger(const std::string& text);
// Long form: the line-end bit moves from the main word to the extension word.
void MoveLineEndToExtension(uint32_t* words);
// Text before the first d (all of it when none); from the first d on (empty when none).
inline std::string Before(const std::string& s, char d) {
    return s.substr(0, s.find(d));
}
inline std::string From(const std::string& s, char d) {
    size_t p = s.find(d);
    return p == std::string::npos ? std::string() : s.substr(p);
}
inline std::string DropFirst(const std::string& s) {
    return s.empty() ? s : s.substr(1);
}
// The text after the first `mark` (all of it when there is none).
std::string CutAfter(const std::string& text, char mark);
