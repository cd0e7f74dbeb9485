#include "register_allocator.h"

#include <climits>

int RegisterSlotIn(std::initializer_list<RegisterBank> banks, const std::string& name) {
    if (name.size() < 2) return -1;
    for (const RegisterBank& bank : banks) {
        if (!std::string_view(name).starts_with(bank.prefix)) continue;
        if (bank.count == 0) return bank.base;
        const size_t digits = bank.prefix.size();
        if (name.size() <= digits || name[digits] < '0' || name[digits] > '9') return -1;
        // Leading digits, as atoi reads them: the long value, LONG_MAX when
        // too large, cut to int; by hand, as this runs for every register.
        long value = 0;
        for (size_t k = digits; k < name.size() && name[k] >= '0' && name[k] <= '9'; ++k) {
            const int digit = name[k] - '0';
            value = value > (LONG_MAX - digit) / 10 ? LONG_MAX : value * 10 + digit;
        }
        const int number = static_cast<int>(value);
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
