// The loop and index-register classes as objects: the statement table
// does not file them.
#include "mibo/stmt/expression_services.h"
#include "mibo/stmt/statements.h"
#include "mibo/tests/stmt/statement_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class MiboPointerClasses : public StmtFixture_mibo {
protected:
    // The lines through objects of the five classes, or the first error.
    Lines_mibo Run(const Lines_mibo& program) {
        const auto make = [](const std::string& key) -> std::unique_ptr<Ctocken_mibo> {
            if (key == "LOOP") return std::make_unique<CLoop_mibo>(key, 0x9001, 1);
            if (key == "ENDLOOP") return std::make_unique<CEndLoop_mibo>(key, 0x9001, 0);
            if (key == "SET_PTR") return std::make_unique<CInitNext_mibo>(key, 0x9001, 2);
            if (key == "POKE_PTR_INC") return std::make_unique<CWriteNext_mibo>(key, 0x9001, 2);
            return std::make_unique<CWriteThis_mibo>(key, 0x9001, 2);
        };
        try {
            for (const std::string& line : program)
                make(line.substr(0, line.find(' ')))->Generate(line);
        } catch (const CCompilerexception& e) {
            return {"error " + std::to_string(e.m_ErrorNumber)};
        }
        return Flush();
    }
};

TEST_F(MiboPointerClasses, NotStatementsOfTheLanguage) {
    for (const char* key : {"LOOP", "ENDLOOP", "SET_PTR", "POKE_PTR_INC", "POKE_PTR"})
        EXPECT_EQ(g_StatementMap_mibo.Find(key), nullptr) << key;
}

TEST_F(MiboPointerClasses, CodeAndErrors) {
    const std::pair<Lines_mibo, Lines_mibo> rows[] = {
        {{"LOOP 10", "POKE_PTR 1, A", "ENDLOOP"},
         {"LDC 0a", "LOOP MA_1_SPRUNGINTERN0", "LDI @IGN@2@A", "STI1", "MA_1_SPRUNGINTERN0:"}},
        {{"LOOP 10", "LOOP 2"}, {"error 8"}},
        // Without an open loop there is no label to define.
        {{"ENDLOOP"}, {"error 8"}},
        {{"LOOP 1", "ENDLOOP", "ENDLOOP"}, {"error 8"}},
        {{"LOOP NOSUCH+1"}, {"error 10"}},
        {{"SET_PTR 2, X"}, {"LDC @IGN@2@X", "STINDEX2"}},
        {{"SET_PTR 2, TABLE[I]"}, {"LDI @ILN@2@I", "ADD @IGA@2@TABLE", "STINDEX2"}},
        {{"SET_PTR 5, X"}, {"error 6"}},
        {{"SET_PTR 0, X"}, {"error 6"}},
        {{"SET_PTR -1, X"}, {"error 6"}},
        {{"SET_PTR N, X"}, {"error 4"}},
        {{"SET_PTR 1, NOSUCH"}, {"error 10"}},
        {{"POKE_PTR_INC 3, A+1"}, {"LDI @IGN@2@A", "ADD 01", "STI3+"}},
        {{"POKE_PTR 4, 7"}, {"LDC 07", "STI4"}},
        {{"POKE_PTR 4"}, {"error 8"}},
    };
    for (const auto& [program, code] : rows) {
        Fresh();
        EXPECT_EQ(Run(program), code) << program.front();
    }
}

TEST_F(MiboPointerClasses, NothingInASuppressedBranch) {
    g_SkipCodeGeneration_mibo = 1;
    EXPECT_EQ(Run({"LOOP 10", "ENDLOOP", "ENDLOOP", "SET_PTR 9, X", "POKE_PTR_INC 1, A", "POKE_PTR 1, A"}),
              Lines_mibo{});
    EXPECT_EQ(g_LoopOpen_mibo, 0);
}

} // namespace
