// The evaluator is written in its header. Its copy here is compiled with this
// file's options; a build that links this library ahead of a test program's
// own sources (CI's, whose test sources are not optimised) runs this one.
#include "evaluator.h"

[[gnu::used]] static const auto kRunCompiledHere = &transputer_test::Evaluator::Run;
