// A compound condition whose second part is decided at compile time: the
// part that is known adds no jump of its own, and the whole condition holds
// exactly where the other part decides it, run on the stack-ring machine.
#include "mibo/tests/expr/expr_fixture.h"
#include "mibo/tests/support/ring_machine.h"

#include "mibo/expr/expression.h"

#include <cstdint>

namespace {

class MiboConstantPartCondition : public ExprFixture_mibo {};

TEST_F(MiboConstantPartCondition, HoldsWhereTheVariablePartDecides) {
    struct Row {
        const char* condition;
        bool (*holds)(int32_t a);
    };
    const Row rows[] = {
        {"(A=3)&(1=1)", [](int32_t a) { return a == 3; }}, {"(A=3)&(1=2)", [](int32_t) { return false; }},
        {"(A=3)|(1=2)", [](int32_t a) { return a == 3; }}, {"(A=3)|(1=1)", [](int32_t) { return true; }},
        {"(A<3)|(2<1)", [](int32_t a) { return a < 3; }},  {"(A<3)&(1<2)", [](int32_t a) { return a < 3; }},
    };
    for (const Row& row : rows)
        for (const int32_t a : {2, 3, 4})
            for (const int sense : {0, 1})
                for (int level = 0; level <= 2; ++level) {
                    Restart(level);
                    int constant = 0, always = 0;
                    CompileCondition_mibo(row.condition, 0x9001, sense, "L", &constant, &always);
                    for (const Ins_mibo& i : {Ins_mibo("LDC", "0"), Ins_mibo("STI", "@IGN@2@R"),
                                              Ins_mibo("JMP", "END"), Label_mibo("L"), Ins_mibo("LDC", "1"),
                                              Ins_mibo("STI", "@IGN@2@R"), Label_mibo("END")})
                        Add(i);
                    if (constant && always) {
                        // Decided: the condition's jump is the caller's to write.
                        Restart(level);
                        EXPECT_EQ(row.holds(a), sense == 0) << row.condition;
                        continue;
                    }
                    RingMachine_mibo machine;
                    machine.Store("@IGN@2@A", a);
                    std::string message;
                    ASSERT_TRUE(machine.Run(Flush(), message)) << message;
                    EXPECT_EQ(machine.Load("@IGN@2@R"), row.holds(a) != (sense == 1) ? 1 : 0)
                        << row.condition << " A=" << a << " sense " << sense << " level " << level;
                }
}

} // namespace
