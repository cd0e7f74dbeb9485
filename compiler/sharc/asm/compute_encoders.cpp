#include "sharc/asm/compute_encoders.h"

#include "compile_error.h"
#include "sharc/asm/asm_state.h"
#include "sharc/asm/encode_type.h"
#include "text_utils.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace {

using View = std::string_view;

// Removes everything up to and including the first c (unchanged when absent).
void CutAfter(View& s, char c) {
    size_t p = s.find(c);
    if (p != View::npos) s.remove_prefix(p + 1);
}
void CutAfter(View& s, View word) {
    size_t p = s.find(word);
    if (p != View::npos) s.remove_prefix(p + word.size());
}
// The text before the first c; empty when c does not occur.
View UpTo(View s, char c) {
    size_t p = s.find(c);
    return p == View::npos ? View() : s.substr(0, p);
}
// The text from the first c on; the whole text when c does not occur.
View From(View s, char c) {
    size_t p = s.find(c);
    return p == View::npos ? s : s.substr(p);
}

// The leading decimal digits of a text; blanks between them are passed over
// (the text counts without its blanks).
int LeadingDecimal(View s) {
    int value = 0;
    for (char c : s) {
        if (c == ' ') continue;
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        value = value * 10 + (c - '0');
        if (value > 255) value = 255; // wider than any field; spills are cut to 8 bits later
    }
    return value;
}

// Register number of a token: blanks removed, the register letter dropped.
uint8_t RegisterNumber(View token) {
    size_t letter = NonBlankAt(token, 0);
    return static_cast<uint8_t>(letter == View::npos ? 0 : LeadingDecimal(token.substr(letter + 1)));
}

// A shift amount: optional "-", then hexadecimal digits up to the first other
// character. Saturates far outside every field so range tests catch it.
int64_t ShiftNumber(View text) {
    bool negative = !text.empty() && text[0] == '-';
    int64_t value = HexDigitsValue(text, negative ? 1 : 0);
    return negative ? -value : value;
}

// A register operand that the pattern does not vouch for (the one after BY):
// it must name R0..R15 or F0..F15, else it would spill into a neighbouring field.
uint8_t CheckedRegister(View token) {
    const size_t letter = NonBlankAt(token, 0), digit = NonBlankAt(token, 1);
    if (letter == View::npos || (token[letter] != 'R' && token[letter] != 'F') || digit == View::npos ||
        !std::isdigit(static_cast<unsigned char>(token[digit])))
        RaiseCompileError(1);
    uint8_t n = RegisterNumber(token);
    if (n > 15) RaiseCompileError(1);
    return n;
}

void PutComputeBytes(uint8_t* word, uint8_t byte3, uint8_t byte4, uint8_t byte5) {
    word[3] = byte3;
    word[4] = byte4;
    word[5] = byte5;
}

} // namespace

// ---- generic parser and the ALU --------------------------------------------

void CADSPComputeBtocken::Encode(std::string_view, uint8_t*) {}

void CADSPComputeBtocken::ParseOperands(View s) {
    const char* d = m_Delimiters;
    if (d[0]) CutAfter(s, d[0]);
    m_Rn = RegisterNumber(UpTo(s, d[1]));
    s = From(s, d[1]);
    CutAfter(s, d[2]);
    if (!d[3]) {
        // Rx is the last operand; a mnemonic that holds d2 twice (RSQRTS)
        // is skipped by a second search.
        std::string t = RemoveBlanks(std::string(s));
        if (!t.empty()) t.erase(0, 1);
        size_t again = t.find(d[2]);
        if (again != std::string::npos && again > 0) {
            t = RemoveBlanks(t.substr(again + 1));
            if (!t.empty()) t.erase(0, 1);
        }
        m_Rx = static_cast<uint8_t>(LeadingDecimal(t));
        return;
    }
    m_Rx = RegisterNumber(UpTo(s, d[3]));
    if (m_OperandCount != 3) return;
    s = From(s, d[3]);
    CutAfter(s, d[4]);
    m_Ry = CheckedRegister(d[5] ? UpTo(s, d[5]) : s);
}

void CADSPALUBtocken::Encode(View operands, uint8_t* word) {
    m_Rn = m_Rx = m_Ry = 0;
    ParseOperands(operands);
    PutComputeBytes(word, m_OpcodeHigh | m_Unit, m_OpcodeLow | (m_Rn & 0x0F), (m_Rx << 4) | (m_Ry & 0x0F));
}

