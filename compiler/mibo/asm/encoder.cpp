/*
 * Turns a line of Mibo assembly into one or two code words. A table row gives each encoder its
 * opcode, constant rule and family; MakeEncoder_mibo picks the class by family, and the
 * constructor adds the mnemonic's stack properties. Encode reads the operand first and the options
 * after it, because the default stack mode depends on whether an immediate was found, and ORs each
 * field into the words. A label operand leaves its field zero and sets the count to -1, and
 * PatchImmediate fills the field in later. An encoder keeps what it read in its own fields, so an
 * answer such as IsRelativeJump belongs to the line encoded last.
 */
#include "mibo/asm/encoder.h"

#include "compile_error.h"
#include "mibo/asm/asm_state.h"
#include "mibo/asm/line.h"
#include "mibo/emit/mnemonics.h"
#include "mibo/expr/symbols.h"
#include "number_literals.h"
#include "text_utils.h"

namespace {

using C = ConstantRule_mibo;
using F = EncoderFamily_mibo;

// clang-format off
const std::vector<EncoderRow_mibo> kRows = {
    {"CMIBOBtocken_LDC",       {"LDC"},           0xA0800000, C::Needed,   F::Ldc,     false, false, "LDC"},
    {"CMIBOBtocken_LDI",       {"LDI"},           0x7F800000, C::Accepted, F::Plain,   true,  false, "LDI"},
    {"CMIBOBtocken_STI",       {"STI"},           0x81000000, C::Accepted, F::Plain,   false, false, "STI"},
    {"CMIBOBtocken_ADD",       {"ADC", "ADD"},    0x01800000, C::Accepted, F::Plain,   false, false, "ADD"},
    {"CMIBOBtocken_JMP",       {"JMP"},           0x40000000, C::Accepted, F::Jump,    false, false, "JMP"},
    {"CMIBOBtocken_NOP",       {"NOP"},           0x00000000, C::No,       F::Plain,   false, false, "NOP"},
    {"CMIBOBtocken_JE",        {"JE"},            0x44000000, C::Needed,   F::Jump,    false, true,  "JE"},
    {"CMIBOBtocken_JG",        {"JG"},            0x45000000, C::Needed,   F::Jump,    false, true,  "JG"},
    {"CMIBOBtocken_JGE",       {"JGE"},           0x46000000, C::Needed,   F::Jump,    false, true,  "JGE"},
    {"CMIBOBtocken_JNE",       {"JNE"},           0x47000000, C::Needed,   F::Jump,    false, true,  "JNE"},
    {"CMIBOBtocken_JL",        {"JL"},            0x48000000, C::Needed,   F::Jump,    false, true,  "JL"},
    {"CMIBOBtocken_JLE",       {"JLE"},           0x49000000, C::Needed,   F::Jump,    false, true,  "JLE"},
    {"CMIBOBtocken_SUB",       {"SUB"},           0x03800000, C::Accepted, F::Plain,   false, false, "SUB"},
    {"CMIBOBtocken_PROD",      {"PROD"},          0x73800000, C::No,       F::Plain,   true,  false, "PROD"},
    {"CMIBOBtocken_HPROD",     {"HPROD"},         0x75800000, C::No,       F::Plain,   true,  false, "HPROD"},
    {"CMIBOBtocken_DIV",       {"DIV"},           0x74800000, C::Accepted, F::Plain,   true,  false, "DIV"},
    {"CMIBOBtocken_AND",       {"AND"},           0x07800000, C::Accepted, F::Plain,   false, false, "AND"},
    {"CMIBOBtocken_OR",        {"OR"},            0x08800000, C::Accepted, F::Plain,   false, false, "OR"},
    {"CMIBOBtocken_XOR",       {"XOR"},           0x09800000, C::Accepted, F::Plain,   false, false, "XOR"},
    {"CMIBOBtocken_SHL",       {"SHL"},           0x7A800000, C::Accepted, F::Shift,   true,  false, "SHL"},
    {"CMIBOBtocken_SHR",       {"SHR"},           0x7B800000, C::Accepted, F::Shift,   true,  false, "SHR"},
    {"CMIBOBtocken_ASHR",      {"ASHR"},          0x7C800000, C::Accepted, F::Shift,   true,  false, "ASHR"},
    {"CMIBOBtocken_MIN",       {"MIN"},           0x0D800000, C::Accepted, F::Plain,   false, false, "MIN"},
    {"CMIBOBtocken_FSHL",      {"FSHL"},          0x0A800000, C::Accepted, F::Plain,   false, false, "FSHL"},
    {"CMIBOBtocken_FSHR",      {"FSHR"},          0x0B800000, C::Accepted, F::Plain,   false, false, "FSHR"},
    {"CMIBOBtocken_FASHR",     {"FASHR"},         0x0C800000, C::Accepted, F::Plain,   false, false, "FASHR"},
    {"CMIBOBtocken_MAX",       {"MAX"},           0x0E800000, C::Accepted, F::Plain,   false, false, "MAX"},
    {"CMIBOBtocken_ANDNOT",    {"ANDNOT"},        0x0F800000, C::No,       F::Plain,   false, false, "ANDNOT"},
    {"CMIBOBtocken_PACK",      {"PACK"},          0x12800000, C::No,       F::Plain,   false, false, "PACK"},
    {"CMIBOBtocken_NOT",       {"NOT"},           0x06800000, C::No,       F::Plain,   false, false, "NOT"},
    {"CMIBOBtocken_ABS",       {"ABS"},           0x10800000, C::No,       F::Plain,   false, false, "ABS"},
    {"CMIBOBtocken_NEG",       {"NEG"},           0x11800000, C::No,       F::Plain,   false, false, "NEG"},
    {"CMIBOBtocken_UPACK",     {"UPACK"},         0x13800000, C::No,       F::Plain,   false, false, "UPACK"},
    {"CMIBOBtocken_WAIT",      {"WAIT"},          0x61000000, C::Accepted, F::Plain,   true,  false, "WAIT"},
    {"CMIBOBtocken_WAITT",     {"WAITT"},         0x62000000, C::No,       F::Plain,   true,  false, "WAITT"},
    {"CMIBOBtocken_ALTWAIT1",  {"ALTWAIT"},       0x64000000, C::Accepted, F::AltWait, false, false, "ALTWAIT"},
    {"CMIBOBtocken_STI1",      {"STI1"},          0x84000000, C::No,       F::Plain,   false, false, "STI1"},
    {"CMIBOBtocken_STI2",      {"STI2"},          0x85000000, C::No,       F::Plain,   false, false, "STI2"},
    {"CMIBOBtocken_STI3",      {"STI3"},          0x86000000, C::No,       F::Plain,   false, false, "STI3"},
    {"CMIBOBtocken_STI4",      {"STI4"},          0x87000000, C::No,       F::Plain,   false, false, "STI4"},
    {"CMIBOBtocken_LDI1",      {"LDI1"},          0x84800000, C::No,       F::Plain,   false, false, "LDI1"},
    {"CMIBOBtocken_LDI2",      {"LDI2"},          0x85800000, C::No,       F::Plain,   false, false, "LDI2"},
    {"CMIBOBtocken_LDI3",      {"LDI3"},          0x86800000, C::No,       F::Plain,   false, false, "LDI3"},
    {"CMIBOBtocken_LDI4",      {"LDI4"},          0x87800000, C::No,       F::Plain,   false, false, "LDI4"},
    {"CMIBOBtocken_STI1_PLUS", {"STI1+"},         0x88000000, C::No,       F::Plain,   false, false, "STI1+"},
    {"CMIBOBtocken_STI2_PLUS", {"STI2+"},         0x89000000, C::No,       F::Plain,   false, false, "STI2+"},
    {"CMIBOBtocken_STI3_PLUS", {"STI3+"},         0x8A000000, C::No,       F::Plain,   false, false, "STI3+"},
    {"CMIBOBtocken_STI4_PLUS", {"STI4+"},         0x8B000000, C::No,       F::Plain,   false, false, "STI4+"},
    {"CMIBOBtocken_LDI1_PLUS", {"LDI1+"},         0x88800000, C::No,       F::Plain,   false, false, "LDI1+"},
    {"CMIBOBtocken_LDI2_PLUS", {"LDI2+"},         0x89800000, C::No,       F::Plain,   false, false, "LDI2+"},
    {"CMIBOBtocken_LDI3_PLUS", {"LDI3+"},         0x8A800000, C::No,       F::Plain,   false, false, "LDI3+"},
    {"CMIBOBtocken_LDI4_PLUS", {"LDI4+"},         0x8B800000, C::No,       F::Plain,   false, false, "LDI4+"},
    {"CMIBOBtocken_LDTIMER",   {"LDTIMER"},       0xA1800000, C::No,       F::Plain,   false, false, "LDTIMER"},
    {"CMIBOBtocken_LDINDEX1",  {"LDINDEX1"},      0xAC800000, C::No,       F::Plain,   false, false, "LDINDEX1"},
    {"CMIBOBtocken_LDINDEX2",  {"LDINDEX2"},      0xAD800000, C::No,       F::Plain,   false, false, "LDINDEX2"},
    {"CMIBOBtocken_LDINDEX3",  {"LDINDEX3"},      0xAE800000, C::No,       F::Plain,   false, false, "LDINDEX3"},
    {"CMIBOBtocken_LDINDEX4",  {"LDINDEX4"},      0xAF800000, C::No,       F::Plain,   false, false, "LDINDEX4"},
    {"CMIBOBtocken_STINDEX1",  {"STINDEX1"},      0xAC000000, C::Accepted, F::Plain,   false, false, "STINDEX1"},
    {"CMIBOBtocken_STINDEX2",  {"STINDEX2"},      0xAD000000, C::Accepted, F::Plain,   false, false, "STINDEX2"},
    {"CMIBOBtocken_STINDEX3",  {"STINDEX3"},      0xAE000000, C::Accepted, F::Plain,   false, false, "STINDEX3"},
    {"CMIBOBtocken_STINDEX4",  {"STINDEX4"},      0xAF000000, C::Accepted, F::Plain,   false, false, "STINDEX4"},
    {"CMIBOBtocken_CALL",      {"CALL"},          0x41000000, C::Accepted, F::Jump,    false, false, "CALL"},
    {"CMIBOBtocken_RET",       {"RET"},           0x42000000, C::No,       F::Jump,    false, false, "RET"},
    {"CMIBOBtocken_LOOP",      {"LOOP"},          0xC0000000, C::Needed,   F::Jump,    false, false, "LOOP"},
    {"CMIBOBtocken_JIN",       {"JIN"},           0x4A000000, C::Needed,   F::Jump,    false, true,  "JIN"},
    {"CMIBOBtocken_JNIN",      {"JNIN"},          0x4B000000, C::Needed,   F::Jump,    false, true,  "JNIN"},
    {"CMIBOBtocken_IN",        {"IN"},            0x71800000, C::Accepted, F::Plain,   false, false, "IN"},
    {"CMIBOBtocken_OUT",       {"OUT"},           0x71000000, C::Accepted, F::Plain,   false, false, "OUT"},
    {"CMIBOBtocken_LDRET",     {"LDRET"},         0xA2800000, C::No,       F::Plain,   false, false, "LDRET"},
    {"CMIBOBtocken_STRET",     {"STRET"},         0xA2000000, C::Accepted, F::Plain,   false, false, "STRET"},
    {"CMIBOBtocken_LDINDEXE1", {"LDINDEXE1"},     0x68800000, C::No,       F::Plain,   false, false, "LDINDEXE1"},
    {"CMIBOBtocken_LDINDEXE2", {"LDINDEXE2"},     0x69800000, C::No,       F::Plain,   false, false, "LDINDEXE2"},
    {"CMIBOBtocken_STINDEXE1", {"STINDEXE1"},     0x68000000, C::Accepted, F::Plain,   false, false, "STINDEXE1"},
    {"CMIBOBtocken_STINDEXE2", {"STINDEXE2"},     0x69000000, C::Accepted, F::Plain,   false, false, "STINDEXE2"},
    {"CMIBOBtocken_LDREG",     {"LDREG"},         0xA3800000, C::Needed,   F::Plain,   false, false, "LDREG"},
    {"CMIBOBtocken_STREG",     {"STREG"},         0xA3000000, C::Needed,   F::Plain,   false, false, "STREG"},
    {"CMIBOBtocken_STIE1_PLUS",{"STIE1+"},        0x6C000000, C::No,       F::Plain,   false, false, "STIE1+"},
    {"CMIBOBtocken_STIE3_PLUS",{"STIE1+E", "STIE3+"}, 0x6E000000, C::No,   F::Plain,   false, false, "STIE3+"},
    {"CMIBOBtocken_LDIE2_PLUS",{"LDIE2+"},        0x6D800000, C::No,       F::Plain,   true,  false, "LDIE2+"},
    {"CMIBOBtocken_ZCNT",      {"ZCNT"},          0x14800000, C::No,       F::Plain,   false, false, "ZCNT"},
    {"CMIBOBtocken_ADDS",      {"ADDS"},          0x15800000, C::Accepted, F::Plain,   false, false, "ADDS"},
    // Classes no assembly line reaches: they take the properties of a sibling.
    {"CMIBOBtocken_LDINDEXE3", {},                0xBE800000, C::No,       F::Plain,   false, false, "LDINDEXE1"},
    {"CMIBOBtocken_LDINDEXE4", {},                0xBF800000, C::No,       F::Plain,   false, false, "LDINDEXE1"},
    {"CMIBOBtocken_STINDEXE3", {},                0xBE000000, C::Accepted, F::Plain,   false, false, "STINDEXE1"},
    {"CMIBOBtocken_STINDEXE4", {},                0xBF000000, C::Accepted, F::Plain,   false, false, "STINDEXE1"},
    {"CMIBOBtocken_STIE2_PLUS",{},                0x99000000, C::No,       F::Plain,   false, false, "STIE1+"},
    {"CMIBOBtocken_STIE4_PLUS",{},                0x9B000000, C::No,       F::Plain,   false, false, "STIE1+"},
    {"CMIBOBtocken_LDIE1_PLUS",{},                0x98800000, C::No,       F::Plain,   true,  false, "LDIE2+"},
    {"CMIBOBtocken_LDIE3_PLUS",{},                0x9A800000, C::No,       F::Plain,   true,  false, "LDIE2+"},
    {"CMIBOBtocken_LDIE4_PLUS",{},                0x9B800000, C::No,       F::Plain,   true,  false, "LDIE2+"},
};
// clang-format on

// A mode the properties leave open ("none") encodes as mode 0.
uint32_t ModeField(int mode) {
    if (mode == kNoMode_mibo) return 0;
    // The mode lands in the bits from 16 up, clear of the 16-bit constant field. kModeDown2 has no
    // field value of its own here and is written as kModeUp2.
    return static_cast<uint32_t>(mode == kModeDown2 ? kModeUp2 : mode) << 16;
}

// True for a label whose address is still empty as well: the assembler enters the labels before it
// encodes the first line, so a forward target is found too. The map's transparent hash lets the
// view be looked up without building a string.
bool IsLabelKey(std::string_view text) {
    const auto& labels = g_AsmState_mibo.LabelAddressMap;
    return labels.find(text) != labels.end();
}

// The options of a line in order: the texts between "(" and the next ")".
template <class Visit> void ForEachOption(std::string_view text, Visit visit) {
    // The visitor ends the walk by returning true. For "JMP(CRIT)(ABS)" it sees "CRIT" and then
    // "ABS". The text is passed exactly as written, so "( ABS )" arrives with its blanks and does
    // not equal "ABS".
    size_t p = text.find('(');
    while (p != std::string_view::npos) {
        size_t close = text.find(')', p + 1);
        if (close == std::string_view::npos) return; // an option without ")" names nothing
        if (visit(text.substr(p + 1, close - p - 1))) return;
        p = text.find('(', close + 1);
    }
}

// Only the first occurrence counts, and not when it opens the text: an option has to follow a
// mnemonic.
bool HoldsAfterStart(std::string_view text, std::string_view part) {
    size_t p = text.find(part);
    return p != std::string_view::npos && p > 0;
}

// OperandText_mibo as a view of line.
std::string_view OperandView(std::string_view line) {
    // Cutting at "(" first keeps the options out of the operand: "ADD 5(CRIT)" gives "5". In "ADD
    // (CRIT)" the trim removes the blank after the mnemonic, so the operand is empty. The result
    // points into line and must not outlive it.
    const std::string_view head = TrimBlanksView(line.substr(0, line.find('(')));
    const size_t blank = head.find(' ');
    if (blank == std::string_view::npos) return {};
    return TrimLeadingBlanksView(head.substr(blank));
}

// The immediate field holds a signed 16-bit number: 32767 and -32768 still fit, 32768 and -32769
// need a second word.
bool IsLongValue(int32_t value) {
    return value > 32767 || value < -32768;
}

// The encoder of the shift family, whose constant has to lie within minConstant and maxConstant.
class CMIBOBtockenTestConst : public CMIBOBtocken {
public:
    using CMIBOBtocken::CMIBOBtocken;
    int ParseOperands(const std::string& text, int* wordCount, int* high) override {
        // The range check sits between the value and the long-form test.
        int found = CMIBOBtocken::ParseOperands(text, wordCount, high);
        // Both bounds are allowed, so 31 passes while 32 and -1 raise error 6. A "(HIGH)" constant
        // is not compared, as it is only the upper half of a value.
        if (found && !*high && (immediateValue < minConstant || immediateValue > maxConstant))
            RaiseCompileError(6);
        return found;
    }
    int32_t minConstant = 0;
    int32_t maxConstant = 31;
};

// Loads a number or the address of a label. A number takes the general path; a label is encoded
// with an empty field that is patched afterwards.
class CMIBOBtocken_LDC : public CMIBOBtocken {
public:
    using CMIBOBtocken::CMIBOBtocken;
    int ParseOperands(const std::string& text, int* wordCount, int* high) override {
        const std::string_view operand = OperandView(text);
        // A number keeps the general rules, including the two-word form for a value outside 16
        // bits.
        if (IsNumericConstant(operand)) return CMIBOBtocken::ParseOperands(text, wordCount, high);
        *wordCount = 1;
        *high = 0;
        hasImmediate = 0;
        // Both tests must hold: the "MA" prefix and an entry in the label map. A missing operand
        // fails here as well, with error 115.
        if (!StartsWith(operand, "MA") || !IsLabelKey(operand)) RaiseCompileError(115);
        *high = HasHighSuffix(text);
        // A label's field is patched as one 16-bit value, so there is no upper half that "(HIGH)"
        // could select.
        if (*high) RaiseCompileError(115);
        hasImmediate = 1;
        // Encode ORs this value into the field and the patch ORs the address over it, so it has to
        // be zero. A value left from an earlier line would mix its bits into the address.
        immediateValue = 0;
        *wordCount = -1;
        return 1;
    }
    int PatchImmediate(int value, uint32_t* word, int form) override;
    // Tells whether the operand still needs an address: 0 for a number, 1 for a known label.
    // Anything else is error 1, not a quiet 0.
    int IsLabelTarget(const std::string& text) override {
        std::string label = TargetLabelText(text);
        if (IsNumericConstant(label)) return 0;
        if (IsLabelKey(label)) return 1;
        RaiseCompileError(1);
    }
};

// Shared by the load and the jumps. Returns 1 for a patched word, where the base class returns 0
// for having nothing to patch.
int PatchShortImmediate(int value, uint32_t* word, int form) {
    // The value must fit the signed field, and it is ORed in, so the field must still be zero. A
    // displacement of -2 sets the low half to 0xFFFE and leaves the opcode and mode bits alone.
    if (form != 1 || value < -32768 || value > 32767) RaiseCompileError(1);
    *word |= static_cast<uint32_t>(value) & 0xFFFF;
    return 1;
}

int CMIBOBtocken_LDC::PatchImmediate(int value, uint32_t* word, int form) {
    return PatchShortImmediate(value, word, form);
}

// The encoder of the jump family. It replaces Encode as a whole, so it writes one word per line
// and ignores the previous line.
class CMIBOBtockenSprung : public CMIBOBtocken {
public:
    // The opcode compared here is that of the RET row, the one jump that is absolute unless an
    // option says otherwise.
    explicit CMIBOBtockenSprung(const EncoderRow_mibo& row)
        : CMIBOBtocken(row), defaultRelativeBit(row.opcodeWord == 0x42000000 ? 0 : kRelativeBit_mibo),
          absoluteForbidden(row.absoluteForbidden ? 1 : 0) {}

