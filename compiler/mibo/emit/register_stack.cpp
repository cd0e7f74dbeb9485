#include "emit/register_stack.h"

#include <algorithm>
#include <utility>

char CRegisterstack_mibo::SignatureChar(const std::string& text) {
    if (text.empty()) return '<';
    if (text.size() > 1 && text[0] == '0') return text[1];
    if (text.size() > 6 && text[0] == '@') return text[6];
    return text[0];
}

void CRegisterstack_mibo::Refresh() {
    identityCount = 0;
    aliasCount = 0;
    for (int i = 0; i < 4; ++i) {
        identityCount += identity[i].empty() ? 0 : 1;
        aliasCount += alias[i].empty() ? 0 : 1;
        signature[2 * i] = SignatureChar(identity[i]);
        signature[2 * i + 1] = SignatureChar(alias[i]);
    }
}

int CRegisterstack_mibo::SourceRegister(int mode, int position) {
    // The register each new position takes its value from.
    static constexpr int kFrom[7][4] = {
        {0, 1, 2, 3}, // NOP
        {0, 0, 1, 2}, // DUP
        {0, 0, 1, 1}, // DUP2
        {3, 0, 1, 2}, // UP
        {1, 0, 2, 3}, // REV
        {1, 2, 3, 0}, // DOWN
        {2, 3, 0, 1}, // UP2
    };
    if (mode == 7) mode = 6;
    if (mode < 0 || mode > 6) return position;
    return kFrom[mode][position];
}

namespace {

// The moves as permutations and copies of the four texts (no string is
// copied where one can be moved).
void MoveTexts(std::array<std::string, 4>& t, int mode) {
    switch (mode) {
    case 1: // DUP
        t[3] = std::move(t[2]);
        t[2] = std::move(t[1]);
        t[1] = t[0];
        break;
    case 2: // DUP2
        t[3] = t[1];
        t[2] = std::move(t[1]);
        t[1] = t[0];
        break;
    case 3: // UP
        std::rotate(t.begin(), t.begin() + 3, t.end());
        break;
    case 4: // REV
        std::swap(t[0], t[1]);
        break;
    case 5: // DOWN
        std::rotate(t.begin(), t.begin() + 1, t.end());
        break;
    case 6: // UP2
        std::rotate(t.begin(), t.begin() + 2, t.end());
        break;
    default:
        break;
    }
}

} // namespace

void CRegisterstack_mibo::Move(int mode) {
    if (mode == 7) mode = 6;
    if (mode <= 0 || mode > 6) return;
    MoveTexts(identity, mode);
    MoveTexts(alias, mode);
    Refresh();
}

void CRegisterstack_mibo::SetTop(const std::string& key) {
    identity[0] = key;
    alias[0].clear();
    Refresh();
}

void CRegisterstack_mibo::SetTopAlias(const std::string& key) {
    alias[0] = std::exchange(identity[0], key);
    Refresh();
}

void CRegisterstack_mibo::SetSecond(const std::string& key) {
    identity[1] = key;
    alias[1].clear();
    Refresh();
}

void CRegisterstack_mibo::InvalidateKey(const std::string& key, bool keepAlias) {
    for (int i = 0; i < 4; ++i) {
        if (identity[i] == key) {
            if (keepAlias && alias[i] != key)
                identity[i] = alias[i];
            else
                identity[i].clear();
        }
        if (alias[i] == key) alias[i].clear();
    }
    Refresh();
}

void CRegisterstack_mibo::ClearComputed() {
    for (int i = 0; i < 4; ++i) {
        if (identity[i] == kComputed) identity[i].clear();
        if (alias[i] == kComputed) alias[i].clear();
    }
    Refresh();
}

bool CRegisterstack_mibo::HoldsAt(const std::string& key, int k) const {
    return identity[k] == key || alias[k] == key;
}

bool CRegisterstack_mibo::HasKnownValue() const {
    if (identityCount == 0 && aliasCount == 0) return false;
    for (int i = 0; i < 4; ++i)
        if ((!identity[i].empty() && identity[i] != kComputed) ||
            (!alias[i].empty() && alias[i] != kComputed))
            return true;
    return false;
}

bool CRegisterstack_mibo::HoldsKnownKey(const std::string& key) const {
    if (key.empty() || key == kComputed) return false;
    for (int i = 0; i < 4; ++i)
        if (identity[i] == key || alias[i] == key) return true;
    return false;
}

void CRegisterstack_mibo::CollectKeys(std::set<std::string>& keys) const {
    for (int i = 0; i < 4; ++i) {
        if (!identity[i].empty() && identity[i] != kComputed) keys.insert(identity[i]);
        if (!alias[i].empty() && alias[i] != kComputed) keys.insert(alias[i]);
    }
}

bool CRegisterstack_mibo::Equals(const CRegisterstack_mibo& other) const {
    if (identityCount != other.identityCount || aliasCount != other.aliasCount) return false;
    if (signature != other.signature) return false;
    if (identityCount == 0 && aliasCount == 0) return true;
    for (int i = 0; i < 4; ++i) {
        if (signature[2 * i] != '<' && identity[i] != other.identity[i]) return false;
        if (signature[2 * i + 1] != '<' && alias[i] != other.alias[i]) return false;
    }
    return true;
}
