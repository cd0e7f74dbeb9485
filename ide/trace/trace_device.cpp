/*
 * Forwards the trace window's device calls to the device library for one device number; all values
 * travel as 32-bit words.
 */
#include "trace_device.h"

#include "tarvo32_client.h"

int32_t Tarvo32TraceDevice::GetValue(int valueNumber) {
    int32_t value = 0;
    tarvo32::Ord404_GetValue(m_device, valueNumber, &value);
    return value;
}

int Tarvo32TraceDevice::ReadData(int dataNumber, int count, int32_t* destination) {
    // The start is fixed at 1, so a read covers elements 1 to count.
    return tarvo32::Ord24_GetData(destination, 2, static_cast<int16_t>(dataNumber), 1, count, m_device);
}

void Tarvo32TraceDevice::WriteData(int dataNumber, int first, int count, const int32_t* source) {
    tarvo32::Ord29_SetData(source, 2, static_cast<int16_t>(dataNumber), first, count, m_device);
}

int32_t Tarvo32TraceDevice::ReadMemory(int32_t address) {
    int32_t word = 0;
    tarvo32::Ord699_ReadMemory(address, 1, &word, m_device);
    return word;
}