namespace {

// COMP(Rx, Ry): two inputs, no result register.
class CompareEncoder : public CADSPALUBtocken {
public:
    void ParseOperands(View s) override {
        CutAfter(s, '(');
        m_Rn = RegisterNumber(UpTo(s, ','));
        CutAfter(s, ',');
        m_Rx = RegisterNumber(UpTo(s, ')'));
    }
    void Encode(View operands, uint8_t* word) override {
        m_Rn = m_Rx = m_Ry = 0;
        ParseOperands(operands);
        PutComputeBytes(word, m_OpcodeHigh | m_Unit, m_OpcodeLow, (m_Rn << 4) | (m_Rx & 0x0F));
    }
};

// Rn = PASS Rx: the S of PASS occurs twice, so the cut is after the word.
class PassEncoder : public CADSPALUBtocken {
public:
    void ParseOperands(View s) override {
        m_Rn = RegisterNumber(UpTo(s, '='));
        CutAfter(s, "PASS");
        std::string t = RemoveBlanks(std::string(s));
        if (!t.empty()) t.erase(0, 1);
        m_Rx = static_cast<uint8_t>(LeadingDecimal(t));
    }
};

} // namespace

// ---- multiplier -------------------------------------------------------------

void CADSPMULBtocken::ParseOperands(View s) {
    const char* d = m_Delimiters;
    if (d[0]) CutAfter(s, d[0]);
    uint8_t first = RegisterNumber(UpTo(s, d[1]));
    if (m_ResultIsRegister)
        m_Rn = first;
    else
        m_Rx = first;
    if (m_OperandCount == 1) return;
    s = From(s, d[1]);
    CutAfter(s, d[2]);
    uint8_t second = RegisterNumber(d[3] ? UpTo(s, d[3]) : s);
    if (m_ResultIsRegister)
        m_Rx = second;
    else
        m_Ry = second;
    if (!d[3] || m_OperandCount != 3) return;
    s = From(s, d[3]);
    CutAfter(s, d[4]);
    m_Ry = RegisterNumber(d[5] ? UpTo(s, d[5]) : s);
}

void CADSPMULBtocken::GetOptionBits(View operands, uint8_t* word) const {
    // Every option is a group in parentheses.
    if (operands.find('(') == View::npos) return;
    auto has = [&](const char* option) {
        size_t p = operands.find(option);
        return p != std::string::npos && p > 0;
    };
    if (m_OptionKind == 1) {
        if (has("(SI)")) word[4] |= 0x10;
        if (has("(SF)")) word[4] |= 0x90;
        if (has("(UF)")) word[4] |= 0x80;
    } else if (m_OptionKind == 2) {
        static const struct {
            const char* text;
            uint8_t byte3, byte4;
        } kOptions[] = {
            {"(SSI)", 0x03, 0x00},  {"(SUI)", 0x01, 0x00},  {"(USI)", 0x02, 0x00},  {"(SSF)", 0x03, 0x80},
            {"(SUF)", 0x01, 0x80},  {"(USF)", 0x02, 0x80},  {"(UUF)", 0x00, 0x80},  {"(SSFR)", 0x03, 0x90},
            {"(SUFR)", 0x01, 0x90}, {"(USFR)", 0x02, 0x90}, {"(UUFR)", 0x00, 0x90},
        };
        for (const auto& option : kOptions) {
            if (!has(option.text)) continue;
            word[3] |= option.byte3;
            word[4] |= option.byte4;
        }
    }
}

void CADSPMULBtocken::Encode(View operands, uint8_t* word) {
    m_Rn = m_Rx = m_Ry = 0;
    if (m_OperandCount > 0) ParseOperands(operands);
    PutComputeBytes(word, m_OpcodeHigh | m_Unit, m_OpcodeLow | (m_Rn & 0x0F), (m_Rx << 4) | (m_Ry & 0x0F));
    GetOptionBits(operands, word);
    if (m_UsesMR && operands.find("MRB") != std::string::npos) word[4] |= 0x20;
}

