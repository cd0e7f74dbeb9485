// The settings reader and writer. Input: the file, then the section, the value
// name and the value, separated by NUL bytes. A written value must read back
// the same, in memory and from the file; every line of the file that does not
// hold that value must still be there with the same bytes, in the same order.
#include "settings.h"
#include "fuzz_support.h"
#include "port.h"

#include <cstdint>

namespace {

// A section or value name as a program passes it: no brackets, "=" or line
// ends, no blanks around it, not empty.
std::string Name(std::string_view raw, const char* fallback) {
    std::string out;
    for (char c : raw)
        if (c != '[' && c != ']' && c != '=' && c != '\r' && c != '\n' && c != ';' && c != '#') out += c;
    while (!out.empty() && (out.front() == ' ' || out.front() == '\t'))
        out.erase(0, 1);
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t'))
        out.pop_back();
    return out.empty() ? fallback : out;
}

// The line may hold the value `name` (the line a write may replace).
bool MayHoldValue(std::string_view line, const std::string& name) {
    size_t b = line.find_first_not_of(" \t");
    if (b == std::string_view::npos) return false;
    line.remove_prefix(b);
    if (line.size() < name.size() || !port::EqualsNoCaseAscii(line.substr(0, name.size()), name))
        return false;
    line.remove_prefix(name.size());
    size_t e = line.find_first_not_of(" \t");
    return e != std::string_view::npos && line[e] == '=';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string_view> parts = fuzz::Split(
        std::string_view(reinterpret_cast<const char*>(data), size), std::string_view("\0", 1), 4);
    const std::string original(parts[0]);
    const std::string section = Name(parts.size() > 1 ? parts[1] : "", "Option");
    const std::string name = Name(parts.size() > 2 ? parts[2] : "", "Language");
    const std::string value(parts.size() > 3 ? parts[3] : "1");

    const std::filesystem::path file = fuzz::ScratchDir() / "Tarvo.conf";
    fuzz::WriteFile(file, original);
    settings::Settings s(file);
    // A value one line cannot hold is refused, and the file stays as it was.
    if (value.find_first_of("\r\n") != std::string::npos) {
        FUZZ_CHECK(!s.WriteString(section, name, value));
        std::string unchanged;
        FUZZ_CHECK(port::ReadFileBytes(file, unchanged) && unchanged == original);
        return 0;
    }
    FUZZ_CHECK(s.WriteString(section, name, value));
    FUZZ_CHECK(s.Find(section, name) == value);

    settings::Settings again(file);
    FUZZ_CHECK(again.Find(section, name) == value);

    std::string written;
    FUZZ_CHECK(port::ReadFileBytes(file, written));
    const std::vector<std::string_view> after = fuzz::Lines(written);
    size_t k = 0;
    for (std::string_view line : fuzz::Lines(original)) {
        if (MayHoldValue(line, name)) continue;
        while (k < after.size() && after[k] != line)
            ++k;
        if (k == after.size()) {
            std::fprintf(stderr, "line lost or changed: \"%.*s\"\n", int(line.size()), line.data());
            FUZZ_CHECK(!"an unrelated line survives the write");
        }
        ++k;
    }
    return 0;
}
