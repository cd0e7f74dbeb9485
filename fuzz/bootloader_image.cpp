// Load Bootloader's reader of a Mibo process image (.TTI), ReadBootloaderImage.
// Input: the file. A file it takes holds exactly its header, the code and
// table blocks and the password, each within what the co-processor has room
// for, and nothing behind them; the blocks it hands on are the file's words.
#include "fuzz_support.h"

#include "zentrel_device.h"

#include <cstdint>
#include <string>

namespace {

void PutWord(std::string& bytes, int32_t word) {
    for (int shift = 0; shift < 32; shift += 8)
        bytes += static_cast<char>(static_cast<uint32_t>(word) >> shift & 0xFF);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path path = fuzz::ScratchDir() / "x.TTI";
    fuzz::WriteFile(path, file);
    BootloaderImage image;
    if (ReadBootloaderImage(path.string(), image) != BootloaderFileError::None) return 0;
    FUZZ_CHECK(image.code.size() <= size_t(kBootloaderMaxCode) &&
               image.table.size() <= size_t(kBootloaderMaxTable));
    FUZZ_CHECK(image.password.size() <= size_t(kBootloaderMaxPassword));
    // The file again from what was read: the version word, then the rest as read.
    std::string again(file.substr(0, 4));
    for (int32_t word : {kBootloaderMarker, static_cast<int32_t>(image.code.size()),
                         static_cast<int32_t>(image.table.size())})
        PutWord(again, word);
    for (const std::vector<int32_t>* block : {&image.code, &image.table}) {
        for (int32_t word : *block)
            PutWord(again, word);
    }
    PutWord(again, static_cast<int32_t>(image.password.size()));
    for (int32_t word : image.password)
        PutWord(again, word);
    FUZZ_CHECK(again == file);
    return 0;
}
