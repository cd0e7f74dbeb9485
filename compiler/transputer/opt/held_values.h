// Which values on the evaluation stack at a line later lines still read: the
// temporaries pass asks before moving code above them. The walk from a line
// runs until each of the three values is read or pushed out, which in code
// that never reaches the bottom value is the whole look-ahead, so the walks
// are kept per line and stack shape and shared between the questions.
#pragma once

#include "transputer/opt/line_list.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace transputer {

// How one line moves the stack: the values it reads off the top and the new
// values it leaves there. A store or jump only takes values; an operation
// takes its operands and leaves its result; a run-time call takes every value.
struct StackStep {
    int reads = 0, leaves = 0;
    bool all = false;
};
StackStep StepOf(std::string_view text);

class HeldValues : public LineObserver {
public:
    // Follows the changes of `lines` while it lives.
    explicit HeldValues(LineList& lines, int look = 1024);
    ~HeldValues();
    HeldValues(const HeldValues&) = delete;
    HeldValues& operator=(const HeldValues&) = delete;

    // The values on the stack when `node` starts that a later line reads. The
    // code from `node` is run in listing order (its jumps keep the stack as
    // the lines after them do) over the three registers as they stand there,
    // for at most `look` lines, until each of those values is read, pushed
    // out, or taken by a call or a jump (which leave no value of the caller's
    // to read). A value no line reads again, such as the "ldc 0" behind a
    // jump, holds no register.
    int Before(int node);

    void TextChanged(int node) override;
    void NextChanged(int node) override;

private:
    // The walk from a line in one stack shape: the lines, counted from it,
    // that read one of the values held there, as far as `known` lines.
    // Without member initialisers: a block of lines is zeroed in one go.
    struct Walk {
        uint16_t reads[3];
        uint16_t known; // none when 0; `look`: all that matters
        uint8_t count;
        bool followsNext; // read from the lines after
    };
    // The shapes: how many values of the start are left (1 to 3) and how
    // many new ones lie above them.
    static constexpr int kShapes = 6;
    struct Line {
        int8_t reads, leaves;
        bool stepKnown, ends;
        Walk walks[kShapes];
    };
    // The lines in blocks made when a walk first comes by: most listings
    // are walked in a few places only, and a block never moves.
    static constexpr int kBlockBits = 10;
    Line& At(int node);
    // Null when no walk came by.
    Line* Known(int node) const;
    // `line` (that of `node`) with its step known.
    Line& Stepped(Line& line, int node);
    // Drops the walks that read past `node` and those before that rely on them.
    void DropBehind(int node, bool ownLine);

    LineList& m_Lines;
    int m_Look;
    std::vector<std::unique_ptr<Line[]>> m_Blocks;
    // A walk on the way, where it is kept: blocks never move.
    struct Stop {
        Walk* walk;
        int reads;
    };
    std::vector<Stop> m_Path;
};

} // namespace transputer
