// Debug Mode guards of the statements that move blocks of words into an
// array: the start and the end of the transfer against the destination's
// bounds, reported in PROZESS_FEHLER.
#include "tiger/stmt/bus.h"

#include "tiger/expr/data_types.h"
#include "tiger/front/front_state.h"
#include "tiger/program.h"
#include "tiger/regs/regs_state.h"

#include "build_settings.h"
#include "compile_error.h"
#include "number_literals.h"
#include "text_utils.h"

#include <cstdio>

namespace {

// Emits assembler text that, in Debug Mode, compares the first and last address of a block
// transfer with the limits of its destination array. Resolve works out what the destination is,
// Start claims three registers and compares the start, and the two emitters add the comparison of
// the end. A violation is reported by a conditional store of a code register. A memory copy is
// then trimmed and goes on, while a fast bus transfer jumps to the caller's label. The address
// register must be loaded before the emitted text runs.
struct Destination {
    std::string arrayText;
    std::string lengthText; // words; empty for a DATA element
    bool isData = false;
    bool twoWord = false;
    bool indexed = false;
};

// Error 10 for a name without an entry. The result refers into the map itself, so it must not
// outlive the entry.
const std::string& Encoded(const std::string& name) {
    const auto found = g_VariableMap_tiger.find(name);
    if (found == g_VariableMap_tiger.end()) RaiseCompileError(10);
    return found->second;
}

// The second character of the encoded name decides: F, D or H mean two words per element. A
// shorter name counts as one-word.
bool TwoWordLetter(const std::string& encoded) {
    return encoded.size() > 1 && (encoded[1] == 'F' || encoded[1] == 'D' || encoded[1] == 'H');
}

Destination Resolve(const std::string& element) {
    Destination d;
    const size_t open = element.find('[');
    const std::string name = open != std::string::npos && open > 0 ? element.substr(0, open) : element;
    const std::string& encoded = Encoded(name);
    const size_t close = element.find(']');
    // A DATA array is known by its number, so the text up to the first ']' is a name of its own:
    // of X[2][5], X[2] is looked up a second time to learn the element width.
    if (encoded == "@JGD@2@DATA" && close != std::string::npos && close > 0) {
        d.isData = true;
        d.arrayText = element.substr(0, close + 1);
        d.twoWord = TwoWordLetter(Encoded(d.arrayText));
    } else {
        d.arrayText = name;
        d.twoWord = encoded != "@JGD@2@DATA" && TwoWordLetter(encoded);
    }
    if (encoded != "@JGD@2@DATA") {
        std::string length = "1";
        // An N in fourth place marks a name without dimensions, which counts as length 1. Other
        // names need an entry in the dimension table, or error 10 follows.
        if (encoded.size() < 4 || encoded[3] != 'N') {
            const auto found = g_ArrayDimensions_tiger.find(encoded);
            if (found == g_ArrayDimensions_tiger.end()) RaiseCompileError(10);
            length = found->second;
        }
        // Lengths are kept in words, so a two-word array counts double: 8 elements give 16 words,
        // written as 010.
        if (d.twoWord) {
            char text[16];
            std::snprintf(text, sizeof text, "0%x", 2u * static_cast<unsigned>(ParseNumberLiteral(length)));
            d.lengthText = text;
        } else {
            d.lengthText = FormatConstant_tiger(length, 3);
        }
    }
    d.indexed = open != std::string::npos && open > 0;
    return d;
}

// Registers shared by both comparisons of one destination. Whoever calls Start must release code,
// end and bound.
struct Guard {
    RegisterDescriptor address;
    std::string file; // "J" or "K"
    std::string code, end, bound;
};

// Resolves, allocates and compares the start; the caller goes on from there.
Guard Start(const Destination& d, const std::string& addressRegister, int processorCode, std::string& text) {
    Guard g;
    ParseRegisterName(addressRegister, &g.address);
    // The comparison uses address arithmetic, so a compute register is refused with error 1.
    if (g.address.isCompute) RaiseCompileError(1);
    g.file = g.address.isFirstFile ? "J" : "K";
    g.code = AllocComputeRegister_tiger(3);
    // Both helpers come from the address register's own file, because they are compared with it
    // and the flag tested later, JLT or KLT, belongs to that file.
    g.end = AllocRegisterIn_tiger(0, g.address.isFirstFile, 3);
    g.bound = AllocRegisterIn_tiger(0, g.address.isFirstFile, 3);
    // The address of the whole array: no element, so the element flag stays unread.
    int element = 0, known = 0, alignment = 0;
    text += g_BusServices_tiger.elementAddress(d.arrayText, g.bound, processorCode, &element, &known,
                                               &alignment, nullptr);
    // The code register is loaded along with the comparison, so a report needs just one
    // conditional store. The start reports 0B for DATA and 0D for other arrays.
    text +=
        "COMP( " + addressRegister + " , " + g.bound + ");" + g.code + (d.isData ? " = 0B;;\n" : " = 0D;;\n");
    return g;
}

bool SameFile(const RegisterDescriptor& a, const std::string& other) {
    RegisterDescriptor b;
    ParseRegisterName(other, &b);
    return a.isCompute == b.isCompute && a.isFirstFile == b.isFirstFile;
}

// Ends in an open assignment; the caller appends the register that holds the code.
const char* const kReport = "; do, [j31 + @IGN@2@PROZESS_FEHLER]  = ";

} // namespace

