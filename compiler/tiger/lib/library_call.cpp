#include "build_settings.h"
#include "common/call_arguments.h"
#include "compile_error.h"
#include "number_literals.h"
#include "text_utils.h"
#include "tiger/builtins/support.h"
#include "tiger/expr/data_types.h"
#include "tiger/expr/elements.h"
#include "tiger/expr/expr_state.h"
#include "tiger/expr/front_ends.h"
#include "tiger/front/front_state.h"
#include "tiger/lib/library.h"
#include "tiger/program.h"
#include "tiger/regs/regs_state.h"

namespace {

// A register of the compute block's own file.
std::string BlockRegister(int compute, int type) {
    return tiger_gen::Alloc(compute, PickRegisterFile_tiger(compute), type);
}

bool Building() {
    return g_BuildingLibrary_tiger != 0;
}

// The frame of an integer temporary: J29 in a process, stack 2 in a library.
std::string BaseOf(const std::string& temporary) {
    return temporary.size() > 2 && temporary[2] == 'L' ? "J29" : g_Stack2Pointer_tiger;
}

std::string WidthPrefix(const std::string& reg) {
    RegisterDescriptor d;
    ParseRegisterName(reg, &d);
    return d.count == 2 ? "L" : d.count == 4 ? "Q" : "";
}

// The transfer temporary of a BYREF argument: symbol and width prefix.
struct Transfer {
    std::string name, symbol, prefix, base;
};
Transfer TransferOf(const CLibParameter_tiger& p, const std::string& argument) {
    Transfer t;
    t.name = "@TempUebergabeInt" + argument;
    if (p.dataType == 3)
        t.symbol = Building() ? "@ISN@2@" : "@ILN@2@";
    else if (p.dataType == 7)
        t.symbol = Building() ? "@FSN@2@" : "@FLN@2@";
    else if (p.dataType == 8) // a routine's INT64 value parameter, bound to its pair
        t.symbol = Building() ? "@HSN@2@" : "@HLN@2@";
    else
        RaiseCompileError(1);
    t.symbol += t.name;
    t.prefix = p.dataType == 7 || p.dataType == 8 ? "L" : "";
    t.base = Building() ? g_Stack2Pointer_tiger : "J29";
    return t;
}

// The register of a variable that lives in a register bound to it without
// being a register variable itself; empty otherwise.
std::string TransferRegister(const std::string& argument) {
    std::string reg;
    if (!IsBoundToRegister_tiger(argument, reg) || IsRegisterVariable_tiger(argument)) return {};
    return reg;
}

// A register that holds a routine's own parameter: bound to it under either
// spelling of a pair, "FXR5:4" for a FLOAT and "XR5:4" for an INT64, since
// the routine called may take the other type in the same registers.
bool HoldsBoundVariable(const std::string& reg) {
    const auto& a = tiger_gen::Allocator();
    const std::string plain = !reg.empty() && reg[0] == 'F' ? reg.substr(1) : reg;
    return a.IsRegisterBoundToVariable(plain) || a.IsRegisterBoundToVariable("F" + plain);
}

// The parameter's own register, claimed, or the one given.
std::string TargetRegister(const CLibParameter_tiger& p, int useOther, const std::string& other, int compute,
                           int type) {
    if (!p.inRegister) return BlockRegister(compute, type);
    if (useOther) return other;
    auto& a = tiger_gen::Allocator();
    a.ClaimRegister(p.registerName);
    if (!HoldsBoundVariable(p.registerName)) a.ForgetRegisterValue(p.registerName);
    return p.registerName;
}

void PushLater(std::string& code, const std::string& reg, int type, std::vector<std::string>& temporaries,
               std::vector<int>& types) {
    const std::string t = NewIntTemporary_tiger(code);
    temporaries.push_back(t);
    types.push_back(type);
    code += std::string(type == 7 || type == 8 ? "L[" : "[") + BaseOf(t) + " + " + t + "] = " + reg + ";;\n";
    tiger_gen::Allocator().ReleaseRegister(reg);
}

// The routines the set calls are marked for the section too (the first of
// each name, subs before functions).
void MarkCallees(const CLibRoutineSet_tiger& set, int section, bool high) {
    for (const std::string& name : set.calleeNames) {
        CLibObject_tiger* found = nullptr;
        for (CLibrary_tiger* library : g_ImportedLibraries_tiger) {
            for (auto& proc : library->procedures)
                if (!found && proc->GetName() == name) found = proc.get();
            for (auto& fn : library->functions)
                if (!found && fn->GetName() == name) found = fn.get();
            if (found) break;
        }
        if (found) found->Set(high).calledInSection[section] = 1;
    }
}

// A register the call may have changed forgets what it held; one bound to
// a variable keeps its binding (the copy-back reloads it), also a register
// of a pair that is bound as a whole (a routine's INT64 or FLOAT parameter;
// the saves around the call keep its value).
void ForgetChanged(const std::string& operand) {
    auto& a = tiger_gen::Allocator();
    RegisterDescriptor d;
    ParseRegisterName(operand, &d);
    static const char* const kFiles[] = {"XR", "YR", "J", "K"};
    const int own = d.isCompute ? (d.isFirstFile ? 0 : 1) : (d.isFirstFile ? 2 : 3);
    for (int n = d.low; n <= d.high; ++n)
        for (const int file : d.isBothBlocks ? std::vector<int>{0, 1} : std::vector<int>{own}) {
            const std::string single = kFiles[file] + std::to_string(n);
            if (n < 0 || n > (d.isCompute ? 31 : 30) || a.IsRegisterBoundToVariable(single) ||
                a.At(file, n).locked)
                continue;
            a.ForgetRegisterValue(single);
        }
}

// After the call and its restores: no register still names what the call
// changed. The routine writes its result registers and may change every
// register it uses and each of its parameters' registers; the restores bring
// back what the saved registers held before the arguments were loaded; a
// BYREF argument and any global the routine can name may hold a new value.
void ForgetWhatTheCallChanged(const CLibRoutineSet_tiger& set, const std::vector<std::string>& arguments,
                              const std::vector<std::string>& saved) {
    auto& a = tiger_gen::Allocator();
    if (!set.resultRegister.empty()) ForgetChanged(set.resultRegister);
    for (const auto& p : set.parameters)
        if (p->inRegister) ForgetChanged(p->registerName);
    for (const std::string& reg : set.usedRegisters)
        ForgetChanged(reg);
    for (const std::string& reg : saved)
        ForgetChanged(reg);
    for (size_t k = 0; k < set.parameters.size() && k < arguments.size(); ++k)
        if (!set.parameters[k]->byValue && !arguments[k].empty()) {
            a.InvalidateArrayElements(arguments[k]);
            a.InvalidateVariable(arguments[k]);
        }
    a.InvalidateGlobalValues();
}

int CheckedSection() {
    const int section = g_CurrentSection_tiger;
    if (section < 0 || section > 4) RaiseCompileError(1);
    // Outside a library build every call stands in a section.
    if (section == 0 && !Building()) RaiseCompileError(1);
    return section;
}

// What both generators do up to the call line; the call line is appended.
std::string EmitCall(CLibObject_tiger& routine, int processorCode, const std::string& text,
                     std::vector<std::string>& arguments, int& savedCount, std::string& restore,
                     std::vector<std::string>& saved, const std::string* result,
                     const std::string* destination) {
    const int section = CheckedSection();
    const bool high = g_HighPriorityProcess != 0;
    CLibRoutineSet_tiger& set = routine.Set(high);
    MarkCallees(set, section, high);
    const int count = static_cast<int>(set.parameters.size());
    arguments.assign(static_cast<size_t>(count), std::string());
    set.calledInSection[section] = 1;
    SplitLibraryCallArguments(text, arguments, count, routine.GetName(), 0);
    tiger_gen::Allocator().MarkRegistersUsed(&set.usedRegisters);
    std::string code =
        EmitLibraryCallSaves_tiger(set.parameters, &savedCount, &restore, result, destination, &saved);
    code += EmitLibraryArguments_tiger(set.parameters, arguments, processorCode);
    code += "CALL " + routine.GetCallLabel(Building() ? 0 : section, high ? 1 : 0) + "(NP);;\n";
    return code;
}

} // namespace