namespace {

// Rn = MRxF/MRxB (toRegister) or MRxF/MRxB = Rn.
class MrTransferEncoder : public CADSPMULBtocken {
public:
    explicit MrTransferEncoder(bool toRegister) : m_ToRegister(toRegister) {}
    void Encode(View operands, uint8_t* word) override {
        size_t eq = operands.find('=');
        std::string left =
            RemoveBlanks(std::string(operands.substr(0, eq == View::npos ? operands.size() : eq)));
        std::string right =
            eq == View::npos ? std::string() : RemoveBlanks(std::string(operands.substr(eq + 1)));
        const std::string& reg = m_ToRegister ? left : right;
        const std::string& mr = m_ToRegister ? right : left;
        // Only MR0F..MR2F and MR0B..MR2B can be moved.
        if (mr.size() != 4 || mr[2] < '0' || mr[2] > '2' || (mr[3] != 'F' && mr[3] != 'B'))
            RaiseCompileError(1);
        int code = (mr[3] == 'F' ? 0 : 4) + (mr[2] - '0');
        PutComputeBytes(word, m_ToRegister ? 0x40 : 0x41,
                        static_cast<uint8_t>(code * 16 + (RegisterNumber(reg) & 0x0F)), 0x00);
    }

private:
    bool m_ToRegister;
};

} // namespace

// ---- shifter -----------------------------------------------------------------

void CADSPSHFBtocken::ParseOperands(View s) {
    const char* d = m_Delimiters;
    if (d[0]) CutAfter(s, d[0]);
    m_Rn = RegisterNumber(UpTo(s, d[1]));
    s = From(s, d[1]);
    CutAfter(s, d[2]);
    if (!d[3]) {
        m_Rx = RegisterNumber(s);
        return;
    }
    m_Rx = RegisterNumber(UpTo(s, d[3]));
    if (m_OperandCount != 3) return;
    CutAfter(s, d[4]);
    ParseShiftOperand(RemoveBlanks(std::string(s)), d[5]);
}

void CADSPSHFBtocken::ParseShiftOperand(View s, char end) {
    if (!s.empty() && s[0] == 'R') {
        m_Ry = CheckedRegister(end ? UpTo(s, end) : s);
    } else if (!s.empty() && std::strchr("-0123456789", s[0])) {
        m_Immediate = 1;
        m_ImmediateText = s;
    } else {
        RaiseCompileError(1);
    }
}

void CADSPSHFBtocken::Encode(View operands, uint8_t* word) {
    m_Rn = m_Rx = m_Ry = 0;
    m_Immediate = 0;
    ParseOperands(operands);
    // The sign-extend bit of FDEP and FEXT, for this line only; it belongs in
    // the register form as much as in the immediate one.
    uint8_t opcodeLow = m_OpcodeLow;
    if (operands.find("(SE)") != std::string::npos) opcodeLow |= 0x80;
    if (!m_Immediate) {
        PutComputeBytes(word, m_OpcodeHigh | m_Unit, opcodeLow | (m_Rn & 0x0F), (m_Rx << 4) | (m_Ry & 0x0F));
        return;
    }
    size_t colon = m_ImmediateText.find(':');
    uint8_t data;
    if (colon != std::string::npos) {
        int64_t pos = ShiftNumber(m_ImmediateText.substr(0, colon));
        if (pos < -32 || pos > 32) RaiseCompileError(1);
        int64_t len = ShiftNumber(m_ImmediateText.substr(colon + 1));
        if (len < -32 || len > 32) RaiseCompileError(1);
        data = static_cast<uint8_t>((pos & 0x3F) + (len & 3) * 64);
        word[2] |= static_cast<uint8_t>(((len >> 2) & 0x0F) * 8);
    } else {
        int64_t v = ShiftNumber(m_ImmediateText);
        if (v < -128 || v > 127) RaiseCompileError(1);
        data = static_cast<uint8_t>(v & 0xFF);
    }
    PutComputeBytes(word, static_cast<uint8_t>(m_OpcodeHigh * 4 + opcodeLow / 64), data,
                    static_cast<uint8_t>((m_Rn << 4) | (m_Rx & 0x0F)));
}

namespace {

// BTST Rx BY Ry / BTST Rx BY n: no result register.
class BitTestEncoder : public CADSPSHFBtocken {
public:
    void ParseOperands(View s) override {
        CutAfter(s, "BTST");
        m_Rx = RegisterNumber(UpTo(s, 'B'));
        CutAfter(s, 'Y');
        ParseShiftOperand(RemoveBlanks(std::string(s)), '\0');
    }
};

} // namespace

// ---- multifunction -----------------------------------------------------------

void CADSPMultiBtocken::ParseOperands(View s) {
    for (int k = 1; k <= m_OperandCount && k <= 7; ++k) {
        char start = m_MultiDelimiters[2 * k - 2];
        char end = m_MultiDelimiters[2 * k - 1];
        if (!start && !end) continue;
        if (start) CutAfter(s, start);
        m_Registers[k] = RegisterNumber(end ? UpTo(s, end) : s);
    }
}