// Corrects the transfer instead of skipping it: a start that is too low is moved up and a count
// that is too high is cut, both in the caller's own registers. Returns no text outside Debug Mode.
std::string EmitMemcpyRangeChecks_tiger(const std::string& element, const std::string& addressRegister,
                                        const std::string& countRegister, int mustBeZero, int,
                                        int processorCode) {
    if (!g_DebugMode_tiger) return "";
    if (mustBeZero != 0) RaiseCompileError(8);
    const Destination d = Resolve(element);
    std::string text;
    const Guard g = Start(d, addressRegister, processorCode, text);
    const std::string w = d.twoWord ? "2" : "1";
    text += "IF " + g.file + "LT" + kReport + g.code + ";;\n";
    text += "IF " + g.file + "LT; do, " + addressRegister + " = " + g.bound + " + " + w + " ;;\n";
    // Address and count are added directly below, so they have to be in the same file; otherwise
    // error 8.
    if (!SameFile(g.address, countRegister)) RaiseCompileError(8);
    text += g.end + " = " + addressRegister + " + " + countRegister + ";;\n";
    // Steps back from one past the transfer to its last element: address 0x100 and count 8 give
    // 0x107 for one-word elements and 0x106 for two-word ones.
    text += g.end + " = " + g.end + " - " + w + " ;;\n";
    if (d.isData) {
        const std::string length = AllocRegisterIn_tiger(0, g.address.isFirstFile, 3);
        // The length of a DATA array is read at run time from beside its data. For two-word
        // elements it is doubled to get words.
        text += length + " = [" + g.bound + (d.twoWord ? " + 0];;\n" : " + -1];;\n");
        if (d.twoWord) text += length + " = " + length + " + " + length + ";;\n";
        text += g.bound + " = " + g.bound + " + " + length + ";;\n";
        text += g.bound + " = " + g.bound + " - " + w + " ;;\n";
        text += "COMP( " + g.bound + " , " + g.end + ");" + g.code + " = 0A;;\n";
        ReleaseRegisters_tiger({&length});
    } else {
        text += g.bound + " = " + g.bound + " + " + d.lengthText + ";;\n";
        text += "COMP( " + g.bound + " , " + g.end + ");" + g.code + " = 0C;;\n";
    }
    text += "IF " + g.file + "LT" + kReport + g.code + ";;\n";
    const std::string label = NewInternalJumpLabel();
    // The jump skips the correction when the end fits. Otherwise the negative difference shortens
    // the count: with bound 0x109 and end 0x10C, -3 turns a count of 13 into 10.
    text += "IF N" + g.file + "LT, JUMP " + label + "(NP);;\n";
    text += g.bound + " = " + g.bound + " - " + g.end + ";;\n";
    text += countRegister + " = " + countRegister + " + " + g.bound + ";;\n";
    text += label + ": \n";
    ReleaseRegisters_tiger({&g.bound, &g.end, &g.code});
    return text;
}

