/*
 * Encodes program flow: conditions, direct and indirect jumps and calls, returns, the alignment
 * directive and the fixed sequencer words. The branch encoders first call ReadCondition, which
 * leaves its result in fields that they then merge into the word. The direct ones also cut the
 * text into target and options and keep that result for later questions about the same text.
 * Encoders are shared by the instructions of a pattern, so what they keep is compared with the
 * text before it is used again.
 */
#include "tiger/asm/flow_encoders.h"
#include "tiger/asm/asm_state.h"

#include "compile_error.h"
#include "text_utils.h"

#include <algorithm>
#include <cctype>
#include <map>

void CTIGERConFlowBTocken::Encode(std::string text, uint32_t*, int*, CSource_Btocken_tiger*) {
    ReadCondition(text);
}

// Leaves the condition in ConditionCode, ConditionNegated and ConditionText for the caller to put
// in its word. A text without "IF " gets 8, the code of TRUE.
void CTIGERConFlowBTocken::ReadCondition(const std::string& text) {
    ConditionNegated = 0;
    if (!StartsWith(text, "IF ")) {
        ConditionText.clear();
        ConditionCode = 8;
        return;
    }
    // Jumps in a row often test the same condition.
    if (!KnownCondition.empty() && text.compare(0, text.find(','), KnownCondition) == 0) {
        ConditionText = KnownCondition;
        ConditionCode = KnownCode;
        ConditionNegated = KnownNegated;
        return;
    }
    // Emptied first and filled again by remember() once a code was found, so a condition that is
    // refused leaves nothing behind for a later text to match.
    KnownCondition.clear();
    auto remember = [this] {
        KnownCondition = ConditionText;
        KnownCode = ConditionCode;
        KnownNegated = ConditionNegated;
    };
    ConditionText = text.substr(0, text.find(','));
    std::string cond = RemoveBlanks(ConditionText.substr(3));
    if (cond.empty()) RaiseCompileError(1);
    // No condition name in the tables below starts with N, X, Y, J or K, so these letters can be
    // stripped as prefixes, in this order. NXALT becomes negated, X, ALT.
    if (cond[0] == 'N') {
        ConditionNegated = 1;
        cond.erase(0, 1);
    }
    if (cond.empty()) RaiseCompileError(1);
    bool x = false, y = false, j = false, k = false;
    auto take = [&](char c, bool& flag) {
        if (!cond.empty() && cond[0] == c) {
            flag = true;
            cond.erase(0, 1);
        }
    };
    take('X', x);
    take('Y', y);
    take('J', j);
    take('K', k);
    static const std::map<std::string, int> fixed = {
        {"TRUE", 8},  {"ISF0", 9},      {"ISF1", 10},     {"BM", 11},       {"LC0E", 12},
        {"LC1E", 13}, {"FLAG0_IN", 60}, {"FLAG1_IN", 61}, {"FLAG2_IN", 62}, {"FLAG3_IN", 63}};
    static const std::map<std::string, int> block = {{"AEQ", 0}, {"ALT", 1}, {"ALE", 2}, {"MEQ", 3},
                                                     {"MLT", 4}, {"MLE", 5}, {"SEQ", 6}, {"SLT", 7},
                                                     {"SF0", 9}, {"SF1", 10}};
    if (auto f = fixed.find(cond); f != fixed.end()) {
        ConditionCode = f->second;
        remember();
        return;
    }
    if (auto b = block.find(cond); b != block.end()) {
        // X adds 16, Y 32 and no block letter 48: YMLT is 32 + 4 = 36.
        ConditionCode = (x ? 16 : y ? 32 : 48) + b->second;
        remember();
        return;
    }
    static const std::map<std::string, int> ialu = {{"EQ", 0}, {"LT", 1}, {"LE", 2}};
    int base = k ? 4 : j ? 0 : -1;
    auto i = ialu.find(cond);
    // Any other J/K condition would branch on EQ without a word: refused.
    if (base < 0 || i == ialu.end()) RaiseCompileError(1);
    // JLT is 0 + 1 = 1 and KLE is 4 + 2 = 6.
    ConditionCode = base + i->second;
    remember();
}

