#include "mibo/tests/expr/expr_fixture.h"
#include "mibo/tests/support/ring_machine.h"

#include "compile_error.h"
#include "mibo/expr/expression.h"
#include "mibo/front/front_state.h"

#include <cstdint>
#include <functional>

namespace {

class MiboExprStoreTest : public ExprFixture_mibo {
protected:
    // Runs the text with A=3, B=2, C=3, I=1, J=2, X=5, Y=-4, V=77.
    static RingMachine_mibo Run(std::vector<std::string> lines) {
        RingMachine_mibo machine;
        const std::pair<const char*, int32_t> vars[] = {{"A", 3}, {"B", 2}, {"C", 3},  {"I", 1},
                                                        {"J", 2}, {"X", 5}, {"Y", -4}, {"V", 77}};
        for (const auto& [name, v] : vars)
            machine.Store(std::string("@IGN@2@") + name, v);
        std::string message;
        EXPECT_TRUE(machine.Run(lines, message)) << message;
        return machine;
    }
};

TEST_F(MiboExprStoreTest, StoresIntoVariablesAndElements) {
    struct Row {
        const char* target;
        int checkOnly;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {"COUNT", 0, {"STI @IGN@2@COUNT"}},
        {"LOCAL", 0, {"ADDS @ISN@2@LOCAL", "STI"}},
        {"TABLE[5]", 0, {"STI @IGA@2@TABLE + 05"}},
        {"TABLE[12]", 0, {"STI @IGA@2@TABLE + 0c"}},
        {"TABLE[10H]", 0, {"STI @IGA@2@TABLE + 010"}},
        {"EXT[1]", 0, {"STINDEXE1 @IGA@E@EXT + 01", "STIE1+E"}},
        {"DATA[3][2]", 0, {"STI @IGD@2@DATA3 + 02"}},
        {"P", 1, {}},
        {"COUNT", 1, {}},
        {"TABLE[I+1]", 1, {}},
    };
    for (const Row& row : rows) {
        Restart(0);
        g_InstructionStack->AddInstruction("LDI", "@IGN@2@V");
        const int error = ErrorOf([&] { EmitStoreToVariable_mibo(row.target, 0x9001, 3, row.checkOnly); });
        EXPECT_EQ(error, 0) << row.target;
        std::vector<std::string> expected{"LDI @IGN@2@V"};
        expected.insert(expected.end(), row.lines.begin(), row.lines.end());
        EXPECT_EQ(Flush(), expected) << row.target;
    }
    const std::pair<const char*, int> errors[] = {{"TABLE", 12},   {"TABLE[]", 8},  {"TABLE[ ]", 8},
                                                  {"TABLE[3", 13}, {"FIFO", 8},     {"COUNT[2]", 73},
                                                  {"Q", 10},       {"[COUNT]", 10}, {"DATA[3]", 12}};
    for (const auto& [target, number] : errors) {
        EXPECT_EQ(ErrorOf([&, target = target] { EmitStoreToVariable_mibo(target, 0x9001, 3, 0); }), number)
            << target;
        EXPECT_EQ(ErrorOf([&, target = target] { EmitStoreToVariable_mibo(target, 0x9001, 3, 1); }), number)
            << target;
    }
}

TEST_F(MiboExprStoreTest, AComputedIndexKeepsTheValueToStore) {
    const std::pair<const char*, int> rows[] = {
        {"T[I+J]", 3}, {"T[B^C]", 8}, {"T[A+B+C+I]", 9}, {"T[(A+B)*J]", 10}};
    for (const auto& [target, slot] : rows) {
        for (int level = 0; level <= 2; ++level) {
            Restart(level);
            CompileIntegerExpression_mibo("V", 0x9001);
            EmitStoreToVariable_mibo(target, 0x9001, 3, 0);
            RingMachine_mibo machine = Run(Flush());
            EXPECT_EQ(machine.memory[machine.AddressOf("@IGA@2@T") + slot], 77)
                << target << " level " << level;
        }
    }
}

TEST_F(MiboExprStoreTest, ConditionsJumpAsTheComparisonSays) {
    const std::pair<const char*, bool> rows[] = {
        {"A=3", true},
        {"A=B", false},
        {"A\xA7"
         "B",
         true},
        {"A<B", false},
        {"A>B", true},
        {"A#C", true},
        {"A$B", false},
        {"Y<0", true},
        {"A+B+C+I=9", true},
        {"(A=3)&(B=2)", true},
        {"(A=3)&(B=3)", false},
        {"(A=4)|(B=2)", true},
        {"(A=4)|(B=3)", false},
        {"((A=3))", true},
        {"A^B=9", true},
        {"X*X=A+B+C+D+E+X+Y+11", false},
    };
    for (const auto& [condition, holds] : rows) {
        for (const int sense : {0, 1}) {
            for (int level = 0; level <= 2; ++level) {
                Restart(level);
                int constant = 0, always = 0;
                CompileCondition_mibo(condition, 0x9001, sense, "L", &constant, &always);
                ASSERT_EQ(constant, 0) << condition;
                for (const Ins_mibo& i :
                     {Ins_mibo("LDC", "0"), Ins_mibo("STI", "@IGN@2@R"), Ins_mibo("JMP", "END"),
                      Label_mibo("L"), Ins_mibo("LDC", "1"), Ins_mibo("STI", "@IGN@2@R"), Label_mibo("END")})
                    Add(i);
                RingMachine_mibo machine = Run(Flush());
                EXPECT_EQ(machine.Load("@IGN@2@R"), holds != (sense == 1) ? 1 : 0)
                    << condition << " sense " << sense << " level " << level;
            }
        }
    }
}

TEST_F(MiboExprStoreTest, ConstantConditionsAndConditionErrors) {
    int constant = 0, always = 0;
    CompileCondition_mibo("A=5", 0x9001, 0, "L", &constant, &always);
    EXPECT_EQ(Flush(), (std::vector<std::string>{"LDC 05", "LDI @IGN@2@A", "JE L"}));
    struct Row {
        const char* condition;
        int sense, always;
    };
    for (const Row& row : {Row{"1<2", 0, 1}, Row{"1<2", 1, 0}, Row{"(3=4)", 0, 0}, Row{"(1=1)|(A=2)", 0, 1},
                           Row{"(1=2)&(A=2)", 1, 1}}) {
        Restart(0);
        constant = always = -1;
        CompileCondition_mibo(row.condition, 0x9001, row.sense, "L", &constant, &always);
        EXPECT_EQ(constant, 1) << row.condition;
        EXPECT_EQ(always, row.always) << row.condition;
        EXPECT_TRUE(Flush().empty()) << row.condition;
    }
    // The last four have both sides wrong: the right side's error is named, whichever
    // compiler built this.
    const std::pair<const char*, int> errors[] = {
        {"A=<B", 37}, {"A = < B", 37}, {"A=1&B=2", 11},  {"A", 37},         {"(A=1)+(B=2)", 38}, {"A=(B", 11},
        {"A=B)", 39}, {"NOPE=A**", 8}, {"A**=NOPE", 10}, {"NOPE=A[1]", 73}, {"A[1]=NOPE", 10}};
    for (const auto& [condition, number] : errors)
        EXPECT_EQ(ErrorOf([&, condition = condition] {
                      CompileCondition_mibo(condition, 0x9001, 0, "L", &constant, &always);
                  }),
                  number)
            << condition;
}

TEST_F(MiboExprStoreTest, AddressesOfVariablesAndElements) {
    struct Row {
        const char* reference;
        int single;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {"COUNT", 1, {"LDC @IGN@2@COUNT"}},
        {"TABLE", 0, {"LDC @IGA@2@TABLE"}},
        {"TABLE[0]", 1, {"LDC @IGA@2@TABLE + 00"}},
        {"TABLE[5]", 1, {"LDC @IGA@2@TABLE + 05"}},
        {"FT[12]", 1, {"LDC @FGA@2@FT + 018"}},
        {"TABLE[I+1]", 1, {"LDI @IGN@2@I", "ADD 01", "ADD @IGA@2@TABLE"}},
        // A DATA reference gives the address in its DATA array, never nothing.
        {"DATA[3]", 0, {"LDC @IGD@2@DATA3"}},
        {"DATA[3][2]", 1, {"LDC @IGD@2@DATA3 + 02"}},
        {"DATA[3][I]", 1, {"LDI @IGN@2@I", "ADD @IGD@2@DATA3"}},
        // A library routine's stack data: frame offset plus stack pointer.
        {"LOCAL", 1, {"ADDS @ISN@2@LOCAL"}},
        {"BUF", 0, {"ADDS @ISA@2@BUF"}},
        {"BUF[2]", 1, {"ADDS @ISA@2@BUF + 02"}},
        {"BUF[I]", 1, {"LDI @IGN@2@I", "ADDS @ISA@2@BUF", "ADD"}},
        // A BYREF parameter's slot holds the caller's address.
        {"P", 1, {"ADDS @IRN@2@P", "LDI"}},
    };
    for (const Row& row : rows) {
        Restart(0);
        g_VariableMap_mibo["BUF"] = "@ISA@2@BUF";
        int single = -1;
        EmitVariableAddress_mibo(row.reference, 0x9001, &single);
        EXPECT_EQ(Flush(), row.lines) << row.reference;
        EXPECT_EQ(single, row.single) << row.reference;
    }
    const std::pair<const char*, int> depths[] = {
        {"COUNT", 1}, {"TABLE[2]", 1}, {"TABLE[I+J]", 2}, {"DATA[3][2]", 4}, {"BUF[I+J]", 3}};
    for (const auto& [reference, depth] : depths)
        EXPECT_EQ(VariableAddressStackDepth_mibo(reference, 0x9001), depth) << reference;
    const std::pair<const char*, int> errors[] = {
        {"Q", 10}, {"COUNT[1]", 8}, {"P[1]", 8}, {"FT[I]", 1}, {"FIFO", 1}};
    for (const auto& [reference, number] : errors)
        EXPECT_EQ(ErrorOf([&, reference = reference] { EmitVariableAddress_mibo(reference, 0x9001); }),
                  number)
            << reference;
}

} // namespace
