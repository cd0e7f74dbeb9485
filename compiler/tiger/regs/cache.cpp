// The value cache of the allocator: which variable each register still holds
// (two slots per register), its keys and which stores make a value stale.
#include "tiger/regs/allocator.h"
#include "tiger/regs/regs_state.h"

#include "tiger/expr/data_types.h"
#include "tiger/front/front_state.h"
#include "tiger/program.h"

#include "build_settings.h"
#include "compile_error.h"
#include "number_literals.h"
#include "text_utils.h"

#include <array>
#include <bit>
#include <cctype>
#include <cstdlib>
#include <optional>

namespace {

// Callers index into the text after this test: more than six characters means positions 2, 3 and 5
// can be read without a further length check. "@IGA@2@PAR" passes, with 'G' at 2 and 'A' at 3.
// "@KONST@1" fails because its fifth character is 'S', so constants are not taken for encoded
// names.
bool IsEncoded(const std::string& text) {
    return text.size() > 6 && text[0] == '@' && text[4] == '@';
}

// The registers a recording operand names: files (X and Y for "R") and range.
struct ValueOperand {
    // -1 stands for no file, and the default range 0 to -1 is empty, so a loop over an operand
    // that was not read does nothing.
    int files[2] = {-1, -1};
    int low = 0, high = -1;
};

// std::atoi, without the library call for the usual few leading digits.
int LeadingNumber(const char* text) {
    // Nine digits fit an int without overflow. A text with no leading digit (a sign or a blank,
    // say) or with a tenth digit goes to std::atoi instead.
    int value = 0, digits = 0;
    for (; digits < 9 && text[digits] >= '0' && text[digits] <= '9'; ++digits)
        value = value * 10 + (text[digits] - '0');
    if (digits == 0 || (text[digits] >= '0' && text[digits] <= '9')) return std::atoi(text);
    return value;
}

// Traced for "XR3:2": 'X' selects file 0, the scan steps over 'R' to the '3', high becomes 3 and
// low 2. A single "XR5" gives low = high = 5. Returns false, with `out` untouched, when none of
// the five letters occurs.
bool ReadValueOperand(const std::string& operand, ValueOperand& out) {
    const size_t at = operand.find_first_of("JKXYR");
    if (at == std::string::npos) return false;
    const char letter = operand[at];
    switch (letter) {
    case 'X':
        out.files[0] = 0;
        break;
    case 'Y':
        out.files[0] = 1;
        break;
    case 'J':
        out.files[0] = 2;
        break;
    case 'K':
        out.files[0] = 3;
        break;
    default:
        // A plain 'R' names the same register number in both compute blocks, so both file entries
        // are filled.
        out.files[0] = 0, out.files[1] = 1;
        break;
    }
    const size_t colon = operand.find(':', at);
    const bool range = colon != std::string::npos && colon > at;
    // The numbers after the letter and any other leading characters but the last.
    size_t from = at + 1;
    // Stops with one character left even if that is no digit. `from` is at most the size, so the
    // unsigned subtraction cannot wrap.
    while (operand.size() - from >= 2 && !std::isdigit(static_cast<unsigned char>(operand[from])))
        ++from;
    const char* text = operand.c_str() + from;
    if (range) {
        // Ranges are accepted here for the compute blocks only; a J or K operand with a colon
        // raises an error.
        if (letter == 'J' || letter == 'K') RaiseCompileError(1);
        const size_t c = operand.find(':', from);
        out.high = LeadingNumber(text);
        // The larger number is written first, so what follows the colon is the low end.
        out.low = c == std::string::npos ? out.high : LeadingNumber(operand.c_str() + c + 1);
    } else {
        out.low = out.high = LeadingNumber(text);
    }
    return true;
}

// J31 and K31 are not tracked, so files 2 and 3 end at register 30.
int TrackedCount(int file) {
    return file < 2 ? 32 : 31;
}

// The value of a numeric index constant ("7", "07", "7H", "111B"), none for
// other texts.
std::optional<int> NumericIndexValue(const std::string& index) {
    if (!IsPlainNumericConstant_tiger(index)) return std::nullopt;
    try {
        // A literal the parser rejects with an exception becomes "no value"; MayAlias then
        // compares the index texts instead.
        return ParseNumberLiteral(index);
    } catch (const CCompilerexception&) {
        return std::nullopt;
    }
}

// Index text of a group: up to its "]".
std::string GroupText(const std::string& text, size_t from) {
    // `from` is the position just after the "[". Without a closing "]" the rest of the text is the
    // group.
    const size_t close = text.find(']', from);
    return text.substr(from, close == std::string::npos ? std::string::npos : close - from);
}

// The reference with "?" for every index group that is no plain number, so
// that the alias rules take the group as any element; empty without an index.
std::string WithAnyElementIndexes(const std::string& reference) {
    // "A[I][3]" becomes "A[?][3]". Text after the last adjacent group is dropped, and a "[" at the
    // very start does not count as an index.
    const std::string text = RemoveBlanks(reference);
    const size_t open = text.find('[');
    if (open == std::string::npos || open == 0) return {};
    std::string out = text.substr(0, open);
    for (size_t i = open; i < text.size() && text[i] == '[';) {
        size_t close = i;
        // Counts nesting so that an index which is itself indexed stays one group: "A[B[I]]"
        // yields "A[?]", not a cut at the first "]". An unclosed group runs to the end of the
        // text, which also ends the outer loop.
        for (int depth = 0; close < text.size(); ++close) {
            if (text[close] == '[') ++depth;
            if (text[close] == ']' && --depth == 0) break;
        }
        const std::string inner = text.substr(i + 1, close - i - 1);
        out += "[" + (IsPlainNumericConstant_tiger(inner) ? inner : std::string("?")) + "]";
        i = close + 1;
    }
    return out;
}

// ASCII letters, digits, '_' and '@' only.
// The operators as the line normaliser writes them (AND &, OR |, XOR %,
// <= $, >= #, <> \xA7, the power ^): an expression is never cached.
bool HoldsOperator(const std::string& text) {
    // The signs of a number match here too, so callers also ask IsNumericConstant before they
    // treat a text as an expression.
    return text.find_first_of("+-*/()&|%<>=^$#\xA7") != std::string::npos;
}

bool IsBareName(const std::string& text) {
    // The table is built at compile time, so the test costs one load per character.
    static constexpr auto kBare = [] {
        std::array<bool, 256> bare{};
        for (int c = 0; c < 256; ++c)
            bare[static_cast<size_t>(c)] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                           (c >= '0' && c <= '9') || c == '_' || c == '@';
        return bare;
    }();
    if (text.empty()) return false;
    // The cast below matters where char is signed: a byte above 127 would otherwise be a negative
    // index.
    for (const char c : text)
        if (!kBare[static_cast<unsigned char>(c)]) return false;
    return true;
}

TigerKeyTable& Keys() {
    // The table is global, not part of an allocator, so a key has the same number in every
    // allocator and slots can be compared across copies.
    return g_RegsState_tiger.keys;
}

} // namespace

