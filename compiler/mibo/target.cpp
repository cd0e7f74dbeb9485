// The Mibo co-processor target in the core's target table.
#include "mibo_target.h"

#include "lib/library_build.h"
#include "lib/library_file.h"

#include "front/front.h"

#include "build_settings.h"
#include "compile_error.h"
#include "compiler_state.h"
#include "diagnostics.h"
#include "port.h"
#include "state.h"

namespace {

// The front end runs whole; the assembler and the process image are not
// part of this program yet, which the build says instead of pretending.
BuildResult BuildMiboProcess(const BuildRequest& request) {
    const int errorsBefore = MainFrame().ErrorCount();
    CompileSource_mibo(request);
    BuildResult result;
    if (MainFrame().ErrorCount() > errorsBefore) return result;
    CCompilerexception e(1);
    e.m_Detail = port::Utf8ToCp1252(
        g_LanguageEnglish
            ? "The Mibo back end (assembler and process image) is missing: the build ends after "
              "the assembly text."
            : "Das Mibo-Backend (Assembler und Prozessabbild) fehlt: die Übersetzung endet nach dem "
              "Assemblertext.");
    throw e;
}

} // namespace

CompilerTarget MiboTarget() {
    CompilerTarget target;
    target.name = "Mibo";
    target.family = CompilerFamily::Mibo;
    target.processorCodes = {0x9001};
    target.build = BuildMiboProcess;
    target.buildLibrary = BuildMiboLibrary;
    target.reset = [] {
        ResetCompilerState_mibo();
        ResetCoreState();
    };
    return target;
}

void RegisterMiboCompiler() {
    InstallLibraryReader_mibo();
    RegisterTarget(MiboTarget());
}
