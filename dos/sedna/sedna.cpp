#include "sedna.h"

#include "port.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace dos {

namespace {

constexpr int kInputData = 0, kOutputData = 1, kAnalyse = 17, kReset = 16;
// Requests of up to 255 payload bytes and their length's high byte.
constexpr size_t kReceiveBuffer = 256;

uint32_t FileLong(std::string_view bytes) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[3])) << 24;
}

// The server side of the booted program's start-up script.
class Server {
public:
    Server(SednaEnv env, int16_t base, int32_t boardSize, bool print, std::string fileName)
        : fileName_(std::move(fileName)), env_(env), base_(base), boardSize_(boardSize), print_(print) {
        std::snprintf(text_.data(), text_.size(), "%ld", static_cast<long>(boardSize));
        // Blanks behind the terminator, as the field was filled before.
        for (size_t i = std::string_view(text_.data()).size() + 1; i < text_.size(); ++i)
            text_[i] = ' ';
    }

    // The board-size value, or nothing when a wait timed out.
    std::optional<int32_t> Run() {
        // Step 1: the board size as "#" and its digits.
        uint8_t length = 0;
        if (!Read(length) || !Skip(1) || !Skip(length)) return std::nullopt;
        if (boardSize_ >= 1000000) {
            if (!Send({11, 0, 0, 8, 0, 35}) || !SendText(7)) return std::nullopt;
        } else if (!Send({10, 0, 0, 7, 0, 35}) || !SendText(6)) {
            return std::nullopt;
        }
        if (!Skip(10) || !Send({5, 0, 0, 14, 1, 1, 1})) return std::nullopt;
        if (!Skip(10) || !SendCommandLine()) return std::nullopt;
        if (!Skip(10) || !Send({3, 0, 0, 0, 0})) return std::nullopt;
        if (!Skip(10) || !Send({3, 0, 0, 1, 0})) return std::nullopt;
        // Steps 6 and 7: the program's first two texts.
        if (!ReadRequest(length)) return std::nullopt;
        Terminate(length, '\0');
        if (!Send({3, 0, 0, 34, 0})) return std::nullopt;
        if (!ReadRequest(length)) return std::nullopt;
        Terminate(length, '\n');
        if (!Send({3, 0, 0, 21, 0})) return std::nullopt;
        // Step 8.
        uint8_t first = 0;
        if (!Read(first)) return std::nullopt;
        if (first != 14) return Finish(9);
        if (!Skip(15) || !Send({10, 0, 0, 7, 0, 35}) || !SendText(6)) return std::nullopt;
        // Step 9.
        if (!Read(length)) return std::nullopt;
        if (length == 8) return Finish(9);
        if (!ReadInto(length) || !Send({3, 0, 0, static_cast<uint8_t>(length - 7), 0})) return std::nullopt;
        // Step 10.
        if (!ReadRequest(length)) return std::nullopt;
        if (length > 0) buffer_[length] = '\0';
        if (!Send({3, 0, 0, 28, 0})) return std::nullopt;
        // Step 11: the board report.
        if (!ReadRequest(length)) return std::nullopt;
        if (length > 0) buffer_[length] = '\n';
        BoardReport(buffer_[1 + 37], buffer_[1 + 38]);
        if (!Send({3, 0, 0, static_cast<uint8_t>(length - 7), 0})) return std::nullopt;
        return Finish(10);
    }

private:
    bool Read(uint8_t& v) {
        if (WaitInputReady(env_.io, base_, env_.out)) return false;
        v = env_.io.In8(LinkRegister(base_, kInputData));
        return true;
    }
    bool Skip(size_t count) {
        uint8_t v = 0;
        for (size_t i = 0; i < count; ++i)
            if (!Read(v)) return false;
        return true;
    }
    // The length's high byte and `length` payload bytes into a clean buffer.
    bool ReadInto(uint8_t length) {
        buffer_.fill('\0');
        for (size_t i = 0; i <= length; ++i) {
            uint8_t v = 0;
            if (!Read(v)) return false;
            buffer_[i] = static_cast<char>(v);
        }
        return true;
    }
    bool ReadRequest(uint8_t& length) { return Read(length) && ReadInto(length); }
    bool Send(std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) {
            if (WaitOutputReady(env_.io, base_, env_.out)) return false;
            env_.io.Out8(LinkRegister(base_, kOutputData), b);
        }
        return true;
    }
    bool SendBytes(std::string_view bytes) {
        for (char c : bytes)
            if (!Send({static_cast<uint8_t>(c)})) return false;
        return true;
    }
    bool SendText(size_t count) { return SendBytes(std::string_view(text_.data(), count)); }
    bool SendCommandLine() {
        std::string line = "sedna /sb " + fileName_;
        line.resize(60, ' ');
        return Send({63, 0, 0, 60, 0}) && SendBytes(line);
    }
    // The last payload byte becomes `end`; with printing on, the text from
    // payload byte 7 up to its end is written out unchanged.
    void Terminate(uint8_t length, char end) {
        if (length == 0) return;
        buffer_[length] = end;
        if (!print_ || length < 8) return;
        std::string_view text(buffer_.data() + 8, length - 7);
        env_.out.Write(text.substr(0, text.find('\0')));
    }
    void BoardReport(char first, char second) {
        switch (first) {
        case '1':
            boardSize_ = second == '6' ? 1000000 : 100000;
            break;
        case '2':
            boardSize_ = 200000;
            break;
        case '3':
            boardSize_ = 2000000;
            break;
        case '4':
            boardSize_ = 400000;
            break;
        case '5':
            boardSize_ = 51200;
            break;
        case '8':
            boardSize_ = 800000;
            break;
        default:
            break;
        }
    }
    // Step 12: the rest of a 10-byte request, then the end of the script.
    std::optional<int32_t> Finish(size_t rest) {
        if (!Skip(rest) || !Send({1, 0, 0})) return std::nullopt;
        return boardSize_;
    }

    std::string fileName_;
    SednaEnv env_;
    int16_t base_;
    int32_t boardSize_;
    bool print_;
    std::array<char, 256> text_{};
    std::array<char, kReceiveBuffer> buffer_{};
};

