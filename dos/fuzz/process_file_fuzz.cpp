#include "process_file_fuzz.h"

#include "link_card.h"
#include "orvelload.h"
#include "port.h"
#include "process_file.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace dos {

namespace {

struct Quiet : ports::Console {
    void Write(std::string_view) override {}
};
struct Yes : ports::Keyboard {
    int ReadKey() override { return 'j'; }
};
struct Ticks : ports::DosClock {
    int now = 0;
    int Hundredths() override { return now = (now + 7) % 100; }
};

// One file a process, gone when the process ends.
const std::filesystem::path& ScratchFile() {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("tarvo-process-fuzz-" + std::to_string(getpid()) + ".bin");
    // Registered once the path is made, so that it runs before the path goes.
    static const bool removed = (std::atexit([] {
                                     std::error_code ec;
                                     std::filesystem::remove(ScratchFile(), ec);
                                 }),
                                 true);
    (void)removed;
    return file;
}

} // namespace

bool FuzzProcessFileOnce(const uint8_t* data, size_t size) {
    if (size == 0) return true;
    static const std::filesystem::path& file = ScratchFile();
    if (!port::WriteFileBytes(file, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1)))
        return true;
    ports::sim::LinkCardConfig config;
    config.cardType = data[0] & 1 ? 146 : 0;
    config.loadStatus = data[0] & 2 ? 2 : 0;
    ports::sim::LinkCardState booted;
    booted.booted = true;
    ports::sim::SimLinkCard card(config, booted);
    Quiet out;
    Yes keys;
    Ticks clock;
    Orvelload loader({card, out, keys, clock});
    const int loaded = loader.LoadProcessOverLink(file.string(), 336);
    // The load command carries 2n + 100 and 2n + 198 as bytes: only process
    // numbers up to 28 reach the card unambiguous, and only they are checked.
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool old = bytes.empty() || bytes.back() == 0 || bytes.back() == 'F';
    const auto header = ParseProcessHeader(bytes.substr(0, kHeaderWindow), old, config.cardType == 146);
    const bool unambiguous = header && header->processNumber <= 28;
    return loaded == 0 || !unambiguous || card.State().lastLoad.complete;
}

} // namespace dos