// ---- keys ------------------------------------------------------------------

const std::string& CRegisterBelegung_tiger::KeyText(int id) {
    // The lowest bit of a number is the index flag; the rest is the position in `texts`. The -1 of
    // FindKey must not be passed in.
    return Keys().texts[static_cast<size_t>(id >> 1)];
}

int CRegisterBelegung_tiger::InternKey(const std::string& key) {
    TigerKeyTable& table = Keys();
    // The number is twice the position the key would get, plus 1 if it has an index: the key at
    // position 4 becomes 8 without "[" and 9 with it. KeyHasIndex and Bucket rely on this layout.
    const int id = static_cast<int>(table.texts.size() * 2) + (key.find('[') != std::string::npos ? 1 : 0);
    // An existing key keeps its old number and the one just computed is dropped. `texts` grows
    // only together with `numbers`, which keeps position and number in step.
    auto [it, added] = table.numbers.try_emplace(key, id);
    if (added) table.texts.push_back(key);
    return it->second;
}

// Adds nothing to the table, so a mere look-up of a variable no register holds does not make it
// grow.
int CRegisterBelegung_tiger::FindKey(const std::string& key) {
    const TigerKeyTable& table = Keys();
    auto it = table.numbers.find(key);
    return it == table.numbers.end() ? -1 : it->second;
}

