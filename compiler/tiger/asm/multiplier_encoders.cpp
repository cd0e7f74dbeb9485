#include "compile_error.h"
#include "text_utils.h"
#include "tiger/asm/alu_encoders.h"

namespace {

enum class MulForm {
    Multiply,
    MacToRegister,
    ComplexToRegister,
    Accumulate,
    Subtract,
    ComplexAccumulate,
    ToMr,
    FromMr,
    CompactMr,
    FloatMultiply
};

struct MulRow {
    const char* pattern;
    MulForm form;
    int operands;
    const char delimiters[7]; // '_' for none
};

const MulRow kMulRows[] = {
    {"R=R*R", MulForm::Multiply, 3, "_==**_"},
    {"R=MR,MR+=R*R", MulForm::MacToRegister, 3, "_==**_"},
    {"R=MR,MR+=R**R", MulForm::ComplexToRegister, 3, "_==**_"},
    {"R=MR,MR+=R**R(J)", MulForm::ComplexToRegister, 3, "_==**_"},
    {"MR+=R*R", MulForm::Accumulate, 2, "=**___"},
    {"MR-=R*R", MulForm::Subtract, 2, "=**___"},
    {"MR+=R**R", MulForm::ComplexAccumulate, 2, "=**___"},
    {"MR+=R**R(J)", MulForm::ComplexAccumulate, 2, "=**___"},
    {"MR=R", MulForm::ToMr, 1, "=_____"},
    {"R=MR", MulForm::FromMr, 1, "_=____"},
    {"R=COMPACTMR", MulForm::CompactMr, 1, "_=____"},
    {"FR=R*R", MulForm::FloatMultiply, 3, "_==**_"},
};

bool IsPair(const std::string& operand) {
    size_t c = operand.find(':');
    return c != std::string::npos && c > 0;
}

// The accumulator code of a "begins with" or "contains" test list; error 1
// when none matches and one is required.
uint32_t AccumulatorBits(const std::string& mr, bool prefix,
                         std::initializer_list<std::pair<const char*, uint32_t>> names) {
    for (const auto& [name, bits] : names)
        if (prefix ? StartsWith(mr, name) : Holds(mr, name)) return bits;
    RaiseCompileError(1);
}

class MultiplierEncoder : public CTIGERCOMPALUBTocken {
public:
    explicit MultiplierEncoder(const MulRow& row) : Form(row.form) {
        OperandCount = row.operands;
        SetDelimiters(*this, row.delimiters);
    }
    void Base(const std::string& text, uint32_t* words, int* wordCount, CSource_Btocken_tiger* instruction) {
        CTIGERCOMPALUBTocken::Encode(text, words, wordCount, instruction);
        words[0] |= 0x03000000;
    }
    uint32_t Registers() const {
        return static_cast<uint32_t>(OperandRegisters[0]) << 10 |
               static_cast<uint32_t>(OperandRegisters[1]) << 5 | OperandRegisters[2];
    }
    // "R5=MR1:0,MR1:0+=R2*R3" -> MR operand "MR1:0" and multiply text "R5=R2*R3".
    static void SplitMac(const std::string& text, std::string* mr, std::string* multiply) {
        size_t eq = text.find('=');
        std::string head = eq == std::string::npos ? text : text.substr(0, eq + 1);
        std::string rest = eq == std::string::npos ? std::string() : text.substr(eq + 1);
        *mr = RemoveBlanks(rest.substr(0, rest.find(',')));
        *multiply = head + CutAfter(rest, '=');
    }
    void Encode(std::string text, uint32_t* words, int* wordCount,
                CSource_Btocken_tiger* instruction) override {
        const bool conjugate = HoldsAfterStart(text, "(J)");
        std::string mr, multiply;
        uint32_t w = 0;
        auto wc = [](const std::string& t) { return GetRegisterWordCount_tiger(t); };
        switch (Form) {
        case MulForm::Multiply: {
            Base(text, words, wordCount, instruction);
            w = Registers();
            if (IsPair(OperandTexts[0])) {
                int s = wc(OperandTexts[0]), m = wc(OperandTexts[1]);
                if (s == 2 && m == 1)
                    w |= 0x100000;
                else if (s == 2 && m == 2)
                    w |= 0x200000;
                else if (s == 4)
                    w |= 0x300000;
                else
                    RaiseCompileError(1);
            }
            if (HoldsAfterStart(RemoveBlanks(text), "(I)")) w |= 0x40000;
            break;
        }
        case MulForm::MacToRegister:
        case MulForm::ComplexToRegister: {
            SplitMac(text, &mr, &multiply);
            bool complex = Form == MulForm::ComplexToRegister;
            if (complex) {
                size_t stars = multiply.find("**");
                if (stars != std::string::npos && stars > 0) multiply.erase(stars, 1);
            }
            Base(multiply, words, wordCount, instruction);
            w = Registers();
            const std::initializer_list<std::pair<const char*, uint32_t>> single = {{"MR1:0", 0x58000},
                                                                                    {"MR3:2", 0x48000}};
            if (!IsPair(OperandTexts[0])) {
                w |= complex ? (conjugate ? 0xA00000 : 0x800000) : 0x400000;
                w |= AccumulatorBits(mr, true, single);
                break;
            }
            if (wc(OperandTexts[0]) != 2) RaiseCompileError(1);
            int m = wc(OperandTexts[1]);
            if (complex) {
                if (m != 1) RaiseCompileError(1);
                w |= (conjugate ? 0xB00000 : 0x900000) | AccumulatorBits(mr, true, single);
            } else if (m == 1) {
                w |= 0x500000 | AccumulatorBits(mr, true, single);
            } else if (m == 2) {
                w |= 0xC00000 |
                     AccumulatorBits(mr, true, {{"MR3:0", 0x40000}, {"MR3:2", 0x48000}, {"MR1:0", 0x50000}});
            } else {
                RaiseCompileError(1);
            }
            break;
        }
        case MulForm::Accumulate:
        case MulForm::Subtract:
        case MulForm::ComplexAccumulate: {
            mr = RemoveBlanks(text.substr(0, text.find(Form == MulForm::Subtract ? '-' : '+')));
            Base(text, words, wordCount, instruction);
            // Operands as parsed here: Rm, Rn.
            w = static_cast<uint32_t>(OperandRegisters[0]) << 5 | OperandRegisters[1] | 0xD00000 | 0x48000;
            int m = wc(OperandTexts[0]);
            if (Form == MulForm::Accumulate && m == 1)
                w |= AccumulatorBits(mr, false, {{"MR1:0", 0x400}, {"MR3:2", 0}});
            else if (Form == MulForm::Accumulate && m == 2)
                w |= AccumulatorBits(mr, false, {{"MR3:0", 0x1000}, {"MR3:2", 0x1400}, {"MR1:0", 0x1800}});
            else if (Form == MulForm::Subtract && m == 1)
                w |= AccumulatorBits(mr, false, {{"MR1:0", 0xC00}, {"MR3:2", 0x800}});
            else if (Form == MulForm::ComplexAccumulate && m == 1)
                w |= AccumulatorBits(
                    mr, false,
                    {{"MR1:0", conjugate ? 0x2800u : 0x2000u}, {"MR3:2", conjugate ? 0x2400u : 0x1C00u}});
            else
                RaiseCompileError(1);
            break;
        }
        case MulForm::ToMr: {
            mr = RemoveBlanks(text.substr(0, text.find('=')));
            Base(text, words, wordCount, instruction);
            w = static_cast<uint32_t>(OperandRegisters[0]) << 5;
            if (Holds(mr, "MR4")) w |= 0x4000;
            if (Holds(mr, "MR1:0")) w |= 0x3C00;
            if (Holds(mr, "MR3:2")) w |= 0x3800;
            w |= 0xD00000;
            break;
        }
        case MulForm::FromMr: {
            mr = RemoveBlanks(CutAfter(text, '='));
            Base(text, words, wordCount, instruction);
            w = static_cast<uint32_t>(OperandRegisters[0]) << 10 | 0xE00000;
            int s = wc(OperandTexts[0]);
            if (s == 1) {
                w |= AccumulatorBits(mr, false, {{"MR4", 0xA0}});
            } else if (s == 2) {
                bool shorts = Holds(OperandTexts[0], "S");
                if (Holds(mr, "MR1:0")) w |= shorts ? 0x60 : 0x20;
                if (Holds(mr, "MR3:2") && shorts) w |= 0x40;
            } else if (s == 4) {
                w |= AccumulatorBits(mr, false, {{"MR3:0", 0x80}});
            } else {
                RaiseCompileError(1);
            }
            break;
        }
        case MulForm::CompactMr: {
            size_t at = text.find("MR");
            mr = at == std::string::npos ? std::string() : RemoveBlanks(text.substr(at));
            Base(text, words, wordCount, instruction);
            w = static_cast<uint32_t>(OperandRegisters[0]) << 10 | 0x50000 | 0xE00000;
            int s = wc(OperandTexts[0]);
            if (s == 1) {
                if (Holds(mr, "MR1:0")) w |= 0xE0;
                if (Holds(mr, "MR3:2")) w |= 0xC0;
            } else if (s == 2) {
                w |= AccumulatorBits(mr, false, {{"MR3:0", 0x100}});
            } else {
                RaiseCompileError(1);
            }
            break;
        }
        case MulForm::FloatMultiply: {
            Base(text, words, wordCount, instruction);
            w = Registers();
            if (IsPair(OperandTexts[0])) {
                if (wc(OperandTexts[0]) != 2) RaiseCompileError(1);
                w |= 0x8000;
            }
            w |= 0xF00000;
            break;
        }
        }
        words[0] |= w;
    }
    MulForm Form;
};

} // namespace

const std::vector<EncoderRow_tiger>& MultiplierEncoderRows_tiger() {
    static const std::vector<EncoderRow_tiger> rows = RowsFromTable<MultiplierEncoder>(kMulRows);
    return rows;
}
