/*
 * Turns the text of one ALU instruction into a single 32-bit instruction word. Two tables describe
 * the fixed-point and the floating-point forms, and each row is the pattern for one encoder. The
 * base Encode runs first in both encoder classes: it parses the operands into OperandRegisters and
 * OperandTexts and sets the common top bits. The derived Encode then ORs in the register fields,
 * the operation code in bits 15 to 19 and the group from bit 20 up. Since the operands are kept in
 * the encoder, they are valid only until its next Encode.
 */
#include "tiger/asm/alu_encoders.h"

#include "text_utils.h"

void CTIGERCOMPALUBTocken::Encode(std::string text, uint32_t* words, int* wordCount, CSource_Btocken_tiger*) {
    *wordCount = 1;
    words[0] = 0x20000000;
    // Encoders are used again for later instructions. A form with two operands could otherwise OR
    // the third register of an earlier one into its word.
    for (auto& r : OperandRegisters)
        r = 0;
    // A conditional prefix ends at the first comma: `DO, R0=R1+R2` sets bit 30 and leaves
    // `R0=R1+R2` for the operand parser.
    for (const char* prefix : {"ELSE", "DO"})
        if (StartsWith(text, prefix)) {
            text = TrimLeadingBlanks(CutAfter(text, ','));
            words[0] |= 0x40000000;
        }
    ParseOperands(text);
    // A leading F is stepped over before the block letter is read. X sets bit 26, Y sets bit 27
    // and no letter sets both: `XR0=R1+R2` starts as 0x24000000, `R0=R1+R2` as 0x2C000000.
    std::string block = !text.empty() && text[0] == 'F' ? text.substr(1) : text;
    words[0] |= StartsWith(block, "X") ? 0x04000000u : StartsWith(block, "Y") ? 0x08000000u : 0x0C000000u;
}

