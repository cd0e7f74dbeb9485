// What every harness shares: a private scratch folder, a check that turns a
// broken property into a crash the fuzzer keeps, and splitting an input into parts.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace fuzz {

// A broken round trip is data loss: abort so that libFuzzer saves the input.
#define FUZZ_CHECK(cond)                                                                                     \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #cond);                 \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

// One folder per fuzzing process: under $TARVO_FUZZ_SCRATCH when set, else in
// memory when the machine has /dev/shm. libFuzzer leaves without running exit
// handlers, so each process first removes the folders of processes that are gone.
inline const std::filesystem::path& ScratchDir() {
    static const std::filesystem::path dir = [] {
        const char* scratch = std::getenv("TARVO_FUZZ_SCRATCH");
        std::filesystem::path base = scratch && *scratch                         ? scratch
                                     : std::filesystem::is_directory("/dev/shm") ? "/dev/shm"
                                                                                 : "/tmp";
        const std::string prefix = "tarvo-fuzz-";
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) != 0) continue;
            const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
            if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                std::filesystem::remove_all(entry.path(), ec);
        }
        std::filesystem::path d = base / (prefix + std::to_string(getpid()));
        std::filesystem::remove_all(d, ec);
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// An empty folder of the scratch folder.
inline std::filesystem::path FreshDir(const std::string& name) {
    std::filesystem::path d = ScratchDir() / name;
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The input cut at every `separator` (at most `maxParts` parts; the last keeps the rest).
inline std::vector<std::string_view> Split(std::string_view input, std::string_view separator,
                                           size_t maxParts) {
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < maxParts) {
        size_t at = input.find(separator);
        if (at == std::string_view::npos) break;
        parts.push_back(input.substr(0, at));
        input.remove_prefix(at + separator.size());
    }
    parts.push_back(input);
    return parts;
}

// The SHARC processor that the first byte of an input chooses: 21062, 21160 or 21065.
inline int SharcProcessor(uint8_t choice) {
    constexpr int kProcessors[] = {21062, 21160, 21065};
    return kProcessors[choice % 3];
}

// Lines without their "\n" (and "\r" before it).
inline std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

// The lines of a source as the compiler reads them: CR, LF and CR LF all end a line.
inline std::vector<std::string_view> SourceLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = text.find_first_of("\r\n");
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        const size_t next =
            text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? end + 2 : end + 1;
        text.remove_prefix(next);
    }
    return lines;
}

} // namespace fuzz
