#include "process_file.h"

#include "port.h"

namespace dos {

namespace {

// The loader's number buffer holds 99 characters and the terminator.
constexpr size_t kMaxFieldChars = 99;

class FieldReader {
public:
    explicit FieldReader(std::string_view window, size_t pos = 0) : w_(window), pos_(pos) {}

    size_t Pos() const { return pos_; }

    bool Raw(uint8_t& v) {
        if (pos_ >= w_.size()) return false;
        v = static_cast<uint8_t>(w_[pos_++]);
        return true;
    }
    // A raw byte and the F behind it.
    bool RawAndMark(uint8_t& v) {
        if (pos_ + 2 > w_.size()) return false;
        v = static_cast<uint8_t>(w_[pos_]);
        pos_ += 2;
        return true;
    }
    // The characters up to the next F; false when there is none in the
    // window or the field is too long.
    bool Text(std::string_view& text) {
        size_t mark = w_.find('F', pos_);
        if (mark == std::string_view::npos || mark - pos_ > kMaxFieldChars) return false;
        text = w_.substr(pos_, mark - pos_);
        pos_ = mark + 1;
        return true;
    }
    // Decimal like atol: blanks, a sign, digits up to the first non-digit.
    bool Number(int32_t& v) {
        std::string_view text;
        if (!Text(text)) return false;
        v = port::StrToL32(text, 10);
        return true;
    }
    // The first character of the field; an empty field is 0.
    bool Char(uint8_t& v) {
        std::string_view text;
        if (!Text(text)) return false;
        v = text.empty() ? 0 : static_cast<uint8_t>(text[0]);
        return true;
    }

private:
    std::string_view w_;
    size_t pos_;
};

} // namespace

std::optional<ProcessHeader> ParseProcessHeader(std::string_view window, bool oldFormat,
                                                bool withInternalFlag) {
    FieldReader in(window);
    ProcessHeader h;
    int32_t versionOption = 0;
    if (!oldFormat && !in.Number(versionOption)) return std::nullopt;
    if (!in.Raw(h.processNumber)) return std::nullopt;
    if (withInternalFlag && h.processNumber == 2) {
        uint8_t flag = 0;
        if (!in.Raw(flag)) return std::nullopt;
        h.internalFlag = flag;
    }
    if (!in.Number(h.codeSize) || !in.Number(h.memoryNeed) || !in.Raw(h.dataCount)) return std::nullopt;
    for (int row = 0; row < h.dataCount; ++row) {
        ProcessDataRow r;
        int32_t number = 0;
        if (!in.Number(number) || !in.RawAndMark(r.type) || !in.Number(r.count)) return std::nullopt;
        r.number = static_cast<int16_t>(static_cast<uint16_t>(number));
        h.rows.push_back(r);
    }
    if (h.codeSize < 0) return std::nullopt;
    h.codeStart = in.Pos();
    return h;
}

std::optional<ProcessTrailer> ParseProcessTrailer(std::string_view window, int32_t version) {
    FieldReader in(window);
    ProcessTrailer t;
    int32_t generation = version / 1000;
    if (generation < 2000) {
        uint8_t count = 0;
        if (!in.Raw(count)) return std::nullopt;
        t.fixupCount = static_cast<int8_t>(count);
    } else if (!in.Number(t.fixupCount)) {
        return std::nullopt;
    }
    // Each pair takes at least four bytes, so a huge count ends at the window.
    for (int32_t i = 0; i < t.fixupCount; ++i) {
        std::pair<int32_t, int32_t> f;
        if (!in.Number(f.first) || !in.Number(f.second)) return std::nullopt;
        t.fixups.push_back(f);
    }
    if (generation >= 1004 && (!in.Number(t.delay) || !in.Number(t.loops))) return std::nullopt;
    if (generation >= 2000 && (!in.Char(t.eventSource) || !in.Char(t.priority) || !in.Number(t.finishOffset)))
        return std::nullopt;
    return t;
}

} // namespace dos
