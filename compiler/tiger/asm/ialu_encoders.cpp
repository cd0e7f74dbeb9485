/*
 * Turns register moves, immediate loads, J/K memory accesses and J/K arithmetic into one or two
 * machine words. IaluEncoderRows_tiger pairs instruction patterns with makers for their encoders,
 * and one encoder object serves the instructions of its pattern, so nothing may carry over from
 * one text to the next. The line code settles long forms and fixed units for the whole line before
 * the first Encode. By then the units that memory and arithmetic instructions need are marked, and
 * moves and loads take what is left through ChooseIaluUnit_tiger.
 */
#include "tiger/asm/ialu_encoders.h"
#include "tiger/asm/asm_state.h"

#include "compile_error.h"
#include "text_utils.h"
#include "tiger/asm/line.h"

#include <cctype>
#include <unordered_map>
#include <utility>

// Numbered registers are tried first, then the system names. On false, group and number are left
// untouched, so a caller must test the result before using them.
bool LookupUregName_tiger(const std::string& name, int* group, int* number) {
    // The only list of system-register names: group and number of each.
    static const std::unordered_map<std::string, std::pair<int, int>> names = {
        {"CJMP", {26, 0}},        {"LC0", {26, 8}},        {"LC1", {26, 9}},        {"ILATL", {26, 10}},
        {"ILATH", {26, 11}},      {"IMASKL", {26, 12}},    {"IMASKH", {26, 13}},    {"TIMER0L", {26, 16}},
        {"TIMER0H", {26, 17}},    {"TIMER1L", {26, 18}},   {"TIMER1H", {26, 19}},   {"TMRIN0L", {26, 20}},
        {"TMRIN0H", {26, 21}},    {"TMRIN1L", {26, 22}},   {"TMRIN1H", {26, 23}},   {"SQCTL", {26, 24}},
        {"SQCTLST", {26, 25}},    {"SQCTLCL", {26, 26}},   {"SQSTAT", {26, 27}},    {"EMUCTL", {27, 0}},
        {"EMUSTAT", {27, 1}},     {"PRFM", {27, 3}},       {"CCNT0", {27, 4}},      {"CCNT1", {27, 5}},
        {"EMUDAT", {27, 8}},      {"IDCODE", {27, 26}},    {"DCS0", {32, 0}},       {"DCD0", {32, 4}},
        {"DCS1", {32, 8}},        {"DCD1", {32, 12}},      {"DCS2", {32, 16}},      {"DCD2", {32, 20}},
        {"DCS3", {32, 24}},       {"DCD3", {32, 28}},      {"DC12", {34, 24}},      {"DC13", {34, 28}},
        {"DCNT", {35, 0}},        {"DCNTST", {35, 4}},     {"DCNTCL", {35, 8}},     {"DSTAT", {35, 12}},
        {"DSTATC", {35, 16}},     {"SYSCON", {36, 0}},     {"BUSLK", {36, 3}},      {"SDRCON", {36, 4}},
        {"SYSTAT", {36, 6}},      {"LCTL2", {39, 2}},      {"LSTAT1", {39, 17}},    {"LSTAT2", {39, 18}},
        {"LSTATC1", {39, 25}},    {"LSTATC2", {39, 26}},   {"IVTIMER0LP", {56, 2}}, {"IVTIMER1LP", {56, 3}},
        {"IVIRQ0", {57, 9}},      {"IVIRQ1", {57, 10}},    {"IVIRQ2", {57, 11}},    {"IVIRQ3", {57, 12}},
        {"IVTIMER0HP", {57, 20}}, {"IVTIMER1P", {57, 21}},
    };
    static const std::pair<const char*, int> files[] = {{"XR", 0}, {"YR", 2}, {"R", 4}, {"J", 12}, {"K", 13}};
    for (const auto& [prefix, g] : files) {
        if (!StartsWith(name, prefix)) continue;
        std::string n = name.substr(std::char_traits<char>::length(prefix));
        if (n.empty() || n.size() > 2 || !std::isdigit(static_cast<unsigned char>(n[0]))) continue;
        // Two digits must start with 1, 2 or 3, so R05 is refused while R5 is taken; 32 to 39 pass
        // here and fail the limit below.
        if (n.size() == 2 && (!std::isdigit(static_cast<unsigned char>(n[1])) || n[0] < '1' || n[0] > '3'))
            continue;
        int v = std::stoi(n);
        if (v > 31) continue;
        *group = g;
        *number = v;
        return true;
    }
    auto it = names.find(name);
    if (it == names.end()) return false;
    *group = it->second.first;
    *number = it->second.second;
    return true;
}

