#include "asm/asm_state.h"

#include "asm/btocken.h"

#include <functional>

namespace transputer {

AsmState g_AsmState;

namespace {

uint32_t NameHash(std::string_view name) {
    return static_cast<uint32_t>(std::hash<std::string_view>{}(name));
}

} // namespace

uint32_t LabelTable::Intern(std::string_view name) {
    // At most half full, so that a probe ends soon.
    if (2 * (labels_.size() + 1) > slots_.size()) Rehash(slots_.empty() ? 64 : 2 * slots_.size());
    const uint32_t hash = NameHash(name);
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.entry == 0) {
            const auto index = static_cast<uint32_t>(labels_.size());
            slot = {hash, index + 1};
            keys_.push_back({static_cast<uint32_t>(names_.size()), static_cast<uint32_t>(name.size())});
            names_.append(name);
            labels_.emplace_back();
            return index;
        }
        if (slot.hash != hash) continue;
        const Key key = keys_[slot.entry - 1];
        if (std::string_view(names_).substr(key.offset, key.length) == name) return slot.entry - 1;
    }
}

void LabelTable::Reserve(size_t labels) {
    size_t slots = 64;
    while (slots < 2 * labels)
        slots *= 2;
    if (slots > slots_.size()) Rehash(slots);
    labels_.reserve(labels);
    keys_.reserve(labels);
}

void LabelTable::Rehash(size_t slots) {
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

void LabelTable::clear() {
    *this = LabelTable{};
}

void DefineLabel(std::string_view label, int position) {
    const LinePlace place{position, static_cast<int>(g_JumpRecords.size())};
    LabelTable::Label& entry = g_AsmState.Labels[g_AsmState.Labels.Intern(label)];
    if (!entry.defined) entry.first = place;
    entry.latest = place;
    entry.defined = true;
}

void SetFinishEntry(int position) {
    g_FinishCodeOffset = position;
    g_AsmState.FinishJumpsBefore = static_cast<int>(g_JumpRecords.size());
}

void ResetAsmState() {
    g_AsmState = AsmState{};
    g_RuntimeCallFixups.clear();
}

} // namespace transputer
