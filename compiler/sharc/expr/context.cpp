/*
 * Writes the assembler text of a process's context save and restore routines from the pool's used
 * flags. Each saved word gets a store in one text and the matching load in the other, so both walk
 * the save area in the same order from the same start address; a word added to one side alone
 * shifts all that follow. The scratch registers are unused ones where possible, else R0 and I0,
 * whose values are parked in free M registers.
 */
#include "sharc/expr/context.h"

#include "compile_error.h"
#include "sharc/expr/register_pool.h"

namespace {

// Slots 0-15 are R, 16-31 I, 32-47 M, 48 MR, 49-64 L and 65-80 B, so 20 gives "I4" and 60 gives
// "L11".
std::string SlotName(int slot) {
    if (slot < 16) return "R" + std::to_string(slot);
    if (slot < 32) return "I" + std::to_string(slot - 16);
    if (slot < 48) return "M" + std::to_string(slot - 32);
    if (slot == 48) return "MR";
    if (slot < 65) return "L" + std::to_string(slot - 49);
    return "B" + std::to_string(slot - 65);
}

// First slot of [first, last] whose used flag is clear and that is not in
// `skip`; -1 when there is none.
int FirstUnused(int first, int last, int skip1 = -1, int skip2 = -1) {
    for (int slot = first; slot <= last; ++slot)
        if (!g_RegisterUsed_adsp[slot] && slot != skip1 && slot != skip2) return slot;
    return -1;
}

} // namespace

