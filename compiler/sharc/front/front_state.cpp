#include "sharc/front/front_state.h"

#include "compile_error.h"
#include "encoded_symbols.h"
#include "port.h"
#include "sharc/lib/library.h"

#include <algorithm>
#include <array>

void DeleteImportedLibrary_adsp(CLibrary* library) {
    delete library;
}

std::string LocalSymbol_adsp(char typeLetter, char kindLetter, const std::string& classPair,
                             const std::string& name) {
    return LocalSymbol(typeLetter, kindLetter, classPair, name);
}

std::string GlobalSymbol_adsp(char typeLetter, char kindLetter, const std::string& classPair,
                              const std::string& name) {
    return GlobalSymbol(typeLetter, kindLetter, classPair, name);
}

namespace {

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void EnterOrigin(std::string_view key, const AsmLineOrigin_adsp& origin) {
    if (key.empty()) return;
    auto it = g_AsmLineOrigins_adsp.find(key);
    if (it == g_AsmLineOrigins_adsp.end())
        g_AsmLineOrigins_adsp.emplace(std::string(key), origin);
    else if (origin.inlineAsm && !it->second.inlineAsm)
        it->second = origin;
}

} // namespace

std::string AsmOriginKey_adsp(const std::string& instruction) {
    std::string key;
    key.reserve(instruction.size());
    for (char c : instruction) {
        if (c == ';') break;
        if (!IsBlank(c)) key += UpperAscii(c);
    }
    return key;
}

namespace {

// What a character of generated code is to its line's key: 0 a key
// character (upper-cased), 1 a blank, 2 the end of a key, 3 a comment's start.
constexpr std::array<unsigned char, 256> kKeyClass = [] {
    std::array<unsigned char, 256> t{};
    t[' '] = t['\t'] = t['\r'] = 1;
    t[';'] = t['\n'] = 2;
    t['{'] = 3;
    return t;
}();

} // namespace

void RecordAsmLineOrigins_adsp(const std::string& code, const AsmLineOrigin_adsp& origin) {
    // Each key is written into one buffer as long as the code.
    thread_local std::string buffer;
    if (buffer.size() < code.size()) buffer.resize(code.size());
    char* const begin = buffer.data();
    char* key = begin;
    const size_t n = code.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = code[i];
        switch (kKeyClass[static_cast<unsigned char>(c)]) {
        case 0:
            *key++ = UpperAscii(c);
            break;
        case 2:
            EnterOrigin(std::string_view(begin, static_cast<size_t>(key - begin)), origin);
            key = begin;
            break;
        case 3: // up to and with its "}", or the end
            i = std::min(code.find('}', i + 1), n);
            break;
        default:
            break;
        }
    }
    EnterOrigin(std::string_view(begin, static_cast<size_t>(key - begin)), origin);
}

const AsmLineOrigin_adsp* FindAsmLineOrigin_adsp(const std::string& instruction) {
    auto it = g_AsmLineOrigins_adsp.find(AsmOriginKey_adsp(instruction));
    return it == g_AsmLineOrigins_adsp.end() ? nullptr : &it->second;
}
