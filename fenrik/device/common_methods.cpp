#include "common_methods.h"

#include "common.h"
#include "message_service.h"
#include "port.h"
#include "program_folder.h"
#include "tarvo.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace fenrik {

namespace {

const std::string kCrLf2 = "\r\n\r\n";

std::string ErrorTextOf(const TETarvo& e) {
    return e.Text().empty() ? std::string(e.what()) : e.Text();
}

// Up to retries + 1 tries; a box with the prefix and the error after the last.
template <typename F> bool Try(int retries, const std::string& prefix, bool showErrors, F&& operation) {
    for (int attempt = 0;; ++attempt) {
        try {
            operation();
            return true;
        } catch (const TETarvo& e) {
            SleepMs(5);
            if (attempt >= retries) {
                if (showErrors) ShowError(prefix + ErrorTextOf(e));
                return false;
            }
        }
    }
}

TTarvo& Device() {
    if (!GTarvo) throw TETarvo("Tarvo-error : no device component");
    return *GTarvo;
}

// Names not in the table choose the TigerSHARC.
TTarvoSystem SystemOfCpu(const std::string& cpu) {
    const TarvoSystemInfo* info = FindSystemByName(cpu);
    return info ? info->system : TTarvoSystem::ADSP_T11;
}

} // namespace

bool TarvoGetProcessorType(int retries, std::string& name) {
    return Try(retries, "Tarvo Communication (Processor_Type)" + kCrLf2, true,
               [&] { Device().Processor_Type(name); });
}

bool TarvoBoot(int retries, const std::string& cpu, bool showSuccess) {
    const std::string prefix = "Tarvo Communication" + kCrLf2;
    Device().TarvoSystem = SystemOfCpu(cpu);
    if (!Try(retries, prefix, true, [] { Device().BootTarvoSystem(); })) return false;
    int32_t answer = 0;
    if (!Try(retries, prefix, true, [&] { answer = Device().Test_Version(); })) return false;
    if (answer != 0) {
        ShowError(prefix + "Test Tarvo failure.");
        return false;
    }
    if (showSuccess) ShowInformation(prefix + "Boot Tarvo successful.");
    return true;
}

bool TarvoLoadProcess(int retries, const std::string& processFile, const std::string& cpu, bool showSuccess) {
    if (processFile.empty()) {
        ShowError("Please choose a process file.");
        return false;
    }
    // Relative paths are taken against the program folder; the folder must exist.
    std::string normal = processFile;
    for (char& c : normal)
        if (c == '\\') c = '/';
    const size_t slash = normal.find_last_of('/');
    const std::string folderPart = slash == std::string::npos ? std::string() : normal.substr(0, slash + 1);
    const std::string fileName = slash == std::string::npos ? normal : normal.substr(slash + 1);
    std::error_code ec;
    std::filesystem::path folder;
    if (folderPart.empty()) {
        folder = ProgramFolder();
    } else {
        auto found = port::ResolvePathNoCase(folderPart, ProgramFolder());
        if (!found || !std::filesystem::is_directory(*found, ec)) {
            ShowError("Please choose an existing file.");
            return false;
        }
        folder = *found;
    }
    if (!std::filesystem::is_directory(folder, ec)) {
        ShowError("Please choose an existing file.");
        return false;
    }
    if (fileName.empty()) {
        ShowError("It was not possible to extract a process name from given path.");
        return false;
    }
    const int32_t number = ExtractProcessNumber(fileName);
    if (number <= 0) {
        ShowError("It was not possible to extract a process number from given path.");
        return false;
    }
    std::string fileSystem;
    FileCharToTarvoSystem(fileName, fileSystem);
    if (fileSystem != cpu && !AskOkCancel(MessageIcon::Warning, "The chosen process ist for a " + fileSystem +
                                                                    " Tarvo system. Use anyway?"))
        return false;
    const std::string n = std::to_string(number);
    if (!Try(retries, "Tarvo Communication (Stop_Process" + n + ")" + "\r\n" + "\r\n", true,
             [&] { Device().Stop_Process(number); }))
        return false;
    const std::string path = (folder / fileName).string();
    if (!Try(retries, "Tarvo Communication (Load_Process " + n + ")" + "\r\n" + "\r\n", true,
             [&] { Device().Load_Process(path); }))
        return false;
    if (showSuccess) ShowInformation("Tarvo Communication" + kCrLf2 + "Load process " + n + " successful.");
    return true;
}

bool TarvoStartProcess(int retries, int32_t number) {
    return Try(retries,
               "Tarvo Communication (Start_Process Process " + std::to_string(number) + ")" + "\r\n" + "\r\n",
               true, [&] { Device().Start_Process(number); });
}

bool TarvoSetProcessDelay(int retries, int32_t delay, int32_t number, bool showSuccess) {
    if (!Try(retries,
             "Tarvo Communication (Set_Processdelay Process " + std::to_string(number) + ")" + "\r\n" +
                 "\r\n",
             true, [&] { Device().Set_Globaldelay(number, delay); }))
        return false;
    if (showSuccess) ShowInformation("Tarvo Communication" + kCrLf2 + "Set Processdelay successful.");
    return true;
}

int32_t TarvoGetProcessDelay(int retries, int32_t number) {
    int32_t delay = -1;
    if (!Try(retries,
             "Tarvo Communication (Get_Processdelay Process " + std::to_string(number) + ")" + "\r\n" +
                 "\r\n",
             true, [&] { delay = Device().Get_Par(number - 90); }))
        return -1;
    return delay;
}

void TarvoIndexAndBuffer(int retries, int32_t dataNumber, bool showErrors,
                         std::pair<int32_t, int32_t>& result) {
    result = {0, 0};
    std::vector<int32_t> buffer(200, 0);
    if (Try(retries, "Tarvo Communication (GetData_Long)" + kCrLf2, showErrors,
            [&] { Device().GetData_Long(static_cast<int16_t>(dataNumber + 1), buffer, 1, 4); }))
        result = {buffer[3], buffer[2]};
}

void FileCharToTarvoSystem(const std::string& fileName, std::string& cpu) {
    cpu.clear();
    const size_t slash = fileName.find_last_of("/\\:");
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return;
    const std::string ext = fileName.substr(dot);
    if (ext.size() < 4) return;
    if (const TarvoSystemInfo* info = FindSystemByLetter(port::ToUpperAscii(ext.substr(2, 1))[0]))
        cpu = info->name;
}

void TarvoSystemToFileChar(const std::string& cpu, std::string& letter) {
    const TarvoSystemInfo* info = FindSystemByName(cpu);
    letter = info ? std::string(1, info->letter) : std::string();
}

} // namespace fenrik
