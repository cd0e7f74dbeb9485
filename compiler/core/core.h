// Everything the compilers use of the core services.
#pragma once

#include "compile_error.h"
#include "compiler_state.h"
#include "control_flow.h"
#include "core_types.h"
#include "normalize.h"
#include "preprocessor.h"
#include "reserved_words.h"
#include "string_literals.h"
#include "system_symbols.h"
#include "text_utils.h"
