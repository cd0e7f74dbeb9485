/*
 * Keeps the listing as linked nodes whose numbers stay fixed through every edit. An edit changes
 * the text or links first, then the name index if it has been built, and tells the observer last.
 * References follows a name's chain of postings; those of removed or rewritten lines stay in it
 * and are skipped by the link's `alive` and `version`. A node's place in the listing is its
 * `order`, not its number.
 */
#include "transputer/opt/line_list.h"

#include "transputer/opt/optimizer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace transputer {

LineList::LineList(std::vector<std::string> lines) : lines_(std::move(lines)) {
    const size_t count = lines_.size();
    // Room for the lines the rules insert, without moving the links.
    links_.reserve(count + count / 8 + 16);
    links_.resize(count);
    for (size_t k = 0; k < count; ++k) {
        Link& link = links_[k];
        link.order = static_cast<double>(k);
        link.prev = static_cast<int>(k) - 1;
        link.next = k + 1 < count ? static_cast<int>(k) + 1 : -1;
    }
    head_ = count == 0 ? -1 : 0;
    tail_ = static_cast<int>(count) - 1;
}

// SetText and InsertBefore add to the index themselves once it stands. Nodes go in by number, so
// lines inserted before this come after all the listing's own.
void LineList::BuildIndex() const {
    indexed_ = true;
    cache_.assign(size_t{1} << kCacheBits, Cached{});
    // About one name a line.
    postings_.reserve(links_.size() + links_.size() / 4);
    for (size_t k = 0; k < links_.size(); ++k)
        if (links_[k].alive) IndexNode(static_cast<int>(k));
}

std::vector<std::string> LineList::Take() {
    std::vector<std::string> out;
    if (added_.empty()) {
        // The live lines keep their order among the listing's own, so they
        // close up in place.
        size_t w = 0;
        // `w` never passes `n`, so no line still to be read is overwritten: with nodes 0, 2 and 3
        // left, 2 moves to 1 and 3 to 2.
        for (int n = head_; n >= 0; n = links_[size_t(n)].next, ++w)
            if (size_t(n) != w) lines_[w] = std::move(lines_[size_t(n)]);
        lines_.resize(w);
        out = std::move(lines_);
    } else {
        out.reserve(lines_.size() + added_.size());
        for (int n = head_; n >= 0; n = links_[size_t(n)].next)
            out.push_back(std::move(MutableText(n)));
    }
    *this = LineList({});
    return out;
}

int LineList::Step(int node, int steps) const {
    while (node >= 0 && steps > 0) {
        node = links_[size_t(node)].next;
        --steps;
    }
    while (node >= 0 && steps < 0) {
        node = links_[size_t(node)].prev;
        ++steps;
    }
    return node;
}

int LineList::ScanStart() const {
    int n = head_;
    for (int k = 0; k < 5 && n >= 0; ++k)
        n = links_[size_t(n)].next;
    return n;
}

uint32_t LineList::InternName(std::string_view name) const {
    const size_t size = name.size();
    if (size > 16) return names_.Intern(name);
    uint64_t first = 0, last = 0;
    // Eight bytes from each end cover the name, overlapping below 16: for ten bytes the second
    // part starts at byte 2. Shorter names are packed into `first`, and the size tells them from
    // longer ones.
    if (size >= 8) {
        std::memcpy(&first, name.data(), 8);
        std::memcpy(&last, name.data() + size - 8, 8);
    } else {
        for (size_t k = 0; k < size; ++k)
            first |= uint64_t(uint8_t(name[k])) << (8 * k);
    }
    const uint64_t hash = (first ^ (last * 0x9E3779B97F4A7C15ull) ^ size) * 0xFF51AFD7ED558CCDull;
    // Needs the slots BuildIndex made. The top ten bits of the hash pick one; a name that lands on
    // another's slot takes it over, and the other goes to the table again next time.
    Cached& slot = cache_[size_t(hash >> (64 - kCacheBits))];
    if (slot.index != NameTable::kNone && slot.first == first && slot.last == last && slot.size == size)
        return slot.index;
    slot = {first, last, static_cast<uint32_t>(size), names_.Intern(name)};
    return slot.index;
}

void LineList::IndexNode(int node) const {
    const uint32_t version = links_[size_t(node)].version;
    auto add = [&](std::string_view name) {
        const uint32_t index = InternName(name);
        // Relies on the table numbering new names in sequence, so that one more chain is enough.
        if (index == referencing_.size()) referencing_.emplace_back();
        Chain& chain = referencing_[index];
        const int added = static_cast<int>(postings_.size());
        postings_.push_back({node, version});
        if (chain.last >= 0)
            postings_[size_t(chain.last)].next = added;
        else
            chain.first = added;
        chain.last = added;
    };
    // Most lines are a mnemonic and a scalar or nothing: read here as
    // ReferencedNameViews reads them, which is left the lines with a '['.
    const std::string_view text = Text(node);
    size_t end = text.size();
    while (end > 0 && text[end - 1] == ' ')
        --end;
    size_t blank = 0;
    while (blank < end && text[blank] != ' ')
        ++blank;
    if (blank == end || blank < 2) return;
    // Short operands ("ldc 5") leave an empty name: no pool holds those, a
    // question about it reads the lines instead.
    if (end - blank - 1 <= 3) return;
    // Skips the three type letters: in "ldl ILNcount" the blank is at 3 and the end at 12, which
    // leaves the five letters "count".
    const std::string_view r = text.substr(blank + 4, end - blank - 4);
    size_t open = 0;
    while (open < r.size() && r[open] != '[')
        ++open;
    if (open == r.size()) {
        add(r);
        return;
    }
    std::string_view names[4];
    const int count = ReferencedNameViews(text, names);
    for (int k = 0; k < count; ++k)
        if (!names[k].empty()) add(names[k]);
}

