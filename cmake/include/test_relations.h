// The six relations of the language in the order the random program tests
// number them, and whether one holds between two values.
#pragma once

namespace tarvo_test {

inline constexpr const char* kRelations[] = {"=", "<>", "<", ">", "<=", ">="};

template <class T> bool RelationHolds(int relation, T a, T b) {
    switch (relation) {
    case 0:
        return a == b;
    case 1:
        return a != b;
    case 2:
        return a < b;
    case 3:
        return a > b;
    case 4:
        return a <= b;
    default:
        return a >= b;
    }
}

} // namespace tarvo_test
