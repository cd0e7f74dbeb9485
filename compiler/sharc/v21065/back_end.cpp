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

std::string RunBackEnd_21065(const BuildContext& context, BackEndArgs_adsp args) {
    args.variant = &kBootImage;
    // No trace and no local-variable bar on the 21065L.
    args.trace = nullptr;
    args.localVariables = 0;
    args.localSymbols = nullptr;
    try {
        return RunBackEnd_adsp(context, args);
    } catch (CCompilerexception& e) {
        // The assembly lines have no source position any more.
        e.m_LineText.assign(1, ' ');
        e.m_LineNumber = 0;
        throw;
    }
}
