/*
 * Runs the loader on the link card's ports, with a console, keyboard and clock that live for that
 * one call.
 */
#include "linkcard_main.h"
#include "orvelload.h"

int main(int argc, char** argv) {
    return RunOnLinkCard(argc, argv, [](const std::vector<std::string>& args, ports::PortIo& io) {
        ports::StdoutConsole out;
        ports::TerminalKeyboard keys;
        ports::SystemDosClock clock;
        return dos::OrvelloadMain(args, {io, out, keys, clock});
    });
}
