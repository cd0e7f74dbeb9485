/*
 * Turns the bytes of a process file into one ProcessImage and refuses the file, with a reason in
 * `why`, at the first thing that does not fit. ReaderForFamily picks the reader; a reader resets
 * the image, then checks sizes and counts before it relies on them to reach further bytes. Except
 * for the ADSP-21065L boot image, the filled record then goes through the family's Validate
 * function, and these share CheckFixups and, for SHARC and TigerSHARC, CheckDataRecords. Nothing
 * is kept between calls, and after a failure the image may be partly filled.
 */
#include "process_image.h"

#include <algorithm>
#include <set>

namespace tarvo32sim {

// Codes outside the list give Unknown, which the control entries that add a device or change its
// processor refuse. 21065 stands apart from the other SHARC codes because ReaderForFamily gives it
// a reader of its own.
Family FamilyOfProcessor(int32_t processorCode) {
    switch (processorCode) {
    case 200:
    case 400:
    case 450:
    case 800:
        return Family::Transputer;
    case 21062:
    case 21160:
        return Family::Sharc;
    case 21065:
        return Family::Sharc21065;
    case 0x6000:
        return Family::Tiger;
    default:
        return Family::Unknown;
    }
}

const char* FamilyName(Family family) {
    switch (family) {
    case Family::Transputer:
        return "transputer";
    case Family::Sharc:
        return "SHARC";
    case Family::Sharc21065:
        return "ADSP-21065L";
    case Family::Tiger:
        return "TigerSHARC";
    default:
        return "unknown";
    }
}

namespace {

constexpr int32_t kSharcFormatMarker = 3000000;
// The size of an image without code, fix-ups or DATA: 69 header bytes, the zero word after the
// code, the DATA count and two settings words, so 69 + 4 + 4 + 8 = 85.
constexpr size_t kSharcFixedBytes = 85;

// Little-endian fields at fixed offsets; the caller has checked the length.
class LeReader {
public:
    explicit LeReader(std::string_view bytes) : bytes_(bytes) {}
    // Where char is signed, a byte of 0x80 or more would come out negative without the cast and
    // spoil the value put together in I32.
    uint8_t U8(size_t at) const { return static_cast<uint8_t>(bytes_[at]); }
    // Starts at the highest byte and works down, so the bytes C0 C6 2D 00 give 0x002DC6C0 =
    // 3000000. Going byte by byte needs no alignment, which matters because the SHARC fields after
    // byte 8 start at odd offsets.
    int32_t I32(size_t at) const {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | U8(at + i);
        return static_cast<int32_t>(v);
    }

private:
    std::string_view bytes_;
};

// The result is false in every case, so a check can store its reason and leave in one return
// statement.
bool Fail(std::string& why, std::string text) {
    why = std::move(text);
    return false;
}

// Entry 0 passes even when there is no code. Otherwise the entry must be a word of the code: with
// 100 words, 99 passes and 100 does not.
bool EntryInCode(int32_t entry, int32_t codeWords) {
    return entry == 0 || (entry > 0 && entry < codeWords);
}

// Asked before a 32-bit file field is narrowed to int16_t.
bool FitsInt16(int32_t v) {
    return v >= -32768 && v <= 32767;
}

// Addresses are in the unit of codeWords, which is bytes for a transputer. An image without code
// can therefore have no fix-ups. The routine number has only a lower limit here.
bool CheckFixups(const ProcessImage& image, std::string& why) {
    for (const auto& [address, routine] : image.fixups)
        if (address < 0 || address >= image.codeWords || routine < 0)
            return Fail(why, "fix-up (" + std::to_string(address) + ", " + std::to_string(routine) +
                                 ") outside the code");
    return true;
}

// The DATA records of a SHARC or TigerSHARC image: unique numbers, a known
// type (`isType`), memory class 0..3, FIFO flag 0 or 1.
bool CheckDataRecords(const ProcessImage& image, bool (*isType)(int16_t), std::string& why) {
    if (image.data.size() > static_cast<size_t>(kMaxDataStructures))
        return Fail(why, "more than 254 DATA records");
    std::set<int32_t> numbers;
    for (size_t k = 0; k < image.data.size(); ++k) {
        const DataDeclaration& d = image.data[k];
        const std::string record = "DATA record " + std::to_string(k + 1) + ": ";
        if (d.number < 1 || d.number > 32767)
            return Fail(why, record + "number " + std::to_string(d.number) + " out of range");
        // `second` is false when the set already holds the number, so the message names the later
        // of two equal records.
        if (!numbers.insert(d.number).second)
            return Fail(why, record + "DATA_" + std::to_string(d.number) + " twice");
        if (!isType(d.type)) return Fail(why, record + "type code " + std::to_string(d.type));
        if (d.elementCount < 1) return Fail(why, record + "element count " + std::to_string(d.elementCount));
        if (d.memoryClass < 0 || d.memoryClass > 3)
            return Fail(why, record + "memory class " + std::to_string(d.memoryClass));
        if (d.fifo != 0 && d.fifo != 1) return Fail(why, record + "FIFO flag " + std::to_string(d.fifo));
    }
    return true;
}

} // namespace

// Works front to back: the header gives the code and fix-up counts, these place the DATA count,
// and that fixes the total length. The DATA records are read only once the length matches exactly.
// Rules that do not depend on the file layout are left to ValidateSharcImage at the end.
bool ReadSharcImageFile(std::string_view bytes, int32_t processorCode, ProcessImage& image,
                        std::string& why) {
    image = ProcessImage{};
    image.family =
        FamilyOfProcessor(processorCode) == Family::Sharc21065 ? Family::Sharc21065 : Family::Sharc;
    // LeReader does not check bounds, so this test has to come before the first read. It covers
    // the whole header, up to byte 68.
    if (bytes.size() < kSharcFixedBytes)
        return Fail(why,
                    "truncated: " + std::to_string(bytes.size()) + " bytes, a SHARC image has at least 85");
    LeReader in(bytes);
    if (in.I32(4) != kSharcFormatMarker)
        return Fail(why, "format marker " + std::to_string(in.I32(4)) + " instead of 3000000");
    image.version = in.I32(0);
    image.process = in.U8(8);
    image.contextWords = in.I32(9);
    image.codeWords = in.I32(13);
    image.event = in.I32(17);
    image.finish = in.I32(21);
    image.timerFlag = in.I32(25);
    image.location = in.I32(29);
    image.initHigh = in.I32(33);
    image.dmLocal = in.I32(37);
    image.pmLocal = in.I32(41);
    image.dramExtern = in.I32(45);
    image.sramExtern = in.I32(49);
    image.saveContext = in.I32(53);
    image.restoreContext = in.I32(57);
    image.priority = in.I32(61);
    const int32_t fixupCount = in.I32(65);
    // Both counts enter the offsets below, so a negative one must be stopped before the cast to
    // size_t makes it huge.
    if (image.codeWords < 0 || image.codeWords > kMaxSharcCodeWords)
        return Fail(why, "code word count " + std::to_string(image.codeWords) + " out of range");
    if (fixupCount < 0 || fixupCount > image.codeWords)
        return Fail(why, "fix-up count " + std::to_string(fixupCount) + " out of range");
    // With 10 code words and 2 fix-ups the code ends at 69 + 60 = 129 and the DATA count sits at
    // 129 + 4 + 16 = 149.
    const size_t codeEnd = 69 + 6 * static_cast<size_t>(image.codeWords);
    const size_t dataCountAt = codeEnd + 4 + 8 * static_cast<size_t>(fixupCount);
    // The 4 and 8 bytes are the DATA count and the two settings words, which are there even
    // without DATA records. Past this test the code, the fix-ups and the DATA count can be read.
    if (bytes.size() < dataCountAt + 4 + 8)
        return Fail(why, "truncated: " + std::to_string(bytes.size()) + " bytes, the counts need at least " +
                             std::to_string(dataCountAt + 12));
    image.code.assign(bytes.begin() + 69, bytes.begin() + static_cast<std::ptrdiff_t>(codeEnd));
    if (in.I32(codeEnd) != 0) return Fail(why, "the word after the code is not 0");
    image.fixups.reserve(static_cast<size_t>(fixupCount));
    for (int32_t k = 0; k < fixupCount; ++k) {
        const size_t at = codeEnd + 4 + 8 * static_cast<size_t>(k);
        image.fixups.emplace_back(in.I32(at + 4), in.I32(at)); // the file gives the routine first
    }
    const int32_t dataCount = in.I32(dataCountAt);
    if (dataCount < 0 || dataCount > kMaxDataStructures)
        return Fail(why, "DATA count " + std::to_string(dataCount) + " out of range");
    // The example with 1 DATA record needs 85 + 60 + 16 + 20 = 181 bytes. A shorter and a longer
    // file are both refused, with different reasons.
    const size_t expected = kSharcFixedBytes + 6 * static_cast<size_t>(image.codeWords) +
                            8 * static_cast<size_t>(fixupCount) + 20 * static_cast<size_t>(dataCount);
    if (bytes.size() < expected)
        return Fail(why,
                    "truncated: " + std::to_string(bytes.size()) + " bytes of " + std::to_string(expected));
    if (bytes.size() > expected)
        return Fail(why, std::to_string(bytes.size() - expected) + " bytes after the end of the image");
    for (int32_t k = 0; k < dataCount; ++k) {
        const size_t at = dataCountAt + 4 + 20 * static_cast<size_t>(k);
        const int32_t type = in.I32(at + 4), memoryClass = in.I32(at + 12);
        // Tested on the 32-bit value, because a bare cast would turn type 65539 into 3, which is a
        // valid code.
        if (!FitsInt16(type) || !FitsInt16(memoryClass))
            return Fail(why, "DATA record " + std::to_string(k + 1) + ": a 16-bit field out of range");
        DataDeclaration d;
        d.number = in.I32(at);
        d.type = static_cast<int16_t>(type);
        d.elementCount = in.I32(at + 8);
        d.memoryClass = static_cast<int16_t>(memoryClass);
        d.fifo = in.I32(at + 16);
        image.data.push_back(d);
    }
    // In the 181-byte example this is 149 + 4 + 20 = 173, which leaves exactly the eight bytes of
    // delay and loops.
    const size_t settingsAt = dataCountAt + 4 + 20 * static_cast<size_t>(dataCount);
    image.hasSettings = true;
    image.delay = in.I32(settingsAt);
    image.loops = in.I32(settingsAt + 4);
    return ValidateSharcImage(image, why);
}

// Relies on nothing the reader has checked, since an image may also be built from the arguments of
// a load call. That is why the code size is tested here once more.
bool ValidateSharcImage(const ProcessImage& image, std::string& why) {
    if (image.process < 1 || image.process > 15)
        return Fail(why, "process number " + std::to_string(image.process) + " outside 1..15");
    // The sign is tested first, so the cast in the size comparison does not see a negative count.
    // Each code word takes six bytes.
    if (image.codeWords < 0 || image.codeWords > kMaxSharcCodeWords ||
        image.code.size() != 6 * static_cast<size_t>(image.codeWords))
        return Fail(why, "code word count " + std::to_string(image.codeWords) + " out of range");
    if (image.contextWords < 0) return Fail(why, "negative context-and-stack words");
    const struct {
        const char* name;
        int32_t value;
    } entries[] = {{"INITHIGH", image.initHigh},
                   {"EVENT", image.event},
                   {"FINISH", image.finish},
                   {"SAVECONTEXT", image.saveContext},
                   {"RESTORECONTEXT", image.restoreContext}};
    for (const auto& e : entries)
        if (!EntryInCode(e.value, image.codeWords))
            return Fail(why, std::string(e.name) + " entry " + std::to_string(e.value) + " outside the code");
    if (image.dmLocal < 0 || image.pmLocal < 0 || image.dramExtern < 0 || image.sramExtern < 0)
        return Fail(why, "negative local memory size");
    if (image.timerFlag != 0 && image.timerFlag != 1)
        return Fail(why, "timer-event flag " + std::to_string(image.timerFlag) + " is neither 0 nor 1");
    if (!CheckFixups(image, why)) return false;
    // The lambda captures nothing, and only so does it convert to the plain function pointer that
    // CheckDataRecords takes.
    return CheckDataRecords(
        image, [](int16_t type) { return type >= 3 && type <= 5; }, why);
}

namespace {

// The transputer file's two kinds of item: decimal numbers closed by "F", and raw bytes.
class TransputerReader {
public:
    explicit TransputerReader(std::string_view bytes) : bytes_(bytes) {}
    // Reads an optional minus sign, at least one digit and, if `closed`, the final F: "-12F" gives
    // -12 and moves on four bytes. A sign or an F without digits fails.
    bool Number(int32_t& value, bool closed = true) {
        size_t p = pos_;
        bool negative = false;
        if (p < bytes_.size() && bytes_[p] == '-') {
            negative = true;
            ++p;
        }
        const size_t digits = p;
        int64_t v = 0;
        while (p < bytes_.size() && bytes_[p] >= '0' && bytes_[p] <= '9') {
            v = v * 10 + (bytes_[p] - '0');
            // 2147483648 is let through for now so that "-2147483648" can be read. Anything larger
            // stops here, long before the int64_t could overflow on a long run of digits.
            if (v > 0x80000000LL) return false;
            ++p;
        }
        if (p == digits) return false;
        if (negative) v = -v;
        // Refuses 2147483648 when it came without a minus sign.
        if (v > INT32_MAX || v < INT32_MIN) return false;
        if (closed) {
            if (p >= bytes_.size() || bytes_[p] != 'F') return false;
            ++p;
        }
        // Value and position change only on success, so after a failure Position() still points at
        // the start of the bad number.
        value = static_cast<int32_t>(v);
        pos_ = p;
        return true;
    }
    // The byte itself may have any value, that of 'F' included, so the closing mark is looked for
    // one place further on. If the mark is missing the position stays, but `value` has already
    // been overwritten.
    bool Byte(uint8_t& value, bool closed = false) {
        if (pos_ >= bytes_.size()) return false;
        value = static_cast<uint8_t>(bytes_[pos_]);
        if (closed && (pos_ + 1 >= bytes_.size() || bytes_[pos_ + 1] != 'F')) return false;
        pos_ += closed ? 2 : 1;
        return true;
    }
    bool Bytes(size_t count, std::vector<uint8_t>& out) {
        // pos_ does not pass the end of the bytes, so the subtraction cannot wrap, whereas pos_ +
        // count could for a huge count.
        if (bytes_.size() - pos_ < count) return false;
        out.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                   bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + count));
        pos_ += count;
        return true;
    }
    size_t Position() const { return pos_; }
    bool AtEnd() const { return pos_ == bytes_.size(); }

private:
    std::string_view bytes_;
    size_t pos_ = 0;
};

} // namespace

