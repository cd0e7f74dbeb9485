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

void AsmOriginTable_adsp::Enter(std::string_view key, const AsmLineOrigin_adsp& origin) {
    if (key.empty()) return;
    auto it = m_keyed.find(key);
    if (it == m_keyed.end())
        m_keyed.emplace(std::string(key), origin);
    else if (origin.inlineAsm && !it->second.inlineAsm)
        it->second = origin;
}

void AsmOriginTable_adsp::KeyPending() {
    // Each key is written into one buffer as long as the code, the codes in
    // the order the front end recorded them.
    std::string buffer;
    for (const auto& [code, origin] : m_pending) {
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
                Enter(std::string_view(begin, static_cast<size_t>(key - begin)), origin);
                key = begin;
                break;
            case 3: // up to and with its "}", or the end
                i = std::min(code.find('}', i + 1), n);
                break;
            default:
                break;
            }
        }
        Enter(std::string_view(begin, static_cast<size_t>(key - begin)), origin);
    }
    m_pending.clear();
}

const AsmLineOrigin_adsp* AsmOriginTable_adsp::Find(const std::string& instruction) {
    if (!m_pending.empty()) KeyPending();
    auto it = m_keyed.find(AsmOriginKey_adsp(instruction));
    return it == m_keyed.end() ? nullptr : &it->second;
}

void RecordAsmLineOrigins_adsp(const std::string& code, const AsmLineOrigin_adsp& origin) {
    g_AsmLineOrigins_adsp.Record(code, origin);
}

const AsmLineOrigin_adsp* FindAsmLineOrigin_adsp(const std::string& instruction) {
    return g_AsmLineOrigins_adsp.Find(instruction);
}
