// The SHARC statement table: which keyword is filed with which generator, for
// the 21062/21160 registry (82 keywords) and its 21065 subset (43 keywords).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

class Ctocken_adsp;

using StatementPrototypes_adsp = std::vector<std::pair<std::string, std::unique_ptr<Ctocken_adsp>>>;

// One new prototype per keyword of the table, in table order, built with the
// processor code; LIB_ENDSUB and LIB_ENDFUNCTION get an object each. With
// only21065 set, only the keywords that the ADSP-21065L registry files.
StatementPrototypes_adsp CreateStatementPrototypes_adsp(int processorCode, bool only21065 = false);

// Files the prototypes of CreateStatementPrototypes_adsp in the registry,
// which owns them from then on (a key already present gets the new object).
template <class Registry>
void FillStatementMap_adsp(Registry& registry, int processorCode, bool only21065 = false) {
    for (auto& [keyword, prototype] : CreateStatementPrototypes_adsp(processorCode, only21065))
        registry.Own(keyword, std::move(prototype));
}
