// DATA arrays without elements, as GLOBAL DATA_3[0] declares one: a
// descriptor and no data, the next array right behind it.
#include "mibo/tests/asm/asm_fixture.h"

#include "mibo/asm/assembler.h"

namespace {

class EmptyData : public AsmFixture_mibo {};

TEST_F(EmptyData, TakesItsDescriptorOnly) {
    AsmInput_mibo input;
    input.asmLines = {"@IGD@2@DATA[1]\n", "@IGD@2@DATA[2]\n", "@IGD@2@DATA[3]\n", "NOP\n"};
    input.dataElementCount = [](int n) { return n == 2 ? 0 : 3; };
    AsmResult_mibo r;
    ASSERT_EQ(ErrorOf_mibo([&] { r = AssembleProgram_mibo(input); }), 0);
    const auto& at = g_AsmState_mibo.DataPlacements;
    // Each array: four descriptor words and a word more than its data.
    EXPECT_EQ(at.at(1).descriptorPosition, 180);
    EXPECT_EQ(at.at(2).descriptorPosition, 188);
    EXPECT_EQ(at.at(3).descriptorPosition, 193);
    EXPECT_EQ(r.tablePointer, 201);
}

} // namespace
