#include "tiger/asm/line.h"
#include "tiger/asm/asm_state.h"

#include "compile_error.h"
#include "text_utils.h"
#include "tiger/asm/encoder.h"
#include "tiger/asm/pattern.h"

#include <algorithm>
#include <string_view>

void CSource_Btocken_tiger::Reuse(std::string_view text, int position) {
    Encoder = nullptr;
    IsTwoWord = 0;
    IsLastInLine = 0;
    JIaluUsed = -1;
    KIaluUsed = -1;
    Line = nullptr;
    Position = position;
    Text.assign(text);
    Pattern.clear();
    Memo = nullptr;
    Shape = nullptr;
}

void CSource_Btocken_tiger::NormalizeText(std::vector<TigerSymbolLookup>* lookups) {
    SubstituteSymbolAddressesInPlace_tiger(Text, lookups);
}
void CSource_Btocken_tiger::BuildPattern() {
    Memo = InstructionPattern_tiger(Text, Pattern, &Shape);
}

void CSource_Btocken_tiger::MarkLineUsesJIalu() {
    if (!Line) RaiseCompileError(1);
    for (auto& i : *Line)
        i->JIaluUsed = 1;
}

void CSource_Btocken_tiger::MarkLineUsesKIalu() {
    if (!Line) RaiseCompileError(1);
    for (auto& i : *Line)
        i->KIaluUsed = 1;
}

static std::string DropPrefix(const std::string& t) {
    size_t c = t.find(',');
    return TrimLeadingBlanks(c == std::string::npos ? t : t.substr(c + 1));
}

// A jump record; what the jump pass asks of the encoder is settled now, so a
// target the encoder refuses (a run-time call without "(ABS)") is error 1 here.
static void AddJumpRecord(int position, CTIGERBtocken* encoder, const std::string& target,
                          const std::string& text) {
    g_AsmState_tiger.JumpRecords.push_back(
        std::make_unique<CSprung_tiger>(position, encoder, target, text, 0));
}

// An encoding finished before for the same text and line marks is taken as
// it was; open ones (a label left to the jump pass, a directive) are not kept.
void CSource_Btocken_tiger::EncodeText(const std::string& text, uint32_t* words, int* wordCount) {
    const auto j = static_cast<int8_t>(JIaluUsed), k = static_cast<int8_t>(KIaluUsed),
               two = static_cast<int8_t>(IsTwoWord);
    if (Memo)
        for (const TigerEncodingMemo& e : Memo->encodings)
            if (e.jBefore == j && e.kBefore == k && e.twoWord == two) {
                words[0] = e.words[0];
                words[1] = e.words[1];
                *wordCount = e.count;
                if (e.jAfter != j) MarkLineUsesJIalu();
                if (e.kAfter != k) MarkLineUsesKIalu();
                return;
            }
    Encoder->Encode(text, words, wordCount, this);
    if (Memo && *wordCount >= 1)
        Memo->encodings.push_back({j,
                                   k,
                                   two,
                                   static_cast<int8_t>(JIaluUsed),
                                   static_cast<int8_t>(KIaluUsed),
                                   *wordCount,
                                   {words[0], words[1]}});
}