// The fields have no fixed offsets: each item starts where the one before it ended. The order of
// the reads is therefore the file format itself, and a read added, dropped or moved would shift
// everything after it.
bool ReadTransputerImageFile(std::string_view bytes, int32_t processorCode, ProcessImage& image,
                             std::string& why) {
    image = ProcessImage{};
    image.family = Family::Transputer;
    TransputerReader in(bytes);
    // Holds the reader by reference, so the message gives the position at the time of the failure,
    // not at the time the lambda was made.
    auto bad = [&](const char* field) {
        return Fail(why, std::string("malformed or truncated at byte ") + std::to_string(in.Position()) +
                             " (" + field + ")");
    };
    uint8_t byte = 0;
    if (!in.Number(image.version)) return bad("version");
    if (!in.Byte(byte)) return bad("process number");
    image.process = byte;
    // Only this pair of processor and process has the extra byte. Reading it in another file would
    // take the first character of the code size.
    if (processorCode == 450 && image.process == 2) {
        if (!in.Byte(byte)) return bad("internal flag");
        if (byte > 1) return Fail(why, "internal flag " + std::to_string(byte) + " is neither 0 nor 1");
        image.processTwoInternal = byte == 1;
    }
    if (!in.Number(image.codeWords)) return bad("code size");
    if (!in.Number(image.memoryNeed)) return bad("memory need");
    if (!in.Byte(byte)) return bad("DATA count");
    const int dataCount = byte;
    for (int k = 0; k < dataCount; ++k) {
        DataDeclaration d;
        uint8_t type = 0;
        // The chain reads from left to right and stops at the first failure. The type is a raw
        // byte closed by F between two decimal numbers.
        if (!in.Number(d.number) || !in.Byte(type, true) || !in.Number(d.elementCount))
            return bad("DATA row");
        d.type = type;
        // The file keeps the low 16 bits of a number; -1..-100 name a parameter.
        if (d.number < -100) d.number += 65536;
        // By now a file number of -25536 has become 40000, while -5 is unchanged. A number too low
        // for the correction, such as -100000, ends at -34464 and is refused by
        // ValidateTransputerImage.
        image.data.push_back(d);
    }
    // codeWords counts bytes here. The range is tested before the cast below, which would turn a
    // negative size into a huge one.
    if (image.codeWords < 0 || image.codeWords > kMaxTransputerCodeBytes)
        return Fail(why, "code size " + std::to_string(image.codeWords) + " out of range");
    if (!in.Bytes(static_cast<size_t>(image.codeWords), image.code)) return bad("code");
    int32_t fixupCount = 0;
    if (!in.Number(fixupCount) || fixupCount < 0) return bad("fix-up count");
    // The count needs no upper limit for the loop to end: a fix-up takes at least four bytes, as
    // in "0F0F", so a count too large for the file fails in Number. The code offset comes first
    // here, the reverse of the SHARC file.
    for (int32_t k = 0; k < fixupCount; ++k) {
        int32_t offset = 0, routine = 0;
        if (!in.Number(offset) || !in.Number(routine)) return bad("fix-up");
        image.fixups.emplace_back(offset, routine);
    }
    uint8_t eventSource = 0, priority = 0;
    if (!in.Number(image.delay) || !in.Number(image.loops)) return bad("delay and loops");
    if (!in.Byte(eventSource, true) || !in.Byte(priority, true)) return bad("event source and priority");
    image.eventSource = eventSource;
    image.priority = priority;
    if (!in.Number(image.finish)) return bad("FINISH offset");
    int32_t format = 0;
    // The last number has no closing F and must end the file, so a single byte after it makes the
    // image malformed.
    if (!in.Number(format, false) || !in.AtEnd()) return bad("format version");
    // The division drops the last three digits: 2000123 gives 2000 and passes, 2001000 gives 2001
    // and does not.
    if (format / 1000 != 2000)
        return Fail(why, "format version " + std::to_string(format) + " is not 2000xxx");
    image.hasSettings = true;
    return ValidateTransputerImage(image, why);
}

