#include "name_table.h"

#include <functional>

namespace {

uint32_t NameHash(std::string_view name) {
    return static_cast<uint32_t>(std::hash<std::string_view>{}(name));
}

} // namespace

size_t NameTable::Probe(std::string_view name, uint32_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.entry == 0) return i;
        if (slot.hash != hash) continue;
        if (KeyText(slot.entry - 1) == name) return i;
    }
}

uint32_t NameTable::Recent(std::string_view name) const {
    for (uint32_t index : recent_)
        if (index != kNone && KeyText(index) == name) return index;
    return kNone;
}

void NameTable::Remember(uint32_t index) const {
    recent_[nextRecent_] = index;
    nextRecent_ = (nextRecent_ + 1) % kRecent;
}

uint32_t NameTable::Intern(std::string_view name) {
    if (const uint32_t index = Recent(name); index != kNone) return index;
    // At most half full, so that a probe ends soon.
    if (2 * (keys_.size() + 1) > slots_.size()) Rehash(slots_.empty() ? 64 : 2 * slots_.size());
    const uint32_t hash = NameHash(name);
    Slot& slot = slots_[Probe(name, hash)];
    if (slot.entry == 0) {
        slot = {hash, static_cast<uint32_t>(keys_.size()) + 1};
        keys_.push_back({static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(name.size())});
        text_.append(name);
    }
    Remember(slot.entry - 1);
    return slot.entry - 1;
}

uint32_t NameTable::Find(std::string_view name) const {
    if (slots_.empty()) return kNone;
    if (const uint32_t index = Recent(name); index != kNone) return index;
    const Slot& slot = slots_[Probe(name, NameHash(name))];
    if (slot.entry == 0) return kNone;
    Remember(slot.entry - 1);
    return slot.entry - 1;
}

void NameTable::Reserve(size_t names) {
    size_t slots = 64;
    while (slots < 2 * names)
        slots *= 2;
    if (slots > slots_.size()) Rehash(slots);
    keys_.reserve(names);
}

void NameTable::Rehash(size_t slots) {
    std::vector<Slot> grown(slots);
    const size_t mask = slots - 1;
    for (const Slot& slot : slots_) {
        if (slot.entry == 0) continue;
        size_t i = slot.hash & mask;
        while (grown[i].entry != 0)
            i = (i + 1) & mask;
        grown[i] = slot;
    }
    slots_ = std::move(grown);
}