// A statement names the same few variables and constants over and over, and
// each look-up would take the reference apart and find its key anew. A plain
// reference (a bare name or constant) keeps its number: a name's key depends
// on the variable map and the priority only, a constant's on its type only.
int CRegisterBelegung_tiger::ReferenceKey(const std::string& reference, int type, bool intern,
                                          std::string* key) {
    using Key = TigerKeyTable::References::Key;
    // The memo lies beside the key table and is shared by all allocators, since a key does not
    // depend on which registers are taken.
    TigerKeyTable::References& memo = Keys().references;
    // A constant's key as the expression compiler wrote it is its text.
    if (StartsWith(reference, "@KONST@")) {
        TigerKeyTable::References::LastConstant& kept = memo.lastConstant;
        if (reference == kept.text) {
            // A remembered number stays good because numbers are not reassigned. A remembered miss
            // is only good for a look-up; with `intern` set the code goes on and adds the key.
            if (kept.id >= 0) return kept.id;
            // Not found, it stays so while no key is added.
            if (!intern && kept.keys == Keys().texts.size()) {
                if (key) *key = reference;
                return -1;
            }
        }
        const int id = intern ? InternKey(reference) : FindKey(reference);
        // The table size is stored after the possible insertion, and serves as the mark that tells
        // whether a miss can have changed since.
        kept = {reference, id, Keys().texts.size()};
        if (id < 0 && key) *key = reference;
        return id;
    }
    // The constant's text per type as FormatConstant writes it.
    const int typeClass = type == 5 ? 1 : type == 7 ? 2 : type == 8 ? 3 : 0;
    // A name's key goes stale when the variable map changes, or when the priority does:
    // IsUncacheableVariable refuses no variable in a high-priority process.
    auto validName = [](const Key& k) {
        return k.generation == g_VariableMap_tiger.Generation() && k.highPriority == g_HighPriorityProcess;
    };
    TigerKeyTable::References::Last& last = memo.last;
    // `kind` is -2 while nothing is remembered, -1 for a name and otherwise the constant's type
    // class. A constant asked for under another class therefore misses here and goes to its own
    // map.
    if (last.kind != -2 && reference == last.text) {
        if (last.kind == -1 ? validName(last.key) : last.kind == typeClass) return last.key.id;
    }
    Key* known = nullptr;
    bool valid = false, constant = false;
    const bool bare = IsBareName(reference);
    // An expression (an operator in a text that is no number) is never
    // cached: the empty key, number 0, without taking it apart.
    if (!bare && reference.find(' ') == std::string::npos && HoldsOperator(reference) &&
        !IsNumericConstant(reference))
        return 0;
    if (bare) {
        constant = IsNumericConstant(reference);
        if (!constant) {
            known = &memo.names[reference];
            valid = validName(*known);
        } else {
            known = &memo.constants[static_cast<size_t>(typeClass)][reference];
            // Generation 0 marks an entry the map has just created; a filled constant carries 1
            // and does not expire.
            valid = known->generation != 0;
        }
        // A valid entry with number -1 has its text but was not in the key table when last asked.
        // It skips the normalising below, yet is searched again, as the key may have been interned
        // since.
        if (valid && known->id >= 0) {
            last.text = reference;
            last.kind = constant ? typeClass : -1;
            last.key.id = known->id;
            last.key.highPriority = known->highPriority;
            last.key.generation = known->generation;
            return known->id;
        }
    }
    // The number starts at -1 and is filled in after the search below. NormaliseVariableKey does
    // not touch the memo, so `known` still points to its entry afterwards.
    if (known && !valid)
        *known = {NormaliseVariableKey(reference, type), -1, g_HighPriorityProcess,
                  constant ? 1 : g_VariableMap_tiger.Generation()};
    // Other references, such as those with an index, are not remembered and are taken apart on
    // each call.
    std::string made = known ? std::string() : NormaliseVariableKey(reference, type);
    const std::string& text = known ? known->text : made;
    const int id = intern ? InternKey(text) : FindKey(text);
    if (known) known->id = id;
    if (id < 0 && key) *key = text;
    return id;
}

// The result is the one spelling under which a value is cached: the encoded name plus its
// normalised index, or "@KONST@" and the formatted number. Empty means the reference must not be
// cached. The order of tests matters: constants come before the operator test, because a number
// may hold a sign.
std::string CRegisterBelegung_tiger::NormaliseVariableKey(std::string reference, int type) {
    // Most references are a bare or encoded name: no blank, index or
    // operator to take apart.
    if (IsBareName(reference) && !StartsWith(reference, "@KONST@") && !IsNumericConstant(reference)) {
        if (IsEncoded(reference)) return IsUncacheableVariable(reference, 0, {}) ? std::string() : reference;
        auto it = g_VariableMap_tiger.find(reference);
        if (it != g_VariableMap_tiger.end())
            return IsUncacheableVariable(it->second, 0, {}) ? std::string() : it->second;
        if (reference == "CONST_TABELLE" || reference == "PROCESS_STRUKTUR") return reference;
        return {};
    }
    if (StartsWith(reference, "@KONST@")) return reference;
    reference = RemoveBlanks(reference);
    if (IsNumericConstant(reference)) return "@KONST@" + FormatConstant_tiger(reference, type);
    if (HoldsOperator(reference)) return {};
    // The whole text is kept because the next step replaces `reference`, while the DATA test below
    // needs the original.
    const std::string full = reference;
    int isRegister = 0;
    reference = GetArrayBaseName_tiger(reference, &isRegister, IsRegisterVariable_tiger);
    // What is reached through a register variable has no fixed name, so it gets no key;
    // UnnamedStore handles stores to such places.
    if (isRegister) return {};
    std::string indexKey;
    const size_t bracket = reference.find('[');
    const bool hasIndex = bracket != std::string::npos && bracket > 0;
    if (hasIndex) {
        indexKey = NormaliseIndexKey(reference.substr(bracket));
        reference.resize(bracket);
    }
    // A DATA table is entered in the variable map under its name with its number. From
    // "DATA[3][I]" the key "DATA[3]" is cut and looked up; from "@JGD@2@DATA[3][I]" the seven
    // leading characters go first. The base name then comes from the map, while `indexKey` still
    // holds both groups, table number included.
    if (hasIndex && Contains(full, "DATA[")) {
        std::string dataKey = IsEncoded(full) && full.size() > 7 ? full.substr(7) : full;
        const size_t close = dataKey.find(']');
        if (close != std::string::npos && close > 0) dataKey.resize(close + 1);
        auto it = g_VariableMap_tiger.find(dataKey);
        if (it != g_VariableMap_tiger.end()) {
            if (it->second.size() > 3 && it->second[3] == 'B') return {};
            reference = it->second;
        }
    }
    if (IsEncoded(reference)) {
        if (IsUncacheableVariable(reference, hasIndex, indexKey)) return {};
        if (g_CurrentSectionMemoryClass_tiger == 3 && hasIndex && reference[5] == 'E') return {};
        // The index is part of the key, so each element of an array is a cached value of its own.
        return reference + indexKey;
    }
    auto it = g_VariableMap_tiger.find(reference);
    if (it != g_VariableMap_tiger.end()) {
        if (IsUncacheableVariable(it->second, hasIndex, indexKey)) return {};
        return it->second + indexKey;
    }
    if (reference == "CONST_TABELLE" || reference == "PROCESS_STRUKTUR") return reference;
    // A name that is neither encoded nor in the map is unknown here, so nothing is cached for it.
    return {};
}

