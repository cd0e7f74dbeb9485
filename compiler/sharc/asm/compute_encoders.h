// Compute-field encoders (bits 22..0 of the 48-bit word) and the registry that
// files one prototype per compute pattern.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Word of six bytes, most significant first: byte 0 = bits 47..40.
using SharcWord = uint8_t[6];

class CADSPComputeBtocken {
public:
    virtual ~CADSPComputeBtocken() = default;
    // Fills the compute field of `word` from the compute part `operands`.
    virtual void Encode(std::string_view operands, uint8_t* word);
    // Generic operand parser: reads Rn, Rx, Ry between the delimiters.
    virtual void ParseOperands(std::string_view operands);
    const char* ClassName() const { return m_ClassName; }

    // Constant fields, set by the table that creates the prototypes.
    const char* m_ClassName = "CADSPComputeBtocken";
    uint8_t m_Unit = 0;       // at its place in byte 3
    uint8_t m_OpcodeHigh = 0; // opcode bits 7..4 (multifunction: the byte-3 value)
    uint8_t m_OpcodeLow = 0;  // opcode bits 3..0, shifted left by four
    int m_OperandCount = 0;
    char m_Delimiters[6] = {};

protected:
    uint8_t m_Rn = 0, m_Rx = 0, m_Ry = 0;
};

class CADSPALUBtocken : public CADSPComputeBtocken {
public:
    CADSPALUBtocken() { m_ClassName = "CADSPALUBtocken"; }
    void Encode(std::string_view operands, uint8_t* word) override;
};

class CADSPMULBtocken : public CADSPComputeBtocken {
public:
    CADSPMULBtocken() {
        m_ClassName = "CADSPMULBtocken";
        m_Unit = 0x10;
    }
    void Encode(std::string_view operands, uint8_t* word) override;
    void ParseOperands(std::string_view operands) override;
    void GetOptionBits(std::string_view operands, uint8_t* word) const;

    int m_ResultIsRegister = 0; // 1: first operand is Rn; 0: result is MR
    int m_UsesMR = 0;           // "MRB" in the text selects the background MR
    int16_t m_OptionKind = 0;   // 0 none, 1 saturation/rounding, 2 product format
};

class CADSPSHFBtocken : public CADSPComputeBtocken {
public:
    CADSPSHFBtocken() {
        m_ClassName = "CADSPSHFBtocken";
        m_Unit = 0x20;
    }
    void Encode(std::string_view operands, uint8_t* word) override;
    void ParseOperands(std::string_view operands) override;

protected:
    // Ry (up to `end`, when given) or an immediate shift amount, from blank-free
    // text; error 1 for anything else.
    void ParseShiftOperand(std::string_view s, char end);

    int m_Immediate = 0;
    std::string m_ImmediateText;
};

class CADSPMultiBtocken : public CADSPComputeBtocken {
public:
    CADSPMultiBtocken() { m_ClassName = "CADSPMultiBtocken"; }
    void Encode(std::string_view operands, uint8_t* word) override;
    void ParseOperands(std::string_view operands) override;

    char m_MultiDelimiters[14] = {}; // seven (start, end) pairs

protected:
    void CheckRegisterGroups(bool secondAluInput);
    uint8_t m_Registers[8] = {}; // operands 1..7; entry 0 unused
};

// The status flags a compute of this pattern sets beside its result: bit 0
// the ALU's (EQ, LT, AC, AV test them), bit 1 the multiplier's (MS, MV), bit 2
// the shifter's (SZ, SV). `surely`: only the groups every run of it sets (a
// transfer between MR and a data register may leave the multiplier's alone).
// -1 when no encoder has the pattern.
int ComputeFlagGroups_adsp(std::string_view pattern, bool surely);

// Files the 99 encoder prototypes in g_MnemonicMap_adsp (emptied first). The
// processor code is not used: every SHARC target has the same encoders.
void RegisterMnemonics_adsp(int processorCode);
// Deletes the prototypes and empties the map.
void ReleaseMnemonics_adsp();
