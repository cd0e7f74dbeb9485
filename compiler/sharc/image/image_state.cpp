#include "image_state.h"

void ResetImageState_adsp() {}
