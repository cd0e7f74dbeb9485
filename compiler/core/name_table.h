// Names to dense indexes (0, 1, 2... in the order first seen), for tables
// keyed by the names of a whole listing: the names lie in one text and the
// slots in one flat array, so that neither a lookup nor a growth chases a
// node per name through memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
    bool KeyIs(uint32_t index, std::string_view name) const {
        const Key& key = keys_[index];
        return key.length == name.size() &&
               std::memcmp(text_.data() + key.offset, name.data(), name.size()) == 0;
    }
    std::string_view KeyText(uint32_t index) const {
        return std::string_view(text_).substr(keys_[index].offset, keys_[index].length);
    }
    // The names met lately: neighbouring lines mostly name the same few, and
    // one comparison is cheaper than a probe into a big table.
    uint32_t Recent(std::string_view name) const;
    // The name remembered in that slot when it is `name`, kNone otherwise.
    uint32_t RecentAt(size_t slot, std::string_view name) const;
    void Remember(uint32_t index) const;
    static size_t RecentSlot(std::string_view name);

    // Names of letters and a number ("MASPRUNGINTERN17", "ILN@Temp3") are
    // kept per letters in an array by number: the compilers number their
    // labels and temporaries one after the other, and look them up mostly in
    // that order, where a hash would send each look-up to a far slot of a
    // table larger than the cache. Other names, and numbers far past those
    // of their letters, go to the hash table.
    struct Numbered {
        std::vector<uint32_t> index; // by number, kNone where none
        uint32_t count = 0;          // names of these letters in `index`
        bool hashed = false;         // one of them is in the hash table
    };
    // The name's letters and its number; false when it is not letters and a
    // number written without a leading zero in at most nine digits.
    static bool SplitNumbered(std::string_view name, std::string_view& letters, uint32_t& number);
    uint32_t FindHashed(std::string_view name) const;
    // Intern past the names met lately.
    uint32_t InternFrom(std::string_view name);
    uint32_t AddKey(std::string_view name);

    std::vector<Slot> slots_;
    std::vector<Key> keys_;
    std::string text_;
    size_t hashed_ = 0;                  // names in slots_
    std::unique_ptr<NameTable> letters_; // the letters of numbered names
    std::vector<Numbered> numbered_;     // by the letters' index
    uint32_t lastGroup_ = kNone;         // the letters Intern met last
    // Index + 1 of a name met lately in the slot its last characters choose,
    // 0 where none.
    static constexpr unsigned kRecentBits = 8;
    mutable uint32_t recent_[size_t{1} << kRecentBits] = {};
};
