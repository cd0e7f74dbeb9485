// Whole programs built as Zentrel builds them, their EVENT code run on the
// stack-ring machine, and every cell they may write compared with what the
// source means: SUBs and FUNCTIONs expanded at their calls (a parameter
// stands for its argument, by value or by address), their locals and local
// arrays in both memories, elements with constant and computed indices,
// DATA elements, and stores and loads through addresses.
#include "mibo/target.h"

#include "mibo/asm/asm_state.h"
#include "mibo/expr/symbols.h"
#include "mibo/program.h"

#include "mibo/tests/support/reference_values.h"
#include "mibo/tests/support/ring_machine.h"

#include "build_settings.h"
#include "compile_error.h"
#include "compiler_state.h"
#include "diagnostics.h"
#include "port.h"
#include "test_rounds.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// The program as a tree, printed as source and evaluated as the source means.

struct Expr;
using ExprP = std::shared_ptr<Expr>;

enum class Kind {
    Const,     // value
    Scalar,    // name
    Elem,      // name[index]: kids[0] the computed index (op '0': 0 to 7, else 1 to 8), or constIndex
    Param,     // a parameter of the routine the expression stands in
    ParamElem, // an element of an array parameter
    Array,     // a whole array, as an argument
    Binary,    // kids[0] op kids[1]
    Group,     // (kids[0])
    Power,     // (kids[0])^exponent
    Builtin,   // name(kids...)
    Peek,      // PEEK(GLOBAL_ADR_POINTER(kids[0]))
    PeekPtr,   // PEEK(PTR + offset)
    Call,      // FUNCTION name(kids...)
    Neg,       // (-kids[0])
    Addr,      // GLOBAL_ADR_POINTER(kids[0]), as an argument; op '+': plus value
    PtrVar,    // PTR, as an argument
    PeekArg,   // PEEK(parameter `param`), the parameter an address
    Compare,   // (kids[0] name kids[1]), a condition
    Logic,     // (kids[0] AND/OR kids[1]), op 'A' or 'O'
};

struct Expr {
    Kind kind = Kind::Const;
    int32_t value = 0;
    std::string name;
    int param = -1;
    int constIndex = 0;
    char op = 0;
    std::vector<ExprP> kids;
};

ExprP Node(Kind kind) {
    auto e = std::make_shared<Expr>();
    e->kind = kind;
    return e;
}

// Block: its body, then LABEL `loopVar`, which a Goto inside it names.
enum class Do {
    Assign,
    Inc,
    Dec,
    Poke,
    SetPtr,
    PokePtr,
    PokeArg,
    Out,
    If,
    For,
    DoUntil,
    Select,
    CallSub,
    Block,
    Goto,
    Wait // SLEEP (offset 0) or NOPS of `value`
};

struct Stmt {
    Do what = Do::Assign;
    ExprP target;            // Assign, Inc, Dec, Poke, SetPtr
    ExprP value;             // Assign, Poke, PokePtr
    int offset = 0;          // PokePtr
    ExprP left;              // If: the condition
    std::vector<Stmt> body;  // If (then), For
    std::vector<Stmt> other; // If (else)
    std::string loopVar;     // For; Block and Goto: the label
    int count = 1;           // For and DoUntil: the rounds; Select: 1 when the selector is masked to 0..3
    std::string callee;      // CallSub
    std::vector<ExprP> args; // CallSub
    bool parenthesised = false;
    bool offsetted = false; // Poke: the address + offset
    bool literal = false;   // Poke: the address of a word of PAR as a number
    // Select: the case values and bodies; `other` is the CASEELSE body when hasElse.
    std::vector<std::pair<std::vector<int>, std::vector<Stmt>>> cases;
    bool hasElse = false;
};

struct ParamInfo {
    std::string name;
    bool byref = false, array = false;
    // Its arguments lie in internal memory (addresses may be taken).
    bool internal = false;
};

struct ArrayInfo {
    std::string name;
    bool internal = true;
    const char* type = "LONG";
};

struct Routine {
    bool function = false;
    std::string name;
    std::vector<ParamInfo> params;
    std::vector<std::string> scalars;
    // The type of each scalar not LONG, and the one in external memory.
    std::map<std::string, std::string> scalarTypes;
    std::string externalScalar;
    std::vector<ArrayInfo> arrays;
    std::vector<Stmt> body;
    // Its first parameter is an address, its second a value.
    bool pointerSub = false;
    // A FUNCTION of one assignment to its value, which neither reads it nor
    // calls: it may stand in an argument, even of itself (expanded inside
    // another expansion, it leaves nothing of that one clobbered).
    bool simple = false;
};

constexpr int kSize = 8;

std::string Text(const ExprP& e, const Routine* in);

// The word of PAR_n or PAR[n] (a constant n), 0 for any other place.
int ParAddress(const Expr& e) {
    if (e.kind == Kind::Scalar && e.name.rfind("PAR_", 0) == 0) return 0x16 + std::stoi(e.name.substr(4));
    if (e.kind == Kind::Elem && e.name == "PAR" && e.constIndex) return 0x16 + e.constIndex;
    return 0;
}

std::string IndexText(const Expr& e, const Routine* in) {
    if (e.constIndex) return std::to_string(e.constIndex);
    if (e.op == '0') return "(" + Text(e.kids[0], in) + ")&7";
    return "(" + Text(e.kids[0], in) + ")&7+1";
}

std::string Text(const ExprP& e, const Routine* in) {
    switch (e->kind) {
    case Kind::Const:
        // As the source spells it (hexadecimal, binary) or in decimal.
        return e->name.empty() ? std::to_string(e->value) : e->name;
    case Kind::Scalar:
    case Kind::Array:
        return e->name;
    case Kind::Elem:
        return e->name + "[" + IndexText(*e, in) + "]";
    case Kind::Param:
        return in->params[static_cast<size_t>(e->param)].name;
    case Kind::ParamElem:
        return in->params[static_cast<size_t>(e->param)].name + "[" + IndexText(*e, in) + "]";
    case Kind::Binary: {
        // A parameter's name is found between blanks, operators other than
        // & | % and brackets: in a routine these stand between blanks.
        const bool blanks = in && std::string_view("&|%").find(e->op) != std::string_view::npos;
        const std::string op = blanks ? std::string(" ") + e->op + " " : std::string(1, e->op);
        // The generator's chains need no parentheses; what the shrinker
        // puts in place of an operand may.
        const ExprP& l = e->kids[0];
        const ExprP& r = e->kids[1];
        const bool product = e->op == '*' || e->op == '/';
        const bool groupLeft = product && l->kind == Kind::Binary && l->op != '*' && l->op != '/';
        const std::string left = groupLeft ? "(" + Text(l, in) + ")" : Text(l, in);
        const std::string right = r->kind == Kind::Binary ? "(" + Text(r, in) + ")" : Text(r, in);
        return left + op + right;
    }
    case Kind::Group:
        return "(" + Text(e->kids[0], in) + ")";
    case Kind::Power:
        if (e->kids.size() > 1) return "(" + Text(e->kids[0], in) + ")^((" + Text(e->kids[1], in) + ")&7)";
        return "(" + Text(e->kids[0], in) + ")^" + std::to_string(e->value);
    case Kind::Builtin:
    case Kind::Call: {
        std::string text = e->name + "(";
        for (size_t k = 0; k < e->kids.size(); ++k)
            text += (k ? "," : "") + Text(e->kids[k], in);
        return text + ")";
    }
    case Kind::Peek:
        // A word of PAR at its address.
        if (e->op == 'c') return "PEEK(" + std::to_string(ParAddress(*e->kids[0])) + ")";
        return "PEEK(GLOBAL_ADR_POINTER(" + Text(e->kids[0], in) + "))";
    case Kind::PeekPtr:
        return e->value ? "PEEK(PTR+" + std::to_string(e->value) + ")" : "PEEK(PTR)";
    case Kind::Neg:
        return "(-" + Text(e->kids[0], in) + ")";
    case Kind::Addr:
        // An offset makes the address a value of several operands.
        return "GLOBAL_ADR_POINTER(" + Text(e->kids[0], in) + ")" +
               (e->op == '+' ? " + " + std::to_string(e->value) : "");
    case Kind::PtrVar:
        return "PTR";
    case Kind::PeekArg:
        return "PEEK(" + in->params[static_cast<size_t>(e->param)].name + ")";
    case Kind::Compare:
        return "(" + Text(e->kids[0], in) + e->name + Text(e->kids[1], in) + ")";
    case Kind::Logic:
        return "(" + Text(e->kids[0], in) + (e->op == 'A' ? " AND " : " OR ") + Text(e->kids[1], in) + ")";
    }
    return {};
}

void Print(const std::vector<Stmt>& body, const Routine* in, std::vector<std::string>& out, int indent) {
    const std::string pad(static_cast<size_t>(indent), ' ');
    for (const Stmt& s : body) {
        switch (s.what) {
        case Do::Assign:
            out.push_back(pad + Text(s.target, in) + " = " + Text(s.value, in));
            break;
        case Do::Inc:
        case Do::Dec:
            out.push_back(pad + (s.what == Do::Inc ? "INC " : "DEC ") + Text(s.target, in));
            break;
        case Do::Poke: {
            // With an offset the address may begin with a group of its own.
            std::string address = "GLOBAL_ADR_POINTER(" + Text(s.target, in) + ")";
            if (s.literal) address = std::to_string(ParAddress(*s.target));
            if (s.parenthesised) address = "(" + address + ")";
            if (s.offsetted) address += " + " + std::to_string(s.offset);
            // An address that fills the ring, of the same value.
            if (s.left) address += " + ((" + Text(s.left, in) + ") & 0)";
            out.push_back(pad + "POKE " + address + ", " + Text(s.value, in));
            break;
        }
        case Do::SetPtr:
            out.push_back(pad + "PTR = GLOBAL_ADR_POINTER(" + Text(s.target, in) + ")");
            break;
        case Do::PokePtr:
            out.push_back(pad + "POKE PTR" + (s.offset ? " + " + std::to_string(s.offset) : "") + ", " +
                          Text(s.value, in));
            break;
        case Do::PokeArg:
            out.push_back(pad + "POKE " + in->params[0].name + ", " + Text(s.value, in));
            break;
        case Do::Out:
            // A computed port begins with its group: "OUT (A + B) & 3, V".
            out.push_back(pad + "OUT " +
                          (s.target ? "(" + Text(s.target, in) + ") & 3" : std::to_string(s.offset)) + ", " +
                          Text(s.value, in));
            break;
        case Do::If:
            out.push_back(pad + "IF " + Text(s.left, in) + " THEN");
            Print(s.body, in, out, indent + 2);
            if (!s.other.empty()) {
                out.push_back(pad + "ELSE");
                Print(s.other, in, out, indent + 2);
            }
            out.push_back(pad + "ENDIF");
            break;
        case Do::For:
            out.push_back(pad + "FOR " + s.loopVar + " = 1 TO " +
                          (s.value ? "(" + Text(s.value, in) + ")&3" : std::to_string(s.count)) +
                          (s.left ? " STEP (" + Text(s.left, in) + ")&1+1" : ""));
            Print(s.body, in, out, indent + 2);
            out.push_back(pad + "NEXT " + s.loopVar);
            break;
        case Do::DoUntil:
            out.push_back(pad + s.loopVar + " = 0");
            out.push_back(pad + "DO");
            Print(s.body, in, out, indent + 2);
            out.push_back(pad + "  " + s.loopVar + " = " + s.loopVar + " + 1");
            out.push_back(
                pad + "UNTIL " +
                (s.left ? Text(s.left, in) : "(" + s.loopVar + " >= " + std::to_string(s.count) + ")"));
            break;
        case Do::Select:
            // A "(" right after the keyword would open an argument list.
            if (s.count) {
                out.push_back(pad + "SELECTCASE 3&(" + Text(s.value, in) + ")");
            } else {
                const std::string selector = Text(s.value, in);
                out.push_back(pad + "SELECTCASE " + (selector[0] == '(' ? "0+" : "") + selector);
            }
            for (const auto& [values, body] : s.cases) {
                std::string line = pad + "CASE ";
                for (size_t k = 0; k < values.size(); ++k)
                    line += (k ? ", " : "") + std::to_string(values[k]);
                out.push_back(line);
                Print(body, in, out, indent + 2);
            }
            if (s.hasElse) {
                out.push_back(pad + "CASEELSE");
                Print(s.other, in, out, indent + 2);
            }
            out.push_back(pad + "ENDSELECT");
            break;
        case Do::Block:
            Print(s.body, in, out, indent);
            out.push_back(pad + "LABEL " + s.loopVar);
            break;
        case Do::Goto:
            out.push_back(pad + "GOTO " + s.loopVar);
            break;
        case Do::Wait:
            out.push_back(pad + (s.offset ? "NOPS " : "SLEEP ") + Text(s.value, in));
            break;
        case Do::CallSub: {
            // A "(" after the name opens the argument list.
            const bool parenthesised =
                s.parenthesised || (!s.args.empty() && Text(s.args[0], in).rfind('(', 0) == 0);
            std::string line = pad + s.callee + (parenthesised ? "(" : " ");
            for (size_t k = 0; k < s.args.size(); ++k)
                line += (k ? ", " : "") + Text(s.args[k], in);
            out.push_back(line + (parenthesised ? ")" : ""));
            break;
        }
        }
    }
}