    void Encode(const std::string& text, uint32_t* words, int* count, CSource_Btocken_mibo*) override {
        // No long form and no range check: the field takes the low 16 bits.
        *count = 1;
        // These are cleared first because the encoder serves many lines, and ParseStackModeSuffix
        // reads both.
        hasImmediate = 0;
        isHigh = 0;
        const std::string_view operand = OperandView(text);
        if (!operand.empty()) {
            // A target by name: the immediate bit is set at once, the field stays zero, and the
            // count of -1 marks the word as open. The name itself is looked up in IsLabelTarget,
            // not here.
            if (operand.starts_with("MA") || operand.starts_with("@CALL")) {
                hasImmediate = 1;
                *count = -1;
                words[0] |= kImmediateBit_mibo;
            } else if (IsNumericConstant(operand)) {
                hasImmediate = 1;
                immediateValue = ParseSignedConstant_mibo(operand);
                words[0] |= kImmediateBit_mibo | (static_cast<uint32_t>(immediateValue) & 0xFFFF);
            }
        }
        // Must follow the operand, since hasImmediate chooses between the two default modes.
        ParseStackModeSuffix(text);
        words[0] |= stackMode;
        // Sets relativeBit for this line, so it has to run before the bit is ORed in.
        ParseJumpOption(text);
        words[0] |= relativeBit;
        if (HoldsAfterStart(text, "(CRIT)")) words[0] |= kCritBit_mibo;
        words[0] |= opcodeWord;
    }
    int PatchImmediate(int value, uint32_t* word, int form) override {
        return PatchShortImmediate(value, word, form);
    }
    int IsLabelTarget(const std::string& text) override {
        std::string label = TargetLabelText(text);
        if (IsNumericConstant(label)) return 0;
        // "@CALL" targets pass on their prefix alone, without an entry in the label map.
        if (IsLabelKey(label) || StartsWith(label, "@CALL")) return 1;
        RaiseCompileError(1);
    }
    // Reflects the last ParseJumpOption; before the first encoded line it is 0.
    int IsRelativeJump() const override { return relativeBit != 0 ? 1 : 0; }
    virtual void ParseJumpOption(const std::string& text) {
        // Starting from the default drops an "(ABS)" or "(REL)" left by the line before.
        relativeBit = defaultRelativeBit;
        // The first of ABS and REL decides and ends the walk; other options are passed over.
        ForEachOption(text, [this](std::string_view option) {
            if (option == "ABS") {
                // Set for the conditional jumps of the table, JE to JLE and JIN and JNIN: "(ABS)"
                // on one of them is error 1.
                if (absoluteForbidden) RaiseCompileError(1);
                relativeBit = 0;
                return true;
            }
            if (option == "REL") {
                relativeBit = kRelativeBit_mibo;
                return true;
            }
            return false;
        });
    }