std::string EmitLibraryCallSaves_tiger(const LibParameters_tiger& parameters, int* savedCount,
                                       std::string* restoreCode, const std::string* resultRegister,
                                       const std::string* destinationRegister,
                                       std::vector<std::string>* savedRegisters) {
    auto& a = tiger_gen::Allocator();
    *savedCount = 0;
    restoreCode->clear();
    std::string save;
    std::vector<std::string> saved, temporaries;
    const auto keep = [&](const std::string& reg) {
        ++*savedCount;
        saved.push_back(reg);
        const std::string t = NewIntTemporary_tiger(save);
        temporaries.push_back(t);
        save += WidthPrefix(reg) + "[" + BaseOf(t) + " + " + t + "] = " + reg + ";;\n";
    };
    const std::string destination = destinationRegister ? *destinationRegister : std::string();
    // A register of the destination (one word of its pair, too) takes the
    // result: a restore must not write over it.
    const auto inDestination = [&](const std::string& reg) {
        return !destination.empty() && IsSameRegister(reg, destination);
    };
    for (const auto& p : parameters)
        if (p->inRegister && a.IsRegisterInUse(p->registerName) && !inDestination(p->registerName))
            keep(p->registerName);
    if (resultRegister && !inDestination(*resultRegister)) {
        if (a.IsRegisterInUse(*resultRegister))
            keep(*resultRegister);
        else
            a.ForgetRegisterValue(*resultRegister);
    }
    if (a.IsCjmpReserved()) {
        ++*savedCount;
        const std::string t = NewIntTemporary_tiger(save);
        save += "[" + BaseOf(t) + " + " + t + "] = CJMP;;\n";
        *restoreCode += "CJMP = [" + BaseOf(t) + " + " + t + "];;\n";
    }
    for (size_t k = 0; k < saved.size(); ++k)
        *restoreCode += saved[k] + " = " + WidthPrefix(saved[k]) + "[" + BaseOf(temporaries[k]) + " + " +
                        temporaries[k] + "];;\n";
    if (savedRegisters) *savedRegisters = saved;
    return save;
}

