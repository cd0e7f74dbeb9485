// The register save and restore routines of a process: every group of four
// registers that a section used, the process's J/K 28-31 and STAT and CJMP.
#include "tiger/expr/expr_state.h"

#include "tiger/regs/regs_state.h"

#include "port.h"
#include "text_utils.h"

#include <vector>

namespace {

// Names a quad from its lowest register: Group("XR", 4) gives "XR7:4".
std::string Group(const char* file, int first) {
    return file + std::to_string(first + 3) + ":" + std::to_string(first);
}

// Builds both routines side by side: save lines go straight to the caller's list, while restore
// lines wait here until the save routine is complete. The offsets are the last ones taken, not the
// next free ones. With 8 and 4 at the start, the first pair is stored at j30 + 12 and k30 + 8,
// behind the fixed quads.
struct Routines {
    std::vector<std::string>& save;
    std::vector<std::string> restore;
    int jOffset = 8;
    int kOffset = 4;
    int* stack2Words;
    int* stack1Words;

    // Both lines are made from the same offsets, so a register group comes back from the slot it
    // was saved to. Keep them together when changing the layout.
    void Pair(const std::string& j, const std::string& k) {
        jOffset += 4, kOffset += 4;
        const std::string jo = StackOffsetText_tiger(jOffset), ko = StackOffsetText_tiger(kOffset);
        save.push_back("Q[j30 + " + jo + "] = " + j + ";Q[k30 + " + ko + "] = " + k + ";;\n");
        restore.push_back(j + " = Q[j30 + " + jo + "];" + k + " = Q[k30 + " + ko + "];;\n");
        *stack2Words += 4, *stack1Words += 4;
    }
    // Uses the j30 stack only; the k30 offset and its word count stay as they are.
    void Single(const std::string& g) {
        jOffset += 4;
        const std::string jo = StackOffsetText_tiger(jOffset);
        save.push_back("Q[j30 + " + jo + "] = " + g + ";;\n");
        restore.push_back(g + " = Q[j30 + " + jo + "];;\n");
        *stack2Words += 4;
    }
    // Pairs while both files have groups left, then the rest alone through j30.
    void Groups(const char* first, std::vector<int> a, const char* second, std::vector<int> b) {
        // Groups {4, 8} and {0} give one pair, 4 with 0, and then 8 alone. At most one of the two
        // later loops has anything left to do.
        size_t i = 0;
        for (; i < a.size() && i < b.size(); ++i)
            Pair(Group(first, a[i]), Group(second, b[i]));
        for (size_t n = i; n < a.size(); ++n)
            Single(Group(first, a[n]));
        for (size_t n = i; n < b.size(); ++n)
            Single(Group(second, b[n]));
    }
};

std::vector<int> UsedGroups(const CRegisterBelegung_tiger& a, int compute, int firstFile,
                            std::initializer_list<int> starts, int from) {
    // Keeps the order of `starts`. The callers list them ascending, so front() is the lowest used
    // group.
    std::vector<int> used;
    for (int s : starts)
        if (s >= from && a.IsRegisterGroupUsed(compute, firstFile, s)) used.push_back(s);
    return used;
}

} // namespace

