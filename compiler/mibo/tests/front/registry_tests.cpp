// The keyword registry: one prototype per key, EXIT and LIB_ENDFUNCTION as
// objects of their own.
#include "mibo/tests/front/mibo_front_fixture.h"

#include "mibo/stmt/statements.h"

#include <typeinfo>

namespace {

using MiboRegistry = MiboFront;

TEST_F(MiboRegistry, OnePrototypePerKeyword) {
    // The processor code given here is the value each prototype is expected to keep, as the check
    // on POKE shows.
    RegisterStatementKeywords_mibo(0x9001);
    // The 32 statements and the two markers a PRECALC line becomes.
    EXPECT_EQ(g_StatementMap_mibo.Size(), 34u);
    EXPECT_EQ(g_FunctionMap_mibo.Size(), 9u);
    Ctocken_mibo* end = g_StatementMap_mibo.Find("END");
    Ctocken_mibo* exit = g_StatementMap_mibo.Find("EXIT");
    ASSERT_NE(end, nullptr);
    ASSERT_NE(exit, nullptr);
    // EXIT shares the class and even the stored keyword END, so `m_Keyword` does not tell under
    // which key an object was found. Only the pointers show that there are two objects.
    EXPECT_NE(end, exit);
    EXPECT_EQ(typeid(*exit), typeid(CEnd_mibo));
    EXPECT_EQ(exit->m_Keyword, "END");
    Ctocken_mibo* endFunction = g_StatementMap_mibo.Find("LIB_ENDFUNCTION");
    // Stops the test on a missing entry, because the pointer is dereferenced for its dynamic type
    // below.
    ASSERT_NE(endFunction, nullptr);
    EXPECT_NE(endFunction, g_StatementMap_mibo.Find("LIB_ENDSUB"));
    EXPECT_EQ(typeid(*endFunction), typeid(CLib_Endsub_mibo));
    EXPECT_EQ(endFunction->m_Keyword, "LIB_ENDSUB");
    EXPECT_EQ(g_StatementMap_mibo.Find("POKE")->m_ExpectedArguments, 2);
    EXPECT_EQ(g_StatementMap_mibo.Find("POKE")->m_RegistryValue, 0x9001);
    for (const char* absent : {"LOOP", "ENDLOOP", "SET_PTR", "POKE_PTR_INC", "POKE_PTR"})
        EXPECT_FALSE(g_StatementMap_mibo.Contains(absent)) << absent;
    const Cftocken_mibo* shift = g_FunctionMap_mibo.Find("SHIFT_LEFT");
    ASSERT_NE(shift, nullptr);
    EXPECT_EQ(shift->m_ArgumentCount, 2);
    EXPECT_EQ(shift->m_ArgumentType[1], 3);
    EXPECT_EQ(g_FunctionMap_mibo.Find("READ_TIMER")->m_ArgumentCount, 0);
    EXPECT_FALSE(g_FunctionMap_mibo.Contains("PEEK_PTR"));
    // These keys must match the text the preprocessor writes around a PRECALC line. Unlike EXIT,
    // each marker keeps its own name as keyword.
    for (const char* marker : {"OPT_CALC_ON", "OPT_CALC_OFF"}) {
        Ctocken_mibo* generator = g_StatementMap_mibo.Find(marker);
        ASSERT_NE(generator, nullptr) << marker;
        EXPECT_EQ(generator->m_Keyword, marker);
        EXPECT_EQ(generator->m_ExpectedArguments, 0) << marker;
    }
}

} // namespace