std::string EmitLibraryArgument_tiger(const CLibParameter_tiger& p, const std::string& argument,
                                      int processorCode, std::vector<std::string>& stackTemporaries,
                                      std::vector<int>& stackTypes, int useOther, const std::string& other) {
    auto& a = tiger_gen::Allocator();
    std::string code;
    if (p.byValue) {
        if (p.dataType != 3 && p.dataType != 5 && p.dataType != 7 && p.dataType != 8) RaiseCompileError(1);
        const std::string reg = TargetRegister(p, useOther, other, 1, p.dataType);
        CompileExpressionIntoRegister_tiger(code, argument, reg, p.dataType, processorCode);
        if (!p.inRegister) PushLater(code, reg, p.dataType, stackTemporaries, stackTypes);
        return code;
    }
    if (IsNumericConstant(argument)) RaiseCompileError(65);
    if (p.isArray) {
        // A whole array that is not declared is named as such, before its type is asked for.
        const size_t bracket = argument.find('[');
        const bool indexed = bracket != std::string::npos && bracket > 0;
        if (!g_VariableMap_tiger.count(indexed ? argument.substr(0, bracket) : argument))
            RaiseCompileError(indexed && (!StartsWith(argument, "DATA[") || Contains(argument, "][")) ? 91
                                                                                                      : 5);
    }
    if (GetVariableDataType_tiger(argument) != p.dataType) RaiseCompileError(72);
    a.InvalidateArrayElements(argument);
    const std::string reg = TargetRegister(p, useOther, other, 0, 3);
    const std::string bound = TransferRegister(argument);
    if (!bound.empty()) {
        const Transfer t = TransferOf(p, argument);
        g_VariableMap_tiger[t.name] = t.symbol;
        code += t.symbol + ";\n" + (Building() ? ".V_ALLIGN(4,S);;\n" : ".V_ALLIGN(4,2);;\n");
        code += t.prefix + "[" + t.base + " + " + t.symbol + "] = " + bound + ";;\n";
        code += EmitArrayElementAddress_tiger(t.name, reg, processorCode, nullptr, nullptr, nullptr, nullptr);
        // Its address goes on the stack like any other memory argument.
        if (!p.inRegister) PushLater(code, reg, 3, stackTemporaries, stackTypes);
        a.InvalidateVariable(argument);
        return code;
    }
    if (p.isArray) {
        std::string name = argument;
        const size_t bracket = argument.find('[');
        if (bracket != std::string::npos && bracket > 0) {
            if (!StartsWith(argument, "DATA[") || Contains(argument, "][")) RaiseCompileError(91);
            name = argument.substr(0, bracket);
        }
        const auto it = g_VariableMap_tiger.find(name);
        if (it == g_VariableMap_tiger.end()) RaiseCompileError(5);
        if (it->second.size() > 3 && it->second[3] == 'N') RaiseCompileError(66);
        code +=
            EmitArrayElementAddress_tiger(argument, reg, processorCode, nullptr, nullptr, nullptr, nullptr);
    } else {
        int element = 1;
        code +=
            EmitArrayElementAddress_tiger(argument, reg, processorCode, &element, nullptr, nullptr, nullptr);
        if (!element) RaiseCompileError(8);
    }
    if (!p.inRegister) PushLater(code, reg, 3, stackTemporaries, stackTypes);
    a.InvalidateVariable(argument);
    return code;
}