// Reduces an operand to one register name: a range keeps its letters and what follows the colon,
// so XR3:0 is looked up as XR0. The number of registers is lost here and has to come from
// GetRegisterWordCount_tiger.
bool ParseUregOperand_tiger(const std::string& text, int* group, int* number) {
    std::string name = text;
    size_t colon = name.find(':');
    if (colon != std::string::npos && colon >= 1) {
        size_t digit = name.find_first_of("0123456789");
        if (digit == std::string::npos || digit > colon) return false;
        name = name.substr(0, digit) + name.substr(colon + 1);
    }
    if (name.empty()) return false;
    // FXR5 is looked up as XR5; the F leaves no trace in group or number.
    if (StartsWith(name, "FXR") || StartsWith(name, "FYR")) name.erase(0, 1);
    return LookupUregName_tiger(name, group, number);
}

// The marks are set on all instructions of the line, so later ones see the claim, and
// CheckIaluUnits_tiger has already marked the units of fixed-unit instructions further right. A
// move standing before J arithmetic therefore gets the K unit. Unclaimed marks are -1, not 0,
// hence the tests against 1.
int ChooseIaluUnit_tiger(CSource_Btocken_tiger* instruction) {
    if (!instruction) RaiseCompileError(1);
    if (instruction->JIaluUsed == 1) {
        if (instruction->KIaluUsed == 1) RaiseCompileError(1);
        instruction->MarkLineUsesKIalu();
        return 1;
    }
    instruction->MarkLineUsesJIalu();
    return 0;
}

