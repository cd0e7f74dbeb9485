// What the library tests share.
#pragma once

#include "error_of.h"

#include <functional>
