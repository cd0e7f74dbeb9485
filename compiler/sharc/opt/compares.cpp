// IF statements whose compare has two constant operands: the branch is
// decided at compile time and the code that can no longer run goes.
#include "opt/opt_passes.h"
#include "opt/opt_text.h"

#include "text_utils.h"

#include <algorithm>
#include <set>

using namespace opt;

namespace {

bool IsCompareLabelLine(const std::string& line) {
    return StartsWith(line, "MA") && ContainsAfterFirst(line, ":");
}

std::string CompareLabelOf(const std::string& line) {
    return line.substr(0, line.find(':'));
}

bool IsDefinitionForCompare(const std::string& line) {
    return line.size() >= 5 && line[0] == '@' && Contains("IJKSD", std::string(1, line[1])) &&
           Contains("LG", std::string(1, line[2])) && Contains("NADB", std::string(1, line[3])) &&
           line[4] == '@';
}

// "MA..." up to the following ");" of an IF or closing jump line, blanks removed.
std::string LabelInJump(const std::string& line, bool afterFirst) {
    const std::string text = RemoveBlanks(line);
    const size_t ma = text.find("MA", afterFirst ? 1 : 0);
    if (ma == std::string::npos) return {};
    const size_t end = text.find(");", ma);
    if (end == std::string::npos) return {};
    return text.substr(ma, end - ma);
}

std::string LoadValueText(const std::string& line) {
    const std::string text = RemoveBlanks(line);
    const size_t equals = text.find('=');
    return text.substr(equals + 1, text.find(';', equals) - equals - 1);
}

int32_t CompareValue(std::string text) {
    if (StartsWith(text, "0")) text.erase(0, 1);
    return ParseHexSigned(text);
}

// Labels that the fold deletes must have no other reference left, and the
// symbols defined in deleted lines keep their storage.
bool LabelsStillReferenced(const OptSection_adsp& after, const OptSection_adsp& before,
                           const std::set<std::string>& removedLabels) {
    for (const std::string& label : removedLabels)
        if (IsLabelReferenced(after, label, -1, &before)) return true;
    return false;
}

// The load registers of the compare: gone when nobody reads them any more.
void DeleteLoads(OptSection_adsp& section, int first, const std::string& r1, int second,
                 const std::string& r2) {
    const int high = std::max(first, second), low = std::min(first, second);
    const std::string highReg = high == first ? r1 : r2;
    const std::string lowReg = high == first ? r2 : r1;
    auto removable = [&](int index, const std::string& reg) {
        return IsRegisterDeadAfter(section, index, reg) && !InDelaySlot(section, index);
    };
    if (removable(high, highReg)) section.erase(section.begin() + high);
    if (low != high && removable(low, lowReg)) section.erase(section.begin() + low);
}

struct CompareOperands {
    std::string first, second;
};

CompareOperands OperandsOf(const std::string& compare) {
    const std::string text = RemoveBlanks(compare);
    const size_t open = text.find('(');
    const size_t comma = text.find(',', open);
    const size_t close = text.find(')', comma);
    if (open == std::string::npos || comma == std::string::npos || close == std::string::npos) return {};
    return {text.substr(open + 1, comma - open - 1), text.substr(comma + 1, close - comma - 1)};
}

void CollectLabels(const OptSection_adsp& section, int from, int to, std::set<std::string>& labels) {
    for (int k = from; k <= to; ++k)
        if (IsCompareLabelLine(section[k])) labels.insert(CompareLabelOf(section[k]));
}

} // namespace

int FindLabelLine_adsp(const OptSection_adsp& section, int start, const std::string& label) {
    for (int k = std::max(start, 0); k < static_cast<int>(section.size()); ++k)
        if (StartsWith(section[k], label + ":")) return k;
    return -1;
}

std::string FindReturnLabel_adsp(const OptSection_adsp& section, int start, int& labelIndex) {
    for (int k = std::max(start, 0); k < static_cast<int>(section.size()); ++k) {
        const std::string& line = section[k];
        if (IsCompareLabelLine(line)) {
            labelIndex = k;
            return CompareLabelOf(line);
        }
        if (Contains(line, "JUMP")) return {};
    }
    return {};
}

void CopySymbolDefinitions_adsp(OptSection_adsp& section, int insertIndex, int first, int end) {
    std::vector<std::string> copies;
    for (int k = first; k < end && k < static_cast<int>(section.size()); ++k)
        if (!section[k].empty() && IsDefinitionForCompare(section[k])) copies.push_back(section[k]);
    insertIndex = std::min(insertIndex, static_cast<int>(section.size()));
    for (const std::string& copy : copies)
        section.insert(section.begin() + insertIndex, copy);
}