    uint32_t relativeBit = 0;
    uint32_t defaultRelativeBit;
    int absoluteForbidden;
};

// Its word never carries the relative bit, yet its fix-up is a displacement.
class CMIBOBtocken_ALTWAIT1 : public CMIBOBtockenSprung {
public:
    using CMIBOBtockenSprung::CMIBOBtockenSprung;
    // The options are not read at all, so "(ABS)" and "(REL)" have no effect on this word.
    void ParseJumpOption(const std::string&) override { relativeBit = 0; }
    int IsRelativeJump() const override { return 1; }
};

} // namespace

const std::vector<EncoderRow_mibo>& EncoderRows_mibo() {
    return kRows;
}

// Keeps a pointer to the row, so the row must outlive the encoder; those of kRows last as long as
// the program.
CMIBOBtocken::CMIBOBtocken(const EncoderRow_mibo& row)
    : opcodeWord(row.opcodeWord), acceptsConstant(row.constant != C::No ? 1 : 0),
      needsConstant(row.constant == C::Needed ? 1 : 0), nopBeforeLdie(row.nopBeforeLdie ? 1 : 0),
      m_Row(&row) {
    // Looked up by propertiesOf, not by the class name or mnemonic list, which is how a row
    // without mnemonics borrows a sibling's properties.
    const MnemonicProperties_mibo& p = MnemonicProperties(row.propertiesOf);
    defaultModePlain = ModeField(p.defaultMode);
    defaultModeImmediate = ModeField(p.defaultModeWithOperand);
    pushesResult = p.producesValue ? 1 : 0;
    secondResult = p.producesSecond ? 1 : 0;
    computedResult = p.computed ? 1 : 0;
    operandCount = p.stackInputs;
}

