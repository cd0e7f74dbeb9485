// The optimiser's view of g_AsmLines: a linked list, so that removing and
// inserting lines costs nothing for the rest, with an index from bare names
// to the lines that reference them.
#pragma once

#include "name_table.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace transputer {

// Told of every change to the lines' texts and links.
class LineObserver {
public:
    virtual void TextChanged(int node) = 0;
    // The line after `node` is another one now.
    virtual void NextChanged(int node) = 0;

protected:
    ~LineObserver() = default;
};

class LineList {
public:
    explicit LineList(std::vector<std::string> lines);
    // The live lines in order.
    std::vector<std::string> Take();

    // The node `steps` lines after (positive) or before (negative) `node`;
    // -1 when there is none. The first five lines are protected: scans
    // start behind them.
    int Step(int node, int steps) const;
    int Next(int node) const { return node < 0 ? -1 : links_[size_t(node)].next; }
    int Prev(int node) const { return node < 0 ? -1 : links_[size_t(node)].prev; }
    int ScanStart() const;
    int Head() const { return head_; }

    const std::string& Text(int node) const {
        const size_t k = size_t(node);
        return k < lines_.size() ? lines_[k] : added_[k - lines_.size()];
    }
    bool StartsWith(int node, std::string_view prefix) const {
        return node >= 0 && std::string_view(Text(node)).starts_with(prefix);
    }
    void SetText(int node, std::string text);
    // Changes whenever the line's text does.
    uint32_t Version(int node) const { return links_[size_t(node)].version; }
    void Remove(int node);
    // Inserts a new line before `node`; returns the new node.
    int InsertBefore(int node, std::string text);

    // Nodes are numbered below this, removed ones included.
    int NodeCount() const { return static_cast<int>(links_.size()); }
    void Observe(LineObserver* observer) { observer_ = observer; }

    // The live lines after `declaration` that reference `name`, in order.
    std::vector<int> References(int declaration, std::string_view name) const {
        std::vector<int> refs;
        References(declaration, name, refs);
        return refs;
    }
    // The same into `refs`, whose room is kept from one question to the next.
    // With `most`, the search stops at that many lines: then `refs` holds
    // that many of them, not necessarily the first.
    void References(int declaration, std::string_view name, std::vector<int>& refs,
                    size_t most = SIZE_MAX) const;

private:
    struct Link {
        double order = 0;
        int prev = -1, next = -1;
        uint32_t version = 0; // counts the rewrites of the line
        bool alive = true;
    };
    // A line that referenced a name when it was indexed, in the version of
    // its text then: later rewrites are indexed anew. A name's postings are
    // chained in one pool, oldest first, so that no name owns an array.
    struct Posting {
        int node = 0;
        uint32_t version = 0;
        int next = -1;
    };
    struct Chain {
        int first = -1, last = -1;
    };
    std::string& MutableText(int node) {
        const size_t k = size_t(node);
        return k < lines_.size() ? lines_[k] : added_[k - lines_.size()];
    }
    void IndexNode(int node) const;
    // The name index is built on the first question: some passes never ask.
    void BuildIndex() const;

    // The listing's own lines keep their places (nodes 0 to size - 1), so
    // that a pass over a big program copies no line and no whole array;
    // inserted lines follow as further nodes.
    std::vector<std::string> lines_, added_;
    std::vector<Link> links_;
    int head_ = -1, tail_ = -1;
    LineObserver* observer_ = nullptr;
    mutable bool indexed_ = false;
    mutable NameTable names_;
    mutable std::vector<Chain> referencing_; // by name index
    mutable std::vector<Posting> postings_;
    struct NameOf {
        uint32_t index = 0, version = 0;
    };
    mutable std::vector<NameOf> nameOf_; // by declaration node
    // The names met lately by their text, in front of the table: a listing
    // names the same few locals and labels line after line. A name of at
    // most 16 bytes is its first and last eight and its length.
    struct Cached {
        uint64_t first = 0, last = 0;
        uint32_t size = 0, index = NameTable::kNone;
    };
    static constexpr int kCacheBits = 10;
    mutable std::vector<Cached> cache_;
    uint32_t InternName(std::string_view name) const;
};

// The lines a pass keeps, closed up over those it has read: no pass keeps
// more lines than it has read, so the listing is rewritten in place rather
// than copied into a second array of the whole program.
class KeptLines {
public:
    explicit KeptLines(std::vector<std::string>& lines) : lines_(lines) {}
    size_t size() const { return kept_; }
    std::string& operator[](size_t k) { return lines_[k]; }
    std::string& back() { return lines_[kept_ - 1]; }
    std::vector<std::string>::iterator begin() { return lines_.begin(); }
    std::vector<std::string>::iterator end() { return lines_.begin() + static_cast<std::ptrdiff_t>(kept_); }
    // Keeps the line read at `read`, which no kept line follows.
    void Keep(size_t read) {
        if (read != kept_) lines_[kept_] = std::move(lines_[read]);
        ++kept_;
    }
    // Adds a line in place of the one just read, after dropping at least one.
    void Add(std::string text) { lines_[kept_++] = std::move(text); }
    void pop_back() { --kept_; }
    void resize(size_t kept) { kept_ = kept; }
    void Finish() { lines_.resize(kept_); }

private:
    std::vector<std::string>& lines_;
    size_t kept_ = 0;
};

} // namespace transputer
