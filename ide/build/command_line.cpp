/*
 * Keeps the last argument after the program name as the startup file; earlier ones are
 * overwritten, and with none it stays at its default.
 */
#include "command_line.h"

StartupOptions ParseCommandLine(const std::vector<std::string>& args) {
    StartupOptions o;
    for (const auto& a : args)
        o.file = a;
    return o;
}

StartupOptions ParseCommandLine(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return ParseCommandLine(args);
}

void ApplyStartupOptions(const StartupOptions&) {}

std::string CommandLineUsage() {
    return {};
}