// Handles one group per call and recurses for the text behind it: "[I][7]" is "[", the key of I,
// "]" and then the result for "[7]". The recursion ends when no "[" is left, and an empty rest
// gives an empty result.
std::string CRegisterBelegung_tiger::NormaliseIndexKey(const std::string& text) {
    const size_t open = text.find('[');
    if (open == std::string::npos) return text;
    const std::string prefix = text.substr(0, open + 1);
    size_t close = std::string::npos;
    int depth = 1;
    for (size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] == '[') ++depth;
        if (text[i] == ']' && --depth == 0) {
            close = i;
            break;
        }
    }
    // A group that is never closed is an error, not a key: a half-read index could name the wrong
    // element.
    if (close == std::string::npos) RaiseCompileError(13);
    std::string inner = text.substr(open + 1, close - open - 1);
    const std::string key = NormaliseVariableKey(inner, 3);
    // A constant index stays as written, so "[07]" and "[7]" are different keys; MayAlias makes up
    // for it by comparing values. An index without a key, such as an expression or an uncacheable
    // variable, stays as written too.
    if (!key.empty() && !StartsWith(key, "@KONST@")) inner = key;
    return prefix + inner + "]" + NormaliseIndexKey(text.substr(close + 1));
}

int CRegisterBelegung_tiger::IsUncacheableVariable(const std::string& name, int hasIndex,
                                                   std::string indexKey) const {
    // In a high-priority process every variable may be cached, so the rules below apply to the
    // other processes.
    if (g_HighPriorityProcess) return 0;
    // The group tests search for "][", which a blank between two groups would hide.
    indexKey = RemoveBlanks(indexKey);
    if (!IsEncoded(name)) RaiseCompileError(1);
    // The character at position 2 is 'G' for a global, the values InvalidateGlobalValues drops;
    // others may be cached freely.
    if (name[2] != 'G') return 0;
    const size_t twoGroups = indexKey.find("][");
    // For globals the letter at position 3 decides how many index groups make a reference
    // uncacheable: 'N' and 'B' need none, 'A' one, 'D' two and 'T' three. So the 'D' key with
    // "[3]" alone may be cached, with "[3][5]" it may not. An unknown letter is an error.
    switch (name[3]) {
    case 'N':
    case 'B':
        return 1;
    case 'A':
        return hasIndex ? 1 : 0;
    case 'D':
        return twoGroups != std::string::npos && twoGroups > 0 ? 1 : 0;
    case 'T':
        return twoGroups != std::string::npos && twoGroups > 0 &&
                       indexKey.find("][", twoGroups + 2) != std::string::npos
                   ? 1
                   : 0;
    default:
        RaiseCompileError(1);
    }
}

