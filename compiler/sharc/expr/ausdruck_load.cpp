// LoadIntoRegister: the decision tree and its cases (DOUBLE, STRING,
// register-held, AT REGISTER, DATA, constants, scalars, arrays, FIFO reads
// and MAP_REGISTER variables).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "arguments.h"
#include "asm_text.h"
#include "build_settings.h"
#include "compile_error.h"
#include "diagnostics.h"
#include "port.h"
#include "sharc/expr/ausdruck.h"
#include "sharc/expr/data_types.h"
#include "sharc/expr/expr_internal.h"
#include "sharc/expr/expr_state.h"
#include "sharc/expr/expression.h"
#include "sharc/expr/library_callee.h"
#include "sharc/expr/operand_tests.h"
#include "sharc/program.h"
#include "sharc/stmt/stmt_state.h"
#include "string_literals.h"
#include "text_utils.h"

namespace {

// Call of an imported library routine that converts between FLOAT and DOUBLE:
// saves the live registers of its list, reserves its frame, transfers control
// and undoes both. `argument` emits the argument lines.
template <class Argument>
std::string EmitRuntimeRoutineCall(CLibCallee_adsp& routine, const char* prefix, bool keepR15,
                                   Argument argument) {
    // The process priority picks the routine's register list and the suffix of its entry label,
    // and it also decides further down whether a CALL can be emitted at all.
    bool high = g_HighPriorityProcess != 0;
    CLibPrioritySet_adsp& set = routine.PrioritySet(high);
    set.called = 1;
    routine.SetArgumentCount(routine.GetParameterCount());
    std::string code;
    // I0 cannot be saved or restored here, because the save slots themselves are addressed
    // relative to it. With keepR15 the routine's result arrives in R15, so putting an old value
    // back would destroy it.
    auto neverSaved = [&](const std::string& name) { return name == "I0" || (keepR15 && name == "R15"); };
    // The returned slots run parallel to set.registers. Both lists must reach the restore step
    // unchanged, or values would return to the wrong registers.
    std::vector<std::string> temporaries =
        SaveRoutineRegisters_adsp(code, set.registers, [&](const std::string& name) {
            return IsRegisterFree_adsp(name) || neverSaved(name);
        });
    // The argument lines follow the saves, so loading an argument register cannot overwrite a
    // listed live value before it is stored. They also run before the routine's frame is entered.
    argument(code);
    int words = set.values[0];
    const LibraryFrame_adsp frame{port::HexZero(static_cast<uint32_t>(words)), true, {}, {}, false};
    // A frame of one word or less is not entered. The test before LeaveLibraryFrame_adsp has to
    // stay identical to this one, or the emitted enter and leave lines would no longer pair up.
    if (words > 1) EnterLibraryFrame_adsp(code, frame);
    // PC is stored at I0 + 1 for both forms of transfer, after the frame has been entered and
    // directly ahead of the CALL or JUMP.
    code += "DM( 1 , I0 ) = PC ;\n";
    std::string label = prefix + routine.GetName() + (high ? "HIGH" : "LOW");
    // CALL needs both high priority and the routine's RTS flag; every other combination transfers
    // with JUMP. A routine named X behind the prefix "@CALL@LIB@" is reached at "@CALL@LIB@XLOW"
    // or "@CALL@LIB@XHIGH".
    if (high && routine.GetRtsFlag())
        code += "CALL (PC , " + label + " ) ;\n";
    else
        code += "JUMP (PC , " + label + " ) ;\n";
    // Undoing runs in reverse order: the frame was entered after the saves, so it is left before
    // the slots are read back.
    if (words > 1) LeaveLibraryFrame_adsp(code, frame);
    RestoreRoutineRegisters_adsp(code, set.registers, temporaries, neverSaved);
    return code;
}

} // namespace

// Stores the listed registers in integer temporaries and returns one slot name per register,
// parallel to names. An empty slot name tells RestoreRoutineRegisters_adsp that nothing was stored
// for that entry.
std::vector<std::string> SaveRoutineRegisters_adsp(std::string& code, const std::vector<std::string>& names,
                                                   const std::function<bool(const std::string&)>& unsaved) {
    std::vector<std::string> temporaries(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (unsaved(name)) {
            // A register that needs no saving is still marked as used, so that it counts as taken
            // while the call is being built. The restore step frees it again unless its kept test
            // says otherwise.
            MarkRegisterUsed_adsp(name);
            continue;
        }
        // The M register carries the slot's offset, and DM( m , I0 ) addresses I0 + m without
        // moving I0. Modifier first means offset addressing on the SHARC; pointer first means the
        // pointer is advanced after the access.
        std::string m = AllocMRegister_adsp(1);
        temporaries[i] = NewIntTemporary_adsp(code);
        code += m + " = " + temporaries[i] + " ;\n";
        if (name[0] != 'I' && name[0] != 'M') {
            code += "DM( " + m + " ,I0 ) = " + name + " ;\n";
        } else {
            // Index and modifier registers travel through an R register, because a SHARC memory
            // access may not transfer a register of the same address generator that forms its
            // address.
            std::string r = AllocRRegister_adsp(1);
            code += r + " = " + name + " ;\n";
            code += "DM( " + m + " ,I0 ) = " + r + " ;\n";
            FreeRegister_adsp(r);
        }
        FreeRegister_adsp(m);
    }
    return temporaries;
}

// Counterpart of SaveRoutineRegisters_adsp: it must get the same names in the same order together
// with the slots returned there. Reading a slot back does not free a register that was live before
// the call, so its owner keeps it.
void RestoreRoutineRegisters_adsp(std::string& code, const std::vector<std::string>& names,
                                  const std::vector<std::string>& temporaries,
                                  const std::function<bool(const std::string&)>& kept) {
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (temporaries[i].empty()) {
            // An entry without a slot was merely marked as used for the call. It is released here,
            // except for registers such as I0 or a result-bearing R15, which stay taken.
            if (!kept(name)) FreeRegister_adsp(name);
            continue;
        }
        std::string m = AllocMRegister_adsp(1);
        code += m + " = " + temporaries[i] + " ;\n";
        if (name[0] != 'I' && name[0] != 'M') {
            code += name + " = DM( " + m + " , I0 ) ;\n";
        } else {
            std::string r = AllocRRegister_adsp(1);
            code += r + " = DM( " + m + " , I0 ) ;\n";
            code += name + " = " + r + " ;\n";
            FreeRegister_adsp(r);
        }
        FreeRegister_adsp(m);
    }
}

// Keeps the low 32 bits, so a negative offset comes out as its two's complement: -1 gives the
// pattern FFFFFFFF.
std::string HexWord_adsp(long long value) {
    return port::HexZero(static_cast<uint32_t>(value));
}
// F7 and R7 are two names for one physical register, read as floating point or as fixed point.
// Swapping the letter therefore costs no instruction, and the loaders use it to convert a value in
// place.
std::string FForm_adsp(const std::string& reg) {
    return reg.empty() ? reg : "F" + reg.substr(1);
}
std::string RForm_adsp(const std::string& reg) {
    return reg.empty() ? reg : "R" + reg.substr(1);
}

