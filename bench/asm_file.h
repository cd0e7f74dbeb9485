// The whole-file mode the assembler benches share, for timing a whole process
// against another assembler on the same number of lines:
//   BENCH --write N FILE       writes the bench's program of N lines
//   BENCH --assemble FILE OUT  assembles FILE and writes the code words to OUT
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace asm_file {

// A file mapped, not copied: its pages come from the page cache.
struct MappedFile {
    explicit MappedFile(const char* file) {
        const int fd = open(file, O_RDONLY);
        struct stat st {};
        if (fd < 0) return;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            size = static_cast<size_t>(st.st_size);
            if (size == 0) {
                ok = true;
            } else {
                void* at = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
                if (at != MAP_FAILED) {
                    base = at;
                    text = std::string_view(static_cast<const char*>(at), size);
                    ok = true;
                }
            }
        }
        close(fd);
    }
    ~MappedFile() {
        if (base) munmap(base, size);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    void* base = nullptr;
    size_t size = 0;
    std::string_view text;
    bool ok = false;
};

// The file's text mapped, or an error message and false.
inline bool Map(MappedFile& mapped, const char* file) {
    if (!mapped.ok) std::cerr << "cannot read " << file << '\n';
    return mapped.ok;
}

// The lines one after another, without their line ends; take(line, number)
// with numbers from 1. Returns the number of lines.
template <class Take> size_t EachLine(std::string_view source, Take&& take) {
    size_t number = 0;
    for (size_t at = 0; at < source.size();) {
        size_t end = source.find('\n', at);
        if (end == std::string_view::npos) end = source.size();
        std::string_view line(source.data() + at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        take(line, ++number);
        at = end + 1;
    }
    return number;
}

inline int WriteLines(const std::vector<std::string>& lines, const char* file) {
    std::ofstream out(file, std::ios::binary);
    for (const auto& line : lines)
        out << line << '\n';
    out.close();
    if (!out) {
        std::cerr << "cannot write " << file << '\n';
        return 1;
    }
    return 0;
}

// The head lines, then block(lines, i) for i = 0, 1, ... up to count lines.
template <class Block>
int WriteProgram(std::vector<std::string> lines, Block&& block, long count, const char* file) {
    for (int i = 0; static_cast<long>(lines.size()) < count; ++i)
        block(lines, i);
    lines.resize(static_cast<size_t>(count));
    return WriteLines(lines, file);
}

// The bytes written in blocks rather than one call per word.
inline int WriteBytes(const uint8_t* bytes, size_t size, const char* file) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
        std::cerr << "cannot write " << file << '\n';
        return 1;
    }
    return 0;
}

// Little-endian 32-bit words.
inline int WriteWords(const std::vector<uint32_t>& code, const char* file) {
    std::vector<uint8_t> bytes(code.size() * 4);
    for (size_t i = 0; i < code.size(); ++i)
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + static_cast<size_t>(b)] = static_cast<uint8_t>(code[i] >> (8 * b));
    return WriteBytes(bytes.data(), bytes.size(), file);
}

// The bench's main: the whole-file mode when argv asks for it, else the
// benchmarks. write(count, file) and assemble(file, out) return exit statuses.
template <class Write, class Assemble> int Main(int argc, char** argv, Write&& write, Assemble&& assemble) {
    if (argc == 4 && std::strcmp(argv[1], "--write") == 0) {
        char* end = nullptr;
        long count = std::strtol(argv[2], &end, 10);
        if (*end || count < 0) {
            std::cerr << "--write: a line count, not \"" << argv[2] << "\"\n";
            return 2;
        }
        return write(count, argv[3]);
    }
    if (argc == 4 && std::strcmp(argv[1], "--assemble") == 0) return assemble(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace asm_file
