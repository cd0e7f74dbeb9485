// Stores into a variable: the target's address set-up with the Debug Mode
// range checks of local arrays, and the converted store.
#include "tiger/expr/store.h"

#include "tiger/asm/encoder.h"
#include "tiger/expr/const_tables.h"
#include "tiger/expr/data_types.h"
#include "tiger/expr/emit_helpers.h"
#include "tiger/expr/front_ends.h"
#include "tiger/expr/store_targets.h"
#include "tiger/expr/strings.h"
#include "tiger/front/front_state.h"
#include "tiger/program.h"

#include "build_settings.h"
#include "compile_error.h"
#include "number_literals.h"
#include "text_utils.h"

namespace {

// J31 counts as zero in an address, so the symbol alone gives the location.
const char kErrorWord[] = "[j31 + @IGN@2@PROZESS_FEHLER]  = ";

bool IsTwoWordLetter(char typeLetter) {
    return typeLetter == 'H' || typeLetter == 'F' || typeLetter == 'D';
}

bool IsIaluRegisterText(const std::string& text) {
    return !text.empty() && (text[0] == 'J' || text[0] == 'K');
}

// The index between the first "[" and the last "]"; error 13 without "]".
std::string IndexText(const std::string& name) {
    const size_t open = name.find('[');
    const size_t close = name.rfind(']');
    // For A[B[2]] the result is B[2]. Without a "[" the first search returns npos, which is larger
    // than close, so that case ends in error 13 too.
    if (close == std::string::npos || close < open) RaiseCompileError(13);
    return name.substr(open + 1, close - open - 1);
}

std::string Doubled(long long value) {
    return HexConstant_tiger(2 * value);
}

long long IndexValue(const std::string& index) {
    return ParseNumberLiteral(FormatConstant_tiger(index, 3) + "H");
}

// The doubled constant offset of a two-word element, or the register that
// already holds it.
std::string DoubledConstantOffset(const std::string& index, int file) {
    const std::string constant = Doubled(IndexValue(index));
    const std::string key = "@KONST@" + constant;
    int reused = 0;
    // The allocation serves as a lookup: index 3 becomes 6, and if a register holds that constant
    // its name is returned with the claim kept. A fresh register is given back at once and the
    // constant text is used instead.
    const std::string r = AllocateRegister_tiger(0, file, 3, &key, &reused);
    if (reused) return r;
    LiveAllocator_tiger().ReleaseRegister(r);
    return constant;
}

// D = offset + offset in a new register of the file; the offset goes.
std::string DoubleRegister(std::string& text, const std::string& offset, int file, const std::string* key) {
    // Taking the new register before the old one is released keeps the two distinct.
    const std::string d = AllocateRegister_tiger(0, file, 3, key);
    text += d + " = " + offset + " + " + offset + ";;\n";
    LiveAllocator_tiger().ReleaseRegister(offset);
    return d;
}

std::string ErrorCodeLines(const char* code) {
    const std::string e = AllocateRegister_tiger(1, PickRegisterFile_tiger(1), 3);
    std::string text = e + " = " + code + " ;;\n" + kErrorWord + e + " ;;\n";
    LiveAllocator_tiger().ReleaseRegister(e);
    return text;
}

std::string Dimension(const std::string& arraySymbol) {
    const auto found = g_ArrayDimensions_tiger.find(arraySymbol);
    if (found == g_ArrayDimensions_tiger.end()) RaiseCompileError(1);
    return found->second;
}

// Gives the address behind a reference: the pointer goes into base and the index, if there is one,
// into offset. The pointer comes from the register bound to the target, or is loaded from its
// stack slot and remembered under its name for later accesses.
std::string ReferenceVariable(const std::string& target, const std::string& name, char typeLetter,
                              std::string& base, std::string& offset, int processorCode) {
    std::string text, pointer;
    const bool bound = IsBoundToRegister_tiger(target, pointer);
    if (!bound) {
        std::string key = name.substr(0, name.find('['));
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        const int cached = LiveAllocator_tiger().FindCachedVariable(key, 3);
        // A cache answer of 0x100 selects file 1 and another value with a bit of 0x300 file 0, so
        // a cached pointer is asked for in the file that already has it.
        const int file = (cached & 0x300) ? (cached == 0x100 ? 1 : 0) : PickRegisterFile_tiger(0);
        int reused = 0;
        pointer = AllocateRegister_tiger(0, file, 3, &key, &reused);
        if (!reused) {
            if (key.size() < 6 || key[2] != 'R') RaiseCompileError(1);
            text += pointer + " = [" + StackPointerRegister_tiger(key[5]) + " + " + key + "];;\n";
            LiveAllocator_tiger().SetRegisterValue(key, pointer, 3);
        }
    }
    const size_t open = name.find('[');
    if (open == std::string::npos || open == 0) {
        // A bound pointer was not allocated here; the extra claim balances the release that
        // EmitConvertedStore_tiger does after the store.
        if (bound) LiveAllocator_tiger().ClaimRegister(pointer);
        base = pointer;
        return text;
    }
    RegisterDescriptor d;
    ParseRegisterName(pointer, &d);
    if (d.isCompute) RaiseCompileError(1);
    // Base and offset of one access must come from the same IALU file, so the index is compiled
    // into the pointer's file.
    const int file = d.isFirstFile;
    const std::string index = IndexText(name);
    if (bound) LiveAllocator_tiger().ClaimRegister(pointer);
    base = pointer;
    const bool constant = IsPlainNumericConstant_tiger(index);
    if (!constant) {
        std::string code;
        text += CompileExpressionToRegister_tiger(code, index, offset, processorCode, 0, file, 1);
    }
    // Addresses count words, so index 3 of a two-word element becomes offset 6, computed in the
    // constant or by adding the register to itself.
    if (IsTwoWordLetter(typeLetter))
        offset = constant ? DoubledConstantOffset(index, file) : DoubleRegister(text, offset, file, nullptr);
    else if (constant)
        offset = FormatConstant_tiger(index, 3);
    return text;
}

// Debug Mode: a constant index outside 1..dimension sets the error word and
// goes to the nearest element.
std::string ConstantIndexCheck(const std::string& arraySymbol, long long& index) {
    if (!g_DebugMode_tiger) return {};
    const long long dimension = IndexValue(Dimension(arraySymbol));
    // Both tests use the value as read, so a clamped index is not tested again. With dimension 10,
    // index 12 stores 0C and becomes 10, and index 0 stores 0D and becomes 1. The comparison
    // happens at compile time; the emitted code just stores the error.
    const long long asRead = index;
    std::string text;
    if (asRead > dimension) {
        text += ErrorCodeLines("0C");
        index = dimension;
    }
    if (asRead < 1) {
        text += ErrorCodeLines("0D");
        index = 1;
    }
    return text;
}

std::string RegisterIndexCheck(const std::string& arraySymbol, const std::string& offset, int file,
                               bool twoWord) {
    if (!g_DebugMode_tiger) return {};
    const std::string dimension = Dimension(arraySymbol);
    // The bound is in the unit of the offset: dimension 10 is compared as 20 for two-word
    // elements, whose lowest offset is 2.
    const std::string bound = twoWord ? Doubled(IndexValue(dimension)) : FormatConstant_tiger(dimension, 3);
    const std::string e = AllocateRegister_tiger(1, PickRegisterFile_tiger(1), 3);
    const std::string above = file ? "IF NJLE" : "IF NKLE", below = file ? "IF JLT" : "IF KLT";
    std::string text = "comp( " + offset + " , " + bound + " ) ;;\n";
    text += e + " = 0C ;;\n";
    text += above + ";do, " + kErrorWord + e + " ;;\n";
    text += above + ";do, " + offset + " = " + bound + " ;;\n";
    // This comp replaces the flags, so both lines for the upper limit stand before it. INC raises
    // the code from 0C to 0D, and that is stored only when the index is below 1.
    text += "comp( " + offset + " , 1 ) ; " + e + " = INC " + e + " ;;\n";
    text += below + ";do, " + kErrorWord + e + " ;;\n";
    text += below + ";do, " + offset + (twoWord ? " = 02 ;;\n" : " = 01 ;;\n");
    LiveAllocator_tiger().ReleaseRegister(e);
    return text;
}

std::string LocalArray(const std::string& name, int file, std::string& base, std::string& offset,
                       int processorCode) {
    const size_t open = name.find('[');
    if (open == std::string::npos) RaiseCompileError(12);
    const std::string arraySymbol = name.substr(0, open);
    const std::string index = IndexText(name);
    if (TrimLeadingBlanks(index).empty()) RaiseCompileError(8);
    const bool twoWord = IsTwoWordLetter(arraySymbol[1]);
    std::string text;
    if (IsPlainNumericConstant_tiger(index)) {
        long long value = ParseNumberLiteral(index);
        // The check may move value to the nearest element, so the offset is made from it
        // afterwards: in Debug Mode, index 12 of a two-word array of 10 gives offset 20.
        text += ConstantIndexCheck(arraySymbol, value);
        const std::string clamped = std::to_string(value);
        offset = twoWord ? DoubledConstantOffset(clamped, file) : FormatConstant_tiger(clamped, 3);
    } else {
        std::string code;
        text += CompileExpressionToRegister_tiger(code, index, offset, processorCode, 0, file, 1);
        if (twoWord) {
            const std::string key = "2*" + arraySymbol;
            offset = DoubleRegister(text, offset, file, &key);
        }
        // The offset is already doubled here, because the check compares in words.
        text += RegisterIndexCheck(arraySymbol, offset, file, twoWord);
    }
    int reused = 0;
    // The array's start address is kept under its symbol, so a second access can skip the
    // addition. Position 2 of the symbol picks frame base or stack pointer, and position 5 says
    // which one.
    base = AllocateRegister_tiger(0, file, 3, &arraySymbol, &reused);
    if (!reused) {
        const std::string address = arraySymbol[2] == 'L' ? FrameBaseRegister_tiger(arraySymbol[5])
                                                          : StackPointerRegister_tiger(arraySymbol[5]);
        text += base + " = " + address + " + " + arraySymbol + ";;\n";
        LiveAllocator_tiger().SetRegisterValue(arraySymbol, base, 3);
    }
    return text;
}

std::string ParameterArray(const std::string& name, int file, std::string& base, std::string& offset,
                           int processorCode) {
    const size_t open = name.find('[');
    if (open == std::string::npos) RaiseCompileError(12);
    const std::string arraySymbol = name.substr(0, open);
    const std::string index = IndexText(name);
    const bool floatParameters = name.rfind("@FGA@2@FPAR[", 0) == 0;
    if (IsPlainNumericConstant_tiger(index)) {
        // A constant index needs no code: J31 is the zero base and the symbol plus a constant the
        // offset, with index 3 giving symbol + 3, or + 6 for the float parameters.
        base = "J31";
        offset = arraySymbol + " + " +
                 (floatParameters ? Doubled(ParseNumberLiteral(index)) : FormatConstant_tiger(index, 3));
        return {};
    }
    if (!floatParameters && name.rfind("@IGA@2@PAR[", 0) != 0) RaiseCompileError(1);
    std::string text, code;
    // Here the roles swap: the index register is the base and the array symbol the constant
    // offset.
    text += CompileExpressionToRegister_tiger(code, index, base, processorCode, 0, file, 0);
    if (floatParameters) {
        RegisterDescriptor d;
        // The doubled index must stay in the file that the compiled expression really used, so the
        // file is read from the register name.
        ParseRegisterName(base, &d);
        base = DoubleRegister(text, base, d.isFirstFile, nullptr);
    }
    offset = arraySymbol;
    return text;
}

// The encoded name of a target and whether it is declared; a DATA
// structure element is resolved to its structure's symbol.
struct ResolvedTarget {
    std::string name, indexPart, symbol;
    bool indexed = false, found = false;
};

ResolvedTarget ResolveTarget(const std::string& target) {
    ResolvedTarget r;
    r.name = target;
    const size_t open = target.find('[');
    if (open != std::string::npos && open > 0) {
        r.indexed = true;
        r.indexPart = target.substr(open);
        r.name = target.substr(0, open);
    }
    const auto found = g_VariableMap_tiger.find(r.name);
    r.found = found != g_VariableMap_tiger.end();
    if (r.found) r.name = found->second;
    r.symbol = r.name;
    if (r.name.rfind("@JGD", 0) == 0) {
        // A DATA element is looked up as a variable of its own: @JGD@2@X with [1][5] is cut after
        // the first "]" and loses its first seven characters, leaving X[1]. From then on found
        // tells about that entry.
        std::string element = r.name + r.indexPart;
        const size_t close = element.find(']');
        if (close != std::string::npos) element = element.substr(0, close + 1);
        element = element.size() > 7 ? element.substr(7) : std::string();
        const auto data = g_VariableMap_tiger.find(element);
        r.found = data != g_VariableMap_tiger.end();
        if (r.found) r.symbol = data->second;
        const char kind = r.symbol.size() > 3 ? r.symbol[3] : '\0';
        // Kind B refuses two indices with error 113; the other kinds insist on two and give error
        // 12 otherwise.
        const bool twoIndices = r.indexPart.find("][") != std::string::npos;
        if (kind != 'B' && !twoIndices) RaiseCompileError(12);
        if (kind == 'B' && r.indexed && twoIndices) RaiseCompileError(113);
    }
    if (r.indexed) r.name += r.indexPart;
    return r;
}

char Letter(const std::string& symbol, size_t at) {
    // A short symbol yields a zero character, which matches none of the kinds, so callers need no
    // length test.
    return symbol.size() > at ? symbol[at] : '\0';
}

} // namespace

