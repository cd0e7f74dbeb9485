#include "build_bridge.h"

void RunGuiBuild(GuiBuildJob& job, BuildOutput& out) {
    BuildHooks hooks;
    // The window asked "Save changes?" before the build started.
    hooks.confirmSave = [] { return true; };
    hooks.messageBox = [&job](const std::string& text) { job.boxes.push_back(text); };
    hooks.inputs = job.inputs;
    switch (job.kind) {
    case BuildKind::Compile:
        job.result = RunCompile(job.doc, out, hooks);
        break;
    case BuildKind::MakeBinFile:
        job.result = RunMakeBinFile(job.doc, out, job.outputName, hooks);
        break;
    case BuildKind::MakeLibFile:
        job.result = RunMakeLibFile(job.doc, out, job.outputName, hooks);
        break;
    }
}
