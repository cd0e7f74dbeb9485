#include "operand_tests.h"

#include "front/front_state.h"
#include "text_utils.h"

int IsNumericConstant(const std::string& text) {
    if (text.empty()) return 0;
    std::string t = RemoveBlanks(text);
    if (t.empty()) return 0;
    if (t[0] == '-') t.erase(0, 1);
    if (t.empty() || t[0] < '0' || t[0] > '9') return 0;
    return t.find_first_of("IJKLMNOPQRSTUVWXYZ+-*/()&|^%") == std::string::npos ? 1 : 0;
}

int IsRegisterVariable_adsp(const std::string& name) {
    if (name.size() > 6 && name[0] == '@' && name[4] == '@') return name[2] == 'R' ? 1 : 0;
    std::string key = name;
    size_t open = name.find('[');
    if (open != std::string::npos && open > 0) key = name.substr(0, open);
    auto it = g_VariableMap.find(key);
    return it != g_VariableMap.end() && it->second.size() > 2 && it->second[2] == 'R' ? 1 : 0;
}
