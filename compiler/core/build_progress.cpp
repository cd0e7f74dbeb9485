#include "build_progress.h"

void (*g_BuildProgressHook)(int position) = nullptr;

void ReportBuildProgress(const BuildRequest& request, int withOptimizer, int without) {
    if (g_BuildProgressHook) g_BuildProgressHook(request.optimize ? withOptimizer : without);
}
