// The search finds the best line over the modes of the entries in the
// window, remembering what it found per entry and register state. A state
// only ever holds the start states' values, moved, copied, overwritten or
// forgotten, so it fits in one word: four registers of 16 bits, register 0
// lowest. The scores need only which of the keys a load ahead may still
// drop each register holds (a set of key bits), and a line is followed only
// while the loads of the keys it holds could beat the best line found so
// far; the start most likely to score highest goes first, the others need
// only be shown to reach it. Whether some line reaches the window's end is
// asked only when the entry would wait for it, and the lines followed for
// the scores often tell already; else it needs also whether a register holds
// a value at all (key numbers, one number for all keys not asked about). A
// NOP that carries a high half and has no mode of its own is limited to NOP
// once the search finds its load on top, and the lines searched after that
// see the limit: with one in the window the search keeps every key, every
// line and their order, as the first one written did.
//
// A search's answer follows from what it reads: the start states and the
// facts of the entries in the window, with the keys in the search's own
// numbers. Those fit in a word per entry, and the answers are kept by these
// words: generated code repeats its statements, the window moves by one
// entry per search, so most searches find the words of an earlier one and
// its answer without a line followed (the exact search, which leaves limits
// on the entries, is never skipped).
#include "mibo/emit/mode_search.h"

