/*
 * Turns one instruction text into six bytes and gives failures a source position. Both public
 * overloads run the same encoder; one also passes a map of words already encoded. Branch targets
 * are resolved first, then symbol addresses, and only then is the line parsed and its fields
 * encoded. An error passes through PlaceAssemblerError_adsp before it travels on to the caller.
 */
#include "sharc/asm/assemble_line.h"

#include "build_settings.h"
#include "compile_error.h"
#include "sharc/asm/asm_state.h"
#include "sharc/asm/branch_targets.h"
#include "sharc/asm/compute_encoders.h"
#include "sharc/asm/encode_type.h"
#include "sharc/asm/line_split.h"
#include "sharc/asm/symbol_subst.h"
#include "sharc/front/front_state.h"
#include "text_utils.h"

#include <algorithm>

namespace {

void EncodeInstruction(std::string_view instruction, int wordAddress, int processorCode, uint8_t* word,
                       AssembledWords_adsp* known) {
    for (int i = 0; i < 6; ++i)
        word[i] = 0;
    // The line is read in place; a step that rewrites it writes into a buffer
    // of its own that the next line uses again.
    static thread_local std::string resolved, substituted;
    std::string_view text = TrimBlanksView(instruction);
    // The key views the caller's trimmed text, so it stays valid when text moves on to one of the
    // buffers.
    const std::string_view key = text;
    if (ResolveBranchTargets_adsp(text, wordAddress, resolved)) {
        text = resolved;
        // A resolved line can depend on wordAddress, so the same text may encode differently
        // elsewhere. Dropping the map here disables both the lookup and the store at the end.
        known = nullptr;
    } else if (known) {
        auto it = known->words.find(key);
        if (it != known->words.end()) {
            std::copy(it->second.begin(), it->second.end(), word);
            return;
        }
    }
    // Here text may already view resolved, which is why the substitution gets a separate buffer.
    if (SubstituteSymbolAddresses_adsp(text, substituted)) text = substituted;

    static thread_local CADSPBtocken line;
    line.SetProcessorCode(processorCode);
    line.Parse(text);
    const std::string& condition = line.GetCondition();
    int conditionCode = condition.empty() ? 31 : EncodeCondition_adsp(condition);

    const std::string& pattern = line.GetPattern();
    if (!pattern.empty()) {
        auto it = g_MnemonicMap_adsp.find(pattern);
        // Error 1 raised here becomes error 8 in PlaceAssemblerError_adsp if the line is inline
        // assembler.
        if (it == g_MnemonicMap_adsp.end()) RaiseCompileError(1);
        it->second->Encode(line.GetComputePart(), word);
    }
    EncodeInstructionType_adsp(conditionCode, line.GetInstructionType(), text, word, processorCode);
    // Stored last, so a line that raised an error leaves no entry. The key does not include the
    // processor code, so one map must serve a single code.
    if (known) std::copy(word, word + 6, known->words[std::string(key)].begin());
}

} // namespace

void PlaceAssemblerError_adsp(CCompilerexception& e, std::string_view instruction) {
    // An undefined goto label, for example, can arrive with its own file and line, which must not
    // be overwritten.
    if (e.m_LineNumber != -1 || !e.m_LineText.empty()) return; // the raiser knew better
    const std::string text(TrimBlanksView(instruction));
    const AsmLineOrigin_adsp* origin = FindAsmLineOrigin_adsp(text);
    if (origin && origin->inlineAsm) {
        // The programmer's own line: a line the assembler cannot encode is
        // a syntax error, not an internal one.
        if (e.m_ErrorNumber == 1) e.m_ErrorNumber = 8;
        e.m_Detail = text;
    } else {
        // The compiler wrote a line its own assembler refuses.
        e.m_Detail =
            BuildInEnglish_adsp()
                ? "Internal error: the generated line \"" + text + "\" cannot be assembled."
                : "Interner Fehler: die erzeugte Zeile \"" + text + "\" kann nicht assembliert werden.";
    }
    // A line of unknown origin has been worded as an internal error above, but there is no
    // position to add.
    if (!origin) return;
    e.m_FileName = origin->fileName;
    e.m_LineNumber = origin->lineNumber;
    e.m_LineText = origin->lineText;
}

void AssembleInstruction_adsp(std::string_view instruction, int wordAddress, int processorCode,
                              uint8_t* word) {
    try {
        EncodeInstruction(instruction, wordAddress, processorCode, word, nullptr);
    } catch (CCompilerexception& e) {
        PlaceAssemblerError_adsp(e, instruction);
        // Rethrows the same exception object, so the details just filled in reach the caller.
        throw;
    }
}

void AssembleInstruction_adsp(std::string_view instruction, int wordAddress, int processorCode, uint8_t* word,
                              AssembledWords_adsp& known) {
    try {
        EncodeInstruction(instruction, wordAddress, processorCode, word, &known);
    } catch (CCompilerexception& e) {
        PlaceAssemblerError_adsp(e, instruction);
        throw;
    }
}
