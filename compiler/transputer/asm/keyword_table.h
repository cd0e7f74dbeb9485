// A map keyed by words (mnemonics, statement keywords) seen through one
// open-addressed array: the ordered maps compare a word with a dozen others,
// and the library's hash of a few letters costs more than the look-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace transputer {

// Holds views of `map`'s keys and its values' pointers: `map` outlives it and
// does not change meanwhile.
template <typename Value> class KeywordTable {
public:
    template <typename Map> explicit KeywordTable(const Map& map) {
        size_t size = 16;
        while (size < 4 * map.size())
            size *= 2;
        slots_.resize(size);
        for (const auto& [name, value] : map) {
            size_t at = SlotOf(name);
            while (slots_[at].value)
                at = (at + 1) & (slots_.size() - 1);
            slots_[at] = {name, value.get()};
        }
    }
    // Null when `name` is no key.
    Value* Find(std::string_view name) const {
        for (size_t at = SlotOf(name); slots_[at].value; at = (at + 1) & (slots_.size() - 1))
            if (slots_[at].name == name) return slots_[at].value;
        return nullptr;
    }

private:
    size_t SlotOf(std::string_view name) const {
        uint64_t hash = name.size();
        for (const char c : name)
            hash = hash * 131 + uint8_t(c);
        return size_t((hash * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1);
    }
    struct Slot {
        std::string_view name;
        Value* value = nullptr;
    };
    std::vector<Slot> slots_;
};

} // namespace transputer
