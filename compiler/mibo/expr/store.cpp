// Stores into variables and elements, and the address of a variable.
#include "mibo/emit/emit_state.h"
#include "mibo/expr/expression.h"
#include "mibo/expr/symbols.h"
#include "mibo/program.h"

#include "compile_error.h"
#include "constant_types.h"
#include "number_literals.h"
#include "text_utils.h"

#include <algorithm>

namespace {

// Name and index suffix of a reference ("" when none or when it starts with "[").
void SplitReference(const std::string& text, std::string& name, std::string& suffix) {
    const size_t open = text.find('[');
    if (open != std::string::npos && open >= 1) {
        name = text.substr(0, open);
        suffix = text.substr(open);
    } else {
        name = text;
        suffix.clear();
    }
}

// The encoded symbol of a DATA array named in `working` ("@JGD@2@DATA[n]...").
std::string DataDescriptor(const std::string& working, int missingError) {
    std::string key = working.size() > 7 ? working.substr(7) : std::string();
    const size_t close = key.find(']');
    if (close != std::string::npos) key.resize(close + 1);
    const auto found = g_VariableMap_mibo.find(key);
    if (found == g_VariableMap_mibo.end()) RaiseCompileError(missingError);
    return found->second;
}

// The index text between the `skip`-th "[" + 1 and the last "]" (errors 12, 13).
std::string IndexText(const std::string& element, bool data) {
    size_t open = element.find('[');
    if (open == std::string::npos) RaiseCompileError(12);
    if (data) {
        open = element.find('[', open + 1);
        if (open == std::string::npos) RaiseCompileError(12);
    }
    const size_t close = element.rfind(']');
    if (close == std::string::npos || close <= open) RaiseCompileError(13);
    return element.substr(open + 1, close - open - 1);
}

bool IsDoubleWord(char typeLetter) {
    return typeLetter == 'H' || typeLetter == 'F' || typeLetter == 'D';
}

bool IsBlank(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

// The element code once the value lies on the stack: index, ADD base, store.
void StoreElement(const std::string& base, const std::string& index, int processorCode) {
    const bool external = base.size() > 5 && base[5] == 'E';
    // A routine's own array lies in its frame, at an offset from the stack
    // pointer; a BYREF array's slot holds the caller's array's address.
    const bool stack = base.size() > 2 && base[2] == 'S';
    const bool reference = base.size() > 2 && base[2] == 'R';
    // Elements of two words would need the index doubled at run time.
    if (reference && IsDoubleWord(base[1])) RaiseCompileError(54);
    if (IsPlainNumericConstant(index)) {
        const std::string address = base + " + " + FormatConstant(index, 3);
        if (reference) {
            Emit_mibo("ADDS", base);
            Emit_mibo("LDI");
            Emit_mibo("ADD", FormatConstant(index, 3));
            Emit_mibo("STI");
        } else if (external) {
            Emit_mibo("STINDEXE1", address);
            Emit_mibo("STIE1+E");
        } else if (stack) {
            Emit_mibo("ADDS", address);
            Emit_mibo("STI");
        } else {
            Emit_mibo("STI", address);
        }
        return;
    }
    auto addBase = [&] {
        if (reference) {
            Emit_mibo("ADDS", base);
            Emit_mibo("LDI");
            Emit_mibo("ADD");
        } else if (stack) {
            Emit_mibo("ADDS", base);
            Emit_mibo("ADD");
        } else {
            Emit_mibo("ADD", base);
        }
    };
    // The value holds one register (the frame's base one more): a deeper
    // index is computed with the value parked, and both come back in the
    // order the store wants.
    const StackNeed_mibo need = ExpressionStackNeed_mibo(index, processorCode);
    const int room = stack || reference ? 2 : 3;
    if (need.count > room || need.peak > room) {
        const std::string value = SaveStackTopToTemp_mibo(3);
        CompileIntegerExpression_mibo(index, processorCode);
        addBase();
        const std::string address = SaveStackTopToTemp_mibo(3);
        LoadIntVariable_mibo(value, 3);
        LoadIntVariable_mibo(address, 3);
    } else {
        CompileIntegerExpression_mibo(index, processorCode);
        addBase();
    }
    if (external) {
        Emit_mibo("STINDEXE1");
        Emit_mibo("STIE1+E");
    } else {
        Emit_mibo("STI");
    }
}

} // namespace

void EmitStoreToVariable_mibo(std::string target, int processorCode, int, int checkOnly) {
    std::string name, suffix;
    SplitReference(target, name, suffix);
    const auto found = g_VariableMap_mibo.find(name);
    std::string working = found == g_VariableMap_mibo.end() ? std::string() : found->second;
    const bool data = StartsWith(working, "@JGD");
    if (data) {
        working = DataDescriptor(working + suffix, 16);
        // A DATA element names the array and then its element, as the load reads it.
        if (working.size() > 3 && working[3] != 'B' && suffix.find("][") == std::string::npos)
            RaiseCompileError(12);
    }
    const std::string element = (found == g_VariableMap_mibo.end() ? name : found->second) + suffix;
    GetVariableDataType_mibo(target);
    if (working.size() < 6) RaiseCompileError(1);
    const char scope = working[2], kind = working[3];
    std::string probe = working;
    if (IsReferenceVariable_mibo(probe) && kind != 'A') {
        if (kind != 'N') RaiseCompileError(8);
        // In check-only mode nothing: the stack holds no value to store.
        if (checkOnly) return;
        Emit_mibo("ADDS", element);
        Emit_mibo("LDI");
        Emit_mibo("STI");
        return;
    }
    switch (kind) {
    case 'N':
        // The load side refuses an index on a single variable; so does the store.
        if (!suffix.empty()) RaiseCompileError(73);
        if (checkOnly) return;
        if (scope == 'S') {
            Emit_mibo("ADDS", element);
            Emit_mibo("STI");
        } else {
            Emit_mibo("STI", element);
        }
        return;
    case 'D':
        if (scope == 'L') RaiseCompileError(1);
        [[fallthrough]];
    case 'A': {
        const std::string index = IndexText(element, data);
        if (IsBlank(index)) RaiseCompileError(8);
        if (checkOnly) return;
        StoreElement(data ? working : element.substr(0, element.find('[')), index, processorCode);
        return;
    }
    case 'B':
    case 'T':
        RaiseCompileError(8);
    default:
        RaiseCompileError(1);
    }
}

namespace {

// What an address names: the symbol and the index group behind it ("" for
// none). A DATA element's symbol is its array's own, brackets and all.
struct AddressTarget {
    std::string base, suffix;
    char scope = 0, kind = 0;
    bool data = false;
};

AddressTarget ResolveAddress(const std::string& reference) {
    std::string name, suffix;
    SplitReference(reference, name, suffix);
    const auto found = g_VariableMap_mibo.find(name);
    if (found == g_VariableMap_mibo.end()) RaiseCompileError(10);
    AddressTarget t;
    const std::string working = found->second + suffix;
    if (working.size() < 5 || working[0] != '@') RaiseCompileError(1);
    t.base = found->second;
    t.suffix = suffix;
    t.scope = working[2];
    t.kind = working[3];
    if (t.kind == 'N' && !suffix.empty()) RaiseCompileError(8);
    // A BYREF parameter's slot holds the address of the caller's cell (or array).
    if (t.scope == 'R' && (t.kind == 'N' || t.kind == 'A')) return t;
    if (t.scope != 'G' && t.scope != 'L' && t.scope != 'S') RaiseCompileError(1);
    t.data = t.scope == 'G' && (StartsWith(working, "@JGD") || StartsWith(working, "@JGB"));
    if (t.data) {
        t.base = DataDescriptor(working, 16);
        if (t.base.size() < 4 || t.base[3] != 'D') RaiseCompileError(1);
        // The element index follows the DATA number.
        const size_t number = working.find(']');
        if (number == std::string::npos) RaiseCompileError(16);
        t.suffix = working.substr(number + 1);
        t.kind = 'A';
    } else if (t.kind != 'N' && t.kind != 'A') {
        RaiseCompileError(1);
    }
    return t;
}

// The index text of the group behind the symbol; error 13 without its "]".
std::string IndexOf(const AddressTarget& t) {
    const size_t close = t.suffix.rfind(']');
    if (close == std::string::npos || close == 0) RaiseCompileError(13);
    return t.suffix.substr(1, close - 1);
}

} // namespace

void EmitVariableAddress_mibo(std::string reference, int processorCode, int* singleValue) {
    if (singleValue) *singleValue = 1;
    const AddressTarget t = ResolveAddress(reference);
    if (t.scope == 'R') {
        // The reference word is the address: it is handed on as it is, an
        // element of a BYREF array at its index from there.
        const bool element = t.kind == 'A' && !t.suffix.empty() && t.suffix[0] == '[';
        if (singleValue && t.kind == 'A' && !element) *singleValue = 0;
        std::string index = element ? IndexOf(t) : std::string();
        const bool computed = element && !IsNumericConstant(index);
        if (computed) CompileIntegerExpression_mibo(index, processorCode);
        Emit_mibo("ADDS", t.base);
        Emit_mibo("LDI");
        if (computed)
            Emit_mibo("ADD");
        else if (element)
            Emit_mibo("ADD", FormatConstant(index, 3));
        return;
    }
    const bool stack = t.scope == 'S';
    // A stack variable's symbol is its frame offset, not its address.
    const char* const load = stack ? "ADDS" : "LDC";
    if (t.kind == 'N') {
        Emit_mibo(load, t.base);
        return;
    }
    if (t.suffix.empty() || t.suffix[0] != '[') {
        if (singleValue) *singleValue = 0;
        Emit_mibo(load, t.base);
        return;
    }
    std::string index = IndexOf(t);
    const bool wide = IsDoubleWord(t.base[1]);
    if (IsNumericConstant(index)) {
        if (wide) index = std::to_string(static_cast<int64_t>(ParseNumberLiteral(index)) * 2);
        Emit_mibo(load, t.base + " + " + FormatConstant(index, 3));
        return;
    }
    if (wide) RaiseCompileError(1);
    CompileIntegerExpression_mibo(index, processorCode);
    if (stack) {
        Emit_mibo("ADDS", t.base);
        Emit_mibo("ADD");
    } else {
        Emit_mibo("ADD", t.base);
    }
}

bool IsWholeArray_mibo(const std::string& reference) {
    const AddressTarget t = ResolveAddress(reference);
    return t.kind == 'A' && (t.suffix.empty() || t.suffix[0] != '[');
}

bool IsExternalArray_mibo(const std::string& reference) {
    const AddressTarget t = ResolveAddress(reference);
    return t.kind == 'A' && t.base.size() > 5 && t.base[5] == 'E';
}

bool IsExternalElement_mibo(const std::string& reference) {
    const AddressTarget t = ResolveAddress(reference);
    return t.kind == 'A' && !t.suffix.empty() && t.suffix[0] == '[' && t.base.size() > 5 && t.base[5] == 'E';
}

int VariableAddressStackDepth_mibo(std::string reference, int processorCode) {
    return VariableAddressStackNeed_mibo(std::move(reference), processorCode).count;
}

StackNeed_mibo VariableAddressStackNeed_mibo(std::string reference, int processorCode) {
    const AddressTarget t = ResolveAddress(reference);
    if (t.data) return {4, 4};
    if (t.kind == 'N' || t.suffix.empty() || t.suffix[0] != '[') return {1, 1};
    const std::string index = IndexOf(t);
    if (IsNumericConstant(index)) return {1, 1};
    // A stack array's base comes from the stack pointer, a BYREF array's
    // from its slot, beside the index.
    const StackNeed_mibo need = ExpressionStackNeed_mibo(index, processorCode);
    const int stack = t.scope == 'S' || t.scope == 'R' ? 1 : 0;
    return {need.count + stack, std::max(need.peak, 1 + stack)};
}