namespace {

// Splits at the first '='; without one the whole text is the first part and the second is empty.
std::pair<std::string, std::string> SplitAtEquals(const std::string& text) {
    size_t eq = text.find('=');
    if (eq == std::string::npos) return {RemoveBlanks(text), ""};
    return {RemoveBlanks(text.substr(0, eq)), RemoveBlanks(text.substr(eq + 1))};
}

class MoveEncoder : public CTIGERBtocken {
public:
    void Encode(std::string text, uint32_t* words, int* wordCount,
                CSource_Btocken_tiger* instruction) override {
        auto [dest, source] = SplitAtEquals(text);
        int width = GetRegisterWordCount_tiger(dest);
        if (width != GetRegisterWordCount_tiger(source)) RaiseCompileError(1);
        int dg, dn, sg, sn;
        if (!ParseUregOperand_tiger(dest, &dg, &dn) || !ParseUregOperand_tiger(source, &sg, &sn))
            RaiseCompileError(1);
        *wordCount = 1;
        // The source number goes to bit 16, the destination group to bit 8 and its number to bit
        // 1. As a one-word move on the J unit, J3=XR5 has destination group 12, number 3 and
        // source group 0, number 5: 0x08000000 | 0x50000 | 0xC00 | 6 = 0x08050C06.
        uint32_t w = 0x08000000;
        if (ChooseIaluUnit_tiger(instruction)) w |= 0x10000000;
        // Only five bits of the source group fit at bit 21; the sixth goes to bit 7. SYSCON, group
        // 36, puts 4 at bit 21 and 1 at bit 7.
        w |= static_cast<uint32_t>(sg & 0x1F) << 21 | static_cast<uint32_t>(sn) << 16;
        // A pair sets bit 14 alone, a quad bit 14 and bit 0.
        if (width > 1) w |= 0x4000;
        w |= static_cast<uint32_t>(dg & 0x3F) << 8 | static_cast<uint32_t>((sg >> 5) & 1) << 7;
        w |= static_cast<uint32_t>(dn) << 1;
        if (width == 4) w |= 1;
        words[0] = w;
    }
    // -1 keeps the move out of the count in CheckIaluUnits_tiger, which looks for 1; its unit is
    // picked only in Encode, once the fixed ones are known.
    int UsesJIalu(const std::string&) override { return -1; }
    int UsesKIalu(const std::string&) override { return -1; }
};

// Loads a number or a label's address into a register. A number is final after Encode; a label
// leaves the value bits zero for PatchImmediate to fill.
class LoadImmediateEncoder : public CTIGERBtocken {
public:
    void Encode(std::string text, uint32_t* words, int* wordCount,
                CSource_Btocken_tiger* instruction) override {
        int k = ChooseIaluUnit_tiger(instruction);
        auto [dest, immediate] = SplitAtEquals(text);
        int g, n;
        if (!ParseUregOperand_tiger(dest, &g, &n)) RaiseCompileError(1);
        uint32_t w = 0x08008000 | (k ? 0x10000000u : 0u) | static_cast<uint32_t>(g & 0x1F) << 21 |
                     static_cast<uint32_t>(n) << 16;
        if (IsNumericConstant_tiger(immediate)) {
            int value = ParseImmediateValue_tiger(immediate);
            if (NeedsLongForm(text)) {
                *wordCount = 2;
                // Word 0 keeps the low 15 bits; the rest, shifted down by 8, starts at bit 7 of
                // the extension. For 0x12345 word 0 takes 0x2345 and the extension 0x123 &
                // 0xFFFF80 = 0x100, and 0x100 << 8 plus 0x2345 is the value again.
                words[1] =
                    0x32000000 | (k ? 0x40000000u : 0u) | (static_cast<uint32_t>(value >> 8) & 0xFFFF80);
            } else {
                *wordCount = 1;
            }
            words[0] = w | (static_cast<uint32_t>(value) & 0x7FFF);
            return;
        }
        if (!g_AsmState_tiger.LabelAddressMap.count(immediate)) RaiseCompileError(1);
        // The negative count tells CSource_Btocken_tiger::Encode that the word is still open: it
        // files a jump record for the label from OpenTargetText and turns -1 into the length 1.
        // EncodeText keeps no memo of such a word.
        words[0] = w;
        *wordCount = -1;
    }
    // One word holds a signed 15-bit value, -0x4000 to 0x3FFF. A label counts as short because its
    // address is not known yet; text that is neither number nor label already fails here, while
    // the line is being sized.
    int NeedsLongForm(const std::string& text) override {
        std::string immediate = RemoveBlanks(SplitAtEquals(text).second);
        if (IsNumericConstant_tiger(immediate)) {
            int v = ParseImmediateValue_tiger(immediate);
            return v > 0x3FFF || v < -0x4000 ? 1 : 0;
        }
        if (g_AsmState_tiger.LabelAddressMap.count(immediate)) return 0;
        RaiseCompileError(1);
    }
    int HasLabelTarget(const std::string& text) override {
        std::string immediate = SplitAtEquals(text).second;
        if (IsNumericConstant_tiger(immediate)) return 0;
        if (g_AsmState_tiger.LabelAddressMap.count(immediate)) return 1;
        RaiseCompileError(1);
    }
    std::string OpenTargetText(const std::string& text) override { return SplitAtEquals(text).second; }
    int MaxShortImmediate() override { return 0x3FFF; }
    // The value is ORed in, so its bits in words[0] must still be zero, as Encode left them;
    // patching twice would mix two values. Form 1 refuses a value outside 15 signed bits. Form 2
    // also writes words[1], so that place must be free for the extension.
    int PatchImmediate(int value, uint32_t* words, int form) override {
        if (form == 1 && (value > 0x3FFF || value < -0x4000)) RaiseCompileError(1);
        if (form == 2) {
            // Assigned before MoveLineEndToExtension and only ORed into afterwards, so that a bit
            // set here by that call survives.
            words[1] = 0x32000000;
            MoveLineEndToExtension(words);
            // No instruction is passed in, so the unit is read back from bit 28 of the first word.
            if (words[0] & 0x10000000) words[1] |= 0x40000000;
            words[1] |= static_cast<uint32_t>(value >> 8) & 0xFFFF80;
        }
        words[0] |= static_cast<uint32_t>(value) & 0x7FFF;
        return 1;
    }
    int UsesJIalu(const std::string&) override { return -1; }
    int UsesKIalu(const std::string&) override { return -1; }
};

// Memory accesses addressed by a J or K register plus an index register or an
// immediate offset; the address register's file picks the unit.
class MemoryEncoder : public CTIGERBtocken {
public:
    MemoryEncoder(bool toMemory, bool immediate) : ToMemory(toMemory), Immediate(immediate) {}