std::string EmitLibraryArguments_tiger(const LibParameters_tiger& parameters,
                                       const std::vector<std::string>& arguments, int processorCode) {
    auto& a = tiger_gen::Allocator();
    std::string code;
    std::vector<std::string> temporaries;
    std::vector<int> types;
    std::vector<size_t> conflicts;
    std::vector<bool> conflict(parameters.size(), false);
    for (size_t k = 0; k < parameters.size(); ++k)
        if (parameters[k]->inRegister && HoldsBoundVariable(parameters[k]->registerName)) {
            conflict[k] = true;
            conflicts.push_back(k);
        }
    const auto argument = [&](size_t k) { return k < arguments.size() ? arguments[k] : std::string(); };
    for (size_t k = 0; k < parameters.size(); ++k)
        if (!conflict[k])
            code += EmitLibraryArgument_tiger(*parameters[k], argument(k), processorCode, temporaries, types,
                                              0, "");
    if (conflicts.size() == 1) {
        code += EmitLibraryArgument_tiger(*parameters[conflicts[0]], argument(conflicts[0]), processorCode,
                                          temporaries, types, 0, "");
    } else if (conflicts.size() > 1) {
        // Every value is computed while the bound variables are intact.
        std::vector<std::string> moves;
        for (size_t k : conflicts) {
            const CLibParameter_tiger& p = *parameters[k];
            int compute = 0, type = 3;
            if (p.byValue) {
                if (p.dataType != 3 && p.dataType != 5 && p.dataType != 7 && p.dataType != 8)
                    RaiseCompileError(1);
                compute = 1;
                type = p.dataType;
            }
            moves.push_back(BlockRegister(compute, type));
            code +=
                EmitLibraryArgument_tiger(p, argument(k), processorCode, temporaries, types, 1, moves.back());
        }
        for (size_t n = 0; n < conflicts.size(); ++n) {
            code += parameters[conflicts[n]]->registerName + " = " + moves[n] + ";;\n";
            a.ReleaseRegister(moves[n]);
        }
    }
    for (size_t k = 0; k < parameters.size(); ++k)
        if (!conflict[k] && parameters[k]->inRegister) a.ReleaseRegister(parameters[k]->registerName);
    if (conflicts.size() == 1) a.ReleaseRegister(parameters[conflicts[0]]->registerName);
    if (temporaries.empty()) return code;
    // The parameter registers are free again but hold their values up to
    // the call: a register the pushes need is taken outside them, in the
    // other compute file when its own has none, or else a pair the line
    // holds waits in memory meanwhile.
    const auto overlaps = [&](const std::string& r) {
        for (const auto& p : parameters)
            if (p->inRegister && IsSameRegister(r, p->registerName)) return true;
        return false;
    };
    std::string parkedSave, parkedLoad;
    // While a library is built, temporaries lie on stack 2: addressed from
    // the copy of its pointer taken before the pushes move it.
    std::string base = "J29";
    const auto outsideParameters = [&](int compute, int file, int type) {
        std::string reg;
        int reused = 0;
        a.AllocRegister(&reg, compute, file, type, nullptr, &reused);
        if (reg.empty() || !overlaps(reg)) return reg;
        a.ReleaseRegister(reg);
        std::vector<std::string> held;
        for (const auto& p : parameters)
            if (p->inRegister && !a.IsRegisterInUse(p->registerName)) {
                a.ClaimRegister(p->registerName);
                held.push_back(p->registerName);
            }
        reg.clear();
        for (const int f : {file, file ? 0 : 1})
            if (reg.empty() &&
                (compute ? a.CountFreePairs(compute, f) : a.CountFreeRegisters(compute, f)) > 0)
                a.AllocRegister(&reg, compute, f, type, nullptr, &reused);
        for (int n = a.XYLow(); compute && reg.empty() && n + 1 <= std::min(a.XYHigh(), 29); n += 2) {
            const std::string pair =
                std::string(file ? "XR" : "YR") + std::to_string(n + 1) + ":" + std::to_string(n);
            const auto& r0 = a.At(file ? 0 : 1, n);
            const auto& r1 = a.At(file ? 0 : 1, n + 1);
            if (overlaps(pair) || r0.locked || r1.locked || a.IsRegisterBoundToVariable(pair)) continue;
            const std::string t = NewIntTemporary_tiger(parkedSave);
            const std::string from = Building() ? base : BaseOf(t);
            parkedSave += "L[" + from + " + " + t + "] = " + pair + ";;\n";
            parkedLoad += pair + " = L[" + from + " + " + t + "];;\n";
            reg = pair;
        }
        for (const std::string& r : held)
            a.ReleaseRegister(r);
        return reg;
    };
    if (Building()) {
        base = outsideParameters(0, PickRegisterFile_tiger(0), 3);
        if (base.empty()) RaiseCompileError(1);
        code += base + " = " + g_Stack2Pointer_tiger + ";;\n";
    }
    const std::string pair = outsideParameters(1, PickRegisterFile_tiger(0), 8);
    if (pair.empty()) RaiseCompileError(1);
    code += parkedSave;
    std::string low, high;
    SplitRegisterPair(pair, &low, &high);
    for (size_t k = 0; k < temporaries.size(); ++k) {
        const std::string& t = temporaries[k];
        if (types[k] == 3 || types[k] == 5) {
            code += low + " = [ " + base + " + " + t + "];;\n";
            code += "[ J30 += 4] = " + low + ";;\n";
        } else if (types[k] == 7 || types[k] == 8) {
            code += pair + " = L[ " + base + " +" + t + "];;\n";
            code += "L[ J30 += 4] = " + pair + ";;\n";
        } else {
            RaiseCompileError(1);
        }
    }
    if (parkedLoad.empty()) {
        a.ReleaseRegister(pair);
    } else {
        code += parkedLoad;
        a.ForgetRegisterValue(pair);
    }
    if (Building()) a.ReleaseRegister(base);
    return code;
}

