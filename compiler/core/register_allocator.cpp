#include "register_allocator.h"

#include <cstdlib>

int RegisterSlotIn(std::initializer_list<RegisterBank> banks, const std::string& name) {
    if (name.size() < 2) return -1;
    for (const RegisterBank& bank : banks) {
        if (!std::string_view(name).starts_with(bank.prefix)) continue;
        if (bank.count == 0) return bank.base;
        const size_t digits = bank.prefix.size();
        if (name.size() <= digits || name[digits] < '0' || name[digits] > '9') return -1;
        // Leading digits, as the standard text-to-int conversion reads them.
        const int number = std::atoi(name.c_str() + digits);
        if (number < 0 || number >= bank.count) return -1;
        return bank.base + number;
    }
    return -1;
}

std::string RegisterVariableName(const std::string& variable) {
    std::string name = variable;
    if (name.size() > 7 && name[0] == '@' && name[4] == '@') {
        name.erase(0, 7);
        if (!name.empty() && name[0] == '@') name.erase(0, 1);
    }
    return name;
}
