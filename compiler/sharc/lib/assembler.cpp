// The last step of Make Lib File: every routine's HIGH and LOW code into
// machine words, its local data laid out, its calls recorded, the file written.
#include "compile_error.h"
#include "control_flow.h"
#include "diagnostics.h"
#include "port.h"
#include "sharc/asm/assemble_line.h"
#include "sharc/asm/compute_encoders.h"
#include "sharc/front/front_state.h"
#include "sharc/lib/builder.h"
#include "sharc/lib/call_tree.h"
#include "sharc/lib/library.h"
#include "sharc/opt/opt_state.h"
#include "text_utils.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool IsDeclaration(const std::string& s) {
    return s.size() >= 7 && s[0] == '@' && std::string("IJKSD").find(s[1]) != std::string::npos &&
           std::string("LGR").find(s[2]) != std::string::npos &&
           std::string("NADB").find(s[3]) != std::string::npos && s[4] == '@';
}

struct Counters {
    int l = 3, p = 0, e = 0, f = 0;
};

void Declare(const std::string& statement, Counters& c) {
    const std::string s = statement.substr(0, statement.find(' '));
    const char type = s[1], scope = s[2], kind = s[3];
    if (scope == 'R') {
        g_LocalAddressMap[s] = port::HexZero(static_cast<uint32_t>(c.l++));
        return;
    }
    if (scope != 'L') return;
    // A class the SHARC does not lay out counts as internal memory.
    int& counter = s[6] == 'P' ? c.p : s[5] == 'E' ? c.e : s[5] == 'F' ? c.f : c.l;
    const std::string address = port::HexZero(static_cast<uint32_t>(counter));
    if (kind == 'N') {
        g_LocalAddressMap[s] = address;
        counter += type == 'D' ? 2 : 1;
        return;
    }
    const size_t open = s.find('[');
    const std::string key = s.substr(0, open);
    const int n = open == std::string::npos ? 0 : std::atoi(s.c_str() + open + 1);
    g_LocalAddressMap[key] = address;
    if (kind == 'A') {
        counter += n + 1 + (type == 'S' ? 2 : 0);
        return;
    }
    const size_t second = open == std::string::npos ? std::string::npos : s.find('[', open + 1);
    const int m = second == std::string::npos ? 0 : std::atoi(s.c_str() + second + 1);
    counter += (n + 1) * (m + 1);
}

// First pass: declarations, labels and the instruction list.
std::vector<std::string> LayOut(CLibRoutineSet_adsp& set, Counters& c) {
    std::vector<std::string> instructions;
    for (std::string& line : set.codeLines) {
        std::string text = Upper(line);
        while (text.find('{') != std::string::npos) {
            text.resize(text.find('{'));
            const size_t close = text.find('}');
            if (close != std::string::npos) text.erase(0, close + 1);
        }
        size_t semicolon;
        while ((semicolon = text.find(';')) != std::string::npos) {
            std::string statement = TrimWhiteSpace(text.substr(0, semicolon));
            text.erase(0, semicolon + 1);
            if (statement.empty()) continue;
            if (IsDeclaration(statement)) {
                Declare(statement, c);
            } else if (statement.compare(0, 2, "MA") == 0) {
                std::string label = RemoveBlanks(statement);
                label.resize(label.find(':') == std::string::npos ? label.size() : label.find(':'));
                g_LabelAddressMap[label] = static_cast<long long>(instructions.size());
                // An instruction behind the label's ":" is the next word.
                const size_t colon = statement.find(':');
                if (colon != std::string::npos) {
                    std::string rest = TrimWhiteSpace(statement.substr(colon + 1));
                    if (!rest.empty()) instructions.push_back(std::move(rest));
                }
            } else {
                instructions.push_back(std::move(statement));
            }
        }
        line.clear();
    }
    set.codeLines.clear();
    return instructions;
}

