// A line of inline assembly the assembler refuses is reported at its source
// line, not at line 0.
#include "tiger/tests/front/front_fixture.h"

#include "build_request.h"
#include "tiger/state.h"
#include "tiger/target.h"

namespace {

class InlineAsmLines : public TigerFront {
protected:
    void TearDown() override {
        ResetAsmState_tiger();
        TigerFront::TearDown();
    }
};

TEST_F(InlineAsmLines, AnAssemblerErrorNamesTheSourceLine) {
    const struct {
        const char* block;
        int line; // of the refused line, 0 when the build succeeds
    } cases[] = {
        {"    XR1 = BOGUS R2;;\n", 6},
        {"    XR1 = R2 + R3;;\n    XR4 = FROB R5;;\n", 7},
        {"    XR1 = R2 + R3;;\n", 0},
        // Text after a complete operand is refused as an unknown instruction is.
        {"    XR1 = R2 + R3 R4;;\n", 6},
        {"    XR1 = R2 + R3;;\n    XR0 = [J31 + 5] + 1;;\n", 7},
        {"    XR1 = LSHIFT R2 BY 3 R5;;\n", 6},
        {"    J1 = J2 + 3 4;;\n", 6},
    };
    for (const auto& c : cases) {
        const std::string source = std::string("DIM I AS INTEGER\nINIT:\n  I = 0\nEVENT:\n  ASM{\n") +
                                   c.block + "  }END_ASM\nFINISH:\n  I = 1\n";
        const BuildRequest request = WholeBuild("asm", source, 1);
        try {
            EXPECT_TRUE(BuildTigerProcess(BuildContext{request}).ok) << c.block;
            EXPECT_EQ(c.line, 0) << c.block;
        } catch (const CCompilerexception& e) {
            EXPECT_EQ(e.m_LineNumber, c.line) << c.block;
            EXPECT_NE(e.m_LineText.find(';'), std::string::npos) << c.block;
        }
        ResetAsmState_tiger();
        ResetCompilerState_tiger();
    }
}

} // namespace
