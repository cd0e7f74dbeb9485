/*
 * Appends DATA structure records to the program's table and works out the address text of entries
 * in the DATA pointer table.
 */
#include "sharc/program.h"

#include "compile_error.h"
#include "port.h"

void AddDataStructRecord_adsp(int number, int type, int elementCount, int memoryClass, int fifo) {
    // A count of 254 is refused before the increment, so the slot written stays at most 254, the
    // table's last.
    if (g_DataStructCount >= kMaxDataStructs_adsp) RaiseCompileError(31);
    ++g_DataStructCount;
    DataStructRecord_adsp& r = g_DataStructTable[g_DataStructCount];
    r.number = number;
    r.type = static_cast<int16_t>(type);
    r.elementCount = elementCount;
    r.memoryClass = static_cast<int16_t>(memoryClass);
    r.fifo = fifo;
}

std::string DataPointerAddress_adsp(int number, int processorCode) {
    const uint32_t base = processorCode == 21160 ? 0x50130u : 0x30130u;
    std::string hex = port::HexZero(base + static_cast<uint32_t>(number));
    // HexZero writes a leading "0"; the pointer-table address has none.
    return hex.size() > 1 ? hex.substr(1) : hex;
}
