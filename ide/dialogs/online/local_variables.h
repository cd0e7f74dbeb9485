// The local-variable bar's logic: find a local of the last compile by name and
// read its value from the device's local area of the process.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

// What the bar uses of a source view's last compile.
struct LocalVariableSource {
    int processNumber = 0;
    int processorCode = 0;
    const std::map<std::string, std::string>* symbolMap = nullptr; // "@ILN@LD"/"@KLN@LD" + NAME -> hex offset
    int localAreaWords = 0;
};

class LocalVariableWatch {
public:
    // Reads `count` words at `address` of the device; true on success.
    using ReadMemory = std::function<bool(uint32_t address, int32_t count, int32_t* words, uint16_t device)>;

    explicit LocalVariableWatch(ReadMemory read) : read_(std::move(read)) {}

    // The name as typed: its type becomes "Integer", "Float" or "Unknown"
    // (the offset then stays as it was).
    void SetName(const std::string& name, const LocalVariableSource& source);
    // One poll; false when nothing was read (no device, another processor,
    // a failed read). An offset outside the words read keeps the value.
    bool Poll(const LocalVariableSource& source, int deviceNumber);

    const std::string& Name() const { return name_; }
    const std::string& Type() const { return type_; }
    const std::string& Value() const { return value_; }
    bool Named() const { return named_; }

private:
    ReadMemory read_;
    bool named_ = false;
    std::string name_, type_, value_;
    uint32_t offset_ = 0;
};

// Start of the process descriptor table: 0x30000 (21062), 0x50000 (21160), else 0.
uint32_t LocalDescriptorTable(int processorCode);