// Searches by class name, not by mnemonic, and hands the caller a new encoder to own. An unknown
// name gives null.
std::unique_ptr<CMIBOBtocken> MakeEncoder_mibo(const std::string& className) {
    for (const EncoderRow_mibo& row : kRows) {
        if (className != row.className) continue;
        // Each case returns. A family added without a case would let the search run on and end in
        // null.
        switch (row.family) {
        case F::Plain:
            return std::make_unique<CMIBOBtocken>(row);
        case F::Shift:
            return std::make_unique<CMIBOBtockenTestConst>(row);
        case F::Ldc:
            return std::make_unique<CMIBOBtocken_LDC>(row);
        case F::Jump:
            return std::make_unique<CMIBOBtockenSprung>(row);
        case F::AltWait:
            return std::make_unique<CMIBOBtocken_ALTWAIT1>(row);
        }
    }
    return nullptr;
}

std::string OperandText_mibo(const std::string& line) {
    return std::string(OperandView(line));
}

// Blanks are removed first, so "- 5" reads as -5.
int32_t ParseSignedConstant_mibo(std::string_view text) {
    std::string t;
    RemoveBlanksInto(text, t);
    // Leading minus signs and zeros do not count towards the length: "-00012345678" has eight
    // digits and passes, one digit more raises error 6. A text of only those characters, such as
    // "0", skips the check.
    const size_t first = t.find_first_not_of("-0");
    if (first != std::string::npos) {
        static constexpr CharSet kHexDigits("0123456789abcdefABCDEF");
        // The run ends at the first character that is no hexadecimal digit, so a suffix after the
        // digits is not counted.
        const size_t last = kHexDigits.FindNotIn(t, first);
        if ((last == std::string::npos ? t.size() : last) - first > 8) RaiseCompileError(6);
    }
    return ParseSignedConstant(t, kIntegerType_mibo);
}

