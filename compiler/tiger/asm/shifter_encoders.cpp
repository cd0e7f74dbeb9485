/*
 * Encodes the shifter instructions: a table row gives the pattern, the marks that part the
 * operands and the codes to set, and one of two encoder classes turns that into bits of the first
 * instruction word. In one class the operation follows the data size written before the
 * destination, in the other the row fixes it. Both let the base class encode first, then read the
 * operand registers and texts, and OR their bits into words[0]. The row list is made once and
 * returned on every later call.
 */
#include "compile_error.h"
#include "text_utils.h"
#include "tiger/asm/alu_encoders.h"

namespace {

// Needs the blanks around BY, so it works on the instruction as written, not on a blank-free copy.
// Without BY it returns an empty string.
std::string AfterBy(const std::string& text) {
    size_t p = text.find(" BY ");
    return p == std::string::npos ? std::string() : text.substr(p + 4);
}

bool IsPairOperand(const std::string& t) {
    size_t c = t.find(':');
    return c != std::string::npos && c > 0;
}

struct SizedRow {
    const char* pattern;
    int operands;
    const char delimiters[7]; // '_' for none
    int operations[3];        // per size class; -1 none
    int options[3];
    bool immediate;
    bool controlPair;
    // An L destination sets bit 0 of the word unless this is true, as it is from the FEXT row
    // down.
    bool longKeepsBit0Clear;
};

// Size-dependent shifter forms: the operation follows the data size.
const SizedRow kSizedRows[] = {
    {"R=LSHIFTRBYR", 3, "_=TBY_", {0, 4, 8}, {0, 0, 0}, false, false, false},
    {"R=LSHIFTRBYIMM", 2, "_=TB__", {0, 4, 8}, {4, 4, 4}, true, false, false},
    {"R=ASHIFTRBYR", 3, "_=TBY_", {0, 4, 8}, {8, 8, 8}, false, false, false},
    {"R=ASHIFTRBYIMM", 2, "_=TB__", {0, 4, 8}, {12, 12, 12}, true, false, false},
    {"R=ROTRBYR", 3, "_=TBY_", {1, 5, -1}, {0, 0, 0}, false, false, false},
    {"R=ROTRBYIMM", 2, "_=TB__", {1, 5, -1}, {4, 4, 0}, true, false, false},
    {"R=FEXTRBYR", 3, "_=TBY_", {1, 5, -1}, {8, 8, 0}, false, true, true},
    {"R+=FDEPRBYR", 3, "_+PBY_", {2, 6, -1}, {0, 0, 0}, false, true, true},
    {"R+=MASKRBYR", 3, "_+KBY_", {2, 6, -1}, {8, 8, 0}, false, false, true},
    {"R=GETBITSRBYR", 3, "_=SBY_", {-1, 5, -1}, {0, 16, 0}, false, false, true},
    {"R+=PUTBITSRBYR", 3, "_+SBY_", {-1, 6, -1}, {0, 16, 0}, false, false, true},
};

class SizedShifterEncoder : public CTIGERCOMPALUBTocken {
public:
    explicit SizedShifterEncoder(const SizedRow& row) : Row(row) {
        OperandCount = row.operands;
        SetDelimiters(*this, row.delimiters);
    }
    // Example: XSR1:0 = ASHIFT R3:2 BY R4 has S at text[1] and a colon in the destination, so it
    // is size class 2 with 0x200001; operation 8 gives 0x800000 and option 8 gives 0x40000.
    void Encode(std::string text, uint32_t* words, int* wordCount,
                CSource_Btocken_tiger* instruction) override {
        CTIGERCOMPALUBTocken::Encode(text, words, wordCount, instruction);
        const auto* r = OperandRegisters;
        uint32_t w = static_cast<uint32_t>(r[0]) << 10 | 0x02000000;
        // GETBITS and PUTBITS take operand 2 from bit 5 up and operand 3 in the low bits; the
        // other rows have the two the other way round.
        if (Holds(text, "GETBITS") || Holds(text, "PUTBITS"))
            w |= static_cast<uint32_t>(r[1]) << 5 | r[2];
        else
            w |= static_cast<uint32_t>(r[2]) << 5 | r[1];
        bool pair = IsPairOperand(OperandTexts[0]);
        // The size letter stands first, or second behind an X or Y block letter. A text too short
        // gives a zero character, which ends in the last branch below.
        char size = (StartsWith(text, "X") || StartsWith(text, "Y")) ? (text.size() > 1 ? text[1] : '\0')
                                                                     : (text.empty() ? '\0' : text[0]);
        int sizeClass;
        if (size == 'B') {
            sizeClass = 2;
            w |= pair ? 0x200000 : 0x100000;
        } else if (size == 'S') {
            sizeClass = 2;
            if (pair) w |= 0x200001;
        } else if (size == 'L') {
            sizeClass = 1;
            if (!Row.longKeepsBit0Clear) w |= 1;
        } else {
            // No size letter: a pair such as R1:0 is class 1 like L, a single register class 0.
            // Unlike L, it leaves bit 0 clear.
            sizeClass = pair ? 1 : 0;
        }
        // A size without an operation, such as a single plain register with GETBITS, is refused
        // before the shift, where -1 would set all the upper bits.
        if (Row.operations[sizeClass] < 0) RaiseCompileError(1);
        w |= static_cast<uint32_t>(Row.operations[sizeClass]) << 20;
        w |= static_cast<uint32_t>(Row.options[sizeClass]) << 15;
        if (Row.controlPair && IsPairOperand(AfterBy(text))) w |= 0x20000;
        // The low five bits of the number fill the field at bit 5; the rest goes to bit 15, or to
        // 15 and 16 for class 1. The options 4 and 12 of the immediate rows leave both free. A
        // count of 40 in class 1 gives 8 << 5 and 1 << 15.
        if (Row.immediate) {
            uint32_t v = static_cast<uint32_t>(ParseImmediateValue_tiger(AfterBy(text)));
            w |= (v & 31) << 5;
            if (sizeClass == 0) w |= ((v >> 5) & 1) << 15;
            if (sizeClass == 1) w |= ((v >> 5) & 3) << 15;
        }
        words[0] |= w;
    }
    const SizedRow& Row;
};

struct SingleRow {
    const char* pattern;
    int operands;
    const char delimiters[7]; // '_' for none
    int group;
    int subOperation;
    bool immediate;
    bool operand1IsRegister;
    bool hasOperand2;
    bool operand3IsRegister;
    // Number of the operand, 1 to 3, whose colon marks the pair form; 0 when the row has none.
    int pairOperand;
};

// Single-code shifter forms: bit operations, leading bits, status transfers.
const SingleRow kSingleRows[] = {
    {"BITESTRBYR", 3, "TSTBY_", 11, 24, false, false, true, true, 2},
    {"BITESTRBYIMM", 2, "TSTBY_", 11, 28, true, false, true, false, 2},
    {"R=BCLRRBYR", 3, "_=RBY_", 11, 0, false, true, true, true, 1},
    {"R=BCLRRBYIMM", 2, "_=RBY_", 11, 4, true, true, true, false, 1},
    {"R=BSETRBYR", 3, "_=TBY_", 11, 8, false, true, true, true, 1},
    {"R=BSETRBYIMM", 2, "_=TBY_", 11, 12, true, true, true, false, 1},
    {"R=BTGLRBYR", 3, "_=LBY_", 11, 16, false, true, true, true, 1},
    {"R=BTGLRBYIMM", 2, "_=LBY_", 11, 20, true, true, true, false, 1},
    {"R=LD0R", 2, "_=0___", 12, 0, false, true, true, false, 2},
    {"R=LD1R", 2, "_=1___", 12, 1, false, true, true, false, 2},
    {"R=EXPR", 2, "_=P___", 12, 4, false, true, true, false, 2},
    {"XSTAT=R", 1, "_==___", 12, 8, false, false, true, false, 0},
    {"YSTAT=R", 1, "_==___", 12, 8, false, false, true, false, 0},
    {"STAT=R", 1, "_==___", 12, 8, false, false, true, false, 0},
    {"R=XSTAT", 1, "_=____", 12, 9, false, true, false, false, 0},
    {"R=YSTAT", 1, "_=____", 12, 9, false, true, false, false, 0},
    {"R=STAT", 1, "_=____", 12, 9, false, true, false, false, 0},
    {"XSTATL=R", 1, "_==___", 12, 14, false, false, true, false, 0},
    {"YSTATL=R", 1, "_==___", 12, 14, false, false, true, false, 0},
    {"BKFPTR,R", 3, "_PT,,_", 12, 15, false, false, true, true, 0},
    {"R=BFOTMP", 1, "_=____", 12, 10, false, true, false, false, 0},
    {"BFOTMP=R", 1, "_==___", 12, 11, false, false, true, false, 0},
};

class SingleShifterEncoder : public CTIGERCOMPALUBTocken {
public:
    explicit SingleShifterEncoder(const SingleRow& row) : Row(row) {
        OperandCount = row.operands;
        SetDelimiters(*this, row.delimiters);
    }
    // The family's own parser. The default parser's second search for the
    // skip mark inside operand 2 is left out: for LD0/LD1 it would read the
    // number from a part of the register name.
    void ParseOperands(const std::string& text) override {
        const char* d = Delimiters;
        // The texts are cleared first because parsing may stop early, and Encode must not judge
        // pairs by an earlier instruction's operands.
        Operand1RegisterText.clear();
        Operand2Text.clear();
        Operand3Text.clear();
        std::string w = text;
        if (d[0]) w = CutAfter(w, d[0]);
        OperandTexts[0] = RemoveBlanks(Before(w, d[1]));
        w = From(w, d[1]);
        if (Row.operand1IsRegister) {
            Operand1RegisterText = OperandTexts[0];
            OperandRegisters[0] = ParseRegisterNumber_tiger(Operand1RegisterText);
        }
        if (!Row.hasOperand2) return;
        if (d[2]) w = CutAfter(w, d[2]);
        if (!d[3]) {
            Operand2Text = RemoveBlanks(w);
            OperandRegisters[1] = ParseRegisterNumber_tiger(DropFirst(Operand2Text));
            return;
        }
        Operand2Text = RemoveBlanks(Before(w, d[3]));
        OperandRegisters[1] = ParseRegisterNumber_tiger(Operand2Text);
        if (OperandCount != 3 || !Row.operand3IsRegister) return;
        w = CutAfter(From(w, d[3]), d[4]);
        Operand3Text = RemoveBlanks(d[5] ? Before(w, d[5]) : w);
        OperandRegisters[2] = ParseRegisterNumber_tiger(DropFirst(Operand3Text));
    }
    void Encode(std::string text, uint32_t* words, int* wordCount,
                CSource_Btocken_tiger* instruction) override {
        CTIGERCOMPALUBTocken::Encode(text, words, wordCount, instruction);
        const auto* r = OperandRegisters;
        uint32_t w = static_cast<uint32_t>(r[0]) << 10 | 0x02000000;
        if (Row.group == 12)
            w |= static_cast<uint32_t>(r[1]) << 5 | r[2];
        else
            w |= static_cast<uint32_t>(r[2]) << 5 | r[1];
        const std::string* pairTexts[] = {nullptr, &Operand1RegisterText, &Operand2Text, &Operand3Text};
        bool pair = Row.pairOperand > 0 && IsPairOperand(*pairTexts[Row.pairOperand]);
        w |= static_cast<uint32_t>(Row.group) << 20 | static_cast<uint32_t>(Row.subOperation) << 15;
        // Adds 2 to the sub-operation, which starts at bit 15. The rows that name a pair operand
        // leave this bit clear, so BCLR by register goes from 0 to 2.
        if (pair) w |= 0x10000;
        if (Row.immediate) {
            uint32_t v = static_cast<uint32_t>(ParseImmediateValue_tiger(AfterBy(text)));
            // Bit 5 of the number takes the lowest sub-operation bit, which is clear in the
            // immediate rows: 33 gives 1 << 5 and 1 << 15.
            w |= (v & 31) << 5 | ((v >> 5) & 1) << 15;
        }
        words[0] |= w;
    }
    const SingleRow& Row;
    std::string Operand1RegisterText;
    std::string Operand2Text;
    std::string Operand3Text;
};

} // namespace

const std::vector<EncoderRow_tiger>& ShifterEncoderRows_tiger() {
    static const std::vector<EncoderRow_tiger> rows =
        RowsFromTable<SingleShifterEncoder>(kSingleRows, RowsFromTable<SizedShifterEncoder>(kSizedRows));
    return rows;
}
