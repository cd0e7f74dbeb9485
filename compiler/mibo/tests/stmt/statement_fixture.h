// Statement lines through the registry's generators, with the real
// expression compiler and the expression tests' variables.
#pragma once

#include "expr/expr_fixture.h"

#include "front/front.h"
#include "front/front_state.h"
#include "stmt/stmt_state.h"

#include <string>
#include <vector>

class StatementFixture_mibo : public ExprFixture_mibo {
protected:
    using Lines = std::vector<std::string>;

    void SetUp() override {
        ExprFixture_mibo::SetUp();
        RegisterStatementKeywords_mibo(0x9001);
    }
    // A new compile.
    void Fresh() {
        Restart(0);
        RegisterStatementKeywords_mibo(0x9001);
    }
    // The code of the statement lines, or the first error as "error n".
    Lines Compile(const Lines& program) {
        try {
            for (const std::string& line : program) {
                Ctocken_mibo* generator = g_StatementMap_mibo.Find(line.substr(0, line.find_first_of(" (")));
                if (!generator) return {"no generator for " + line};
                generator->Generate(line);
            }
        } catch (const CCompilerexception& e) {
            return {"error " + std::to_string(e.m_ErrorNumber)};
        }
        return Flush();
    }
};
