#include "sharc/expr/store.h"

#include "arguments.h"
#include "build_settings.h"
#include "compile_error.h"
#include "port.h"
#include "sharc/expr/data_types.h"
#include "sharc/expr/expr_internal.h"
#include "sharc/expr/expr_state.h"
#include "sharc/expr/expression.h"
#include "sharc/expr/operand_tests.h"
#include "sharc/expr/register_pool.h"
#include "sharc/program.h"
#include "text_utils.h"

namespace {

struct StoreOut {
    std::string& setup;
    std::string& a1;
    std::string& a2;
};

std::string ReferenceStore(const std::string& v, const std::string& target, StoreOut& out,
                           int processorCode) {
    size_t p = target.find('[');
    std::string a;
    if (p == std::string::npos || p < 1) {
        if (LookupVariableRegister_adsp(target, a)) return "DM( 0 , " + a + " ) = " + v + ";\n";
        std::string i = AllocIRegister_adsp(1);
        std::string r = AllocRRegister_adsp(1);
        out.a1 = i;
        auto it = g_VariableMap.find(target);
        if (it == g_VariableMap.end()) RaiseCompileError(1);
        out.setup = r + " = DM( " + it->second + " , I0) ;\n" + i + " = " + r + ";\n";
        FreeRegister_adsp(r);
        return "DM( 0 , " + i + " ) = " + v + ";\n";
    }
    std::string base = target.substr(0, p);
    std::string rest = target.substr(p + 1);
    size_t last = rest.rfind(']');
    std::string index = last == std::string::npos ? rest : rest.substr(0, last);
    bool runtime = false, doubling = false;
    if (processorCode == 21160) {
        auto it = g_VariableMap.find(base);
        char cls = it == g_VariableMap.end() ? '\0' : At(it->second, 5);
        runtime = cls == 'U';
        doubling = !runtime && cls == 'E';
    }
    if (LookupVariableRegister_adsp(base, a)) {
        std::string m = AllocMRegister_adsp(1);
        std::string r = AllocRRegister_adsp(1);
        out.a1 = m;
        out.setup = CompileIntegerExpression_adsp(index, r, processorCode);
        if (doubling) out.setup += r + " = LSHIFT " + r + " BY 1 ;\n";
        if (runtime) {
            std::string t1 = AllocRRegister_adsp(1);
            std::string t2 = AllocRRegister_adsp(1);
            out.setup += t1 + " = 10800000H ;\n" + t2 + " = " + a + ";\n";
            out.setup += "COMP( " + t2 + " , " + t1 + " );\n";
            out.setup += "IF GE " + r + " = LSHIFT " + r + " BY 1 ;\n";
            FreeRegister_adsp(t1);
            FreeRegister_adsp(t2);
        }
        out.setup += m + " = " + r + ";\n";
        FreeRegister_adsp(r);
        return "DM( " + m + " , " + a + " ) = " + v + ";\n";
    }
    std::string i = AllocIRegister_adsp(1);
    out.a2 = i;
    std::string m = AllocMRegister_adsp(1);
    std::string r = AllocRRegister_adsp(1);
    std::string pr = AllocRRegister_adsp(1);
    out.a1 = m;
    out.setup = CompileIntegerExpression_adsp(index, r, processorCode);
    auto it = g_VariableMap.find(base);
    if (it == g_VariableMap.end()) RaiseCompileError(1);
    out.setup += pr + " = DM( " + it->second + " , I0) ;\n";
    if (doubling) out.setup += r + " = LSHIFT " + r + " BY 1 ;\n";
    if (runtime) {
        std::string t = AllocRRegister_adsp(1);
        out.setup += t + " = 10800000H ;\n";
        out.setup += "COMP( " + pr + " , " + t + " );\n";
        out.setup += "IF GE " + r + " = LSHIFT " + r + " BY 1 ;\n";
        FreeRegister_adsp(t);
    }
    out.setup += m + " = " + r + ";\n" + i + " = " + pr + ";\n";
    FreeRegister_adsp(r);
    FreeRegister_adsp(pr);
    return "DM( " + m + " , " + i + " ) = " + v + ";\n";
}

// A store whose memory class has no base register would silently do nothing.
std::string BaseOf(char cls) {
    switch (cls) {
    case 'L':
        return "I0";
    case 'E':
        return "I1";
    case 'F':
        return "I2";
    default:
        RaiseCompileError(1);
    }
}

std::string ScalarStore(const std::string& v, const std::string& s) {
    if (At(s, 2) != 'L') return "DM(" + s + ") = " + v + ";\n";
    if (At(s, 6) != 'D') return "PM(" + s + ",I9) = " + v + ";\n";
    return "DM(" + s + "," + BaseOf(At(s, 5)) + ") = " + v + ";\n";
}

std::string ArrayStore(const std::string& v, const std::string& w, const std::string& s, StoreOut& out,
                       int processorCode) {
    size_t p = w.find('[');
    if (At(s, 2) != 'L') {
        std::string base = w.substr(0, p);
        size_t last = w.rfind(']');
        if (p == std::string::npos) RaiseCompileError(12);
        if (last == std::string::npos || last < p) RaiseCompileError(13);
        std::string index = w.substr(p + 1, last - p - 1);
        std::string j = AllocRRegister_adsp(1);
        out.setup = CompileIntegerExpression_adsp(index, j, processorCode);
        bool data = At(s, 6) == 'D';
        std::string m = data ? AllocMRegister_adsp(1) : AllocDag2MRegister_adsp(1);
        std::string i = data ? AllocIRegister_adsp(1) : AllocDag2IRegister_adsp(1);
        out.a1 = m;
        out.a2 = i;
        out.setup += m + " = " + j + ";\n" + i + " = " + base + ";\n";
        FreeRegister_adsp(j);
        return (data ? "DM(" : "PM(") + m + "," + i + ") = " + v + ";\n";
    }
    bool doubling = At(s, 5) == 'E' && processorCode == 21160;
    if (p == std::string::npos) RaiseCompileError(12);
    std::string base = w.substr(0, p);
    size_t last = w.rfind(']');
    if (last == std::string::npos || last < p) RaiseCompileError(13);
    std::string index = w.substr(p + 1, last - p - 1);
    std::string j = AllocRRegister_adsp(1);
    std::string t = AllocRRegister_adsp(1);
    if (TrimLeadingBlanks(index).empty()) RaiseCompileError(8);
    std::string k;
    bool constant = EmitLocalArrayIndex_adsp(out.setup, base, index, j, t, doubling, processorCode, k);
    FreeRegister_adsp(t);
    if (At(s, 6) == 'D') {
        std::string m = AllocMRegister_adsp(1);
        out.a1 = m;
        if (constant) {
            if (doubling) k = DoubledConstant_adsp(k);
            out.setup = m + " = " + base + " + " + k + ";\n";
        } else {
            out.setup += m + " = " + j + ";\n";
        }
        FreeRegister_adsp(j);
        return "DM(" + m + "," + BaseOf(At(s, 5)) + ") = " + v + ";\n";
    }
    std::string m = AllocDag2MRegister_adsp(1);
    out.a1 = m;
    if (constant)
        out.setup = m + " = " + base + " + " + k + ";\n";
    else
        out.setup += m + " = " + j + ";\n";
    FreeRegister_adsp(j);
    return "PM(" + m + ",I9) = " + v + ";\n";
}

std::string PackedStore(const std::string& v, const std::string& k, const std::string& p) {
    std::string x = AllocRRegister_adsp(1);
    std::string y = AllocRRegister_adsp(1);
    std::string g1 = NewInternalJumpLabel();
    std::string g2 = NewInternalJumpLabel();
    std::string c;
    c += x + " = " + k + ";\n";
    c += y + " = 1;\n";
    c += y + " = " + y + " AND " + x + " ;\n";
    c += x + " = 0FFFF;\n";
    c += v + " = " + v + " AND " + x + " ;\n";
    c += x + " = 0;\n";
    c += "COMP( " + y + " , " + x + " );\n";
    c += "IF EQ JUMPR(PC , " + g1 + " ) ;\n";
    c += x + " = " + k + ";\n";
    c += x + " = LSHIFT " + x + " BY 0FFFFFFFF;\n";
    c += x + " = " + x + " + 1;\n";
    c += k + " = " + x + ";\n";
    c += x + " = DM( " + k + " , " + p + " );\n";
    c += y + " = 0FFFF0000;\n";
    c += x + " = " + x + " AND " + y + " ;\n";
    c += v + " = " + v + " OR " + x + " ;\n";
    c += "DM( " + k + " , " + p + " ) = " + v + ";\n";
    c += "JUMPR(PC, " + g2 + " );\n";
    c += g1 + ":;\n";
    c += x + " = " + k + ";\n";
    c += x + " = LSHIFT " + x + " BY 0FFFFFFFF;\n";
    c += k + " = " + x + ";\n";
    c += v + " = LSHIFT " + v + " BY 10;\n";
    c += x + " = DM( " + k + " , " + p + " );\n";
    c += y + " = 0FFFF;\n";
    c += x + " = " + x + " AND " + y + " ;\n";
    c += v + " = " + v + " OR " + x + " ;\n";
    c += "DM( " + k + " , " + p + " ) = " + v + ";\n";
    c += g2 + ":;\n";
    FreeRegister_adsp(x);
    FreeRegister_adsp(y);
    return c;
}

std::string DataStore(const std::string& v, const std::string& w, const std::string& s, StoreOut& out,
                      int processorCode) {
    if (processorCode != 21062 && processorCode != 21160)
        RaiseCompileError(1); // no DATA pointer table known for this processor
    size_t open = w.find('[');
    size_t close = w.find(']', open);
    std::string n = RemoveBlanks(w.substr(open + 1, close - open - 1));
    auto it = g_VariableMap.find("DATA[" + n + "]");
    std::string symbol = it == g_VariableMap.end() ? s : it->second;
    char kind = At(s, 3);
    bool packed = At(symbol, 1) == 'J' && At(symbol, 5) != 'L';
    bool shortLocal = At(symbol, 1) == 'J' && At(symbol, 5) == 'L';
    bool doubled = At(symbol, 5) == 'E' && processorCode == 21160;
    std::string table = DataPointerAddress_adsp(port::Atoi32(n), processorCode);
    std::string store;
    if (kind == 'B') {
        std::string p = AllocIRegister_adsp(1);
        std::string q = shortLocal ? AllocIRegister_adsp(1) : std::string();
        std::string k = AllocMRegister_adsp(1);
        std::string wr = AllocRRegister_adsp(1), sz = AllocRRegister_adsp(1), rd = AllocRRegister_adsp(1),
                    z = AllocRRegister_adsp(1);
        std::string l1 = NewInternalJumpLabel(), l2 = NewInternalJumpLabel();
        out.a1 = p;
        out.a2 = k;
        std::string d = shortLocal ? q : p;
        std::string& c = out.setup;
        c += p + " = DM(" + table + " ) ;\n";
        if (shortLocal) {
            c += z + " = " + p + " ;\n";
            c += z + " = LSHIFT " + z + " BY 0FFFFFFFF;\n";
            c += q + " = " + z + " ;\n";
        }
        c += z + " = " + z + " - " + z + " , " + wr + " = DM(4 , " + d + " );\n";
        c += wr + " = " + wr + " + 1 , " + sz + " = DM(1 , " + d + " );\n";
        c += "COMP( " + wr + " , " + sz + " ) , " + rd + " = DM(3 , " + d + " );\n";
        c += "IF LE JUMPR(PC , " + l1 + " ) , ELSE " + wr + " = " + z + " + 1 ;\n ";
        c += "COMP( " + rd + " , " + z + " ) ;\n ";
        c += "IF EQ " + rd + " = " + wr + " + 1 ;\n";
        c += "DM(3 , " + d + " ) = " + rd + " ;\n";
        c += l1 + ":;\n";
        if (doubled) {
            std::string t = AllocRRegister_adsp(1);
            c += t + " = LSHIFT " + wr + " BY 1 ;\n";
            c += "COMP( " + wr + " , " + rd + " ) , " + k + " = " + t + " ;\n";
            FreeRegister_adsp(t);
        } else {
            c += "COMP( " + wr + " , " + rd + " ) , " + k + " = " + wr + " ;\n";
        }
        c += "IF NE JUMPR(PC , " + l2 + " ) , ELSE " + z + " = " + z + " + 1 ;\n";
        c += rd + " = " + wr + " + 1 ;\n";
        c += "COMP( " + rd + " , " + sz + " );\n";
        c += "IF GT " + rd + " = " + z + " ;\n";
        c += "DM(3 , " + d + " ) = " + rd + " ;\n";
        c += l2 + ":;\n";
        c += "DM(4 , " + d + " ) = " + wr + " ;\n";
        c += wr + " = DM(0," + d + " ) ;\n";
        c += p + " = " + wr + " ;\n";
        for (const std::string* r : {&wr, &sz, &rd, &z, &q})
            FreeRegister_adsp(*r);
        return packed ? PackedStore(v, k, p) : "DM( " + k + " , " + p + " ) = " + v + ";\n";
    }
    std::string p = AllocIRegister_adsp(1);
    std::string k = AllocMRegister_adsp(1);
    out.a1 = p;
    out.a2 = k;
    std::string baseLine = p + " = DM(" + table + " ) ;\n";
    if (kind == 'D') {
        if (At(symbol, 2) == 'L') RaiseCompileError(1);
        std::string rest = w.substr(open + 1);
        size_t second = rest.find('[');
        size_t last = rest.rfind(']');
        std::string x = second == std::string::npos || last == std::string::npos || last < second
                            ? std::string()
                            : rest.substr(second + 1, last - second - 1);
        if (RemoveBlanks(x).empty()) RaiseCompileError(26);
        if (IsConstantIndex_adsp(x)) {
            std::string c = ConstantIndexOffset_adsp(x, doubled);
            if (shortLocal) {
                std::string y = AllocRRegister_adsp(1);
                out.setup =
                    y + " = " + c + " ;\n" + y + " = " + y + " + 1 ;\n" + k + " = " + y + " ;\n" + baseLine;
                FreeRegister_adsp(y);
            } else {
                out.setup = k + " = " + c + " ;\n" + baseLine;
            }
        } else {
            std::string y = AllocRRegister_adsp(1);
            out.setup = CompileIntegerExpression_adsp(x, y, processorCode) + baseLine;
            if (shortLocal) out.setup += y + " = " + y + " + 1 ;\n";
            if (doubled) out.setup += y + " = LSHIFT " + y + " BY 1 ;\n";
            out.setup += k + " = " + y + " ;\n";
            FreeRegister_adsp(y);
        }
        if (g_ExprState_adsp.debugMode) out.setup += EmitDataBoundsCheck_adsp(k, p, doubled);
        return packed ? PackedStore(v, k, p) : "DM( " + k + " , " + p + " ) = " + v + ";\n";
    }
    // Two-dimensional structure.
    std::string number, i1, i2;
    SplitArrayIndices(w, number, i1, i2);
    auto dim = g_DataTableDimensions.find("DATA[" + number + "]");
    if (dim == g_DataTableDimensions.end()) RaiseCompileError(16);
    if (RemoveBlanks(i1).empty()) RaiseCompileError(26);
    if (IsConstantIndex_adsp(i1)) {
        long long c =
            static_cast<long long>(ParseNumberLiteral(dim->second)) * (ParseNumberLiteral(i1) - 1ll);
        if (RemoveBlanks(i2).empty()) RaiseCompileError(8);
        if (IsConstantIndex_adsp(i2)) {
            c += ParseNumberLiteral(i2);
            if (doubled) c *= 2;
            out.setup = k + " = " + HexWord_adsp(c) + " ;\n" + baseLine;
        } else {
            std::string m1 = AllocRRegister_adsp(1);
            std::string b1 = AllocRRegister_adsp(1);
            out.setup = CompileIntegerExpression_adsp(i2, m1, processorCode);
            out.setup += b1 + " = " + HexWord_adsp(c) + " ;\n";
            out.setup += b1 + " = " + m1 + " + " + b1 + " ;\n";
            if (doubled) out.setup += b1 + " = LSHIFT " + b1 + " BY 1 ;\n";
            out.setup += k + " = " + b1 + " ;\n" + baseLine;
            FreeRegister_adsp(m1);
            FreeRegister_adsp(b1);
        }
    } else {
        std::string e1 = AllocRRegister_adsp(1);
        std::string m1 = AllocRRegister_adsp(1);
        std::string c = EmitDataRowOffset_adsp(i1, i2, FormatIntegerConstant_adsp(dim->second), m1, e1,
                                               doubled, processorCode);
        out.setup = c + baseLine + k + " = " + m1 + " ;\n";
        FreeRegister_adsp(m1);
        FreeRegister_adsp(e1);
    }
    if (g_ExprState_adsp.debugMode) out.setup += EmitDataBoundsCheck_adsp(k, p, doubled);
    return "DM( " + k + " , " + p + " ) = " + v + ";\n";
}

} // namespace

