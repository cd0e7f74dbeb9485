// Writes a generated process to stdout: gen_process
// straight|ifchain|nested|mixed|consttower|sums|deepsums LINES [OPT_LEVEL [MAXDEPTH]] [--integers] [--c]
// With --c, its translation into C instead.
#include "process_gen.h"
#include "process_to_c.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

// Turns the command line into one generated process on stdout. The two flags are filtered out
// wherever they stand, and what is left is read by position: shape, line count, optimisation
// level, depth. Bad usage and an unknown shape both return 2 before anything reaches stdout, so a
// redirected file stays empty.
int main(int argc, char** argv) {
    // --integers anywhere: a process without floats (the Mibo has none).
    bool floats = true;
    bool inC = false;
    std::vector<const char*> args;
    for (int i = 0; i < argc; ++i)
        if (std::strcmp(argv[i], "--integers") == 0)
            floats = false;
        else if (std::strcmp(argv[i], "--c") == 0)
            inC = true;
        else
            args.push_back(argv[i]);
    // args keeps the program name at index 0, so three entries mean that shape and line count are
    // present.
    if (args.size() < 3) {
        std::fprintf(stderr,
                     "usage: gen_process straight|ifchain|nested|mixed|consttower|sums|deepsums LINES "
                     "[OPT_LEVEL [MAXDEPTH]] [--integers] [--c]\n");
        return 2;
    }
    const std::pair<const char*, bench::Shape> shapes[] = {
        {"straight", bench::Shape::Straight},     {"ifchain", bench::Shape::IfChain},
        {"nested", bench::Shape::NestedIf},       {"mixed", bench::Shape::Mixed},
        {"consttower", bench::Shape::ConstTower}, {"sums", bench::Shape::Sums},
        {"deepsums", bench::Shape::DeepSums}};
    const auto* shape = std::find_if(std::begin(shapes), std::end(shapes),
                                     [&](const auto& s) { return std::strcmp(args[1], s.first) == 0; });
    if (shape == std::end(shapes)) return 2;
    const int lines = std::atoi(args[2]);
    const int optLevel = args.size() > 3 ? std::atoi(args[3]) : 0;
    // A depth can only be given after a level. Without one, "deepsums 500 1" gets depth 16 and
    // "sums 500 1" gets 8000.
    const int maxDepth = args.size() > 4                           ? std::atoi(args[4])
                         : shape->second == bench::Shape::DeepSums ? 16
                                                                   : 8000;
    std::string text = bench::GenerateProcess(shape->second, lines, optLevel, maxDepth, floats);
    // The translator takes the generated text as its input, so --integers also shapes the C
    // output.
    if (inC) text = bench::TranslateToC(text);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
