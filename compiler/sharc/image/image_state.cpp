#include "image/image_state.h"

int g_ReportCodeSize = 0;
int g_ReportWorkspaceSize = 0;
int g_ReportStackSize = 0;
void (*g_BackEndProgressHook_adsp)(int position) = nullptr;

// The report sizes outlive a build, so nothing is emptied here.
void ResetImageState_adsp() {}