// Labels of the used routines of imported libraries, as if their code
// followed this routine's.
void PlaceUsedRoutines(size_t end, bool high) {
    for (CLibrary* library : g_ImportedLibraries) {
        if (library == g_CurrentLibrary) continue;
        auto place = [&](CLibRoutine_adsp& routine, const char* prefix) {
            CLibRoutineSet_adsp& set = routine.Set(high);
            if (!set.called) return;
            g_LabelAddressMap[prefix + routine.GetName() + (high ? "HIGH" : "LOW")] =
                static_cast<long long>(end);
            end += set.machineCode.size() / 6;
        };
        for (auto& fn : library->functions)
            place(*fn, "@CALL@LIB@");
        for (auto& proc : library->procedures)
            place(*proc, "@CALL@LIBPROC@");
    }
}

void AssembleSet(CLibRoutine_adsp& routine, bool high, int processorCode) {
    CLibRoutineSet_adsp& set = routine.Set(high);
    Counters c;
    std::vector<std::string> instructions = LayOut(set, c);
    set.ownWorkspaceWords() = c.l;
    if (!(high && c.l == 3 && set.treeWorkspaceWords() == 0)) set.treeWorkspaceWords() += c.l;
    PlaceUsedRoutines(instructions.size(), high);
    set.machineCode.clear();
    set.machineCode.reserve(instructions.size() * 6);
    for (size_t i = 0; i < instructions.size(); ++i) {
        const int index = static_cast<int>(i);
        const size_t before = set.callTargets.size();
        CollectLibraryCalleeFromLine_adsp(instructions[i], index, routine, high ? 1 : 0, 1);
        // A call of a routine of this library keeps displacement 0 here; the
        // back end sets it through the relocation record.
        std::vector<std::string> placeholders;
        for (size_t k = before; k < set.callTargets.size(); ++k)
            for (const char* prefix : {"@CALL@LIB@", "@CALL@LIBPROC@"}) {
                const std::string label = prefix + set.callTargets[k];
                if (!g_LabelAddressMap.count(label)) {
                    g_LabelAddressMap[label] = static_cast<long long>(i);
                    placeholders.push_back(label);
                }
            }
        uint8_t word[6];
        AssembleInstruction_adsp(instructions[i], index, processorCode, word);
        for (const std::string& label : placeholders)
            g_LabelAddressMap.erase(label);
        set.machineCode.insert(set.machineCode.end(), word, word + 6);
    }
    set.runtimeCallFixups.clear();
    for (auto& fixup : g_RuntimeCallFixups)
        set.runtimeCallFixups.push_back(std::move(fixup));
    g_RuntimeCallFixups.clear();
}

void ReleaseAssemblerState() {
    ReleaseMnemonics_adsp();
    g_LabelAddressMap.clear();
    g_LocalAddressMap.clear();
    g_VariableMap.clear();
    g_GlobalAddressMap.clear();
    g_RuntimeCallFixups.clear();
}

} // namespace

bool AssembleLibrary_adsp(const BuildContext& context, const std::string& basePath, int processorCode,
                          const std::string& file) {
    const std::string binary = file.empty() ? basePath + ".BIN" : file;
    bool written = false;
    try {
        RegisterMnemonics_adsp(processorCode);
        g_RuntimeCallFixups.clear();
        for (bool functions : {false, true})
            for (bool high : {true, false}) {
                if (functions) {
                    for (auto& fn : g_CurrentLibrary->functions)
                        AssembleSet(*fn, high, processorCode);
                } else {
                    for (auto& proc : g_CurrentLibrary->procedures)
                        AssembleSet(*proc, high, processorCode);
                }
            }
        CLibrary* current = g_CurrentLibrary;
        g_CurrentLibrary = nullptr;
        ReleaseImportedLibraries();
        g_CurrentLibrary = current;
        // The old library stays whole when the new one cannot be written.
        std::string why;
        written = port::ReplaceFileFromStream(
            binary, [&](std::FILE* file) { return g_CurrentLibrary->Write(file); }, &why);
        if (!written) DiagnosticsOf(context).ReportCompileError(why, "", binary, -1);
        ReleaseAssemblerState();
        ReleaseImportedLibraries();
        return written;
    } catch (CCompilerexception& e) {
        ReleaseImportedLibraries();
        ReleaseAssemblerState();
        e.m_LineText = " ";
        e.m_LineNumber = 0;
        throw;
    }
}