// `a` is the cached key and `b` the one stored into, and the order matters: the rules further down
// treat the two sides differently. An answer of 1 makes the caller forget the value, so unclear
// cases answer 1; a wrong 0 would leave a stale value in a register.
int CRegisterBelegung_tiger::MayAlias(const std::string& a, const std::string& b) const {
    if (a == b) return 1;
    const size_t aOpen = a.find('[');
    const size_t bOpen = b.find('[');
    // Two different keys without an index never alias (every rule below
    // needs an index on one side); most stores and values are such.
    if (aOpen == std::string::npos && bOpen == std::string::npos) return 0;
    if (aOpen != std::string::npos) {
        if (Contains(a, "[" + b + "]")) return 1;
        // Both keys are elements of the same array. The position test above 5 guarantees that
        // name[3] exists.
        if (aOpen > 5 && bOpen != std::string::npos && bOpen > 5 && a.compare(0, aOpen, b, 0, bOpen) == 0 &&
            aOpen == bOpen) {
            const std::string name = a.substr(0, aOpen);
            // Constant indexes are compared by value: A[07] is A[7].
            auto differentConstants = [](const std::string& i, const std::string& j) {
                const auto vi = NumericIndexValue(i), vj = NumericIndexValue(j);
                // Compared as text if either value cannot be read.
                return vi && vj ? *vi != *vj : i != j;
            };
            size_t ia = aOpen + 1, ib = bOpen + 1;
            std::string i = GroupText(a, ia), j = GroupText(b, ib);
            // An index not known here may be any element. This is also how the "?" of
            // WithAnyElementIndexes reaches every element of the array.
            if (!IsPlainNumericConstant_tiger(i) || !IsPlainNumericConstant_tiger(j)) return 1;
            if (name[3] == 'A') return differentConstants(i, j) ? 0 : 1;
            if (differentConstants(i, j)) return 0;
            const std::string firstIndex = i;
            // Every group is compared: a DATA table's key carries its number
            // as a group of its own before the element's.
            for (int group = 2;; ++group) {
                // Both positions stand at the start of a group, so adding the group's length puts
                // them on its "]". For "[3][5]" against "[3][6]" the first groups agree, both
                // sides go on with "][", and 5 against 6 proves the elements different.
                ia += i.size();
                ib += j.size();
                const bool moreA = a.compare(ia, 2, "][") == 0, moreB = b.compare(ib, 2, "][") == 0;
                // If both keys end together, all groups agreed and it is the same element. Keys
                // with a different number of groups are taken as different.
                if (!moreA || !moreB) return moreA == moreB ? 1 : 0;
                ia += 2, ib += 2;
                i = GroupText(a, ia), j = GroupText(b, ib);
                if (!IsPlainNumericConstant_tiger(i) || !IsPlainNumericConstant_tiger(j)) return 1;
                // Checked at the second group because only then has the first one been read as the
                // table number; a number without an entry in the variable map is an error.
                if (group == 2 && StartsWith(name, "@JGD@2@DATA") &&
                    !g_VariableMap_tiger.count("DATA[" + firstIndex + "]"))
                    RaiseCompileError(16);
                if (differentConstants(i, j)) return 0;
            }
        }
    } else if (bOpen != std::string::npos) {
        // PAR and FPAR can be reached as an array or as single variables. A store to an array
        // element makes the cached scalars stale whatever their numbers: the index is not compared
        // here.
        if (StartsWith(b, "@IGA@2@PAR") && (StartsWith(a, "@IGA@2@PAR") || StartsWith(a, "@IGN@2@PAR")))
            return 1;
        if (StartsWith(b, "@FGA@2@FPAR") && (StartsWith(a, "@FGA@2@FPAR") || StartsWith(a, "@FGN@2@FPAR")))
            return 1;
    }
    // The opposite direction, a scalar store against a cached array element. -1 means the rule
    // does not apply. Otherwise the scalar's number, read after the prefix and one more character,
    // is compared with the index: number 7 hits a cached element [7] or [07] but not [8]. An index
    // that is no plain number counts as a hit.
    auto overlay = [&](const char* array, const char* scalar, size_t numberAt) {
        if (!StartsWith(a, array) || !StartsWith(b, scalar) || aOpen == std::string::npos || aOpen == 0)
            return -1;
        const std::string i = GroupText(a, aOpen + 1);
        if (!IsPlainNumericConstant_tiger(i)) return 1;
        const auto vi = NumericIndexValue(i);
        const auto vn = NumericIndexValue(b.size() > numberAt ? b.substr(numberAt) : std::string());
        return vi && vn && *vi == *vn ? 1 : 0;
    };
    if (int r = overlay("@IGA@2@PAR", "@IGN@2@PAR", 11); r >= 0) return r;
    if (!StartsWith(a, "@IGA@2@PAR"))
        if (int r = overlay("@FGA@2@FPAR", "@FGN@2@FPAR", 12); r >= 0) return r;
    return 0;
}

// ---- recording and forgetting ----------------------------------------------

int CRegisterBelegung_tiger::FindCachedVariable(const std::string& reference, int type) {
    int width = 0;
    switch (type) {
    case 3:
    case 5:
    case 10:
        width = 1;
        break;
    case 6:
    case 7:
    case 8:
        width = 2;
        break;
    case 100:
        width = 4;
        break;
    default:
        RaiseCompileError(1);
    }
    const int id = ReferenceKey(reference, type, false);
    // No slot can hold a key without a number, so the registers need not be looked at.
    if (id < 0) return 0;
    int flags = 0;
    auto scan = [&](int lo, int hi, int first, int firstFlag, int secondFlag) {
        for (int which = 0; which < 2; ++which) {
            const int file = first + which;
            // The bucket and the window are masked first, so the loop visits only slots that may
            // match; the last step clears the lowest set bit.
            for (uint64_t held = State(file).keySlots[Bucket(id)] & WindowSlots(lo, hi); held;
                 held &= held - 1) {
                // Bit 13, for example, is slot 2 of register 6: 13 >> 1 is 6 and the odd bit
                // selects `second`.
                const int bit = std::countr_zero(held), r = bit >> 1;
                const Register& x = At(file, r);
                const Slot& slot = bit & 1 ? x.second : x.value;
                // The number must be checked again because keys whose positions differ by a
                // multiple of 32 share a bucket. The type must match as well: the same variable
                // read as another type is not the same register content.
                if (slot.valid && slot.id == id && slot.type == type && RestHolds(file, r, width, id, type) &&
                    ReuseAllowed(file, r, width))
                    flags |= which ? secondFlag : firstFlag;
            }
        }
    };
    scan(m_XYLow, m_XYHigh, 0, 0x10, 0x20);
    scan(m_JKLow, m_JKHigh, 2, 0x100, 0x200);
    return flags;
}