// A cell of the model: an array's element (index 1 to 8) or a scalar (index 0).
struct Place {
    std::string name;
    int index = 0;
};

struct Program {
    int process = 1;                                // 1 to 4: the digit in its symbols and labels
    std::vector<std::string> scalars;               // global scalars, loop variables included
    std::map<std::string, std::string> scalarTypes; // those not LONG
    std::vector<std::string> externalScalars;
    // The system's, declared by no line: PAR_1 to PAR_128 of every process,
    // also the elements of the array PAR (PAR_1 to PAR_8 are cells of PAR
    // here). GLOBALDELAY, also named PROCESSDELAY and PROZESSn_DELAY, is the
    // process's delay.
    std::vector<std::string> systemScalars = {"PAR_80", "GLOBALDELAY"};
    std::vector<ArrayInfo> arrays; // global arrays and DATA arrays
    std::vector<Routine> routines;
    std::vector<Stmt> main;

    const Routine* Find(const std::string& name) const {
        for (const Routine& r : routines)
            if (r.name == name) return &r;
        return nullptr;
    }

    std::string Source() const {
        std::vector<std::string> lines;
        for (const std::string& s : scalars) {
            const auto type = scalarTypes.find(s);
            lines.push_back("DIM " + s + " AS " + (type == scalarTypes.end() ? "LONG" : type->second));
        }
        for (const std::string& s : externalScalars)
            lines.push_back("DIM " + s + " AS LONG AT DRAM_EXTERN");
        lines.push_back("DIM PTR AS LONG");
        for (const ArrayInfo& a : arrays) {
            const bool data = a.name.rfind("DATA_", 0) == 0;
            lines.push_back(std::string(data ? "GLOBAL " : "DIM ") + a.name + "[" + std::to_string(kSize) +
                            "] AS " + a.type + (a.internal ? " AT DM_LOCAL" : ""));
        }
        for (const Routine& r : routines) {
            std::string head = std::string(r.function ? "FUNCTION " : "SUB ") + r.name + "(";
            for (size_t k = 0; k < r.params.size(); ++k) {
                const ParamInfo& p = r.params[k];
                head +=
                    (k ? ", " : "") + std::string(p.byref ? "BYREF " : "") + p.name + (p.array ? "[]" : "");
            }
            lines.push_back(head + ")" + (r.function ? " AS LONG" : ""));
            for (const std::string& s : r.scalars) {
                const auto type = r.scalarTypes.find(s);
                lines.push_back("  DIM " + s + " AS " +
                                (type == r.scalarTypes.end() ? "LONG" : type->second) +
                                (s == r.externalScalar ? " AT DRAM_EXTERN" : ""));
            }
            for (const ArrayInfo& a : r.arrays)
                lines.push_back("  DIM " + a.name + "[" + std::to_string(kSize) + "] AS " + a.type +
                                (a.internal ? " AT DM_LOCAL" : ""));
            Print(r.body, &r, lines, 2);
            lines.push_back(r.function ? "ENDFUNCTION" : "ENDSUB");
        }
        lines.push_back("EVENT:");
        Print(main, nullptr, lines, 2);
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        return text;
    }
};

// Where a routine's parameters get their meaning: the caller's arguments,
// evaluated in the caller's frame each time the body uses them.
struct Frame {
    const Routine* routine = nullptr;
    const std::vector<ExprP>* args = nullptr;
    const Frame* caller = nullptr;
    int32_t result = 0; // a FUNCTION's own value
};

class Model {
public:
    explicit Model(const Program& program) : m_Program(program) {}

    std::map<std::string, std::vector<int32_t>> cells;
    // The last word sent to each port.
    std::map<int, int32_t> outputs;
    Place pointer;
    // The timer register and the delay registers a delay assignment sets.
    int32_t timer = 0;
    std::optional<int32_t> delay;
    long steps = 0;

    // A program cut down by the shrinker may use a cell it no longer sets up.
    bool invalid = false;

    int32_t& At(const Place& p) {
        static int32_t nowhere = 0;
        auto it = cells.find(p.name);
        if (it == cells.end() || p.index < 0 || static_cast<size_t>(p.index) >= it->second.size()) {
            invalid = true;
            return nowhere;
        }
        return it->second[static_cast<size_t>(p.index)];
    }

    void Run() {
        Frame top;
        Run(m_Program.main, top);
    }

private:
    int Index(const Expr& e, Frame& f) {
        if (e.constIndex) return e.constIndex;
        if (e.op == '0') return Eval(e.kids[0], f) & 7;
        return (Eval(e.kids[0], f) & 7) + 1;
    }

    std::string ArrayOf(const ExprP& e, const Frame& f) {
        if (e->kind == Kind::Array) return e->name;
        // An array parameter handed on.
        return ArrayOf((*f.args)[static_cast<size_t>(e->param)], *f.caller);
    }

    // The cell an address argument names, in the frame it was written in.
    Place AddressOf(const ExprP& e, Frame& f) {
        switch (e->kind) {
        case Kind::Addr: {
            Place p = Resolve(e->kids[0], f);
            if (e->op == '+') p.index += e->value;
            return p;
        }
        case Kind::PtrVar:
            return pointer;
        case Kind::Param:
            return AddressOf((*f.args)[static_cast<size_t>(e->param)], const_cast<Frame&>(*f.caller));
        default:
            invalid = true;
            return {};
        }
    }

    Place Resolve(const ExprP& e, Frame& f) {
        switch (e->kind) {
        case Kind::Scalar:
            // Three names of the process's delay; PAR_1 to PAR_8 are PAR[1] to PAR[8].
            if (e->name == "PROCESSDELAY" ||
                e->name == "PROZESS" + std::to_string(m_Program.process) + "_DELAY")
                return {"GLOBALDELAY", 0};
            if (const int word = ParAddress(*e); word && word - 0x16 <= kSize) return {"PAR", word - 0x16};
            return {e->name, 0};
        case Kind::Elem:
            return {e->name, Index(*e, f)};
        case Kind::Param:
            return Resolve((*f.args)[static_cast<size_t>(e->param)], const_cast<Frame&>(*f.caller));
        case Kind::ParamElem: {
            const int index = Index(*e, f);
            return {ArrayOf((*f.args)[static_cast<size_t>(e->param)], *f.caller), index};
        }
        default:
            invalid = true;
            return {};
        }
    }

    int32_t Eval(const ExprP& e, Frame& f) {
        switch (e->kind) {
        case Kind::Const:
            return e->value;
        case Kind::Scalar:
            if (f.routine && f.routine->function && e->name == f.routine->name) return f.result;
            return At(Resolve(e, f));
        case Kind::Elem:
        case Kind::ParamElem:
            return At(Resolve(e, f));
        case Kind::Param: {
            const ExprP& arg = (*f.args)[static_cast<size_t>(e->param)];
            return Eval(arg, const_cast<Frame&>(*f.caller));
        }
        case Kind::Array:
            invalid = true;
            return 0;
        case Kind::Binary: {
            const int32_t a = Eval(e->kids[0], f);
            const int32_t b = Eval(e->kids[1], f);
            return ApplyOperator_mibo(e->op, a, b);
        }
        case Kind::Group:
            return Eval(e->kids[0], f);
        case Kind::Neg:
            return ApplyOperator_mibo('-', 0, Eval(e->kids[0], f));
        case Kind::Power: {
            uint32_t power = 1;
            const uint32_t base = static_cast<uint32_t>(Eval(e->kids[0], f));
            const int32_t exponent = e->kids.size() > 1 ? Eval(e->kids[1], f) & 7 : e->value;
            for (int k = 0; k < exponent; ++k)
                power *= base;
            return static_cast<int32_t>(power);
        }
        case Kind::Builtin: {
            const uint32_t a = static_cast<uint32_t>(Eval(e->kids[0], f));
            if (e->name == "ABSI") return static_cast<int32_t>(static_cast<int32_t>(a) < 0 ? 0u - a : a);
            if (e->name == "NOT") return static_cast<int32_t>(~a);
            const uint32_t n = static_cast<uint32_t>(Eval(e->kids[1], f)) & 31u;
            return static_cast<int32_t>(e->name == "SHIFT_LEFT" ? a << n : a >> n);
        }
        case Kind::Peek:
            return At(Resolve(e->kids[0], f));
        case Kind::PeekPtr:
            return At({pointer.name, pointer.index + e->value});
        case Kind::PeekArg:
            return At(AddressOf((*f.args)[static_cast<size_t>(e->param)], const_cast<Frame&>(*f.caller)));
        case Kind::Addr:
        case Kind::PtrVar:
            invalid = true;
            return 0;
        case Kind::Call: {
            const Routine* r = m_Program.Find(e->name);
            Frame inner{r, &e->kids, &f, 0};
            Run(r->body, inner);
            return inner.result;
        }
        case Kind::Compare: {
            const int32_t a = Eval(e->kids[0], f), b = Eval(e->kids[1], f);
            const std::string& r = e->name;
            return r == "="    ? a == b
                   : r == "<>" ? a != b
                   : r == "<"  ? a < b
                   : r == ">"  ? a > b
                   : r == "<=" ? a <= b
                               : a >= b;
        }
        case Kind::Logic: {
            const bool a = Eval(e->kids[0], f) != 0, b = Eval(e->kids[1], f) != 0;
            return e->op == 'A' ? a && b : a || b;
        }
        }
        return 0;
    }

