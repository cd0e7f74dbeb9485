// A map keyed by words (mnemonics, statement keywords) seen through one
// open-addressed array: the ordered maps compare a word with a dozen others,
// and the library's hash of a few letters costs more than the look-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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
    // From a word's first and last bytes, read as two overlapping words:
    // a listing asks of every line, and a loop over its letters cost more
    // than the probe.
    size_t SlotOf(std::string_view name) const {
        const char* const p = name.data();
        const size_t n = name.size();
        uint64_t first = 0, last = 0;
        if (n >= 8) {
            std::memcpy(&first, p, 8);
            std::memcpy(&last, p + n - 8, 8);
        } else if (n >= 4) {
            uint32_t a, b;
            std::memcpy(&a, p, 4);
            std::memcpy(&b, p + n - 4, 4);
            first = a, last = b;
        } else if (n > 0) {
            first = uint64_t(uint8_t(p[0])) << 16 | uint64_t(uint8_t(p[n / 2])) << 8 | uint8_t(p[n - 1]);
        }
        const uint64_t hash = (first ^ (last * 0x9E3779B97F4A7C15ull) ^ n) * 0xFF51AFD7ED558CCDull;
        return size_t(hash >> 32) & (slots_.size() - 1);
    }
    struct Slot {
        std::string_view name;
        Value* value = nullptr;
    };
    std::vector<Slot> slots_;
};

} // namespace transputer
