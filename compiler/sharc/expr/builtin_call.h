// The built-in function generator base, as far as the expression compiler
// calls it (Generate, GetResultType); the registry g_FunctionMap is the
// front end's.
#pragma once

#include "sharc/builtins/cftocken_adsp.h"
#include "sharc/front/front_state.h"