// First half of a store: emits the address set-up and fills addressBase and addressOffset for
// EmitConvertedStore_tiger, which uses them and releases their registers. Targets that need no
// set-up, such as a scalar or one bound to a register, return empty text.
std::string EmitStoreToVariable_tiger(const std::string& valueRegister, int valueType,
                                      const std::string& target, std::string& addressBase,
                                      std::string& addressOffset, int processorCode) {
    std::string bound;
    if (IsBoundToRegister_tiger(target, bound) && !IsRegisterVariable_tiger(target)) return {};
    const ResolvedTarget r = ResolveTarget(target);
    if (IsRegisterVariable_tiger(target))
        return ReferenceVariable(target, r.name, Letter(r.symbol, 1), addressBase, addressOffset,
                                 processorCode);
    if (r.found && Letter(r.symbol, 3) == 'N') return {};
    const int words = GetRegisterWordCount_tiger(valueRegister);
    // Types 3 and 5 fill one register word, types 6, 7 and 8 two; a mismatch stops the compile.
    if (((valueType == 3 || valueType == 5) && words != 1) ||
        ((valueType == 6 || valueType == 7 || valueType == 8) && words != 2))
        RaiseCompileError(1);
    const int targetType = GetVariableDataType_tiger(target);
    addressBase.clear();
    addressOffset.clear();
    if (targetType != valueType && (valueType < 3 || valueType == 4 || valueType > 8)) RaiseCompileError(1);
    if (!r.found) RaiseCompileError(5);
    const char place = Letter(r.symbol, 5);
    // Position 5 of the symbol chooses the IALU file: 0 and 2 use J, the rest K.
    const int file = place == '0' || place == '2' ? 1 : 0;
    switch (Letter(r.symbol, 3)) {
    case 'A': {
        const char scope = Letter(r.symbol, 2);
        if (scope == 'L' || scope == 'S')
            return LocalArray(r.name, file, addressBase, addressOffset, processorCode);
        return ParameterArray(r.name, file, addressBase, addressOffset, processorCode);
    }
    case 'B':
    case 'D':
    case 'T':
        return EmitDataStoreTarget_tiger(r.name, r.symbol, processorCode, addressBase, addressOffset);
    default:
        return {};
    }
}

