/*
 * Defines the objects that hold the SHARC stages' state for one build and resets them together. A
 * build hands over its diagnostics and language through TakeReporting_adsp, and the reporting
 * functions then read both from g_ExprState_adsp. The reset frees leftover imported libraries
 * first and then assigns fresh structs, which replaces the reporting settings as well.
 */
#include "sharc/state.h"

#include "build_settings.h"
#include "compiler_state.h"
#include "sharc/asm/compute_encoders.h"
#include "sharc/chip/chip_tables.h"
#include "sharc/expr/expression.h"
#include "sharc/v21065/v21065.h"

#include <algorithm>
#include <vector>

FrontState_adsp g_FrontState_adsp;
ProgramState_adsp g_Program_adsp;
ExprState_adsp g_ExprState_adsp;

CDiagnostics& BuildDiagnostics_adsp() {
    // Until a build has handed over its diagnostics, messages go to the main frame.
    return g_ExprState_adsp.diagnostics ? *g_ExprState_adsp.diagnostics : MainFrame();
}

void TakeReporting_adsp(const BuildContext& context) {
    g_ExprState_adsp.diagnostics = &DiagnosticsOf(context);
    g_ExprState_adsp.languageEnglish = context.languageEnglish;
}

bool BuildInEnglish_adsp() {
    return g_ExprState_adsp.languageEnglish != 0;
}

BuildContext ReportingContext_adsp() {
    return ReportingContext(g_ExprState_adsp.diagnostics, g_ExprState_adsp.languageEnglish);
}
RegisterPool_adsp g_RegisterPool_adsp;
StmtState_adsp g_StmtState_adsp;
AsmState_adsp g_AsmState_adsp;
OptState_adsp g_OptState_adsp;
ImageState_adsp g_ImageState_adsp;
State_21065 g_State_21065;

void ResetCompilerState_adsp() {
    // The libraries a build imported are its own: a build that stopped
    // before its back end freed them leaves them to this reset.
    std::vector<CLibrary*> libraries;
    // The global list is emptied before the first deletion, so a second reset finds none of these
    // pointers.
    libraries.swap(g_ImportedLibraries);
    // Sorting puts equal pointers side by side so that unique can drop them: A, B, A becomes A, A,
    // B and then A, B, and no library is deleted twice.
    std::sort(libraries.begin(), libraries.end());
    libraries.erase(std::unique(libraries.begin(), libraries.end()), libraries.end());
    for (CLibrary* library : libraries)
        if (library != g_CurrentLibrary) DeleteImportedLibrary_adsp(library);
    g_FrontState_adsp = FrontState_adsp{};
    g_Program_adsp = ProgramState_adsp{};
    g_ExprState_adsp = ExprState_adsp{};
    ForgetRememberedCompiles_adsp();
    g_RegisterPool_adsp = RegisterPool_adsp{};
    g_StmtState_adsp = StmtState_adsp{};
    g_AsmState_adsp = AsmState_adsp{};
    g_OptState_adsp = OptState_adsp{};
    g_ImageState_adsp = ImageState_adsp{};
    g_State_21065 = State_21065{};
}

void ResetSharcTarget() {
    ResetCompilerState_adsp();
    ResetCoreState();
}
