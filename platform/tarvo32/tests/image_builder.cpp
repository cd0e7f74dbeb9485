#include "image_builder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

void PutI32(std::string& out, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// DATA count and records (five words each), delay, loops: the common tail.
void PutDataAndSettings(std::string& out, const std::vector<SharcDataRecord>& data, int32_t delay,
                        int32_t loops) {
    PutI32(out, static_cast<int32_t>(data.size()));
    for (const SharcDataRecord& r : data)
        for (int32_t v : {r.number, int32_t(r.type), r.elementCount, int32_t(r.memoryClass), r.fifo})
            PutI32(out, v);
    PutI32(out, delay);
    PutI32(out, loops);
}

} // namespace

std::string SharcWordBytes(uint64_t word) {
    // Three 16-bit parts, least significant first, each high byte first.
    std::string out;
    for (int part = 0; part < 3; ++part) {
        const uint16_t p = static_cast<uint16_t>(word >> (16 * part));
        out.push_back(static_cast<char>(p >> 8));
        out.push_back(static_cast<char>(p & 0xFF));
    }
    return out;
}

std::string BuildSharcImage(const SharcImageSpec& s) {
    std::string out;
    PutI32(out, s.version);
    PutI32(out, 3000000);
    out.push_back(static_cast<char>(s.process));
    PutI32(out, s.contextWords);
    PutI32(out, static_cast<int32_t>(s.words.size()));
    for (int32_t v : {s.event, s.finish, s.timerFlag, s.location, s.initHigh, s.dmLocal, s.pmLocal,
                      s.dramExtern, s.sramExtern, s.saveContext, s.restoreContext, s.priority})
        PutI32(out, v);
    PutI32(out, static_cast<int32_t>(s.fixups.size()));
    for (uint64_t w : s.words)
        out += SharcWordBytes(w);
    PutI32(out, 0);
    for (const auto& [routine, address] : s.fixups) {
        PutI32(out, routine);
        PutI32(out, address);
    }
    PutDataAndSettings(out, s.data, s.delay, s.loops);
    return out;
}

std::string BuildTigerImage(const TigerImageSpec& s) {
    std::string out;
    const int32_t n = static_cast<int32_t>(s.code.size());
    for (int32_t v : {s.version,
                      3000000,
                      s.process,
                      n,
                      0,
                      s.stack1,
                      1,
                      s.stack2,
                      2,
                      s.segments[0],
                      s.segments[1],
                      s.segments[2],
                      s.segments[3],
                      static_cast<int32_t>(s.constants.size()),
                      2,
                      s.externalEvent,
                      s.initHigh,
                      s.event,
                      s.finish,
                      s.saveOffset,
                      s.restoreOffset,
                      s.priority,
                      s.level,
                      0,
                      0,
                      0,
                      0,
                      0,
                      static_cast<int32_t>(s.fixups.size())})
        PutI32(out, v);
    for (uint32_t w : s.code)
        for (int i = 3; i >= 0; --i)
            out.push_back(static_cast<char>((w >> (8 * i)) & 0xFF)); // big-endian
    for (const auto& [routine, address] : s.fixups) {
        PutI32(out, routine);
        PutI32(out, address);
    }
    for (int32_t length : {s.initHigh, s.event - s.initHigh, s.finish - s.event, n - s.finish}) {
        PutI32(out, length);
        PutI32(out, s.sectionClass);
    }
    for (uint32_t c : s.constants)
        PutI32(out, static_cast<int32_t>(c));
    PutDataAndSettings(out, s.data, s.delay, s.loops);
    PutI32(out, 1011);
    return out;
}

std::vector<uint8_t> SharcDataTable(const std::vector<SharcDataRecord>& records) {
    std::vector<uint8_t> table(20 * (records.size() + 1), 0);
    auto put = [&](size_t at, int32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            table[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    };
    for (size_t k = 0; k < records.size(); ++k) {
        const size_t at = 20 * (k + 1);
        put(at, records[k].number, 4);
        put(at + 4, records[k].type, 2);
        put(at + 8, records[k].elementCount, 4);
        put(at + 12, records[k].memoryClass, 2);
        put(at + 16, records[k].fifo, 4);
    }
    return table;
}

// The files outlive the tests that name them: gone when the program ends.
static const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tarvo32_tests_" + std::to_string(getpid()));
    // Registered once the path is made, so that it runs before the path goes.
    static const bool removed = (std::atexit([] {
                                     std::error_code ec;
                                     std::filesystem::remove_all(ScratchFolder(), ec);
                                 }),
                                 true);
    (void)removed;
    return dir;
}

std::string WriteTempFile(const std::string& name, const std::string& bytes) {
    static const std::filesystem::path& dir = ScratchFolder();
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
    return path.string();
}
