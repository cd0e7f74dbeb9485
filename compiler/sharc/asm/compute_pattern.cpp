#include "sharc/asm/compute_pattern.h"

#include <array>
#include <cstring>

namespace {

// The delimiters " =+(,)-*" as a table.
constexpr auto kDelimiter = [] {
    std::array<bool, 256> d{};
    for (unsigned char c : std::string_view(" =+(,)-*"))
        d[c] = true;
    return d;
}();

bool IsDelimiter(char c) {
    return kDelimiter[static_cast<unsigned char>(c)];
}

// A register token becomes its register-file letter or "MR"; written at
// `at`, which moves on. No token gets longer.
void PutToken(char*& at, std::string_view token) {
    if (IsDataRegister_adsp(token)) {
        *at++ = token[0];
    } else if (IsMultiplierResultRegister_adsp(token)) {
        *at++ = 'M';
        *at++ = 'R';
    } else {
        for (char c : token)
            *at++ = c;
    }
}

// Appends the token, transformed, to out.
void AppendToken(std::string& out, std::string_view token) {
    const size_t size = out.size();
    out.resize(size + token.size());
    char* at = out.data() + size;
    PutToken(at, token);
    out.resize(static_cast<size_t>(at - out.data()));
}

} // namespace

int IsDataRegister_adsp(std::string_view token) {
    if (token.size() < 2 || (token[0] != 'R' && token[0] != 'F')) return 0;
    if (token.size() == 2) return token[1] >= '0' && token[1] <= '9';
    if (token.size() == 3) return token[1] == '1' && token[2] >= '0' && token[2] <= '5';
    return 0;
}

int IsMultiplierResultRegister_adsp(std::string_view token) {
    if (token == "MRF" || token == "MRB") return 1;
    return token.size() == 4 && token.compare(0, 2, "MR") == 0 && std::strchr("012", token[2]) &&
           std::strchr("FB", token[3]);
}

int IsMultiplierOption_adsp(std::string_view group) {
    if (group.size() < 4 || group.size() > 6 || group.front() != '(' || group.back() != ')') return 0;
    for (size_t i = 1; i + 1 < group.size(); ++i)
        if (!std::strchr("SIUFR", group[i])) return 0;
    return 1;
}

void BuildComputePattern_adsp(std::string_view compute, std::string& out) {
    // Pass 1: tokens up to each delimiter; the delimiter stays. The text
    // cannot grow, so it is written straight into the buffer.
    out.resize(compute.size());
    char* at = out.data();
    size_t start = 0;
    bool group = false;
    for (size_t i = 0; i < compute.size(); ++i) {
        if (!IsDelimiter(compute[i])) continue;
        PutToken(at, compute.substr(start, i - start));
        *at++ = compute[i];
        group = group || compute[i] == '(';
        start = i + 1;
    }
    out.resize(static_cast<size_t>(at - out.data()));
    const std::string_view last = compute.substr(start);

    // Pass 2: option groups become "(MOD)".
    if (group) {
        static thread_local std::string rebuilt;
        rebuilt.clear();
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
            std::string_view option(out.data() + open, close - open + 1);
            if (IsMultiplierOption_adsp(option))
                rebuilt += "(MOD)";
            else
                rebuilt += option;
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
}

std::string BuildComputePattern_adsp(std::string_view compute) {
    std::string out;
    BuildComputePattern_adsp(compute, out);
    return out;
}