bool ValidateTransputerImage(const ProcessImage& image, std::string& why) {
    if (image.process < 1 || image.process > 15)
        return Fail(why, "process number " + std::to_string(image.process) + " outside 1..15");
    if (image.codeWords < 0 || image.codeWords > kMaxTransputerCodeBytes ||
        image.code.size() != static_cast<size_t>(image.codeWords))
        return Fail(why, "code size " + std::to_string(image.codeWords) + " out of range");
    // The memory need includes the code, so it can equal the code size but not be smaller.
    if (image.memoryNeed < image.codeWords)
        return Fail(why, "memory need " + std::to_string(image.memoryNeed) + " below the code size");
    // The offset may equal the code size, so FINISH can lie just behind the last code byte.
    if (image.finish < 0 || image.finish > image.codeWords)
        return Fail(why, "FINISH offset " + std::to_string(image.finish) + " outside the code");
    if (!CheckFixups(image, why)) return false;
    if (image.data.size() > static_cast<size_t>(kMaxDataStructures))
        return Fail(why, "more than 254 DATA rows");
    // Numbers may be 1 to 65535 or -100 to -1, counts positive or -100 to -1. CheckDataRecords is
    // not used because it would refuse the negative forms and numbers above 32767.
    for (size_t k = 0; k < image.data.size(); ++k) {
        const DataDeclaration& d = image.data[k];
        const std::string row = "DATA row " + std::to_string(k + 1) + ": ";
        // A negative number or count names the global parameter that holds it.
        if (d.number == 0 || d.number < -100 || d.number > 65535)
            return Fail(why, row + "number " + std::to_string(d.number) + " out of range");
        if (d.type < 2 || d.type > 5) return Fail(why, row + "type code " + std::to_string(d.type));
        if (d.elementCount == 0 || d.elementCount < -100)
            return Fail(why, row + "element count " + std::to_string(d.elementCount));
    }
    return true;
}