// Returns -1 for an option that is no stack mode, which lets callers tell "(CRIT)" from a mode
// whose field is 0.
int StackModeField_mibo(std::string_view option) {
    int code = StackModeCode_mibo(option);
    return code < 0 ? -1 : static_cast<int>(ModeField(code));
}

int CMIBOBtocken::HasHighSuffix(const std::string& text) const {
    // A text without a "(" holds no "(HIGH)", with its blanks or without.
    if (text.find('(') == std::string::npos) return 0;
    // A buffer kept per thread, so that its memory is reused from line to line; its content is
    // valid only within this call.
    static thread_local std::string bare;
    RemoveBlanksInto(text, bare);
    return HoldsAfterStart(bare, "(HIGH)") ? 1 : 0;
}

// Answers from the value alone. Whether the second word is really written is decided in Encode,
// where a preceding "(HIGH)" line makes it unnecessary.
int CMIBOBtocken::NeedsLongForm(const std::string& text) const {
    const std::string_view operand = OperandView(text);
    if (operand.empty() || !IsNumericConstant(operand)) return 0;
    return IsLongValue(ParseSignedConstant_mibo(operand)) ? 1 : 0;
}

std::string CMIBOBtocken::TargetLabelText(const std::string& text) const {
    return OperandText_mibo(text);
}

