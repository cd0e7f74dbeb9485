#include "parameter_logic.h"

#include "dialog_logic.h"
#include "ide_globals.h"
#include "port.h"
#include "tarvo32_client.h"

int16_t ParameterDevice::GetParBlock(int32_t* values, uint16_t device) {
    return tarvo32::Ord410_GetParBlock(1, kParCount, values, device);
}
int16_t ParameterDevice::GetFParBlock(float* values, uint16_t device) {
    return tarvo32::Ord411_GetFParBlock(1, kFParCount, values, device);
}
int16_t ParameterDevice::SetValue(uint16_t device, int32_t number, int32_t v) {
    return tarvo32::Ord402_SetValue(device, number, v);
}
int16_t ParameterDevice::SetFloatValue(uint16_t device, int32_t number, float v) {
    return tarvo32::Ord403_SetFloatValue(device, number, v);
}
int16_t ParameterDevice::GetValue(uint16_t device, int32_t number, int32_t* v) {
    return tarvo32::Ord404_GetValue(device, number, v);
}
int16_t ParameterDevice::Workload(uint16_t device) {
    return tarvo32::Ord129_Workload(device);
}
int32_t ParameterDevice::FreeMemory(uint16_t device) {
    return tarvo32::Ord130_FreeMemory(device);
}
int32_t ParameterDevice::FreeMemoryKind(int32_t kind, uint16_t device) {
    return tarvo32::Ord650_FreeMemoryKind(kind, device);
}

int DelayValueNumber(int process) {
    return process <= 10 ? 910 + process : 5900 + process;
}
int ErrorValueNumber(int process) {
    return process <= 10 ? 950 + process : 5940 + process;
}

std::string DelayUnitLabel(int processorCode, int lowPriority) {
    if (processorCode == 21062) return lowPriority ? "in 100µs" : "in 25 ns";
    if (IsSharcCode(processorCode)) return lowPriority ? "in 50µs" : "in 25 ns";
    return lowPriority ? "in 64 µs" : "in µs";
}

std::string RuntimeErrorText(int32_t code, int32_t timingErrors, bool english) {
    struct Text {
        int32_t code;
        const char *en, *de;
    };
    // German texts in Windows-1252, as the rest of the window's texts.
    static const Text texts[] = {{1, "Division by zero", "Division durch Null"},
                                 {2, "SQRT from negative value", "Wurzel aus negativer Zahl"},
                                 {10, "Data index (global) too large", "Data-Index (global) zu gro\xDF"},
                                 {11, "Data index (global) <1", "Data-Index (global) <1"},
                                 {12, "Array index (local) too large", "Array-Index (lokal) zu gro\xDF"},
                                 {13, "Array index (local) <1", "Array-Index (lokal) <1"}};
    if (code == 0) return {};
    if (code == 20)
        return (english ? "Timing error - total: " : "Timing-Fehler - Anzahl: ") +
               std::to_string(timingErrors);
    for (const Text& t : texts)
        if (t.code == code) return port::Cp1252ToUtf8(english ? t.en : t.de);
    return (english ? "Unknown error. Number: " : "Unbekannter Fehler. Nummer: ") + std::to_string(code);
}

CParameterLogic::CParameterLogic(ParameterDevice* device) : device_(device) {
    static ParameterDevice library;
    if (!device_) device_ = &library;
}

void CParameterLogic::Bind(int process, int code, int low, int32_t viewDelay) {
    processNumber = process;
    processorCode = code;
    lowPriority = low;
    delay = viewDelay;
}

CParameterLogic::Result CParameterLogic::Tick(int deviceNumber) {
    if (!m_PollingEnabled || deviceNumber <= 0) return Result::Skipped;
    const auto dev = uint16_t(deviceNumber);
    if (device_->GetParBlock(par.data(), dev) != 0) return Result::Failed;
    if (!device_->GetValue(dev, DelayValueNumber(processNumber), &delay)) return Result::Failed;
    int32_t error = 0, timingErrors = 0;
    if (!device_->GetValue(dev, ErrorValueNumber(processNumber), &error)) return Result::Failed;
    if (error == 20 && !device_->GetValue(dev, 1, &timingErrors)) return Result::Failed;
    status = RuntimeErrorText(error, timingErrors, g_LanguageEnglish != 0);
    if (processorCode != 200 && device_->GetFParBlock(fpar.data(), dev) != 0) return Result::Failed;
    if (tick < 4) {
        ++tick;
    } else {
        tick = 0;
        busy = device_->Workload(dev);
        if (IsSharcCode(processorCode)) {
            pm = device_->FreeMemoryKind(1, dev) * 6;
            dm = device_->FreeMemoryKind(3, dev) * 4;
            dx = device_->FreeMemoryKind(4, dev) * 4;
        } else {
            freeMemory = device_->FreeMemory(dev);
        }
    }
    return Result::Done;
}

CParameterLogic::Result CParameterLogic::Send(int deviceNumber, const std::function<void()>& afterDelay) {
    if (deviceNumber < 1) return Result::Skipped;
    const auto dev = uint16_t(deviceNumber);
    for (int k = 1; k <= kParCount; ++k) {
        if (!edited[size_t(k)]) continue;
        if (!device_->SetValue(dev, 1000 + k, par[size_t(k - 1)])) return Result::Failed;
        edited[size_t(k)] = 0;
    }
    if (edited[kDelayMark]) {
        if (!device_->SetValue(dev, DelayValueNumber(processNumber), delay)) return Result::Failed;
        edited[kDelayMark] = 0;
    }
    if (afterDelay) afterDelay();
    if (processorCode != 200)
        for (int k = 1; k <= kFParCount; ++k) {
            if (!edited[size_t(kFParMark + k)]) continue;
            if (!device_->SetFloatValue(dev, 1100 + k, fpar[size_t(k - 1)])) return Result::Failed;
            edited[size_t(kFParMark + k)] = 0;
        }
    return Result::Done;
}

std::string CParameterLogic::ParText(int k) const {
    const int32_t v = par[size_t(k - 1)];
    return hex[size_t(k - 1)] ? WriteHexText(v) : std::to_string(v);
}

std::string CParameterLogic::FParText(int k) const {
    return port::FormatPrintfG(fpar[size_t(k - 1)], 6);
}

bool CParameterLogic::TakeParText(int k, const std::string& text) {
    int32_t& v = par[size_t(k - 1)];
    return hex[size_t(k - 1)] ? ReadHexText(text, v) : ParseDialogInt(text, v);
}

bool CParameterLogic::TakeFParText(int k, const std::string& text) {
    size_t end = 0;
    const double v = port::StrToDouble(text, &end);
    if (end == 0) return false;
    fpar[size_t(k - 1)] = float(v);
    return true;
}
