#include "mibo/tests/support/emit_fixture.h"
#include "mibo/tests/support/ring_machine.h"

#include "compile_error.h"
#include "mibo/expr/expression.h"
#include "mibo/front/front_state.h"

#include <algorithm>

class StackTempsTest : public EmitFixture_mibo {};

TEST_F(StackTempsTest, ParksAValueWhileAnotherIsComputed) {
    for (int level = 0; level <= 2; ++level) {
        Start(level);
        g_CurrentProcessDigit = 1;
        // A held value, then a left side parked over the right side's work.
        g_InstructionStack->AddInstruction("LDI", "@IGN@2@V");
        g_InstructionStack->AddInstruction("LDI", "@IGN@2@A");
        const std::string temp = SaveStackTopToTemp_mibo(3);
        g_InstructionStack->AddInstruction("LDI", "@IGN@2@B");
        g_InstructionStack->AddInstruction("LDI", "@IGN@2@A");
        g_InstructionStack->AddInstruction("ADD");
        LoadIntVariable_mibo(temp, 3);
        g_InstructionStack->AddInstruction("SUB");
        g_InstructionStack->AddInstruction("ADD");
        g_InstructionStack->AddInstruction("STI", "@IGN@2@R");
        g_InstructionStack->FlushInstructions();
        EXPECT_EQ(temp, "@ILN@2_1_@@TempInt1");
        const auto declaration = std::find(out.begin(), out.end(), temp);
        ASSERT_NE(declaration, out.end());
        EXPECT_EQ(std::find_if(out.begin(), declaration,
                               [&](const std::string& l) { return l.find(temp) != std::string::npos; }),
                  declaration)
            << "declared before its first use";

        RingMachine_mibo machine;
        machine.Store("@IGN@2@V", 100);
        machine.Store("@IGN@2@A", 7);
        machine.Store("@IGN@2@B", 5);
        std::string error;
        ASSERT_TRUE(machine.Run(out, error)) << error;
        // A - (A + B) + V
        EXPECT_EQ(machine.Load("@IGN@2@R"), 7 - 12 + 100) << "level " << level;
    }
}

TEST_F(StackTempsTest, AcceptsIntegersOnly) {
    for (auto call : {+[] { SaveStackTopToTemp_mibo(5); }, +[] { LoadIntVariable_mibo("@IGN@2@A", 10); }}) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const CCompilerexception& e) {
            EXPECT_EQ(e.m_ErrorNumber, 8);
        }
    }
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(g_IntTempsDeclared_mibo, 0) << "no temporary taken";
}
