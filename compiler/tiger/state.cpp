#include "tiger/state.h"
#include "tiger/asm/asm_state.h"
#include "tiger/image/image_state.h"

#include "tiger/asm/encoder.h"
#include "tiger/expr/expr_state.h"
#include "tiger/front/front.h"
#include "tiger/front/front_state.h"
#include "tiger/lib/section_routines.h"
#include "tiger/program.h"
#include "tiger/regs/regs_state.h"
#include "tiger/stmt/bus.h"

TigerFrontState g_FrontState_tiger;
TigerProgram g_Program_tiger;
TigerBusState g_BusState_tiger;
TigerRegsState g_RegsState_tiger;
TigerExprState g_ExprState_tiger;
TigerAsmState g_AsmState_tiger;
TigerImageState g_ImageState_tiger;
TigerSectionLibraries g_SectionLibraries_tiger;

void TakeBuildOptions_tiger(const BuildContext& context) {
    g_FrontState_tiger.debugMode = context.request.debugMode;
    g_FrontState_tiger.libraryDirectory = context.libraryDirectory;
    g_FrontState_tiger.diagnostics = &DiagnosticsOf(context);
    g_FrontState_tiger.languageEnglish = context.languageEnglish;
}

CDiagnostics& BuildDiagnostics_tiger() {
    return g_FrontState_tiger.diagnostics ? *g_FrontState_tiger.diagnostics : MainFrame();
}

bool BuildInEnglish_tiger() {
    return g_FrontState_tiger.languageEnglish != 0;
}

BuildContext ReportingContext_tiger() {
    return ReportingContext(g_FrontState_tiger.diagnostics, g_FrontState_tiger.languageEnglish);
}

void ResetAsmState_tiger() {
    g_AsmState_tiger = TigerAsmState{};
    g_ImageState_tiger = TigerImageState{};
}

void ResetCompilerState_tiger() {
    // The registries own their prototypes; the SELECT CASE records are core's.
    g_SelectCaseStack_tiger.clear();
    ReleaseKeywordRegistries_tiger();
    g_FrontState_tiger = TigerFrontState{}; // g_AsmLines_tiger first
    g_Program_tiger = TigerProgram{};
    g_BusState_tiger = TigerBusState{};
    g_RegsState_tiger = TigerRegsState{};
    g_ExprState_tiger = TigerExprState{};
    ResetAsmState_tiger();
    // After the registries that borrow its routines.
    g_SectionLibraries_tiger = TigerSectionLibraries{};
    ReleaseImportedLibraries_tiger();
}
