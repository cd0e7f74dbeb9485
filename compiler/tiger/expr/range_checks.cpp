/*
 * Builds assembly text that checks an element index at run time and pulls a bad one back into the
 * structure. The emitted code rewrites the index, so a constant is first loaded into a register
 * that the caller's holder keeps. The limit comes from the structure's length word; the index is
 * then clamped against it or, for a table, corrected through the full element address. Registers
 * and conditions have to name the same IALU file.
 */
#include "tiger/expr/range_checks.h"

#include "tiger/expr/data_types.h"

#include "text_utils.h"

namespace {

const char* Condition(int firstFile, const char* jForm, const char* kForm) {
    return firstFile ? jForm : kForm;
}

std::string ErrorStore(const std::string& e) {
    return std::string(kProcessErrorStore_tiger) + e + " ;;\n";
}

} // namespace

// With offset "05" and register J4 the result is "J4 = 05 ;;" and offset becomes "J4"; text that
// is empty or does not start with "0" passes unchanged.
std::string EmitConstantIntoRegister_tiger(std::string& offset, int firstFile, WorkRegisters_tiger& kept) {
    if (offset.empty() || offset[0] != '0') return {};
    const std::string m = kept.Take(0, firstFile);
    const std::string code = m + " = " + offset + " ;;\n";
    offset = m;
    return code;
}

std::string EmitDataLengthWord_tiger(const std::string& z, const std::string& address, bool twoWords,
                                     int firstFile) {
    std::string code = twoWords ? z + " = [ " + address + (firstFile ? " + j31];;\n" : " + k31];;\n")
                                : z + " = [ " + address + " + -1];;\n";
    // A length word of 11 gives a highest offset of 10, or 20 when elements take two words.
    code += z + " = " + z + " + -1;;\n";
    if (twoWords) code += z + " = " + z + " + " + z + " ;;\n";
    return code;
}

std::string EmitIndexClamp_tiger(const std::string& q, const std::string& z, const char* aboveCode,
                                 const std::string& lowest, int firstFile) {
    WorkRegisters_tiger work;
    const std::string above = Condition(firstFile, "IF NJLE", "IF NKLE");
    const std::string below = Condition(firstFile, "IF JLT", "IF KLT");
    std::string code = "comp( " + q + " , " + z + " ) ;;\n";
    const std::string e = work.Take(1, PickRegisterFile_tiger(1));
    // The upper test must finish before the second comp replaces the flags. INC turns 0C into 0D,
    // or 0A into 0B, and the raised code is stored only if the index is below 1.
    code += e + " = " + aboveCode + " ;;\n" + above + ";do, " + ErrorStore(e) + above + ";do, " + q + " = " +
            z + " ;;\n" + "comp( " + q + " , 1 ) ; " + e + " = INC " + e + " ;;\n" + below + ";do, " +
            ErrorStore(e) + below + ";do, " + q + " = " + lowest + " ;;\n";
    return code;
}

std::string EmitTableRangeCheck_tiger(std::string& q, const std::string& row, const std::string& number,
                                      bool twoWords, int firstFile, WorkRegisters_tiger& kept) {
    const std::string l1 = NewInternalJumpLabel(), l2 = NewInternalJumpLabel();
    std::string code = EmitConstantIntoRegister_tiger(q, firstFile, kept);
    WorkRegisters_tiger work;
    const std::string b = work.Take(0, firstFile);
    code += DataPointerLoad_tiger(b, firstFile, number);
    const std::string a = work.Take(0, firstFile);
    // With table address 100, row 90 and q 5, the sum is 95 and q becomes 5 + 100 - 95 + 1 = 11,
    // which leads to address 101.
    code += a + " = " + q + " + " + row + " ;;\n";
    const std::string z = work.Take(0, firstFile);
    code += EmitDataLengthWord_tiger(z, b, twoWords, firstFile);
    code += "comp( " + a + " , " + b + " ) ;;\n";
    const std::string e = work.Take(1, PickRegisterFile_tiger(1));
    // Not above the table address: the first element; above its last: the last.
    code += std::string(Condition(firstFile, "IF NJLE", "IF NKLE")) + ", jump " + l1 + " (NP);;\n" + e +
            " = 0B ;;\n" + ErrorStore(e) + q + " = " + q + " + " + b + " ;;\n" + q + " = " + q + " - " + a +
            " ;;\n" + q + " = " + q + " + 1 ;;\n" + l1 + ":\n" + b + " = " + b + " + " + z + " ;;\n" +
            "comp( " + a + " , " + b + " ) ;;\n" + Condition(firstFile, "IF JLE", "IF KLE") + ", jump " + l2 +
            " (NP);;\n" + e + " = 0A ;;\n" + ErrorStore(e) + q + " = " + q + " + " + b + " ;;\n" + q + " = " +
            q + " - " + a + " ;;\n" + l2 + ":\n";
    work.Release(a);
    work.Release(b);
    work.Release(z);
    work.Release(e);
    return code;
}
