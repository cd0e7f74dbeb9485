#include "sharc/image/image_state.h"

void (*g_BackEndProgressHook_adsp)(int position) = nullptr;