void CADSPMultiBtocken::CheckRegisterGroups(bool secondAluInput) {
    if (m_Registers[2] > 3) RaiseCompileError(1);
    if (m_Registers[3] < 4 || m_Registers[3] > 7) RaiseCompileError(1);
    m_Registers[3] -= 4;
    if (m_Registers[5] < 8 || m_Registers[5] > 11) RaiseCompileError(1);
    m_Registers[5] -= 8;
    if (secondAluInput) {
        if (m_Registers[6] < 12 || m_Registers[6] > 15) RaiseCompileError(1);
        m_Registers[6] -= 12;
    }
}

void CADSPMultiBtocken::Encode(View operands, uint8_t* word) {
    for (uint8_t& r : m_Registers)
        r = 0;
    ParseOperands(operands);
    CheckRegisterGroups(m_OperandCount == 6);
    const uint8_t* r = m_Registers;
    PutComputeBytes(word, m_OpcodeHigh | 0x40, static_cast<uint8_t>((r[1] << 4) | (r[4] & 0x0F)),
                    static_cast<uint8_t>(r[2] * 64 + r[3] * 16 + r[5] * 4 + r[6]));
}

namespace {

// The subtraction of a dual add/subtract must use the operands of the
// addition: the instruction has only one pair of inputs.
void CheckSubtractionOperands(View operands, uint8_t x, uint8_t y) {
    size_t comma = operands.rfind(',');
    View difference = comma == View::npos ? operands : operands.substr(comma + 1);
    CutAfter(difference, '=');
    size_t minus = difference.find('-');
    if (minus == std::string::npos) RaiseCompileError(1);
    if (RegisterNumber(difference.substr(0, minus)) != x || RegisterNumber(difference.substr(minus + 1)) != y)
        RaiseCompileError(1);
}

// Ra = Rx + Ry, Rs = Rx - Ry.
class DualAddSubtractEncoder : public CADSPMultiBtocken {
public:
    void Encode(View operands, uint8_t* word) override {
        for (uint8_t& r : m_Registers)
            r = 0;
        ParseOperands(operands);
        CheckSubtractionOperands(operands, m_Registers[2], m_Registers[3]);
        const uint8_t* r = m_Registers;
        PutComputeBytes(word, m_OpcodeHigh, static_cast<uint8_t>((r[4] << 4) | (r[1] & 0x0F)),
                        static_cast<uint8_t>((r[2] << 4) | (r[3] & 0x0F)));
    }
};

// Rm = R3-0 * R7-4, Ra = R11-8 + R15-12, Rs = R11-8 - R15-12.
class MultiplyDualAddSubtractEncoder : public CADSPMultiBtocken {
public:
    void Encode(View operands, uint8_t* word) override {
        for (uint8_t& r : m_Registers)
            r = 0;
        ParseOperands(operands);
        CheckSubtractionOperands(operands, m_Registers[5], m_Registers[6]);
        CheckRegisterGroups(true);
        const uint8_t* r = m_Registers;
        PutComputeBytes(word, static_cast<uint8_t>(m_OpcodeHigh | (r[7] & 0x0F)),
                        static_cast<uint8_t>((r[1] << 4) | (r[4] & 0x0F)),
                        static_cast<uint8_t>(r[2] * 64 + r[3] * 16 + r[5] * 4 + r[6]));
    }
};

enum class Kind {
    Alu,
    Compare,
    Pass,
    Mul,
    MrToRegister,
    RegisterToMr,
    Shift,
    BitTest,
    Multi,
    DualAddSub,
    MulDualAddSub
};

struct EncoderRow {
    const char* pattern; // nullptr: the class exists but is not filed
    const char* className;
    Kind kind;
    uint8_t opcode;
    int operands;
    const char* delimiters; // '.' stands for no delimiter
    int resultIsRegister = 0;
    int usesMR = 0;
    int optionKind = 0;
};

// One row per compute pattern, in the registry's order.
const EncoderRow kEncoders[] = {
    {"R=R+R", "CADSPALURRADDR", Kind::Alu, 0x01, 3, ".==++."},
    {"R=R-R", "CADSPALURRsub", Kind::Alu, 0x02, 3, ".==--."},
    {"R=R+R+CI", "CADSPALURRaddCI", Kind::Alu, 0x05, 3, ".==+++"},
    {"R=R-R+CI-1", "CADSPALURRsubCI", Kind::Alu, 0x06, 3, ".==--+"},
    {"R=(R+R)/2", "CADSPALURRADDRdiv", Kind::Alu, 0x09, 3, ".=(++)"},
    {"COMP(R,R)", "CADSPALURRcomp", Kind::Compare, 0x0A, 0, ""},
    {"R=ABSR", "CADSPALUabs", Kind::Alu, 0x30, 2, ".=S."},
    {"R=RORR", "CADSPALUor", Kind::Alu, 0x41, 3, ".==OR."},
    {"R=R+1", "CADSPALUadd1", Kind::Alu, 0x29, 2, ".==+"},
    {"R=R+CI", "CADSPALUaddCI", Kind::Alu, 0x25, 2, ".==+"},
    {"R=R+CI-1", "CADSPALUaddCIm1", Kind::Alu, 0x26, 2, ".==+"},
    {"R=-R", "CADSPALUneg", Kind::Alu, 0x22, 2, ".=-."},
    {"R=PASSR", "CADSPALUpass", Kind::Pass, 0x21, 2, ""},
    {"R=RANDR", "CADSPALUand", Kind::Alu, 0x40, 3, ".==AD."},
    {"R=RXORR", "CADSPALUxor", Kind::Alu, 0x42, 3, ".==XR."},
    {"R=NOTR", "CADSPALUnot", Kind::Alu, 0x43, 2, ".=T."},
    {"R=R-1", "CADSPALUmin1", Kind::Alu, 0x2A, 2, ".==-"},
    {"R=MIN(R,R)", "CADSPALUmin", Kind::Alu, 0x61, 3, ".=(,,)"},
    {"R=MAX(R,R)", "CADSPALUmax", Kind::Alu, 0x62, 3, ".=(,,)"},
    {"R=CLIPRBYR", "CADSPALUclip", Kind::Alu, 0x63, 3, ".=PBY."},
    {"F=F+F", "CADSPALUFadd", Kind::Alu, 0x81, 3, ".==++."},
    {"F=F-F", "CADSPALUFsub", Kind::Alu, 0x82, 3, ".==--."},
    {"F=ABS(F+F)", "CADSPALUFabsadd", Kind::Alu, 0x91, 3, ".=(++)"},
    {"F=ABS(F-F)", "CADSPALUFabssub", Kind::Alu, 0x92, 3, ".=(--)"},
    {"F=(F+F)/2", "CADSPALUFadddiv2", Kind::Alu, 0x89, 3, ".=(++)"},
    {"COMP(F,F)", "CADSPALUFcomp", Kind::Compare, 0x8A, 0, ""},
    {"F=-F", "CADSPALUFneg", Kind::Alu, 0xA2, 2, ".=-."},
    {"F=ABSF", "CADSPALUFabs", Kind::Alu, 0xB0, 2, ".=S."},
    {"F=PASSF", "CADSPALUFpass", Kind::Pass, 0xA1, 2, ""},
    {"F=RNDF", "CADSPALUFrnd", Kind::Alu, 0xA5, 2, ".=D."},
    {"F=SCALBFBYR", "CADSPALUFscalb", Kind::Alu, 0xBD, 3, ".=BBY."},
    {"R=MANTF", "CADSPALUFmant", Kind::Alu, 0xAD, 2, ".=T."},
    {"R=LOGBF", "CADSPALUFlogb", Kind::Alu, 0xC1, 2, ".=B."},
    {"R=FIXF", "CADSPALUFfix", Kind::Alu, 0xC9, 2, ".=X."},
    {"R=TRUNCF", "CADSPALUFtrunc", Kind::Alu, 0xCD, 2, ".=C."},
    {"F=FLOATRBYR", "CADSPALUFfloatby", Kind::Alu, 0xDA, 3, ".=TBY."},
    {"F=FLOATR", "CADSPALUFfloat", Kind::Alu, 0xCA, 2, ".=T."},
    {"F=RECIPSF", "CADSPALUFrecips", Kind::Alu, 0xC4, 2, ".=S."},
    {"F=RSQRTSF", "CADSPALUFrsqrts", Kind::Alu, 0xC5, 2, ".=S."},
    {"F=FCOPYSIGNF", "CADSPALUFcopysign", Kind::Alu, 0xE0, 3, ".==CN."},
    {"F=MIN(F,F)", "CADSPALUFmin", Kind::Alu, 0xE1, 3, ".=(,,)"},
    {"F=MAX(F,F)", "CADSPALUFmax", Kind::Alu, 0xE2, 3, ".=(,,)"},
    {"F=CLIPFBYF", "CADSPALUFclipby", Kind::Alu, 0xE3, 3, ".=PBY."},
    {"R=FIXFBYR", "CADSPALUFfixby", Kind::Alu, 0xD9, 3, ".=XBY."},
    {"R=TRUNCFBYR", "CADSPALUFtruncby", Kind::Alu, 0xDD, 3, ".=CBY."},

    {"R=R*R(MOD)", "CADSPMULRMULRR", Kind::Mul, 0x40, 3, ".==**(", 1, 0, 2},
    {"MR=R*R(MOD)", "CADSPMULMMULRR", Kind::Mul, 0x44, 2, "=**(", 0, 1, 2},
    {"R=MR+R*R(MOD)", "CADSPMULRADDMULRR", Kind::Mul, 0x80, 3, ".=+**(", 1, 1, 2},
    {"MR=MR+R*R(MOD)", "CADSPMULMADDMULRR", Kind::Mul, 0x84, 2, "+**(", 0, 1, 2},
    {"R=MR-R*R(MOD)", "CADSPMULRSUBMULRR", Kind::Mul, 0xC0, 3, ".=-**(", 1, 1, 2},
    {"MR=MR-R*R(MOD)", "CADSPMULMSUBMULRR", Kind::Mul, 0xC4, 2, "-**(", 0, 1, 2},
    {"R=SATMR(MOD)", "CADSPMULRsatM", Kind::Mul, 0x00, 1, ".=", 1, 1, 1},
    {"MR=SATMR(MOD)", "CADSPMULMsatM", Kind::Mul, 0x04, 0, "", 0, 1, 1},
    {"R=RNDMR(MOD)", "CADSPMULRrndM", Kind::Mul, 0x18, 1, ".=", 1, 1, 1},
    {"MR=RNDMR(MOD)", "CADSPMULMrndM", Kind::Mul, 0x1C, 0, "", 0, 1, 1},
    {"MR=0", "CADSPMULM0", Kind::Mul, 0x14, 0, "", 0, 1, 0},
    {"MR=R", "CADSPMULMR", Kind::RegisterToMr, 0x00, 0, "", 0, 1, 0},
    {"R=MR", "CADSPMULRM", Kind::MrToRegister, 0x00, 0, "", 0, 1, 0},
    {"F=F*F", "CADSPMULFMULFF", Kind::Mul, 0x30, 3, ".==**.", 1, 0, 0},

    {"R=LSHIFTRBYR", "CADSPSHFLSHIFTBY", Kind::Shift, 0x00, 3, ".=TBY."},
    {"R=RORLSHIFTRBYR", "CADSPSHFLORSHIFTBY", Kind::Shift, 0x20, 3, ".=TBY."},
    {"R=ASHIFTRBYR", "CADSPSHFLASHIFTBY", Kind::Shift, 0x04, 3, ".=TBY."},
    {"R=RORASHIFTRBYR", "CADSPSHFLORASHIFTBY", Kind::Shift, 0x24, 3, ".=TBY."},
    {"R=ROTRBYR", "CADSPSHFLROTBY", Kind::Shift, 0x08, 3, ".=TBY."},
    {"R=BCLRRBYR", "CADSPSHFLBCLRBY", Kind::Shift, 0xC4, 3, ".=RBY."},
    {"R=BSETRBYR", "CADSPSHFLBSETBY", Kind::Shift, 0xC0, 3, ".=TBY."},
    {"R=BTGLRBYR", "CADSPSHFLBTGLBY", Kind::Shift, 0xC8, 3, ".=LBY."},
    {"BTSTRBYR", "CADSPSHFLBTSTBY", Kind::BitTest, 0xCC, 3, ""},
    {"R=FDEPRBYR", "CADSPSHFLFDEPBY", Kind::Shift, 0x44, 3, ".=PBY."},
    {"R=RORFDEPRBYR", "CADSPSHFLORFDEPBY", Kind::Shift, 0x64, 3, ".=PBY."},
    {"R=FDEPRBYR(MOD)", "CADSPSHFLFDEPBYSE", Kind::Shift, 0x4C, 3, ".=PBY("},
    {"R=RORFDEPRBYR(MOD)", "CADSPSHFLORFDEPBYSE", Kind::Shift, 0x6C, 3, ".=PBY("},
    {"R=FEXTRBYR", "CADSPSHFLFEXTBY", Kind::Shift, 0x40, 3, ".=TBY."},
    {"R=FEXTRBYR(MOD)", "CADSPSHFLFEXTBYSE", Kind::Shift, 0x48, 3, ".=TBY("},
    {"R=EXPR", "CADSPSHFLEXP", Kind::Shift, 0x80, 2, ".=P."},
    {"R=EXPR(EX)", "CADSPSHFLEXPEX", Kind::Shift, 0x84, 2, ".=P("},
    {"R=LEFTZR", "CADSPSHFLLEFTZ", Kind::Shift, 0x88, 2, ".=Z."},
    {"R=LEFTOR", "CADSPSHFLLEFTO", Kind::Shift, 0x8C, 2, ".=O."},
    {"R=FPACKF", "CADSPSHFLFPACK", Kind::Shift, 0x90, 2, ".=K."},
    {"F=FUNPACKR", "CADSPSHFLFUNPACK", Kind::Shift, 0x94, 2, ".=K."},

    {"R=R*R(MOD),R=R+R", "CADSPMultiMULLADD", Kind::Multi, 0x04, 6, ".==**(,==++."},
    {"R=R*R(MOD),R=R-R", "CADSPMultiMULLSUB", Kind::Multi, 0x05, 6, ".==**(,==--."},
    {"R=R*R(MOD),R=(R+R)/2", "CADSPMultiMULLADDDIV2", Kind::Multi, 0x06, 6, ".==**(,=(++)"},
    {"MR=MR+R*R(MOD),R=R+R", "CADSPMultiMMADDRMULRADDR", Kind::Multi, 0x08, 6, "..+**(,==++."},
    {"MR=MR+R*R(MOD),R=R-R", "CADSPMultiMMADDRMULRRSUBR", Kind::Multi, 0x09, 6, "..+**(,==--."},
    {"MR=MR+R*R(MOD),R=(R+R)/2", "CADSPMultiMMADDRMULRRADDRDIV2", Kind::Multi, 0x0A, 6, "..+**(,=(++)"},
    {"R=MR+R*R(MOD),R=R+R", "CADSPMultiRMADDRMULRADDR", Kind::Multi, 0x0C, 6, ".=+**(,==++."},
    {"F=F*F,F=F+F", "CADSPMultiFFMULFFADDF", Kind::Multi, 0x18, 6, ".==**,,==++."},
    {"F=F*F,F=F-F", "CADSPMultiFFMULFFSUBF", Kind::Multi, 0x19, 6, ".==**,,==--."},
    {"F=F*F,F=FLOATRBYR", "CADSPMultiFFMULFFLOAT", Kind::Multi, 0x1A, 6, ".==**,,=TBY."},
    {"F=F*F,F=FIXFBYF", "CADSPMultiFFMULFFIX", Kind::Multi, 0x1B, 6, ".==**,,=XBY."},
    {"F=F*F,F=(F+F)/2", "CADSPMultiFFMULFFFADDFDIV2", Kind::Multi, 0x1C, 6, ".==**,,=(++)"},
    {"F=F*F,F=ABSF", "CADSPMultiFFMULFABS", Kind::Multi, 0x1D, 5, ".==**,,=S."},
    {"F=F*F,F=MAX(F,F)", "CADSPMultiFFMULFMAX", Kind::Multi, 0x1E, 6, ".==**,,=(,,)"},
    {"F=F*F,F=MIN(F,F)", "CADSPMultiFFMULFMIN", Kind::Multi, 0x1F, 6, ".==**,,=(,,)"},
    {"F=F+F,F=F-F", "CADSPMultiFFADDFFFSUBF", Kind::DualAddSub, 0x0F, 4, ".==++,,="},
    {"R=R+R,R=R-R", "CADSPMultiRRADDRRRSUBR", Kind::DualAddSub, 0x07, 4, ".==++,,="},
    {"F=F*F,F=F+F,F=F-F", "CADSPMultiFFMULFFFADDFFFSUBF", Kind::MulDualAddSub, 0x70, 7, ".==**,,==++,,="},
    {"R=R*R(MOD),R=R+R,R=R-R", "CADSPMultiRRMULRRRADDRRRSUBR", Kind::MulDualAddSub, 0x60, 7,
     ".==**(,==++,,="},

    {nullptr, "CADSPMultiRMADDRMULRRSUBR", Kind::Multi, 0x0D, 6, ".=+**(,==--."},
    {nullptr, "CADSPMultiRMADDRMULRRADDRDIV2", Kind::Multi, 0x0E, 6, ".=+**(,=(++)"},
    {nullptr, "CADSPMultiMMSUBRMULRADDR", Kind::Multi, 0x10, 6, "..-**(,==++."},
    {nullptr, "CADSPMultiMMSUBRMULRRSUBR", Kind::Multi, 0x11, 6, "..-**(,==--."},
    {nullptr, "CADSPMultiMMSUBRMULRRADDRDIV2", Kind::Multi, 0x12, 6, "..-**(,=(++)"},
    {nullptr, "CADSPMultiRMSUBRMULRADDR", Kind::Multi, 0x14, 6, ".=-**(,==++."},
    {nullptr, "CADSPMultiRMSUBRMULRRSUBR", Kind::Multi, 0x15, 6, ".=-**(,==--."},
    {nullptr, "CADSPMultiRMSUBRMULRRADDRDIV2", Kind::Multi, 0x16, 6, ".=-**(,=(++)"},
};

void CopyDelimiters(const char* text, char* out, size_t size) {
    for (size_t i = 0; i < size && text[i]; ++i)
        out[i] = text[i] == '.' ? '\0' : text[i];
}

std::unique_ptr<CADSPComputeBtocken> CreateEncoder(const EncoderRow& row) {
    std::unique_ptr<CADSPComputeBtocken> encoder;
    switch (row.kind) {
    case Kind::Alu:
        encoder = std::make_unique<CADSPALUBtocken>();
        break;
    case Kind::Compare:
        encoder = std::make_unique<CompareEncoder>();
        break;
    case Kind::Pass:
        encoder = std::make_unique<PassEncoder>();
        break;
    case Kind::Mul:
    case Kind::MrToRegister:
    case Kind::RegisterToMr: {
        std::unique_ptr<CADSPMULBtocken> mul;
        if (row.kind == Kind::Mul)
            mul = std::make_unique<CADSPMULBtocken>();
        else
            mul = std::make_unique<MrTransferEncoder>(row.kind == Kind::MrToRegister);
        mul->m_ResultIsRegister = row.resultIsRegister;
        mul->m_UsesMR = row.usesMR;
        mul->m_OptionKind = static_cast<int16_t>(row.optionKind);
        encoder = std::move(mul);
        break;
    }
    case Kind::Shift:
        encoder = std::make_unique<CADSPSHFBtocken>();
        break;
    case Kind::BitTest:
        encoder = std::make_unique<BitTestEncoder>();
        break;
    case Kind::Multi:
    case Kind::DualAddSub:
    case Kind::MulDualAddSub: {
        std::unique_ptr<CADSPMultiBtocken> multi;
        if (row.kind == Kind::Multi)
            multi = std::make_unique<CADSPMultiBtocken>();
        else if (row.kind == Kind::DualAddSub)
            multi = std::make_unique<DualAddSubtractEncoder>();
        else
            multi = std::make_unique<MultiplyDualAddSubtractEncoder>();
        CopyDelimiters(row.delimiters, multi->m_MultiDelimiters, sizeof multi->m_MultiDelimiters);
        multi->m_OpcodeHigh = row.opcode;
        multi->m_OperandCount = row.operands;
        multi->m_ClassName = row.className;
        return multi;
    }
    }
    encoder->m_ClassName = row.className;
    encoder->m_OpcodeHigh = static_cast<uint8_t>(row.opcode >> 4);
    encoder->m_OpcodeLow = static_cast<uint8_t>((row.opcode & 0x0F) << 4);
    encoder->m_OperandCount = row.operands;
    CopyDelimiters(row.delimiters, encoder->m_Delimiters, sizeof encoder->m_Delimiters);
    return encoder;
}

} // namespace