bool StreamBytes(SednaEnv env, int16_t base, ports::BinaryFile& file, uint64_t from, uint64_t count) {
    constexpr size_t kChunk = 4096;
    for (uint64_t done = 0; done < count; done += kChunk) {
        std::string chunk = file.ReadAt(from + done, count - done < kChunk ? count - done : kChunk);
        for (char c : chunk) {
            if (WaitOutputReady(env.io, base, env.out)) return false;
            env.io.Out8(LinkRegister(base, kOutputData), static_cast<uint8_t>(c));
        }
    }
    return true;
}

// Streams the boot data of the configuration whose first identification byte
// is `x1` and gives the common part's offset in `common`. Failed: a wait timed
// out (its message is written); NoMatch: no entry fits or the list is damaged.
enum class Choice { Streamed, Failed, NoMatch };

Choice StreamConfiguration(SednaEnv env, int16_t base, ports::BinaryFile& file, uint8_t x1,
                           uint64_t& common) {
    std::string head = file.ReadAt(0, 4);
    if (head.size() < 4) return Choice::NoMatch;
    common = FileLong(head);
    uint64_t entry = 4;
    for (;;) {
        std::string fields = file.ReadAt(entry, 11);
        if (fields.size() < 7) return Choice::NoMatch;
        uint64_t next = FileLong(std::string_view(fields).substr(3));
        if (static_cast<uint8_t>(fields[0]) == x1) {
            if (fields.size() < 11) return Choice::NoMatch;
            uint64_t length = FileLong(std::string_view(fields).substr(7));
            // Boot data past the end of the file is no configuration.
            if (entry + 11 + length > file.Size()) return Choice::NoMatch;
            if (!StreamBytes(env, base, file, entry + 11, length)) return Choice::Failed;
            return Choice::Streamed;
        }
        // A next entry that does not lie ahead would loop for ever.
        if (next >= common || next <= entry) return Choice::NoMatch;
        entry = next;
    }
}

} // namespace