std::string EmitStoreToVariable_adsp(const std::string& valueRegister, const std::string& target,
                                     std::string& setup, std::string& addressRegister1,
                                     std::string& addressRegister2, int processorCode) {
    setup.clear();
    addressRegister1.clear();
    addressRegister2.clear();
    StoreOut out{setup, addressRegister1, addressRegister2};
    if (IsRegisterVariable_adsp(target)) return ReferenceStore(valueRegister, target, out, processorCode);
    std::string mapped;
    if (LookupVariableRegister_adsp(target, mapped)) return {};
    std::string name = target, index;
    bool indexed = false;
    size_t open = target.find('[');
    if (open != std::string::npos && open > 0) {
        index = target.substr(open);
        name = target.substr(0, open);
        indexed = true;
    }
    std::string symbol;
    bool found = false;
    auto it = g_VariableMap.find(name);
    if (it != g_VariableMap.end()) {
        symbol = it->second;
        found = true;
    }
    std::string resolved = symbol;
    if (found && symbol.rfind("@JGD", 0) == 0) {
        std::string key = symbol + index;
        size_t close = key.find(']');
        if (close != std::string::npos) key.erase(close + 1);
        key = key.size() > 8 ? key.substr(8) : std::string();
        auto data = g_VariableMap.find(key);
        found = data != g_VariableMap.end();
        resolved = found ? data->second : std::string();
        if (At(resolved, 3) != 'B' && index.find("][") == std::string::npos) RaiseCompileError(12);
        if (found && At(resolved, 3) == 'B' && indexed && index.find("][") != std::string::npos)
            RaiseCompileError(113);
    }
    std::string working = indexed ? symbol + index : symbol;
    if (!found) RaiseCompileError(5);
    switch (At(resolved, 3)) {
    case 'N':
        if (indexed) RaiseCompileError(5);
        return ScalarStore(valueRegister, symbol);
    case 'A':
        return ArrayStore(valueRegister, working, resolved, out, processorCode);
    case 'B':
    case 'D':
    case 'T':
        return DataStore(valueRegister, working, resolved, out, processorCode);
    default:
        RaiseCompileError(1); // a target the store does not know would be dropped silently
    }
}