int FoldTakenBranch_adsp(OptSection_adsp& section, int i, int firstLoad, int secondLoad) {
    const std::string thenLabel = LabelInJump(section[i + 1], false);
    if (thenLabel.empty()) return 0;
    const int l = FindLabelLine_adsp(section, i + 3, thenLabel);
    if (l < 0) return 0;
    int v = -1;
    for (int k = l + 1; k < static_cast<int>(section.size()); ++k)
        if (StartsWith(section[k], "JUMP") && ContainsAfterFirst(section[k], "MA") &&
            !LabelInJump(section[k], true).empty()) {
            v = k;
            break;
        }
    if (v < 0) return 0;
    const std::string returnLabel = LabelInJump(section[v], true);
    const int u = FindLabelLine_adsp(section, i + 2, returnLabel);
    // The layout of an IF: compare, IF line, inline code, return label, and
    // the out-of-line block behind it; a body with labels of its own is cut
    // at a jump that is not its end, so it stays unfolded.
    if (u < 0 || u >= l) return 0;
    for (int k = l + 1; k < v; ++k)
        if (IsCompareLabelLine(section[k]) || (ContainsAfterFirst(section[k], "JUMP"))) return 0;
    if (InDelaySlot(section, i)) return 0;

    std::set<std::string> removed;
    CollectLabels(section, i, u, removed);
    removed.insert(thenLabel);
    OptSection_adsp result;
    result.reserve(section.size());
    result.insert(result.end(), section.begin(), section.begin() + i);
    // Symbols defined in the inline code keep their storage.
    for (int k = i; k <= u; ++k)
        if (IsDefinitionForCompare(section[k])) result.push_back(section[k]);
    result.insert(result.end(), section.begin() + l + 1, section.begin() + v);
    result.insert(result.end(), section.begin() + u + 1, section.begin() + l);
    result.insert(result.end(), section.begin() + v + 1, section.end());
    // The return label stays where nothing but this IF referred to it.
    if (LabelsStillReferenced(result, section, removed)) return 0;
    const CompareOperands ops = OperandsOf(section[i]);
    section.swap(result);
    DeleteLoads(section, firstLoad, ops.first, secondLoad, ops.second);
    return 1;
}

int FoldUntakenBranch_adsp(OptSection_adsp& section, int i, int firstLoad, int secondLoad) {
    int u = -1;
    const std::string returnLabel = FindReturnLabel_adsp(section, i + 2, u);
    if (returnLabel.empty()) return 0;
    const std::string thenLabel = LabelInJump(section[i + 1], false);
    if (thenLabel.empty()) return 0;
    const int h = FindLabelLine_adsp(section, i + 3, thenLabel);
    if (h < 0 || h <= u) return 0;
    int j = -1;
    for (int k = h + 1; k < static_cast<int>(section.size()); ++k) {
        const std::string& line = section[k];
        if (IsCompareLabelLine(line)) return 0;
        if (StartsWith(line, "JUMP")) {
            if (LabelInJump(line, false) != returnLabel) return 0;
            j = k;
            break;
        }
        if (ContainsAfterFirst(line, "JUMP")) return 0;
    }
    if (j < 0 || InDelaySlot(section, i)) return 0;

    OptSection_adsp result;
    result.reserve(section.size());
    result.insert(result.end(), section.begin(), section.begin() + i);
    result.insert(result.end(), section.begin() + i + 2, section.begin() + u);
    result.insert(result.end(), section.begin() + u + 1, section.begin() + h);
    // The out-of-line block goes; its symbol definitions stay behind it.
    std::vector<std::string> definitions;
    for (int k = h; k <= j; ++k)
        if (IsDefinitionForCompare(section[k])) definitions.push_back(section[k]);
    if (j + 1 < static_cast<int>(section.size())) result.push_back(section[j + 1]);
    for (auto it = definitions.rbegin(); it != definitions.rend(); ++it)
        result.push_back(*it);
    if (j + 2 < static_cast<int>(section.size()))
        result.insert(result.end(), section.begin() + j + 2, section.end());
    if (LabelsStillReferenced(result, section, {returnLabel, thenLabel})) return 0;
    const CompareOperands ops = OperandsOf(section[i]);
    section.swap(result);
    DeleteLoads(section, firstLoad, ops.first, secondLoad, ops.second);
    return 1;
}

void FoldConstantCompares_adsp(OptSection_adsp& section) {
    for (int i = 1; i + 1 < static_cast<int>(section.size()); ++i) {
        const std::string& line = section[i];
        if (!Contains(line, "COMP") || !StartsWith(LinePattern(line), "COMP(R,R)")) continue;
        const std::string& branch = section[i + 1];
        if (!StartsWith(branch, "IF") || !Contains(branch, "JUMP")) continue;
        const CompareOperands ops = OperandsOf(line);
        int a = 0, b = 0;
        if (!FindConstantLoad_adsp(section, ops.first, i - 1, a) ||
            !FindConstantLoad_adsp(section, ops.second, i - 1, b))
            continue;
        const int32_t x = CompareValue(LoadValueText(section[a]));
        const int32_t y = CompareValue(LoadValueText(section[b]));
        struct Condition {
            const char* word;
            bool taken;
        };
        const Condition conditions[] = {
            {" EQ ", x == y}, {" LT ", x < y}, {" LE ", x <= y}, {" GT ", x > y}, {" GE ", x >= y}};
        for (const Condition& c : conditions) {
            if (!ContainsAfterFirst(branch, c.word)) continue;
            const int folded =
                c.taken ? FoldTakenBranch_adsp(section, i, a, b) : FoldUntakenBranch_adsp(section, i, a, b);
            if (folded) {
                i = 0; // start again at line 1
                break;
            }
        }
    }
}