namespace {

enum class Indirect { If, Cjmp, CjmpCall, Rti, Reti };

class IndirectEncoder : public CTIGERConFlowBTocken {
public:
    explicit IndirectEncoder(Indirect kind) : Kind(kind) {
        OperationCode = kind == Indirect::Rti || kind == Indirect::Reti ? 2 : 0;
    }
    void Encode(std::string text, uint32_t* words, int* wordCount, CSource_Btocken_tiger*) override {
        ReadCondition(text);
        *wordCount = 1;
        uint32_t w = 0x33000000;
        std::string flat = RemoveBlanks(text);
        if (!Holds(flat, "(NP)")) w |= 0x40000000;
        if (ConditionNegated) w |= 0x400000;
        // Codes go up to 63, so they fill bits 16 to 21 and stay clear of the negation at bit 22.
        w |= static_cast<uint32_t>(ConditionCode) << 16;
        w |= static_cast<uint32_t>(OperationCode) << 13;
        switch (Kind) {
        case Indirect::If:
            // This kind reverses the sense of bit 22 and never has bit 30: the condition XALT
            // gives 0x33510000, NXALT gives 0x33110000.
            w &= 0xBFBFFFFF;
            if (!ConditionNegated) w |= 0x400000;
            break;
        case Indirect::Cjmp:
        case Indirect::CjmpCall:
            w |= Holds(text, "(ABS)") ? 0x8000 : 0xC000;
            if (Kind == Indirect::CjmpCall) w |= 0x2000;
            break;
        case Indirect::Rti:
            w |= 0x40;
            break;
        case Indirect::Reti:
            break;
        }
        words[0] = w;
    }
    int CreatesJumpRecord(const std::string& text) override {
        // Must agree with Encode: a record is asked for exactly where bit 30 ends up set.
        return Kind != Indirect::If && !Holds(RemoveBlanks(text), "(NP)") ? 1 : 0;
    }
    Indirect Kind;
};

// Writes no word, yet asks for a jump record, so the directive is still recorded along with the
// jumps.
class AlignEncoder : public CTIGERBtocken {
public:
    void Encode(std::string, uint32_t*, int* wordCount, CSource_Btocken_tiger*) override { *wordCount = 0; }
    int CreatesJumpRecord(const std::string&) override { return 1; }
};

// Jumps and calls with the target in the text. A numeric target is filled in by Encode; for others
// the word count stays -1 and the address is left for PatchImmediate.
class DirectEncoder : public CTIGERConFlowBTocken {
public:
    explicit DirectEncoder(bool call) : Call(call) {}
    void Encode(std::string text, uint32_t* words, int* wordCount, CSource_Btocken_tiger*) override {
        ReadCondition(text);
        uint32_t w = Call ? 0x30800000 : 0x30000000;
        Cut(text);
        if (!CutNoPrediction) w |= 0x40000000;
        if (!CutHoldsAbs) w |= 0x01000000;
        if (ConditionNegated) w |= 0x400000;
        w |= static_cast<uint32_t>(ConditionCode) << 16;
        words[0] = w;
        *wordCount = -1;
        std::string target = OpenTargetText(text);
        if (!target.empty() && IsNumericConstant_tiger(target)) {
            // Read as hexadecimal: 7FFF fits one word, 8000 is 32768 and takes two.
            int value = ParseImmediateValue_tiger(target);
            *wordCount = value > 32767 || value < -32768 ? 2 : 1;
            PatchImmediate(value, words, *wordCount);
        }
    }
    // The value is ORed in, so the low 16 bits must still be zero; patching the same word twice
    // would mix two addresses. In the two-word form, hexadecimal 12345 puts 2345 in the first word
    // and 1 in the low bits of the extension.
    int PatchImmediate(int value, uint32_t* words, int form) override {
        if (form == 1 && (value > 0x7FFF || value < -0x8000)) RaiseCompileError(1);
        if (form == 2) {
            // Assigned before the line-end bit moves over, which would otherwise be overwritten.
            words[1] = 0x33800000;
            MoveLineEndToExtension(words);
            words[1] |= static_cast<uint32_t>(value) >> 16;
        }
        words[0] |= static_cast<uint32_t>(value) & 0xFFFF;
        return 1;
    }
    int CreatesJumpRecord(const std::string& text) override {
        Cut(text);
        return CutNoPrediction ? 0 : 1;
    }
    // What the text holds, worked out once: encoding a jump and recording it
    // ask for the same text's target and options again.
    void Cut(const std::string& text) const {
        if (CutKnown && text == CutText) return;
        // Cleared while the fields are being rewritten, so a half-done cut is not taken for a
        // known one.
        CutKnown = false;
        const char* word = Call ? "CALL " : "JUMP ";
        const char* paren = Call ? "CALL(" : "JUMP(";
        size_t p = text.find(word);
        if (p == std::string::npos) p = text.find(paren);
        // The target is the tail of the text without blanks after the word.
        RemoveBlanksInto(text, CutFlat);
        CutNoPrediction = Holds(CutFlat, "(NP)");
        CutHoldsAbs = Holds(CutFlat, "(ABS)");
        if (p == std::string::npos) {
            CutTargetText.clear();
        } else {
            const auto after = text.begin() + static_cast<std::ptrdiff_t>(p + 5);
            // In "IF XALT, JUMP L1 (NP)" the word ends at 14 with 3 blanks up to there, so the
            // target starts at 11 in the flat text: L1(NP).
            CutTargetText.assign(CutFlat, p + 5 - static_cast<size_t>(std::count(text.begin(), after, ' ')));
        }
        std::string& target = CutTargetText;
        size_t np = target.find("(NP)");
        if (np != std::string::npos && np >= 1) target.erase(np);
        size_t abs = target.find("(ABS)");
        // CutAbs is false when (ABS) stood behind (NP) and went with it; CutHoldsAbs still tells
        // that the text had it.
        CutAbs = abs != std::string::npos && abs >= 1;
        if (CutAbs) target.erase(abs);
        CutText = text;
        CutKnown = true;
    }
    // The target cut before its options; absCut tells whether "(ABS)" was cut.
    const std::string& CutTarget(const std::string& text, bool* absCut) const {
        Cut(text);
        *absCut = CutAbs;
        return CutTargetText;
    }
    std::string OpenTargetText(const std::string& text) override {
        bool absCut;
        std::string target = CutTarget(text, &absCut);
        // One bracket is dropped at either end: (L1) gives L1, and so does L1), which is what the
        // cut leaves of JUMP(L1).
        if (!target.empty() && target[0] == '(') target.erase(0, 1);
        if (!target.empty() && target.back() == ')') target.pop_back();
        return target;
    }
    // Labels must be in LabelAddressMap before this is asked. A library call counts as a label
    // even when it is not in the map; a target that is none of the kinds tested raises an error.
    int HasLabelTarget(const std::string& text) override {
        bool absCut;
        const std::string& target = CutTarget(text, &absCut);
        if (absCut && StartsWith(target, "@CALL_ADDRESS@")) return 0;
        if (IsNumericConstant_tiger(target)) return 0;
        if (g_AsmState_tiger.LabelAddressMap.count(target)) return 1;
        if (Call && StartsWith(target, "@CALL@LIB")) return 1;
        RaiseCompileError(1);
    }
    int MaxShortImmediate() override { return 0x7FFF; }
    bool Call;
    mutable bool CutKnown = false, CutAbs = false, CutNoPrediction = false, CutHoldsAbs = false;
    mutable std::string CutText, CutTargetText, CutFlat;
};

// NOP, IDLE, BTBINV, TRAP, EMUTRAP: one fixed word and at most one option.
class SequencerEncoder : public CTIGERBtocken {
public:
    enum Option { None, LowPower, TrapNumber };
    SequencerEncoder(uint32_t word, Option option) : Word(word), Opt(option) {}
    void Encode(std::string text, uint32_t* words, int* wordCount, CSource_Btocken_tiger*) override {
        *wordCount = 1;
        uint32_t w = Word;
        std::string flat = RemoveBlanks(text);
        if (Opt == LowPower && HoldsAfterStart(flat, "(LP)")) w |= 1;
        if (Opt == TrapNumber) {
            // Decimal, unlike jump targets, and cut to five bits: TRAP(37) gives 5.
            std::string n = CutAfter(flat, '(');
            uint32_t v = 0;
            for (char c : n) {
                if (!std::isdigit(static_cast<unsigned char>(c))) break;
                v = v * 10 + static_cast<uint32_t>(c - '0');
            }
            w |= v & 0x1F;
        }
        words[0] = w;
    }
    uint32_t Word;
    Option Opt;
};

// The arguments are captured by value, so the factory can run long after the table is built; a
// call makes a new encoder.
template <class T, class... A> std::function<std::unique_ptr<CTIGERBtocken>()> Make(A... args) {
    return [=] { return std::make_unique<T>(args...); };
}

} // namespace