    void Run(const std::vector<Stmt>& body, Frame& f) {
        for (const Stmt& s : body) {
            ++steps;
            switch (s.what) {
            case Do::Assign: {
                const int32_t v = Eval(s.value, f);
                if (s.target->kind == Kind::Scalar && f.routine && f.routine->function &&
                    s.target->name == f.routine->name) {
                    f.result = v;
                    break;
                }
                const Place p = Resolve(s.target, f);
                if (p.name == "GLOBALDELAY") {
                    // In EVENT an assigned delay moves the next event by the change.
                    timer = ApplyOperator_mibo('+', ApplyOperator_mibo('-', timer, At(p)), v);
                    delay = v;
                }
                At(p) = v;
                break;
            }
            case Do::Inc:
            case Do::Dec: {
                int32_t& cell = At(Resolve(s.target, f));
                cell = ApplyOperator_mibo(s.what == Do::Inc ? '+' : '-', cell, 1);
                break;
            }
            case Do::Poke: {
                Place p = Resolve(s.target, f);
                if (s.offsetted) p.index += s.offset;
                At(p) = Eval(s.value, f);
                break;
            }
            case Do::SetPtr:
                pointer = Resolve(s.target, f);
                break;
            case Do::PokePtr:
                At({pointer.name, pointer.index + s.offset}) = Eval(s.value, f);
                break;
            case Do::Out: {
                const int port = s.target ? Eval(s.target, f) & 3 : s.offset;
                outputs[port] = Eval(s.value, f);
                break;
            }
            case Do::PokeArg: {
                const int32_t v = Eval(s.value, f);
                At(AddressOf((*f.args)[0], const_cast<Frame&>(*f.caller))) = v;
                break;
            }
            case Do::If:
                Run(Eval(s.left, f) ? s.body : s.other, f);
                break;
            case Do::DoUntil: {
                int32_t& k = At({s.loopVar, 0});
                k = 0;
                for (long rounds = 0;; ++rounds) {
                    Run(s.body, f);
                    if (!m_Jump.empty()) break;
                    k = ApplyOperator_mibo('+', k, 1);
                    if (s.left ? Eval(s.left, f) != 0 : k >= s.count) break;
                    // A shrunk condition may never hold.
                    if (rounds > 100000) {
                        invalid = true;
                        break;
                    }
                }
                break;
            }
            case Do::Select: {
                // Unmasked, a negative selector acts as 0 and one above the
                // largest case value as no case.
                int32_t v = Eval(s.value, f);
                if (s.count) v &= 3;
                if (v < 0) v = 0;
                const std::vector<Stmt>* chosen = s.hasElse ? &s.other : nullptr;
                for (const auto& [values, body] : s.cases)
                    for (const int c : values)
                        if (c == v) chosen = &body;
                if (chosen) Run(*chosen, f);
                break;
            }
            case Do::For: {
                // NEXT adds the step and compares with the end, both computed
                // again on every pass; the body runs at least once.
                At({s.loopVar, 0}) = 1;
                for (;;) {
                    Run(s.body, f);
                    if (!m_Jump.empty()) break;
                    const int32_t step = s.left ? (Eval(s.left, f) & 1) + 1 : 1;
                    int32_t& k = At({s.loopVar, 0});
                    k = ApplyOperator_mibo('+', k, step);
                    const int32_t end = s.value ? Eval(s.value, f) & 3 : s.count;
                    if (end < At({s.loopVar, 0})) break;
                }
                break;
            }
            case Do::CallSub: {
                const Routine* r = m_Program.Find(s.callee);
                Frame inner{r, &s.args, &f, 0};
                Run(r->body, inner);
                break;
            }
            case Do::Block:
                Run(s.body, f);
                if (m_Jump == s.loopVar) m_Jump.clear();
                break;
            case Do::Goto:
                m_Jump = s.loopVar;
                break;
            case Do::Wait:
                break;
            }
            // A jump leaves every list up to its label's block.
            if (!m_Jump.empty()) return;
        }
    }

    // The label a GOTO jumps to, while the lists it leaves are left.
    std::string m_Jump;

    const Program& m_Program;
};

// ---------------------------------------------------------------------------
// The random programs.

// What a place is: its text and whether it lies in internal memory.
struct Target {
    ExprP place;
    bool internal = true;
};

class Generator {
public:
    explicit Generator(std::mt19937& rng) : m_Rng(rng) {}

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_Rng); }
    int PickIn(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_Rng); }

    // A program whose lines all fit in a source line.
    Program Make() {
        for (;;) {
            Program p = MakeOnce();
            const std::string source = p.Source();
            size_t longest = 0;
            for (size_t at = 0, end; at < source.size(); at = end + 2) {
                end = source.find("\r\n", at);
                longest = std::max(longest, end - at);
            }
            if (longest <= 240) return p;
        }
    }

