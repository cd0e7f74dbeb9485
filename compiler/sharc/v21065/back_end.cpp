// The 21065 back end: the SHARC assembly road with a boot image as its file.
#include "sharc/v21065/v21065.h"

#include "compile_error.h"
#include "port.h"
#include "sharc/image/back_end.h"
#include "sharc/image/process_image.h"

namespace {

// A file that cannot be written is reported; the download still runs.
bool WriteBootImage(const std::string& path, const SharcProcessImage& image) {
    const std::vector<uint8_t> bytes = BootImageBytes_21065(image.code);
    return port::ReplaceFileBytes(path,
                                  std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                  nullptr, port::LinkMode::Replace);
}

const ImageFileVariant_adsp kBootImage{kMaxBootWords_21065, WriteBootImage};

} // namespace

std::string RunBackEnd_21065(const std::string& baseName, uint8_t processNumber, int autostart,
                             int eventSourceIsTwo, int delay, int loops, int priority, int processorCode,
                             int writeFile, int version, int /*unused11*/, int eventSource, int atsram,
                             int /*unused14*/, int /*unused15*/, int deviceNumber,
                             const std::string& imageFile) {
    try {
        return RunBackEnd_adsp(baseName, processNumber, autostart, eventSourceIsTwo, delay, loops, priority,
                               processorCode, writeFile, version, 0, eventSource, atsram, 0, nullptr, nullptr,
                               deviceNumber, &kBootImage, imageFile);
    } catch (CCompilerexception& e) {
        // The assembly lines have no source position any more.
        e.m_LineText.assign(1, ' ');
        e.m_LineNumber = 0;
        throw;
    }
}
