// The variable map the expression tests compile against: globals A..E, I,
// J, X, Y, V, COUNT; arrays TABLE, T, an external EXT and an "F" array FT;
// a BYREF parameter P, a stack local, a FIFO and DATA array 3.
#pragma once

#include "mibo/tests/support/emit_fixture.h"

#include "compile_error.h"
#include "mibo/front/front_state.h"

#include <functional>

class ExprFixture_mibo : public EmitFixture_mibo {
protected:
    void SetUp() override {
        EmitFixture_mibo::SetUp();
        Fill();
    }
    static void Fill() {
        g_CurrentProcessDigit = 1;
        for (const char* name : {"A", "B", "C", "D", "E", "I", "J", "X", "Y", "V", "COUNT"})
            g_VariableMap_mibo[name] = std::string("@IGN@2@") + name;
        g_VariableMap_mibo["TABLE"] = "@IGA@2@TABLE";
        g_VariableMap_mibo["T"] = "@IGA@2@T";
        g_VariableMap_mibo["EXT"] = "@IGA@E@EXT";
        g_VariableMap_mibo["FT"] = "@FGA@2@FT";
        g_VariableMap_mibo["P"] = "@IRN@2@P";
        g_VariableMap_mibo["LOCAL"] = "@ISN@2@LOCAL";
        g_VariableMap_mibo["FIFO"] = "@IGB@2@FIFO";
        g_VariableMap_mibo["DATA"] = "@JGD@2@DATA";
        g_VariableMap_mibo["DATA[3]"] = "@IGD@2@DATA3";
    }
    void Restart(int level) {
        Start(level);
        Fill();
    }
    std::vector<std::string> Flush() {
        g_InstructionStack->FlushInstructions();
        return out;
    }
    static int ErrorOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const CCompilerexception& e) {
            return e.m_ErrorNumber;
        }
        return 0;
    }
};