bool IsConstantIndex_adsp(const std::string& index) {
    // One number only: any operator (AND, OR and XOR are & | % here) makes
    // the index an expression.
    const std::string t = TrimTrailingBlanks(TrimLeadingBlanks(index));
    // The first character must be a decimal digit, so "0FH" counts as constant while "A1" and "-3"
    // do not. Hexadecimal digits, the H suffix and a decimal point are accepted after it.
    return !t.empty() && t[0] >= '0' && t[0] <= '9' &&
           t.find_first_not_of("0123456789ABCDEFH.") == std::string::npos;
}

std::string ConstantIndexOffset_adsp(const std::string& index, bool doubled) {
    // A number with a decimal point makes the index a FLOAT line of its own,
    // which is cut toward zero as every INTEGER line computed in FLOAT is.
    if (index.find('.') != std::string::npos) {
        // Doubling comes after the cut: 2.7 becomes element 2 and then offset 4, whereas doubling
        // first would give 5.4 and offset 5, the middle of an element.
        const long long k = TruncateToInt32(static_cast<float>(port::StrToDouble(RemoveBlanks(index))));
        return FormatIntegerConstant_adsp(std::to_string(doubled ? 2 * k : k));
    }
    // An element that occupies two addresses needs twice the index as its offset, so a plain 5
    // becomes 10. The 2ll factor forms the product in long long.
    return doubled ? FormatIntegerConstant_adsp(std::to_string(2ll * ParseNumberLiteral(index)))
                   : FormatIntegerConstant_adsp(index);
}

// Emits a check that corrects the offset in m instead of stopping: an index below 1 becomes 1 with
// error 0B, one beyond the end becomes the last element with error 0A. Both m and b must already
// be loaded when these lines run, and m must hold the final, possibly doubled, offset.
std::string EmitDataBoundsCheck_adsp(const std::string& m, const std::string& b, bool doubled) {
    std::string v = AllocRRegister_adsp(1);
    std::string c = AllocRRegister_adsp(1);
    std::string l1 = NewInternalJumpLabel();
    std::string code;
    code += v + " = " + m + " ;\n";
    // With two addresses per element, m holds twice the index. It is halved for the comparisons,
    // and a replacement index is doubled again before it goes back to m.
    if (doubled) code += v + " = LSHIFT " + v + " BY -1 ;\n";
    code += c + " = 1 ;\n";
    code += "comp( " + v + " , " + c + " ) ;\n";
    code += "IF GE JUMPR(PC , " + l1 + " ) ;\n";
    if (doubled) code += c + " = LSHIFT " + c + " BY 1 ;\n";
    code += m + " = " + c + " ;\n";
    // From here the index in v is no longer needed, since m already holds its replacement, so v
    // can carry the error code.
    code += v + " = 0B ;\n";
    code += "DM(@IGN@LD@PROZESS_FEHLER)  = " + v + " ;\n";
    std::string l2 = NewInternalJumpLabel();
    // The corrected low index skips the upper test; running on would compare the error code in v
    // with the size.
    code += "JUMPR(PC , " + l2 + " ) ;\n";
    code += l1 + " : ;\n";
    // The offsets are -1 and -2 in two's complement: the size word lies one element below the
    // base. With 10 elements it holds 11, so index 10 passes the LT test and index 11 is replaced
    // by 10.
    code += c + (doubled ? " = DM( 0FFFFFFFE , " : " = DM( 0FFFFFFFF , ") + b + " ) ;\n";
    code += "comp( " + v + " , " + c + " ) ;\n";
    code += "IF LT JUMPR(PC , " + l2 + " ) ;\n";
    // The size word holds the element count + 1: the last element is one below.
    code += c + " = " + c + " - 1 ;\n";
    if (doubled) code += c + " = LSHIFT " + c + " BY 1 ;\n";
    code += m + " = " + c + " ;\n";
    code += v + " = 0A ;\n";
    code += "DM(@IGN@LD@PROZESS_FEHLER)  = " + v + " ;\n";
    code += l2 + " : ;\n";
    FreeRegister_adsp(v);
    FreeRegister_adsp(c);
    return code;
}

// Emits a copy of count words, one character per word. DM(pointer , step) advances the pointer
// after the access, so on exit both pointers stand just behind the last word copied. count and
// word are used up, so a caller that still needs the length must store it beforehand.
void EmitWordCopyLoop_adsp(std::string& code, const std::string& count, const std::string& word,
                           const std::string& source, const std::string& sourceStep,
                           const std::string& destination, const std::string& destinationStep,
                           const std::string& loop, const std::string& end) {
    code += word + " = 0 ;\n";
    code += "comp( " + count + " , " + word + " ) ;\n";
    // The loop tests at its end and would run once even for an empty string, so a count of 0 or
    // less has to jump past it here.
    code += "IF LE jumpr(PC," + end + " );\n";
    code += loop + ":;\n";
    code += word + " = DM(" + source + " , " + sourceStep + " );\n";
    code += "DM(" + destination + " , " + destinationStep + " ) = " + word + " ;\n";
    code += count + " = " + count + " - 1;\n";
    // NE tests the flags left by the subtraction directly above; an arithmetic line placed between
    // the two would break the loop end.
    code += "IF NE jumpr(PC, " + loop + " );\n";
    code += end + ":;\n";
}

// For FLOAT, INTEGER and SHORT the target register receives the value. For DOUBLE and STRING it is
// a pointer, and the emitted lines write the value to the memory it points to. left and right
// matter for operator nodes alone.
std::string CAusdruck_adsp::LoadIntoRegister(int wantedType, const std::string& target,
                                             const std::string& left, const std::string& right) const {
    switch (m_Kind) {
    case kOperand:
        break;
    case kConstant:
        return LoadConstant(wantedType, target);
    case kOperator:
        return EmitArithmetic(wantedType, target, left, right);
    case kLiteral:
        if (wantedType != kTypeString_adsp) RaiseCompileError(1);
        return LoadStringLiteral(target);
    default:
        RaiseCompileError(1);
    }
    // The node's text is itself a register name here. One register cannot supply the two words of
    // a DOUBLE or the characters of a STRING, so those requests are refused.
    if (m_HoldsRegister) {
        if (wantedType == kTypeDouble_adsp || wantedType == kTypeString_adsp) RaiseCompileError(1);
        return LoadHeldRegister(target);
    }
    int type = GetDataType();
    // DOUBLE and STRING are settled before the AT REGISTER, FIFO and symbol kind tests, because
    // the loaders further down move a single word. LoadDouble and LoadStringVariable do their own
    // AT REGISTER handling.
    if ((wantedType == kTypeFloat_adsp || wantedType == kTypeInteger_adsp) && type == kTypeDouble_adsp)
        return LoadDouble(wantedType, target);
    if (wantedType == kTypeDouble_adsp) {
        if (type == kTypeDouble_adsp || type == kTypeFloat_adsp || type == kTypeInteger_adsp)
            return LoadDouble(wantedType, target);
        RaiseCompileError(8);
    }
    if (wantedType == kTypeString_adsp) return LoadStringVariable(target);
    if (IsRegisterVariable_adsp(m_Text)) return LoadRegisterVariable(target);
    std::string code;
    // FIFO blocks are tried before register-mapped variables. Both helpers leave code untouched
    // when they return false, and success is told by the return value, since a mapped variable
    // already in the target register yields empty code.
    if (TryLoadFifo(wantedType, target, code) || TryLoadMapped(target, code)) return code;
    switch (GetSymbolKind()) {
    case 1:
        return LoadArrayElement(wantedType, target);
    case 2:
        return LoadDataElement(wantedType, target);
    case 3:
        return {};
    default:
        return LoadScalar(wantedType, target);
    }
}

