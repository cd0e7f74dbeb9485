/*
 * Hands one of two progress positions to the build's callback, if any.
 */
#include "build_progress.h"

void ReportBuildProgress(const BuildContext& context, int withOptimizer, int without) {
    if (context.progress) context.progress(context.request.optimize ? withOptimizer : without);
}
