/*
 * Encodes ALU instructions that need their own bit layouts, among them expand, compact, merge,
 * sums and transfers to and from PR. One encoder class serves the whole table: the row's form
 * picks a case in Encode, which runs the base class first and then builds the word from the parsed
 * registers. In many cases the option bits follow from how many registers an operand names and
 * whether it carries the short letter S. A width that a form checks for and does not take is
 * compile error 1.
 */
#include "compile_error.h"
#include "text_utils.h"
#include "tiger/asm/alu_encoders.h"

namespace {

enum class SpecialForm {
    ExpandAdd,
    ExpandSub,
    Expand,
    CompactAdd,
    CompactSub,
    Compact,
    Merge,
    Sum,
    Ones,
    FromPr,
    BfoInc,
    PrAbsDiff,
    PrSum,
    ToPr
};

struct SpecialRow {
    const char* pattern;
    SpecialForm form;
    int operands;
    const char delimiters[7]; // '_' for none
    int group;
};

const SpecialRow kSpecialRows[] = {
    {"R=EXPANDR+R", SpecialForm::ExpandAdd, 3, "_=D++_", 0},
    {"R=EXPANDR-R", SpecialForm::ExpandSub, 3, "_=D--_", 0},
    {"R=EXPANDR", SpecialForm::Expand, 2, "_=D___", 0},
    {"R=COMPACTR+R", SpecialForm::CompactAdd, 3, "_=T++_", 1},
    {"R=COMPACTR-R", SpecialForm::CompactSub, 3, "_=T--_", 1},
    {"R=COMPACTR", SpecialForm::Compact, 2, "_=T___", 1},
    {"R=MERGER,R", SpecialForm::Merge, 3, "_=E,,_", 2},
    {"R=SUMR", SpecialForm::Sum, 2, "_=M___", 2},
    {"R=ONESR", SpecialForm::Ones, 2, "_=S___", 2},
    {"R=PR", SpecialForm::FromPr, 1, "_=____", 2},
    {"R=BFOINCR", SpecialForm::BfoInc, 2, "_=C___", 2},
    {"PR+=ABS(R-R)", SpecialForm::PrAbsDiff, 3, "_+(--)", 3},
    {"PR+=SUMR", SpecialForm::PrSum, 2, "_+M___", 3},
    {"PR=R", SpecialForm::ToPr, 2, "_==___", 3},
};

class SpecialAluEncoder : public CTIGERCOMPALUBTocken {
public:
    explicit SpecialAluEncoder(const SpecialRow& row) : Form(row.form), Group(row.group) {
        OperandCount = row.operands;
        SetDelimiters(*this, row.delimiters);
    }
    // One of four codes by register count (2 or 4, or 1 or 2) and the short letter.
    static uint32_t ByWidthAndShort(const std::string& operand, int narrow, int wide,
                                    std::initializer_list<uint32_t> codes) {
        // codes must hold four entries in the order given below. A four-register destination with
        // S, where wide is 4, takes the last one, so EXPAND with + sets 0x68000. Any other width
        // ends in the compile error, which does not return.
        int w = GetRegisterWordCount_tiger(operand);
        bool s = Holds(operand, "S");
        const uint32_t* c = codes.begin(); // no S narrow, no S wide, S narrow, S wide
        if (w == narrow) return s ? c[2] : c[0];
        if (w == wide) return s ? c[3] : c[1];
        RaiseCompileError(1);
    }
    void CompactOptions(const std::string& text, uint32_t& w) const {
        // Each option is searched with its closing parenthesis, so (I) does not also match (IS) or
        // (ISU).
        if (HoldsAfterStart(text, "(I)")) w |= 0x8000;
        if (HoldsAfterStart(text, "(IS)")) w |= 0x28000;
        if (HoldsAfterStart(text, "(ISU)")) w |= 0x38000;
        if (HoldsAfterStart(text, "(T)")) w |= 0x20000;
    }
    void Encode(std::string text, uint32_t* words, int* wordCount,
                CSource_Btocken_tiger* instruction) override {
        // The text is changed before the base class parses it. The last E of MERGE is kept, so
        // R1:0 = MERGE R3, R2 becomes R1:0 = MRGE E R3, R2, blanks aside.
        if (Form == SpecialForm::Merge) {
            size_t merge = text.find("MERGE");
            text = text.substr(0, text.find('=')) + " = MRGE " +
                   (merge == std::string::npos ? std::string() : text.substr(merge + 4));
        }
        CTIGERCOMPALUBTocken::Encode(text, words, wordCount, instruction);
        // Bits 20 and 21 take the group, 0 to 3, so group 3 starts from 0x1300000.
        uint32_t w = 0x1000000 | static_cast<uint32_t>(Group) << 20;
        const uint32_t d = static_cast<uint32_t>(OperandRegisters[0]) << 10;
        const uint32_t s1 = static_cast<uint32_t>(OperandRegisters[1]) << 5;
        const uint32_t s2 = OperandRegisters[2];
        const std::string& dest = OperandTexts[0];
        const std::string& source = OperandTexts[1];
        auto width = [](const std::string& t) { return GetRegisterWordCount_tiger(t); };
        switch (Form) {
        case SpecialForm::ExpandAdd:
            w |= d | s1 | s2 | ByWidthAndShort(dest, 2, 4, {0x8000, 0x28000, 0x48000, 0x68000});
            break;
        case SpecialForm::ExpandSub:
            w |= d | s1 | s2 | ByWidthAndShort(dest, 2, 4, {0x88000, 0x28001, 0xC8000, 0x68001});
            break;
        case SpecialForm::Expand:
            w |= d | s1 | 0xE8000 | ByWidthAndShort(dest, 2, 4, {0, 1, 2, 3});
            if (HoldsAfterStart(text, "(I)")) w |= 0x8000;
            if (HoldsAfterStart(text, "(IU)")) w |= 0x18000;
            break;
        case SpecialForm::CompactAdd:
        case SpecialForm::CompactSub:
        case SpecialForm::Compact: {
            // The result of COMPACT is a single register; a pair or more is refused for all three
            // forms.
            if (width(dest) != 1) RaiseCompileError(1);
            bool s = Holds(dest, "S");
            if (Form == SpecialForm::Compact) {
                w |= d | s1 | (s ? 0x88000 : 0xC8000);
            } else {
                w |= d | s1 | s2 | (s ? 0x8000 : 0x48000);
                if (Form == SpecialForm::CompactSub) w |= 1;
            }
            CompactOptions(text, w);
            break;
        }
        case SpecialForm::Merge:
            w |= d | s1 | s2 | ByWidthAndShort(dest, 2, 4, {0, 0x8000, 0x10000, 0x18000});
            break;
        case SpecialForm::Sum:
            // SUM has no second source, so its codes use the low bits: 2 or 3 for one or two
            // registers, 0 or 1 with S. ONES and the read of PR go on from there with 4, 5 and 6.
            w |= d | s1 | 0x20000 | ByWidthAndShort(source, 1, 2, {2, 3, 0, 1});
            break;
        case SpecialForm::Ones: {
            int n = width(source);
            if (n != 1 && n != 2) RaiseCompileError(1);
            w |= d | s1 | 0x20000 | (n == 1 ? 4u : 5u);
            break;
        }
        case SpecialForm::FromPr:
            if (width(dest) != 2) RaiseCompileError(1);
            w |= d | 0x20000 | 6;
            break;
        case SpecialForm::BfoInc:
            if (width(source) != 2) RaiseCompileError(1);
            w |= d | s1 | 0x40000;
            break;
        case SpecialForm::PrAbsDiff: {
            width(source);
            // Bit 17 is set for a source without S, bit 15 for a destination that does not name
            // PR0.
            bool s = Holds(source, "S");
            bool pr0 = Holds(dest, "PR0");
            w |= s1 | s2 | (pr0 ? (s ? 0u : 0x20000u) : (s ? 0x8000u : 0x28000u));
            break;
        }
        case SpecialForm::PrSum:
            // Codes 0 to 3 as for SUM, plus 4 when the destination names PR1: PR1 += SUM SR3:2
            // gives 1 + 4 = 5. The write to PR below uses 8, the next free code.
            w |= s1 | 0x40000 | (ByWidthAndShort(source, 1, 2, {2, 3, 0, 1}) + (Holds(dest, "PR1") ? 4 : 0));
            break;
        case SpecialForm::ToPr:
            if (width(source) != 2) RaiseCompileError(1);
            w |= s1 | 0x40000 | 8;
            break;
        }
        words[0] |= w;
    }
    SpecialForm Form;
    int Group;
};

} // namespace

const std::vector<EncoderRow_tiger>& SpecialEncoderRows_tiger() {
    static const std::vector<EncoderRow_tiger> rows = RowsFromTable<SpecialAluEncoder>(kSpecialRows);
    return rows;
}
