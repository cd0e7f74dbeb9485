// The whole build's progress: every stage of every target reports its
// position to the one hook the IDE points at its progress dialog.
#pragma once

#include "build_request.h"

// Called with the progress position; null when nobody listens. Not per-build.
extern void (*g_BuildProgressHook)(int position);

// Reports the first position when the request's optimiser runs, else the second.
void ReportBuildProgress(const BuildRequest& request, int withOptimizer, int without);
// The same to the context's progress callback, else to the hook.
void ReportBuildProgress(const BuildContext& context, int withOptimizer, int without);
