// The optimiser's view of g_AsmLines: a linked list, so that removing and
// inserting lines costs nothing for the rest, with an index from bare names
// to the lines that reference them.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace transputer {

class LineList {
public:
    explicit LineList(std::vector<std::string> lines);
    // The live lines in order.
    std::vector<std::string> Take();

    // The node `steps` lines after (positive) or before (negative) `node`;
    // -1 when there is none. The first five lines are protected: scans
    // start behind them.
    int Step(int node, int steps) const;
    int Next(int node) const { return Step(node, 1); }
    int Prev(int node) const { return Step(node, -1); }
    int ScanStart() const;

    const std::string& Text(int node) const { return nodes_[size_t(node)].text; }
    bool StartsWith(int node, std::string_view prefix) const {
        return node >= 0 && std::string_view(nodes_[size_t(node)].text).starts_with(prefix);
    }
    void SetText(int node, std::string text);
    void Remove(int node);
    // Inserts a new line before `node`; returns the new node.
    int InsertBefore(int node, std::string text);

    // The live lines after `declaration` that reference `name`, in order.
    std::vector<int> References(int declaration, const std::string& name) const;

private:
    struct Node {
        std::string text;
        int prev = -1, next = -1;
        double order = 0;
        bool alive = true;
    };
    void IndexNode(int node);

    std::vector<Node> nodes_;
    int head_ = -1, tail_ = -1;
    std::unordered_map<std::string, std::vector<int>> index_;
};

} // namespace transputer
