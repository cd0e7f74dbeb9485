// The build request and the compiler targets live in the compiler core; the
// IDE reaches a compiler only through a target's descriptor.
#pragma once

#include "build_request.h"
#include "target.h"
