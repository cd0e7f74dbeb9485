/*
 * Registers the Mibo target, looks it up by processor code 0x9001, resets it twice in a row and
 * expects no match after unregistering.
 */
#include "mibo/target.h"

#include <gtest/gtest.h>

TEST(MiboTarget, FoundByItsProcessorCodeAndResetTwice) {
    RegisterMiboCompiler();
    const CompilerTarget* target = FindTargetByProcessor(0x9001);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->family, CompilerFamily::Mibo);
    EXPECT_STREQ(target->name, "Mibo");
    target->reset();
    target->reset();
    UnregisterTarget(CompilerFamily::Mibo);
    EXPECT_EQ(FindTargetByProcessor(0x9001), nullptr);
}