// ---- DOUBLE operands and conversions ----

std::string CAusdruck_adsp::LoadDouble(int wantedType, const std::string& target) const {
    // Four conversions meet here: a DOUBLE is copied word by word, an INTEGER is converted inline,
    // a FLOAT goes through the library procedure FLOAT_TO_DOUBLE, and a DOUBLE wanted as FLOAT or
    // INTEGER goes through the library function DOUBLE_TO_FLOAT.
    int type = GetDataType();
    std::string code;
    if (wantedType == kTypeDouble_adsp && type == kTypeDouble_adsp && IsRegisterVariable_adsp(m_Text)) {
        std::string scratch = AllocRRegister_adsp(1);
        std::string pointer;
        // The variable's address is either bound to a register already or kept in a workspace word
        // at I0 + m_Text. In the second case a pointer register is borrowed, and it alone is freed
        // at the end; a bound register belongs to the variable.
        bool bound = LookupVariableRegister_adsp(m_Text, pointer);
        if (!bound) {
            pointer = AllocIRegister_adsp(1);
            code += scratch + " = DM( " + m_Text + " , I0 );\n";
            code += pointer + " = " + scratch + " ;\n";
        }
        // One scratch register is enough because the first word is stored before the second is
        // fetched. Offsets 0 and 1 leave both pointers where they were.
        code += scratch + " = DM( 0 , " + pointer + " );\n";
        code += "DM( 0 , " + target + " ) = " + scratch + ";\n";
        code += scratch + " = DM( 1 , " + pointer + " );\n";
        code += "DM( 1 , " + target + " ) = " + scratch + ";\n";
        FreeRegister_adsp(scratch);
        if (!bound) FreeRegister_adsp(pointer);
        return code;
    }
    if (wantedType == kTypeDouble_adsp && type == kTypeDouble_adsp) {
        std::string modifier = AllocMRegister_adsp(1);
        std::string pointer = AllocIRegister_adsp(1);
        std::string address = AllocRRegister_adsp(1);
        std::string base = AllocRRegister_adsp(1);
        code += modifier + " = 0;\n";
        // The symbol's text is loaded as a number, its offset in the workspace, and the workspace
        // base is added to form the source address. Once pointer holds the sum, address is free to
        // carry the two data words.
        code += address + " = " + m_Text + " ;\n";
        code += WorkspaceBaseLoad_adsp(base, m_Text);
        code += address + " = " + address + " + " + base + " ;\n";
        code += pointer + " = " + address + " ;\n";
        code += address + " = DM( " + modifier + " , " + pointer + " );\n";
        code += "DM( " + modifier + " , " + target + " ) = " + address + ";\n";
        // The same modifier serves source and destination, so changing it from 0 to 1 moves both
        // accesses to the second word.
        code += modifier + " = 1;\n";
        code += address + " = DM( " + modifier + " , " + pointer + " );\n";
        code += "DM( " + modifier + " , " + target + " ) = " + address + ";\n";
        FreeRegister_adsp(address);
        FreeRegister_adsp(base);
        FreeRegister_adsp(modifier);
        FreeRegister_adsp(pointer);
        return code;
    }
    if (wantedType == kTypeDouble_adsp && type == kTypeInteger_adsp) return IntegerToDouble(target);
    if (wantedType == kTypeDouble_adsp) {
        CLibCallee_adsp* routine = FindLibraryProcedure_adsp("FLOAT_TO_DOUBLE");
        if (!routine) RaiseCompileError(8);
        // The library procedure takes the destination pointer in I7 and the FLOAT value in F14.
        // The nested load asks for FLOAT from a FLOAT operand and so does not come back to
        // LoadDouble.
        return EmitRuntimeRoutineCall(*routine, "@CALL@LIBPROC@", false, [&](std::string& text) {
            text += "I7 = " + target + ";\n";
            text += LoadIntoRegister(kTypeFloat_adsp, "F14", "", "");
        });
    }
    CLibCallee_adsp* routine = FindLibraryFunction_adsp("DOUBLE_TO_FLOAT");
    if (!routine) RaiseCompileError(8);
    // R15 receives the result; a live value in it is kept in a temporary
    // around the call and put back after the result has been taken.
    std::string r15Temporary;
    // Nothing needs keeping when R15 is free, or when the target is register 15 and its old value
    // is about to be replaced anyway.
    if (!IsRegisterFree_adsp("R15") && RegisterSlot_adsp(target) != 15) {
        std::string m = AllocMRegister_adsp(1);
        r15Temporary = NewIntTemporary_adsp(code);
        code += m + " = " + r15Temporary + " ;\n";
        code += "DM( " + m + " ,I0 ) = R15 ;\n";
        FreeRegister_adsp(m);
    }
    // The library function takes a pointer to the DOUBLE in I7. A DOUBLE node is created for the
    // argument, I7 is set to its address, and the operand is copied there. That nested load wants
    // DOUBLE from DOUBLE, so it ends in one of the copy branches above instead of recursing into
    // this call.
    code += EmitRuntimeRoutineCall(*routine, "@CALL@LIB@", true, [&](std::string& text) {
        CAusdruck_adsp result(kTypeDouble_adsp, m_ProcessorCode, text);
        std::string access, index;
        text += result.EmitElementAddress("I7", access, index);
        text += access;
        text += LoadIntoRegister(kTypeDouble_adsp, "I7", "", "");
    });
    // The result must be taken before R15 is put back below. TRUNC cuts toward zero, so 2.9 loads
    // as INTEGER 2.
    code += wantedType == kTypeInteger_adsp ? target + " = TRUNC F15;\n" : target + " = F15;\n";
    if (!r15Temporary.empty()) {
        std::string m = AllocMRegister_adsp(1);
        code += m + " = " + r15Temporary + " ;\n";
        code += "R15 = DM( " + m + " , I0 ) ;\n";
        FreeRegister_adsp(m);
    }
    return code;
}

