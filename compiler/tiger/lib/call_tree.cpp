/*
 * Finds out which library routines a compiled routine calls and derives its call depth and its
 * stack need from them. The collecting functions read the names from the call labels in the
 * finished code and store them in the routine's HIGH or LOW set; the two compute functions look
 * these names up and combine the figures stored in the callees. Nothing is followed recursively,
 * so a callee's figures must be in place before its caller is computed.
 */
#include "tiger/lib/call_tree.h"

#include "text_utils.h"
#include "tiger/lib/library.h"

#include <algorithm>

namespace {

constexpr const char* kCallForms[] = {"JUMP@CALL@LIBPROC@", "JUMP@CALL@LIB@", "CALL@CALL@LIBPROC@",
                                      "CALL@CALL@LIB@"};

// The routine of that name, the library being built searched last; within
// a library its functions before its subs.
const CLibObject_tiger* FindCallee(const std::string& name) {
    const auto search = [&](const CLibrary_tiger* library) -> const CLibObject_tiger* {
        if (!library) return nullptr;
        for (const auto& fn : library->functions)
            if (fn->GetName() == name) return fn.get();
        for (const auto& proc : library->procedures)
            if (proc->GetName() == name) return proc.get();
        return nullptr;
    };
    for (const CLibrary_tiger* library : g_ImportedLibraries_tiger)
        if (const CLibObject_tiger* found = search(library)) return found;
    return search(g_CurrentLibrary_tiger);
}

} // namespace

void CollectLibraryCalleesFromLine_tiger(const std::string& text, CLibObject_tiger& routine, int highSet,
                                         const std::string& routineName) {
    // Every call of the text in order; the later ones are filed first.
    const std::string flat = RemoveBlanks(text);
    std::vector<std::string> found;
    size_t from = 0;
    for (;;) {
        size_t at = std::string::npos, length = 0;
        for (const char* form : kCallForms) {
            const size_t p = flat.find(form, from);
            // A form that isn't found yields npos, the largest value, and so can't win; the form
            // that stands earliest in the text is taken.
            if (p < at) {
                at = p;
                length = std::char_traits<char>::length(form);
            }
        }
        if (at == std::string::npos) break;
        from = at + length;
        // The label runs up to the opening bracket, or to the end of the text if there is none.
        // FOOHIGH_ loses 5 characters and FOOLOW_ loses 4, and both give FOO.
        std::string label = flat.substr(from, flat.find('(', from) - from);
        // The suffix the label ends with, not one that stands inside the name.
        if (EndsWith(label, "HIGH_"))
            label.resize(label.size() - 5);
        else
            label.resize(label.size() >= 4 ? label.size() - 4 : 0);
        found.push_back(std::move(label));
    }
    auto& names = routine.Set(highSet != 0).calleeNames;
    // A routine's call to itself is left out, since its own figures are still being worked out,
    // and a name already listed is not added again.
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        if (*it != routineName && std::find(names.begin(), names.end(), *it) == names.end())
            names.push_back(*it);
}

void CollectLibraryCallees_tiger(CLibObject_tiger& routine, int highSet, const std::string& routineName) {
    const std::vector<std::string> lines = routine.Set(highSet != 0).codeLines;
    for (const std::string& text : lines)
        if (!text.empty()) CollectLibraryCalleesFromLine_tiger(text, routine, highSet, routineName);
}

void ComputeCallTreeMax_tiger(CLibObject_tiger& routine, int highSet) {
    CLibRoutineSet_tiger& set = routine.Set(highSet != 0);
    int depth = 0;
    // A routine without known callees has depth 0; callees of depth 0 and 2 give 3. Names found in
    // no library are passed over.
    for (const std::string& name : set.calleeNames)
        if (const CLibObject_tiger* callee = FindCallee(name))
            depth = std::max(depth, callee->Set(highSet != 0).callDepth + 1);
    set.callDepth = depth;
}

void ComputeCallTreeSum_tiger(CLibObject_tiger& routine, int highSet) {
    CLibRoutineSet_tiger& set = routine.Set(highSet != 0);
    int most1 = 0, most2 = 0;
    for (const std::string& name : set.calleeNames)
        if (const CLibObject_tiger* callee = FindCallee(name)) {
            // The largest need counts and not the sum, since the callees run one after another: 10
            // own words with callees of 4 and 9 make 19. The two stacks are compared separately,
            // so their maxima may come from different callees.
            most1 = std::max(most1, callee->Set(highSet != 0).treeStack1Words);
            most2 = std::max(most2, callee->Set(highSet != 0).treeStack2Words);
        }
    set.treeStack1Words = set.ownStack1Words + most1;
    set.treeStack2Words = set.ownStack2Words + most2;
}
