#include "opt_state.h"

OptState_adsp& OptState() {
    static OptState_adsp state;
    return state;
}

void ResetOptState_adsp() {
    OptState() = OptState_adsp{};
}