// An INTEGER written as the binary64 at `target` with every bit: its 31
// magnitude bits fit the 52 of the fraction, so no rounding is needed (a
// FLOAT on the way would keep 24). -2^31 keeps its magnitude through ABS.
std::string CAusdruck_adsp::IntegerToDouble(const std::string& target) const {
    // Worked through for 5: 29 leading zeros give the exponent 1054 - 29 = 1025, or 401 in
    // hexadecimal. The fraction puts 00040000 into the high word, so the result is the words
    // 40140000 and 0.
    std::string value = AllocRRegister_adsp(1);
    std::string high = AllocRRegister_adsp(1);
    std::string zeros = AllocRRegister_adsp(1);
    std::string low = AllocRRegister_adsp(1);
    // All four registers are reserved before the operand is loaded, so registers needed by that
    // load are taken in addition to them.
    std::string code = LoadIntoRegister(kTypeInteger_adsp, value, "", "");
    code += high + " = 080000000;\n";
    code += high + " = " + value + " AND " + high + ";\n";
    code += value + " = ABS " + value + ";\n";
    code += zeros + " = LEFTZ " + value + ";\n";
    // The exponent: 1023 + 31 less the leading zeros.
    code += low + " = 041E;\n";
    code += low + " = " + low + " - " + zeros + ";\n";
    // Numbers in the emitted text are hexadecimal without a suffix: 041E is 1054, 014 is 20 and 0C
    // is 12. The shift by 20 puts the exponent right below the sign bit.
    code += low + " = LSHIFT " + low + " BY 014;\n";
    code += high + " = " + high + " OR " + low + ";\n";
    // The fraction: the bits below the leading one.
    code += low + " = LSHIFT " + value + " BY " + zeros + ";\n";
    // The first shift brought the leading one to bit 31; this one pushes it out, since binary64
    // implies that bit and does not store it.
    code += low + " = LSHIFT " + low + " BY 1;\n";
    // The fraction is split between the words: its upper 20 bits go to the bottom of the high
    // word, and the 12 left over go to the top of the low word.
    code += zeros + " = LSHIFT " + low + " BY -0C;\n";
    code += high + " = " + high + " OR " + zeros + ";\n";
    code += low + " = LSHIFT " + low + " BY 014;\n";
    // Zero has no leading one: both words are zero.
    code += value + " = PASS " + value + ";\n";
    code += "IF EQ " + high + " = PASS " + value + ";\n";
    // If the first conditional PASS ran, it passed zero and set the flag again; if it did not run,
    // the flags are unchanged. This second test therefore sees the same condition.
    code += "IF EQ " + low + " = PASS " + value + ";\n";
    code += "DM( 0 , " + target + " ) = " + high + ";\n";
    code += "DM( 1 , " + target + " ) = " + low + ";\n";
    FreeRegister_adsp(value);
    FreeRegister_adsp(high);
    FreeRegister_adsp(zeros);
    FreeRegister_adsp(low);
    return code;
}

// ---- STRING variables copied into a string target ----

std::string CAusdruck_adsp::LoadStringVariable(const std::string& target) const {
    // The emitted code skips the first word of the source string, then copies a length word, that
    // many character words and an end word. The target already points at the length word of the
    // destination, so nothing is skipped on that side.
    if (GetDataType() != kTypeString_adsp) RaiseCompileError(54);
    std::string loop = NewInternalJumpLabel();
    std::string end = NewInternalJumpLabel();
    std::string destination = AllocIRegister_adsp(1);
    std::string source = AllocIRegister_adsp(1);
    std::string sourceStep = AllocMRegister_adsp(1);
    std::string count = AllocRRegister_adsp(1);
    std::string word = AllocRRegister_adsp(1);
    // Source and destination share one step register until their memories differ in addresses per
    // word. takeSeparateStep then gives the destination its own step and returns the line that
    // loads it.
    std::string destinationStep = sourceStep;
    std::string separateStep;
    auto takeSeparateStep = [&](const char* value) {
        separateStep = AllocMRegister_adsp(1);
        destinationStep = separateStep;
        return separateStep + " = " + value + ";\n";
    };
    std::string code;
    bool atRegister = IsRegisterVariable_adsp(m_Text) != 0;
    if (atRegister) {
        std::string reg;
        if (LookupVariableRegister_adsp(m_Text, reg))
            code += count + " = " + reg + ";\n";
        else
            code += count + " = DM( " + m_Text + " , I0 );\n";
        // count serves as a scratch register for the source address in every path; it receives the
        // length once source has been set. The + 1 steps over the string's first word.
        code += count + " = " + count + " + 1 ;\n";
        code += source + " = " + count + ";\n";
        code += sourceStep + " = 1;\n";
        code += destination + " = " + target + ";\n";
    } else {
        code += sourceStep + " = 1;\n";
        code += destination + " = " + target + ";\n";
        bool p21160 = m_ProcessorCode == 21160;
        if (At(m_Text, 2) == 'G') {
            size_t open = m_Text.find('[');
            if (open == std::string::npos) RaiseCompileError(8);
            size_t close = m_Text.find(']', open + 1);
            if (close == std::string::npos) RaiseCompileError(8);
            std::string n = m_Text.substr(open + 1, close - open - 1);
            char cls = At(m_Text, 5);
            if (p21160) {
                // On the 21160 the memory class comes from the declared name of the DATA block in
                // the variable map, on other processors from the operand text itself. A block
                // missing from the map gets no class and is stepped one address per word.
                auto it = g_VariableMap.find("DATA[" + n + "]");
                cls = it == g_VariableMap.end() ? '\0' : At(it->second, 5);
            }
            std::string hex = DataPointerAddress_adsp(port::Atoi32(n), m_ProcessorCode);
            if (cls == 'E' && p21160) {
                // A source word takes two addresses here, so the step is 2 and skipping the first
                // word needs + 1 twice. If the target is not external, its pointer must still move
                // by 1 and gets a step of its own.
                code += sourceStep + " = 2;\n";
                code += destination + " = " + target + ";\n";
                if (!g_TargetExternal21160) code += takeSeparateStep("1");
                code += count + " = DM(" + hex + " );\n";
                code += count + " = " + count + " + 1;\n";
                code += count + " = " + count + " + 1;\n";
            } else if (cls == 'E') {
                code += count + " = DM(" + hex + " );\n";
                code += count + " = " + count + " + 1;\n";
            } else {
                // The mirrored case: the source moves by 1 while an external target moves by 2.
                if (g_TargetExternal21160) code += takeSeparateStep("2");
                code += count + " = DM(" + hex + " );\n";
                code += count + " = " + count + " + 1;\n";
            }
            code += source + " = " + count + ";\n";
        } else {
            if (At(m_Text, 6) != 'D') RaiseCompileError(1);
            // The letter at position 5 selects the workspace base: L uses I0, E uses I1 and F uses
            // I2. The symbol's offset is added to that base further down.
            char cls = At(m_Text, 5);
            if (cls == 'E' && p21160) {
                code += sourceStep + " = 2;\n";
                code += destination + " = " + target + ";\n";
                code += count + " = I1;\n";
                if (!g_TargetExternal21160) code += takeSeparateStep("1");
            } else if (cls == 'E') {
                code += count + " = I1;\n";
            } else {
                if (g_TargetExternal21160) code += takeSeparateStep("2");
                if (cls == 'L')
                    code += count + " = I0;\n";
                else if (cls == 'F')
                    code += count + " = I2;\n";
            }
            code += word + " = " + m_Text + " ;\n";
            code += count + " = " + count + " + " + word + " ;\n";
            code += count + " = " + count + " + 1 ;\n";
            // External words on the 21160 are two addresses wide, so stepping over the first word
            // needs a second increment.
            if (cls == 'E' && p21160) code += count + " = " + count + " + 1 ;\n";
            code += source + " = " + count + " ;\n";
        }
    }
    // A source that may be longer than the destination's declared size is cut
    // at that size: the length written is the number of characters copied, and
    // the end word is written as 0 rather than copied.
    const int capacity = StringTargetCapacity_adsp(target);
    const int sourceCapacity = StringCapacity_adsp(m_Text);
    // A negative capacity means the size is not known. A target of 10 with a source of 80 or of
    // unknown size is bounded; a target of 80 with a source of 10 can be copied without the test.
    const bool bounded = capacity >= 0 && (sourceCapacity < 0 || sourceCapacity > capacity);
    // Reading the length advances source to the first character, so no further address arithmetic
    // is needed before the loop.
    code += count + " = DM(" + source + " , " + sourceStep + " );\n";
    if (bounded) {
        code += word + " = " + port::HexZero(static_cast<uint32_t>(capacity)) + " ;\n";
        code += "comp( " + count + " , " + word + " ) ;\n";
        // With capacity 10, a length of 15 is lowered to 10 before it is written, so the stored
        // length and the number of characters copied agree.
        code += "IF GT " + count + " = " + word + " ;\n";
    }
    code += "DM(" + destination + " , " + destinationStep + " ) = " + count + " ;\n";
    EmitWordCopyLoop_adsp(code, count, word, source, sourceStep, destination, destinationStep, loop, end);
    if (bounded)
        code += word + " = 0 ;\n";
    else
        code += word + " = DM(" + source + " , " + sourceStep + " );\n";
    code += "DM(" + destination + " , " + destinationStep + " ) = " + word + " ;\n";
    if (atRegister) {
        FreeRegister_adsp(sourceStep);
        FreeRegister_adsp(destination);
        FreeRegister_adsp(source);
        FreeRegister_adsp(count);
        FreeRegister_adsp(word);
    } else {
        FreeRegister_adsp(word);
        FreeRegister_adsp(count);
        FreeRegister_adsp(sourceStep);
        // The separate step can be taken in the workspace and DATA paths but not for AT REGISTER
        // strings, so it is released in this branch alone.
        FreeRegister_adsp(separateStep);
        FreeRegister_adsp(destination);
        FreeRegister_adsp(source);
    }
    return code;
}