private:
    Program MakeOnce() {
        Program p;
        p.process = PickIn(1, 4);
        p.scalars = {"GA", "GB", "GC", "GD", "GE", "K1", "K2"};
        p.externalScalars = {"GX"};
        p.arrays = {{"GT", true, "LONG"},     {"GU", false, "LONG"},     {"GS", true, "SHORT"},
                    {"GV", false, "INTEGER"}, {"DATA_2", false, "LONG"}, {"DATA_3", true, "LONG"}};
        static const char* const types[] = {"LONG", "INTEGER", "SHORT"};
        // A DATA array of SHORT is error 54.
        for (ArrayInfo& a : p.arrays)
            if (Pick(3) == 0) a.type = types[Pick(a.name.rfind("DATA_", 0) == 0 ? 2 : 3)];
        if (Pick(2)) p.scalarTypes["GD"] = types[PickIn(1, 2)];
        if (Pick(2)) p.scalarTypes["GE"] = types[PickIn(1, 2)];
        m_Program = &p;
        p.routines.push_back(PointerSub());
        const int routines = PickIn(1, 4);
        for (int r = 0; r < routines; ++r)
            p.routines.push_back(MakeRoutine(r, Pick(3) == 0));
        m_Routine = nullptr;
        p.main = Body(PickIn(4, 10), 0, 2);
        return p;
    }

    // SBP(QP1, QP2): stores through the address it is given and reads it back.
    Routine PointerSub() {
        Routine r;
        r.name = "SBP";
        r.pointerSub = true;
        r.params = {{"QP1", false, false, true}, {"QP2", false, false, true}};
        // Its values read globals only.
        auto value = Node(Kind::Param);
        value->param = 1;
        Stmt poke;
        poke.what = Do::PokeArg;
        poke.value = Binary('+', value, Expression(1));
        r.body.push_back(poke);
        Stmt read;
        read.target = Scalar(Pick(2) ? "GD" : "GE");
        auto peek = Node(Kind::PeekArg);
        peek->param = 0;
        read.value = Binary('-', peek, Expression(1));
        r.body.push_back(read);
        return r;
    }

    Routine MakeRoutine(int index, bool function) {
        Routine r;
        const std::string letter(1, static_cast<char>('A' + index));
        r.function = function;
        r.name = (function ? "FN" : "SB") + letter;
        const int params = PickIn(function ? 1 : 0, 3);
        for (int k = 0; k < params; ++k) {
            ParamInfo p;
            p.name = "Q" + letter + std::to_string(k + 1);
            const int kind = function ? Pick(4) : Pick(3);
            p.byref = kind == 1;
            p.array = kind == 2;
            p.internal = Pick(2) == 0;
            r.params.push_back(p);
        }
        r.scalars = {"L" + letter + "1", "L" + letter + "2", "L" + letter + "K1", "L" + letter + "K2",
                     "L" + letter + "3"};
        static const char* const types[] = {"LONG", "INTEGER", "SHORT"};
        if (const int t = Pick(3)) r.scalarTypes[r.scalars[1]] = types[t];
        r.externalScalar = r.scalars[4];
        r.arrays.push_back({"L" + letter + "T", Pick(4) != 0, types[Pick(3)]});
        r.arrays.push_back({"L" + letter + "U", Pick(4) == 0, types[Pick(3)]});
        // A SUB's array may bear a global array's name, declared alike: the
        // two are one array.
        if (!function && Pick(4) == 0)
            r.arrays[static_cast<size_t>(Pick(2))] = m_Program->arrays[static_cast<size_t>(Pick(4))];
        m_Callable = static_cast<int>(m_Program->routines.size());
        m_Program->routines.push_back(r); // visible to its own body's generator for the names
        m_Routine = &m_Program->routines.back();
        if (function) {
            // Locals are written before they are read, so that calls do not depend on each other.
            m_Written.clear();
            r.simple = Pick(2) == 0;
            m_Routine = &m_Program->routines.back();
            m_Program->routines.back().simple = r.simple;
            m_NoCalls = r.simple;
            r.body = FunctionBody(r.simple);
            m_NoCalls = false;
        } else {
            r.body = Body(PickIn(2, 6), 0, 2);
        }
        m_Program->routines.pop_back();
        m_Routine = nullptr;
        return r;
    }

    // A FUNCTION: its locals written in turn, its value set once or twice.
    std::vector<Stmt> FunctionBody(bool simple) {
        std::vector<Stmt> body;
        const std::string letter = m_Routine->name.substr(2);
        const int locals = simple ? 0 : PickIn(0, 2);
        for (int k = 0; k < locals; ++k) {
            Stmt s;
            s.target = Scalar("L" + letter + std::to_string(k + 1));
            s.value = Expression(2);
            body.push_back(s);
            m_Written.push_back(s.target->name);
        }
        if (!simple && Pick(2)) {
            // The local array filled in a loop, then read with a computed index.
            const ArrayInfo& a = m_Routine->arrays[static_cast<size_t>(Pick(2))];
            Stmt loop;
            loop.what = Do::For;
            loop.loopVar = "L" + letter + "K1";
            loop.count = kSize;
            Stmt fill;
            auto element = Node(Kind::Elem);
            element->name = a.name;
            element->kids.push_back(Scalar(loop.loopVar));
            // (K-1)&7+1 is K itself for 1..8.
            element->kids[0] = Binary('-', Scalar(loop.loopVar), Constant(1));
            fill.target = element;
            m_Written.push_back(loop.loopVar);
            fill.value =
                Binary('+', Expression(1), Binary('*', Scalar(loop.loopVar), Constant(PickIn(1, 9))));
            loop.body.push_back(fill);
            body.push_back(loop);
            m_FilledArray = a.name;
        }
        Stmt result;
        result.target = Scalar(m_Routine->name);
        result.value = Expression(2);
        body.push_back(result);
        if (!simple && Pick(3) == 0) {
            Stmt again;
            again.target = Scalar(m_Routine->name);
            again.value = Binary(Pick(2) ? '+' : '%', Scalar(m_Routine->name), Expression(1));
            body.push_back(again);
        }
        m_FilledArray.clear();
        return body;
    }

    static ExprP Scalar(const std::string& name) {
        auto e = Node(Kind::Scalar);
        e->name = name;
        return e;
    }
    static ExprP Constant(int32_t v) {
        auto e = Node(Kind::Const);
        e->value = v;
        return e;
    }
    static ExprP Binary(char op, ExprP a, ExprP b) {
        auto e = Node(Kind::Binary);
        e->op = op;
        e->kids = {std::move(a), std::move(b)};
        return e;
    }

    // No variable, element, address or call in it: the compiler folds it.
    static bool IsOperation(Kind kind) {
        return kind == Kind::Binary || kind == Kind::Group || kind == Kind::Power || kind == Kind::Builtin ||
               kind == Kind::Neg;
    }

    static bool IsConstant(const ExprP& e) {
        if (e->kind == Kind::Const) return true;
        if (!IsOperation(e->kind)) return false;
        for (const ExprP& kid : e->kids)
            if (!IsConstant(kid)) return false;
        return true;
    }

    // A value from memory in it, whatever the arguments of the routine.
    static bool HasVariable(const ExprP& e) {
        if (e->kind == Kind::Param || e->kind == Kind::Const) return false;
        if (!IsOperation(e->kind)) return true;
        for (const ExprP& kid : e->kids)
            if (HasVariable(kid)) return true;
        return false;
    }

    bool InFunction() const { return m_Routine && m_Routine->function; }

    // An element of `array` (its name, or parameter `param`), the index constant or computed.
    ExprP Element(const std::string& array, int param, int depth) {
        auto e = Node(param >= 0 ? Kind::ParamElem : Kind::Elem);
        e->name = array;
        e->param = param;
        if (Pick(2)) {
            e->constIndex = PickIn(1, kSize);
        } else {
            e->kids.push_back(Expression(depth > 0 ? depth - 1 : 0));
            // Element 0 of a DIM array named here (a parameter may stand for a DATA array).
            if (param < 0 && array.rfind("DATA_", 0) != 0 && array != "PAR" && Pick(4) == 0) e->op = '0';
        }
        return e;
    }

    // A place the code may write (and read), internal only when asked. In
    // a FUNCTION, which writes nothing but its own, a place handed on by
    // address to another FUNCTION, which only reads it.
    Target Place(int depth, bool internalOnly) {
        if (!InFunction() && Pick(10) < systemTenths) return {SystemWord(depth), true};
        for (;;) {
            const int choice = Pick(InFunction() ? 3 : 6);
            switch (choice) {
            case 0: {
                const std::vector<std::string> names = {"GA",
                                                        "GB",
                                                        "GC",
                                                        "GD",
                                                        "GE",
                                                        "PAR_1",
                                                        "PAR_80",
                                                        "GLOBALDELAY",
                                                        "PAR_2",
                                                        "PAR_5",
                                                        "PAR_8",
                                                        "PROCESSDELAY",
                                                        "PROZESS" + std::to_string(m_Program->process) +
                                                            "_DELAY"};
                if (Pick(8) == 0) return {Element("PAR", -1, depth), true};
                return {Scalar(names[static_cast<size_t>(Pick(Pick(3) ? 5 : 13))]), true};
            }
            case 1:
                if (internalOnly) continue;
                return {Scalar("GX"), false};
            case 2: {
                const ArrayInfo& a = m_Program->arrays[static_cast<size_t>(Pick(6))];
                if (internalOnly && !a.internal) continue;
                return {Element(a.name, -1, depth), a.internal};
            }
            case 3:
                if (m_Routine) {
                    // L?1, L?2 or L?3, which lies in external memory.
                    const size_t k = static_cast<size_t>(Pick(3));
                    const std::string& name = m_Routine->scalars[k == 2 ? 4 : k];
                    if (internalOnly && name == m_Routine->externalScalar) continue;
                    return {Scalar(name), name != m_Routine->externalScalar};
                }
                continue;
            case 4:
                if (m_Routine) {
                    const ArrayInfo& a = m_Routine->arrays[static_cast<size_t>(Pick(2))];
                    if (internalOnly && !a.internal) continue;
                    return {Element(a.name, -1, depth), a.internal};
                }
                continue;
            default:
                if (m_Routine && !m_Routine->params.empty()) {
                    const int k = Pick(static_cast<int>(m_Routine->params.size()));
                    const ParamInfo& p = m_Routine->params[static_cast<size_t>(k)];
                    if (internalOnly && !p.internal) continue;
                    if (p.byref) {
                        auto e = Node(Kind::Param);
                        e->param = k;
                        return Target{e, p.internal};
                    }
                    if (p.array) return {Element(p.name, k, depth), p.internal};
                }
                continue;
            }
        }
    }

    // A word of the system under one of its names: PAR_n or PAR[n], the
    // process's delay.
    ExprP SystemWord(int depth) {
        if (Pick(5) == 0) {
            static const char* const delays[] = {"GLOBALDELAY", "PROCESSDELAY", ""};
            const std::string name = delays[Pick(3)];
            return Scalar(name.empty() ? "PROZESS" + std::to_string(m_Program->process) + "_DELAY" : name);
        }
        if (Pick(2)) return Scalar("PAR_" + std::to_string(PickIn(1, 3)));
        ExprP e = Element("PAR", -1, depth);
        if (e->constIndex) e->constIndex = PickIn(1, 3);
        return e;
    }

    ExprP Leaf(int depth) {
        if (!InFunction() && Pick(10) < systemTenths) {
            auto e = Node(Kind::Peek);
            e->kids.push_back(SystemWord(depth));
            if (!ParAddress(*e->kids[0])) return e->kids[0];
            if (Pick(2)) e->op = 'c';
            return Pick(2) ? e : e->kids[0];
        }
        for (;;) {
            switch (Pick(9)) {
            case 0:
            case 1: {
                static const int32_t constants[] = {0, 1, 3, 31, 300, 65536, 2147483647, 7, 12};
                if (Pick(3)) return Constant(constants[Pick(9)]);
                // The sign bit and the other wide patterns in the other spellings.
                static const std::pair<const char*, int32_t> spelled[] = {
                    {"080000000H", INT32_MIN},  {"0FFFFFFFFH", -1}, {"07FFFFFFFH", INT32_MAX},
                    {"0FFFFH", 65535},          {"10000H", 65536},  {"101B", 5},
                    {"0C0000001H", -1073741823}};
                const auto& [text, value] = spelled[Pick(7)];
                ExprP e = Constant(value);
                e->name = text;
                return e;
            }
            case 2:
                if (InFunction()) {
                    if (m_Written.empty()) continue;
                    const std::string& name =
                        m_Written[static_cast<size_t>(Pick(static_cast<int>(m_Written.size())))];
                    return Scalar(name);
                }
                return Place(depth, false).place;
            case 3:
                if (InFunction()) {
                    if (m_FilledArray.empty()) continue;
                    return Element(m_FilledArray, -1, depth);
                }
                return Place(depth, false).place;
            case 4: {
                // Globals, which a FUNCTION reads and never writes.
                const std::vector<std::string> names = {"GA", "GB", "GC",    "GD",
                                                        "GE", "GX", "PAR_2", "PROCESSDELAY"};
                if (Pick(2)) return Scalar(names[static_cast<size_t>(Pick(8))]);
                const ArrayInfo& a = m_Program->arrays[static_cast<size_t>(Pick(6))];
                return Element(a.name, -1, depth);
            }
            case 5:
            case 6:
                if (m_Routine && !m_Routine->params.empty()) {
                    const int k = Pick(static_cast<int>(m_Routine->params.size()));
                    const ParamInfo& p = m_Routine->params[static_cast<size_t>(k)];
                    if (p.array) return Element(p.name, k, depth);
                    auto e = Node(Kind::Param);
                    e->param = k;
                    return e;
                }
                continue;
            case 7:
                if (InFunction()) continue;
                if (Pick(3) == 0 && m_PointerValid) {
                    auto e = Node(Kind::PeekPtr);
                    e->value = m_PointerOffsets ? Pick(2) : 0;
                    return e;
                }
                {
                    auto e = Node(Kind::Peek);
                    e->kids.push_back(Place(depth, true).place);
                    if (ParAddress(*e->kids[0]) && Pick(2)) e->op = 'c';
                    return e;
                }
            default:
                if (depth > 0 && !m_NoCalls && Callable(true) >= 0) return Call(depth);
                continue;
            }
        }
    }

    // A FUNCTION (or SUB) below the routine being made, -1 when none.
    int Callable(bool function) {
        const int below = m_Routine ? m_Callable : static_cast<int>(m_Program->routines.size());
        std::vector<int> found;
        for (int r = 0; r < below; ++r)
            if (m_Program->routines[static_cast<size_t>(r)].function == function) found.push_back(r);
        if (found.empty()) return -1;
        return found[static_cast<size_t>(Pick(static_cast<int>(found.size())))];
    }

    // No call in an argument: every use of a parameter would repeat it.
    // A call as an argument, rarely, and none in its own arguments: every
    // use of a parameter repeats its argument.
    std::vector<ExprP> Arguments(const Routine& callee, int depth) {
        const bool calls = m_NoCalls;
        m_NoCalls = calls || m_ArgumentDepth > 0 || Pick(4) != 0;
        ++m_ArgumentDepth;
        std::vector<ExprP> args = ArgumentsWithoutCalls(callee, depth);
        --m_ArgumentDepth;
        m_NoCalls = calls;
        return args;
    }

    std::vector<ExprP> ArgumentsWithoutCalls(const Routine& callee, int depth) {
        std::vector<ExprP> args;
        if (callee.pointerSub) {
            // An address taken where it is passed, or one stored and loaded back.
            if (m_PointerValid && Pick(2)) {
                args.push_back(Node(Kind::PtrVar));
            } else {
                auto a = Node(Kind::Addr);
                a->kids.push_back(Place(depth, true).place);
                if (Pick(3) == 0) {
                    // Of several operands, the address goes in as a group.
                    a->op = '+';
                    if (a->kids[0]->kind == Kind::Elem && a->kids[0]->constIndex)
                        a->value = PickIn(0, kSize - a->kids[0]->constIndex);
                }
                args.push_back(a);
            }
            args.push_back(Expression(depth));
            return args;
        }
        for (const ParamInfo& p : callee.params) {
            if (p.array) {
                // A whole array: the program's, the routine's own, or its array parameter.
                std::vector<ExprP> choices;
                for (const ArrayInfo& a : m_Program->arrays)
                    if (a.internal || !p.internal) {
                        auto e = Node(Kind::Array);
                        e->name = a.name;
                        choices.push_back(e);
                    }
                if (Pick(4) == 0) {
                    auto e = Node(Kind::Array);
                    e->name = "PAR";
                    choices.push_back(e);
                }
                if (m_Routine && !InFunction())
                    for (const ArrayInfo& a : m_Routine->arrays)
                        if (a.internal || !p.internal) {
                            auto e = Node(Kind::Array);
                            e->name = a.name;
                            choices.push_back(e);
                        }
                if (m_Routine)
                    for (size_t k = 0; k < m_Routine->params.size(); ++k) {
                        const ParamInfo& mine = m_Routine->params[k];
                        if (mine.array && (mine.internal || !p.internal)) {
                            auto e = Node(Kind::Param);
                            e->param = static_cast<int>(k);
                            choices.push_back(e);
                        }
                    }
                args.push_back(choices[static_cast<size_t>(Pick(static_cast<int>(choices.size())))]);
            } else if (p.byref) {
                args.push_back(Place(depth, p.internal).place);
            } else {
                args.push_back(Pick(3) ? Expression(depth) : Leaf(depth));
            }
        }
        return args;
    }

    ExprP Call(int depth) {
        int r = Callable(true);
        // In an argument: a simple FUNCTION only.
        if (m_ArgumentDepth > 0) {
            std::vector<int> simple;
            const int below = m_Routine ? m_Callable : static_cast<int>(m_Program->routines.size());
            for (int k = 0; k < below; ++k)
                if (m_Program->routines[static_cast<size_t>(k)].simple) simple.push_back(k);
            if (simple.empty()) return Leaf(0);
            r = simple[static_cast<size_t>(Pick(static_cast<int>(simple.size())))];
        }
        const Routine& callee = m_Program->routines[static_cast<size_t>(r)];
        auto e = Node(Kind::Call);
        e->name = callee.name;
        e->kids = Arguments(callee, depth - 1);
        return e;
    }

    ExprP Operand(int depth) {
        if (depth == 0 || Pick(10) < leafTenths) return Leaf(depth);
        switch (Pick(6)) {
        case 0: {
            auto e = Node(Kind::Builtin);
            e->name = Pick(2) ? "ABSI" : "NOT";
            e->kids.push_back(Expression(depth - 1));
            return e;
        }
        case 1: {
            auto e = Node(Kind::Builtin);
            e->name = Pick(2) ? "SHIFT_LEFT" : "SHIFT_RIGHT";
            e->kids.push_back(Expression(depth - 1));
            // A constant count is the instruction's own, 0 to 31; so is what
            // a count of parameters folds to once the arguments stand in it.
            if (Pick(2)) {
                e->kids.push_back(Constant(PickIn(0, 31)));
            } else {
                auto group = Node(Kind::Group);
                group->kids.push_back(Expression(depth - 1));
                e->kids.push_back(Binary('&', group, Constant(31)));
            }
            return e;
        }
        case 2:
            if (Pick(3) == 0) {
                auto e = Node(Kind::Power);
                e->kids.push_back(Expression(depth - 1));
                // Of every small exponent, or of one computed.
                e->value = PickIn(0, 7);
                if (Pick(4) == 0) e->kids.push_back(Expression(depth - 1));
                // A constant power is folded, and refused where it leaves
                // 32 bits; a parameter may stand for a constant.
                if (HasVariable(e->kids[0])) return e;
            }
            if (Pick(3) == 0) {
                auto e = Node(Kind::Neg);
                e->kids.push_back(Pick(2) ? Leaf(depth - 1) : Operand(depth - 1));
                return e;
            }
            [[fallthrough]];
        default: {
            auto e = Node(Kind::Group);
            e->kids.push_back(Expression(depth - 1));
            return e;
        }
        }
    }

    // A chain at one level, some operands multiplied by a leaf or divided by a constant.
    ExprP Expression(int depth) {
        ExprP e = Operand(depth);
        const int length = depth == 0 ? PickIn(0, 1) : PickIn(0, chainMost);
        static const char kOps[] = "+-&|%";
        for (int k = 0; k < length; ++k) {
            ExprP r = Operand(depth);
            if (Pick(10) < 2) {
                static const int32_t divisors[] = {2, 3, 5, 7, 12, 31, 65536};
                // A divisor from memory kept within 1 to 255: a quotient by 0
                // or of the least integer by -1 is the machine's own, and a
                // constant 0 is refused.
                ExprP divisor = Constant(divisors[Pick(7)]);
                if (Pick(3) == 0) {
                    divisor = Node(Kind::Group);
                    divisor->kids.push_back(Binary('|', Binary('&', Leaf(0), Constant(255)), Constant(1)));
                }
                r = Pick(10) < 6 ? Binary('*', r, Leaf(0)) : Binary('/', r, divisor);
            }
            e = Binary(kOps[Pick(5)], e, r);
        }
        return e;
    }

    // One comparison, or two joined by AND or OR, each side of them again
    // one or two.
    ExprP Condition(int parts) {
        if (parts > 1 && Pick(3) == 0) {
            auto e = Node(Kind::Logic);
            e->op = Pick(2) ? 'A' : 'O';
            e->kids.push_back(Condition(parts - 1));
            e->kids.push_back(Condition(parts - 1));
            return e;
        }
        static const char* const relations[] = {"=", "<>", "<", ">", "<=", ">="};
        auto e = Node(Kind::Compare);
        e->name = relations[Pick(6)];
        e->kids.push_back(Expression(PickIn(1, valueDepth - 1)));
        e->kids.push_back(Expression(PickIn(1, valueDepth - 2)));
        return e;
    }

    std::vector<Stmt> Body(int count, int loopDepth, int nesting) {
        std::vector<Stmt> body;
        for (int k = 0; k < count; ++k)
            Statement(body, loopDepth, nesting);
        return body;
    }

    void Statement(std::vector<Stmt>& body, int loopDepth, int nesting) {
        Stmt s;
        // A jump forward to a label the statement stands before, out of
        // whatever it stands in, maybe under a condition.
        if (!m_Labels.empty() && Pick(4) == 0) {
            s.what = Do::Goto;
            s.loopVar = m_Labels[static_cast<size_t>(Pick(static_cast<int>(m_Labels.size())))];
            if (Pick(3)) {
                Stmt jump = s;
                s = Stmt{};
                s.what = Do::If;
                s.left = Condition(2);
                s.body.push_back(jump);
                if (Pick(3) == 0) s.other = Body(1, loopDepth, 0);
            }
            body.push_back(s);
            return;
        }
        if (nesting > 0 && Pick(6) == 0) {
            s.what = Do::Block;
            // A routine's label is numbered by its call.
            s.loopVar = "LB" + std::to_string(m_LabelCount++) + (m_Routine ? "+#MACRO_CALL_COUNT" : "");
            m_Labels.push_back(s.loopVar);
            s.body = Body(PickIn(1, 4), loopDepth, nesting - 1);
            m_Labels.pop_back();
            body.push_back(s);
            return;
        }
        switch (Pick(12)) {
        case 0:
        case 1:
        case 2:
            s.target = Place(2, false).place;
            s.value = Expression(PickIn(1, valueDepth));
            break;
        case 3:
            if (Pick(6) == 0) {
                // A wait computes its count and changes no cell.
                s.what = Do::Wait;
                s.offset = Pick(2);
                s.value = Expression(PickIn(1, valueDepth));
                // A count that is a number, in parentheses or not, is the
                // instruction's own: 0 to 858993459 cycles of five.
                ExprP inner = s.value;
                while (inner->kind == Kind::Group)
                    inner = inner->kids[0];
                if (inner->kind == Kind::Const) s.value = Constant(PickIn(0, 9));
                break;
            }
            if (Pick(4) == 0) {
                s.what = Do::Out;
                s.offset = PickIn(1, 3);
                if (Pick(2)) s.target = Expression(PickIn(1, valueDepth - 1));
                s.value = Expression(PickIn(1, valueDepth));
                break;
            }
            s.what = Pick(2) ? Do::Inc : Do::Dec;
            s.target = Place(2, false).place;
            break;
        case 4:
            s.what = Do::Poke;
            s.target = Place(2, true).place;
            if (ParAddress(*s.target) && Pick(2)) {
                s.literal = true;
            } else if (Pick(2)) {
                // An element further on in the same array, or the place itself.
                s.offsetted = true;
                s.parenthesised = Pick(2) == 0;
                if (s.target->kind == Kind::Elem && s.target->constIndex)
                    s.offset = PickIn(0, kSize - s.target->constIndex);
                if (Pick(3) == 0) s.left = Expression(PickIn(1, valueDepth - 1));
            }
            s.value = Expression(PickIn(1, valueDepth));
            break;
        case 5: {
            // An address taken, used at once and read back.
            s.what = Do::SetPtr;
            s.target = Place(2, true).place;
            const bool offsets = s.target->constIndex > 0 && s.target->constIndex < kSize;
            body.push_back(s);
            m_PointerValid = true;
            m_PointerOffsets = offsets;
            Stmt poke;
            poke.what = Do::PokePtr;
            poke.offset = offsets ? Pick(2) : 0;
            poke.value = Expression(PickIn(1, valueDepth));
            body.push_back(poke);
            Stmt read;
            read.target = Place(1, false).place;
            read.value = Expression(2);
            body.push_back(read);
            if (Pick(2)) {
                Stmt call;
                call.what = Do::CallSub;
                call.callee = "SBP";
                call.args = Arguments(m_Program->routines[0], 1);
                body.push_back(call);
            }
            m_PointerValid = false;
            return;
        }
        case 6:
        case 7:
            if (nesting > 0) {
                s.what = Do::If;
                s.left = Condition(2);
                s.body = Body(PickIn(1, 3), loopDepth, nesting - 1);
                if (Pick(2)) s.other = Body(PickIn(1, 3), loopDepth, nesting - 1);
                break;
            }
            [[fallthrough]];
        case 8:
            if (nesting > 0 && Pick(3) == 0) {
                s.what = Do::Select;
                s.value = Expression(PickIn(1, valueDepth - 1));
                s.count = Pick(3) ? 1 : 0; // 1: the selector masked to 0..3
                std::vector<int> values = {0, 1, 2, 3};
                std::shuffle(values.begin(), values.end(), m_Rng);
                const int used = PickIn(1, 4);
                for (int k = 0; k < used;) {
                    const int together = PickIn(1, used - k);
                    s.cases.push_back({std::vector<int>(values.begin() + k, values.begin() + k + together),
                                       Body(PickIn(0, 2), loopDepth, nesting - 1)});
                    k += together;
                }
                s.hasElse = Pick(2) == 0;
                if (s.hasElse) s.other = Body(PickIn(1, 2), loopDepth, nesting - 1);
                break;
            }
            if (nesting > 0 && loopDepth < 2) {
                s.what = Pick(3) ? Do::For : Do::DoUntil;
                // An end and a step computed at every NEXT, from what the body
                // may change. A FUNCTION there is expanded once, before the FOR.
                const bool calls = m_NoCalls;
                m_NoCalls = true;
                if (s.what == Do::For && Pick(3) == 0) s.value = Expression(1);
                if (s.what == Do::For && Pick(4) == 0) s.left = Expression(1);
                m_NoCalls = calls;
                s.loopVar = (m_Routine ? "L" + m_Routine->name.substr(2) : std::string("")) + "K" +
                            std::to_string(loopDepth + 1);
                s.count = PickIn(1, 3);
                s.body = Body(PickIn(1, 3), loopDepth + 1, nesting - 1);
                if (s.what == Do::DoUntil && Pick(3) == 0) {
                    // The count ends the loop, or sooner a condition joined
                    // to it by OR (either side first), or the count under an
                    // AND whose other side it holds too: each part jumps back
                    // when it does not hold.
                    auto end = Node(Kind::Compare);
                    end->name = ">=";
                    end->kids = {Scalar(s.loopVar), Constant(s.count)};
                    auto either = Node(Kind::Logic);
                    either->op = 'O';
                    const int form = Pick(3);
                    either->kids = {form == 1 ? Condition(2) : end, form == 1 ? end : Condition(2)};
                    if (form == 2) {
                        auto both = Node(Kind::Logic);
                        both->op = 'A';
                        both->kids = {end, either};
                        s.left = both;
                    } else {
                        s.left = either;
                    }
                }
                break;
            }
            [[fallthrough]];
        default: {
            const int sub = Callable(false);
            if (sub < 0) {
                s.target = Place(2, false).place;
                s.value = Expression(2);
                break;
            }
            const Routine& callee = m_Program->routines[static_cast<size_t>(sub)];
            s.what = Do::CallSub;
            s.callee = callee.name;
            s.args = Arguments(callee, 2);
            s.parenthesised = Pick(2) == 0;
            break;
        }
        }
        body.push_back(s);
    }

    std::mt19937& m_Rng;
    Program* m_Program = nullptr;
    const Routine* m_Routine = nullptr;
    int m_Callable = 0;
    std::vector<std::string> m_Written;
    std::string m_FilledArray;
    bool m_PointerValid = false, m_PointerOffsets = false;
    bool m_NoCalls = false;
    int m_ArgumentDepth = 0;
    // The labels of the blocks the statement stands in.
    std::vector<std::string> m_Labels;
    int m_LabelCount = 0;

