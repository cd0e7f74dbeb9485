// Golden words of the moves between a data register and every system
// register, on the processors that have it; where it has not, error 1.
#include "compile_error.h"
#include "sharc/asm/asm_state.h"
#include "sharc/asm/assemble_line.h"
#include "sharc/asm/compute_encoders.h"
#include "sharc/tests/asm/error_of.h"

#include <gtest/gtest.h>

namespace {

// Assembles moves between R1 and the system registers and compares the result with fixed
// instruction words, for the 21062 and the 21160. Rows come in pairs, reading the register and
// then writing it, because the two directions encode differently. The test walks the whole table
// once per processor, picks the rows of that processor and assembles them between registering and
// releasing its mnemonics. The six bytes that come out are joined to one number and compared, or,
// for a register the processor lacks, the error number is checked alone.
const struct {
    const char* text;
    // The same text stands in the table once per processor with its own result: R1 = FADDR is
    // 0x760F80800000 on the 21062 and 0x763E00800000 on the 21160.
    int processor;
    // A 48-bit instruction in the low part of the number, first byte highest. Rows with an error
    // hold 0 here, which is a filler and is not compared.
    uint64_t word;
    // The number ErrorOf must report, 0 where the move assembles. In this table the refused moves
    // are all on the 21062; the 21160 takes every register listed, and gives ASTAT the words of
    // ASTATX and STKY those of STKYX.
    int error;
} kMoves[] = {
    {"R1 = FADDR", 21062, 0x760F80800000, 0},
    {"FADDR = R1", 21062, 0x701FB0000000, 0},
    {"R1 = DADDR", 21062, 0x761F80800000, 0},
    {"DADDR = R1", 21062, 0x701FB0800000, 0},
    {"R1 = PC", 21062, 0x763F80800000, 0},
    {"PC = R1", 21062, 0x701FB1800000, 0},
    {"R1 = PCSTK", 21062, 0x764F80800000, 0},
    {"PCSTK = R1", 21062, 0x701FB2000000, 0},
    {"R1 = PCSTKP", 21062, 0x765F80800000, 0},
    {"PCSTKP = R1", 21062, 0x701FB2800000, 0},
    {"R1 = LADDR", 21062, 0x766F80800000, 0},
    {"LADDR = R1", 21062, 0x701FB3000000, 0},
    {"R1 = CURLCNTR", 21062, 0x767F80800000, 0},
    {"CURLCNTR = R1", 21062, 0x701FB3800000, 0},
    {"R1 = LCNTR", 21062, 0x768F80800000, 0},
    {"LCNTR = R1", 21062, 0x701FB4000000, 0},
    {"R1 = EMUCLK", 21062, 0, 1},
    {"EMUCLK = R1", 21062, 0, 1},
    {"R1 = EMUCLK2", 21062, 0, 1},
    {"EMUCLK2 = R1", 21062, 0, 1},
    {"R1 = PX1", 21062, 0x7DCF80800000, 0},
    {"PX1 = R1", 21062, 0x701FEE000000, 0},
    {"R1 = PX2", 21062, 0x7DDF80800000, 0},
    {"PX2 = R1", 21062, 0x701FEE800000, 0},
    {"R1 = TPERIOD", 21062, 0x7DEF80800000, 0},
    {"TPERIOD = R1", 21062, 0x701FEF000000, 0},
    {"R1 = TCOUNT", 21062, 0x7DFF80800000, 0},
    {"TCOUNT = R1", 21062, 0x701FEF800000, 0},
    {"R1 = USTAT1", 21062, 0x770F80800000, 0},
    {"USTAT1 = R1", 21062, 0x701FB8000000, 0},
    {"R1 = USTAT2", 21062, 0x771F80800000, 0},
    {"USTAT2 = R1", 21062, 0x701FB8800000, 0},
    {"R1 = MODE1", 21062, 0x77BF80800000, 0},
    {"MODE1 = R1", 21062, 0x701FBD800000, 0},
    {"R1 = MMASK", 21062, 0, 1},
    {"MMASK = R1", 21062, 0, 1},
    {"R1 = MODE2", 21062, 0x77AF80800000, 0},
    {"MODE2 = R1", 21062, 0x701FBD000000, 0},
    {"R1 = FLAGS", 21062, 0, 1},
    {"FLAGS = R1", 21062, 0, 1},
    {"R1 = ASTATX", 21062, 0, 1},
    {"ASTATX = R1", 21062, 0, 1},
    {"R1 = ASTATY", 21062, 0, 1},
    {"ASTATY = R1", 21062, 0, 1},
    {"R1 = ASTAT", 21062, 0x77CF80800000, 0},
    {"ASTAT = R1", 21062, 0x701FBE000000, 0},
    {"R1 = STKYX", 21062, 0, 1},
    {"STKYX = R1", 21062, 0, 1},
    {"R1 = STKYY", 21062, 0, 1},
    {"STKYY = R1", 21062, 0, 1},
    {"R1 = STKY", 21062, 0x77EF80800000, 0},
    {"STKY = R1", 21062, 0x701FBF000000, 0},
    {"R1 = IRPTL", 21062, 0x779F80800000, 0},
    {"IRPTL = R1", 21062, 0x701FBC800000, 0},
    {"R1 = IMASK", 21062, 0x77DF80800000, 0},
    {"IMASK = R1", 21062, 0x701FBE800000, 0},
    {"R1 = IMASKP", 21062, 0x77FF80800000, 0},
    {"IMASKP = R1", 21062, 0x701FBF800000, 0},
    {"R1 = LRPTL", 21062, 0, 1},
    {"LRPTL = R1", 21062, 0, 1},
    {"R1 = USTAT3", 21062, 0, 1},
    {"USTAT3 = R1", 21062, 0, 1},
    {"R1 = USTAT4", 21062, 0, 1},
    {"USTAT4 = R1", 21062, 0, 1},
    {"R1 = FADDR", 21160, 0x763E00800000, 0},
    {"FADDR = R1", 21160, 0x703EB0000000, 0},
    {"R1 = DADDR", 21160, 0x763E80800000, 0},
    {"DADDR = R1", 21160, 0x703EB0800000, 0},
    {"R1 = PC", 21160, 0x763F80800000, 0},
    {"PC = R1", 21160, 0x703EB1800000, 0},
    {"R1 = PCSTK", 21160, 0x767E00800000, 0},
    {"PCSTK = R1", 21160, 0x703EB2000000, 0},
    {"R1 = PCSTKP", 21160, 0x767E80800000, 0},
    {"PCSTKP = R1", 21160, 0x703EB2800000, 0},
    {"R1 = LADDR", 21160, 0x767F00800000, 0},
    {"LADDR = R1", 21160, 0x703EB3000000, 0},
    {"R1 = CURLCNTR", 21160, 0x767F80800000, 0},
    {"CURLCNTR = R1", 21160, 0x703EB3800000, 0},
    {"R1 = LCNTR", 21160, 0x76BE00800000, 0},
    {"LCNTR = R1", 21160, 0x703EB4000000, 0},
    {"R1 = EMUCLK", 21160, 0x76BE80800000, 0},
    {"EMUCLK = R1", 21160, 0x703EB4800000, 0},
    {"R1 = EMUCLK2", 21160, 0x76BF00800000, 0},
    {"EMUCLK2 = R1", 21160, 0x703EB5000000, 0},
    {"R1 = PX1", 21160, 0x76FE00800000, 0},
    {"PX1 = R1", 21160, 0x703EB6000000, 0},
    {"R1 = PX2", 21160, 0x76FE80800000, 0},
    {"PX2 = R1", 21160, 0x703EB6800000, 0},
    {"R1 = TPERIOD", 21160, 0x76FF00800000, 0},
    {"TPERIOD = R1", 21160, 0x703EB7000000, 0},
    {"R1 = TCOUNT", 21160, 0x76FF80800000, 0},
    {"TCOUNT = R1", 21160, 0x703EB7800000, 0},
    {"R1 = USTAT1", 21160, 0x773E00800000, 0},
    {"USTAT1 = R1", 21160, 0x703EB8000000, 0},
    {"R1 = USTAT2", 21160, 0x773E80800000, 0},
    {"USTAT2 = R1", 21160, 0x703EB8800000, 0},
    {"R1 = MODE1", 21160, 0x773F00800000, 0},
    {"MODE1 = R1", 21160, 0x703EB9000000, 0},
    {"R1 = MMASK", 21160, 0x773F80800000, 0},
    {"MMASK = R1", 21160, 0x703EB9800000, 0},
    {"R1 = MODE2", 21160, 0x777E00800000, 0},
    {"MODE2 = R1", 21160, 0x703EBA000000, 0},
    {"R1 = FLAGS", 21160, 0x777E80800000, 0},
    {"FLAGS = R1", 21160, 0x703EBA800000, 0},
    {"R1 = ASTATX", 21160, 0x777F00800000, 0},
    {"ASTATX = R1", 21160, 0x703EBB000000, 0},
    {"R1 = ASTATY", 21160, 0x777F80800000, 0},
    {"ASTATY = R1", 21160, 0x703EBB800000, 0},
    {"R1 = ASTAT", 21160, 0x777F00800000, 0},
    {"ASTAT = R1", 21160, 0x703EBB000000, 0},
    {"R1 = STKYX", 21160, 0x77BE00800000, 0},
    {"STKYX = R1", 21160, 0x703EBC000000, 0},
    {"R1 = STKYY", 21160, 0x77BE80800000, 0},
    {"STKYY = R1", 21160, 0x703EBC800000, 0},
    {"R1 = STKY", 21160, 0x77BE00800000, 0},
    {"STKY = R1", 21160, 0x703EBC000000, 0},
    {"R1 = IRPTL", 21160, 0x77BF00800000, 0},
    {"IRPTL = R1", 21160, 0x703EBD000000, 0},
    {"R1 = IMASK", 21160, 0x77BF80800000, 0},
    {"IMASK = R1", 21160, 0x703EBD800000, 0},
    {"R1 = IMASKP", 21160, 0x77FE00800000, 0},
    {"IMASKP = R1", 21160, 0x703EBE000000, 0},
    {"R1 = LRPTL", 21160, 0x77FE80800000, 0},
    {"LRPTL = R1", 21160, 0x703EBE800000, 0},
    {"R1 = USTAT3", 21160, 0x77FF00800000, 0},
    {"USTAT3 = R1", 21160, 0x703EBF000000, 0},
    {"R1 = USTAT4", 21160, 0x77FF80800000, 0},
    {"USTAT4 = R1", 21160, 0x703EBF800000, 0},
};

TEST(SystemRegisterMoves, EncodeToTheirWordsOrAreRefused) {
    // The processor is the outer loop so that the mnemonics are registered once for a whole pass
    // over the table and not once per row.
    for (const int processor : {21062, 21160}) {
        // Must come before the first line is assembled and be paired with the release at the end
        // of the pass; otherwise the second processor would start with the names of the first
        // still registered.
        RegisterMnemonics_adsp(processor);
        for (const auto& m : kMoves) {
            // A row of the other processor would be compared with a word that does not belong to
            // the current one.
            if (m.processor != processor) continue;
            // Cleared anew for each row, so bytes of the row before cannot pass for the output of
            // this one.
            uint8_t w[6] = {};
            // The lambda fills w by reference while ErrorOf turns an exception into its number.
            // EXPECT lets the loop go on after a mismatch, so one run reports all wrong rows.
            EXPECT_EQ(ErrorOf([&] { AssembleInstruction_adsp(m.text, 0, processor, w); }), m.error)
                << m.text << " on " << processor;
            uint64_t word = 0;
            // The first byte ends up highest: 76 0F 80 80 00 00 becomes 0x760F80800000. Six steps
            // of eight bits fit the 64-bit number with room to spare.
            for (uint8_t b : w)
                word = (word << 8) | b;
            // A refused move has no word to compare, whatever its buffer holds.
            if (m.error == 0) {
                // std::hex stays in force on the stream, so std::dec is needed before the
                // processor number, which would otherwise print as hex.
                EXPECT_EQ(word, m.word)
                    << std::hex << word << " for " << m.text << " on " << std::dec << processor;
            }
        }
        ReleaseMnemonics_adsp();
    }
}

} // namespace
