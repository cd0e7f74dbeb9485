// The card session around a link-card tool: the simulated card from the
// environment, its state kept after the run.
#pragma once

#include "link_card.h"

#include <cstdio>
#include <string>
#include <vector>

template <typename Run> int RunOnLinkCard(int argc, char** argv, Run run) {
    ports::sim::LinkCardSession card;
    std::string error;
    if (!card.Open(error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    int status = run(std::vector<std::string>(argv + 1, argv + argc), card.Io());
    if (!card.Save(error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return status == 0 ? 1 : status;
    }
    return status;
}