public:
    // Longer chains and deeper groups: the ring and its temporaries under pressure.
    int chainMost = 3;
    int valueDepth = 3;
    int leafTenths = 4;   // how often an operand is a leaf, in tenths
    int systemTenths = 0; // how often a place or leaf is a word of the system
};

// ---------------------------------------------------------------------------
// Cutting a failing program down: edit n of a program is the removal of one
// statement or the replacement of one value by a simpler one, counted in a
// fixed walk, so that the same n names the same edit of the same program.

ExprP Clone(const ExprP& e) {
    if (!e) return e;
    auto copy = std::make_shared<Expr>(*e);
    for (ExprP& kid : copy->kids)
        kid = Clone(kid);
    return copy;
}

void Clone(std::vector<Stmt>& body) {
    for (Stmt& s : body) {
        s.target = Clone(s.target);
        s.value = Clone(s.value);
        s.left = Clone(s.left);
        for (ExprP& a : s.args)
            a = Clone(a);
        Clone(s.body);
        Clone(s.other);
        for (auto& c : s.cases)
            Clone(c.second);
    }
}

class Shrinker {
public:
    // Applies edit `n` to `p` (deep-copied first); false when there are fewer edits.
    static bool Apply(Program& p, size_t n, int& kind) {
        Clone(p.main);
        for (Routine& r : p.routines)
            Clone(r.body);
        Shrinker walk(p, n);
        walk.Lists(p.main);
        // A FUNCTION writes its locals before it reads them, so that the
        // order in which the calls of one line are expanded does not matter.
        for (Routine& r : p.routines)
            if (!r.function) walk.Lists(r.body);
        if (walk.m_Done) {
            kind = 0;
            return true;
        }
        walk.Values(p.main);
        for (Routine& r : p.routines)
            walk.Values(r.body);
        kind = 1;
        return walk.m_Done;
    }

private:
    Shrinker(Program& p, size_t n) : m_Program(p), m_Left(n) {}

