// Writes a generated process to stdout: gen_process straight|ifchain|nested|mixed|consttower LINES [OPT_LEVEL
// [MAXDEPTH]]
#include "process_gen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(
            stderr,
            "usage: gen_process straight|ifchain|nested|mixed|consttower LINES [OPT_LEVEL [MAXDEPTH]]\n");
        return 2;
    }
    bench::Shape shape = bench::Shape::Straight;
    if (std::strcmp(argv[1], "ifchain") == 0)
        shape = bench::Shape::IfChain;
    else if (std::strcmp(argv[1], "nested") == 0)
        shape = bench::Shape::NestedIf;
    else if (std::strcmp(argv[1], "mixed") == 0)
        shape = bench::Shape::Mixed;
    else if (std::strcmp(argv[1], "consttower") == 0)
        shape = bench::Shape::ConstTower;
    else if (std::strcmp(argv[1], "straight") != 0)
        return 2;
    const int lines = std::atoi(argv[2]);
    const int optLevel = argc > 3 ? std::atoi(argv[3]) : 0;
    const int maxDepth = argc > 4 ? std::atoi(argv[4]) : 8000;
    const std::string text = bench::GenerateProcess(shape, lines, optLevel, maxDepth);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
