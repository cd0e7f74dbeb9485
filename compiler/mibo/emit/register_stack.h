// The compiler's model of the Mibo's four ring-organised stack registers:
// which named value (constant text, memory cell "[x]", "*CALC*") each holds.
#pragma once

#include <array>
#include <set>
#include <string>

class CRegisterstack_mibo {
public:
    // The key of a value worked out in a register, held in no cell.
    static inline const std::string kComputed = "*CALC*";

    CRegisterstack_mibo() = default;

    // Moves the ring by a stack mode (0..6; 7 moves as 6).
    void Move(int mode);

    void SetTop(const std::string& key);
    // The top value is now also known as `key` (the cell it was stored to).
    void SetTopAlias(const std::string& key);
    void SetSecond(const std::string& key);
    // The cell `key` was overwritten: forget every copy of its old value.
    void InvalidateKey(const std::string& key, bool keepAlias);
    void ClearComputed();

    bool HoldsAt(const std::string& key, int k) const;
    bool TopHolds(const std::string& key) const { return HoldsAt(key, 0); }
    bool HasKnownValue() const;
    void CollectKeys(std::set<std::string>& keys) const;
    // Whether `key` is one of the keys CollectKeys would give.
    bool HoldsKnownKey(const std::string& key) const;
    bool Equals(const CRegisterstack_mibo& other) const;

    // The register whose content position p holds after a move by `mode`.
    static int SourceRegister(int mode, int position);

    // The character a text contributes to the signature.
    static char SignatureChar(const std::string& text);

    std::array<std::string, 4> identity;
    std::array<std::string, 4> alias;
    int identityCount = 0;
    int aliasCount = 0;
    std::string signature = "<<<<<<<<";

private:
    void Refresh();
};