    bool Next() {
        if (m_Done) return false;
        if (m_Left == 0) {
            m_Done = true;
            return true;
        }
        --m_Left;
        return false;
    }

    void Lists(std::vector<Stmt>& body) {
        // The halves of a list first, then its statements one by one.
        if (body.size() > 1) {
            const auto half = static_cast<ptrdiff_t>(body.size() / 2);
            if (Next()) {
                body.erase(body.begin(), body.begin() + half);
                return;
            }
            if (Next()) {
                body.erase(body.begin() + half, body.end());
                return;
            }
        }
        for (size_t i = 0; i < body.size() && !m_Done; ++i) {
            if (Next()) {
                body.erase(body.begin() + static_cast<ptrdiff_t>(i));
                return;
            }
            Lists(body[i].body);
            Lists(body[i].other);
            for (auto& c : body[i].cases)
                Lists(c.second);
        }
    }

    // A value slot: replaced by 1, or by one of its own values.
    void Slot(ExprP& e) {
        if (!e || m_Done) return;
        std::vector<ExprP> simpler;
        if (e->kind != Kind::Const || (e->value != 1 && e->value != 0)) simpler.push_back(Const(1));
        switch (e->kind) {
        case Kind::Binary:
        case Kind::Group:
        case Kind::Power:
            for (const ExprP& kid : e->kids)
                simpler.push_back(kid);
            break;
        case Kind::Builtin:
            simpler.push_back(e->kids[0]);
            break;
        default:
            break;
        }
        for (const ExprP& s : simpler)
            if (Next()) {
                e = s;
                return;
            }
        Inside(e);
    }

    // The value slots inside an expression (indices, operands, arguments).
    void Inside(const ExprP& e) {
        if (!e) return;
        switch (e->kind) {
        case Kind::Elem:
        case Kind::ParamElem:
            if (!e->constIndex) Slot(e->kids[0]);
            break;
        case Kind::Binary:
        case Kind::Group:
        case Kind::Power:
        case Kind::Builtin:
        case Kind::Neg:
            for (ExprP& kid : e->kids)
                Slot(kid);
            break;
        case Kind::Peek:
        case Kind::Addr:
            Inside(e->kids[0]);
            break;
        case Kind::Call:
            Arguments(m_Program.Find(e->name), e->kids);
            break;
        case Kind::Compare:
            Slot(e->kids[0]);
            Slot(e->kids[1]);
            break;
        case Kind::Logic:
            Inside(e->kids[0]);
            Inside(e->kids[1]);
            break;
        default:
            break;
        }
    }

    void Arguments(const Routine* callee, std::vector<ExprP>& args) {
        for (size_t k = 0; k < args.size() && callee; ++k) {
            const ParamInfo& p = callee->params[k];
            if (p.array) continue;
            if (p.byref)
                Inside(args[k]);
            else
                Slot(args[k]);
        }
    }

    void Values(std::vector<Stmt>& body) {
        for (Stmt& s : body) {
            if (m_Done) return;
            Inside(s.target);
            Slot(s.value);
            Inside(s.left);
            if (s.what == Do::CallSub) Arguments(m_Program.Find(s.callee), s.args);
            Values(s.body);
            Values(s.other);
            for (auto& c : s.cases)
                Values(c.second);
        }
    }

    static ExprP Const(int32_t v) {
        auto e = Node(Kind::Const);
        e->value = v;
        return e;
    }

    Program& m_Program;
    size_t m_Left;
    bool m_Done = false;
};

// ---------------------------------------------------------------------------
// The builds and the runs.

class MiboProgramRun : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterMiboCompiler();
        target = FindTargetByProcessor(0x9001);
        ASSERT_NE(target, nullptr);
        SetMainFrame(&frame);
        settings.extendedOutput = 1;
        settings.includeDirectory = scratch.Dir().string();
        request.processorCode = 0x9001;
        request.process.processNumber = 1;
        request.process.eventSource = 0;
        request.process.delay = 1000;
        savedFolder = std::filesystem::current_path();
        std::filesystem::current_path(scratch.Dir());
    }
    void TearDown() override {
        std::filesystem::current_path(savedFolder);
        target->reset();
        SetMainFrame(nullptr);
    }

    // The EVENT code of `source` at `level`, or the error that refused it.
    ::testing::AssertionResult EventCode(const std::string& source, int process, int level,
                                         std::vector<std::string>& code) {
        frame.BeginBuild();
        request.process.processNumber = process;
        request.process.optLevel = level;
        request.optimize = level > 0 ? 1 : 0;
        request.sourcePath = scratch.Write("P.BAS", source);
        request.basePath = scratch.Path("P");
        BuildContext context = settings;
        context.request = request;
        int error = 0;
        std::string where;
        try {
            const BuildResult result = target->build(context);
            if (!result.ok) error = -1;
        } catch (const CCompilerexception& e) {
            error = e.m_ErrorNumber;
            where = e.m_LineText;
        }
        // The constants the front end gave the code (the largest index of a jump table).
        constants.clear();
        for (const auto& [name, value] : g_SymbolExportMap_mibo)
            if (name.find("@KONST@") != std::string::npos) constants[name] = ParseSignedConstant(value, 3);
        // The system's words at their fixed addresses, under each of their names.
        for (const auto& [name, address] : g_GlobalAddressMap_mibo)
            constants[name] = static_cast<int32_t>(std::stoul(address, nullptr, 16));
        // Where the layout put the program's variables.
        layout.clear();
        for (const auto& [name, address] : g_AsmState_mibo.SymbolExportMap)
            if (address.size() > 1 && address[0] == '0' &&
                address.find_first_not_of("0123456789abcdef") == std::string::npos)
                layout[name] = static_cast<int32_t>(std::stoul(address, nullptr, 16));
        if (error == -1 && !frame.Messages().empty()) {
            error = frame.Messages()[0].errorNumber;
            where = "line " + std::to_string(frame.Messages()[0].lineNumber);
        }
        target->reset();
        if (error) return ::testing::AssertionFailure() << "error " << error << " at " << where;
        std::string ende;
        port::ReadFileBytes(scratch.Path("ORVEL.ende"), ende);
        std::istringstream in(ende);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        // The EVENT code begins where the event vector (register 124) points:
        // its label, or the label a jump at its start was threaded to.
        std::string entry = "MA@EVENTPOINTER";
        for (size_t k = 1; k < lines.size(); ++k)
            if (lines[k] == "STREG 124" && lines[k - 1].rfind("LDC ", 0) == 0)
                entry = lines[k - 1].substr(4, lines[k - 1].find(' ', 4) - 4);
        code.clear();
        bool inEvent = false;
        for (const std::string& line : lines) {
            if (line == entry + ":") inEvent = true;
            if (!inEvent) continue;
            // The end of the EVENT code ends the run.
            code.push_back(line == "ALTWAIT" ? "JMP MA_RUN_END" : line);
        }
        code.push_back("MA_RUN_END:");
        return ::testing::AssertionSuccess();
    }

    // The encoded symbol of a cell, its kind letters as the declarations make them.
    static std::string Symbol(const Program& p, const std::string& name, bool& external) {
        external = false;
        for (const ArrayInfo& a : p.arrays)
            if (a.name == name) {
                external = !a.internal;
                const char type = a.type[0] == 'S' ? 'J' : 'I';
                if (name.rfind("DATA_", 0) == 0)
                    return std::string("@") + type + "GD@" + (a.internal ? "2" : "E") + "@DATA[" +
                           name.substr(5) + "]";
                return std::string("@") + type + "LA@" + (a.internal ? "2" : "E") + "_" +
                       std::to_string(p.process) + "_" + name;
            }
        for (const Routine& r : p.routines)
            for (const ArrayInfo& a : r.arrays)
                if (a.name == name) {
                    external = !a.internal;
                    const char type = a.type[0] == 'S' ? 'J' : 'I';
                    return std::string("@") + type + "LA@" + (a.internal ? "2" : "E") + "_" +
                           std::to_string(p.process) + "_" + name;
                }
        for (const std::string& s : p.externalScalars)
            if (s == name) return "@ILN@E_" + std::to_string(p.process) + "_" + name;
        if (name.rfind("PAR_", 0) == 0 || name == "GLOBALDELAY") return "@IGN@2@" + name;
        if (name == "PAR") return "@IGA@2@PAR";
        if (const auto type = p.scalarTypes.find(name); type != p.scalarTypes.end())
            return std::string("@") + (type->second[0] == 'S' ? 'J' : 'I') + "LN@2_" +
                   std::to_string(p.process) + "_" + name;
        for (const Routine& r : p.routines) {
            // An external scalar is loaded and stored as an internal one is.
            if (name == r.externalScalar) return "@ILN@E_" + std::to_string(p.process) + "_" + name;
            if (const auto type = r.scalarTypes.find(name); type != r.scalarTypes.end())
                return std::string("@") + (type->second[0] == 'S' ? 'J' : 'I') + "LN@2_" +
                       std::to_string(p.process) + "_" + name;
        }
        return "@ILN@2_" + std::to_string(p.process) + "_" + name;
    }

    // The system's address of the process's delay, whichever name the code uses.
    static int32_t DelayAddress(const Program& p) { return 0x97 + p.process; }

    static int32_t& Cell(RingMachine_mibo& m, const Program& p, const std::string& name, int index) {
        if (name == "GLOBALDELAY") return m.memory[DelayAddress(p)];
        bool external = false;
        const std::string symbol = Symbol(p, name, external);
        const int32_t address = m.Value(symbol) + index;
        return external ? m.external[address] : m.memory[address];
    }

    using Cells = std::map<std::string, std::vector<int32_t>>;

    // The calls of one line are expanded in the order of the FUNCTIONs, not
    // of the line: what the last call left in a FUNCTION's locals is not the
    // source's to say.
    static bool FunctionLocal(const Program& program, const std::string& name) {
        for (const Routine& r : program.routines)
            if (r.function && name.size() > 1 && name[0] == 'L' && name[1] == r.name[2]) return true;
        return false;
    }

    // Every cell the program may touch, with a value of its own.
    static Cells StartCells(const Program& program, std::mt19937& rng) {
        static const int32_t special[] = {0, -1, INT32_MIN, INT32_MAX, 3, 17, -40000, 5, 1, 65535};
        auto value = [&] { return special[std::uniform_int_distribution<int>(0, 9)(rng)]; };
        Cells cells;
        auto array = [&](const std::string& name) {
            std::vector<int32_t>& v = cells[name];
            v.resize(kSize + 1);
            for (int k = 0; k <= kSize; ++k)
                v[static_cast<size_t>(k)] = value();
        };
        for (const std::string& s : program.scalars)
            cells[s] = {value()};
        for (const std::string& s : program.externalScalars)
            cells[s] = {value()};
        for (const std::string& s : program.systemScalars)
            cells[s] = {value()};
        for (const Routine& r : program.routines) {
            for (const std::string& s : r.scalars)
                cells[s] = {value()};
            for (const ArrayInfo& a : r.arrays)
                array(a.name);
        }
        for (const ArrayInfo& a : program.arrays)
            array(a.name);
        array("PAR");
        return cells;
    }

    // "" when `program` builds at every level and, from the ring empty and
    // holding leftovers, leaves every cell as the model does; else what went
    // wrong first ("error n", "run", "cell") and, in `details`, how.
    std::string Check(const Program& program, const Cells& start, std::string& details) {
        Model model(program);
        model.cells = start;
        constexpr int32_t kTimer = 123456;
        model.timer = kTimer;
        model.Run();
        if (model.invalid) return "invalid";
        const std::string source = program.Source();
        for (int level = 0; level <= 2; ++level) {
            std::vector<std::string> code;
            if (auto built = EventCode(source, program.process, level, code); !built) {
                details = std::string(built.message()) + " at OPT_LEVEL " + std::to_string(level) + " for\n" +
                          source;
                return built.message();
            }
            for (const bool event : {false, true}) {
                RingMachine_mibo m;
                m.constants = constants;
                for (const char* name : {"@IGN@2@GLOBALDELAY", "@IGN@2@PROCESSDELAY"})
                    m.constants[name] = DelayAddress(program);
                m.registers["121"] = kTimer;
                for (const auto& [name, cells] : start)
                    for (size_t k = 0; k < cells.size(); ++k)
                        Cell(m, program, name, static_cast<int>(k)) = cells[k];
                if (event) m.r = {0x5A5A5A5A, -1, 12345, INT32_MAX};
                std::string message;
                if (!m.Run(code, message)) {
                    details = message + " at OPT_LEVEL " + std::to_string(level) + " for\n" + source;
                    return "run";
                }
                if (model.delay && (m.registers["121"] != model.timer || m.registers["12A"] != *model.delay ||
                                    m.Load("@ILN@2@ZUSTAND_DELAY") != *model.delay)) {
                    std::ostringstream text;
                    text << "the timer is " << m.registers["121"] << ", not " << model.timer << ", the delay "
                         << m.registers["12A"] << " and " << m.Load("@ILN@2@ZUSTAND_DELAY") << ", not "
                         << *model.delay << ", at OPT_LEVEL " << level << " for\n"
                         << source;
                    details = text.str();
                    return "timer";
                }
                for (const auto& [port, word] : model.outputs)
                    if (m.outputs[port] != word) {
                        std::ostringstream text;
                        text << "OUT " << port << " is " << m.outputs[port] << ", not " << word
                             << ", at OPT_LEVEL " << level << " for\n"
                             << source;
                        details = text.str();
                        return "cell";
                    }
                for (const auto& [name, cells] : model.cells)
                    for (size_t k = 0; k < cells.size() && !FunctionLocal(program, name); ++k) {
                        const int32_t got = Cell(m, program, name, static_cast<int>(k));
                        if (got == cells[k]) continue;
                        std::ostringstream text;
                        text << name << (cells.size() == 1 ? "" : "[" + std::to_string(k) + "]") << " is "
                             << got << ", not " << cells[k] << ", at OPT_LEVEL " << level
                             << (event ? " in EVENT" : " from an empty ring") << " for\n"
                             << source << "code:\n";
                        for (const std::string& line : code)
                            text << "  " << line << "\n";
                        details = text.str();
                        return "cell";
                    }
            }
        }
        return "";
    }

    // Holds, or the failure cut down to the fewest statements and the
    // simplest values that still fail the same way.
    ::testing::AssertionResult Holds(const Program& program, const Cells& start) {
        std::string details;
        const std::string failure = Check(program, start, details);
        // Too much code for the co-processor once every call is expanded.
        if (failure.rfind("error 40 ", 0) == 0) ++tooLarge;
        if (failure.empty() || failure.rfind("error 40 ", 0) == 0) return ::testing::AssertionSuccess();
        Program smallest = program;
        for (bool smaller = true; smaller;) {
            smaller = false;
            for (size_t edit = 0;; ++edit) {
                Program tried = smallest;
                int kind = 0;
                if (!Shrinker::Apply(tried, edit, kind)) break;
                std::string triedDetails;
                if (Check(tried, start, triedDetails) != failure) continue;
                smallest = tried;
                details = triedDetails;
                smaller = true;
                --edit;
            }
        }
        std::string values;
        for (const auto& [name, cells] : start)
            for (size_t k = 0; k < cells.size(); ++k)
                values += name + (cells.size() == 1 ? "" : "[" + std::to_string(k) + "]") + "=" +
                          std::to_string(cells[k]) + " ";
        return ::testing::AssertionFailure() << details << "start: " << values;
    }

    const CompilerTarget* target = nullptr;
    CDiagnostics frame;
    ScratchDir scratch;
    BuildRequest request;
    BuildContext settings;
    std::filesystem::path savedFolder;
    int tooLarge = 0;
    std::map<std::string, int32_t> constants;
    std::map<std::string, int32_t> layout;
};