// Checks each destination in turn against the same count. The first violation reports and leaves
// for label, so the transfer code behind these checks is not reached.
std::string EmitFastBusRangeChecks_tiger(const std::vector<std::string>& elements,
                                         const std::vector<std::string>& addressRegisters,
                                         const std::string& countRegister, const std::string& label,
                                         int processorCode, int mode) {
    if (!g_DebugMode_tiger) return "";
    if (mode < 1 || mode > 5 || elements.size() != addressRegisters.size()) RaiseCompileError(1);
    std::string text;
    for (size_t i = 0; i < elements.size(); ++i) {
        const Destination d = Resolve(elements[i]);
        const std::string& address = addressRegisters[i];
        const Guard g = Start(d, address, processorCode, text);
        // With an index, an address equal to the array's start is reported too; without one, the
        // transfer may begin there.
        const std::string c1 = d.indexed ? "LE" : "LT";
        text += "IF " + g.file + c1 + kReport + g.code + ";;\n";
        text += "IF " + g.file + c1 + ", JUMP " + label + " (NP) ;;\n";
        const std::string& e = g.end;
        if (SameFile(g.address, countRegister)) {
            // The mode sets how many destination words one count stands for. From address 0x100
            // with count 8 the last word is 0x107 in modes 1 and 3, 0x10F in mode 2, 0x103 in mode
            // 4 and 0x101 in mode 5.
            if (mode <= 3) {
                text += e + " = " + address + " + " + countRegister + ";;\n";
            } else {
                text += e + " = LSHIFTR " + countRegister + ";;\n";
                if (mode == 5) text += e + " = LSHIFTR " + e + ";;\n";
                text += e + " = " + address + " + " + e + ";;\n";
            }
        } else {
            // A count from another file is first moved into the end register, which shares the
            // address's file. The loop shifts once in mode 4, twice in mode 5 and not at all below
            // that.
            text += e + " = " + countRegister + ";;\n";
            for (int shift = 0; shift < mode - 3; ++shift)
                text += e + " = LSHIFTR " + e + ";;\n";
            text += e + " = " + e + " + " + address + ";;\n";
        }
        if (mode == 2) text += e + " = " + e + " + " + countRegister + ";;\n";
        text += e + " = " + e + " - 1;;\n";
        if (d.isData) {
            const std::string length = AllocRegisterIn_tiger(0, g.address.isFirstFile, 3);
            text += length + " = [" + g.bound + " + -1];;\n";
            text += g.bound + " = " + g.bound + " + " + length + ";;\n";
            text += g.bound + " = " + g.bound + " - 1;;\n";
            text += "COMP( " + g.bound + " , " + e + ");" + g.code + " = 0A;;\n";
            ReleaseRegisters_tiger({&length});
        } else {
            text += g.bound + " = " + g.bound + " + " + d.lengthText + ";;\n";
            text += "COMP( " + g.bound + " , " + e + ");" + g.code + " = 0C;;\n";
        }
        text += "IF " + g.file + "LT" + kReport + g.code + ";;\n";
        text += "IF " + g.file + "LT, JUMP " + label + "(NP);;\n";
        // Released inside the loop, so a long list of destinations needs no more registers than a
        // single one.
        ReleaseRegisters_tiger({&g.bound, &g.end, &g.code});
    }
    return text;
}
