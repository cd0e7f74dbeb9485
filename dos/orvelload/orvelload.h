// Orvelload: loads one transputer process file into a link card whose
// resident driver runs, then sets the process's Delay and Number of Loops.
#pragma once

#include "link.h"
#include "ports.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dos {

struct LoaderEnv {
    ports::PortIo& io;
    ports::Console& out;
    ports::Keyboard& keys;
    ports::DosClock& clock;
};

class Orvelload {
public:
    explicit Orvelload(LoaderEnv env) : env_(env) {}

    // 1 loaded (with a base below 1: read and checked only), 0 not loaded.
    int LoadProcessOverLink(const std::string& fileName, int16_t base);
    // 1 go on, 2 the user declined, 3 no answer, else the reply code.
    int QueryCardDriver(int16_t base);
    int LoadProcessFileAtDefaultPort(const std::string& fileName);
    int LoadDefaultProcessFile();
    static int32_t GetLoaderVersionA() { return 1002; }
    static int32_t GetLoaderVersionB() { return 2000001; }

    int CardType() const { return cardType_; }
    int SecondByte() const { return secondByte_; }
    int32_t DriverVersion() const { return driverVersion_; }

private:
    bool AskOldVersion();
    void Pause();
    LinkPort Link(int16_t base) const { return {env_.io, base, kOrvelloadPollLimit}; }

    LoaderEnv env_;
    int cardType_ = 0;
    int secondByte_ = 0;
    int32_t driverVersion_ = 0;
};

// The command line (arguments without the program name). Exit status: 0
// loaded or usage asked for, 1 not loaded, 2 bad arguments.
int OrvelloadMain(const std::vector<std::string>& args, LoaderEnv env);

} // namespace dos
