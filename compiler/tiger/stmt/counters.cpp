// INC and DEC: the variable's value in a register, one added or taken off,
// stored back through the assignment's store helpers.
#include "tiger/stmt/statements.h"

#include "tiger/expr/data_types.h"
#include "tiger/expr/store.h"
#include "tiger/front/front_state.h"
#include "tiger/regs/regs_state.h"

#include "compile_error.h"
#include "text_utils.h"

#include <cctype>

namespace {

void SetUpCounter(Ctocken_tiger& g) {
    g.m_ArgumentMode[0] = 1;
    g.m_ArgumentType[0] = 0;
}

} // namespace

// Changes the value's register in place and returns the code for it. Outside the compute blocks a
// plain "+ 1" does. In a compute block types 3 and 8 use INC or DEC, types 5 and 7 add a constant
// 1 held in a second register, and other types raise error 1.
std::string StepByOne_tiger(const CParaOpt_tiger& value, int type, bool up) {
    const std::string& r = value.m_Register;
    if (!value.m_Compute) return r + " = " + r + (up ? " + 1;;\n" : " - 1;;\n");
    if (type == 3 || type == 8) {
        // The operand drops the block letter that the result keeps, which gives lines such as XR3
        // = INC R3.
        const std::string bare = r[0] == 'X' || r[0] == 'Y' ? r.substr(1) : r;
        return r + (up ? " = INC " : " = DEC ") + bare + ";;\n";
    }
    if (type != 5 && type != 7) RaiseCompileError(1);
    const std::string one = FormatConstant_tiger("1", type);
    // The key is built from the formatted constant, so a register that already holds this 1 can be
    // found again. The allocator then sets reused and the load below is left out.
    const std::string key = "@KONST@" + one;
    CRegisterBelegung_tiger& allocator = LiveAllocator_tiger();
    std::string c, code;
    int reused = 0;
    allocator.AllocRegister(&c, 1, value.m_FirstFile, type, key.c_str(), &reused);
    if (!reused) {
        if (type == 5) {
            code += c + " = " + one + ";;\n";
        } else {
            // A type 7 constant comes as two parts with a tab between them, for a register pair.
            // With c as XR3:2 the first part is loaded into XR3. The leading letters XR are then
            // joined to the 2 behind the colon, and the second part goes into XR2.
            const size_t tab = one.find('\t');
            const size_t colon = c.find(':');
            if (tab == std::string::npos || colon == std::string::npos) RaiseCompileError(1);
            size_t letters = 0;
            while (letters < c.size() && !std::isdigit(static_cast<unsigned char>(c[letters])))
                ++letters;
            code += c.substr(0, colon) + " = " + one.substr(0, tab) + ";;\n";
            code += c.substr(0, letters) + c.substr(colon + 1) + " = " + one.substr(tab + 1) + ";;\n";
        }
        // The key is registered once the load code exists, and just when this call wrote that
        // code; a reused register is registered already.
        allocator.SetRegisterValue(key, c, type);
    }
    code += r + " = " + StripRegisterPrefix(r) + (up ? " + " : " - ") + StripRegisterPrefix(c) + ";;\n";
    allocator.ReleaseRegister(c);
    return code;
}

namespace {

// Joins four pieces of code in a fixed order: load the value, prepare the store, step the
// register, store it. base and offset link the second piece to the last, so nothing put between
// them may change the registers they name.
std::string CounterCode(Ctocken_tiger& g, const std::string& line, ArgumentList_tiger& arguments, bool up) {
    if (g_SkipCodeGeneration_tiger) return "";
    // The class name in the call is needed. Generate is virtual, so a plain g.Generate would land
    // in the INC or DEC override, which calls this function again without end.
    std::string code = g.Ctocken_tiger::Generate(line, arguments);
    if (arguments.empty() || !arguments[0]) RaiseCompileError(1);
    const CParaOpt_tiger& value = *arguments[0];
    const std::string& target = g.m_ArgumentText[0];
    std::string base, offset;
    code += EmitStoreToVariable_tiger(value.m_Register, value.m_DataType, target, base, offset,
                                      g.m_ProcessorCode);
    // The step follows the type of the target variable, while the two stores are given the type of
    // the loaded value.
    code += StepByOne_tiger(value, GetVariableDataType_tiger(target), up);
    code += EmitConvertedStoreWithNop_tiger(value.m_Register, value.m_DataType, value.m_Compute,
                                            value.m_FirstFile, target, base, offset, g.m_ProcessorCode);
    // value refers to a record in this list, so the release has to follow its last use.
    g.ReleaseArguments(arguments);
    return code;
}

} // namespace

CINCT_tiger::CINCT_tiger(int processorCode) : Ctocken_tiger("INC", processorCode, 1) {
    SetUpCounter(*this);
}
std::string CINCT_tiger::Generate(std::string line, ArgumentList_tiger& arguments) {
    return CounterCode(*this, line, arguments, true);
}

CDECT_tiger::CDECT_tiger(int processorCode) : Ctocken_tiger("DEC", processorCode, 1) {
    SetUpCounter(*this);
}
std::string CDECT_tiger::Generate(std::string line, ArgumentList_tiger& arguments) {
    return CounterCode(*this, line, arguments, false);
}
