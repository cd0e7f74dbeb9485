// The whole build's progress: every stage of every target reports its
// position to the callback its build's context carries (the progress dialog).
#pragma once

#include "build_request.h"

// Reports to the context's progress callback, when it has one, the first
// position when the request's optimiser runs, else the second.
void ReportBuildProgress(const BuildContext& context, int withOptimizer, int without);
