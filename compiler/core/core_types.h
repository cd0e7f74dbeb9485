// Collection types shared by every compiler: the framework's string arrays,
// word arrays and string maps map onto these.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

using StringArray = std::vector<std::string>;
using IntArray = std::vector<int32_t>;
using StringMap = std::unordered_map<std::string, std::string>;
