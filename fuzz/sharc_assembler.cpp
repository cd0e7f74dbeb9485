// The SHARC assembler's per-line road on assembly text. Input: one byte for
// the processor (21062, 21160, 21065), then lines of instructions separated by
// ";" or line ends. "MAname:" defines a label at the next word, as the
// collect pass does, so that branches to it resolve.
#include "compile_error.h"
#include "control_flow.h"
#include "fuzz_support.h"
#include "port.h"
#include "sharc/asm/asm_state.h"
#include "sharc/asm/assemble_line.h"
#include "sharc/asm/compute_encoders.h"
#include "sharc/front/front_state.h"
#include "text_utils.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int processor = fuzz::SharcProcessor(data[0]);
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::vector<std::string> instructions;
    for (std::string_view line : fuzz::Lines(text)) {
        for (std::string_view piece : fuzz::Split(line, ";", SIZE_MAX)) {
            std::string word = TrimLeadingBlanks(port::ToUpperAscii(std::string(piece)));
            if (word.compare(0, 2, "MA") == 0 && word.find(':') != std::string::npos) {
                const std::string bare = RemoveBlanks(word);
                g_LabelAddressMap.emplace(bare.substr(0, bare.find(':')),
                                          static_cast<long long>(instructions.size()));
                word = TrimLeadingBlanks(word.substr(word.find(':') + 1));
            }
            if (word.find_first_not_of(" \t\r") != std::string::npos) instructions.push_back(word);
        }
    }

    RegisterMnemonics_adsp(processor);
    uint8_t word[6];
    for (size_t i = 0; i < instructions.size(); ++i) {
        try {
            AssembleInstruction_adsp(instructions[i], static_cast<int>(i), processor, word);
        } catch (const CCompilerexception&) {
            // Error 1 and its kin: the line is refused, the next one is tried.
        }
    }
    ReleaseMnemonics_adsp();
    g_LabelAddressMap.clear();
    g_RuntimeCallFixups.clear();
    return 0;
}
