// The workspace slots of the locals as numbers, kept beside
// g_LocalAddressMap while a listing is assembled: a scalar operand would
// otherwise hash its name in that map and read the slot's text again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace transputer {

class LocalSlotCache {
public:
    // Null when `name` has no slot here.
    const int32_t* Find(std::string_view name) const {
        if (slots_.empty()) return nullptr;
        const Key key = KeyOf(name);
        for (size_t at = SlotOf(key);; at = (at + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[at];
            if (!slot.used) return nullptr;
            if (Same(slot, key, name)) return &slot.value;
        }
    }
    // Sets `name`'s slot, new or not.
    void Put(std::string_view name, int32_t value) {
        if (2 * (count_ + 1) > slots_.size()) Grow();
        const Key key = KeyOf(name);
        size_t at = SlotOf(key);
        while (slots_[at].used && !Same(slots_[at], key, name))
            at = (at + 1) & (slots_.size() - 1);
        Slot& slot = slots_[at];
        if (!slot.used) {
            slot.used = true;
            slot.key = key;
            slot.name.assign(name);
            ++count_;
        }
        slot.value = value;
    }

private:
    // A name's first and last eight bytes and its length, which pin down a
    // name of up to 16 bytes: those compare without reading the text.
    struct Key {
        uint64_t first = 0, last = 0;
        size_t size = 0;
    };
    struct Slot {
        Key key;
        int32_t value = 0;
        bool used = false;
        std::string name;
    };
    static Key KeyOf(std::string_view name) {
        Key key;
        key.size = name.size();
        if (key.size >= 8) {
            std::memcpy(&key.first, name.data(), 8);
            std::memcpy(&key.last, name.data() + key.size - 8, 8);
        } else {
            for (size_t k = 0; k < key.size; ++k)
                key.first |= uint64_t(uint8_t(name[k])) << (8 * k);
        }
        return key;
    }
    static bool Same(const Slot& slot, const Key& key, std::string_view name) {
        return slot.key.first == key.first && slot.key.last == key.last && slot.key.size == key.size &&
               (key.size <= 16 || slot.name == name);
    }
    size_t SlotOf(const Key& key) const {
        const uint64_t hash =
            (key.first ^ (key.last * 0x9E3779B97F4A7C15ull) ^ key.size) * 0xFF51AFD7ED558CCDull;
        return size_t(hash >> 40) & (slots_.size() - 1);
    }
    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : 2 * old.size(), Slot{});
        count_ = 0;
        for (Slot& slot : old)
            if (slot.used) Put(slot.name, slot.value);
    }
    std::vector<Slot> slots_;
    size_t count_ = 0;
};

} // namespace transputer