// Second half of a store: converts the value if the target type differs, writes it, and brings the
// allocator's picture of the registers up to date. Base and offset must come from
// EmitStoreToVariable_tiger for the same target.
std::string EmitConvertedStore_tiger(const std::string& valueRegister, int valueType, int compute,
                                     int firstFile, const std::string& target, const std::string& addressBase,
                                     const std::string& addressOffset) {
    auto& a = LiveAllocator_tiger();
    const int words = GetRegisterWordCount_tiger(valueRegister);
    std::string prefix;
    if ((valueType == 3 || valueType == 5) && words != 1) RaiseCompileError(1);
    if (valueType == 6 || valueType == 7 || valueType == 8) {
        if (words != 2) RaiseCompileError(1);
        prefix = "L";
    }
    const int t = GetVariableDataType_tiger(target);
    std::string code, conversion, store = StripSizePrefix(valueRegister);
    if (t != valueType) {
        const std::string source = StripRegisterPrefix(valueRegister);
        if (valueType < 3 || valueType == 4 || valueType > 8) RaiseCompileError(1);
        // A DOUBLE value has no conversion here; nor has a quad or STRING target.
        if (valueType == 6 || t == 6 || t < 3 || t == 4 || t > 8) RaiseCompileError(54);
        // The chip converts no 64-bit integer to or from a float.
        if ((valueType == 5 || valueType == 7) && t == 8) RaiseCompileError(54);
        if (valueType == 8 && t != 3) RaiseCompileError(54);
        // Allocated with the target as key, because the converted value, not the source, is what
        // the target holds afterwards.
        conversion = AllocateRegister_tiger(compute, firstFile, t, &target);
        store = StripSizePrefix(conversion);
        prefix = t == 7 || t == 8 ? "L" : "";
        if (valueType == 3 && t == 8) {
            // The high word carries the sign of the low word.
            const std::string low = PairLow_tiger(conversion);
            // A value of -5 gives the low word FFFFFFFB and a high word of ones.
            code += low + " = " + source + ";;\n" + SignExtendLine_tiger(conversion);
        } else if (valueType == 8) {
            code += conversion + " = " + PairLow_tiger(valueRegister) + ";;\n";
        } else {
            // What is left converts among types 3, 5 and 7. (T) cuts the fraction off, so 2.7
            // becomes 2 and -2.7 becomes -2.
            const char* op = t == 3           ? " = FIX "
                             : valueType == 3 ? " = FLOAT "
                             : t == 7         ? " = EXTD "
                                              : " = SNGL ";
            code += conversion + op + source + (t == 3 ? " (T);;\n" : ";;\n");
        }
    }
    const auto releaseConversion = [&] {
        if (!conversion.empty()) a.ReleaseRegister(conversion);
    };
    if (IsRegisterVariable_tiger(target)) {
        const size_t open = target.find('[');
        if (open != std::string::npos && open > 0) {
            code += prefix + "[" + addressBase + " + " + addressOffset + "] = " + store + ";;\n";
            a.ReleaseRegister(addressBase);
            a.ReleaseRegister(addressOffset);
        } else {
            // A plain reference has its whole address in the pointer, so the zero register of the
            // same file completes the form: K5 gives [K31 + K5].
            const char file = addressBase.empty() ? '\0' : addressBase[0];
            if (file != 'J' && file != 'K') RaiseCompileError(1);
            code += prefix + "[" + std::string(1, file) + "31 + " + addressBase + "] = " + store + ";;\n";
            a.ReleaseRegister(addressBase);
        }
        releaseConversion();
        // The pointer may lead to memory that is cached under another name, so the allocator is
        // told of the store and no value is recorded for the target.
        a.InvalidateIndexedByRegister(valueRegister, target);
        a.InvalidateUnnamedStore(target);
        return code;
    }
    std::string bound;
    if (IsBoundToRegister_tiger(target, bound)) {
        releaseConversion();
        a.InvalidateIndexedByRegister(valueRegister, target);
        if (bound != valueRegister) code += bound + " = " + store + ";;\n";
        return code;
    }
    const ResolvedTarget r = ResolveTarget(target);
    if (!r.found) RaiseCompileError(5);
    if (Letter(r.symbol, 3) == 'N') {
        // A scalar takes no index; its address comes from its name and the base register chosen
        // for it, not from addressBase.
        if (r.indexed) RaiseCompileError(5);
        code += prefix;
        code += '[';
        code += ScalarBaseRegister_tiger(r.name);
        code += " + ";
        code += r.name;
        code += "] = ";
        code += store;
        code += ";;\n";
    } else {
        code += prefix + "[" + addressBase + " + " + addressOffset + "] = " + store + ";;\n";
        // J31 and K31 were not allocated, and a constant or symbol offset holds no claim, so these
        // are not released.
        if (addressBase != "J31" && addressBase != "K31") a.ReleaseRegister(addressBase);
        if (IsIaluRegisterText(addressOffset)) a.ReleaseRegister(addressOffset);
    }
    // Must precede SetRegisterValue, or the record just made for the target could be dropped
    // again.
    a.InvalidateUnnamedStore(target);
    if (!conversion.empty()) {
        // The register stays known as the target's value after its claim ends, so a later read can
        // use it.
        a.SetRegisterValue(target, conversion, t);
        a.ReleaseRegister(conversion);
        a.InvalidateIndexedByRegister(valueRegister, target);
    } else {
        a.SetRegisterValue(target, valueRegister, t);
    }
    return code;
}

std::string EmitConvertedStoreWithNop_tiger(const std::string& valueRegister, int valueType, int compute,
                                            int firstFile, const std::string& target,
                                            const std::string& addressBase, const std::string& addressOffset,
                                            int) {
    std::string code = EmitConvertedStore_tiger(valueRegister, valueType, compute, firstFile, target,
                                                addressBase, addressOffset);
    // The nop is appended for library builds and for sections of memory class 3; other code stays
    // as the store gave it.
    if (g_BuildingLibrary_tiger || g_CurrentSectionMemoryClass_tiger == 3) code += "nop;;\n";
    return code;
}
