/*
 * Turns the text of TR and THR transfers, MAX, TMAX, ACS, DESPREAD and PERMUTE instructions into
 * one 32-bit word. A table row gives the pattern, the constant bits and the characters the text is
 * cut at; rows that differ just in constant bits share a form. Encode strips the prefix, sets the
 * block bits, cuts the operands in the row's order and then lets the form decide which bits of
 * which register number go where. Operand widths or register pairs that fail a form's check raise
 * a compile error.
 */
#include "compile_error.h"
#include "text_utils.h"
#include "tiger/asm/alu_encoders.h"

namespace {

enum class CommsForm {
    RFromTr,
    TrFromR,
    RFromThr,
    ThrFromR,
    Max,
    TmaxToR,
    Acs,
    RTrAcs,
    Despread,
    RTrDespread,
    Permute3,
    Permute2
};

struct CommsRow {
    const char* pattern;
    CommsForm form;
    uint32_t fixed;
    const char* cuts; // the delimiters the operands are cut at, in order; the rest is the last operand
};

const CommsRow kCommsRows[] = {
    {"R=TR", CommsForm::RFromTr, 0x01EA0000, "="},
    {"TR=R", CommsForm::TrFromR, 0x02E80000, "="},
    {"R=THR", CommsForm::RFromThr, 0x01FA0000, "="},
    {"THR=R", CommsForm::ThrFromR, 0x02F80000, "="},
    {"TR=MAX(TR+R,TR+R)", CommsForm::Max, 0x01EC0000, "=(+,+)"},
    {"TR=MAX(TR-R,TR-R)", CommsForm::Max, 0x01CC0000, "=(-,-)"},
    {"TR=TMAX(TR+R,TR+R)", CommsForm::Max, 0x01FC0000, "=(+,+)"},
    {"TR=TMAX(TR-R,TR-R)", CommsForm::Max, 0x01DC0000, "=(-,-)"},
    {"R=TMAX(TR,TR)", CommsForm::TmaxToR, 0x01BC0000, "=(,)"},
    {"TR=ACS(TR,TR,R)", CommsForm::Acs, 0x01C80000, "=(,,)"},
    {"R=TR,TR=ACS(TR,TR,R)", CommsForm::RTrAcs, 0x01C00000, "=,=(,,)"},
    {"TR=DESPREAD(R,THR)+TR", CommsForm::Despread, 0x01840000, "=(,)+"},
    {"R=TR,TR=DESPREAD(R,THR)", CommsForm::RTrDespread, 0x01800000, "=,=(,)"},
    {"R=PERMUTE(R,-R,R)", CommsForm::Permute3, 0x01CA0000, "=(,-,)"},
    {"R=PERMUTE(R,R)", CommsForm::Permute2, 0x01CA8000, "=(,)"},
};

uint32_t Tr(const std::string& t) {
    return ParseTRRegisterNumber_tiger(t);
}
uint32_t Reg(const std::string& t) {
    return ParseRegisterNumber_tiger(t);
}
// Takes bits high to low, both included, down to bit 0: Bits(13, 3, 2) is 3.
uint32_t Bits(uint32_t v, int high, int low) {
    return (v >> low) & ((1u << (high - low + 1)) - 1);
}

// Bits 4:3 of the four transfers from the R operand's word count.
uint32_t TransferSize(const std::string& r, uint32_t trNumber, bool quadAllowed) {
    // A single word needs the TR number's lowest bit, which the transfers' other number fields
    // leave out, so it goes to bit 3; wider operands use bits 4:3 for the size alone. A width of
    // four where it is not allowed ends in the error below.
    switch (GetRegisterWordCount_tiger(r)) {
    case 1:
        return (trNumber & 1) << 3;
    case 2:
        return 0x10;
    case 4:
        if (quadAllowed) return 0x18;
        break;
    }
    RaiseCompileError(1);
}

std::string WithoutBlock(const std::string& t) {
    return StartsWith(t, "X") || StartsWith(t, "Y") ? t.substr(1) : t;
}

class CommsEncoder : public CTIGERBtocken {
public:
    explicit CommsEncoder(const CommsRow& row) : Row(row) {}
    void Encode(std::string text, uint32_t* words, int* wordCount, CSource_Btocken_tiger*) override {
        *wordCount = 1;
        uint32_t w = 0x20000000;
        // The prefixes are tried in this order, so "ELSE, DO, ..." loses both. They have to go
        // before the block letter is looked for at the start.
        for (const char* prefix : {"ELSE", "DO"})
            if (StartsWith(text, prefix)) {
                text = TrimLeadingBlanks(CutAfter(text, ','));
                w |= 0x40000000;
            }
        w |= StartsWith(text, "X") ? 0x04000000u : StartsWith(text, "Y") ? 0x08000000u : 0x0C000000u;
        std::string flat = RemoveBlanks(text);
        bool interleaved = false;
        if (Row.form == CommsForm::ThrFromR && Holds(flat, "(I)")) {
            flat = flat.substr(0, flat.find("(I)"));
            interleaved = true;
        }
        // Looked for in the whole text, since the ACS operands end at the closing bracket and what
        // follows it is not read as an operand.
        bool tmax = HoldsAfterStart(flat, "(TMAX)");
        std::vector<std::string> o;
        std::string rest = flat;
        // A missing delimiter gives the whole remainder to the current operand and leaves the
        // later ones empty, so the list is always one longer than the cut string and the indices
        // below stay in range.
        for (const char* d = Row.cuts; *d; ++d) {
            size_t p = rest.find(*d);
            o.push_back(rest.substr(0, p));
            rest = p == std::string::npos ? std::string() : rest.substr(p + 1);
        }
        o.push_back(rest);
        w |= Row.fixed;
        auto noShort = [](const std::string& t) { return !Holds(t, "S"); };
        switch (Row.form) {
        case CommsForm::RFromTr:
        case CommsForm::RFromThr:
            // XR2=TR5 gives 0x25EA080A: register 2 at bit 10, the odd bit of 5 at bit 3 and 5 >> 1
            // in the low bits.
            w |= Reg(o[0]) << 10 | TransferSize(o[0], Tr(o[1]), true) | Bits(Tr(o[1]), 3, 1);
            break;
        case CommsForm::TrFromR:
        case CommsForm::ThrFromR: {
            bool thr = Row.form == CommsForm::ThrFromR;
            uint32_t s = Tr(o[0]);
            if (thr && interleaved && GetRegisterWordCount_tiger(o[1]) != 2) RaiseCompileError(1);
            w |= Bits(s, 1, 1) << 17 | Bits(s, 3, 2) << 15 | Reg(o[1]) << 5 | TransferSize(o[1], s, !thr);
            if (interleaved) w |= 4;
            break;
        }
        case CommsForm::Max: { // TRs, word, TRm, Rh, TRn, Rl
            // Just the second R operand's number is encoded, so the first has to be the one two
            // above it: R6 goes with R4.
            if (GetRegisterWordCount_tiger(o[3]) != 2 || GetRegisterWordCount_tiger(o[5]) != 2 ||
                Reg(o[5]) + 2 != Reg(o[3]))
                RaiseCompileError(1);
            uint32_t s = Tr(o[0]);
            w |= Bits(s, 1, 1) << 17 | Bits(s, 3, 2) << 15 | (noShort(o[0]) ? 0x1000u : 0u);
            w |= Bits(Reg(o[5]), 4, 0) << 5 | Bits(Tr(o[4]), 2, 1) << 3 | Bits(Tr(o[2]), 3, 1);
            break;
        }
        case CommsForm::TmaxToR: // Rs, word, TRm, TRn
            w |= Bits(Reg(o[0]), 4, 0) << 10 | (noShort(o[0]) ? 0x80u : 0u) | Bits(Tr(o[2]), 0, 0) << 5;
            w |= Bits(Tr(o[3]), 2, 1) << 3 | Bits(Tr(o[2]), 3, 1);
            break;
        case CommsForm::Acs: // TRs, word, TRm, TRn, Rm
            w |= (noShort(o[0]) ? 0x200000u : 0u) | (tmax ? 0x100000u : 0u) | Bits(Tr(o[0]), 3, 2) << 15;
            w |= Bits(Reg(o[4]), 4, 0) << 5 | Bits(Tr(o[3]), 2, 1) << 3 | Bits(Tr(o[2]), 3, 1);
            break;
        case CommsForm::RTrAcs: // Rs, TRa, TRs, word, TRm, TRn, Rm
            w |= (noShort(o[2]) ? 0x200000u : 0u) | (tmax ? 0x100000u : 0u) | Bits(Tr(o[1]), 3, 2) << 17;
            w |= Bits(Tr(o[2]), 3, 2) << 15 | Bits(Reg(o[0]), 4, 2) << 12 | Bits(Reg(o[6]), 4, 0) << 5;
            w |= Bits(Tr(o[5]), 2, 1) << 3 | Bits(Tr(o[4]), 3, 1);
            break;
        case CommsForm::Despread: { // TRs, word, Rq, THR, (between ")" and "+"), TRn
            uint32_t s = Tr(o[0]);
            // Rq's number goes in without its two lowest bits: 4 is stored as 1.
            w |= Bits(s, 3, 2) << 15 | Bits(Reg(o[2]), 4, 2) << 7 | Bits(s, 1, 0) << 5 |
                 Bits(Tr(o[5]), 2, 0) << 2;
            break;
        }
        case CommsForm::RTrDespread: { // Rs, TRa, TRb, word, Rq, THR
            // One TR field serves both the register read out and the one written, so the two must
            // be the same apart from a block letter.
            if (o[1] != o[2] && WithoutBlock(o[1]) != WithoutBlock(o[2])) RaiseCompileError(1);
            int n = GetRegisterWordCount_tiger(o[0]);
            if (n != 1 && n != 2) RaiseCompileError(1);
            uint32_t a = Tr(o[1]);
            w |= (n == 2 ? 0x20000u : 0u) | Bits(a, 3, 2) << 15 | Bits(Reg(o[0]), 4, 0) << 10;
            w |= Bits(Reg(o[4]), 4, 2) << 7 | Bits(a, 1, 0) << 5;
            break;
        }
        case CommsForm::Permute3: // Rs, word, Rm, "", Rm2, Rn
            // The word has one field for the plain and the negated source, so their texts must
            // match exactly.
            if (o[4] != o[2] || GetRegisterWordCount_tiger(o[0]) != 4) RaiseCompileError(1);
            w |= Bits(Reg(o[0]), 4, 0) << 10 | Bits(Reg(o[2]), 4, 0) << 5 | Bits(Reg(o[5]), 4, 0);
            break;
        case CommsForm::Permute2: // Rs, word, Rm, Rn
            if (GetRegisterWordCount_tiger(o[0]) != 2) RaiseCompileError(1);
            w |= Bits(Reg(o[0]), 4, 0) << 10 | Bits(Reg(o[2]), 4, 0) << 5 | Bits(Reg(o[3]), 4, 0);
            break;
        }
        words[0] = w;
    }
    // A reference: the table row has to outlive the encoder.
    const CommsRow& Row;
};

} // namespace

const std::vector<EncoderRow_tiger>& CommsEncoderRows_tiger() {
    static const std::vector<EncoderRow_tiger> rows = RowsFromTable<CommsEncoder>(kCommsRows);
    return rows;
}