#include "mibo/emit/mnemonics.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A namespace of its own: the unity build joins this file with others.
namespace mode_search_mibo {
namespace {

using State = uint64_t;

// Key numbers of the states that know every register's key and alias: one
// byte each, 0 for none.
constexpr unsigned kOther = 0xFF;
// Keys a register's set can hold.
constexpr unsigned kSetKeys = 16;

unsigned Register(State s, int p) {
    return static_cast<unsigned>(s >> (16 * p)) & 0xFFFFu;
}

State Broadcast(unsigned bits) {
    return static_cast<State>(bits & 0xFFFFu) * 0x0001000100010001ull;
}

unsigned Union(State s) {
    return Register(s, 0) | Register(s, 1) | Register(s, 2) | Register(s, 3);
}

// The registers after a move by `mode` (as CRegisterstack_mibo::Move);
// inlined, as the search moves every state it looks at.
[[gnu::always_inline]] inline State Move(State s, int mode) {
    constexpr State kLow = 0xFFFF;
    switch (mode) {
    case kModeDup: // 0 0 1 2
        return (s << 16) | (s & kLow);
    case kModeDup2: // 0 0 1 1
        return (s & kLow) * 0x10001u | ((s >> 16) & kLow) * (State{0x10001} << 32);
    case kModeUp: // 3 0 1 2
        return (s << 16) | (s >> 48);
    case kModeRev: // 1 0 2 3
        return (s & ~State{0xFFFFFFFF}) | ((s >> 16) & kLow) | ((s & kLow) << 16);
    case kModeDown: // 1 2 3 0
        return (s >> 16) | (s << 48);
    case kModeUp2: // 2 3 0 1
        return (s >> 32) | (s << 32);
    default:
        return s;
    }
}

// ---- states of key numbers ----

bool Holds(unsigned reg, unsigned key) {
    return key != 0 && ((reg & 0xFFu) == key || (reg >> 8) == key);
}

bool HoldsAnywhere(State s, unsigned key) {
    for (int p = 0; p < 4; ++p)
        if (Holds(Register(s, p), key)) return true;
    return false;
}

// The cell `key` was stored to: its old value is known nowhere any more.
// All eight key bytes at once: a byte equal to the key becomes 0.
State Forget(State s, unsigned key) {
    if (key == 0) return s;
    constexpr State kLow7 = 0x7F7F7F7F7F7F7F7Full;
    const State diff = s ^ (static_cast<State>(key & 0xFFu) * 0x0101010101010101ull);
    // The top bit of each byte of diff that is 0, no other bit.
    const State equal = ~(((diff & kLow7) + kLow7) | diff | kLow7);
    return s & ~((equal >> 7) * 0xFF);
}

// A store through an address was made: the cells' old values are known
// nowhere any more (`cells`: the numbers that name cells).
State ForgetCells(State s, const std::bitset<256>& cells) {
    for (int b = 0; b < 64; b += 8)
        if (const unsigned key = (s >> b) & 0xFFu; key && key != kOther && cells[key])
            s &= ~(State{0xFF} << b);
    return s;
}

// The bit of each key number in a register's set: none for 0 and for the
// keys past kSetKeys.
constexpr std::array<uint16_t, 256> kBits = [] {
    std::array<uint16_t, 256> bits{};
    for (unsigned key = 1; key <= kSetKeys; ++key)
        bits[key] = static_cast<uint16_t>(1u << (key - 1));
    return bits;
}();

// Keys no entry ahead asks about become kOther.
// Most bytes are empty (few values have an alias): only the others are read.
State Fold(State s, unsigned asked) {
    State folded = s;
    for (State rest = s; rest;) {
        const int b = __builtin_ctzll(rest) & ~7;
        if (!(kBits[(s >> b) & 0xFFu] & asked)) folded |= State{kOther} << b;
        rest &= ~(State{0xFF} << b);
    }
    return folded;
}

// The key sets of a state of key numbers.
State Sets(State s) {
    State sets = 0;
    for (int p = 0; p < 4; ++p, s >>= 16)
        sets |= static_cast<State>(kBits[s & 0xFFu] | kBits[(s >> 8) & 0xFFu]) << (16 * p);
    return sets;
}

// Among equal states the default mode's stays, then the lowest code.
void PruneEqual(const std::array<State, 7>& states, unsigned& present, int d) {
    auto has = [&](int i) { return (present >> i) & 1u; };
    if (has(d))
        for (int i = 0; i < 7; ++i)
            if (i != d && has(i) && states[i] == states[d]) present &= ~(1u << i);
    for (int i = 0; i < 7; ++i) {
        if (i == d || !has(i)) continue;
        for (int j = i + 1; j < 7; ++j)
            if (j != d && has(j) && states[j] == states[i]) present &= ~(1u << j);
    }
}

// Orders the first `count` (bound, index) pairs by falling bound, equal
// bounds in their order.
template <typename Index> void SortByBound(std::array<std::pair<int, Index>, 7>& lines, int count) {
    for (int i = 1; i < count; ++i)
        for (int j = i;
             j > 0 && lines[static_cast<size_t>(j - 1)].first < lines[static_cast<size_t>(j)].first; --j)
            std::swap(lines[static_cast<size_t>(j - 1)], lines[static_cast<size_t>(j)]);
}

// Results per (position, state) for one search; emptied by a new stamp.
class Table {
public:
    struct Slot {
        State state;
        uint32_t stamp;
        int16_t position;
        int16_t counter;
        int32_t gain;
    };
    void Clear() {
        ++m_Stamp;
        m_Used = 0;
    }
    // The slot of (k, s); `found` tells whether it holds a result.
    Slot& Find(int k, State s, bool& found) {
        if (2 * (m_Used + 1) > m_Slots.size()) Grow();
        const size_t mask = m_Slots.size() - 1;
        // Every bit of state and position moves the top bits of the product,
        // which choose the slot.
        const uint64_t h = (s + static_cast<uint64_t>(k) * 0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull;
        for (size_t i = static_cast<size_t>(h >> m_Shift);; i = (i + 1) & mask) {
            Slot& slot = m_Slots[i];
            if (slot.stamp != m_Stamp) {
                found = false;
                return slot;
            }
            if (slot.position == k && slot.state == s) {
                found = true;
                return slot;
            }
        }
    }
    // Fills the empty slot Find just gave for (k, s).
    void Fill(Slot& slot, int k, State s, int counter, int gain) {
        slot = {s, m_Stamp, static_cast<int16_t>(k), static_cast<int16_t>(counter), gain};
        ++m_Used;
    }
    void Put(int k, State s, int counter, int gain) {
        bool found = false;
        Slot& slot = Find(k, s, found);
        slot = {s, m_Stamp, static_cast<int16_t>(k), static_cast<int16_t>(counter), gain};
        if (!found) ++m_Used;
    }
    // Changes when the slots move (a slot found before is then stale).
    uint32_t Generation() const { return m_Generation; }

private:
    void Grow() {
        ++m_Generation;
        std::vector<Slot> old = std::move(m_Slots);
        m_Slots.assign(std::max<size_t>(256, 2 * old.size()), Slot{0, 0, 0, 0, 0});
        m_Shift = 64 - __builtin_ctzll(m_Slots.size());
        const uint32_t stamp = m_Stamp;
        m_Stamp = 1;
        m_Used = 0;
        for (const Slot& slot : old)
            if (slot.stamp == stamp) Put(slot.position, slot.state, slot.counter, slot.gain);
    }

    std::vector<Slot> m_Slots;
    int m_Shift = 64;
    size_t m_Used = 0;
    uint32_t m_Stamp = 1;
    uint32_t m_Generation = 0;
};

// The answers of whole searches by all that a search reads: the start
// states and the entries' facts, with the keys numbered per search (in the
// order the starts hold them), so a window that repeats an earlier one with
// other cells gets the same words. Generated code repeats its statements, and
// a window moves by one entry per search, so most searches of a long run of
// alike statements ask what one before them asked already.
class Answers {
public:
    // The answer to the search of `length` words at `words`, if one was kept.
    bool Find(uint64_t hash, const uint64_t* words, size_t length, SearchResult_mibo& result) const {
        if (m_Slots.empty()) return false;
        const size_t mask = m_Slots.size() - 1;
        for (size_t i = static_cast<size_t>(hash >> m_Shift);; i = (i + 1) & mask) {
            const Slot& slot = m_Slots[i];
            if (!slot.used) return false;
            if (slot.hash == hash && slot.length == length &&
                std::equal(words, words + length, m_Words.begin() + slot.offset)) {
                result.best = slot.best;
                result.reachesEnd = slot.reachesEnd;
                return true;
            }
        }
    }
    // Every answer forgotten; the memory stays for the next ones.
    void Forget() { Clear(); }
    void Add(uint64_t hash, const uint64_t* words, size_t length, const SearchResult_mibo& result) {
        // A bound on the memory: past it the answers start anew.
        if (m_Words.size() + length > kMostWords) Clear();
        if (2 * (m_Used + 1) > m_Slots.size()) Grow();
        const size_t mask = m_Slots.size() - 1;
        size_t i = static_cast<size_t>(hash >> m_Shift);
        while (m_Slots[i].used)
            i = (i + 1) & mask;
        Slot& slot = m_Slots[i];
        slot.hash = hash;
        slot.offset = static_cast<uint32_t>(m_Words.size());
        slot.length = static_cast<uint16_t>(length);
        slot.best = static_cast<uint8_t>(result.best);
        slot.reachesEnd = result.reachesEnd;
        slot.used = true;
        m_Words.insert(m_Words.end(), words, words + length);
        ++m_Used;
    }

private:
    static constexpr size_t kMostWords = size_t{1} << 18;
    struct Slot {
        uint64_t hash;
        uint32_t offset;
        uint16_t length;
        uint8_t best;
        bool reachesEnd;
        bool used;
    };
    void Clear() {
        m_Slots.assign(m_Slots.size(), Slot{});
        m_Words.clear();
        m_Used = 0;
    }
    void Grow() {
        std::vector<Slot> old = std::move(m_Slots);
        m_Slots.assign(std::max<size_t>(256, 2 * old.size()), Slot{});
        m_Shift = 64 - __builtin_ctzll(m_Slots.size());
        const size_t mask = m_Slots.size() - 1;
        for (const Slot& slot : old) {
            if (!slot.used) continue;
            size_t i = static_cast<size_t>(slot.hash >> m_Shift);
            while (m_Slots[i].used)
                i = (i + 1) & mask;
            m_Slots[i] = slot;
        }
    }

