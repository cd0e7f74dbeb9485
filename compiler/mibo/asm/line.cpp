#include "mibo/asm/line.h"

#include "compile_error.h"
#include "mibo/asm/asm_state.h"
#include "mibo/asm/encoder.h"
#include "mibo/asm/registry.h"
#include "mibo/asm/rewrite.h"
#include "text_utils.h"

void CSource_Btocken_mibo::NormalizeText(int stackStart) {
    // Only a text with two "@" names a symbol.
    const size_t at = text.find('@');
    if (at != std::string::npos && text.find('@', at + 1) != std::string::npos)
        text = RewriteDataAndStackReferences_mibo(text, stackStart);
}

void CSource_Btocken_mibo::BuildPattern() {
    BuildMnemonicKeyInto_mibo(text, pattern);
}

int CSource_Btocken_mibo::Encode(uint32_t* words, int* count, int position, std::vector<uint32_t>* code) {
    if (!token) return 0;
    wordPosition = position;
    codeWords = code;
    token->Encode(text, words, count, previous);
    hadHighConstant = token->isHigh;
    if (*count >= 1) return 1;
    std::string label = token->TargetLabelText(text);
    if (label.empty()) RaiseCompileError(1);
    if (!g_AsmState_mibo.LabelAddressMap.count(label) && !StartsWith(label, "@CALL_ADDRESS@") &&
        !StartsWith(label, "@CALL@LIB"))
        RaiseCompileError(1);
    // Asked now, while the prototype still describes this line.
    g_AsmState_mibo.JumpRecords.push_back(
        std::make_unique<CSprung_mibo>(wordPosition, token, label, text, token->IsRelativeJump(), 0));
    *count = 1;
    return 1;
}

CSource_Btocken_mibo AssembleLine_mibo(std::string_view line, CSource_Btocken_mibo* previous, int stackStart,
                                       std::vector<uint32_t>& code, AsmLineCache_mibo* cache) {
    CSource_Btocken_mibo record(std::string(line), previous);
    AsmLinePrepared_mibo* known = nullptr;
    if (cache)
        if (auto it = cache->find(record.text); it != cache->end()) known = &it->second;
    if (known) {
        record.text = known->text;
        record.pattern = known->pattern;
        record.token = known->token;
    } else {
        const bool keep = cache && cache->size() < kMostPreparedLines_mibo;
        std::string raw = keep ? record.text : std::string();
        record.NormalizeText(stackStart);
        record.BuildPattern();
        record.token = FindEncoder_mibo(record.GetPattern());
        if (!record.token) RaiseCompileError(1);
        if (keep)
            cache->emplace(std::move(raw), AsmLinePrepared_mibo{record.text, record.pattern, record.token});
    }
    uint32_t words[2] = {0, 0};
    int count = 0;
    if (!record.Encode(words, &count, static_cast<int>(code.size()), &code)) RaiseCompileError(1);
    code.insert(code.end(), words, words + count);
    record.previous = nullptr; // the caller drops it after this line
    return record;
}
