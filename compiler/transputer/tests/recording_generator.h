// A statement generator for tests: says which keyword got which line.
#pragma once

#include "transputer/front/registry.h"

namespace transputer_test {

class Recording : public transputer::Ctocken {
public:
    using Ctocken::Ctocken;
    std::string Generate(const std::string& line) override { return m_Keyword + ":" + line; }
};

} // namespace transputer_test