    std::vector<Slot> m_Slots;
    std::vector<uint64_t> m_Words;
    int m_Shift = 64;
    size_t m_Used = 0;
};

constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;

// What the search reads of one entry of the window.
struct Position {
    CAnweisung_mibo* entry = nullptr;
    bool resolved = false;
    bool newest = false;
    unsigned load = 0;        // key of a trackable load
    unsigned store = 0;       // key of a trackable store
    bool storesCells = false; // a store through an address: every cell is forgotten
    unsigned carried = 0;     // key of the load whose high half this NOP carries
    unsigned served = 0;      // key of a load after an entry that leaves no value
    unsigned asked = 0;       // bits of the keys asked about from here to the window's end
    unsigned servable = 0;    // bits of the served keys from here to the window's end
    // Bits of the keys a register's set needs from here: those a load ahead
    // may still score (not stored before it) and those the look-ahead asks.
    unsigned wanted = 0;
    unsigned scores = 0; // bit of the key that scores here when on top
    unsigned stored = 0; // bit of the key stored here
    int weight = 0;      // what a drop here scores
    // For the key sets: the sets kept on entry (the wanted keys, without a
    // stored one), the registers a value made here overwrites, and whether
    // the search stops after this entry.
    State keep = 0;
    State overwritten = 0;
    bool last = false;
    // Where m_Later holds, per key, what the entries after this one could
    // score for it at most: a load scores only on a value its older
    // neighbour leaves on top, which one that makes a value leaves only when
    // it was a drop itself (of a value that may hold this key as its alias),
    // and only when the look-ahead at the older neighbour can still find a
    // load; a store forgets the key.
    size_t later = 0;
    // Read when first needed: they may raise errors, as the entry's own
    // operations do.
    bool modesRead = false;
    unsigned modes = 0; // the modes tried when nothing scored
    int defaultMode = 0;
};

class Searcher {
public:
    // `defaultMode`: the deciding entry's, when `starts` are its candidates
    // as they stand (-1: the states as OptimiseOldest copied them).
    SearchResult_mibo Run(CAnweisung_mibo& next, const CandidateStates_mibo& starts, int defaultMode,
                          int window, const SearchQuestion_mibo& question);
    void ForgetAnswers() {
        m_Answers.Forget();
        m_Asked = m_Found = m_Pause = 0;
    }

private:
    // The search's own numbers of the keys in the start states (1, 2, ...;
    // 0 for the empty key, the computed one and keys no start holds).
    unsigned KeyOf(CRegisterstack_mibo::Key key);
    unsigned Intern(CRegisterstack_mibo::Key key);
    // KeyOf and Intern past the numbers last found.
    [[gnu::noinline]] unsigned Look(CRegisterstack_mibo::Key key, bool add);
    // `anew`: as the entry says now, not as an earlier search read it.
    void Read(Position& p, bool anew);
    // The successor states of q at p (as the entry's modes move it); with
    // `cached` the entry's modes are read once per search (the exact search
    // reads them anew, as its limits change them).
    unsigned Successors(Position& p, State q, bool scored, bool cached, std::array<State, 7>& next);
    bool Servable(const Position& p, int k, State q) const;
    // Servable past kSetKeys keys, by the keys themselves.
    bool ServableByKeys(const Position& p, int k, State q) const;
    // What the key sets q at position k could score at most from there on.
    int Bound(int k, State q) const;
    // The same for the entries after position k, with q after its store.
    int Later(const Position& p, State q) const;
    // The same for the asked keys `held`.
    int LaterOf(const Position& p, unsigned held) const;
    // `bound` is Bound(k, q), which the caller knows already.
    int Gain(int k, State q, int need, int bound);
    // `folded`: the keys asked about that q is folded for (~0u: none).
    bool Reaches(int k, State q, unsigned folded);
    int Exact(int k, State q, int& counter);
    // All a search reads of entry e, in one word, with the keys as this
    // search numbers them; sets `exact` where the search must be the exact
    // one, and in `odd` bits past the lowest 8 where the word cannot tell all.
    uint64_t Facts(CAnweisung_mibo& e, bool& exact, unsigned& odd);
    // The same for the entry past the window.
    uint64_t Past(const CAnweisung_mibo& e, bool& exact);
    // Counts an answer looked up; pauses the look-ups where few are found.
    void Asked(bool found);

    // Forgets what a store at p forgets.
    State ForgetStored(const Position& p, State q) const {
        return p.storesCells ? ForgetCells(q, m_Cells) : Forget(q, p.store);
    }

