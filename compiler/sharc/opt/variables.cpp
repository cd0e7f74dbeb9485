// Local variables that are stored but never read lose their definition and
// their stores.
#include "opt/opt_passes.h"
#include "opt/opt_state.h"
#include "opt/opt_text.h"

#include "text_utils.h"

#include <algorithm>

using namespace opt;

namespace {

// A line that may go with the variable: its definition, or a plain store
// DM(N,I0)=Rx; with nothing else on the line.
bool IsRemovableUse(const std::string& text, const std::string& name) {
    if (text == name + ";") return true;
    if (!StartsWith(text, "DM(" + name + ",") || HasParallelPart_adsp(text)) return false;
    const size_t close = text.find(")=");
    return close != std::string::npos && IsRegisterWritten_adsp(name, text) &&
           FindWholeName(text, name, close) == std::string::npos;
}

// 1 when a line of the section keeps the variable.
bool KeepsVariable(const OptSection_adsp& section, size_t from, const std::string& name) {
    for (size_t k = from; k < section.size(); ++k) {
        const std::string text = RemoveBlanks(section[k]);
        if (!Contains(text, name)) continue;
        if (FindWholeName(text, name) == std::string::npos) return true; // a longer name: keep to be sure
        if (!IsRemovableUse(text, name)) return true;
        if (text != name + ";" && InDelaySlot(section, static_cast<int>(k))) return true;
    }
    return false;
}

void DeleteUses(OptSection_adsp& section, size_t from, const std::string& name) {
    section.erase(std::remove_if(section.begin() + static_cast<long>(std::min(from, section.size())),
                                 section.end(),
                                 [&name](const std::string& line) {
                                     return FindWholeName(RemoveBlanks(line), name) != std::string::npos;
                                 }),
                  section.end());
}

} // namespace

int RemoveUnusedVariables_adsp() {
    int result = 0;
    OptSection_adsp& init = g_OptInitLines;
    for (size_t d = 0; d + 1 < init.size();) {
        const std::string text = RemoveBlanks(init[d]);
        if (StartsWith(text, "INITEND")) break;
        if (!StartsWith(text, "@") || Contains(text, "[")) {
            ++d;
            continue;
        }
        const std::string name = text.substr(0, text.find(';'));
        if (name.size() < 2 || KeepsVariable(init, d, name) || KeepsVariable(g_OptEventLines, 0, name) ||
            KeepsVariable(g_OptFinishLines, 0, name) || KeepsVariable(g_OptTailLines, 0, name)) {
            ++d;
            continue;
        }
        DeleteUses(init, d, name);
        DeleteUses(g_OptEventLines, 0, name);
        DeleteUses(g_OptFinishLines, 0, name);
        result = 1;
    }
    return result;
}
