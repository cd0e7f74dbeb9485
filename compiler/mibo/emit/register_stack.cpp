#include "mibo/emit/register_stack.h"

#include <deque>
#include <limits>
#include <unordered_map>
#include <vector>

namespace register_keys_mibo {

// The texts by number. A compile runs on one thread, and its states never
// leave it; the table only grows by the texts met.
struct KeyTable {
    KeyTable() {
        Add("");
        Add(CRegisterstack_mibo::kComputed);
    }
    CRegisterstack_mibo::Key Add(const std::string& text) {
        const auto key = static_cast<CRegisterstack_mibo::Key>(texts.size());
        texts.push_back(text);
        cells.push_back(!text.empty() && text[0] == '[');
        keys.emplace(text, key);
        return key;
    }
    std::unordered_map<std::string, CRegisterstack_mibo::Key> keys;
    std::deque<std::string> texts; // stable references
    std::vector<bool> cells;
};

KeyTable& Keys() {
    static thread_local KeyTable table;
    return table;
}

constexpr CRegisterstack_mibo::Key kNoKey = std::numeric_limits<CRegisterstack_mibo::Key>::max();

} // namespace register_keys_mibo

CRegisterstack_mibo::Key CRegisterstack_mibo::KeyOf(const std::string& text) {
    register_keys_mibo::KeyTable& table = register_keys_mibo::Keys();
    if (const auto it = table.keys.find(text); it != table.keys.end()) return it->second;
    return table.Add(text);
}

CRegisterstack_mibo::Key CRegisterstack_mibo::FindKey(const std::string& text) {
    const register_keys_mibo::KeyTable& table = register_keys_mibo::Keys();
    const auto it = table.keys.find(text);
    return it == table.keys.end() ? register_keys_mibo::kNoKey : it->second;
}

const std::string& CRegisterstack_mibo::Text(Key key) {
    return register_keys_mibo::Keys().texts[key];
}

bool CRegisterstack_mibo::IsCell(Key key) {
    const register_keys_mibo::KeyTable& table = register_keys_mibo::Keys();
    return key < table.cells.size() && table.cells[key];
}

char CRegisterstack_mibo::SignatureChar(const std::string& text) {
    if (text.empty()) return '<';
    if (text.size() > 1 && text[0] == '0') return text[1];
    if (text.size() > 6 && text[0] == '@') return text[6];
    return text[0];
}

// A namespace of its own: the unity build joins this file with others.
namespace register_moves_mibo {

// The register each new position takes its value from.
constexpr int kFrom[7][4] = {
    {0, 1, 2, 3}, // NOP
    {0, 0, 1, 2}, // DUP
    {0, 0, 1, 1}, // DUP2
    {3, 0, 1, 2}, // UP
    {1, 0, 2, 3}, // REV
    {1, 2, 3, 0}, // DOWN
    {2, 3, 0, 1}, // UP2
};

} // namespace register_moves_mibo

int CRegisterstack_mibo::SourceRegister(int mode, int position) {
    if (mode == 7) mode = 6;
    if (mode < 0 || mode > 6) return position;
    return register_moves_mibo::kFrom[mode][position];
}

void CRegisterstack_mibo::Move(int mode) {
    if (mode == 7) mode = 6;
    if (mode <= 0 || mode > 6) return;
    const std::array<Key, 4> ids = identity, aliases = alias;
    for (int p = 0; p < 4; ++p) {
        const int from = register_moves_mibo::kFrom[mode][p];
        identity[p] = ids[from];
        alias[p] = aliases[from];
    }
}

void CRegisterstack_mibo::InvalidateKey(Key key, bool keepAlias) {
    for (int i = 0; i < 4; ++i) {
        if (identity[i] == key) identity[i] = keepAlias && alias[i] != key ? alias[i] : kEmpty;
        if (alias[i] == key) alias[i] = kEmpty;
    }
}

void CRegisterstack_mibo::InvalidateCells() {
    for (int i = 0; i < 4; ++i) {
        if (IsCell(alias[i])) alias[i] = kEmpty;
        if (IsCell(identity[i])) {
            identity[i] = alias[i];
            alias[i] = kEmpty;
        }
    }
}

void CRegisterstack_mibo::ClearComputed() {
    for (int i = 0; i < 4; ++i) {
        if (identity[i] == kComputedKey) identity[i] = kEmpty;
        if (alias[i] == kComputedKey) alias[i] = kEmpty;
    }
}

bool CRegisterstack_mibo::HasKnownValue() const {
    for (int i = 0; i < 4; ++i)
        if ((identity[i] != kEmpty && identity[i] != kComputedKey) ||
            (alias[i] != kEmpty && alias[i] != kComputedKey))
            return true;
    return false;
}

bool CRegisterstack_mibo::HoldsKnownKey(Key key) const {
    if (key == kEmpty || key == kComputedKey) return false;
    for (int i = 0; i < 4; ++i)
        if (identity[i] == key || alias[i] == key) return true;
    return false;
}

void CRegisterstack_mibo::CollectKeys(std::set<std::string>& keys) const {
    for (int i = 0; i < 4; ++i) {
        if (identity[i] != kEmpty && identity[i] != kComputedKey) keys.insert(Text(identity[i]));
        if (alias[i] != kEmpty && alias[i] != kComputedKey) keys.insert(Text(alias[i]));
    }
}

std::array<std::string, 4> CRegisterstack_mibo::Identities() const {
    return {Identity(0), Identity(1), Identity(2), Identity(3)};
}

int CRegisterstack_mibo::IdentityCount() const {
    int count = 0;
    for (const Key key : identity)
        count += key != kEmpty ? 1 : 0;
    return count;
}

int CRegisterstack_mibo::AliasCount() const {
    int count = 0;
    for (const Key key : alias)
        count += key != kEmpty ? 1 : 0;
    return count;
}

std::string CRegisterstack_mibo::Signature() const {
    std::string signature(8, '<');
    for (int i = 0; i < 4; ++i) {
        signature[static_cast<size_t>(2 * i)] = SignatureChar(Identity(i));
        signature[static_cast<size_t>(2 * i + 1)] = SignatureChar(Alias(i));
    }
    return signature;
}
