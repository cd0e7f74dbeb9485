#include "image/image_state.h"

int g_ReportCodeSize = 0;
int g_ReportWorkspaceSize = 0;
int g_ReportStackSize = 0;

// The report sizes outlive a build, so nothing is emptied here.
void ResetImageState_adsp() {}
