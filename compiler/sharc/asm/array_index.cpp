/*
 * Cuts a bracketed reference into up to three texts by searching for brackets, without checking
 * what stands between them. The first group is split off, then the remainder is handled as a plain
 * or a nested second index. Outputs for absent groups stay empty.
 */
#include "asm/array_index.h"

#include "compile_error.h"

namespace {

// The text up to the last ']' (all of it when there is none).
std::string UpToLastClose(const std::string& s) {
    size_t p = s.rfind(']');
    return p == std::string::npos ? s : s.substr(0, p);
}

} // namespace

void SplitArrayIndices(const std::string& text, std::string& first, std::string& second, std::string& third) {
    // The outputs are cleared before text is read, so text must not be one of them.
    first.clear();
    second.clear();
    third.clear();

    size_t open = text.find('[');
    std::string rest = open == std::string::npos ? text : text.substr(open + 1);

    size_t nextOpen = rest.find('[');
    if (nextOpen == std::string::npos) {
        size_t close = rest.find(']');
        first = close == std::string::npos ? rest : rest.substr(0, close);
        return;
    }

    std::string before = rest.substr(0, nextOpen);
    std::string group = rest.substr(nextOpen + 1);
    size_t close = before.find(']');
    if (close == std::string::npos) {
        first = before;
        second = group;
        return;
    }
    first = before.substr(0, close);

    std::string thirdGroup;
    bool hasThird = false;
    size_t groupOpen = group.find('[');
    size_t groupClose = group.find(']');
    if (groupOpen == std::string::npos) {
        second = UpToLastClose(group);
        return;
    }
    // For "X[5][I+1][J]" group is "I+1][J]": the ']' at 3 precedes the '[' at 4, giving "I+1" and
    // "J".
    if (groupClose != std::string::npos && groupClose < groupOpen) {
        // A plain second index followed by a third group.
        thirdGroup = group.substr(groupOpen + 1);
        second = UpToLastClose(group.substr(0, groupOpen));
        hasThird = true;
    } else {
        // The second index holds brackets of its own; the depth starts at 1 for
        // the group's own opening bracket.
        int depth = 1;
        size_t end = std::string::npos;
        for (size_t i = groupOpen; i < group.size(); ++i) {
            if (group[i] == '[') {
                ++depth;
            } else if (group[i] == ']') {
                if (--depth == 0) {
                    end = i;
                    break;
                }
            }
        }
        if (end == std::string::npos) RaiseCompileError(8);
        second = group.substr(0, end);
        // Skips the closing bracket and the '[' after it: "A[I]][J]" has end 4, so the third text
        // starts at 6. Without a third group end + 2 exceeds the size, and substr would throw.
        if (end + 2 <= group.size()) {
            thirdGroup = group.substr(end + 2);
            hasThird = true;
        }
    }
    if (hasThird) third = UpToLastClose(thirdGroup);
}
