#include "sharc/front/front_state.h"

#include "compile_error.h"
#include "encoded_symbols.h"
#include "port.h"
#include "sharc/lib/library.h"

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

void RecordAsmLineOrigins_adsp(const std::string& code, const AsmLineOrigin_adsp& origin) {
    // Each key is written into one buffer as long as the code.
    std::string buffer(code.size(), '\0');
    char* const begin = buffer.data();
    char* key = begin;
    bool comment = false;
    for (char c : code) {
        if (comment) {
            comment = c != '}';
        } else if (c == '{') {
            comment = true;
        } else if (c == ';' || c == '\n') {
            EnterOrigin(std::string_view(begin, static_cast<size_t>(key - begin)), origin);
            key = begin;
        } else if (!IsBlank(c)) {
            *key++ = UpperAscii(c);
        }
    }
    EnterOrigin(std::string_view(begin, static_cast<size_t>(key - begin)), origin);
}

const AsmLineOrigin_adsp* FindAsmLineOrigin_adsp(const std::string& instruction) {
    auto it = g_AsmLineOrigins_adsp.find(AsmOriginKey_adsp(instruction));
    return it == g_AsmLineOrigins_adsp.end() ? nullptr : &it->second;
}
