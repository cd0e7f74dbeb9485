// A TTarvo on the simulated device, message boxes recorded, waits that move
// the simulator's clock, and a program folder of the test's own.
#pragma once

#include "message_service.h"
#include "tarvo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fenrik {

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes a file below the program folder.
    std::string Put(const std::string& relative, const std::string& bytes = "x");
    // A loadable ADSP-21062 process image (the scan process).
    static std::string ScanImage(const char* extension = "T91");

    std::filesystem::path folder;
    TTarvo tarvo;
    MessageRecorder messages;
    ScopedMessageService scope{&messages};
};

} // namespace fenrik