int CSource_Btocken_tiger::Encode(uint32_t* words, int* wordCount, int wordAddress) {
    *wordCount = IsTwoWord ? 2 : 1;
    if (!Encoder) return 0;
    std::string stripped; // the text without ELSE or DO, when it has one
    const std::string* text = &Text;
    bool mark = false;
    if (StartsWith(*text, "ELSE")) {
        stripped = DropPrefix(*text);
        text = &stripped;
        mark = true;
    }
    if (StartsWith(*text, "DO")) {
        stripped = DropPrefix(*text);
        text = &stripped;
        mark = true;
    }
    const std::string& t = *text;
    EncodeText(t, words, wordCount);
    if (*wordCount >= 1) {
        int main = 0;
        if (*wordCount == 2 && Position >= 2) {
            if (Position == 4) RaiseCompileError(1);
            if (Position == 2) {
                std::swap(words[0], words[1]);
            } else {
                // (previous, main, extension) -> (extension, previous, main)
                uint32_t previous = words[-1], mainWord = words[0], extension = words[1];
                words[-1] = extension;
                words[0] = previous;
                words[1] = mainWord;
            }
            main = 1;
        }
        if (CreatesJumpRecord()) AddJumpRecord(wordAddress + main, Encoder, "", Text);
        if (mark) words[main] |= 0x40000000;
        if (IsLastInLine) words[main == 1 ? 1 : *wordCount - 1] |= 0x80000000;
        return 1;
    }
    std::string target = Encoder->OpenTargetText(t);
    if (target.empty()) {
        if (Pattern != ".C_ALLIGN(IMM)") RaiseCompileError(1);
        AddJumpRecord(wordAddress, Encoder, "", Text);
        return 1;
    }
    if (!g_AsmState_tiger.LabelAddressMap.count(target) && !StartsWith(target, "@CALL_ADDRESS@") &&
        !StartsWith(target, "@CALL@LIB"))
        RaiseCompileError(1);
    AddJumpRecord(wordAddress, Encoder, target, Text);
    if (*wordCount < 0) *wordCount = -*wordCount;
    if (*wordCount > 0) {
        if (mark) words[0] |= 0x40000000;
        if (IsLastInLine) words[*wordCount - 1] |= 0x80000000;
    }
    return 1;
}

// True when line defined a label still open, at wordAddress.
static bool DefineLabel(const std::string& line, int wordAddress) {
    if (line.find(';') != std::string::npos) return false;
    size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    // The name is looked up where it stands; only a line with blanks is copied.
    std::string flat;
    std::string_view name = std::string_view(line).substr(0, colon);
    if (line.find(' ') != std::string::npos) {
        flat = RemoveBlanks(line);
        name = std::string_view(flat).substr(0, flat.find(':'));
    }
    auto& labels = g_AsmState_tiger.LabelAddressMap;
    auto it = labels.find(name);
    if (it == labels.end() || !it->second.empty()) return false;
    it->second = std::to_string(wordAddress);
    g_AsmState_tiger.LabelRecords.push_back(std::make_unique<CMarke>(std::string(name), wordAddress));
    return true;
}

std::string TakeLabelDefinition_tiger(const std::string& line, int wordAddress) {
    return DefineLabel(line, wordAddress) ? std::string() : line;
}

int SplitInstructionLine_tiger(InstructionLine_tiger& instructions, const std::string& line) {
    // The instruction objects of the list's last line are taken again, so
    // that their texts keep their buffers; those a shorter line leaves over
    // wait for a longer one.
    static thread_local InstructionLine_tiger spare;
    size_t used = 0;
    int n = 1;
    auto add = [&](std::string_view text) {
        if (used == instructions.size() && !spare.empty()) {
            instructions.push_back(std::move(spare.back()));
            spare.pop_back();
        }
        if (used < instructions.size())
            instructions[used]->Reuse(text, n);
        else
            instructions.push_back(std::make_unique<CSource_Btocken_tiger>(std::string(text), n));
        ++used;
    };
    // Instructions end at each ";" before the first ";;", the last one at the
    // ";;"; a line without ";;" is one instruction.
    const size_t end = line.find(";;");
    std::string_view text = line;
    if (end != std::string::npos) {
        size_t from = 0;
        for (size_t s = line.find(';'); s < end; s = line.find(';', from)) {
            add(text.substr(from, s - from));
            from = s + 1;
            ++n;
        }
        text = text.substr(from, end - from);
    }
    add(text);
    for (; instructions.size() > used; instructions.pop_back())
        spare.push_back(std::move(instructions.back()));
    return n;
}

bool CSource_Btocken_tiger::NeedsLongForm() {
    if (Memo && Memo->longForm >= 0) return Memo->longForm != 0;
    const bool longForm = Encoder->NeedsLongForm(Text) != 0;
    if (Memo) Memo->longForm = longForm ? 1 : 0;
    return longForm;
}