// The processor code is not used and has no name; the parameter is there to match ImageReader.
// After the header the parts follow each other in 32-bit words: code, fix-ups, sections,
// constants, DATA records, settings and an end word.
bool ReadTigerImageFile(std::string_view bytes, int32_t, ProcessImage& image, std::string& why) {
    image = ProcessImage{};
    image.family = Family::Tiger;
    constexpr size_t kHeaderBytes = 116;
    if (bytes.size() % 4 != 0)
        return Fail(why, "size " + std::to_string(bytes.size()) + " is no whole number of words");
    // Keeps the file below 262144 words. As the counts are later held to the number of words in
    // the file, the position sums stay far from overflow.
    if (bytes.size() >= kMaxTigerImageBytes) return Fail(why, "image of 1048576 bytes or more");
    // Twelve words follow the header even when the counts are all 0: eight for the sections, then
    // the DATA count, delay, loops and the end word. That makes 116 + 48 = 164 bytes.
    if (bytes.size() < kHeaderBytes + 4 * 12)
        return Fail(why, "truncated: " + std::to_string(bytes.size()) +
                             " bytes, a TigerSHARC image has at least 164");
    LeReader in(bytes);
    auto word = [&](int n) { return in.I32(4 * size_t(n - 1)); }; // header word n, counted from 1
    // The marker has the same value and the same place, byte 4, as in a SHARC image, so it does
    // not tell the two formats apart. The fixed header words tested next narrow it down.
    if (word(2) != kSharcFormatMarker)
        return Fail(why, "format marker " + std::to_string(word(2)) + " instead of 3000000");
    if (word(5) != 0 || word(7) != 1 || word(9) != 2 || word(15) != 2)
        return Fail(why, "fixed header words are not 0, 1, 2 and 2");
    for (int n = 24; n <= 28; ++n)
        if (word(n) != 0) return Fail(why, "header word " + std::to_string(n) + " is not 0");
    image.version = word(1);
    image.process = word(3);
    image.codeWords = word(4);
    image.stack1 = word(6);
    image.stack2 = word(8);
    for (int k = 0; k < 4; ++k)
        image.segments[k] = word(10 + k);
    image.constantWords = word(14);
    image.eventSource = word(16);
    image.initHigh = word(17);
    image.event = word(18);
    image.finish = word(19);
    // The save and restore entries count from FINISH, not from the start of the code as the three
    // entries before them do; see the sum in ValidateTigerImage.
    image.saveContext = word(20);
    image.restoreContext = word(21);
    image.priority = word(22);
    image.level = word(23);
    const int32_t fixupCount = word(29);
    const size_t words = bytes.size() / 4;
    if (image.codeWords < 0 || image.codeWords % 4 != 0 || size_t(image.codeWords) > words)
        return Fail(why, "code word count " + std::to_string(image.codeWords) + " out of range");
    if (image.constantWords < 0 || image.constantWords % 4 != 0 || size_t(image.constantWords) > words)
        return Fail(why, "constant table size " + std::to_string(image.constantWords) + " out of range");
    if (fixupCount < 0 || size_t(fixupCount) > words)
        return Fail(why, "fix-up count " + std::to_string(fixupCount) + " out of range");
    // Word positions of the parts after the header.
    const size_t code = 29, fix = code + size_t(image.codeWords), sections = fix + 2 * size_t(fixupCount),
                 constants = sections + 8, dataCountAt = constants + size_t(image.constantWords);
    // These positions count from 0, while word(n) counts from 1. With 8 code words, 1 fix-up and 4
    // constants the fix-ups start at word 37, the sections at 39, the constants at 47, and the
    // DATA count is word 51.
    if (dataCountAt + 1 > words) return Fail(why, "truncated before the DATA count");
    const int32_t dataCount = in.I32(4 * dataCountAt);
    if (dataCount < 0 || dataCount > kMaxDataStructures)
        return Fail(why, "DATA count " + std::to_string(dataCount) + " out of range");
    // 41 is the 29 header words plus the twelve that are always there. The example with 1 DATA
    // record gives 41 + 8 + 2 + 4 + 5 = 60 words, or 240 bytes.
    const size_t expected = 4 * (41 + size_t(image.codeWords) + 2 * size_t(fixupCount) +
                                 size_t(image.constantWords) + 5 * size_t(dataCount));
    if (bytes.size() != expected)
        return Fail(why, std::to_string(bytes.size()) + " bytes where the counts give " +
                             std::to_string(expected));
    image.code.assign(bytes.begin() + 4 * code, bytes.begin() + static_cast<std::ptrdiff_t>(4 * fix));
    // The file gives the routine before the address, so the two are swapped to fit the (address,
    // routine) order of `fixups`.
    for (int32_t k = 0; k < fixupCount; ++k)
        image.fixups.emplace_back(in.I32(4 * (fix + 2 * size_t(k)) + 4), in.I32(4 * (fix + 2 * size_t(k))));
    // Widened: the entries are not validated yet and may lie anywhere.
    const int64_t lengths[4] = {image.initHigh, int64_t(image.event) - image.initHigh,
                                int64_t(image.finish) - image.event, int64_t(image.codeWords) - image.finish};
    // The four sections divide the code at INITHIGH, EVENT and FINISH. With 40 code words and
    // entries 8, 16 and 32 the file must state lengths of 8, 8, 16 and 8.
    for (int k = 0; k < 4; ++k) {
        // Entries out of order could still match a negative length stored in the file;
        // ValidateTigerImage refuses them afterwards.
        if (in.I32(4 * (sections + 2 * size_t(k))) != lengths[k])
            return Fail(why, "section " + std::to_string(k) + " length does not match the entry addresses");
        // The class of a section is checked but not kept in the image.
        const int32_t memoryClass = in.I32(4 * (sections + 2 * size_t(k)) + 4);
        if (memoryClass < 0 || memoryClass > 3)
            return Fail(why, "section memory class " + std::to_string(memoryClass));
    }
    for (int32_t k = 0; k < dataCount; ++k) {
        const size_t at = 4 * (dataCountAt + 1 + 5 * size_t(k));
        DataDeclaration d;
        d.number = in.I32(at);
        // Clamping keeps a bad value bad: type 65539 becomes 32767 and fails validation, where a
        // bare cast would make it 3. The memory class below is handled the same way.
        d.type = static_cast<int16_t>(std::clamp(in.I32(at + 4), -32768, 32767));
        d.elementCount = in.I32(at + 8);
        d.memoryClass = static_cast<int16_t>(std::clamp(in.I32(at + 12), -32768, 32767));
        d.fifo = in.I32(at + 16);
        image.data.push_back(d);
    }
    const size_t settings = 4 * (dataCountAt + 1 + 5 * size_t(dataCount));
    image.hasSettings = true;
    image.delay = in.I32(settings);
    image.loops = in.I32(settings + 4);
    if (in.I32(settings + 8) != 1011) return Fail(why, "end word is not 1011");
    // Has to come before the translation below: it proves that the classes are 0 to 3, and they
    // are then used as array indexes.
    if (!ValidateTigerImage(image, why)) return false;
    // The device keeps one meaning of memory classes: 0 DM, 1 PM, 2 external.
    static constexpr int16_t kClassOfTiger[4] = {1, 0, 0, 2};
    // Classes 1 and 2 both become 0, and 3 becomes 2. This must run only once per image, as a
    // second pass would turn a translated 1 into 0.
    for (DataDeclaration& d : image.data)
        d.memoryClass = kClassOfTiger[d.memoryClass];
    return true;
}