std::string EmitByRefCopyBack_tiger(const LibParameters_tiger& parameters,
                                    const std::vector<std::string>& arguments) {
    std::string code;
    for (size_t k = 0; k < parameters.size() && k < arguments.size(); ++k) {
        const CLibParameter_tiger& p = *parameters[k];
        if (p.byValue) continue;
        const std::string bound = TransferRegister(arguments[k]);
        if (bound.empty()) continue;
        const Transfer t = TransferOf(p, arguments[k]);
        code += bound + " = " + t.prefix + "[" + t.base + " + " + t.symbol + "];;\n";
    }
    return code;
}

std::string CLibProcedure_tiger::EvaluateArguments(std::string, ArgumentList_tiger&) {
    return {};
}

std::string CLibProcedure_tiger::Generate(std::string line, ArgumentList_tiger&) {
    if (g_SkipCodeGeneration_tiger) return {};
    std::vector<std::string> arguments, savedRegisters;
    int saved = 0;
    std::string restore;
    std::string code =
        EmitCall(*this, m_ProcessorCode, line, arguments, saved, restore, savedRegisters, nullptr, nullptr);
    m_ArgumentCount = static_cast<int>(arguments.size());
    if (saved > 0) code += restore;
    const CLibRoutineSet_tiger& set = Set(g_HighPriorityProcess != 0);
    code += EmitByRefCopyBack_tiger(set.parameters, arguments);
    ForgetWhatTheCallChanged(set, arguments, savedRegisters);
    return code;
}

void CLibProcedure_tiger::ReleaseArguments(ArgumentList_tiger& arguments) {
    Ctocken_tiger::ReleaseArguments(arguments);
}

void CLibFunction_tiger::ParseArguments(std::string, ArgumentList_tiger&) {}

std::string CLibFunction_tiger::LoadArguments(std::string, ArgumentList_tiger*, int, int) {
    return {};
}

std::string CLibFunction_tiger::Generate(std::string callText, std::string destination, int, int,
                                         ArgumentList_tiger&) {
    std::vector<std::string> arguments, savedRegisters;
    int saved = 0;
    std::string restore;
    const CLibRoutineSet_tiger& set = Set(g_HighPriorityProcess != 0);
    const std::string result = set.resultRegister;
    std::string code = EmitCall(*this, m_ProcessorCode, callText, arguments, saved, restore, savedRegisters,
                                &result, &destination);
    m_ArgumentCount = static_cast<int>(arguments.size());
    if (destination != result) code += destination + " = " + result + ";;\n";
    if (saved > 0) code += restore;
    code += EmitByRefCopyBack_tiger(set.parameters, arguments);
    ForgetWhatTheCallChanged(set, arguments, savedRegisters);
    if (destination != result) tiger_gen::Allocator().ForgetRegisterValue(destination);
    return code;
}

void CLibFunction_tiger::ReleaseArguments(ArgumentList_tiger&) {}

int CLibFunction_tiger::AreArgumentsConstant(ArgumentList_tiger&) {
    return 0;
}
