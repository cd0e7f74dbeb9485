/*
 * Runs sedna within a link-card session, handing it the card's ports and a console.
 */
#include "linkcard_main.h"
#include "sedna.h"

int main(int argc, char** argv) {
    return RunOnLinkCard(argc, argv, [](const std::vector<std::string>& args, ports::PortIo& io) {
        ports::StdoutConsole out;
        return dos::SednaMain(args, {io, out});
    });
}
