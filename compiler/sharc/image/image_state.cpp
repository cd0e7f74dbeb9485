#include "image/image_state.h"

ImageState_adsp& ImageState() {
    static ImageState_adsp state;
    return state;
}

void (*g_BackEndProgressHook_adsp)(int position) = nullptr;

void ResetImageState_adsp() {
    ImageState() = ImageState_adsp{};
}
