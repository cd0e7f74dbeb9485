// The keyword registry of a target's statements or built-in functions: the
// generator prototype filed under each keyword. The registry owns the
// prototypes it creates; the routines of an imported library stay their
// library's and are only lent to it.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

template <class Prototype> class KeywordRegistry {
public:
    // Files an owned prototype; one filed before under the keyword is
    // released (an owned one deleted).
    void Own(const std::string& keyword, std::unique_ptr<Prototype> prototype) {
        Entry& entry = m_entries[keyword];
        entry.owned = std::move(prototype);
        entry.prototype = entry.owned.get();
    }
    // Files a prototype that someone else owns; false (nothing filed) when
    // the keyword is taken.
    bool Lend(const std::string& keyword, Prototype* prototype) {
        auto [it, fresh] = m_entries.try_emplace(keyword);
        if (fresh) it->second.prototype = prototype;
        return fresh;
    }
    // Takes a lent prototype out again; another one under the keyword stays.
    void Withdraw(const std::string& keyword, const Prototype* prototype) {
        auto it = m_entries.find(keyword);
        if (it != m_entries.end() && !it->second.owned && it->second.prototype == prototype)
            m_entries.erase(it);
    }
    Prototype* Find(const std::string& keyword) const {
        auto it = m_entries.find(keyword);
        return it == m_entries.end() ? nullptr : it->second.prototype;
    }
    bool Contains(const std::string& keyword) const { return m_entries.count(keyword) != 0; }
    size_t Size() const { return m_entries.size(); }
    bool Empty() const { return m_entries.empty(); }
    // Takes the keyword out, lent or owned (an owned prototype is deleted).
    void Remove(const std::string& keyword) { m_entries.erase(keyword); }
    // Calls f(keyword, prototype) for every entry, in no particular order.
    template <class F> void ForEach(F&& f) const {
        for (const auto& [keyword, entry] : m_entries)
            f(keyword, entry.prototype);
    }
    // Deletes the owned prototypes and forgets the lent ones.
    void Clear() { m_entries.clear(); }
    bool operator==(const KeywordRegistry&) const = default;

private:
    struct Entry {
        std::unique_ptr<Prototype> owned;
        Prototype* prototype = nullptr;
        bool operator==(const Entry&) const = default;
    };
    std::unordered_map<std::string, Entry> m_entries;
};