int32_t BootCardOverLink(SednaEnv env, const std::string& fileName, int16_t base, int32_t boardSize,
                         bool print) {
    if (base < 1) return 1;
    env.io.Out8(LinkRegister(base, kAnalyse), 0);
    env.io.Out8(LinkRegister(base, kReset), 0);
    env.io.Out8(LinkRegister(base, kReset), 1);
    env.io.Out8(LinkRegister(base, kReset), 0);

    const std::string missing = "Die gew\xFCnschte Datei " + fileName + " konnte nicht gefunden werden.";
    size_t point = fileName.size() > 1 ? fileName.find('.', 1) : std::string::npos;
    uint64_t start = 0;
    if (point != std::string::npos && fileName[point - 1] == '5') {
        std::array<uint8_t, 3> id{};
        LinkPort link{env.io, base, kSednaPollLimit};
        for (size_t i = 0; i < id.size(); ++i) {
            if (WaitOutputReady(env.io, base, env.out)) return 1;
            env.io.Out8(LinkRegister(base, kOutputData), 1);
            LinkSendLong(link, static_cast<int32_t>(1012 + 4 * i));
            id[i] = static_cast<uint8_t>(static_cast<uint32_t>(LinkReceiveLong(link)) >> 24);
        }
        ports::BinaryFile file;
        if (!file.Open(fileName)) {
            env.out.Write(missing);
            return 1;
        }
        Choice choice = StreamConfiguration(env, base, file, id[0], start);
        if (choice == Choice::Failed) return 1;
        if (choice == Choice::NoMatch) {
            env.out.Write(
                "Es konnte keine g\xFCltige Konfiguration f\xFCr den Transputer gefunden werden.\n");
            return 1;
        }
    }
    ports::BinaryFile file;
    if (!file.Open(fileName)) {
        env.out.Write(missing);
        return 1;
    }
    if (start < file.Size() && !StreamBytes(env, base, file, start, file.Size() - start)) return 1;
    file.Close();

    return Server(env, base, boardSize, print, fileName).Run().value_or(1);
}

int SednaMain(const std::vector<std::string>& args, SednaEnv env) {
    auto is = [](const std::string& arg, const char* option) { return arg.compare(0, 3, option) == 0; };
    auto value = [](const std::string& arg) {
        return arg.size() > 4 ? std::string_view(arg).substr(4) : std::string_view();
    };
    if (args.empty()) {
        env.out.Write("Sedna /sb=DATEINAME [/sl = Linkadresse (z.B.: /sl=336) ]\n");
        return 0;
    }
    std::string file;
    int32_t base = 336;
    std::string baseText = "336"; // the number as written
    auto takeBase = [&](std::string_view text, int numberBase) {
        size_t used = 0;
        base = port::StrToL32(text, numberBase, &used);
        const std::string_view number = text.substr(0, used);
        const size_t first = number.find_first_not_of(" \t");
        baseText = first == std::string_view::npos ? std::string("0") : std::string(number.substr(first));
    };
    if (args.size() == 1 && is(args[0], "/sb")) {
        file = value(args[0]);
    } else if (args.size() == 2 && is(args[0], "/sb") && is(args[1], "/sl")) {
        file = value(args[0]);
        takeBase(value(args[1]), 0);
    } else if (args.size() == 2 && is(args[0], "/sl") && is(args[1], "/sb")) {
        file = value(args[1]);
        takeBase(value(args[0]), 10);
    } else {
        env.out.Write("Sedna /sb=DATEINAME [/sl=Linkadresse (z.B.: /sl=336)]\n");
        return 2;
    }
    // Both passes would end at once without a port touched; the user learns
    // why, with the number given (a 16-bit base would have wrapped it).
    if (base < 1 || base > INT16_MAX) {
        env.out.Write("Die Linkadresse " + baseText + " ist ung\xFCltig.\n");
        return 1;
    }
    const auto link = static_cast<int16_t>(base);
    int32_t size = BootCardOverLink(env, file, link, 100000, false);
    return BootCardOverLink(env, file, link, size, true) == 1 ? 1 : 0;
}

} // namespace dos
