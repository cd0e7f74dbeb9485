// The trace window's device: the device library's DATA, value and memory
// entries for one device number.
#pragma once

#include "trace_model.h"

class Tarvo32TraceDevice : public TraceDevice {
public:
    explicit Tarvo32TraceDevice(int deviceNumber) : m_device(static_cast<uint16_t>(deviceNumber)) {}
    int32_t GetValue(int valueNumber) override;
    int ReadData(int dataNumber, int count, int32_t* destination) override;
    void WriteData(int dataNumber, int first, int count, const int32_t* source) override;
    int32_t ReadMemory(int32_t address) override;

private:
    uint16_t m_device;
};
