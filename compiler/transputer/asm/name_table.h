// Names to dense indexes (0, 1, 2... in the order first seen), for tables
// keyed by the names of a whole listing: the names lie in one text and the
// slots in one flat array, so that neither a lookup nor a growth chases a
// node per name through memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace transputer {

class NameTable {
public:
    static constexpr uint32_t kNone = ~uint32_t{0};

    // The index of `name`; a new name gets the next one.
    uint32_t Intern(std::string_view name);
    // The index of `name`, kNone when it was never interned.
    uint32_t Find(std::string_view name) const;
    size_t size() const { return keys_.size(); }
    void Reserve(size_t names);

private:
    struct Slot {
        uint32_t hash = 0;
        uint32_t entry = 0; // index + 1; 0 is free
    };
    struct Key {
        uint32_t offset = 0, length = 0;
    };
    // The slot holding `name`, or the free one where it would go.
    size_t Probe(std::string_view name, uint32_t hash) const;
    void Rehash(size_t slots);

    std::vector<Slot> slots_;
    std::vector<Key> keys_;
    std::string text_;
};

} // namespace transputer