namespace {

// answer() kept in the memo's field (2 there: not asked yet).
template <class Answer>
int Remembered(TigerPatternMemo* memo, int8_t TigerPatternMemo::*field, Answer answer) {
    if (memo && memo->*field != 2) return memo->*field;
    const int value = answer();
    if (memo && value >= -1 && value <= 1) memo->*field = static_cast<int8_t>(value);
    return value;
}

} // namespace

int CSource_Btocken_tiger::UsesJIalu() {
    return Remembered(Memo, &TigerPatternMemo::jIalu, [this] { return Encoder->UsesJIalu(Text); });
}
int CSource_Btocken_tiger::UsesKIalu() {
    return Remembered(Memo, &TigerPatternMemo::kIalu, [this] { return Encoder->UsesKIalu(Text); });
}
int CSource_Btocken_tiger::CreatesJumpRecord() {
    return Remembered(Memo, &TigerPatternMemo::jumpRecord,
                      [this] { return Encoder->CreatesJumpRecord(Text); });
}

int MarkLongImmediates_tiger(InstructionLine_tiger& instructions) {
    if (instructions.size() > 4) return 0;
    for (auto& i : instructions)
        if (Holds(i->Pattern, "IMM") && i->Encoder && i->NeedsLongForm()) i->IsTwoWord = 1;
    return 1;
}

int CheckIaluUnits_tiger(InstructionLine_tiger& instructions) {
    bool j = false, k = false;
    for (auto& i : instructions) {
        if (!i->Encoder) continue;
        if (i->UsesJIalu() == 1) {
            if (j) return 0;
            j = true;
        }
        if (i->UsesKIalu() == 1) {
            if (k) return 0;
            k = true;
        }
    }
    for (auto& i : instructions) {
        if (j) i->JIaluUsed = 1;
        if (k) i->KIaluUsed = 1;
    }
    return 1;
}

int CheckTwoWordInstructions_tiger(InstructionLine_tiger& instructions) {
    if (instructions.size() > 4) return 0;
    int two = 0;
    for (auto& i : instructions)
        two += i->IsTwoWord ? 1 : 0;
    if (two > 1) return 0;
    if (two == 1 && instructions.size() > 3) return 0;
    return 1;
}

namespace {

// After a line of one instruction was assembled the long way: when it was a
// direct jump or call to the one label its shape names, whose condition and
// options stand before the label, the shape's memo takes its word and marks.
// A line of the shape then differs only in the label, the record's target.
void RememberLabelJump(const CSource_Btocken_tiger& i, std::string_view text, std::string_view label,
                       int address, int words, uint32_t word, size_t recordsBefore) {
    const auto& records = g_AsmState_tiger.JumpRecords;
    TigerShapeMemo* shape = i.Shape;
    if (!shape || !shape->namesLabel || i.Memo || words != 1 || records.size() != recordsBefore + 1 ||
        (i.Pattern != "JUMPIMM" && i.Pattern != "CALLIMM"))
        return;
    const CSprung_tiger& r = *records.back();
    if (r.m_Position != address || r.m_TargetLabel != label || r.m_Fixed || i.Text != text) return;
    // The condition (up to the first comma) must not reach the label.
    const size_t at = static_cast<size_t>(label.data() - text.data());
    if (text.starts_with("IF ") && text.find(',') > at) return;
    shape->jump = {i.Encoder, word, r.m_Align, r.m_Labelled};
}

// False when no pattern of the text can be JUMPIMM or CALLIMM: the U or the
// A of those patterns is no register class, IMM or UREG put in, so it stands
// in the text, outside its fixed immediates (which become IMM), and so in its
// shape too. Such a text then neither finds nor fills a jump in its shape's
// memo (RememberLabelJump files only those two patterns).
bool CanBeLabelJump(std::string_view text) {
    return text.find('U') != std::string_view::npos || text.find('A') != std::string_view::npos;
}

} // namespace