// ---- values already in a register, AT REGISTER variables ----

std::string CAusdruck_adsp::LoadHeldRegister(const std::string& target) const {
    // Both names must be non-empty, as their first letters decide the conversion: equal letters
    // copy, an F target takes FLOAT of a fixed-point value, and the last line turns a
    // floating-point value into an integer.
    const std::string& held = m_Text;
    if (held == target) return {};
    if (held[0] == target[0]) return target + " = " + held + ";\n";
    if (target[0] == 'F') return target + " = FLOAT " + held + ";\n";
    // RND does not round to a whole number; it narrows the extended 40-bit value to 32-bit
    // precision, and TRUNC then cuts toward zero. The narrowing is written back to the held
    // register, so its contents change as well.
    return held + " = RND " + held + ";\n" + target + " = TRUNC " + held + ";\n";
}

// Loads through a variable whose address sits in a register or in a workspace word. The version
// without an index reads offset 0; the indexed one adds an element offset and may have to double
// it.
std::string CAusdruck_adsp::LoadRegisterVariable(const std::string& target) const {
    int type = GetDataType();
    bool floatType = type == kTypeFloat_adsp;
    bool floatTarget = target[0] == 'F';
    std::string f = FForm_adsp(target), r = RForm_adsp(target);
    std::string code;
    size_t open = m_Text.find('[', 1);
    if (open == std::string::npos) {
        std::string a;
        bool bound = LookupVariableRegister_adsp(m_Text, a);
        if (!bound) {
            std::string tmp = AllocRRegister_adsp(1);
            a = AllocIRegister_adsp(1);
            code += tmp + " = DM( " + m_Text + " , I0 );\n";
            code += a + " = " + tmp + " ;\n";
            FreeRegister_adsp(tmp);
        }
        if (floatType && floatTarget) {
            code += target + " = DM( 0 , " + a + " ) ;\n";
        } else if (floatType) {
            // The value is fetched under the target's F name and converted in place, since F and R
            // forms name the same register. No further register is needed.
            code += f + " = DM( 0 , " + a + " ) ;\n";
            code += f + " = RND " + f + ";\n";
            code += target + " = TRUNC " + f + ";\n";
        } else if (floatTarget) {
            code += r + " = DM( 0 , " + a + " ) ;\n";
            code += target + " = FLOAT " + r + ";\n";
        } else {
            code += target + " = DM( 0 , " + a + " ) ;\n";
        }
        if (!bound) FreeRegister_adsp(a);
        return code;
    }
    bool runtime = false, doubling = false;
    // On the 21160, class E means two addresses per element, known at compile time. Class U leaves
    // it open, so the emitted code has to look at the base address when it runs. Other processors
    // use the plain index.
    if (m_ProcessorCode == 21160) {
        runtime = At(m_Text, 5) == 'U';
        doubling = !runtime && At(m_Text, 5) == 'E';
    }
    std::string name = m_Text.substr(0, open);
    // The last bracket closes the index, so an inner element such as B[2] in A[B[2]] stays part of
    // the index expression.
    size_t close = m_Text.rfind(']');
    std::string index =
        close == std::string::npos || close < open ? "" : m_Text.substr(open + 1, close - open - 1);
    if (RemoveBlanks(index).empty()) RaiseCompileError(79);
    auto convert = [&]() {
        if (floatType && !floatTarget) {
            code += f + " = RND " + f + ";\n";
            code += target + " = TRUNC " + f + ";\n";
        } else if (!floatType && floatTarget) {
            code += target + " = FLOAT " + r + ";\n";
        }
    };
    std::string b;
    if (LookupVariableRegister_adsp(name, b)) {
        std::string off = AllocMRegister_adsp(1);
        std::string idx = AllocRRegister_adsp(1);
        code += CompileIntegerExpression_adsp(index, idx, m_ProcessorCode);
        if (doubling) code += idx + " = LSHIFT " + idx + " BY 1 ;\n";
        if (runtime) {
            bool ownLimit = target[0] != 'R';
            // A target that is an R register can hold the limit, because its old value is lost to
            // the load anyway and the index has already been computed in idx. Any other target
            // needs a separate register.
            std::string lim = ownLimit ? AllocRRegister_adsp(1) : target;
            std::string base = AllocRRegister_adsp(1);
            code += lim + " = 10800000H ;\n";
            code += base + " = " + b + ";\n";
            code += "COMP( " + base + " , " + lim + " );\n";
            // The index is doubled if the base is at or above the limit and left alone below it.
            code += "IF GE " + idx + " = LSHIFT " + idx + " BY 1 ;\n";
            if (ownLimit) FreeRegister_adsp(lim);
            FreeRegister_adsp(base);
        }
        code += off + " = " + idx + ";\n";
        FreeRegister_adsp(idx);
        code += target + " = DM( " + off + " , " + b + " ) ;\n";
        convert();
        FreeRegister_adsp(off);
        return code;
    }
    std::string ptr = AllocIRegister_adsp(1);
    std::string off = AllocMRegister_adsp(1);
    std::string base = AllocRRegister_adsp(1);
    // off has two jobs: first the workspace offset of the word that holds the base address, later
    // the element offset. The base must be read before off is reloaded.
    code += off + " = " + name + ";\n";
    code += base + " = DM( " + off + " , I0 ) ;\n";
    // The index is computed in the target's own R form, which spares a register; the final load
    // then overwrites it.
    code += CompileIntegerExpression_adsp(index, r, m_ProcessorCode);
    if (doubling) code += r + " = LSHIFT " + r + " BY 1 ;\n";
    if (runtime) {
        std::string lim = AllocRRegister_adsp(1);
        code += lim + " = 10800000H ;\n";
        code += "COMP( " + base + " , " + lim + " );\n";
        code += "IF GE " + r + " = LSHIFT " + r + " BY 1 ;\n";
        FreeRegister_adsp(lim);
    }
    code += off + " = " + r + ";\n";
    // The base stays in an R register until here because COMP works on data registers, and it
    // moves to the pointer register once the comparison is done.
    code += ptr + " = " + base + ";\n";
    FreeRegister_adsp(base);
    code += target + " = DM( " + off + " , " + ptr + " ) ;\n";
    FreeRegister_adsp(ptr);
    FreeRegister_adsp(off);
    convert();
    return code;
}