// Random programs of SUBs and FUNCTIONs with arguments of every kind, their
// locals and local arrays of every type in either memory, stores and loads
// through addresses (also an address plus an offset, which goes into a
// routine as a group), and ports computed where the statement begins with
// a group.
TEST_F(MiboProgramRun, RandomProgramsOfRoutinesLocalsAndAddresses) {
    std::mt19937 rng(9201);
    const int rounds = tarvo_test::TestRounds(12);
    for (int round = 0; round < rounds; ++round) {
        Generator gen(rng);
        const Program program = gen.Make();
        ASSERT_TRUE(Holds(program, StartCells(program, rng))) << "round " << round;
    }
    // Most programs fit once their calls are expanded.
    EXPECT_LT(tooLarge, rounds / 5 + 1);
}

// Groups nested five deep with short chains, in routines and
// around their calls: the ring's four registers and the temporaries that
// park what does not fit.
TEST_F(MiboProgramRun, RandomProgramsUnderRegisterPressure) {
    std::mt19937 rng(9202);
    const int rounds = tarvo_test::TestRounds(6);
    for (int round = 0; round < rounds; ++round) {
        Generator gen(rng);
        gen.chainMost = 2;
        gen.valueDepth = 5;
        gen.leafTenths = 2;
        const Program program = gen.Make();
        ASSERT_TRUE(Holds(program, StartCells(program, rng))) << "round " << round;
    }
    EXPECT_LT(tooLarge, rounds / 5 + 1);
}

// Few places, most of them words of the system under their several names:
// a store under one name is read under every other.
TEST_F(MiboProgramRun, RandomProgramsOverTheNamesOfSystemWords) {
    std::mt19937 rng(9203);
    const int rounds = tarvo_test::TestRounds(6);
    for (int round = 0; round < rounds; ++round) {
        Generator gen(rng);
        gen.systemTenths = 6;
        const Program program = gen.Make();
        ASSERT_TRUE(Holds(program, StartCells(program, rng))) << "round " << round;
    }
    EXPECT_LT(tooLarge, rounds / 5 + 1);
}

} // namespace

// A routine's call of another whose argument list begins with a parameter:
// an argument of several operands goes in as a group, and the group must
// not be read as the whole argument list ("S2 (A + B) * 2").
TEST_F(MiboProgramRun, ArgumentsThatBeginACallKeepTheirWholeValue) {
    const std::string head = "DIM A AS LONG\r\nDIM B AS LONG\r\nDIM R AS LONG\r\n"
                             "SUB S2(X, Y)\r\n  R = X * 10 + Y\r\nENDSUB\r\n";
    const struct {
        const char* body; // of SUB S1(Q), called as S1 A + B, then S1 (A)
        int32_t sum, group;
    } rows[] = {
        {"S2 Q * 2, 1", 61, 21},   // (A + B) * 2 and (A) * 2
        {"S2 Q, 5", 35, 15},       // the group and one argument more
        {"S2 Q - 1, Q", 23, 1},    // the group first, then alone
        {"S2(Q * 2, 1)", 61, 21},  // the parenthesised form
        {"S2 1, Q", 13, 11},       // the group not first
        {"S2 Q*Q, Q + 1", 94, 12}, // twice in the first argument
        {"S2 (Q, 1)", 31, 11},     // the parenthesised form after a blank
    };
    for (const auto& row : rows)
        for (const char* call : {"S1 A + B", "S1 (A)"}) {
            const std::string source =
                head + "SUB S1(Q)\r\n  " + row.body + "\r\nENDSUB\r\nEVENT:\r\n  " + call + "\r\n";
            // The expansion is the same at every level; the random runs take them all.
            for (const int level : {0}) {
                std::vector<std::string> code;
                ASSERT_TRUE(EventCode(source, 1, level, code)) << row.body << " by " << call;
                RingMachine_mibo m;
                m.Store("@ILN@2_1_A", 1);
                m.Store("@ILN@2_1_B", 2);
                std::string message;
                ASSERT_TRUE(m.Run(code, message)) << message;
                EXPECT_EQ(m.Load("@ILN@2_1_R"), call[3] == '(' ? row.group : row.sum)
                    << row.body << " by " << call << " at OPT_LEVEL " << level;
            }
        }
    // A group the source itself puts first is the argument list, as written.
    std::vector<std::string> code;
    const std::string source = head + "SUB S1(Q)\r\n  S2 (Q) * 2, 0\r\nENDSUB\r\nEVENT:\r\n  S1 A + B\r\n";
    const ::testing::AssertionResult built = EventCode(source, 1, 0, code);
    ASSERT_FALSE(built);
    EXPECT_EQ(std::string(built.message()).rfind("error 50 ", 0), 0u) << built.message();
}

// A statement of two arguments whose first begins with a group: the SUB
// expansion writes a parameter of several operands that way ("OUT (A + B), 5"),
// and so may the user. The group is the start of the first argument.
TEST_F(MiboProgramRun, AFirstStatementArgumentMayBeginWithAGroup) {
    const std::string head = "DIM A AS LONG\r\nDIM B AS LONG\r\nDIM T[4] AS LONG AT DM_LOCAL\r\n";
    const struct {
        const char* sub;  // the body of SUB S1(Q), or "" for none
        const char* line; // in EVENT, A = 1 and B = 2 before it
        int port;         // the port written, or 0 for the element T[index]
        int index;
        int32_t value;
    } rows[] = {
        {"OUT Q, 5", "S1 A + B", 3, 0, 5},
        {"OUT Q * 2, Q", "S1 A + B", 6, 0, 3},
        {"OUT Q, 5", "S1 (A + B)", 3, 0, 5},
        {"OUT Q, 5", "S1 2 * A + B", 4, 0, 5},
        {"POKE Q, 9", "S1 GLOBAL_ADR_POINTER(T[1]) + 1", 0, 2, 9},
        {"POKE Q + 1, Q - GLOBAL_ADR_POINTER(T[1])", "S1 GLOBAL_ADR_POINTER(T[1]) + A", 0, 3, 1},
        {"", "OUT (A + B), 5", 3, 0, 5},
        {"", "OUT (A) * 2 + (B), A", 4, 0, 1},
        {"", "OUT(A+B),B", 3, 0, 2},
        {"", "POKE (GLOBAL_ADR_POINTER(T[1]) + B) + 1, 7", 0, 4, 7},
        {"", "POKE (GLOBAL_ADR_POINTER(T[2])), A + B", 0, 2, 3},
    };
    for (const auto& row : rows) {
        std::string source = head;
        if (*row.sub) source += std::string("SUB S1(Q)\r\n  ") + row.sub + "\r\nENDSUB\r\n";
        source += std::string("EVENT:\r\n  A = 1\r\n  B = 2\r\n  ") + row.line + "\r\n";
        for (const int level : {0, 1, 2}) {
            std::vector<std::string> code;
            ASSERT_TRUE(EventCode(source, 1, level, code)) << row.sub << " / " << row.line;
            RingMachine_mibo m;
            std::string message;
            ASSERT_TRUE(m.Run(code, message)) << message;
            const int32_t got =
                row.port ? m.outputs[row.port] : m.memory[m.AddressOf("@ILA@2_1_T") + row.index];
            EXPECT_EQ(got, row.value) << row.sub << " / " << row.line << " at OPT_LEVEL " << level;
        }
    }
}