// The base encoder takes numbers only, so no line of it waits for an address.
int CMIBOBtocken::IsLabelTarget(const std::string&) {
    return 0;
}

int CMIBOBtocken::PatchImmediate(int, uint32_t*, int) {
    return 0;
}

void CMIBOBtocken::ParseStackModeSuffix(const std::string& text) {
    // A "(HIGH)" constant counts as no operand here: that word carries half a value but not the
    // immediate bit.
    stackMode = hasImmediate && !isHigh ? defaultModeImmediate : defaultModePlain;
    ForEachOption(text, [this](std::string_view option) {
        // The first option that names a stack mode replaces the default; the rest are skipped.
        int field = StackModeField_mibo(option);
        if (field < 0) return false;
        stackMode = static_cast<uint32_t>(field);
        return true;
    });
}

// Returns 1 when the line has a constant, with its value in immediateValue. wordCount becomes 1 or
// 2 here, and an override may set -1 for a label; high tells whether the constant is an upper
// half.
int CMIBOBtocken::ParseOperands(const std::string& text, int* wordCount, int* high) {
    *wordCount = 1;
    *high = 0;
    hasImmediate = 0;
    const std::string_view operand = OperandView(text);
    // An operand that is not a number is treated like a missing one: error 115 where the row needs
    // a constant, otherwise a line without an immediate.
    if (operand.empty() || !IsNumericConstant(operand)) {
        if (needsConstant) RaiseCompileError(115);
        return 0;
    }
    *high = HasHighSuffix(text);
    // "(HIGH)" is allowed even where the row takes no constant, since the word then only carries
    // the upper half for the next line. Rows that need a constant of their own refuse it with
    // error 115.
    if (!*high && !acceptsConstant) RaiseCompileError(114);
    if (*high && needsConstant) RaiseCompileError(115);
    hasImmediate = 1;
    immediateValue = ParseSignedConstant_mibo(operand);
    // An upper half is never split again, so "(HIGH)" keeps the line at one word.
    if (!*high && NeedsLongForm(text)) *wordCount = 2;
    return 1;
}

