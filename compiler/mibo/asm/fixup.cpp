#include "asm/fixup.h"

#include "asm/encoder.h"
#include "compile_error.h"
#include "state.h"

#include <cstdlib>

// No wide word ever exists here, so no record moves any other: a relative
// value is the plain distance and an absolute one the label's address.
int ResolveJumps_mibo(std::vector<uint32_t>& code) {
    auto& records = g_AsmState_mibo.JumpRecords;
    for (const auto& r : records) {
        auto it = g_AsmState_mibo.LabelAddressMap.find(r->targetLabel);
        if (it == g_AsmState_mibo.LabelAddressMap.end() || it->second.empty()) RaiseCompileError(44);
        r->target = std::atoi(it->second.c_str());
    }
    for (const auto& r : records) {
        const long long value = r->isRelative ? static_cast<long long>(r->target) - r->position : r->target;
        if (value < -32768 || value > 32767) RaiseCompileError(1);
        const int v = static_cast<int>(value);
        if (r->isTableEntry) {
            auto& table = g_AsmState_mibo.ConstTableWords;
            if (r->tableIndex < 0 || static_cast<size_t>(r->tableIndex) >= table.size()) RaiseCompileError(1);
            table[static_cast<size_t>(r->tableIndex)] = v;
            continue;
        }
        if (r->position < 0 || static_cast<size_t>(r->position) >= code.size()) RaiseCompileError(1);
        uint32_t word = code[static_cast<size_t>(r->position)];
        if (!r->token->PatchImmediate(v, &word, 1)) RaiseCompileError(1);
        code[static_cast<size_t>(r->position)] = word;
    }
    records.clear();
    return 1;
}
