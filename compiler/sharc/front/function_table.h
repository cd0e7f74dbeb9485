// The built-in function table of the 21062/21160 registry (57 keywords).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

class Cftocken_adsp;

using FunctionPrototypes_adsp = std::vector<std::pair<std::string, std::unique_ptr<Cftocken_adsp>>>;

// One new prototype per keyword of the function table, in table order, built
// with the processor code. Provided by the built-in functions stage.
FunctionPrototypes_adsp CreateFunctionPrototypes_adsp(int processorCode);