// Slot 1 skips locked registers and records outside the windows too; slot 2
// records in locked registers and only inside the windows.
void CRegisterBelegung_tiger::RecordValue(const std::string& reference, const std::string& registerOperand,
                                          int type, bool secondSlot) {
    // With caching disabled this returns before the aliases are forgotten, so the call changes
    // nothing at all.
    if (m_CachingDisabled) return;
    const int id = ReferenceKey(reference, type, true);
    // Must come before the recording. The key aliases itself, so older copies in other registers
    // go, and in the reverse order the new value would be erased with them.
    InvalidateAliasesOf(id);
    if (id == 0) return;
    ValueOperand op;
    if (!ReadValueOperand(registerOperand, op)) return;
    for (int file : op.files) {
        if (file < 0) continue;
        int lo = 0, hi = 0;
        Window(file, lo, hi);
        for (int n = op.low; n <= op.high; ++n) {
            // A second value outside the window is an error, while numbers beyond the tracked
            // registers are skipped silently for slot 1.
            if (secondSlot && (n < lo || n > hi)) RaiseCompileError(1);
            if (n < 0 || n >= TrackedCount(file)) continue;
            // Slot 1 of a locked register names the variable bound to it and must not be replaced.
            if (!secondSlot && At(file, n).locked) continue;
            Register& r = Reg(file, n);
            // Takes the old slots out of the index now and enters the new ones when the scope
            // ends. A slot changed without this bracket would leave its bit in the old key's
            // bucket, and look-ups by the new key would miss it.
            SlotEdit edit(*this, file, n);
            (secondSlot ? r.second : r.value) = Slot(type, id);
            r.stamp = g_TigerLineStamp;
        }
    }
}

void CRegisterBelegung_tiger::SetRegisterValue(const std::string& reference,
                                               const std::string& registerOperand, int type) {
    RecordValue(reference, registerOperand, type, false);
}

// Slot 1 is not replaced, so one register can answer for two variables that have the same value.
void CRegisterBelegung_tiger::SetRegisterSecondValue(const std::string& reference,
                                                     const std::string& registerOperand, int type) {
    RecordValue(reference, registerOperand, type, true);
}

// Forgets, in the windows, every value whose key `hit` selects: slot 1 of an
// unlocked register (slot 2 moves up when it survives), then slot 2 of any.
// A register is written (and its file unshared) only when it loses a value.
template <class Hit>
void CRegisterBelegung_tiger::ForgetWhere(const Hit& hit, const std::array<uint64_t, 4>* candidates) {
    // Handles register n in both files of a pair, X and Y or J and K. All first slots are done
    // before the second ones; a second value that moved up has already been tested by then.
    auto one = [&](int n, int first) {
        for (int file = first; file < first + 2; ++file) {
            const Register& held = At(file, n);
            if (!held.value.valid || held.locked || !hit(held.value.id)) continue;
            // Reg may give this allocator its own copy of the file, and `held` may then still
            // refer to the shared one, so only `r` is used from here on.
            Register& r = Reg(file, n);
            SlotEdit edit(*this, file, n);
            if (r.second.valid && !hit(r.second.id)) {
                PromoteSecond(r, false);
            } else {
                EmptySlot(r.value, false);
                EmptySlot(r.second, false);
                // The stamp goes back to -1 only when the register holds no value any more; a
                // value that moved up keeps it.
                r.stamp = -1;
            }
        }
        for (int file = first; file < first + 2; ++file) {
            const Register& held = At(file, n);
            // No test for `locked` here: a lock protects slot 1 alone.
            if (!held.second.valid || !hit(held.second.id)) continue;
            Register& r = Reg(file, n);
            SlotEdit edit(*this, file, n);
            EmptySlot(r.second, false);
        }
    };
    auto pass = [&](int lo, int hi, int first) {
        // Without candidates each register in the window is tested.
        if (!candidates) {
            for (int n = lo; n <= hi; ++n)
                one(n, first);
            return;
        }
        // Only the registers named, lowest first as in the whole walk.
        for (uint64_t held = ((*candidates)[first] | (*candidates)[first + 1]) & WindowSlots(lo, hi); held;) {
            const int n = std::countr_zero(held) >> 1;
            // Clears both slot bits of the register, so it is not visited twice when both slots
            // are candidates.
            held &= ~(uint64_t{3} << (2 * n));
            one(n, first);
        }
    };
    pass(m_XYLow, m_XYHigh, 0);
    pass(m_JKLow, m_JKHigh, 2);
}

void CRegisterBelegung_tiger::InvalidateAliases(const std::string& key) {
    InvalidateAliasesOf(InternKey(key));
}

void CRegisterBelegung_tiger::InvalidateAliasesOf(int id) {
    const std::string& key = KeyText(id);
    // Without an index the key aliases only itself and keys with an index.
    if (!KeyHasIndex(id)) {
        // A store to a plain variable can only touch the slots with an index and those in its own
        // bucket, which saves the walk through all registers.
        std::array<uint64_t, 4> candidates;
        for (int file = 0; file < 4; ++file)
            candidates[file] = State(file).indexedSlots | State(file).keySlots[Bucket(id)];
        ForgetWhere(
            [&](int cached) {
                // The bucket also holds other keys without an index that merely share it; the
                // index test rules them out without comparing texts.
                return cached == id || (KeyHasIndex(cached) && MayAlias(KeyText(cached), key) != 0);
            },
            &candidates);
    } else
        ForgetWhere([&](int cached) { return cached == id || MayAlias(KeyText(cached), key) != 0; });
}

void CRegisterBelegung_tiger::InvalidateVariable(const std::string& reference) {
    // A constant cannot be stored into, so its cached copies stay valid.
    if (IsNumericConstant(RemoveBlanks(reference))) return;
    // Type 0 will do: the type matters only for the key of a constant, and those have just been
    // sorted out.
    const int id = ReferenceKey(reference, 0, true);
    InvalidateAliasesOf(id);
    // The empty key is number 0.
    if (id != 0) return;
    UnnamedStore(reference);
}