// Appends the complete save routine to `lines`, then the restore routine. The fixed part alone
// adds 12 words to stack2Words and 8 to stack1Words: three quads through j30 and two through k30.
// Each further group adds 4 words to the stack it uses.
void EmitContextSaveRestore_tiger(std::vector<std::string>& lines, int /*processorCode*/, int highPriority,
                                  int* stack2Words, int* stack1Words, uint8_t processNumber) {
    // The union of the registers used by the sections, as one pair of routines serves them all. A
    // section without an allocator is skipped.
    CRegisterBelegung_tiger working;
    for (const auto* section : {&g_LowInitAllocator_tiger, &g_InitAllocator_tiger, &g_EventAllocator_tiger,
                                &g_FinishAllocator_tiger}) {
        // A high-priority INIT and EVENT work in the alternate window.
        if (highPriority && (section == &g_InitAllocator_tiger || section == &g_EventAllocator_tiger))
            continue;
        if (*section) working.MergeUsedRegisters(section->get());
    }
    // Each process has its own slot of 8 addresses: number 2 gives 0x100090. Both routines load
    // J31:28 from it.
    const std::string entry = port::HexDigits(0x100080u + 8u * processNumber);

    Routines r{lines, {}, 8, 4, stack2Words, stack1Words};
    lines.push_back(".C_ALLIGN(4);;\n");
    lines.push_back("@SAVECONTEXTPOINTER:\n");
    lines.push_back("Q[k30 + 0] = K31:28;Q[j30 + 0] = J31:28;;\n");
    r.restore = {".C_ALLIGN(4);;\n",
                 "@RESTORECONTEXTPOINTER:\n",
                 "J31:28 = Q[j31 + " + entry + "];;\n",
                 "Q[j30 += 4] = XR3:0;;\n",
                 "j30 = [j31 + @IGN@2@@PROCESSSTRUKT];;\n",
                 "k30 = j30;;\n",
                 "cjmp = [j30 + 0F];;\n",
                 "j30 = [j30 + 1B];k30 = [k30 + 1A];;\n"};

    const auto computeStarts = {0, 4, 8, 12, 16};
    const std::vector<int> xUsed = UsedGroups(working, 1, 1, computeStarts, 0);
    const std::vector<int> yUsed = UsedGroups(working, 1, 0, computeStarts, 0);
    std::string x1 = "XR3:0", y1 = "YR23:20";
    int s = 0;
    std::vector<int> xRest, yRest;
    if (!xUsed.empty() && !yUsed.empty()) {
        const int x = xUsed.front(), y = yUsed.front();
        x1 = Group("XR", x), y1 = Group("YR", y), s = x;
        xRest.assign(xUsed.begin() + 1, xUsed.end());
        yRest.assign(yUsed.begin() + 1, yUsed.end());
    } else if (!xUsed.empty()) {
        x1 = Group("XR", xUsed.front()), y1 = "YR3:0", s = xUsed.front();
        // When just one file has used groups, its first group stays in the rest list too and is
        // saved a second time, perhaps after R s has received STAT. The restore through x1 and y1
        // comes later than the group restores and puts the right value back.
        xRest = xUsed;
    } else {
        if (!yUsed.empty()) y1 = Group("YR", yUsed.front());
        yRest = yUsed;
    }
    lines.push_back("Q[j30 + 4] = " + x1 + ";Q[k30 + 4] = " + y1 + ";;\n");
    *stack2Words += 4, *stack1Words += 4;
    // "R s = STAT" also writes YR s: when the first Y group lies below the
    // first X group, a used Y group at s would be saved only after that.
    const bool yBelowX = !xUsed.empty() && !yUsed.empty() && yUsed.front() < xUsed.front();
    for (auto it = yRest.begin(); yBelowX && it != yRest.end(); ++it)
        if (*it == s) {
            // With X groups {8} and Y groups {0, 8}, s is 8 and y1 is YR3:0. YR11:8 must therefore
            // be stored here, before the next line overwrites YR8.
            r.Single(Group("YR", s));
            yRest.erase(it);
            break;
        }
    lines.push_back("R" + std::to_string(s) + " = STAT;XR" + std::to_string(s + 1) + " = CJMP;;\n");
    lines.push_back("Q[j30 + 8] = R" + std::to_string(s + 1) + ":" + std::to_string(s) + ";;\n");
    *stack2Words += 4;
    r.Groups("XR", xRest, "YR", yRest);

    const auto ialuStarts = {16, 20, 24};
    // Group 28 is absent because J31:28 and K31:28 were stored first, at offset 0.
    r.Groups("J", UsedGroups(working, 0, 1, ialuStarts, 0), "K", UsedGroups(working, 0, 0, ialuStarts, 0));

    lines.push_back("j29 = [j31 + @IGN@2@@PROCESSSTRUKT];;\n");
    lines.push_back("k29 = j29;;\n");
    // j29 and k29 can serve as scratch, since their old values are already stored. The stack
    // pointers must reach the process structure before the next line reloads J31:28 and with it
    // j30; the restore routine reads them back from the same two places.
    lines.push_back("[j29 + 1B] = j30;[k29 + 1A] = k30;;\n");
    lines.push_back("J31:28 = Q[j31 + " + entry + "];;\n");
    lines.push_back("XR3:0 = Q[j30 += 4];;\n");
    *stack2Words += 4, *stack1Words += 4;

    // STAT and CJMP come back in R0 and R1 whatever s was. This overwrites group 0 of both files,
    // so it has to precede the restore of x1 and y1: a used group 0 is the first of its file and
    // is therefore x1 or y1.
    r.restore.push_back("R1:0 = Q[j30 + 8];;\n");
    // CJMP moves to XR30 because restoring x1 may overwrite XR1.
    r.restore.push_back("YR31 = BSET R31 BY 0;XR30 = XR1 ;;\n");
    r.restore.push_back("STAT = R0;;\n");
    r.restore.push_back(x1 + " = Q[j30 + 4];" + y1 + " = Q[k30 + 4];;\n");
    // Last of the loads, as it replaces j30 and k30, the base addresses of the others.
    r.restore.push_back("K31:28 = Q[k30 + 0];J31:28 = Q[j30 + 0];;\n");

    const std::string label = NewInternalJumpLabel();
    lines.push_back("SQCTLCL = 0FFFFEFFF;;\n");
    lines.push_back("tmrin0H = 0;;\n");
    lines.push_back("YR31 = BCLR R31 BY 0;tmrin0l = 5;;\n");
    lines.push_back("YR31 = BCLR R31 BY 5;SQCTLST = 1000;;\n");
    // The save routine ends by jumping to itself, so execution does not run on into the restore
    // routine appended behind it.
    lines.push_back(label + ":\n");
    lines.push_back("jump " + label + "(NP);;\n");

    // CJMP is needed here as the jump target taken from the process structure, which is why the
    // interrupted value waited in XR30 until now.
    r.restore.push_back("cjmp(ABS)(NP);cjmp = XR30;YR31 = BCLR R31 BY 6;;\n");
    for (std::string& line : r.restore)
        lines.push_back(std::move(line));
}
