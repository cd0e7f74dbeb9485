#include "sharc/expr/operand_tests.h"

#include "sharc/front/front_state.h"
#include "text_utils.h"

int IsRegisterVariable_adsp(const std::string& name) {
    if (name.size() > 6 && name[0] == '@' && name[4] == '@') return name[2] == 'R' ? 1 : 0;
    size_t open = name.find('[');
    // The name itself is the key unless an index follows it.
    auto it = open != std::string::npos && open > 0
                  ? g_VariableMap.find(std::string_view(name).substr(0, open))
                  : g_VariableMap.find(name);
    return it != g_VariableMap.end() && it->second.size() > 2 && it->second[2] == 'R' ? 1 : 0;
}
