/*
 * Works out, from the generated assembly text, how deep each library routine calls and how many
 * workspace words it needs together with its callees. The callee labels are collected from the
 * code lines first; depth, the RTS return and the workspace total are then derived from them, and
 * the labels are cleared last. Callee figures are read as stored and never recomputed here, so a
 * callee must have been through these steps before its caller. HIGH and LOW sets are kept apart
 * throughout.
 */
#include "sharc/lib/call_tree.h"

#include "sharc/front/front_state.h"
#include "sharc/lib/library.h"
#include "sharc/opt/opt_state.h"
#include "text_utils.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

// The o-umlaut is written as the single byte F6, and the search compares raw bytes, so the emitted
// code must carry the same byte. The letter n after it is no hex digit and thus ends the escape.
const char* const kRtsMarker_adsp = "{ K\xf6nnte durch RTS ersetzt werden }";

namespace {

std::string UpperCopy(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes such as F6 are where char is signed.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool IsBlankOrBreak(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Braces comments: cut before the first "{", then drop up to the first "}".
std::string DropComments(std::string text) {
    while (text.find('{') != std::string::npos) {
        text.resize(text.find('{'));
        const size_t close = text.find('}');
        if (close != std::string::npos) text.erase(0, close + 1);
    }
    return text;
}

// Accepts an "@", a type letter, a scope letter, a kind letter and another "@", as in "@ILN@LDX".
// "@SRA@LDX" fails on its type letter.
bool IsCallDeclaration(const std::string& s) {
    return s.size() >= 5 && s[0] == '@' && std::string("IJKD").find(s[1]) != std::string::npos &&
           std::string("LGR").find(s[2]) != std::string::npos &&
           std::string("NADB").find(s[3]) != std::string::npos && s[4] == '@';
}

// Reads the number after the next "[" and gives 0 if there is none. The position of the closing
// bracket goes to next, so that a second bound can be searched from there.
int Bound(const std::string& s, size_t from, size_t* next = nullptr) {
    const size_t open = s.find('[', from);
    if (open == std::string::npos) {
        if (next) *next = std::string::npos;
        return 0;
    }
    if (next) *next = s.find(']', open);
    return std::atoi(s.c_str() + open + 1);
}

// The routine a callee label names: imported libraries first, in order, then
// the library being built; in each, LIB_FUNCTIONs before LIB_SUBs.
CLibRoutine_adsp* FindCallee(const std::string& entry, bool high) {
    // Labels end in HIGH or LOW, so 4 or 3 characters are cut off: "FILTERHIGH" looks for the
    // routine FILTER.
    const size_t suffix = high ? 4 : 3;
    if (entry.size() < suffix) return nullptr;
    const std::string name = entry.substr(0, entry.size() - suffix);
    std::vector<CLibrary*> libraries = g_ImportedLibraries;
    if (g_CurrentLibrary) libraries.push_back(g_CurrentLibrary);
    for (CLibrary* library : libraries) {
        for (auto& fn : library->functions)
            if (fn->GetName() == name) return fn.get();
        for (auto& proc : library->procedures)
            if (proc->GetName() == name) return proc.get();
    }
    return nullptr;
}

} // namespace

// Starts from a base of 3 words, so a routine without local data still counts 3. Only text that
// ends in a semicolon is examined.
int CountLocalDataWords_adsp(const std::vector<std::string>& code) {
    int words = 3;
    for (const std::string& entry : code) {
        std::string text = DropComments(UpperCopy(entry));
        size_t semicolon;
        while ((semicolon = text.find(';')) != std::string::npos) {
            std::string s = text.substr(0, semicolon);
            text.erase(0, semicolon + 1);
            auto blankRule = [&s] {
                if (!s.empty() && s[0] == ' ') {
                    size_t k = 0;
                    while (k < s.size() && IsBlankOrBreak(s[k]))
                        ++k;
                    s.erase(0, k);
                }
            };
            blankRule();
            if (!s.empty() && s[0] == '\n') {
                s.erase(0, 1);
                blankRule();
            }
            if (!IsCallDeclaration(s)) continue;
            s = s.substr(0, s.find(' '));
            const char type = s[1], scope = s[2], kind = s[3];
            if (scope == 'R') {
                // A reference takes one word whatever its type. Global scope matches the pattern
                // too but adds nothing.
                words += 1;
            } else if (scope == 'L') {
                if (kind == 'N') {
                    words += type == 'D' ? 2 : 1;
                } else if (kind == 'A') {
                    // Bounds are inclusive from 0, so "[9]" adds 10 words.
                    words += Bound(s, 0) + 1;
                } else {
                    size_t next = 0;
                    const int n = Bound(s, 0, &next);
                    const int m = next == std::string::npos ? 0 : Bound(s, next);
                    // With two bounds, "[3][4]" adds 4 * 5 = 20 words; a missing second bound
                    // counts as 0 and leaves the product unchanged.
                    words += (n + 1) * (m + 1);
                }
            }
        }
    }
    return words;
}

void CollectLibraryCalleeFromLine_adsp(const std::string& line, int position, CLibRoutine_adsp& routine,
                                       int highSet, int record) {
    // Blanks go first, so the spacing inside a call cannot hide it from the search.
    const std::string text = RemoveBlanks(line);
    CLibRoutineSet_adsp& set = routine.Set(highSet != 0);
    const std::string own = routine.GetName() + (highSet ? "HIGH" : "LOW");
    // Every call of the text counts, LIB_SUB and LIB_FUNCTION alike.
    size_t from = 0;
    while (true) {
        const size_t at = text.find("(PC,@CALL@LIB", from);
        if (at == std::string::npos) break;
        from = at + 1;
        // The check for fewer than 4 characters also keeps at - 4 from wrapping around, as the
        // type is unsigned.
        if (at < 4 || (text.compare(at - 4, 4, "JUMP") != 0 && text.compare(at - 4, 4, "CALL") != 0))
            continue;
        // The search text is 13 characters long, so start is just behind "LIB". What follows must
        // be "PROC@" or "@", and the label runs from there to the closing bracket.
        size_t start = at + 13;
        if (text.compare(start, 5, "PROC@") == 0)
            start += 5;
        else if (text.compare(start, 1, "@") == 0)
            start += 1;
        else
            continue;
        const size_t close = text.find(')', start);
        if (close == std::string::npos) continue;
        const std::string label = text.substr(start, close - start);
        // Without recording, a call to itself is left out, so that a routine never counts as its
        // own callee in the depth and workspace figures.
        if (!record && label == own) continue;
        if (std::find(set.calleeNames.begin(), set.calleeNames.end(), label) == set.calleeNames.end())
            set.calleeNames.push_back(label);
        // Names are kept once, but these two lists take every call, repeats included, and stay
        // parallel by index.
        if (record) {
            set.callPositions.push_back(position);
            set.callTargets.push_back(label);
        }
    }
}

void CollectLibraryCallees_adsp(CLibRoutine_adsp& routine, int highSet) {
    for (const std::string& entry : routine.Set(highSet != 0).codeLines)
        if (!entry.empty()) CollectLibraryCalleeFromLine_adsp(entry, 0, routine, highSet, 0);
}

void ComputeCallTreeMax_adsp(CLibRoutine_adsp& routine, int highSet) {
    CLibRoutineSet_adsp& set = routine.Set(highSet != 0);
    int depth = 0;
    // A routine with no callees has depth 0; callees at depths 0 and 2 give 3. Labels that match
    // no routine are ignored.
    for (const std::string& entry : set.calleeNames)
        if (CLibRoutine_adsp* callee = FindCallee(entry, highSet != 0))
            depth = std::max(depth, callee->Set(highSet != 0).callDepth + 1);
    set.callDepth = depth;
}

void UseRtsReturn_adsp(CLibRoutine_adsp& routine, int highSet) {
    // Leaves before the flag is reset, so the LOW pass keeps what the HIGH pass decided.
    if (!highSet) return;
    routine.returnsByRts = 0;
    CLibRoutineSet_adsp& set = routine.high;
    // Depth 9 still qualifies, while 10 keeps the longer return sequence.
    if (set.callDepth > 9 || set.codeLines.empty()) return;
    // Only the entry that carries the marker is the return sequence.
    auto holds = [](const std::string& entry, const char* text) {
        const size_t at = entry.find(text);
        return at != std::string::npos && at > 0;
    };
    // Searched from the end, and the first entry with the marker settles it, whether or not it is
    // replaced.
    for (size_t k = set.codeLines.size(); k-- > 0;) {
        std::string& entry = set.codeLines[k];
        if (!holds(entry, kRtsMarker_adsp)) continue;
        if (holds(entry, "= 2;") && holds(entry, "JUMPR(")) {
            entry = "RTS;\n";
            routine.returnsByRts = 1;
            auto& used = set.usedRegisters();
            // The RTS no longer goes through I8 and M8, so they leave the list of used registers.
            used.erase(std::remove_if(used.begin(), used.end(),
                                      [](const std::string& r) { return r == "I8" || r == "M8"; }),
                       used.end());
        }
        return;
    }
}

void ComputeCallTreeSum_adsp(CLibRoutine_adsp& routine, int highSet) {
    CLibRoutineSet_adsp& set = routine.Set(highSet != 0);
    int largest = 0;
    for (const std::string& entry : set.calleeNames)
        if (CLibRoutine_adsp* callee = FindCallee(entry, highSet != 0))
            largest = std::max(largest, callee->Set(highSet != 0).treeWorkspaceWords());
    int sum = set.ownWorkspaceWords() + largest;
    // A sum of 3 is the bare base with no local data and no callee needs; with an RTS return even
    // that is dropped.
    if (highSet && sum == 3 && routine.returnsByRts == 1) sum = 0;
    set.treeWorkspaceWords() = sum;
}

void ClearCalleeList_adsp(CLibRoutine_adsp& routine, int highSet) {
    routine.Set(highSet != 0).calleeNames.clear();
}
