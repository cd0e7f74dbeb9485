#include "store.h"

std::string EmitStoreToVariable_adsp(const std::string&, const std::string&, std::string& setup,
                                     std::string& a1, std::string& a2, int) {
    setup.clear();
    a1.clear();
    a2.clear();
    return {};
}