    // The letter after '[' decides, so J3=[K2+1] needs the K unit although its data register is a
    // J one. A leading ELSE or DO does not disturb the search.
    static char AddressLetter(const std::string& text) {
        std::string flat = RemoveBlanks(text);
        size_t b = flat.find('[');
        size_t i = b == std::string::npos ? 0 : b + 1;
        return i < flat.size() ? flat[i] : '\0';
    }
    int UsesJIalu(const std::string& text) override { return AddressLetter(text) == 'J' ? 1 : 0; }
    int UsesKIalu(const std::string& text) override { return AddressLetter(text) == 'K' ? 1 : 0; }

    static int Decimal(const std::string& s) { return LeadingDecimal_tiger(s); }
    // Takes what stands between the first '+' and ']', less the '=' of "+=": [J1+4] and [J1+=4]
    // both give 4. An index register keeps its letter.
    std::string Offset(const std::string& text) const {
        std::string o = CutAfter(text, '+');
        o = RemoveBlanks(o.substr(0, o.find(']')));
        if (!o.empty() && o[0] == '=') o.erase(0, 1);
        return o;
    }
    // The line rules count a far offset as a two-word instruction, so that a
    // line never needs more than four words.
    int NeedsLongForm(const std::string& text) override {
        if (!Immediate) return 0;
        int offset = ParseImmediateValue_tiger(Offset(text));
        return offset > 127 || offset < -128 ? 1 : 0;
    }

