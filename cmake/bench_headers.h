// The benchmarks' precompiled header: the standard headers and the benchmark library's.
#pragma once
#include "std_headers.h"
#include <benchmark/benchmark.h>
