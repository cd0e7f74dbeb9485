#include "opt/line_list.h"

#include "opt/optimizer.h"

#include <algorithm>

namespace transputer {

LineList::LineList(std::vector<std::string> lines) {
    nodes_.reserve(lines.size());
    for (size_t k = 0; k < lines.size(); ++k) {
        Node n;
        n.text = std::move(lines[k]);
        n.prev = static_cast<int>(k) - 1;
        n.next = k + 1 < lines.size() ? static_cast<int>(k) + 1 : -1;
        n.order = static_cast<double>(k);
        nodes_.push_back(std::move(n));
    }
    head_ = nodes_.empty() ? -1 : 0;
    tail_ = static_cast<int>(nodes_.size()) - 1;
    for (size_t k = 0; k < nodes_.size(); ++k)
        IndexNode(static_cast<int>(k));
}

std::vector<std::string> LineList::Take() {
    std::vector<std::string> out;
    out.reserve(nodes_.size());
    for (int n = head_; n >= 0; n = nodes_[size_t(n)].next)
        out.push_back(std::move(nodes_[size_t(n)].text));
    nodes_.clear();
    index_.clear();
    head_ = tail_ = -1;
    return out;
}

int LineList::Step(int node, int steps) const {
    while (node >= 0 && steps > 0) {
        node = nodes_[size_t(node)].next;
        --steps;
    }
    while (node >= 0 && steps < 0) {
        node = nodes_[size_t(node)].prev;
        ++steps;
    }
    return node;
}

int LineList::ScanStart() const {
    int n = head_;
    for (int k = 0; k < 5 && n >= 0; ++k)
        n = nodes_[size_t(n)].next;
    return n;
}

void LineList::IndexNode(int node) {
    for (std::string& name : ReferencedNames(nodes_[size_t(node)].text))
        index_[std::move(name)].push_back(node);
}

void LineList::SetText(int node, std::string text) {
    nodes_[size_t(node)].text = std::move(text);
    IndexNode(node);
}

void LineList::Remove(int node) {
    Node& n = nodes_[size_t(node)];
    if (!n.alive) return;
    n.alive = false;
    if (n.prev >= 0)
        nodes_[size_t(n.prev)].next = n.next;
    else
        head_ = n.next;
    if (n.next >= 0)
        nodes_[size_t(n.next)].prev = n.prev;
    else
        tail_ = n.prev;
}

int LineList::InsertBefore(int node, std::string text) {
    Node n;
    n.text = std::move(text);
    n.next = node;
    n.prev = nodes_[size_t(node)].prev;
    const double before = n.prev >= 0 ? nodes_[size_t(n.prev)].order : nodes_[size_t(node)].order - 1;
    n.order = (before + nodes_[size_t(node)].order) / 2;
    const int id = static_cast<int>(nodes_.size());
    nodes_.push_back(std::move(n));
    Node& added = nodes_.back();
    if (added.prev >= 0)
        nodes_[size_t(added.prev)].next = id;
    else
        head_ = id;
    nodes_[size_t(node)].prev = id;
    IndexNode(id);
    return id;
}

std::vector<int> LineList::References(int declaration, const std::string& name) const {
    std::vector<int> refs;
    auto it = index_.find(name);
    if (it == index_.end()) return refs;
    const double from = nodes_[size_t(declaration)].order;
    for (int n : it->second) {
        const Node& node = nodes_[size_t(n)];
        // Entries of lines rewritten since are checked against their text now.
        if (node.alive && node.order > from && LineReferencesSymbol(node.text, name)) refs.push_back(n);
    }
    std::sort(refs.begin(), refs.end(),
              [this](int a, int b) { return nodes_[size_t(a)].order < nodes_[size_t(b)].order; });
    refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
    return refs;
}

} // namespace transputer
