// Built-in calls as expression tokens: emission into the wanted block, file
// and type, conversions, the move from the other file and the spill.
#include "tiger/tests/builtins/builtin_fixture.h"

#include "tiger/expr/expression.h"

#include "compile_error.h"

#include <vector>

namespace {

class TigerCallToken : public TigerBuiltinFixture {
protected:
    std::unique_ptr<CAusdruck_tiger> Call(const std::string& text) {
        TokenList_tiger list;
        int type = 3;
        CompileExpression_tiger(list, text, 0x6000, type);
        EXPECT_EQ(list.size(), 1u);
        return std::move(list[0]);
    }
    // Takes registers of the file until `left` are free.
    std::vector<std::string> Fill(int compute, int firstFile, int left) {
        std::vector<std::string> taken;
        while (Regs().CountFreeRegisters(compute, firstFile) > left) {
            std::string r;
            Regs().AllocRegister(&r, compute, firstFile, 3, nullptr, nullptr);
            taken.push_back(r);
        }
        return taken;
    }
};

TEST_F(TigerCallToken, ResultsAreConvertedToTheWantedType) {
    auto timer = Call("READTIMER()");
    EXPECT_EQ(timer->EmitFunctionCall(1, 1, 7, ""), "XR0 = CCNT0;;\nFXR3:2 = FLOAT R0;;\n");
    EXPECT_EQ(timer->m_ValueRegister, "FXR3:2");
    // A second emission adds nothing.
    EXPECT_EQ(timer->EmitFunctionCall(1, 1, 7, ""), "");

    // A float result in an integer expression is truncated, with or without a target.
    auto cast = Call("CAST_LONGTOFLOAT(X)");
    const std::string truncated = cast->EmitFunctionCall(1, 1, 3, "");
    EXPECT_NE(truncated.find(cast->m_ValueRegister + " = FIX "), std::string::npos) << truncated;

    auto fix = Call("CAST_LONGTOFLOAT(X)");
    std::string r;
    Regs().AllocRegister(&r, 1, 1, 3, nullptr, nullptr);
    const std::string code = fix->EmitFunctionCall(1, 1, 3, r);
    EXPECT_NE(code.find(r + " = FIX "), std::string::npos) << code;
    EXPECT_EQ(code.substr(code.size() - 7), "(T) ;;\n") << code;
    EXPECT_EQ(fix->m_ValueRegister, r);
}

TEST_F(TigerCallToken, AGeneratorErrorLeavesNoArgumentsAndNoRegisters) {
    const int freeJ = Regs().CountFreeRegisters(0, 1), freeX = Regs().CountFreeRegisters(1, 1);
    {
        // ASC of a variable that is not a STRING.
        auto asc = Call("ASC(X)");
        EXPECT_EQ(ErrorOf([&] { asc->EmitFunctionCall(1, 1, 3, ""); }), 8);
        EXPECT_EQ(asc->m_Arguments, nullptr);
        TigerBuiltinServices().elementAddress = [](const std::string&, const std::string&,
                                                   int) -> std::string { RaiseCompileError(10); };
        auto address = Call("GLOBAL_ADR_POINTER(X)");
        EXPECT_EQ(ErrorOf([&] { address->EmitFunctionCall(1, 1, 3, ""); }), 10);
    }
    EXPECT_EQ(Regs().CountFreeRegisters(0, 1), freeJ);
    EXPECT_EQ(Regs().CountFreeRegisters(1, 1), freeX);
}

TEST_F(TigerCallToken, AShortFileSendsTheResultToMemory) {
    // Single registers are free but fewer than three pairs: memory.
    Fill(1, 1, 4);
    auto timer = Call("READTIMER()");
    const std::string code = timer->EmitFunctionCall(1, 1, 3, "");
    EXPECT_EQ(timer->GetKind(), CAusdruck_tiger::kValue);
    EXPECT_EQ(timer->m_IsTemporary, 1);
    EXPECT_EQ(timer->m_Text, "@ILN@2@@TempInt1");
    // Computed in Y, moved back, then stored.
    EXPECT_EQ(code, "YR0 = CCNT0;;\nXR12 = YR0;;\n@ILN@2@@TempInt1;\n.V_ALLIGN(4,2);;\n"
                    "[J29 + @ILN@2@@TempInt1] = XR12 ;;\n")
        << code;
    EXPECT_EQ(timer->m_HasValueRegister, 0);
}

TEST_F(TigerCallToken, StoresIntoOperands) {
    auto token = std::make_unique<CAusdruck_tiger>();
    token->m_Kind = CAusdruck_tiger::kValue;
    for (const auto& [symbol, expected] : std::vector<std::pair<std::string, std::string>>{
             {"@ILN@2@@TempInt1", "[J29 + @ILN@2@@TempInt1] = XR4 ;;\n"},
             {"@FLN@0@A", "L[J28 + @FLN@0@A] = XR4 ;;\n"},
             {"@ILN@E@A", "[K29 + @ILN@E@A] = XR4 ;;\n"},
             {"@ISN@2@A", "[J30 + @ISN@2@A] = XR4 ;;\n"},
             {"@ISN@1@A", "[K30 + @ISN@1@A] = XR4 ;;\n"},
         }) {
        token->m_Text = symbol;
        EXPECT_EQ(token->EmitStoreFromRegister("XR4"), expected);
    }
    token->m_Text = "@ILX@2@A";
    EXPECT_EQ(ErrorOf([&] { token->EmitStoreFromRegister("XR4"); }), 1);
    token->m_Text = "XR4";
    EXPECT_EQ(token->EmitStoreFromRegister("XR4"), "");
    EXPECT_EQ(token->m_ValueRegister, "XR4");
    token->m_HasValueRegister = 0;
}

} // namespace
