// Small helpers of the element, string and store-target code: registers that
// go back to the allocator when the code is done or fails, and the address
// of a DATA structure's pointer word.
#pragma once

#include "tiger/expr/emit_helpers.h"
#include "tiger/regs/allocator.h"
#include "tiger/regs/regs_state.h"

#include "compile_error.h"

#include <cstdint>
#include <string>
#include <vector>

// The claims taken through it are given back, last first, when it goes.
class WorkRegisters_tiger {
public:
    WorkRegisters_tiger() = default;
    WorkRegisters_tiger(const WorkRegisters_tiger&) = delete;
    WorkRegisters_tiger& operator=(const WorkRegisters_tiger&) = delete;
    ~WorkRegisters_tiger() {
        while (!m_Taken.empty())
            Release(m_Taken.back());
    }
    std::string Take(int compute, int firstFile, int type = 3, const std::string* key = nullptr,
                     int* reused = nullptr) {
        m_Taken.push_back(AllocateRegister_tiger(compute, firstFile, type, key, reused));
        return m_Taken.back();
    }
    // A claim taken elsewhere that is given back here.
    void Adopt(const std::string& r) { m_Taken.push_back(r); }
    // Gives one claim on `r` back now.
    void Release(const std::string& r) {
        for (size_t i = m_Taken.size(); i-- > 0;)
            if (m_Taken[i] == r) {
                m_Taken.erase(m_Taken.begin() + static_cast<std::ptrdiff_t>(i));
                if (g_TigerRegisterAllocator) g_TigerRegisterAllocator->ReleaseRegister(r);
                return;
            }
    }
    // The caller keeps the claim on `r`.
    void Keep(const std::string& r) {
        for (size_t i = m_Taken.size(); i-- > 0;)
            if (m_Taken[i] == r) {
                m_Taken.erase(m_Taken.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }

private:
    std::vector<std::string> m_Taken;
};

// The word at 10022C + n holds the address of DATA structure n: "10022f" for 3.
std::string DataPointerAddress_tiger(const std::string& number);
// "X = [j31 + 10022f ];;" (J file) or the k31 form.
std::string DataPointerLoad_tiger(const std::string& registerText, int firstFile, const std::string& number);
// The file that holds `key` in an IALU register (J only when nothing else
// holds it), or -1.
int CachedIaluFile_tiger(const std::string& key, int type = 3);
// The same for the compute block (X only when nothing else holds it), or -1.
int CachedComputeFile_tiger(const std::string& key, int type = 3);
// The INTEGER value of an index expression in a new register of the block
// and file (the caller releases it); returns its code.
std::string CompileIndexToRegister_tiger(const std::string& index, std::string& registerText,
                                         int processorCode, int compute, int firstFile);
// The process error word that the Debug Mode checks write.
inline constexpr const char* kProcessErrorStore_tiger = "[j31 + @IGN@2@PROZESS_FEHLER]  = ";
// The address of row `i` of DATA table `n` (row length `rowLength`, column
// index `j`) in an IALU register that `work` holds, cached as "DATA[n][i]";
// `file` gets its file. The row product is written "length * index" with
// `lengthFirst`, else "index * length".
std::string EmitTableRowAddress_tiger(const std::string& n, const std::string& i, const std::string& j,
                                      const std::string& rowLength, bool twoWords, bool lengthFirst,
                                      int processorCode, WorkRegisters_tiger& work, std::string& row,
                                      int& file);
