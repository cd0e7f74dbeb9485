/*
 * Answers questions about a variable from the letters at fixed places in its symbol: the second
 * character gives the data type, the third tells whether it lives in a register. Source names
 * first go through g_VariableMap_tiger to their symbol, and bracketed operands are first reduced
 * to their base name. The last answer for a name is kept until the generation of the map changes.
 * An unknown name is a compile error when its type is asked for, but simply "no register" when the
 * register flag is.
 */
#include "tiger/expr/data_types.h"

#include "tiger/program.h"

#include "compile_error.h"
#include "text_utils.h"

int GetSymbolDataType_tiger(const std::string& symbolIn) {
    // Most symbols are looked at as they come: only a bracketed one or a
    // structure element is copied.
    std::string own, structure;
    const std::string* at = &symbolIn;
    if (!symbolIn.empty() && symbolIn[0] == '[') {
        int isRegister = 0;
        own = GetArrayBaseName_tiger(symbolIn, &isRegister, IsRegisterVariable_tiger);
        at = &own;
    }
    if (StartsWith(*at, "@JGD") || StartsWith(*at, "@JGB")) {
        // Drops the seven characters of the prefix and everything after the first index:
        // "@JGD@X@ab[2][1]" is looked up as "ab[2]".
        std::string key = at->size() > 7 ? at->substr(7) : std::string();
        const size_t close = key.find(']');
        if (close != std::string::npos) key.resize(close + 1);
        auto it = g_VariableMap_tiger.find(key);
        if (it == g_VariableMap_tiger.end()) RaiseCompileError(16);
        // The original text is kept because `at` moves on to the mapped symbol, which no longer
        // shows a second index.
        structure = *at;
        own = it->second;
        at = &own;
    }
    const std::string& symbol = *at;
    if (symbol.size() < 2) RaiseCompileError(9);
    switch (symbol[1]) {
    case 'D':
        return 6;
    case 'F':
        return 7;
    case 'H':
        return 8;
    case 'I':
    case 'J':
    case 'L':
        return 3;
    case 'K':
        return 5;
    // A whole string is type 10, one indexed element of it type 3. In a structure element the
    // first bracket belongs to the key, so only "][" marks an indexed string: "ab[2]" gives 10 and
    // "ab[2][1]" gives 3.
    case 'S': {
        if (!structure.empty()) {
            const size_t at = structure.find("][");
            return at != std::string::npos && at > 0 ? 3 : 10;
        }
        const size_t at = symbol.find('[');
        return at != std::string::npos && at > 0 ? 3 : 10;
    }
    default:
        RaiseCompileError(9);
    }
}

namespace {

// The last name asked about and its answer, kept while the variable map
// stays as it was: a statement asks about its target several times.
struct KeptAnswer {
    std::string name;
    uint64_t generation = 0;
    int answer = 0;
    // The generation is compared as well as the name, so a change of the map makes the kept answer
    // void.
    bool Holds(const std::string& asked) const {
        return generation == g_VariableMap_tiger.Generation() && name == asked;
    }
    int Keep(const std::string& asked, int value) {
        name = asked;
        generation = g_VariableMap_tiger.Generation();
        return answer = value;
    }
};

} // namespace

int GetVariableDataType_tiger(const std::string& name) {
    const size_t at = name.find('[');
    if (at == std::string::npos || at == 0) {
        // Most names have no index: looked up as they are, without copies.
        static KeptAnswer kept;
        if (kept.Holds(name)) return kept.answer;
        auto it = g_VariableMap_tiger.find(name);
        // Raised before anything is kept, so a failed lookup leaves the previous answer in place.
        if (it == g_VariableMap_tiger.end()) RaiseCompileError(10);
        return kept.Keep(name, GetSymbolDataType_tiger(it->second));
    }
    auto it = g_VariableMap_tiger.find(name.substr(0, at));
    if (it == g_VariableMap_tiger.end()) RaiseCompileError(10);
    // The index is put back behind the symbol, as it decides between a string and its element.
    return GetSymbolDataType_tiger(it->second + name.substr(at));
}

int GetMemoryClass_tiger(const std::string& line) {
    const size_t at = line.find("AT ");
    if (at == std::string::npos || at == 0) return -1;
    const std::string text = RemoveBlanks(line.substr(at + 3));
    if (StartsWith(text, "PM_LOCAL")) return 0;
    if (StartsWith(text, "EM_LOCAL")) return 1;
    if (StartsWith(text, "DM_LOCAL")) return 2;
    if (StartsWith(text, "DRAM_EXTERN")) return 3;
    return -1;
}

namespace {

int IsRegisterVariableName(const std::string& name) {
    // A symbol carries its own answer and needs no lookup: "@ILA@C@STRING" has L in third place
    // and gives 0.
    if (name.size() > 6 && name[0] == '@' && name[4] == '@') return name[2] == 'R' ? 1 : 0;
    static KeptAnswer kept;
    if (kept.Holds(name)) return kept.answer;
    const size_t at = name.find('[');
    auto it = at != std::string::npos && at > 0
                  ? g_VariableMap_tiger.find(std::string_view(name).substr(0, at))
                  : g_VariableMap_tiger.find(name);
    // The answer 0 for an unknown name is kept too, until the map changes.
    return kept.Keep(
        name, it != g_VariableMap_tiger.end() && it->second.size() > 2 && it->second[2] == 'R' ? 1 : 0);
}

} // namespace

int IsRegisterVariable_tiger(const std::string& name) {
    if (name.empty() || name[0] != '[') return IsRegisterVariableName(name);
    int flag = 0;
    // Passes itself as the test for references inside the brackets, so nested operands are
    // resolved by the same rules.
    return IsRegisterVariableName(GetArrayBaseName_tiger(name, &flag, IsRegisterVariable_tiger));
}

int IsDataStructNumberFree_tiger(int number) {
    // Entries are numbered from 1 up to and including the count.
    for (int i = 1; i <= g_DataStructCount_tiger; ++i)
        if (g_DataStructTable_tiger[i].number == number) return 0;
    return 1;
}

void RefuseNonIntegerValue_tiger(int type, bool int64Too) {
    if (type == 5 || type == 6 || type == 7 || type == 10 || (int64Too && type == 8)) RaiseCompileError(54);
}
