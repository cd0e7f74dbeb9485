#include "local_variables.h"

#include "port.h"

#include <cstring>
#include <vector>

uint32_t LocalDescriptorTable(int processorCode) {
    if (processorCode == 21062) return 0x30000;
    if (processorCode == 21160) return 0x50000;
    return 0;
}

void LocalVariableWatch::SetName(const std::string& name, const LocalVariableSource& source) {
    named_ = true;
    name_ = name;
    const std::string upper = port::ToUpperAscii(name);
    for (const auto& [prefix, type] : {std::pair{"@ILN@LD", "Integer"}, std::pair{"@KLN@LD", "Float"}}) {
        if (!source.symbolMap) break;
        auto it = source.symbolMap->find(prefix + upper);
        if (it == source.symbolMap->end()) continue;
        offset_ = port::StrToUL32(it->second, 16);
        type_ = type;
        return;
    }
    type_ = "Unknown";
}

bool LocalVariableWatch::Poll(const LocalVariableSource& source, int deviceNumber) {
    const uint32_t table = LocalDescriptorTable(source.processorCode);
    if (deviceNumber <= 0 || !table || source.localAreaWords <= 0) return false;
    const auto device = uint16_t(deviceNumber);
    int32_t descriptor = 0, area = 0;
    if (!read_(table + uint32_t(source.processNumber), 1, &descriptor, device)) return false;
    if (!read_(uint32_t(descriptor) + 4, 1, &area, device)) return false;
    std::vector<int32_t> words(size_t(source.localAreaWords));
    if (!read_(uint32_t(area), source.localAreaWords, words.data(), device)) return false;
    if (!named_) return true;
    // A symbol map of another build may name an offset beyond the area.
    if (offset_ >= words.size()) return true;
    const int32_t word = words[offset_];
    if (type_ == "Integer") {
        value_ = std::to_string(word);
    } else if (type_ == "Float") {
        float f = 0;
        std::memcpy(&f, &word, 4);
        value_ = port::FormatGcvt(f, 7);
    }
    return true;
}