namespace {

// Selects what is added after the common fields: nothing for Plain, option bits for Halving, newly
// read registers for Compare, a second destination for Dual.
enum class AluForm { Plain, Halving, Compare, Dual };

struct AluRow {
    const char* pattern;
    int operands;
    // Three pairs, the character before and the one after each operand. In `_=(++)` the first
    // operand ends at '=', the second lies between '(' and '+', the third between '+' and ')'.
    const char delimiters[7]; // '_' for none
    // Base value for the field from bit 20 up; the encoder adds an offset for operand size and
    // register pairs.
    int group;
    // Goes to bits 15 to 19. The Halving codes are multiples of 4, which leaves bits 15 and 16
    // free for the options.
    int code;
    AluForm form;
};

// Leaf table of the fixed-point family.
const AluRow kAluRows[] = {
    {"R=R+R", 3, "_==++_", 0, 0, AluForm::Plain},
    {"R=R-R", 3, "_==--_", 0, 4, AluForm::Plain},
    {"R=ABS(R+R)", 3, "_=(++)", 0, 8, AluForm::Plain},
    {"R=ABS(R-R)", 3, "_=(--)", 0, 12, AluForm::Plain},
    {"R=(R+R)/IMM", 3, "_=(++)", 0, 16, AluForm::Halving},
    {"R=(R-R)/IMM", 3, "_=(--)", 0, 20, AluForm::Halving},
    {"R=MAX(R,R)", 3, "_=(,,)", 0, 24, AluForm::Plain},
    {"R=MIN(R,R)", 3, "_=(,,)", 0, 28, AluForm::Plain},
    {"R=R+R+CI", 3, "_==+++", 1, 0, AluForm::Plain},
    {"R=R-R+CI-IMM", 3, "_==--+", 1, 4, AluForm::Plain},
    {"R=INCR", 2, "_=C___", 1, 8, AluForm::Plain},
    {"R=DECR", 2, "_=C___", 1, 12, AluForm::Plain},
    {"COMP(R,R)", 2, "__(,,)", 1, 16, AluForm::Compare},
    {"R=CLIPRBYR", 3, "_=PBY_", 1, 20, AluForm::Plain},
    {"R=PASSR", 2, "_=S___", 1, 21, AluForm::Plain},
    {"R=ABSR", 2, "_=S___", 1, 22, AluForm::Plain},
    {"R=-R", 2, "_=-___", 1, 23, AluForm::Plain},
    {"R=RANDR", 3, "_==AD_", 1, 24, AluForm::Plain},
    {"R=RORR", 3, "_==OR_", 1, 25, AluForm::Plain},
    {"R=RXORR", 3, "_==XR_", 1, 26, AluForm::Plain},
    {"R=NOTR", 2, "_=T___", 1, 27, AluForm::Plain},
    {"R=VMAX(R,R)", 3, "_=(,,)", 1, 24, AluForm::Plain},
    {"R=VMIN(R,R)", 3, "_=(,,)", 1, 28, AluForm::Plain},
    {"R=R+CI", 2, "_==+__", 1, 28, AluForm::Plain},
    {"R=R+CI-IMM", 2, "_==+__", 1, 29, AluForm::Plain},
    {"R=RANDNOTR", 3, "_==AT_", 1, 31, AluForm::Plain},
    {"R=R+R,R=R-R", 3, "_==++,", 2, 0, AluForm::Dual},
};

class FixedAluEncoder : public CTIGERCOMPALUBTocken {
public:
    explicit FixedAluEncoder(const AluRow& row) : Group(row.group), Form(row.form) {
        OperandCount = row.operands;
        OperationCode = row.code;
        SetDelimiters(*this, row.delimiters);
    }
    void Encode(std::string text, uint32_t* words, int* wordCount,
                CSource_Btocken_tiger* instruction) override {
        CTIGERCOMPALUBTocken::Encode(text, words, wordCount, instruction);
        uint32_t w = words[0];
        // Destination in bits 10 to 14, first source in bits 5 to 9, second source in bits 0 to 4.
        w |= static_cast<uint32_t>(OperandRegisters[0]) << 10 |
             static_cast<uint32_t>(OperandRegisters[1]) << 5 | OperandRegisters[2];
        // A register pair is written with a colon, as in `R1:0`. The first operand alone decides
        // for the whole instruction.
        size_t colon = OperandTexts[0].find(':');
        bool pair = colon != std::string::npos && colon > 0;
        // The size letter follows the block letter if there is one: both `XSR0` and `SR0` give
        // 'S'. Any other character, such as the R of `R0`, falls to the default case.
        char size = (StartsWith(text, "X") || StartsWith(text, "Y")) ? (text.size() > 1 ? text[1] : '\0')
                                                                     : (text.empty() ? '\0' : text[0]);
        int offset = 0;
        bool bit0 = false;
        // B and S pairs share offset 12, and L shares offset 3 with unmarked pairs; bit 0 tells
        // them apart. It is also the lowest bit of the second source, so this relies on pairs
        // having even register numbers. `XSR1:0=R3:2+R5:4` has group 0 and offset 12, giving
        // 0xC00000 plus bit 0.
        switch (size) {
        case 'B':
            offset = pair ? 12 : 9;
            break;
        case 'S':
            offset = pair ? 12 : 6;
            bit0 = pair;
            break;
        case 'L':
            offset = 3;
            bit0 = true;
            break;
        default:
            offset = pair ? 3 : 0;
        }
        w |= static_cast<uint32_t>(Group + offset) << 20;
        if (bit0) w |= 1;
        w |= static_cast<uint32_t>(OperationCode) << 15;
        std::string flat = RemoveBlanks(text);
        auto longMark = [&] { return flat.size() > 1 && (flat[0] == 'L' || flat[1] == 'L'); };
        switch (Form) {
        case AluForm::Plain:
            break;
        case AluForm::Halving:
            // Bit 16 stands for U and bit 15 for T, so (TU) sets both. Code 16 is 0x80000 in place
            // and becomes 0x98000 with (TU).
            if (HoldsAfterStart(text, "(TU)"))
                w |= 0x18000;
            else if (HoldsAfterStart(text, "(U)"))
                w |= 0x10000;
            else if (HoldsAfterStart(text, "(T)"))
                w |= 0x8000;
            break;
        case AluForm::Compare: {
            // A compare has no destination, so the fields filled above are wiped and both sources
            // are read again from the parentheses. `COMP(R3,R4)(U)` gives 3 << 5 | 4 = 0x64, and
            // the whole word is 0x2C190064.
            w &= 0xFFFF8000;
            if (longMark()) w |= 1;
            std::string inner = CutAfter(flat, '(');
            size_t comma = inner.find(',');
            std::string first = inner.substr(0, comma);
            std::string second = comma == std::string::npos ? std::string() : inner.substr(comma + 1);
            second = second.substr(0, second.find(')'));
            OperandRegisters[1] = ParseRegisterNumber_tiger(first);
            OperandRegisters[2] = ParseRegisterNumber_tiger(second);
            w |= static_cast<uint32_t>(OperandRegisters[1]) << 5 | OperandRegisters[2];
            if (HoldsAfterStart(flat, "(U)")) w |= 0x10000;
            break;
        }
        case AluForm::Dual: {
            if (longMark()) w |= 1;
            std::string second = CutAfter(flat, ',');
            w |= static_cast<uint32_t>(ParseRegisterNumber_tiger(second.substr(0, second.find('-'))) & 0x1F)
                 << 15;
            break;
        }
        }
        words[0] = w;
    }
    int Group;
    AluForm Form;
};

// Compare has sources only, and Dual puts a second destination where the other two forms hold
// their code.
enum class FloatForm { Plain, Compare, Dual };

struct FloatRow {
    const char* pattern;
    int operands;
    const char delimiters[7]; // '_' for none
    int group;
    int code;
    // Counted from 1, so that 0 can mean that the row's code already fixes the precision. Rows
    // with a fixed-point result, such as R=FIXR, name a source here, because their destination
    // says nothing about it.
    int precisionOperand; // 0 none, 1 destination, 2 first source, 3 second source
    // Two-operand rows share group 5 and mostly code 8; this number in the free second source
    // field tells them apart, for example 1 for ABS and 3 for PASS.
    int function;         // -1: bits 4:0 hold the second source
    FloatForm form;
};

// Leaf table of the floating-point family.
const FloatRow kFloatRows[] = {
    {"FR=R+R", 3, "_==++_", 4, 0, 1, -1, FloatForm::Plain},
    {"FR=R-R", 3, "_==--_", 4, 4, 1, -1, FloatForm::Plain},
    {"FR=(R+R)/IMM", 3, "_=(++)", 4, 8, 1, -1, FloatForm::Plain},
    {"FR=(R-R)/IMM", 3, "_=(--)", 4, 12, 1, -1, FloatForm::Plain},
    {"FR=ABS(R+R)", 3, "_=(++)", 4, 16, 1, -1, FloatForm::Plain},
    {"FR=ABS(R-R)", 3, "_=(--)", 4, 20, 1, -1, FloatForm::Plain},
    {"FR=FLOATRBYR", 3, "_=TBY_", 4, 24, 1, -1, FloatForm::Plain},
    {"R=FIXFRBYR", 3, "_=XBY_", 4, 28, 2, -1, FloatForm::Plain},
    {"FR=CLIPRBYR", 3, "_=PBY_", 5, 0, 1, -1, FloatForm::Plain},
    {"FR=RCOPYSIGNR", 3, "_==CN_", 5, 2, 1, -1, FloatForm::Plain},
    {"FR=SCALBFRBYR", 3, "_=BBY_", 5, 4, 1, -1, FloatForm::Plain},
    {"FR=FLOATR", 2, "_=T___", 5, 8, 1, 0, FloatForm::Plain},
    {"FR=ABSR", 2, "_=S___", 5, 8, 1, 1, FloatForm::Plain},
    {"R=MANTFR", 2, "_=T___", 5, 8, 2, 2, FloatForm::Plain},
    {"FR=PASSR", 2, "_=S___", 5, 8, 1, 3, FloatForm::Plain},
    {"FR=-R", 2, "_=-___", 5, 8, 1, 4, FloatForm::Plain},
    {"FR=RECIPSR", 2, "_=S___", 5, 8, 1, 5, FloatForm::Plain},
    {"FR=RSQRTSR", 2, "_=S___", 5, 8, 1, 6, FloatForm::Plain},
    {"R=FIXR", 2, "_=X___", 5, 8, 2, 7, FloatForm::Plain},
    {"R=LOGBFR", 2, "_=B___", 5, 8, 2, 8, FloatForm::Plain},
    {"FR=EXTDR", 2, "_=D___", 5, 9, 0, 9, FloatForm::Plain},
    {"FR=SNGLR", 2, "_=L___", 5, 8, 0, 10, FloatForm::Plain},
    {"FR=MAX(R,R)", 3, "_=(,,)", 5, 12, 1, -1, FloatForm::Plain},
    {"FR=MIN(R,R)", 3, "_=(,,)", 5, 14, 1, -1, FloatForm::Plain},
    {"FCOMP(R,R)", 2, "(,,)__", 5, 16, 0, -1, FloatForm::Compare},
    {"FR=R+R,FR=R-R", 3, "_==++,", 6, 16, 0, -1, FloatForm::Dual},
};

// True for `R1:0`; a colon in first place does not count.
bool IsPairText(const std::string& operand) {
    size_t colon = operand.find(':');
    return colon != std::string::npos && colon > 0;
}

class FloatAluEncoder : public CTIGERCOMPALUBTocken {
public:
    explicit FloatAluEncoder(const FloatRow& row) : Row(row) {
        OperandCount = row.operands;
        OperationCode = row.code;
        SetDelimiters(*this, row.delimiters);
    }
    void Encode(std::string text, uint32_t* words, int* wordCount,
                CSource_Btocken_tiger* instruction) override {
        CTIGERCOMPALUBTocken::Encode(text, words, wordCount, instruction);
        // Bit 24 marks the floating-point family. The fixed-point groups end at 2 + 12 = 14, so
        // they stay below it.
        uint32_t w = words[0] | 0x1000000;
        const auto* r = OperandRegisters;
        switch (Row.form) {
        case FloatForm::Plain: {
            w |= static_cast<uint32_t>(r[0]) << 10 | static_cast<uint32_t>(r[1]) << 5;
            w |= Row.function >= 0 ? static_cast<uint32_t>(Row.function) : r[2];
            // A register pair means extended precision and sets the lowest code bit: FR=R-R has
            // code 4, and 5 with pairs. The (T) option adds 2 to the code in the same way, through
            // bit 16.
            bool extended = Row.precisionOperand > 0 && IsPairText(OperandTexts[Row.precisionOperand - 1]);
            w |= static_cast<uint32_t>(Row.group) << 20;
            w |= static_cast<uint32_t>(OperationCode | (extended ? 1 : 0)) << 15;
            if (HoldsAfterStart(text, "(T)")) w |= 0x10000;
            break;
        }
        case FloatForm::Compare: {
            // The two parsed operands are both sources here, so they move one field down compared
            // with the Plain form.
            w |= static_cast<uint32_t>(r[0]) << 5 | r[1];
            bool extended = IsPairText(OperandTexts[0]);
            w |= static_cast<uint32_t>(Row.group) << 20;
            w |= static_cast<uint32_t>(OperationCode | (extended ? 1 : 0)) << 15;
            break;
        }
        case FloatForm::Dual: {
            w |= static_cast<uint32_t>(r[0]) << 10 | static_cast<uint32_t>(r[1]) << 5 | r[2];
            bool extended = IsPairText(OperandTexts[0]);
            // The operand parser delivers the destination of the sum; that of the difference is
            // read between the comma and the next '='. It takes bits 15 to 19, so register 9 gives
            // 0x48000. With the code field taken, the precision flag moves to bit 20 and turns
            // group 6 into 7.
            std::string second = CutAfter(text, ',');
            w |= static_cast<uint32_t>(
                     ParseRegisterNumber_tiger(RemoveBlanks(second.substr(0, second.find('=')))))
                 << 15;
            w |= static_cast<uint32_t>(Row.group | (extended ? 1 : 0)) << 20;
            break;
        }
        }
        words[0] = w;
    }
    // A reference, not a copy: the row must live as long as the encoder, as the entries of the
    // constant table kFloatRows do.
    const FloatRow& Row;
};

} // namespace

const std::vector<EncoderRow_tiger>& AluEncoderRows_tiger() {
    // Built once, at the first call. The fixed-point rows are made first and handed on to the call
    // for the floating-point table.
    static const std::vector<EncoderRow_tiger> rows =
        RowsFromTable<FloatAluEncoder>(kFloatRows, RowsFromTable<FixedAluEncoder>(kAluRows));
    return rows;
}