int ComputeFlagGroups_adsp(std::string_view pattern, bool surely) {
    // Asked for nearly every line the optimiser reads: the table is indexed once.
    static const std::unordered_map<std::string_view, Kind> kinds = [] {
        std::unordered_map<std::string_view, Kind> m;
        for (const EncoderRow& row : kEncoders)
            if (row.pattern) m.emplace(row.pattern, row.kind);
        return m;
    }();
    const auto it = kinds.find(pattern);
    if (it == kinds.end()) return -1;
    switch (it->second) {
    case Kind::Alu:
    case Kind::Compare:
    case Kind::Pass:
    case Kind::DualAddSub:
        return 1;
    case Kind::Mul:
        return 2;
    case Kind::MrToRegister:
    case Kind::RegisterToMr:
        return surely ? 0 : 2;
    case Kind::Shift:
    case Kind::BitTest:
        return 4;
    case Kind::Multi:
    case Kind::MulDualAddSub:
        return 3;
    }
    return -1;
}

void RegisterMnemonics_adsp(int) {
    g_MnemonicMap_adsp.clear();
    for (const EncoderRow& row : kEncoders)
        if (row.pattern) g_MnemonicMap_adsp[row.pattern] = CreateEncoder(row);
}

void ReleaseMnemonics_adsp() {
    g_MnemonicMap_adsp.clear();
}