bool ValidateTigerImage(const ProcessImage& image, std::string& why) {
    if (image.process < 1 || image.process > 15)
        return Fail(why, "process number " + std::to_string(image.process) + " outside 1..15");
    // The chain 0 <= INITHIGH <= EVENT <= FINISH <= code words also rules out a negative code
    // size. Equal neighbours are allowed and mean an empty section.
    if (image.initHigh < 0 || image.event < image.initHigh || image.finish < image.event ||
        image.finish > image.codeWords)
        return Fail(why, "entry addresses out of order or outside the code");
    // With FINISH at 32 in 40 code words an offset of 8 passes and 9 does not. The sum is widened
    // because two large entries could overflow 32 bits.
    if (image.saveContext < 0 || image.restoreContext < 0 ||
        int64_t(image.finish) + std::max(image.saveContext, image.restoreContext) > image.codeWords)
        return Fail(why, "context entries outside the code");
    if (image.eventSource != 0 && image.eventSource != 1)
        return Fail(why, "external-event flag " + std::to_string(image.eventSource));
    if (image.priority != 0 && image.priority != 1)
        return Fail(why, "priority " + std::to_string(image.priority));
    if (image.stack1 < 0 || image.stack2 < 0) return Fail(why, "negative stack usage");
    for (int32_t s : image.segments)
        if (s < 0) return Fail(why, "negative data segment size");
    if (!CheckFixups(image, why)) return false;
    // Type 7 is accepted here in addition to the SHARC's 3 to 5.
    return CheckDataRecords(
        image, [](int16_t type) { return (type >= 3 && type <= 5) || type == 7; }, why);
}