void LineList::SetText(int node, std::string text) {
    MutableText(node) = std::move(text);
    // The version must rise before indexing: the new postings carry it, and those of the old text
    // no longer match.
    ++links_[size_t(node)].version;
    if (indexed_) IndexNode(node);
    if (observer_) observer_->TextChanged(node);
}

void LineList::Remove(int node) {
    Link& n = links_[size_t(node)];
    // A second removal of the same node does nothing. The node keeps its own links, which later
    // edits don't update.
    if (!n.alive) return;
    n.alive = false;
    if (n.prev >= 0)
        links_[size_t(n.prev)].next = n.next;
    else
        head_ = n.next;
    if (n.next >= 0)
        links_[size_t(n.next)].prev = n.prev;
    else
        tail_ = n.prev;
    if (observer_ && n.prev >= 0) observer_->NextChanged(n.prev);
}

// `node` must be live. The text is taken by value since it may come from this list: growing
// `added_` can move its strings, so don't hold a reference from Text to an inserted line across
// this call.
int LineList::InsertBefore(int node, std::string text) {
    Link n;
    n.next = node;
    n.prev = links_[size_t(node)].prev;
    const double before = n.prev >= 0 ? links_[size_t(n.prev)].order : links_[size_t(node)].order - 1;
    // Half-way between the neighbours: 3.5 between 3 and 4, then 3.75 in front of 4 again; before
    // a head at 0 it is -0.5.
    n.order = (before + links_[size_t(node)].order) / 2;
    const int id = static_cast<int>(links_.size());
    added_.push_back(std::move(text));
    links_.push_back(n);
    if (n.prev >= 0)
        links_[size_t(n.prev)].next = id;
    else
        head_ = id;
    links_[size_t(node)].prev = id;
    if (indexed_) IndexNode(id);
    if (observer_ && n.prev >= 0) observer_->NextChanged(n.prev);
    return id;
}

void LineList::References(int declaration, std::string_view name, std::vector<int>& refs, size_t most) const {
    refs.clear();
    if (name.empty()) {
        for (int n = links_[size_t(declaration)].next; n >= 0; n = links_[size_t(n)].next)
            if (LineReferencesSymbol(Text(n), std::string(name))) refs.push_back(n);
        return;
    }
    if (!indexed_) BuildIndex();
    // Each sweep asks again about the same declarations by the tail of their
    // text: its index is kept with the line's version, and only for a name
    // that is that tail.
    const size_t d = size_t(declaration);
    const std::string& text = Text(declaration);
    // Compares addresses, not letters: only a view into this line's own text counts.
    const bool tail = text.size() >= 3 && name.data() == text.data() + 3 && name.size() == text.size() - 3;
    if (tail && d >= nameOf_.size())
        nameOf_.resize(std::max(links_.capacity(), d + 1), {NameTable::kNone, 0});
    uint32_t index = tail ? nameOf_[d].index : NameTable::kNone;
    // For other names the index is kNone here, so `nameOf_` isn't read. A name the table lacks has
    // no references yet and isn't kept, since a later line may bring it.
    if (index == NameTable::kNone || nameOf_[d].version != links_[d].version) {
        index = names_.Find(name);
        if (index == NameTable::kNone) return;
        if (tail) nameOf_[d] = {index, links_[d].version};
    }
    const double from = links_[d].order;
    for (int k = referencing_[index].first; k >= 0; k = postings_[size_t(k)].next) {
        const Posting& p = postings_[size_t(k)];
        const Link& link = links_[size_t(p.node)];
        if (!link.alive || link.version != p.version || link.order <= from) continue;
        // A line may name it twice; a short search counts it once.
        if (most != SIZE_MAX && std::find(refs.begin(), refs.end(), p.node) != refs.end()) continue;
        refs.push_back(p.node);
        if (refs.size() == most) return;
    }
    // Lines are indexed in order unless rewritten or inserted later.
    auto byOrder = [this](int a, int b) { return links_[size_t(a)].order < links_[size_t(b)].order; };
    if (!std::is_sorted(refs.begin(), refs.end(), byOrder)) std::sort(refs.begin(), refs.end(), byOrder);
    // std::unique drops only neighbours, so this has to follow the sort, which puts a line's
    // repeated postings side by side.
    refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
}

} // namespace transputer
