/*
 * Builds the source file named by ZZSRC and prints its error, messages and assembly text; without
 * ZZSRC it does nothing, and ZZLOW selects low priority.
 */
#include "front_fixture.h"
#include "regs/regs_state.h"
#include <iostream>
TEST_F(TigerFront, ZZDump) {
    const char* src = std::getenv("ZZSRC");
    if (!src) return;
    std::string s;
    port::ReadFileBytes(src, s);
    int e = Build(s, 1, 0, std::getenv("ZZLOW") ? 0 : 1);
    std::cout << "error " << e << "\n";
    for (auto& m : messages.Messages())
        std::cout << "msg " << m.lineNumber << " " << m.errorNumber << "\n";
    for (auto& l : g_AsmLines_tiger)
        std::cout << l;
}