// ---- DATA structure elements ----

std::string CAusdruck_adsp::LoadDataElement(int wantedType, const std::string& target) const {
    // The operand has the shape DATA[n][index], or DATA[n][row][column] for a table. The block
    // number leads to a pointer word, and the element offset is built in m next to the base in b.
    if (!IsGlobalVariable()) RaiseCompileError(1);
    size_t firstOpen = m_Text.find('[');
    std::string rest = firstOpen == std::string::npos ? "" : m_Text.substr(firstOpen + 1);
    size_t secondOpen = rest.find('[');
    if (secondOpen == std::string::npos) RaiseCompileError(12);
    // The first closing bracket has to come before the second opening one; the search is cut off
    // there so that a later bracket cannot be taken for it.
    size_t close = rest.substr(0, secondOpen).find(']');
    if (close == std::string::npos) RaiseCompileError(13);
    std::string n = rest.substr(0, close);
    std::string key = "DATA[" + n + "]";
    auto it = g_VariableMap.find(key);
    std::string structure = it == g_VariableMap.end() ? std::string() : it->second;
    bool doubled = At(structure, 5) == 'E' && m_ProcessorCode == 21160;
    std::string baseLine;
    std::string code;
    std::string b, m;
    // Both address registers are reserved before any index expression is compiled, while the line
    // that loads the base is held back. The branches place it after the index code.
    auto takeBase = [&](int number) {
        b = AllocIRegister_adsp(1);
        m = AllocMRegister_adsp(1);
        baseLine = b + " = DM(" + DataPointerAddress_adsp(number, m_ProcessorCode) + " ) ;\n";
    };
    if (At(structure, 3) == 'T') {
        std::string number, i1, i2;
        SplitArrayIndices(m_Text, number, i1, i2);
        auto dim = g_DataTableDimensions.find("DATA[" + number + "]");
        if (dim == g_DataTableDimensions.end()) RaiseCompileError(16);
        takeBase(port::Atoi32(number));
        if (RemoveBlanks(i1).empty()) RaiseCompileError(26);
        if (IsConstantIndex_adsp(i1)) {
            // Rows count from 1 and dim->second is the row length. Element [3][4] with rows of 10
            // gives (3 - 1) * 10 + 4 = 24, or 48 if an element takes two addresses. The cast makes
            // the product long long.
            long long k1 =
                (static_cast<long long>(ParseNumberLiteral(i1)) - 1) * ParseNumberLiteral(dim->second);
            if (RemoveBlanks(i2).empty()) RaiseCompileError(26);
            if (IsConstantIndex_adsp(i2)) {
                long long k = k1 + ParseNumberLiteral(i2);
                if (doubled) k *= 2;
                code += m + " = " + HexWord_adsp(k) + " ;\n" + baseLine;
            } else {
                // With a constant row, its share is a number computed here, and the emitted code
                // adds the column alone. Doubling comes after the sum so that it covers both
                // parts.
                std::string x = AllocRRegister_adsp(1);
                std::string y = AllocRRegister_adsp(1);
                code += CompileIntegerExpression_adsp(i2, x, m_ProcessorCode);
                code += y + " = " + HexWord_adsp(k1) + " ;\n";
                code += y + " = " + x + " + " + y + " ;\n";
                if (doubled) code += y + " = LSHIFT " + y + " BY 1 ;\n";
                code += m + " = " + y + " ;\n" + baseLine;
                FreeRegister_adsp(x);
                FreeRegister_adsp(y);
            }
        } else {
            std::string y = AllocRRegister_adsp(1);
            std::string x = AllocRRegister_adsp(1);
            // The finished offset comes back in x. Doubling is passed along to this helper, so it
            // must not be repeated below.
            code += EmitDataRowOffset_adsp(i1, i2, FormatIntegerConstant_adsp(dim->second), x, y, doubled,
                                           m_ProcessorCode);
            code += baseLine + m + " = " + x + " ;\n";
            FreeRegister_adsp(x);
            FreeRegister_adsp(y);
        }
    } else {
        std::string inner = rest.substr(secondOpen + 1);
        // Searching from the end keeps brackets inside the index, as in DATA[1][A[2]], with the
        // index expression.
        size_t last = inner.rfind(']');
        std::string index = last == std::string::npos ? inner : inner.substr(0, last);
        takeBase(port::Atoi32(n));
        if (RemoveBlanks(index).empty()) RaiseCompileError(79);
        if (IsConstantIndex_adsp(index)) {
            code += m + " = " + ConstantIndexOffset_adsp(index, doubled) + " ;\n" + baseLine;
        } else {
            std::string x = AllocRRegister_adsp(1);
            code += CompileIntegerExpression_adsp(index, x, m_ProcessorCode);
            code += baseLine;
            if (doubled) code += x + " = LSHIFT " + x + " BY 1 ;\n";
            code += m + " = " + x + " ;\n";
            FreeRegister_adsp(x);
        }
    }
    // The check reads the size word through b and may replace m, so it has to stand after both are
    // loaded and before the element access.
    if (g_ExprState_adsp.debugMode) code += EmitDataBoundsCheck_adsp(m, b, doubled);
    code += target + "=DM( " + m + " , " + b + " ) ;\n";
    // The integer's bits were loaded under the F name; the same register read under its R name
    // gives FLOAT its input.
    if (wantedType == kTypeFloat_adsp && GetDataType() == kTypeInteger_adsp)
        code += target + "= FLOAT " + RForm_adsp(target) + ";\n";
    FreeRegister_adsp(b);
    FreeRegister_adsp(m);
    return code;
}