    int m_Window = 0;
    // The numbers that name cells, and their bits in a register's set.
    std::bitset<256> m_Cells;
    unsigned m_CellBits = 0;
    int m_StopCount = 0;       // where a look-ahead that finds nothing leaves the counter
    bool m_ReachedEnd = false; // some line Gain followed reached the end
    std::vector<CRegisterstack_mibo::Key> m_Keys;
    // The numbers last found, by the key's low bits: a search asks for the
    // same few keys again and again (a stamp of another search is empty).
    struct KnownKey {
        uint64_t tag; // the stamp, then the key
        unsigned number;
    };
    uint64_t Tag(CRegisterstack_mibo::Key key) const {
        return static_cast<uint64_t>(m_KnownStamp) << 32 | key;
    }
    std::array<KnownKey, 64> m_Known{};
    // The low bits of the keys in m_Keys: a key whose bit is not set has no
    // number (most keys the entries name are in no start).
    uint64_t m_Lows = 0;
    uint32_t m_KnownStamp = 0;
    std::vector<Position> m_Positions;
    int m_Count = 0; // positions of this search
    std::vector<std::array<int, kSetKeys>> m_Later;
    Table m_Gains;
    Table m_Seen;
    Answers m_Answers;
    std::vector<uint64_t> m_Words; // what this search reads, for m_Answers
    // Answers looked up and found since the last count, and the searches
    // left that look none up.
    int m_Asked = 0;
    int m_Found = 0;
    int m_Pause = 0;
};

inline unsigned Searcher::KeyOf(CRegisterstack_mibo::Key key) {
    if (key == CRegisterstack_mibo::kEmpty || !((m_Lows >> (key & 63u)) & 1u)) return 0;
    const KnownKey& known = m_Known[key & 63u];
    if (known.tag == Tag(key)) return known.number;
    return Look(key, false);
}

inline unsigned Searcher::Intern(CRegisterstack_mibo::Key key) {
    // A computed value is known to no load (ClearComputed).
    static_assert(CRegisterstack_mibo::kEmpty == 0 && CRegisterstack_mibo::kComputedKey == 1);
    if (key <= CRegisterstack_mibo::kComputedKey) return 0;
    const KnownKey& known = m_Known[key & 63u];
    if (known.tag == Tag(key) && known.number) return known.number;
    return Look(key, true);
}

unsigned Searcher::Look(CRegisterstack_mibo::Key key, bool add) {
    unsigned number = 0;
    if ((m_Lows >> (key & 63u)) & 1u)
        for (size_t i = 0; i < m_Keys.size() && !number; ++i)
            if (m_Keys[i] == key) number = static_cast<unsigned>(i + 1);
    if (!number && add) {
        m_Lows |= uint64_t{1} << (key & 63u);
        m_Keys.push_back(key);
        number = static_cast<unsigned>(m_Keys.size());
    }
    m_Known[key & 63u] = {Tag(key), number};
    return number;
}

void Searcher::Read(Position& p, bool anew) {
    CAnweisung_mibo& e = *p.entry;
    if (anew) {
        p.modes = e.PermittedModes(true);
        p.defaultMode = e.DefaultStackMode().first;
    } else {
        if (const uint64_t facts = e.ModesFacts(); facts != e.searchFacts) {
            e.searchModes = e.PermittedModes(true);
            e.searchDefaultMode = e.DefaultStackMode().first;
            e.searchFacts = facts;
        }
        p.modes = e.searchModes;
        p.defaultMode = e.searchDefaultMode;
    }
    p.modesRead = true;
}

unsigned Searcher::Successors(Position& p, State q, bool scored, bool cached, std::array<State, 7>& next) {
    CAnweisung_mibo& y = *p.entry;
    unsigned present = 0;
    auto add = [&](int mode) {
        State s = Move(q, mode);
        if (!scored) {
            if (y.pushesTop) s &= ~State{0xFFFF};
            if (y.pushesSecond) s &= ~(State{0xFFFF} << 16);
            if (s == 0) return;
        }
        next[static_cast<size_t>(mode)] = s;
        present |= 1u << mode;
    };
    if (y.hasMode) {
        const int mode = y.ExplicitMode();
        if (y.allowed[static_cast<size_t>(mode)]) add(mode);
    } else if (scored) {
        if (y.allowed[kModeNop]) add(kModeNop);
    } else {
        if (!p.modesRead || !cached) Read(p, !cached);
        for (int mode = 0; mode < 7; ++mode)
            if ((p.modes >> mode) & 1u) add(mode);
    }
    if (!scored) {
        if (!p.modesRead || !cached) Read(p, !cached);
        PruneEqual(next, present, p.defaultMode);
    }
    return present;
}

inline bool Searcher::Servable(const Position& p, int k, State q) const {
    if (m_Keys.size() <= kSetKeys) {
        // Few keys are served: a byte equal to one of them, eight at a time.
        constexpr State kOnes = 0x0101010101010101ull;
        for (unsigned bits = p.servable; bits; bits &= bits - 1) {
            const State v = q ^ (static_cast<State>(__builtin_ctz(bits) + 1) * kOnes);
            if ((v - kOnes) & ~v & (kOnes << 7)) return true;
        }
        return false;
    }
    return ServableByKeys(p, k, q);
}

bool Searcher::ServableByKeys(const Position& p, int k, State q) const {
    const size_t end = std::min(static_cast<size_t>(m_Count), static_cast<size_t>(m_Window) + 1);
    for (size_t j = static_cast<size_t>(k); j < end; ++j)
        if (!m_Positions[j].newest && HoldsAnywhere(q, m_Positions[j].served)) return true;
    return false;
}

int Searcher::Later(const Position& p, State q) const {
    return LaterOf(p, Union(q) & p.asked);
}

int Searcher::LaterOf(const Position& p, unsigned held) const {
    int bound = 0;
    for (unsigned rest = held; rest; rest &= rest - 1)
        bound += m_Later[p.later][static_cast<size_t>(__builtin_ctz(rest))];
    return bound;
}

int Searcher::Bound(int k, State q) const {
    if (k > m_Window || k >= m_Count) return 0;
    const Position& p = m_Positions[static_cast<size_t>(k)];
    q &= p.keep;
    return ((q & p.scores) ? p.weight : 0) + Later(p, q);
}

// The best gain from position k on, with key sets in q, when it is at least
// `need`; else no more than an upper bound of it below `need`. Lines that
// cannot beat the best found so far are not searched.
int Searcher::Gain(int k, State q, int need, int bound) {
    Position& p = m_Positions[static_cast<size_t>(k)];
    const int w = m_Window;
    // Where a line ends tells (as Reaches would) whether it reached the end.
    if (p.resolved) {
        m_ReachedEnd = m_ReachedEnd || k >= w;
        return 0;
    }
    // A stored key is forgotten; a NOP that carries a high half keeps its
    // own mode (the limit a search sets on it shows nowhere).
    q &= p.keep;
    const bool scored = (q & p.scores) != 0;
    const int gain = scored ? p.weight : 0;
    if (p.last) {
        m_ReachedEnd = m_ReachedEnd || k + 1 >= w;
        return gain;
    }
    if (q == 0 || !(Union(q) & p.servable)) {
        // Without a key known here the full state may still hold one that
        // the look-ahead does not find.
        m_ReachedEnd = m_ReachedEnd || (m_StopCount >= w && (q != 0 || k + 1 >= w));
        return gain;
    }

    bool found = false;
    Table::Slot* slot = &m_Gains.Find(k, q, found);
    if (found && (slot->counter || slot->gain < need)) return slot->gain;
    if (bound < need) {
        if (found)
            slot->gain = bound;
        else
            m_Gains.Fill(*slot, k, q, 0, bound);
        return bound;
    }
    // The slot is taken now: the lines below never ask for position k, so
    // it is written in place afterwards unless the table grew meanwhile.
    if (!found) m_Gains.Fill(*slot, k, q, 0, bound);
    const uint32_t generation = m_Gains.Generation();
    // The successors, each state once (as the next entry keeps it), the most
    // promising first, so that the others are cut early (equal bounds in the
    // order of the modes). Not last, so position k + 1 is in the window. The
    // lines below are rarely more than one or two: each is picked as the
    // highest bound left rather than all of them sorted. One whose bound is 0
    // is never followed (best is never below 0), so it is not kept; equal
    // states have equal bounds, so a state met again is met as the pick.
    const Position& c = m_Positions[static_cast<size_t>(k + 1)];
    CAnweisung_mibo& y = *p.entry;
    unsigned modes = 0;
    if (y.hasMode) {
        if (const int mode = y.ExplicitMode(); y.allowed[static_cast<size_t>(mode)]) modes = 1u << mode;
    } else if (scored) {
        if (y.allowed[kModeNop]) modes = 1u << kModeNop;
    } else {
        if (!p.modesRead) Read(p, false);
        modes = p.modes;
    }
    const int* later = m_Later[c.later].data();
    // Every move at once, without a branch per mode.
    constexpr State kLow = 0xFFFF;
    const State moved[7] = {
        q,
        (q << 16) | (q & kLow),
        (q & kLow) * 0x10001u | ((q >> 16) & kLow) * (State{0x10001} << 32),
        (q << 16) | (q >> 48),
        (q & ~State{0xFFFFFFFF}) | ((q >> 16) & kLow) | ((q & kLow) << 16),
        (q >> 16) | (q << 48),
        (q >> 32) | (q << 32),
    };
    const State cleared = scored ? 0 : p.overwritten;
    int bounds[7];
    State states[7];
    int lines = 0;
    // The highest bound (the first of equal ones) and the highest of the
    // others: most often the first line is followed and the second is cut.
    int top = 0, second = 0;
    // Moves that keep every register give the same union: its sum is kept.
    unsigned lastHeld = 0;
    int lastLater = 0;
    auto laterOf = [&](unsigned held) {
        if (held != lastHeld) {
            lastHeld = held;
            lastLater = 0;
            for (unsigned bits = held; bits; bits &= bits - 1)
                lastLater += later[__builtin_ctz(bits)];
        }
        return lastLater;
    };
    // No successor holds more than q does: a successor whose bound is that
    // of all q holds is the highest, and once its line scores as much no
    // other is followed, so the successors after it need no bound then.
    const unsigned all = Union(q & c.keep);
    const int most = ((all & c.scores) ? c.weight : 0) + laterOf(all & c.asked);
    unsigned rest = most > 0 ? modes : 0;
    auto add = [&](int until) __attribute__((always_inline)) {
        for (; rest; rest &= rest - 1) {
            State n = moved[__builtin_ctz(rest)] & ~cleared;
            if (n == 0 && !scored) continue;
            n &= c.keep;
            const int childBound = ((n & c.scores) ? c.weight : 0) + laterOf(Union(n) & c.asked);
            if (childBound == 0) continue;
            if (lines == 0) {
                top = 0;
            } else if (childBound > bounds[top]) {
                second = bounds[top];
                top = lines;
            } else {
                second = std::max(second, childBound);
            }
            bounds[lines] = childBound;
            states[lines++] = n;
            if (childBound == until) {
                rest &= rest - 1;
                return;
            }
        }
    };
    add(most);
    int best = 0, upper = 0;
    auto follow = [&](int at) {
        const int childNeed = std::max(need - gain, best + 1);
        const int r = Gain(k + 1, states[at], childNeed, bounds[at]);
        if (r >= childNeed)
            best = r;
        else
            upper = std::max(upper, r);
    };
    if (lines > 0) {
        follow(top);
        if (best < most) add(-1);
        if (second > best) {
            unsigned left = ((1u << lines) - 1) & ~(1u << top), taken = 1u << top;
            while (left) {
                int at = __builtin_ctz(left);
                for (unsigned bits = left & (left - 1); bits; bits &= bits - 1)
                    if (const int i = __builtin_ctz(bits); bounds[i] > bounds[at]) at = i;
                if (bounds[at] <= best) break;
                left &= ~(1u << at);
                bool again = false;
                for (unsigned bits = taken; bits && !again; bits &= bits - 1)
                    again = states[__builtin_ctz(bits)] == states[at];
                taken |= 1u << at;
                if (!again) follow(at);
            }
        }
    }
    const bool exact = gain + best >= need;
    const int value = exact ? gain + best : gain + std::max(best, upper);
    if (m_Gains.Generation() == generation) {
        slot->counter = exact ? 1 : 0;
        slot->gain = value;
    } else {
        m_Gains.Put(k, q, exact ? 1 : 0, value);
    }
    return value;
}

// Whether some line from position k with q reaches the window's end.
bool Searcher::Reaches(int k, State q, unsigned folded) {
    Position& p = m_Positions[static_cast<size_t>(k)];
    const int w = m_Window;
    if (p.resolved) return k >= w;
    // The keys asked about only shrink along the window: a state folded for
    // the same keys before stays as it is.
    if (folded != p.asked) q = Fold(q, p.asked);
    bool scored = false;
    if (p.load)
        scored = Holds(Register(q, 0), p.load);
    else
        q = ForgetStored(p, q);
    if (p.carried && Holds(Register(q, 0), p.carried)) scored = true;
    if (p.newest || k + 1 > w || q == 0) return k + 1 >= w;
    if (!Servable(p, k, q)) return m_StopCount >= w;
    bool found = false;
    if (Table::Slot& slot = m_Seen.Find(k, q, found); found)
        return false;
    else
        m_Seen.Fill(slot, k, q, 0, 0);
    // The successors one by one: an equal one comes back as seen.
    CAnweisung_mibo& y = *p.entry;
    bool any = false;
    auto reaches = [&](int mode) {
        State n = Move(q, mode);
        if (!scored) {
            n &= ~p.overwritten;
            if (n == 0) return false;
        }
        any = true;
        return Reaches(k + 1, n, p.asked);
    };
    if (y.hasMode) {
        if (const int mode = y.ExplicitMode(); y.allowed[static_cast<size_t>(mode)] && reaches(mode))
            return true;
    } else if (scored) {
        if (y.allowed[kModeNop] && reaches(kModeNop)) return true;
    } else {
        if (!p.modesRead) Read(p, false);
        for (int mode = 0; mode < 7; ++mode)
            if ((p.modes >> mode) & 1u && reaches(mode)) return true;
    }
    // Without a successor the line ends here.
    return !any && k + 1 >= w;
}

// The first search line for line: every key, every line in its order.
int Searcher::Exact(int k, State q, int& counter) {
    Position& p = m_Positions[static_cast<size_t>(k)];
    if (p.resolved) {
        counter = k;
        return 0;
    }
    const int w = m_Window;
    int gain = 0;
    bool scored = false;
    if (p.load) {
        if (Holds(Register(q, 0), p.load)) {
            gain = w + 2 - k;
            scored = true;
        }
    } else {
        q = ForgetStored(p, q);
    }
    if (p.carried && Holds(Register(q, 0), p.carried)) {
        gain += w + 2 - k;
        scored = true;
        for (int i = 1; i < 7; ++i)
            p.entry->allowed[i] = false;
    }
    counter = k + 1;
    if (p.newest || k + 1 > w || q == 0) return gain;
    if (!Servable(p, k, q)) {
        counter = m_StopCount;
        return gain;
    }
    bool found = false;
    if (const Table::Slot& slot = m_Gains.Find(k, q, found); found) {
        counter = slot.counter;
        return slot.gain;
    }
    std::array<State, 7> next{};
    const unsigned present = Successors(p, q, scored, false, next);
    int best = 0;
    int farthest = 0;
    for (int mode = 0; mode < 7; ++mode) {
        if (!((present >> mode) & 1u)) continue;
        int reached = k + 1;
        best = std::max(best, Exact(k + 1, next[static_cast<size_t>(mode)], reached));
        farthest = std::max(farthest, reached);
    }
    gain += best;
    if (farthest > 0) counter = farthest;
    m_Gains.Put(k, q, counter, gain);
    return gain;
}

// The bits: the numbers of the keys loaded, stored and carried (6 each);
// the allowed modes (7); whether the entry is resolved, pushes a value,
// pushes a second, follows an entry that pushes none, has an explicit mode,
// has no newer neighbour, has a low operand (not a high half), has its NOP
// forced (DefaultStackMode) and whether its mnemonic is unknown (9); the
// explicit mode's code (4); depthBefore (8); the mnemonic's default mode for
// the entry's operand and its stack inputs (4 each). PermittedModes(true),
// DefaultStackMode() and ExplicitMode() read no more, so they give the same
// (or raise the same error) for two entries with the same word.
inline uint64_t Searcher::Facts(CAnweisung_mibo& e, bool& exact, unsigned& odd) {
    const CAnweisung_mibo* const newer = e.newer;
    uint64_t word = 0;
    if (e.trackable) {
        if (e.isLdi || e.isLdc)
            word = KeyOf(e.trackedKey);
        else if (e.isSti)
            word = KeyOf(e.trackedKey) << 6;
    }
    if (e.isHigh && e.CarriesHighHalf()) {
        const unsigned carried = KeyOf(newer->trackedKey);
        word |= carried << 12;
        // A mode the optimiser gave may be taken back, and the limit then
        // shows.
        if (carried && !e.modeGiven) exact = true;
    }
    // The seven bytes of the allowed modes (two loads that share the
    // middle one), their low bits gathered in the top byte.
    static_assert(sizeof(e.allowed) == 7);
    uint32_t first = 0, last = 0;
    std::memcpy(&first, e.allowed.data(), 4);
    std::memcpy(&last, e.allowed.data() + 3, 4);
    const uint64_t allowed = first | static_cast<uint64_t>(last) << 24;
    word |= ((allowed & 0x01010101010101ull) * 0x102040810204000ull) >> 56 << 18;
    const bool forced = e.keepNop && newer && newer->IsTrackableLdi() && newer->trackedKey == e.trackedKey;
    const unsigned flags = static_cast<unsigned>(e.IsResolved()) |
                           static_cast<unsigned>(e.older && !e.older->pushesTop) << 3 |
                           static_cast<unsigned>(e.hasMode) << 4 | static_cast<unsigned>(!newer) << 5 |
                           static_cast<unsigned>(forced) << 7;
    word |= static_cast<uint64_t>(flags) << 25;
    if (e.hasMode) word |= static_cast<uint64_t>(StackModeCode_mibo(e.modeText) & 15) << 34;
    if (!e.searchFixedRead) {
        const bool low = e.hasOperand && !e.isHigh;
        const MnemonicProperties_mibo* const properties = e.properties;
        const unsigned fixed = static_cast<unsigned>(e.pushesTop) << 1 |
                               static_cast<unsigned>(e.pushesSecond) << 2 | static_cast<unsigned>(low) << 6 |
                               static_cast<unsigned>(!properties) << 8;
        // depthBefore in 8 bits, the stack inputs in 4 (what does not fit
        // makes the search one whose answer is not kept).
        const unsigned depth = static_cast<unsigned>(e.depthBefore);
        uint64_t fixedWord = static_cast<uint64_t>(fixed) << 25 | static_cast<uint64_t>(depth & 255) << 38;
        unsigned fixedOdd = depth;
        if (properties) {
            const unsigned inputs = static_cast<unsigned>(properties->stackInputs);
            fixedOdd |= inputs << 4;
            const int mode = low ? properties->defaultModeWithOperand : properties->defaultMode;
            fixedWord |= static_cast<uint64_t>(mode & 15) << 46 | static_cast<uint64_t>(inputs & 15) << 50;
        }
        fixedWord |= static_cast<uint64_t>(e.storesThroughAddress) << 54;
        e.searchFixedFacts = fixedWord;
        e.searchFixedOdd = fixedOdd;
        e.searchFixedRead = true;
    }
    odd |= e.searchFixedOdd;
    return word | e.searchFixedFacts;
}

inline uint64_t Searcher::Past(const CAnweisung_mibo& e, bool& exact) {
    if (e.isHigh && e.CarriesHighHalf() && KeyOf(e.newer->trackedKey) && !e.modeGiven) exact = true;
    return 1;
}

// A miss costs the words (a seventh or so of a search), a find saves a
// search: the look-ups pause for a while where next to none are found.
inline void Searcher::Asked(bool found) {
    m_Found += found ? 1 : 0;
    if (++m_Asked < 128) return;
    if (m_Found < 4) m_Pause = 1024;
    m_Asked = m_Found = 0;
}

SearchResult_mibo Searcher::Run(CAnweisung_mibo& next, const CandidateStates_mibo& starts, int defaultMode,
                                int window, const SearchQuestion_mibo& question) {
    m_Window = window;
    m_ReachedEnd = false;
    unsigned present = 0;
    for (size_t i = 0; i < 7; ++i)
        if (starts[i]) present |= 1u << i;
    std::array<State, 7> start{};
    // The keys are numbered in the order the starts hold them.
    auto number = [&] {
        m_Keys.clear();
        m_Lows = 0;
        if (++m_KnownStamp == 0) {
            m_Known.fill({});
            m_KnownStamp = 1;
        }
        for (size_t i = 0; i < 7; ++i) {
            start[i] = 0;
            if (!((present >> i) & 1u)) continue;
            for (int p = 0; p < 4; ++p)
                start[i] |= static_cast<State>(Intern(starts[i]->identity[static_cast<size_t>(p)]) |
                                               (Intern(starts[i]->alias[static_cast<size_t>(p)]) << 8))
                            << (16 * p);
        }
    };
    number();
    // Candidates as they stand become the copies' starts: their computed
    // values have no number, so equal words are states equal without them;
    // the keys are numbered again as the copies would have them when one
    // goes (among equal ones the default mode's stays, then the lowest
    // code's).
    if (defaultMode >= 0) {
        unsigned distinct = present;
        PruneEqual(start, distinct, defaultMode);
        if (distinct != present) {
            present = distinct;
            number();
        }
    }
    m_Cells.reset();
    m_CellBits = 0;
    for (size_t i = 0; i < m_Keys.size() && i + 1 < kOther; ++i)
        if (CRegisterstack_mibo::IsCell(m_Keys[i])) {
            m_Cells.set(i + 1);
            m_CellBits |= kBits[i + 1];
        }
    // What the search reads, for the answers kept: the question and the
    // window, the starts with the numbers that name cells, then a word per
    // entry (Facts).
    const size_t most = 8 + static_cast<size_t>(window) + 2;
    if (m_Words.size() < most) m_Words.resize(most);
    const uint64_t head = static_cast<uint64_t>(static_cast<uint32_t>(window)) << 32 |
                          static_cast<uint64_t>(m_CellBits) << 16 | present << 8 |
                          (question.candidates & 0x7Fu) | (question.mayWait ? 0x80u : 0u);
    bool exact = m_Keys.size() > kSetKeys;
    // The answers are looked up while they are found often enough to pay
    // for the words (see Asked).
    bool kept = false;
    uint64_t hash = 0;
    size_t length = 0;
    if (m_Pause > 0) {
        --m_Pause;
    } else {
        uint64_t* const words = m_Words.data();
        words[0] = head;
        hash = head * kMix;
        for (size_t i = 0; i < 7; ++i) {
            words[1 + i] = start[i];
            hash = (hash ^ start[i]) * kMix;
        }
        unsigned odd = 0;
        int k = 0;
        for (CAnweisung_mibo* e = &next; e && k <= window + 1; e = e->newer, ++k) {
            // Of the entry past the window only that it is there matters,
            // and whether it makes the search the exact one.
            const uint64_t word = k <= window ? Facts(*e, exact, odd) : Past(*e, exact);
            words[8 + static_cast<size_t>(k)] = word;
            hash = (hash ^ word) * kMix;
        }
        length = 8 + static_cast<size_t>(k);
        hash ^= hash >> 29;
        // A search that asks what an earlier one asked gets its answer (not
        // the exact one: it leaves limits on the entries).
        kept = !exact && odd < 256 && length <= 0xFFFF;
        if (kept) {
            SearchResult_mibo known;
            const bool found = m_Answers.Find(hash, words, length, known);
            Asked(found);
            if (found) return known;
        }
    }
    m_Gains.Clear();
    m_Seen.Clear();

    // Positions 0..window are visited; one more tells where the list ends.
    // Every field is set here (the vector keeps its size between searches).
    if (m_Positions.size() < static_cast<size_t>(window) + 2)
        m_Positions.resize(static_cast<size_t>(window) + 2);
    bool ended = false;
    int count = 0;
    // The last position whose load a look-ahead may find (-1: none), and
    // whether an entry's modes, when read, could raise an error.
    int lastServed = -1;
    bool fragile = false;
    // The entries' own facts first; what depends on the entries after one
    // follows from the window's end back.
    for (CAnweisung_mibo* e = &next; e && count <= window + 1; e = e->newer) {
        const int k = count++;
        Position& p = m_Positions[static_cast<size_t>(k)];
        p.entry = e;
        p.resolved = e->IsResolved();
        p.newest = e->newer == nullptr;
        ended = p.newest;
        p.load = p.store = p.carried = p.served = 0;
        p.storesCells = false;
        if (e->IsTrackableLoad()) {
            p.load = KeyOf(e->trackedKey);
            if (e->older && !e->older->pushesTop) p.served = p.load;
        } else if (e->IsTrackableStore()) {
            p.store = KeyOf(e->trackedKey);
        } else if (e->storesThroughAddress) {
            p.storesCells = true;
        }
        if (e->CarriesHighHalf()) {
            p.carried = KeyOf(e->newer->trackedKey);
            // A mode the optimiser gave may be taken back, and the limit
            // then shows.
            if (p.carried && !e->modeGiven) exact = true;
        }
        if (p.served && !p.newest) lastServed = k;
        if (const MnemonicProperties_mibo* properties = e->properties; !properties)
            fragile = true;
        else if ((!e->hasOperand || e->isHigh ? properties->defaultMode
                                              : properties->defaultModeWithOperand) == kNoMode_mibo)
            fragile = true;
        p.scores = kBits[p.load] | kBits[p.carried];
        p.stored = p.storesCells ? m_CellBits : kBits[p.store];
        p.weight = window + 2 - k;
        p.overwritten = (e->pushesTop ? State{0xFFFF} : 0) | (e->pushesSecond ? State{0xFFFF} << 16 : 0);
        p.last = p.newest || k + 1 > window;
        p.later = static_cast<size_t>(k + 1);
        p.modesRead = false;
        // Set from the window's end back (a look-ahead stops before the
        // newest entry).
        p.asked = p.scores | p.stored;
        p.servable = p.newest ? 0u : kBits[p.served];
        p.wanted = 0;
        p.keep = 0;
    }
    m_Count = count;
    m_StopCount = ended ? std::min(window + 1, count - 1) : window + 1;
    unsigned asked = 0, servable = 0, scorable = 0;
    // Per key, what entries from k on could score: a row of kSetKeys per
    // position (copied whole, which is cheaper than by the keys in use).
    const int visited = std::min(count, window + 1);
    if (m_Later.size() < static_cast<size_t>(visited + 1)) m_Later.resize(static_cast<size_t>(visited + 1));
    m_Later[static_cast<size_t>(visited)].fill(0);
    for (int k = visited - 1; k >= 0; --k) {
        m_Later[static_cast<size_t>(k)] = m_Later[static_cast<size_t>(k + 1)];
        int* from = m_Later[static_cast<size_t>(k)].data();
        Position& p = m_Positions[static_cast<size_t>(k)];
        asked |= p.asked;
        servable |= p.servable;
        scorable = (scorable & ~p.stored) | p.scores;
        p.asked = asked;
        p.servable = servable;
        p.wanted = scorable | servable;
        p.keep = Broadcast(p.wanted & ~p.stored);
        for (unsigned bits = p.stored; bits; bits &= bits - 1)
            from[__builtin_ctz(bits)] = 0;
        // A line gets here only past a look-ahead that found something
        // (the older neighbour's servable bits are still its own).
        const Position* older = k > 0 ? &m_Positions[static_cast<size_t>(k - 1)] : nullptr;
        const bool reached = !older || (servable | older->servable) != 0;
        if (p.scores && reached && (!older || !older->entry->pushesTop || older->scores))
            from[__builtin_ctz(p.scores)] += p.weight;
    }

    SearchResult_mibo result;
    int best = 0;
    auto score = [&](size_t i, int value) {
        if (value > best) {
            best = value;
            result.best = 0;
        }
        if (value == best && value > 0) result.best |= 1u << i;
    };
    if (exact) {
        int farthest = 0;
        for (size_t i = 0; i < 7; ++i) {
            if (!((present >> i) & 1u)) continue;
            int counter = 0;
            score(i, Exact(0, start[i], counter));
            farthest = std::max(farthest, counter);
        }
        result.reachesEnd = farthest >= window;
        return result;
    }
    // The start that could score most first: the others then need only be
    // searched as far as they could equal it.
    std::array<std::pair<int, size_t>, 7> order{};
    std::array<State, 7> sets{};
    int lines = 0;
    for (size_t i = 0; i < 7; ++i)
        if ((present >> i) & 1u) {
            sets[i] = Sets(start[i]);
            order[static_cast<size_t>(lines++)] = {Bound(0, sets[i]), i};
        }
    SortByBound(order, lines);
    for (int n = 0; n < lines; ++n) {
        const auto [bound, i] = order[static_cast<size_t>(n)];
        const int need = std::max(best, 1);
        if (bound < need) break;
        if (const int value = Gain(0, sets[i], need, bound); value >= need) score(i, value);
    }
    if (!question.ReachMatters(result.best) || m_ReachedEnd) {
        result.reachesEnd = true;
    } else if ((!ended || count >= window) &&
               (m_StopCount >= window || lastServed + 2 >= window || fragile)) {
        // A list that ends before the window's last entry cannot reach it.
        // Nor can a line of a list that ends within the window once no load
        // is left that a look-ahead could find: a line passes an entry only
        // while one is, and the look-ahead that stops it then falls short of
        // the window's end (unless reading an entry's modes on the way could
        // raise an error, which the lines must then meet as they would).
        for (size_t i = 0; i < 7 && !result.reachesEnd; ++i)
            if ((present >> i) & 1u) result.reachesEnd = Reaches(0, start[i], ~0u);
    }
    if (kept) m_Answers.Add(hash, m_Words.data(), length, result);
    return result;
}

Searcher& TheSearcher() {
    static thread_local Searcher searcher;
    return searcher;
}

} // namespace
} // namespace mode_search_mibo

void ForgetModeSearchAnswers_mibo() {
    mode_search_mibo::TheSearcher().ForgetAnswers();
}

SearchResult_mibo SearchModes_mibo(CAnweisung_mibo& next, const CandidateStates_mibo& starts, int window,
                                   const SearchQuestion_mibo& question) {
    return mode_search_mibo::TheSearcher().Run(next, starts, -1, window, question);
}

SearchResult_mibo SearchCandidateModes_mibo(CAnweisung_mibo& next, const CandidateStates_mibo& candidates,
                                            int defaultMode, int window,
                                            const SearchQuestion_mibo& question) {
    return mode_search_mibo::TheSearcher().Run(next, candidates, defaultMode, window, question);
}
