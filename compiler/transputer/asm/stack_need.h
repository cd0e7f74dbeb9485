// How many evaluation-stack registers (Areg, Breg, Creg) code needs: an
// element with a computed index takes more than the one of its value while
// its address is formed.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace transputer {

struct StackNeed {
    int net = 0;  // values left on the stack less values taken from it
    int peak = 0; // the most values above the start at any point
    // A run-time routine's call: the routine takes every value on the stack
    // and needs all three registers; `net` is what it leaves.
    bool clears = false;
};

// The need of one instruction line; labels and declarations need nothing.
StackNeed LineStackNeed(std::string_view line);
// The need of the lines of `code`, run from top to bottom. Values below the
// start that a call takes are only those the code itself reached.
StackNeed CodeStackNeed(std::string_view code);
// The same of lines given one by one.
StackNeed CodeStackNeed(std::initializer_list<std::string_view> lines);
// `first` then `second` with the value of `first` held while `second` runs:
// when `second` needs every register, the value waits in a temporary.
std::string LoadAbove(const std::string& first, const std::string& second);

} // namespace transputer