// ---- constants, string literals, scalars ----

std::string CAusdruck_adsp::LoadConstant(int wantedType, const std::string& target) const {
    switch (wantedType) {
    case kTypeString_adsp:
        RaiseCompileError(8);
    case kTypeInteger_adsp:
    case kTypeShort_adsp:
        return target + "=" + m_Text + ";\n";
    case kTypeFloat_adsp: {
        float value;
        // Text without a decimal point is parsed as a whole number, other text as a real number.
        // Either way the emitted line carries the binary32 pattern, so 1.5 becomes 3FC00000 and
        // does not depend on how a decimal text would be converted later.
        if (m_Text.find('.') == std::string::npos) {
            value = static_cast<float>(ParseHexSigned(m_Text));
        } else {
            value = static_cast<float>(port::StrToDouble(m_Text));
        }
        uint32_t pattern;
        std::memcpy(&pattern, &value, sizeof pattern);
        return target + "= " + port::HexZero(pattern) + ";\n";
    }
    case kTypeDouble_adsp: {
        // A DOUBLE line keeps its numbers as written: a hexadecimal or binary
        // literal has the value it has in every other line, not the decimal
        // number its digits begin.
        std::string digits = m_Text;
        // The sign is taken off first because the suffix test and ParseNumberLiteral work on bare
        // digits. "-0AH" is read as 10 and then negated to -10.0.
        const bool negative = !digits.empty() && digits[0] == '-';
        if (negative) digits = TrimLeadingBlanks(digits.substr(1));
        const bool integer = digits.find('.') == std::string::npos && !digits.empty() &&
                             (digits.back() == 'H' || digits.back() == 'B');
        double value = integer ? ParseNumberLiteral(digits) : port::StrToDouble(digits);
        if (negative) value = -value;
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        std::string x = AllocRRegister_adsp(1);
        // The high word goes to offset 0 and the low word to offset 1, the order used by
        // IntegerToDouble too. For -10.0 these are C0240000 and 0.
        std::string code = x + " = " + port::HexZero(static_cast<uint32_t>(bits >> 32)) + ";\n";
        code += "DM( 0 , " + target + " ) = " + x + ";\n";
        code += x + " = " + port::HexZero(static_cast<uint32_t>(bits)) + ";\n";
        code += "DM( 1 , " + target + " ) = " + x + ";\n";
        FreeRegister_adsp(x);
        return code;
    }
    default:
        return {};
    }
}

// Writes the literal as immediate words straight through target, without copying the pointer first
// as LoadStringVariable does. The target register is therefore advanced and ends up behind the
// closing 0.
std::string CAusdruck_adsp::LoadStringLiteral(const std::string& target) const {
    std::string m = AllocMRegister_adsp(1);
    std::string code;
    // For class U the address step is found at run time: the target address is compared with the
    // limit, and the step becomes 2 at or above it or stays 1 below. Otherwise the step is fixed
    // here at 2 or 1.
    if (g_TargetMemoryU21160 && m_ProcessorCode == 21160) {
        std::string a = AllocRRegister_adsp(1);
        std::string b = AllocRRegister_adsp(1);
        std::string c = AllocRRegister_adsp(1);
        code += a + " = 10800000;\n";
        code += b + " = " + target + " ;\n";
        code += c + " = 1 ;\n";
        code += "COMP( " + b + " , " + a + " ) ;\n";
        code += "IF GE " + c + " = " + c + " + 1 ;\n";
        code += m + " = " + c + ";\n";
        FreeRegister_adsp(a);
        FreeRegister_adsp(b);
        FreeRegister_adsp(c);
    } else if (g_TargetExternal21160 && m_ProcessorCode == 21160) {
        code += m + " = 2;\n";
    } else {
        code += m + " = 1;\n";
    }
    // A constant longer than the destination's declared size is cut at that
    // size, as a run-time copy would be, and the cut is reported.
    std::string_view text = m_Text;
    text = text.substr(0, CutStringConstantLength(ReportingContext_adsp(), text.size(),
                                                  StringTargetCapacity_adsp(target), g_WarningsEnabled));
    // Pointer first means the address moves on after every store, so one prefix serves for all
    // words. The literal AB is written as 2, 41, 42 and 0, in hexadecimal.
    std::string store = "DM( " + target + " , " + m + " ) = ";
    code += store + port::HexZero(static_cast<uint32_t>(text.size())) + ";\n";
    // Reading the bytes as unsigned keeps characters above 7F from being extended to negative
    // words.
    for (unsigned char c : text)
        code += store + port::HexZero(c) + ";\n";
    code += store + "0;\n";
    FreeRegister_adsp(m);
    return code;
}

std::string CAusdruck_adsp::LoadScalar(int wantedType, const std::string& target) const {
    int type = GetDataType();
    std::string code;
    // Global variables are read at their absolute address. Workspace variables need a base
    // register: I9 unless position 6 is D, and otherwise I0, I1 or I2 for the class letters L, E
    // and F.
    if (IsGlobalVariable()) {
        code = target + "=DM(" + m_Text + ");\n";
    } else {
        std::string suffix;
        if (At(m_Text, 6) != 'D')
            suffix = ",I9);\n";
        else if (At(m_Text, 5) == 'L')
            suffix = ",I0);\n";
        else if (At(m_Text, 5) == 'E')
            suffix = ",I1);\n";
        else if (At(m_Text, 5) == 'F')
            suffix = ",I2);\n";
        if (!suffix.empty()) code = target + " = DM(" + m_Text + suffix;
    }
    // The integer just loaded is converted in place through the register's R name. A SHORT has no
    // conversion to FLOAT here and is rejected.
    if (wantedType == kTypeFloat_adsp && type == kTypeInteger_adsp)
        code += target + "= FLOAT " + RForm_adsp(target) + ";\n";
    else if (wantedType == kTypeFloat_adsp && type == kTypeShort_adsp)
        RaiseCompileError(1);
    return code;
}

// ---- array elements ----

