#include "name_table.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

uint32_t NameHash(std::string_view name) {
    return static_cast<uint32_t>(std::hash<std::string_view>{}(name));
}

// How far past the names of its letters a number may lie and still be kept
// in their array: the array stays at most a few times as long as the names
// it holds.
constexpr uint32_t kNumberSlack = 4096;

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

size_t NameTable::RecentSlot(std::string_view name) {
    // The last four characters and the length: numbered names of one length
    // differ mostly in their last digits.
    uint32_t tail = 0;
    if (name.size() >= 4)
        std::memcpy(&tail, name.data() + name.size() - 4, 4);
    else
        for (char c : name)
            tail = tail << 8 | static_cast<unsigned char>(c);
    return ((tail ^ static_cast<uint32_t>(name.size())) * 0x9E3779B1u) >> (32 - kRecentBits);
}

uint32_t NameTable::Recent(std::string_view name) const {
    if (name.empty()) return kNone;
    return RecentAt(RecentSlot(name), name);
}

void NameTable::Remember(uint32_t index) const {
    const std::string_view name = KeyText(index);
    if (!name.empty()) recent_[RecentSlot(name)] = index + 1;
}

bool NameTable::SplitNumbered(std::string_view name, std::string_view& letters, uint32_t& number) {
    // Letters first; a number of up to nine digits without a leading zero,
    // so that each number is written one way only. One pass from the end
    // reads the digits and their value.
    const char* const begin = name.data();
    const char* p = begin + name.size();
    uint32_t value = 0, scale = 1;
    size_t digits = 0;
    while (p != begin) {
        const uint32_t digit = static_cast<uint32_t>(static_cast<unsigned char>(p[-1])) - uint32_t{'0'};
        if (digit > 9) break;
        if (digits == 9) return false;
        value += digit * scale;
        scale *= 10;
        ++digits;
        --p;
    }
    if (digits == 0 || p == begin || (digits > 1 && *p == '0')) return false;
    number = value;
    letters = std::string_view(begin, static_cast<size_t>(p - begin));
    return true;
}

uint32_t NameTable::AddKey(std::string_view name) {
    const uint32_t index = static_cast<uint32_t>(keys_.size());
    keys_.push_back({static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(name.size())});
    text_.append(name);
    return index;
}

uint32_t NameTable::FindHashed(std::string_view name) const {
    if (slots_.empty()) return kNone;
    const Slot& slot = slots_[Probe(name, NameHash(name))];
    return slot.entry == 0 ? kNone : slot.entry - 1;
}

uint32_t NameTable::RecentAt(size_t slot, std::string_view name) const {
    const uint32_t entry = recent_[slot];
    if (entry == 0) return kNone;
    const Key& key = keys_[entry - 1];
    if (key.length != name.size() || std::memcmp(text_.data() + key.offset, name.data(), name.size()) != 0)
        return kNone;
    return entry - 1;
}

uint32_t NameTable::Intern(std::string_view name) {
    if (name.empty()) return InternFrom(name);
    // The slot is chosen once: a name found anew is remembered in it.
    const size_t slot = RecentSlot(name);
    uint32_t index = RecentAt(slot, name);
    if (index == kNone) {
        index = InternFrom(name);
        recent_[slot] = index + 1;
    }
    return index;
}

uint32_t NameTable::InternFrom(std::string_view name) {
    std::string_view letters;
    uint32_t number = 0;
    if (SplitNumbered(name, letters, number)) {
        if (!letters_) letters_ = std::make_unique<NameTable>();
        // Names in a row mostly share their letters.
        if (lastGroup_ == kNone || !letters_->KeyIs(lastGroup_, letters))
            lastGroup_ = letters_->Intern(letters);
        const uint32_t group = lastGroup_;
        if (group >= numbered_.size()) numbered_.resize(group + 1);
        Numbered& numbered = numbered_[group];
        uint32_t index = number < numbered.index.size() ? numbered.index[number] : kNone;
        if (index == kNone && numbered.hashed) index = FindHashed(name);
        if (index == kNone && number < 2 * numbered.count + kNumberSlack) {
            if (number >= numbered.index.size())
                numbered.index.resize(std::max<size_t>(number + 1, 2 * numbered.index.size()), kNone);
            index = AddKey(name);
            numbered.index[number] = index;
            ++numbered.count;
        }
        if (index != kNone) return index;
        numbered.hashed = true;
    }
    // At most half full, so that a probe ends soon.
    if (2 * (hashed_ + 1) > slots_.size()) Rehash(slots_.empty() ? 64 : 2 * slots_.size());
    const uint32_t hash = NameHash(name);
    Slot& slot = slots_[Probe(name, hash)];
    if (slot.entry == 0) {
        slot = {hash, AddKey(name) + 1};
        ++hashed_;
    }
    return slot.entry - 1;
}

uint32_t NameTable::Find(std::string_view name) const {
    if (keys_.empty()) return kNone;
    if (const uint32_t index = Recent(name); index != kNone) return index;
    std::string_view letters;
    uint32_t number = 0;
    uint32_t index = kNone;
    if (SplitNumbered(name, letters, number)) {
        // Such a name is in the hash table only when its letters say so.
        const uint32_t group = !letters_ ? kNone
                               : lastGroup_ != kNone && letters_->KeyText(lastGroup_) == letters
                                   ? lastGroup_
                                   : letters_->Find(letters);
        if (group == kNone) return kNone;
        const Numbered& numbered = numbered_[group];
        if (number < numbered.index.size()) index = numbered.index[number];
        if (index == kNone && numbered.hashed) index = FindHashed(name);
    } else {
        index = FindHashed(name);
    }
    if (index != kNone) Remember(index);
    return index;
}

void NameTable::Reserve(size_t names) {
    // The keys only: how many of the names the hash table will hold, and how
    // many the arrays of numbered names, is not known before they come.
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
