// What the link-card tools need of the machine: byte-wide port I/O, one key
// without echo, the time of day in hundredths, text output and binary files.
// Each is an interface so that the programs run against a simulated card and
// tests can drive the keyboard and the clock.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace ports {

class PortIo {
public:
    virtual ~PortIo() = default;
    virtual uint8_t In8(uint16_t port) = 0;
    virtual void Out8(uint16_t port, uint8_t value) = 0;
};

// One key, no echo. Enter is 13. When no more keys can come (end of input)
// the answer is 'n', so that a prompt never waits for ever.
class Keyboard {
public:
    virtual ~Keyboard() = default;
    virtual int ReadKey() = 0;
};

// The hundredths field (0-99) of the time of day.
class DosClock {
public:
    virtual ~DosClock() = default;
    virtual int Hundredths() = 0;
};

// Standard output of the programs. Texts are ISO 8859-1 bytes.
class Console {
public:
    virtual ~Console() = default;
    virtual void Write(std::string_view latin1) = 0;
};

// Standard output: the bytes unchanged, or as UTF-8 when the locale's
// codeset is UTF-8.
class StdoutConsole : public Console {
public:
    StdoutConsole();
    void Write(std::string_view latin1) override;

private:
    bool utf8_;
};

// Standard input: in raw mode without echo when it is a terminal.
class TerminalKeyboard : public Keyboard {
public:
    TerminalKeyboard() = default;
    int ReadKey() override;
};

class SystemDosClock : public DosClock {
public:
    int Hundredths() override;
};

// Read-only binary file with positioned reads.
class BinaryFile {
public:
    bool Open(const std::string& name);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    uint64_t Size() const { return size_; }
    // Reads up to `count` bytes at `offset`; fewer at the end of the file.
    std::string ReadAt(uint64_t offset, size_t count);

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    uint64_t size_ = 0;
};

} // namespace ports
