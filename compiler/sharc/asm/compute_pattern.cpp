#include "asm/compute_pattern.h"

#include <cstring>

namespace {

const char kDelimiters[] = " =+(,)-*";

bool IsDelimiter(char c) {
    return c != '\0' && std::strchr(kDelimiters, c) != nullptr;
}

// A register token becomes its register-file letter or "MR".
void AppendToken(std::string& out, const std::string& token) {
    if (IsDataRegister_adsp(token))
        out += token[0];
    else if (IsMultiplierResultRegister_adsp(token))
        out += "MR";
    else
        out += token;
}

} // namespace

int IsDataRegister_adsp(const std::string& token) {
    if (token.size() < 2 || (token[0] != 'R' && token[0] != 'F')) return 0;
    if (token.size() == 2) return token[1] >= '0' && token[1] <= '9';
    if (token.size() == 3) return token[1] == '1' && token[2] >= '0' && token[2] <= '5';
    return 0;
}

int IsMultiplierResultRegister_adsp(const std::string& token) {
    if (token == "MRF" || token == "MRB") return 1;
    return token.size() == 4 && token.compare(0, 2, "MR") == 0 && std::strchr("012", token[2]) &&
           std::strchr("FB", token[3]);
}

int IsMultiplierOption_adsp(const std::string& group) {
    if (group.size() < 4 || group.size() > 6 || group.front() != '(' || group.back() != ')') return 0;
    for (size_t i = 1; i + 1 < group.size(); ++i)
        if (!std::strchr("SIUFR", group[i])) return 0;
    return 1;
}

std::string BuildComputePattern_adsp(const std::string& compute) {
    std::string out;
    out.reserve(compute.size() + 8);

    // Pass 1: tokens up to each delimiter; the delimiter stays.
    size_t start = 0;
    for (size_t i = 0; i < compute.size(); ++i) {
        if (!IsDelimiter(compute[i])) continue;
        AppendToken(out, compute.substr(start, i - start));
        out += compute[i];
        start = i + 1;
    }
    std::string last = compute.substr(start);

    // Pass 2: option groups become "(MOD)".
    if (out.find('(') != std::string::npos) {
        std::string rebuilt;
        rebuilt.reserve(out.size());
        size_t pos = 0;
        while (true) {
            size_t open = out.find('(', pos);
            if (open == std::string::npos) {
                rebuilt.append(out, pos, std::string::npos);
                break;
            }
            rebuilt.append(out, pos, open - pos);
            size_t close = out.find(')', open);
            if (close == std::string::npos) {
                rebuilt.append(out, open, std::string::npos);
                break;
            }
            std::string group = out.substr(open, close - open + 1);
            rebuilt += IsMultiplierOption_adsp(group) ? std::string("(MOD)") : group;
            pos = close + 1;
        }
        out.swap(rebuilt);
    }

    // Pass 3: the final token.
    AppendToken(out, last);

    // Pass 4: whatever follows BY is an operand the shifter reads itself.
    size_t by = out.find(" BY ");
    if (by != std::string::npos && by > 0) {
        out.resize(by + 4);
        out += 'R';
    }
    return out;
}
