// The device commands of the forms and the program start: each catches the
// component's error, shows it in a message box and answers false (or -1)
// instead. Also the processor letters of process file names.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace fenrik {

bool TarvoGetProcessorType(int retries, std::string& name);
bool TarvoBoot(int retries, const std::string& cpu, bool showSuccess);
bool TarvoLoadProcess(int retries, const std::string& processFile, const std::string& cpu, bool showSuccess);
bool TarvoStartProcess(int retries, int32_t number);
bool TarvoSetProcessDelay(int retries, int32_t delay, int32_t number, bool showSuccess);
// -1 when the read failed.
int32_t TarvoGetProcessDelay(int retries, int32_t number);
// Elements 4 and 3 of the status array n + 1; both 0 when the read fails.
void TarvoIndexAndBuffer(int retries, int32_t dataNumber, bool showErrors,
                         std::pair<int32_t, int32_t>& result);

// "Test.T91" -> "ADSP"; empty when the extension says nothing.
void FileCharToTarvoSystem(const std::string& fileName, std::string& cpu);
// "ADSP" -> "9"; empty for an unknown name.
void TarvoSystemToFileChar(const std::string& cpu, std::string& letter);

} // namespace fenrik
