/*
 * Holds the front end's state; resetting by assignment keeps references such as g_ElsePassed
 * valid.
 */
#include "front/front_state.h"

namespace transputer {

FrontState g_FrontState;

void ResetFrontState() {
    g_FrontState = FrontState{};
}

} // namespace transputer
