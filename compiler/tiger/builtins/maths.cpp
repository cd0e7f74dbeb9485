// SQRT to ARCCOS: a call of the run-time routine with the argument and the
// result in fixed pairs, the live registers it destroys saved around it;
// constant arguments fold with the host's maths in double.
#include "tiger/builtins/builtins.h"
#include "tiger/builtins/support.h"

#include "tiger/expr/data_types.h"
#include "tiger/expr/expr_state.h"
#include "tiger/front/front_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "port.h"

#include <cmath>
#include <string>
#include <vector>

using namespace tiger_gen;

namespace {

struct MathRow {
    const char* keyword;
    int routine;
    const char* argumentPair; // its test text is "F" + the pair
    const char* resultPair;
    std::vector<std::string> changed;
    bool reserveFirst;
    double (*function)(double);
    bool (*domain)(double);
};

bool Any(double) {
    return true;
}
bool NotNegative(double x) {
    return x >= 0;
}
bool Positive(double x) {
    return x > 0;
}
bool UnitRange(double x) {
    return x >= -1 && x <= 1;
}
double Sqrt(double x) {
    return std::sqrt(x);
}
double Sin(double x) {
    return std::sin(x);
}
double Cos(double x) {
    return std::cos(x);
}
double Log10(double x) {
    return std::log10(x);
}
double Log(double x) {
    return std::log(x);
}
double Exp(double x) {
    return std::exp(x);
}
double Tan(double x) {
    return std::tan(x);
}
double Atan(double x) {
    return std::atan(x);
}
double Asin(double x) {
    return std::asin(x);
}
double Acos(double x) {
    return std::acos(x);
}

const std::vector<MathRow>& Rows() {
    static const std::vector<MathRow> rows = {
        {"SQRT",
         12,
         "XR1:0",
         "XR11:10",
         {"XR3:0", "YR0", "XR7:4", "XR11:8", "XR15:12"},
         false,
         Sqrt,
         NotNegative},
        {"SIN", 10, "XR5:4", "XR9:8", {"XR3:0", "XR7:4", "XR11:8", "J16"}, true, Sin, Any},
        {"COS", 11, "XR5:4", "XR9:8", {"XR3:0", "XR7:4", "XR11:8", "J16"}, true, Cos, Any},
        {"LOG",
         14,
         "XR5:4",
         "XR9:8",
         {"XR3:0", "XR7:4", "XR11:8", "XR15:12", "YR0", "J16"},
         false,
         Log10,
         Positive},
        {"LN",
         13,
         "XR5:4",
         "XR9:8",
         {"XR3:0", "XR7:4", "XR11:8", "XR15:12", "YR0", "J16"},
         false,
         Log,
         NotNegative},
        {"EXP",
         15,
         "XR5:4",
         "XR9:8",
         {"XR3:0", "XR7:4", "XR11:8", "XR15:12", "XR17:16", "J16"},
         false,
         Exp,
         Any},
        {"TAN",
         16,
         "XR5:4",
         "XR9:8",
         {"XR3:0", "XR7:4", "XR11:8", "XR15:12", "XR17:16", "J16"},
         false,
         Tan,
         Any},
        {"ARCTAN", 17, "XR5:4", "XR9:8", {"XR3:0", "XR7:4", "XR11:8", "XR15:12", "J17:16"}, false, Atan, Any},
        {"ARCSIN",
         18,
         "XR5:4",
         "XR9:8",
         {"XR3:0", "YR0", "XR7:4", "XR11:8", "XR15:12", "XR17:16", "J16", "K16"},
         false,
         Asin,
         UnitRange},
        {"ARCCOS",
         19,
         "XR5:4",
         "XR9:8",
         {"XR3:0", "YR0", "XR7:4", "XR11:8", "XR15:12", "XR17:16", "J16", "K16"},
         false,
         Acos,
         UnitRange},
    };
    return rows;
}

const MathRow& RowOf(const std::string& keyword) {
    for (const MathRow& row : Rows())
        if (keyword == row.keyword) return row;
    RaiseCompileError(1);
}

// Debug Mode: a negative argument becomes 0 and error 2 goes to PROZESS_FEHLER.
std::string NegativeArgumentTest(const CParaOpt_tiger& a) {
    if (!a.m_Compute) RaiseCompileError(1);
    const std::string check = Alloc(1, PickRegisterFile_tiger(1), 3);
    const std::string bare = StripRegisterPrefix(a.m_Register);
    const std::string test = a.m_FirstFile ? "IF XALT;" : "IF YALT;";
    std::string code = a.m_Register + " = PASS " + bare + ";" + check + " = 02;;\n";
    code += test + "do , [j31 + @IGN@2@PROZESS_FEHLER]  = " + check + " ;;\n";
    code += test + "do ," + a.m_Register + " = " + bare + " - " + bare + ";;\n";
    Release(check);
    return code;
}

} // namespace

std::string CMathBuiltin_tiger::FoldConstant(ArgumentList_tiger& arguments) {
    if (!AreArgumentsConstant(arguments)) RaiseCompileError(1);
    const MathRow& row = RowOf(m_Keyword);
    const double x = ParseConstantText_tiger(arguments[0]->m_ConstantText);
    if (!row.domain(x)) RaiseCompileError(99);
    const double y = row.function(x);
    if (!std::isfinite(y)) RaiseCompileError(99);
    return FormatConstant_tiger(port::FormatGcvt(y, 32), 7);
}

std::string CMathBuiltin_tiger::Generate(std::string callText, std::string result, int computeBlock,
                                         int firstFile, ArgumentList_tiger& arguments) {
    const MathRow& row = RowOf(m_Keyword);
    std::string code = Cftocken_tiger::Generate(callText, result, computeBlock, firstFile, arguments);
    if (arguments.empty() || !arguments[0]) RaiseCompileError(1);
    const CParaOpt_tiger& a = *arguments[0];
    if (row.routine == 12 && g_DebugMode_tiger) code += NegativeArgumentTest(a);
    auto& alloc = Allocator();
    const bool pushed = alloc.IsCjmpReserved();
    alloc.ReserveCjmp();
    if (pushed) code += EmitPush_tiger("CJMP", 1, 2);
    const std::string pair = row.argumentPair;
    std::string save, restore;
    if (row.reserveFirst) alloc.ReserveRegister(pair);
    alloc.SaveRegistersAroundCall(row.changed.data(), static_cast<int>(row.changed.size()), &save, &restore,
                                  result);
    if (!row.reserveFirst) alloc.ReserveRegister(pair);
    code += save;
    if (a.m_Register != "F" + pair) code += pair + " = " + a.m_Register + ";;\n";
    code += "CALL @CALL_ADDRESS@" + std::to_string(row.routine) + "(ABS);;\n";
    alloc.ReleaseRegister(pair);
    if (result != "F" + std::string(row.resultPair)) code += result + " = " + row.resultPair + ";;\n";
    code += restore;
    if (pushed) code += EmitPop_tiger("CJMP", 1, 2);
    alloc.ReleaseRegister("CJMP");
    ReleaseArguments(arguments);
    return code;
}