void AssembleLine_tiger(const std::string& line, std::vector<uint32_t>& code) {
    int address = static_cast<int>(code.size());
    if (line.empty() || DefineLabel(line, address)) return;
    auto& lines = g_AsmState_tiger.LineMemo;
    const size_t labels = g_AsmState_tiger.LabelAddressMap.size();
    if (auto it = lines.find(line); it != lines.end()) {
        const TigerLineMemo& m = it->second;
        if (m.labelCount == labels && SymbolLookupsHold_tiger(m.lookups)) {
            for (int w = 0; w < m.count; ++w)
                code.push_back(m.words[w]);
            return;
        }
        lines.erase(it);
    }
    // A line of one instruction, without symbols: a jump to a label whose
    // shape was assembled before is that word and a record for its label.
    std::string_view jumpText, jumpLabel;
    TigerShapeMemo* jumpShape = nullptr;
    const size_t lineEnd = line.find(";;");
    const bool single = line.find('@') == std::string::npos && line.find(';') == lineEnd;
    if (single && CanBeLabelJump(std::string_view(line).substr(0, lineEnd))) {
        jumpText = std::string_view(line).substr(0, lineEnd);
        jumpShape = LabelJumpShape_tiger(jumpText, &jumpLabel);
        if (jumpShape && jumpShape->jump.encoder) {
            const TigerShapeMemo::Jump& j = jumpShape->jump;
            code.push_back(j.word);
            g_AsmState_tiger.JumpRecords.push_back(std::make_unique<CSprung_tiger>(
                address, j.encoder, std::string(jumpLabel), jumpText, j.align, j.labelled));
            return;
        }
    }
    static thread_local std::vector<TigerSymbolLookup> lookups;
    lookups.clear();
    static thread_local InstructionLine_tiger instructions;
    SplitInstructionLine_tiger(instructions, line);
    auto& map = g_AsmState_tiger.StatementMap;
    bool remember = true;
    for (auto& i : instructions) {
        i->Line = &instructions;
        i->NormalizeText(&lookups);
        i->BuildPattern();
        CTIGERBtocken* encoder = i->Memo ? i->Memo->encoder : nullptr;
        if (!encoder) {
            auto it = map.find(i->GetPattern());
            if (it == map.end()) RaiseCompileError(1);
            encoder = it->second.get();
            if (i->Memo) i->Memo->encoder = encoder;
        }
        i->Encoder = encoder;
        remember = remember && i->Memo;
    }
    if (!MarkLongImmediates_tiger(instructions) || !CheckIaluUnits_tiger(instructions) ||
        !CheckTwoWordInstructions_tiger(instructions))
        RaiseCompileError(1);
    instructions.back()->IsLastInLine = 1;
    // Four words at most; two spare so that an encoder writing past the line
    // is caught below instead of running over the buffer.
    uint32_t words[6] = {};
    int k = 0;
    const size_t records = g_AsmState_tiger.JumpRecords.size();
    for (auto& i : instructions) {
        if (k > 3) RaiseCompileError(1);
        int count = 0;
        // A two-word instruction at position 3 rotates with the previous word;
        // when the earlier instructions wrote none it is encoded unrotated.
        if (i->Position == 3 && k == 0) i->Position = 1;
        const size_t jumps = g_AsmState_tiger.JumpRecords.size();
        if (!i->Encode(words + k, &count, address + k)) RaiseCompileError(1);
        remember = remember && count >= 1 && g_AsmState_tiger.JumpRecords.size() == jumps;
        k += count;
        if (k > 4) RaiseCompileError(1);
    }
    code.insert(code.end(), words, words + k);
    if (!jumpLabel.empty() && instructions.size() == 1)
        RememberLabelJump(*instructions[0], jumpText, jumpLabel, address, k, words[0], records);
    if (remember) {
        TigerLineMemo& m = lines[line];
        m.labelCount = labels;
        m.count = k;
        std::copy(words, words + k, m.words);
        m.lookups = lookups;
    }
}