// A delay assigned in EVENT retimes the running timer with a sequence of
// given stack modes; the code after it must still find its values where
// the ring holds them (a store's value is not a register to reuse).
TEST_F(MiboProgramRun, CodeAfterADelayAssignmentKeepsItsValues) {
    const std::string head = "DIM GA AS LONG\r\nDIM GD AS LONG\r\nDIM K1 AS LONG\r\n"
                             "DIM GL[8] AS LONG AT DM_LOCAL\r\nDIM GT[8] AS SHORT AT DM_LOCAL\r\n"
                             "SUB SBA(QA1)\r\n  GLOBALDELAY = QA1\r\nENDSUB\r\n"
                             "SUB SBP(QP1, QP2)\r\n  POKE QP1, QP2\r\n  GD = 1\r\nENDSUB\r\n";
    const struct {
        const char* event; // GA = 0, GL[1] = GT[1] = 7, GL[2] = GT[2] = 9 before it
        const char* array; // its [index] afterwards
        int index;
        int32_t value;
    } rows[] = {
        {"  GLOBALDELAY = 1\r\n  GLOBALDELAY = 1\r\n  POKE GLOBAL_ADR_POINTER(GL[(GA)&7+1]), GL[1]\r\n  GD = "
         "1\r\n",
         "GL", 1, 7},
        // As the random run found it: each delay through a SUB, the other name in an index.
        {"  FOR K1 = 1 TO (1)&3\r\n    SBA(1)\r\n  NEXT K1\r\n  SBA 0\r\n"
         "  SBP(GLOBAL_ADR_POINTER(GT[(PROCESSDELAY)&7+1]), PEEK(GLOBAL_ADR_POINTER(GT[1])))\r\n",
         "GT", 1, 7},
        {"  SBA 1\r\n  SBA 2\r\n  SBA 3\r\n  SBP(GLOBAL_ADR_POINTER(GL[(GA)&7+1]), GL[2])\r\n", "GL", 1, 9},
    };
    for (const auto& row : rows) {
        const std::string source = head + "EVENT:\r\n" + row.event;
        for (const int level : {0, 1, 2})
            for (const bool event : {false, true}) {
                std::vector<std::string> code;
                ASSERT_TRUE(EventCode(source, 1, level, code)) << row.event;
                RingMachine_mibo m;
                for (const char* name : {"@IGN@2@GLOBALDELAY", "@IGN@2@PROCESSDELAY"})
                    m.constants[name] = 0x98;
                for (const char* array : {"@ILA@2_1_GL", "@JLA@2_1_GT"}) {
                    m.memory[m.AddressOf(array) + 1] = 7;
                    m.memory[m.AddressOf(array) + 2] = 9;
                }
                const int32_t at = m.AddressOf(row.array[1] == 'L' ? "@ILA@2_1_GL" : "@JLA@2_1_GT");
                if (event) m.r = {0x5A5A5A5A, -1, 12345, INT32_MAX};
                std::string message;
                ASSERT_TRUE(m.Run(code, message)) << message;
                EXPECT_EQ(m.memory[at + row.index], row.value)
                    << row.array << "[" << row.index << "] after " << row.event << " at OPT_LEVEL " << level
                    << (event ? " in EVENT" : "");
            }
    }
}

// Names that two routines, or a routine and the program, both declare: one
// variable of the last declaration's kind, which every use names.
TEST_F(MiboProgramRun, RoutinesMayDeclareTheSameNames) {
    const struct {
        const char* source; // R is declared first
        int32_t r;
    } rows[] = {
        // A loop counter of its own in each SUB.
        {"SUB S1(X)\r\n  DIM I AS LONG\r\n  FOR I = 1 TO X\r\n    R = R + I\r\n  NEXT I\r\nENDSUB\r\n"
         "SUB S2(X)\r\n  DIM I AS LONG\r\n  I = X * 2\r\n  R = R + I\r\nENDSUB\r\n"
         "EVENT:\r\n  R = 0\r\n  S1 3\r\n  S2 5\r\n",
         16},
        // A SUB's local array of a global array's name.
        {"DIM T[8] AS LONG AT DM_LOCAL\r\nSUB S1(X)\r\n  DIM T[8] AS LONG AT DM_LOCAL\r\n  T[X] = X * 3\r\n"
         "  R = T[2] + T[3]\r\nENDSUB\r\nEVENT:\r\n  T[3] = 5\r\n  S1 2\r\n",
         11},
        // A FUNCTION's local array of a SUB's local array's name, handed on:
        // the call, expanded before its line, stores 4 in the SUB's U[1].
        {"SUB S0(W[])\r\n  W[1] = W[1] + 1\r\nENDSUB\r\n"
         "FUNCTION F1(X) AS LONG\r\n  DIM U[4] AS SHORT AT DM_LOCAL\r\n  U[1] = X\r\n  F1 = U[1] * "
         "2\r\nENDFUNCTION\r\n"
         "SUB S1(X)\r\n  DIM U[4] AS SHORT AT DM_LOCAL\r\n  U[1] = X\r\n  S0 U\r\n  R = U[1] + "
         "F1(X)\r\nENDSUB\r\n"
         "EVENT:\r\n  S1 4\r\n",
         12},
    };
    for (const auto& row : rows) {
        const std::string source = std::string("DIM R AS LONG\r\n") + row.source;
        for (const int level : {0, 1, 2}) {
            std::vector<std::string> code;
            ASSERT_TRUE(EventCode(source, 1, level, code)) << row.source;
            RingMachine_mibo m;
            std::string message;
            ASSERT_TRUE(m.Run(code, message)) << message;
            EXPECT_EQ(m.Load("@ILN@2_1_R"), row.r) << row.source << " at OPT_LEVEL " << level;
        }
    }
}

// A word of the system has several names: PAR_n is PAR[n] and the address
// 16H + n, the process's delay is GLOBALDELAY, PROCESSDELAY and
// PROZESSn_DELAY. A value stored under one name is read under every other,
// not the one a register still holds from before.
TEST_F(MiboProgramRun, ASystemWordIsOneCellUnderEveryName) {
    const struct {
        const char* event;
        int32_t r;
    } rows[] = {
        {"  PAR_2 = 5\r\n  PAR[2] = 7\r\n  R = PAR_2\r\n", 7},
        {"  PAR[3] = 9\r\n  PAR_3 = PAR_3 + 1\r\n  R = PAR[3]\r\n", 10},
        {"  PAR_2 = 5\r\n  POKE 24, 7\r\n  R = PAR_2\r\n", 7},
        {"  A = PEEK(25)\r\n  PAR_3 = A + 4\r\n  R = PEEK(25)\r\n", 4},
        {"  PAR[1] = 3\r\n  POKE GLOBAL_ADR_POINTER(PAR_1), 8\r\n  R = PAR[1] + PAR_1\r\n", 16},
        {"  PROCESSDELAY = 4\r\n  PROZESS1_DELAY = 6\r\n  R = GLOBALDELAY\r\n", 6},
        // Two words that two families share: PROZESS4_DELAY is PROZESS0_NWTIME.
        {"  PROZESS4_DELAY = 2\r\n  PROZESS0_NWTIME = 3\r\n  R = PROZESS4_DELAY\r\n", 3},
        // A constant address among the variables may be any of them: @A
        // stands for where the layout puts A.
        {"  A = 1\r\n  POKE @A, 5\r\n  R = A\r\n", 5},
        {"  A = 1\r\n  R = PEEK(@A)\r\n  A = 2\r\n  R = R * 10 + PEEK(@A)\r\n", 12},
    };
    const std::string head = "DIM A AS LONG\r\nDIM R AS LONG\r\nEVENT:\r\n";
    std::vector<std::string> code;
    ASSERT_TRUE(EventCode(head, 1, 0, code));
    const std::string a = std::to_string(layout["@ILN@2_1_A"]);
    ASSERT_NE(a, "0");
    for (const auto& row : rows) {
        std::string source = head + row.event;
        for (size_t at; (at = source.find("@A")) != std::string::npos;)
            source.replace(at, 2, a);
        for (const int level : {0, 1, 2}) {
            ASSERT_TRUE(EventCode(source, 1, level, code)) << row.event;
            RingMachine_mibo m;
            m.constants = constants;
            for (const auto& [name, address] : layout)
                m.constants[name] = address;
            std::string message;
            ASSERT_TRUE(m.Run(code, message)) << message;
            EXPECT_EQ(m.memory[m.Value("@ILN@2_1_R")], row.r) << source << " at OPT_LEVEL " << level;
        }
    }
}

// Short runs of stores and loads over three words of PAR and the process's
// delay, each named at random as PAR_n, PAR[n], by its address or as one
// of the delay's names: every word ends as the lines, run in turn, leave it.
TEST_F(MiboProgramRun, RandomStoresAndLoadsUnderTheNamesOfSystemWords) {
    std::mt19937 rng(9204);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // Word 0 is the delay, 1 to 3 are PAR_1 to PAR_3.
    auto name = [&](int word, bool store) -> std::string {
        if (word == 0) {
            static const char* const delays[] = {"GLOBALDELAY", "PROCESSDELAY", "PROZESS1_DELAY"};
            return delays[pick(3)];
        }
        const std::string n = std::to_string(word);
        switch (pick(store ? 2 : 3)) {
        case 0:
            return "PAR_" + n;
        case 1:
            return "PAR[" + n + "]";
        default:
            return "PEEK(" + std::to_string(0x16 + word) + ")";
        }
    };
    for (int round = 0, rounds = tarvo_test::TestRounds(60); round < rounds; ++round) {
        std::array<int32_t, 4> words{};
        std::string event;
        const int lines = 2 + pick(5);
        for (int k = 0; k < lines; ++k) {
            const int to = pick(4), from = pick(4);
            const int32_t c = pick(9) + 1;
            const std::string value = name(from, false) + " + " + std::to_string(c);
            const int32_t v = words[static_cast<size_t>(from)] + c;
            if (to > 0 && pick(3) == 0) {
                event += "  POKE " + std::to_string(0x16 + to) + ", " + value + "\r\n";
            } else if (pick(4) == 0) {
                event += "  INC " + name(to, true) + "\r\n";
                ++words[static_cast<size_t>(to)];
                continue;
            } else {
                event += "  " + name(to, true) + " = " + value + "\r\n";
            }
            words[static_cast<size_t>(to)] = v;
        }
        const std::string source = "EVENT:\r\n" + event;
        for (const int level : {0, 1, 2}) {
            std::vector<std::string> code;
            ASSERT_TRUE(EventCode(source, 1, level, code)) << source;
            RingMachine_mibo m;
            m.constants = constants;
            m.memory[0x98] = 0;
            std::string message;
            ASSERT_TRUE(m.Run(code, message)) << message;
            for (int word = 0; word < 4; ++word)
                ASSERT_EQ(m.memory[word ? 0x16 + word : 0x98], words[static_cast<size_t>(word)])
                    << "word " << word << " at OPT_LEVEL " << level << " of round " << round << " for\n"
                    << source;
        }
    }
}