void CRegisterBelegung_tiger::InvalidateUnnamedStore(const std::string& reference) {
    // The empty key is number 0; a key never interned is not empty.
    if (ReferenceKey(reference, 0, false) != 0) return;
    // Reached for references without a key only. For the others nothing is forgotten here, unlike
    // in InvalidateVariable.
    UnnamedStore(reference);
}

void CRegisterBelegung_tiger::UnnamedStore(const std::string& reference) {
    // Through a pointer, or into a DATA structure chosen at run time: any
    // global the code here can name.
    if (IsRegisterVariable_tiger(reference)) return InvalidateGlobalValues();
    // "A[I+1]" has no key because of its operator, but "A[?]" has one if the array may be cached,
    // and MayAlias lets it match each element of A.
    const std::string anyElement = WithAnyElementIndexes(reference);
    // Without an index there is no array to name, and nothing is forgotten.
    if (anyElement.empty()) return;
    // The table number itself is unknown, so any DATA table may have been written.
    if (Contains(anyElement, "DATA[?]")) return InvalidateGlobalValues();
    const std::string key = NormaliseVariableKey(anyElement, 0);
    if (!key.empty()) InvalidateAliases(key);
}

void CRegisterBelegung_tiger::InvalidateGlobalValues() {
    // Like every ForgetWhere, this leaves slot 1 of locked registers alone and covers the
    // allocator's windows only.
    ForgetWhere([](int id) {
        const std::string& cached = KeyText(id);
        return IsEncoded(cached) && cached[2] == 'G';
    });
}

void CRegisterBelegung_tiger::InvalidateMemoryValues() {
    // Constants, the base pointers and the address of a whole array that is
    // not reached through a pointer are no values in memory.
    ForgetWhere([](int id) {
        const std::string& cached = KeyText(id);
        // An array key without an index stands for the address, which a store cannot change. With
        // 'R' at position 2 the address is forgotten too.
        const bool arrayAddress =
            IsEncoded(cached) && cached[3] == 'A' && cached[2] != 'R' && !Contains(cached, "[");
        return !cached.empty() && !arrayAddress && !StartsWith(cached, "@KONST@") &&
               cached != "CONST_TABELLE" && cached != "PROCESS_STRUKTUR";
    });
}

void CRegisterBelegung_tiger::InvalidateArrayElements(const std::string& arrayReference) {
    const std::string key = NormaliseVariableKey(arrayReference, 3);
    // Only the letters 'A', 'D' and 'T' have elements to forget.
    if (key.size() > 4 && key[3] != 'A' && key[3] != 'D' && key[3] != 'T') return;
    // The "[" keeps the array's own key out of the match: "@IGA@2@PAR[" selects the elements but
    // not "@IGA@2@PAR". A reference that already has an index selects only the groups below it.
    const std::string prefix = key + "[";
    ForgetWhere([&](int id) { return StartsWith(KeyText(id), prefix); });
}

// Forgets the variable and all values indexed by it, except in the registers `registerOperand`
// names. It walks all tracked registers of the four files, not just the windows.
void CRegisterBelegung_tiger::InvalidateIndexedByRegister(const std::string& registerOperand,
                                                          const std::string& reference) {
    std::string text = registerOperand;
    // A leading 'F' is dropped so that the file letter comes first: "FR3:2" is read as registers 2
    // to 3 of both X and Y.
    if (!text.empty() && text[0] == 'F') text.erase(0, 1);
    int skipFiles[2] = {-1, -1};
    if (!text.empty()) {
        switch (text[0]) {
        case 'X':
            skipFiles[0] = 0;
            break;
        case 'Y':
            skipFiles[0] = 1;
            break;
        case 'J':
            skipFiles[0] = 2;
            break;
        case 'K':
            skipFiles[0] = 3;
            break;
        case 'R':
            skipFiles[0] = 0, skipFiles[1] = 1;
            break;
        default:
            break;
        }
    }
    size_t digit = text.find_first_of("0123456789");
    // Without a digit in the operand the range stays empty and no register is spared.
    int low = 0, high = -1;
    if (digit != std::string::npos) {
        const std::string numbers = text.substr(digit);
        const size_t colon = numbers.find(':');
        high = std::atoi(numbers.c_str());
        low = colon != std::string::npos && colon > 0 ? std::atoi(numbers.c_str() + colon + 1) : high;
    }
    const std::string key = NormaliseVariableKey(reference, 3);
    if (key.empty() || StartsWith(key, "@KONST@")) return;
    const std::string asIndex = "[" + key + "]";
    for (int file = 0; file < 4; ++file) {
        for (int n = 0; n < TrackedCount(file); ++n) {
            if ((file == skipFiles[0] || file == skipFiles[1]) && n >= low && n <= high) continue;
            const Register& held = At(file, n);
            if (!held.value.valid || held.locked) continue;
            // Tested on the shared state first, so a file is copied only when one of its registers
            // does lose a value.
            const std::string& first = held.value.key();
            const size_t firstAt = first.find(asIndex);
            if (first != key && (firstAt == std::string::npos || firstAt == 0)) continue;
            Register& r = Reg(file, n);
            SlotEdit edit(*this, file, n);
            // The value that moves up from slot 2 may be stale as well, so slot 1 is tested again
            // until it survives or is empty. Two rounds are the most there can be.
            while (r.value.valid && !r.locked) {
                const std::string& cached = r.value.key();
                const size_t at = cached.find(asIndex);
                if (cached != key && (at == std::string::npos || at == 0)) break;
                if (r.second.valid) {
                    PromoteSecond(r, true);
                } else {
                    EmptySlot(r.value, true);
                    r.stamp = -1;
                }
            }
        }
    }
}