int EmitContextSaveRestore_adsp(std::vector<std::string>& lines, int processorCode) {
    // A reference, not a copy: the save loops must see the flag set for i0Park below.
    const auto& used = g_RegisterUsed_adsp;

    // Working registers: the first registers the process's code has not used.
    int transfer = FirstUnused(0, 15);
    bool r0Borrowed = transfer < 0;
    if (r0Borrowed) transfer = 0;
    int step = FirstUnused(32, 39);
    int r0Park = r0Borrowed ? FirstUnused(32, 39, step) : -1;
    int pointer = FirstUnused(16, 23);
    bool i0Borrowed = pointer < 0;
    int i0Park = -1;
    if (i0Borrowed) {
        pointer = 16;
        i0Park = FirstUnused(32, 46, step, r0Park);
    }
    int jump = FirstUnused(24, 31);
    // The pool and the frame leave these free; without them no routine can be written.
    if (step < 0 || jump < 0 || (r0Borrowed && r0Park < 0) || (i0Borrowed && i0Park < 0))
        RaiseCompileError(1);
    if (processorCode != 21062 && processorCode != 21160) RaiseCompileError(1);
    if (i0Borrowed) g_RegisterUsed_adsp[i0Park] = 1; // saved with the M registers, carries I0

    const std::string T = SlotName(transfer), P = SlotName(pointer), S = SlotName(step), J = SlotName(jump);
    const std::string A = "DM( " + P + " , " + S + " )";
    std::vector<std::string> restore;
    restore.reserve(64);
    // ASTAT and MODE1 are stored in every case. With R0, R1, I0 and MR used, the total is 2 + 2 +
    // 1 + 3 = 8.
    int words = 2;

    lines.push_back("@SAVECONTEXTPOINTER;\n");
    restore.push_back("@RESTORECONTEXTPOINTER;\n");
    lines.push_back("BIT SET USTAT1 21;\n");
    restore.push_back("BIT SET USTAT1 21;\n");
    restore.push_back("BIT CLR USTAT1 40 ;\n");
    // Must precede the first load of the transfer register, which is R7 itself when R0-R6 are used
    // and R7 is not.
    restore.push_back("DM(@IGN@LD@SAVE_R7) = r7 ;\n");
    if (r0Borrowed) lines.push_back(SlotName(r0Park) + " = R0;\n");
    if (i0Borrowed) lines.push_back(SlotName(i0Park) + " = I0;\n");
    std::string frame = P + "= DM( @IGN@LD@@PROCESSSTRUKT);\n";
    lines.push_back(frame);
    restore.push_back(frame);
    std::string stackTop = T + "= DM( 10 , " + P + " );\n";
    lines.push_back(stackTop);
    restore.push_back(stackTop);
    // Read while the pointer still holds the process structure's address; the next restore line
    // moves it to the save area.
    restore.push_back(J + "= DM( 0C , " + P + " );\n");
    lines.push_back(P + "= " + T + ";\n");
    restore.push_back(P + "= " + T + ";\n");
    lines.push_back(S + "= 1;\n");
    restore.push_back(S + "= 1;\n");
    lines.push_back(A + " = ASTAT;\n");
    restore.push_back("ASTAT = " + A + ";\n");
    lines.push_back(A + " = MODE1;\n");
    restore.push_back("MODE1 = " + A + ";\n");

    auto direct = [&](int slot) {
        std::string x = SlotName(slot);
        lines.push_back(A + " = " + x + ";\n");
        restore.push_back(x + " = " + A + ";\n");
        ++words;
    };
    // For registers 0-7 of I, M, L and B, which belong to the same address generator as the
    // pointer: a SHARC cannot move these to or from memory through a pointer of their own
    // generator, so they pass through an R register.
    auto through = [&](int slot) {
        std::string x = SlotName(slot);
        lines.push_back(T + " = " + x + ";\n");
        lines.push_back(A + " = " + T + ";\n");
        restore.push_back(T + " = " + A + ";\n");
        restore.push_back(x + " = " + T + ";\n");
        ++words;
    };
    for (int slot = 0; slot < 16; ++slot)
        if (used[slot]) direct(slot);
    // A borrowed I0 already holds the save pointer here; the process's value is in i0Park.
    for (int slot = 16; slot < 24; ++slot)
        if (used[slot] && !(i0Borrowed && slot == 16)) through(slot);
    for (int slot = 25; slot < 32; ++slot)
        if (used[slot]) direct(slot);
    for (int slot = 32; slot < 40; ++slot)
        if (used[slot]) through(slot);
    for (int slot = 41; slot < 48; ++slot)
        if (used[slot]) direct(slot);
    if (used[48]) {
        for (const char* part : {"MR0F", "MR1F", "MR2F"}) {
            lines.push_back(T + " = " + part + " ;\n");
            lines.push_back(A + " = " + T + " ;\n");
            restore.push_back(T + " = " + A + ";\n");
            restore.push_back(std::string(part) + " = " + T + ";\n");
        }
        words += 3;
    }
    for (int slot = 49; slot < 57; ++slot)
        if (used[slot]) through(slot);
    for (int slot = 57; slot < 65; ++slot)
        if (used[slot]) direct(slot);
    for (int slot = 65; slot < 73; ++slot)
        if (used[slot]) through(slot);
    for (int slot = 73; slot < 81; ++slot)
        if (used[slot]) direct(slot);

    lines.push_back("r7 = DM(@IGN@LD@SAVE_R7) ;\n");
    // The R0 stored by the first loop had already been overwritten with the save area's address,
    // so the real value comes back from its parking register and is stored last. Its load is last
    // too, after those that pass through R0.
    if (r0Borrowed) {
        lines.push_back("R0 = " + SlotName(r0Park) + " ;\n");
        lines.push_back(A + " = R0;\n");
        restore.push_back("R0 = " + A + ";\n");
        ++words;
    }
    // Follows the last load through the pointer, because it overwrites I0.
    if (i0Borrowed) restore.push_back("I0 = " + SlotName(i0Park) + " ;\n");
    // A delayed branch: the two instructions behind it still run before the return, so exactly two
    // must follow. The restore routine's jumpr likewise has two.
    lines.push_back("rti(DB);\n");
    restore.push_back("m8 = 0;\n");
    lines.push_back("BIT CLR USTAT1 21;\n");
    restore.push_back("jumpr(m8 , " + J + " )(DB);\n");
    lines.push_back(processorCode == 21062 ? "BIT SET IRPTL 10000000;\n" : "BIT SET IRPTL 08000000;\n");
    restore.push_back("nop;\n");
    restore.push_back("BIT CLR USTAT1 20;\n");

    lines.insert(lines.end(), restore.begin(), restore.end());
    return words;
}

void ListUsedRegisters_adsp(std::vector<std::string>& list) {
    list.clear();
    for (int slot = 0; slot < 48; ++slot)
        if (g_RegisterUsed_adsp[slot]) list.push_back(SlotName(slot));
    // One flag stands for three registers, hence three names.
    if (g_RegisterUsed_adsp[48]) {
        list.push_back("MR0F");
        list.push_back("MR1F");
        list.push_back("MR2F");
    }
    for (int slot = 49; slot < 81; ++slot)
        if (g_RegisterUsed_adsp[slot]) list.push_back(SlotName(slot));
}