// Runs no Validate function. On success only the family, the code and its size are set; the
// process number is still 0 and hasSettings false.
bool ReadSharc21065ImageFile(std::string_view bytes, int32_t processorCode, ProcessImage& image,
                             std::string& why) {
    (void)processorCode;
    image = ProcessImage{};
    image.family = Family::Sharc21065;
    size_t codeAt = 0;
    // 255 words alone are 1530 bytes, and a kernel with 256 words takes 1536 + 1536 = 3072. A size
    // from 1531 to 3071 fits neither form and is refused.
    if (bytes.size() <= kBoot21065SmallLimit) {
        if (bytes.empty() || bytes.size() % 6 != 0)
            return Fail(why, std::to_string(bytes.size()) + " bytes: not whole instruction words");
    } else {
        // The boot kernel comes first: a count in its entry 246 and fixed
        // zeros around the loader instructions.
        if (bytes.size() < kBoot21065KernelBytes + 6 * 256 || (bytes.size() - kBoot21065KernelBytes) % 6 != 0)
            return Fail(why, std::to_string(bytes.size()) + " bytes: neither plain code nor kernel and code");
        const size_t words = (bytes.size() - kBoot21065KernelBytes) / 6;
        // A kernel entry is 16 bits, high byte first, and three of them make one 48-bit
        // instruction. The 768 entries fill the 1536 bytes.
        auto value = [&](size_t entry) {
            return static_cast<uint32_t>(static_cast<uint8_t>(bytes[2 * entry]) << 8 |
                                         static_cast<uint8_t>(bytes[2 * entry + 1]));
        };
        // The kernel counts two words more than follow it, so 300 words need an entry of 302. The
        // first test refuses more than 65533 words, whose count would not fit in 16 bits.
        if (words + 2 > 0xFFFF || value(246) != words + 2)
            return Fail(why, "kernel entry 246 holds " + std::to_string(value(246)) + " for " +
                                 std::to_string(words) + " words");
        // Instructions 0 to 3 and 94 to 255 must be zero. Those between, among them number 82 with
        // the count, are not compared.
        for (size_t entry = 0; entry < 768; ++entry) {
            const bool fixedZero = entry < 3 * 4 || entry >= 3 * 94;
            if (fixedZero && value(entry) != 0)
                return Fail(why, "kernel instruction " + std::to_string(entry / 3) + " is not zero");
        }
        codeAt = kBoot21065KernelBytes;
    }
    // The kernel is left out of both the word count and the stored code.
    image.codeWords = static_cast<int32_t>((bytes.size() - codeAt) / 6);
    if (image.codeWords > kMaxSharcCodeWords) return Fail(why, "more code words than the device holds");
    image.code.assign(bytes.begin() + static_cast<std::ptrdiff_t>(codeAt), bytes.end());
    return true;
}

// The readers share one signature so that a caller can use any of them through the pointer, and
// that is why some take a processor code they do not need. Callers must test for null first.
ImageReader ReaderForFamily(Family family) {
    switch (family) {
    case Family::Sharc:
        return &ReadSharcImageFile;
    case Family::Sharc21065:
        return &ReadSharc21065ImageFile;
    case Family::Transputer:
        return &ReadTransputerImageFile;
    case Family::Tiger:
        return &ReadTigerImageFile;
    default:
        return nullptr; // Mibo images: no reader yet
    }
}

} // namespace tarvo32sim