    void Encode(std::string text, uint32_t* words, int* wordCount, CSource_Btocken_tiger*) override {
        int width = 1;
        std::string data;
        char letter;
        if (ToMemory) {
            if (text.empty()) RaiseCompileError(1);
            if (text[0] == 'L')
                width = 2;
            else if (text[0] == 'Q')
                width = 4;
            else if (text[0] != '[')
                RaiseCompileError(1);
            // With the size letter gone, '[' is at 0, the address letter at 1 and its digits from
            // 2, which the fixed positions below rely on.
            if (width > 1) text.erase(0, 1);
            size_t plusEq = text.find("+=");
            // In [J1+=4]=XR0 the first '=' belongs to "+=", so the data register is sought after
            // the last one.
            size_t eq = plusEq != std::string::npos && plusEq > 0 ? text.rfind('=') : text.find('=');
            data = eq == std::string::npos ? std::string() : RemoveBlanks(text.substr(eq + 1));
            std::string source = Immediate ? RemoveBlanks(text) : text;
            letter = source.size() > 1 ? source[1] : '\0';
        } else {
            text = RemoveBlanks(text);
            size_t b = text.find('[');
            if (b == std::string::npos || b < 1) RaiseCompileError(1);
            width = text[b - 1] == 'Q' ? 4 : text[b - 1] == 'L' ? 2 : 1;
            data = text.substr(0, text.find('='));
            letter = b + 1 < text.size() ? text[b + 1] : '\0';
        }
        int g, n;
        if (!ParseUregOperand_tiger(data, &g, &n)) RaiseCompileError(1);
        *wordCount = 1;
        uint32_t w = (ToMemory ? 0x04000000u : 0u) | (Immediate ? 0x2000u : 0u);
        bool k = letter == 'K';
        if (ToMemory && Immediate && !k && letter != 'J') RaiseCompileError(1);
        if (k) w |= 0x10000000;
        w |= static_cast<uint32_t>(g & 0x1F) << 21 | static_cast<uint32_t>(n) << 16;
        size_t plusEq = text.find("+=");
        if (plusEq != std::string::npos && plusEq > 0) w |= 0x8000;
        int count = GetRegisterWordCount_tiger(data);
        if (count < 1) RaiseCompileError(1);
        // An immediate store of a single register skips the comparison with the size letter:
        // L[J1+4]=XR0 passes, and is coded as one word of data because the size bits come from
        // count.
        bool singleAnyWidth = ToMemory && Immediate && count == 1;
        if (!singleAnyWidth && count != width) RaiseCompileError(1);
        if (count > 1) w |= 0x4000;
        std::string address;
        if (ToMemory) {
            address = RemoveBlanks(text.substr(0, text.find('+')));
            address = address.size() > 2 ? address.substr(2) : std::string();
        } else {
            address = CutAfter(text, '[');
            address = RemoveBlanks(address.substr(0, address.find('+')));
            address = address.empty() ? address : address.substr(1);
        }
        w |= static_cast<uint32_t>(Decimal(address) & 0x1F) << 8;
        std::string offset = Offset(text);
        if (!Immediate) {
            w |= static_cast<uint32_t>(Decimal(offset.empty() ? offset : offset.substr(1)) & 0x1F) << 1;
        } else {
            int value = ParseImmediateValue_tiger(offset);
            // These bounds must agree with NeedsLongForm, by which the line was sized. An offset
            // of 300 = 0x12C leaves 0x2C in word 0 and 1 in the extension; -129 leaves 0x7F and
            // 0xFFFFFF, as the shift keeps the sign.
            if (value > 127 || value < -128) {
                *wordCount = 2;
                words[1] =
                    0x32000000 | (k ? 0x40000000u : 0u) | (static_cast<uint32_t>(value >> 8) & 0xFFFFFF);
            }
            w |= static_cast<uint32_t>(value) & 0xFF;
        }
        if (count == 4) w |= 1;
        words[0] = w;
    }
    bool ToMemory;
    bool Immediate;
};

struct IaluArithmeticRow {
    const char* patterns[2];
    int code;
    int operands;
    // Slot 0 is text to skip, 1 ends the destination, 2 precedes the first source, 3 ends it, 4
    // precedes the second and 5 ends that. For a word operator, 3 and 4 are its first and last
    // letters, so AND NOT has A and T. An empty slot 3 means a single source.
    const char delimiters[7]; // '_' for none
};

// Leaf table of the J/K arithmetic family.
const IaluArithmeticRow kIaluArithmeticRows[] = {
    {{"J=J+J", "J=J+IMM"}, 0, 3, "_==++_"},
    {{"J=J-J", "J=J-IMM"}, 1, 3, "_==--_"},
    {{"J=(J+J)/IMM", "J=(J+IMM)/IMM"}, 10, 3, "_=(++)"},
    {{"J=(J-J)/IMM", "J=(J-IMM)/IMM"}, 11, 3, "_=(--)"},
    {{"COMP(J,J)", "COMP(J,IMM)"}, 12, 3, "__(,,)"},
    {{"J=MIN(J,J)", "J=MIN(J,IMM)"}, 14, 3, "_=(,,)"},
    {{"J=MAX(J,J)", "J=MAX(J,IMM)"}, 15, 3, "_=(,,)"},
    {{"J=J+J+JC", "J=J+IMM+JC"}, 16, 3, "_==+++"},
    {{"J=J-J+JC-IMM", "J=J-IMM+JC-IMM"}, 17, 3, "_==--+"},
    {{"J=JORJ", "J=JORIMM"}, 18, 3, "_==OR_"},
    {{"J=JANDJ", "J=JANDIMM"}, 19, 3, "_==AD_"},
    {{"J=JXORJ", "J=JXORIMM"}, 20, 3, "_==XR_"},
    {{"J=JANDNOTJ", "J=JANDNOTIMM"}, 21, 3, "_==AT_"},
    {{"J=NOTJ", nullptr}, 24, 2, "_=T___"},
    {{"J=ABSJ", nullptr}, 25, 2, "_=S___"},
    {{"J=ASHIFTRJ", nullptr}, 26, 2, "_=R___"},
    {{"J=LSHIFTRJ", nullptr}, 27, 2, "_=R___"},
    {{"J=ROTRJ", nullptr}, 28, 2, "_=R___"},
    {{"J=ROTLJ", nullptr}, 29, 2, "_=L___"},
};

class IaluArithmeticEncoder : public CTIGERBtocken {
public:
    explicit IaluArithmeticEncoder(const IaluArithmeticRow& row) {
        OperationCode = row.code;
        OperandCount = row.operands;
        SetDelimiters(*this, row.delimiters);
    }
    static int Decimal(const std::string& s) { return LeadingDecimal_tiger(s); }
    static std::string From(const std::string& s, char d) {
        size_t p = s.find(d);
        return p == std::string::npos ? std::string() : s.substr(p);
    }
    static std::string DropFirst(const std::string& s) { return s.empty() ? s : s.substr(1); }

