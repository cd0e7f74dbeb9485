#include "build_progress.h"

void (*g_BuildProgressHook)(int position) = nullptr;

void ReportBuildProgress(const BuildRequest& request, int withOptimizer, int without) {
    if (g_BuildProgressHook) g_BuildProgressHook(request.optimize ? withOptimizer : without);
}

void ReportBuildProgress(const BuildContext& context, int withOptimizer, int without) {
    const int position = context.request.optimize ? withOptimizer : without;
    if (context.progress)
        context.progress(position);
    else if (g_BuildProgressHook)
        g_BuildProgressHook(position);
}