const std::vector<EncoderRow_tiger>& FlowEncoderRows_tiger() {
    static const std::vector<EncoderRow_tiger> rows = {
        {"IF", Make<IndirectEncoder>(Indirect::If)},
        {"CJMP", Make<IndirectEncoder>(Indirect::Cjmp)},
        {".C_ALLIGN(IMM)", Make<AlignEncoder>()},
        {"CJMP_CALL", Make<IndirectEncoder>(Indirect::CjmpCall)},
        {"RTI", Make<IndirectEncoder>(Indirect::Rti)},
        {"RETI", Make<IndirectEncoder>(Indirect::Reti)},
        {"JUMPIMM", Make<DirectEncoder>(false)},
        {"CALLIMM", Make<DirectEncoder>(true)},
        {"NOP", Make<SequencerEncoder>(0x33C00000u, SequencerEncoder::None)},
        {"IDLE", Make<SequencerEncoder>(0x33C40000u, SequencerEncoder::LowPower)},
        {"BTBINV", Make<SequencerEncoder>(0x33C80000u, SequencerEncoder::None)},
        {"TRAP(IMM)", Make<SequencerEncoder>(0x33D00000u, SequencerEncoder::TrapNumber)},
        {"EMUTRAP", Make<SequencerEncoder>(0x33E00000u, SequencerEncoder::None)},
    };
    return rows;
}