// Sets count to 1 or 2 words, or to -1 for one word whose field is still open. The fields are ORed
// in, so bits already in words stay set.
void CMIBOBtocken::Encode(const std::string& text, uint32_t* words, int* count,
                          CSource_Btocken_mibo* previous) {
    *count = 1;
    hasImmediate = 0;
    isHigh = 0;
    // Index of the word that receives the opcode, modes and options. It moves to 1 when a word
    // with the upper half goes in front.
    int k = 0;
    int n = 1;
    // True when the line before supplied the upper half with "(HIGH)"; this line then supplies the
    // lower one.
    const bool afterHigh = previous && previous->hadHighConstant;
    if (ParseOperands(text, &n, &isHigh)) {
        const uint32_t value = static_cast<uint32_t>(immediateValue);
        // After a "(HIGH)" line even a long value stays in one word, and just its low 16 bits are
        // written.
        if (n == 2 && !afterHigh) {
            uint32_t high = value >> 16;
            // The upper half is inverted when bit 15 of the lower half is set. 0x00012345 gives
            // 0x0001 in front and 0x2345 behind; 0x00018000 gives 0xFFFE in front and 0x8000
            // behind.
            words[0] |= (value & 0x8000) ? ~high & 0xFFFF : high;
            k = 1;
            *count = 2;
        }
        if (n < 0) *count = -1;
        // An upper half is written without the immediate bit. For a lower half with bit 15 set,
        // the XOR below inverts the earlier word's field, 0x0001 becoming 0xFFFE as in the
        // two-word form, and leaves its opcode and modes untouched.
        if (!isHigh) {
            words[k] |= kImmediateBit_mibo;
            // The previous line's high half was written for a positive low half.
            if (afterHigh && (value & 0x8000) && previous->codeWords)
                (*previous->codeWords)[static_cast<size_t>(previous->wordPosition)] ^= 0xFFFF;
        }
        words[k] |= value & 0xFFFF;
    }
    // Comes after ParseOperands because hasImmediate and isHigh select the default mode.
    ParseStackModeSuffix(text);
    words[k] |= stackMode;
    // Options and opcode go to the last word only; in the two-word form the first holds nothing
    // but the upper half.
    if (HoldsAfterStart(text, "(CRIT)")) words[k] |= kCritBit_mibo;
    words[k] |= opcodeWord;
}
