// A register write in the delay slot of a delayed branch runs before the
// branch lands: the target may read it, so a later overwrite on the
// fall-through path does not make it dead.
#include "sharc/opt/optimizer.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

TEST(DeadStores, WriteInADelaySlotStays) {
    const Lines cases[] = {
        {"NOP;", "IF EQ JUMP (PC, MA_USE) (DB);", "R3 = R1 + R2;", "NOP;", "R3 = R4;", "RTS;"},
        {"NOP;", "IF EQ JUMP (PC, MA_USE) (DB);", "NOP;", "R3 = R1 + R2;", "R3 = R4;", "RTS;"},
        {"NOP;", "CALL (PC, MA_USE) (DB);", "R3 = R1 + R2;", "NOP;", "R3 = R4;", "RTS;"},
    };
    for (const Lines& before : cases) {
        Lines section = before;
        RemoveDeadRegisterStores_adsp(section, 21062);
        EXPECT_EQ(section, before) << before[1] << " / " << before[2];
    }
    // Outside the slots the overwritten write goes.
    Lines plain = {"NOP;", "IF EQ JUMP (PC, MA_USE) (DB);", "NOP;", "NOP;", "R3 = R1 + R2;", "R3 = R4;",
                   "RTS;"};
    RemoveDeadRegisterStores_adsp(plain, 21062);
    EXPECT_EQ(plain, (Lines{"NOP;", "IF EQ JUMP (PC, MA_USE) (DB);", "NOP;", "NOP;", "R3 = R4;", "RTS;"}));
}

} // namespace