    // With the slots "_=(++)", J1=(J2+J3)/2 is read as J1 up to '=', J2 from '(' to '+', and J3
    // from that '+' to ')', giving registers 1, 2, 3. Fields that the text does not supply keep
    // their former values, so Encode clears the registers first.
    void ParseOperands(const std::string& text) override {
        const char* d = Delimiters;
        HasImmediate = 0;
        std::string s = text;
        if (d[0]) s = CutAfter(s, d[0]);
        if (d[1]) {
            std::string t = RemoveBlanks(Before(s, d[1]));
            OperandTexts[0] = t;
            s = From(s, d[1]);
            OperandRegisters[0] = static_cast<uint8_t>(Decimal(DropFirst(t)));
        }
        s = CutAfter(s, d[2]);
        if (d[3]) {
            OperandRegisters[1] = static_cast<uint8_t>(Decimal(DropFirst(RemoveBlanks(Before(s, d[3])))));
            s = CutAfter(From(s, d[3]), d[4]);
            std::string t = RemoveBlanks(d[5] ? Before(s, d[5]) : s);
            if (!t.empty() && (t[0] == 'J' || t[0] == 'K')) {
                OperandRegisters[2] = static_cast<uint8_t>(Decimal(DropFirst(t)));
            } else {
                HasImmediate = 1;
                ImmediateValue = ParseImmediateValue_tiger(t);
            }
            return;
        }
        std::string t = DropFirst(RemoveBlanks(s));
        // The delimiter can occur twice in an operator. ROTR J2 is cut after its first R and loses
        // one more letter, leaving TRJ2; the second R then leads to J2 and so to 2. For ABS J2
        // nothing is found and t is already 2.
        size_t again = t.find(d[2]);
        if (again != std::string::npos && again >= 1) t = DropFirst(RemoveBlanks(t.substr(again + 1)));
        OperandRegisters[1] = static_cast<uint8_t>(Decimal(t));
    }
    void Encode(std::string text, uint32_t* words, int* wordCount, CSource_Btocken_tiger*) override {
        *wordCount = 1;
        uint32_t w = 0x0C000000;
        // The object still holds the registers of the last text it parsed. COMP sets no
        // destination and an immediate form no third register, so stale numbers would end up in
        // those bits.
        for (auto& r : OperandRegisters)
            r = 0;
        // ELSE is tried before DO, so both are removed from a text such as ELSE, DO, J1=J2+J3.
        for (const char* prefix : {"ELSE", "DO"})
            if (StartsWith(text, prefix)) {
                text = TrimLeadingBlanks(CutAfter(text, ','));
                w |= 0x40000000;
            }
        ParseOperands(text);
        std::string flat = RemoveBlanks(text);
        bool k;
        // COMP has no destination, so its first operand names the unit; otherwise the
        // destination's letter does.
        if (OperationCode == 12)
            k = StartsWith(flat, "COMP(K");
        else if (StartsWith(flat, "K"))
            k = true;
        else if (StartsWith(flat, "J"))
            k = false;
        else
            RaiseCompileError(1);
        if (k) w |= 0x10000000;
        // J1=J2+J3 has code 0 and gives 0x0C000000 | 1 << 16 | 2 << 8 | 3 << 1 = 0x0C010206. A
        // single source goes to the field at bit 1 instead of bit 8.
        w |= static_cast<uint32_t>(OperandRegisters[0]) << 16;
        if (OperandCount == 3)
            w |= static_cast<uint32_t>(OperandRegisters[1]) << 8 | static_cast<uint32_t>(OperandRegisters[2])
                                                                       << 1;
        else
            w |= static_cast<uint32_t>(OperandRegisters[1]) << 1;
        w |= static_cast<uint32_t>(OperationCode) << 21;
        if (HasImmediate) {
            w |= 0x2000;
            // J1=J2+300 becomes 0x0C01222C with the extension 0x32000001: 0x2C stays in word 0 and
            // 300 >> 8 = 1 moves out.
            if (ImmediateValue > 127 || ImmediateValue < -128) {
                *wordCount = 2;
                words[1] = 0x32000000 | (k ? 0x40000000u : 0u) |
                           (static_cast<uint32_t>(ImmediateValue >> 8) & 0xFFFFFF);
            }
            w |= static_cast<uint32_t>(ImmediateValue) & 0xFF;
        }
        words[0] = w;
    }
    // The text may still carry ELSE or DO here, which can spoil the destination number; only the
    // immediate is used, and Encode parses afresh.
    int NeedsLongForm(const std::string& text) override {
        ParseOperands(text);
        return HasImmediate && (ImmediateValue > 127 || ImmediateValue < -128) ? 1 : 0;
    }
    // The whole text is searched, unlike for memory accesses, so one that holds both letters
    // counts against both units.
    int UsesJIalu(const std::string& text) override { return Holds(text, "J") ? 1 : 0; }
    int UsesKIalu(const std::string& text) override { return Holds(text, "K") ? 1 : 0; }

