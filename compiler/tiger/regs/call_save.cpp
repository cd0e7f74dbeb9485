// Saving live registers on software stack 2 around a run-time call.
#include "tiger/regs/allocator.h"

#include "tiger/expr/expr_state.h"

#include "build_settings.h"
#include "compile_error.h"

#include <deque>

namespace {

struct Entry {
    std::string text;
    bool saved = false;
};

const char* PairPrefix(int count) {
    return count == 2 ? "L" : count == 4 ? "Q" : "";
}

std::string Pair(const std::string& file, int high, int low) {
    return file + std::to_string(high) + ":" + std::to_string(low);
}

// The entries that stay around a result register: the rest of its pair or quad.
void AddAroundResult(const std::string& entry, const std::string& result, std::vector<Entry>& list) {
    if (!IsSameRegister(entry, result)) {
        list.push_back({entry});
        return;
    }
    RegisterDescriptor e, r;
    ParseRegisterName(entry, &e);
    ParseRegisterName(result, &r);
    if (e.low == r.low && e.high == r.high) return;
    const std::string file = RegisterFileName(r);
    const int n = r.low;
    if (r.count == 1 && e.count == 2) {
        list.push_back({file + std::to_string(n == e.low ? e.high : e.low)});
    } else if (r.count == 1 && e.count == 4) {
        switch (n % 4) {
        case 0:
            list.push_back({file + std::to_string(n + 1)});
            list.push_back({Pair(file, n + 3, n + 2)});
            break;
        case 1:
            list.push_back({file + std::to_string(n - 1)});
            list.push_back({Pair(file, n + 2, n + 1)});
            break;
        case 2:
            list.push_back({file + std::to_string(n + 1)});
            list.push_back({Pair(file, n - 1, n - 2)});
            break;
        default:
            list.push_back({file + std::to_string(n - 1)});
            list.push_back({Pair(file, n - 2, n - 3)});
            break;
        }
    } else if (r.count == 2 && e.count == 4) {
        list.push_back({n % 4 == 0 ? Pair(file, n + 3, n + 2) : Pair(file, n - 1, n - 2)});
    }
    // Any other overlap lies inside the result: dropped.
}

void SaveAndRestore(std::vector<Entry>& list, const std::vector<bool>& toSave, std::string* saveCode,
                    std::string* restoreCode) {
    const std::string& sp = g_Stack2Pointer_tiger;
    std::deque<std::string> restore;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!toSave[i]) continue;
        RegisterDescriptor d;
        ParseRegisterName(list[i].text, &d);
        g_Stack2Used_tiger = 1;
        *saveCode += std::string(PairPrefix(d.count)) + "[" + sp + " += 4] = " + list[i].text + ";;\n";
        restore.push_front(list[i].text);
        g_Stack2Usage_tiger += 4;
        list[i].saved = true;
    }
    if (restore.empty()) return;
    int offset = 0;
    for (const std::string& text : restore) {
        RegisterDescriptor d;
        ParseRegisterName(text, &d);
        offset += 4;
        *restoreCode +=
            text + " = " + PairPrefix(d.count) + "[" + sp + " + -" + StackOffsetText_tiger(offset) + "];;\n";
    }
    *restoreCode += sp + " = " + sp + " + -" + StackOffsetText_tiger(offset) + ";;\n";
}

} // namespace

void CRegisterBelegung_tiger::SaveRegistersAroundCall(const std::string* changed, int count,
                                                      std::string* saveCode, std::string* restoreCode,
                                                      const std::string& result) {
    std::vector<Entry> list;
    for (int i = 0; i < count; ++i) {
        if (result.empty())
            list.push_back({changed[i]});
        else
            AddAroundResult(changed[i], result, list);
    }
    if (list.size() > 100) RaiseCompileError(1);
    std::vector<bool> toSave(list.size(), false);
    for (size_t i = 0; i < list.size(); ++i) {
        RegisterDescriptor d;
        ParseRegisterName(list[i].text, &d);
        // A high-priority process works in the alternate window: what lies
        // outside it belongs to the interrupted code.
        if (g_HighPriorityProcess && ((d.isCompute && d.low < m_XYLow) || (!d.isCompute && d.low > m_JKLow)))
            toSave[i] = true;
        if (!toSave[i] && IsRegisterInUse(list[i].text)) toSave[i] = true;
    }
    SaveAndRestore(list, toSave, saveCode, restoreCode);
    std::vector<std::string> names;
    for (const Entry& e : list) {
        if (!e.saved) ForgetRegisterValue(e.text);
        names.push_back(e.text);
    }
    MarkRegistersUsed(&names);
}

void CRegisterBelegung_tiger::SpillRegistersToStack(const std::string* registers, int count,
                                                    std::string* saveCode, std::string* restoreCode) {
    std::vector<Entry> list;
    for (int i = 0; i < count; ++i)
        list.push_back({registers[i]});
    SaveAndRestore(list, std::vector<bool>(list.size(), true), saveCode, restoreCode);
    std::vector<std::string> names;
    for (const Entry& e : list)
        names.push_back(e.text);
    MarkRegistersUsed(&names);
}