// Empties both slots of the registers in the windows. A locked register keeps slot 1, its
// variable, and loses only the second value.
void CRegisterBelegung_tiger::InvalidateCachedValues() {
    auto pass = [&](int lo, int hi, int first) {
        for (int n = lo; n <= hi; ++n)
            for (int file = first; file < first + 2; ++file) {
                const Register& held = At(file, n);
                // Registers with nothing to lose are passed over, which keeps a file shared if
                // none of its registers changes.
                if (!(held.value.valid && !held.locked) && !held.second.valid) continue;
                SlotEdit edit(*this, file, n);
                Register& r = Reg(file, n);
                if (r.value.valid && !r.locked) {
                    EmptySlot(r.value, false);
                    r.stamp = -1;
                }
                if (r.second.valid) {
                    EmptySlot(r.second, false);
                    r.stamp = -1;
                }
            }
    };
    pass(m_XYLow, m_XYHigh, 0);
    pass(m_JKLow, m_JKHigh, 2);
}

void CRegisterBelegung_tiger::ForgetRegisterValue(const std::string& registerOperand) {
    RegisterDescriptor d;
    ParseRegisterName(registerOperand, &d);
    auto forget = [&](int file, int n) {
        // Stricter than the recording: an untracked number such as J31 is an error here.
        if (n < 0 || n >= TrackedCount(file)) RaiseCompileError(1);
        Register& r = Reg(file, n);
        // A bound variable is not forgotten. For X and Y the call then does nothing, provided slot
        // 2 is empty; for J and K a locked register is an error.
        if (r.locked) {
            if (file >= 2 || r.second.valid) RaiseCompileError(1);
            return;
        }
        SlotEdit edit(*this, file, n);
        EmptySlot(r.value, true);
        EmptySlot(r.second, true);
        r.stamp = -1;
    };
    const int first = d.isCompute ? (d.isFirstFile || d.isBothBlocks ? 0 : 1) : (d.isFirstFile ? 2 : 3);
    for (int n = d.low; n <= d.high; ++n) {
        forget(first, n);
        // For an operand that names both blocks, `first` is X, and the same number in Y follows
        // here.
        if (d.isBothBlocks) forget(1, n);
    }
}

// Binds a variable to registers for good: the register counts as taken, its slot 1 holds the key,
// and the lock keeps later stores and recordings from removing it.
void CRegisterBelegung_tiger::LockRegisterToVariable(const std::string& registerOperand,
                                                     const std::string& reference, int type) {
    const std::string key = NormaliseVariableKey(reference, type);
    const int id = InternKey(key);
    // Cached copies elsewhere are dropped first, so that the bound register is where the value is
    // found.
    InvalidateAliasesOf(id);
    RegisterDescriptor d;
    ParseRegisterName(registerOperand, &d);
    const int file = d.isCompute ? (d.isFirstFile || d.isBothBlocks ? 0 : 1) : (d.isFirstFile ? 2 : 3);
    for (int n = d.low; n <= d.high; ++n) {
        if (n < 0 || n >= TrackedCount(file)) RaiseCompileError(1);
        Register& r = Reg(file, n);
        // The register must still be free; binding one in use would overwrite its content.
        if (r.inUse) RaiseCompileError(1);
        SlotEdit edit(*this, file, n);
        // Sets the flag and the file's `taken` bit together, as the free counts read only the
        // bits.
        SetInUse(r, file, n, 1);
        ++r.useCount;
        r.stamp = g_TigerLineStamp;
        r.value = Slot(type, id);
        r.locked = 1;
        EmptySlot(r.second, true);
    }
    // The operand is stored as the caller spelled it. Binding the same key again replaces the
    // entry.
    m_RegisterVariables[key] = registerOperand;
}

int CRegisterBelegung_tiger::LookupRegisterVariable(const std::string& key,
                                                    std::string* registerOperand) const {
    // Expects a key as NormaliseVariableKey makes it, not the name from the source. On a miss
    // `*registerOperand` is left as it was.
    auto it = m_RegisterVariables.find(key);
    if (it == m_RegisterVariables.end()) return 0;
    *registerOperand = it->second;
    return 1;
}

int CRegisterBelegung_tiger::IsRegisterBoundToVariable(const std::string& registerOperand) const {
    // Compares the operand's text, not the register it means, so it must be spelled as it was when
    // bound; a single register of a bound pair is not found.
    for (const auto& [key, reg] : m_RegisterVariables)
        if (reg == registerOperand) return 1;
    return 0;
}
