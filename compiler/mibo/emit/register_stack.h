// The compiler's model of the Mibo's four ring-organised stack registers:
// which named value (constant text, memory cell "[x]", "*CALC*") each holds.
// The optimiser copies and compares these states for every instruction, so
// a state holds numbers for its texts (each text gets one for good, per
// thread): copying a state copies 32 bytes, and two states are equal when
// their numbers are.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>

class CRegisterstack_mibo {
public:
    // The number of a text; 0 is the empty text.
    using Key = uint32_t;
    static constexpr Key kEmpty = 0;
    static constexpr Key kComputedKey = 1;
    // The key of a value worked out in a register, held in no cell.
    static inline const std::string kComputed = "*CALC*";

    // The number of a text, given it on first sight.
    static Key KeyOf(const std::string& text);
    // The number of a text if it has one, else a number no state holds.
    static Key FindKey(const std::string& text);
    static const std::string& Text(Key key);
    // Whether the text names a memory cell ("[x]"), not a constant.
    static bool IsCell(Key key);

    CRegisterstack_mibo() = default;

    // Moves the ring by a stack mode (0..6; 7 moves as 6).
    void Move(int mode);

    void SetTop(Key key) {
        identity[0] = key;
        alias[0] = kEmpty;
    }
    void SetTop(const std::string& key) { SetTop(KeyOf(key)); }
    // The top value is now also known as `key` (the cell it was stored to).
    void SetTopAlias(Key key) {
        alias[0] = identity[0];
        identity[0] = key;
    }
    void SetTopAlias(const std::string& key) { SetTopAlias(KeyOf(key)); }
    void SetSecond(Key key) {
        identity[1] = key;
        alias[1] = kEmpty;
    }
    void SetSecond(const std::string& key) { SetSecond(KeyOf(key)); }
    // The cell `key` was overwritten: forget every copy of its old value.
    void InvalidateKey(Key key, bool keepAlias);
    void InvalidateKey(const std::string& key, bool keepAlias) { InvalidateKey(FindKey(key), keepAlias); }
    // A store through an address may have hit any cell: forget them all.
    void InvalidateCells();
    void ClearComputed();

    bool HoldsAt(Key key, int k) const { return identity[k] == key || alias[k] == key; }
    bool HoldsAt(const std::string& key, int k) const { return HoldsAt(FindKey(key), k); }
    bool TopHolds(Key key) const { return HoldsAt(key, 0); }
    bool TopHolds(const std::string& key) const { return HoldsAt(key, 0); }
    bool HasKnownValue() const;
    void CollectKeys(std::set<std::string>& keys) const;
    // Whether `key` is one of the keys CollectKeys would give.
    bool HoldsKnownKey(Key key) const;
    bool HoldsKnownKey(const std::string& key) const { return HoldsKnownKey(FindKey(key)); }
    // Equal texts in every register (what equal counts, signatures and
    // texts tell of the texts).
    bool Equals(const CRegisterstack_mibo& other) const {
        return identity == other.identity && alias == other.alias;
    }

    // The texts, their counts and the signature: two characters per
    // register, the identity's and the alias's.
    const std::string& Identity(int p) const { return Text(identity[p]); }
    const std::string& Alias(int p) const { return Text(alias[p]); }
    std::array<std::string, 4> Identities() const;
    int IdentityCount() const;
    int AliasCount() const;
    std::string Signature() const;

    // The register whose content position p holds after a move by `mode`.
    static int SourceRegister(int mode, int position);

    // The character a text contributes to the signature.
    static char SignatureChar(const std::string& text);

    std::array<Key, 4> identity{};
    std::array<Key, 4> alias{};
};