std::string CAusdruck_adsp::LoadArrayElement(int wantedType, const std::string& target) const {
    std::string r = RForm_adsp(target);
    size_t open = m_Text.find('[');
    size_t close = m_Text.rfind(']');
    std::string array = m_Text.substr(0, open);
    std::string index = open == std::string::npos || close == std::string::npos || close < open
                            ? std::string()
                            : m_Text.substr(open + 1, close - open - 1);
    auto convert = [&](std::string& code) {
        if (wantedType == kTypeFloat_adsp && GetDataType() == kTypeInteger_adsp)
            code += target + "= FLOAT " + r + ";\n";
    };
    std::string code;
    if (IsGlobalVariable()) {
        // The address registers are reserved before the index is compiled, and the index is
        // computed in the target's R form, which the element then overwrites.
        std::string m = AllocMRegister_adsp(1);
        std::string i = AllocIRegister_adsp(1);
        code += CompileIntegerExpression_adsp(index, r, m_ProcessorCode);
        code += i + " = " + array + ";\n";
        code += m + " = " + r + ";\n";
        code += target + " = DM(" + m + "," + i + ");\n";
        convert(code);
        FreeRegister_adsp(m);
        FreeRegister_adsp(i);
        return code;
    }
    bool external = m_ProcessorCode == 21160 && At(m_Text, 5) == 'E';
    if (RemoveBlanks(index).empty()) RaiseCompileError(79);
    std::string x = AllocRRegister_adsp(1);
    std::string c;
    // A true result means the index is constant and is returned in c; otherwise the emitted lines
    // leave the offset in r. x is scratch for this step alone and is released at once.
    bool constant = EmitLocalArrayIndex_adsp(code, array, index, r, x, external, m_ProcessorCode, c);
    FreeRegister_adsp(x);
    std::string m;
    if (At(m_Text, 6) == 'D') {
        m = AllocMRegister_adsp(1);
        if (constant) {
            if (external) c = DoubledConstant_adsp(c);
            // A constant index folds into one address expression, so code is assigned rather than
            // appended to and replaces what the index step may have written. External elements on
            // the 21160 need the constant doubled first.
            code = m + " = " + array + " + " + c + ";\n";
        } else {
            code += m + " = " + r + ";\n";
        }
        switch (At(m_Text, 5)) {
        case 'L':
            code += target + " = DM(" + m + ",I0);\n";
            break;
        case 'E':
            code += target + " = DM(" + m + ",I1);\n";
            break;
        case 'F':
            code += target + " = DM(" + m + ",I2);\n";
            break;
        default:
            break;
        }
    } else {
        // The modifier has to come from the second address generator, because the SHARC pairs an
        // index register from I8 to I15, such as I9, only with M8 to M15.
        m = AllocDag2MRegister_adsp(1);
        if (constant)
            code = m + " = " + array + " + " + c + ";\n";
        else
            code += m + " = " + r + ";\n";
        code += target + " = DM(" + m + ",I9);\n";
    }
    convert(code);
    FreeRegister_adsp(m);
    return code;
}

// ---- FIFO reads and MAP_REGISTER variables ----

bool CAusdruck_adsp::TryLoadFifo(int wantedType, const std::string& target, std::string& code) const {
    if (m_Text.size() <= 8) return false;
    // The map key is the text after the first eight characters, cut behind the first closing
    // bracket if a second index follows: DATA[5][3] is looked up as DATA[5]. A B at position 3 of
    // the entry marks a FIFO; every other operand returns false with code untouched.
    std::string key = m_Text.substr(8);
    size_t pair = key.find("][", 1);
    if (pair != std::string::npos) key.erase(pair + 1);
    auto it = g_VariableMap.find(key);
    if (it == g_VariableMap.end() || At(it->second, 3) != 'B') return false;
    // A FIFO is read as a whole, in order, so a second index on it is an error.
    if (m_Text.find("][") != std::string::npos) RaiseCompileError(113);
    bool external = At(it->second, 5) == 'E' && m_ProcessorCode == 21160;
    size_t open = m_Text.find('[');
    size_t close = m_Text.find(']', open);
    int n = port::Atoi32(m_Text.substr(open + 1, close - open - 1));
    std::string p = AllocIRegister_adsp(1);
    std::string b = AllocIRegister_adsp(1);
    std::string m = AllocMRegister_adsp(1);
    std::string x = AllocRRegister_adsp(1);
    std::string y = AllocRRegister_adsp(1);
    std::string z = AllocRRegister_adsp(1);
    // Reading changes the FIFO: word 3 of the block is the read position, word 1 the size and word
    // 0 the buffer address. Every run of these lines moves the position on, so emitting the load
    // twice would consume two elements.
    code += p + " = DM(" + DataPointerAddress_adsp(n, m_ProcessorCode) + " ) ;\n";
    code += x + " = DM( 3 , " + p + " );\n";
    // The increment and the fetch of the size share one instruction. With size 8, position 3
    // becomes 4, while position 8 becomes 9, exceeds the size and wraps to 1.
    code += x + " = " + x + " + 1 , " + y + " = DM( 1 , " + p + " );\n";
    code += "COMP( " + x + " , " + y + " );\n";
    code += y + " =  1 ;\n";
    // Loading the constant 1 into y does not touch the arithmetic flags, so this still tests the
    // comparison made before it.
    code += "IF GT " + x + " = " + y + ";\n";
    code += "DM( 3 , " + p + " ) = " + x + ";\n";
    // The doubling follows the write-back, so that the stored position keeps counting elements and
    // not addresses.
    if (external) code += x + " = LSHIFT " + x + " BY 1 ;\n";
    code += m + " = " + x + ";\n";
    code += x + " = DM( 0, " + p + " ) ;\n";
    code += b + " = " + x + ";\n";
    FreeRegister_adsp(z);
    code += target + "=DM( " + m + " , " + b + " ) ;\n";
    FreeRegister_adsp(b);
    if (wantedType == kTypeFloat_adsp && GetDataType() == kTypeInteger_adsp)
        code += target + "= FLOAT " + RForm_adsp(target) + ";\n";
    FreeRegister_adsp(p);
    FreeRegister_adsp(m);
    FreeRegister_adsp(x);
    FreeRegister_adsp(y);
    return true;
}

// Handles variables that live in a register permanently. Lines are chosen by the first letters of
// both registers, and code is replaced, not extended. Being already in place counts as success
// with no lines at all.
bool CAusdruck_adsp::TryLoadMapped(const std::string& target, std::string& code) const {
    std::string v;
    if (!LookupVariableRegister_adsp(m_Text, v)) return false;
    char t = At(target, 0), w = At(v, 0);
    if (v == target)
        code.clear();
    else if (t == w || t == 'I' || w == 'I')
        code = target + "=" + v + ";\n";
    else if (t == 'R' && w == 'F')
        code = target + "= TRUNC " + v + ";\n";
    else if (t == 'R')
        code = target + "=" + v + ";\n";
    else if (w == 'R')
        code = target + "= FLOAT " + v + ";\n";
    else
        code = target + "=" + v + ";\n";
    return true;
}