    int HasImmediate = 0;
    // Valid only while HasImmediate is 1; otherwise it may be left from an earlier text.
    int ImmediateValue = 0;
};

} // namespace

// Built once, on the first call. The patterns are spelled with J alone; whether J or K is meant is
// read from the text by the encoders.
const std::vector<EncoderRow_tiger>& IaluEncoderRows_tiger() {
    static const std::vector<EncoderRow_tiger> rows = [] {
        std::vector<EncoderRow_tiger> rows = {
            {"UREG=UREG", [] { return std::make_unique<MoveEncoder>(); }},
            {"UREG=IMM", [] { return std::make_unique<LoadImmediateEncoder>(); }},
            {"[J+J]=UREG", [] { return std::make_unique<MemoryEncoder>(true, false); }},
            {"[J+=J]=UREG", [] { return std::make_unique<MemoryEncoder>(true, false); }},
            {"[J+IMM]=UREG", [] { return std::make_unique<MemoryEncoder>(true, true); }},
            {"[J+=IMM]=UREG", [] { return std::make_unique<MemoryEncoder>(true, true); }},
            {"UREG=[J+J]", [] { return std::make_unique<MemoryEncoder>(false, false); }},
            {"UREG=[J+=J]", [] { return std::make_unique<MemoryEncoder>(false, false); }},
            {"UREG=[J+IMM]", [] { return std::make_unique<MemoryEncoder>(false, true); }},
            {"UREG=[J+=IMM]", [] { return std::make_unique<MemoryEncoder>(false, true); }},
        };
        // The makers hold a reference to the row, so the table must outlive them; a local copy of
        // a row would dangle. Single-source operations have a null second pattern and add one
        // entry.
        for (const IaluArithmeticRow& row : kIaluArithmeticRows)
            for (const char* pattern : row.patterns)
                if (pattern)
                    rows.push_back(
                        {pattern, [&row] { return std::make_unique<IaluArithmeticEncoder>(row); }});
        return rows;
    }();
    return rows;
}
