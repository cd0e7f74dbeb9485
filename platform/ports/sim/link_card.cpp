/*
 * Simulates a link card at the level of its I/O ports, so that programs can boot, load and query
 * it without hardware. Bytes sent to the output port drive a state machine that leads from reset
 * through the boot commands and a fixed exchange of requests and replies to a resident command
 * loop; the card's answers wait in a queue that the input port empties. The card's description and
 * its kept state are line-based texts with parsers of their own. LinkCardSession reads both in
 * Open, hands out the card, or a tracing wrapper around it, through Io and writes the state back
 * in Save, so Open has to succeed first.
 */
#include "link_card.h"

#include "port.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace ports::sim {

namespace {

// The analyse register (17) takes its byte and has nothing behind it here.
constexpr uint16_t kInputData = 0, kOutputData = 1, kInputStatus = 2, kOutputStatus = 3, kReset = 16;

// Reads four bytes, lowest first, and needs at least that many. Each goes through uint8_t because
// a plain char may be negative and would spread its sign over the higher bytes: FE FF FF FF gives
// -2.
int32_t Long(std::string_view b) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(b[0])) |
                                static_cast<uint32_t>(static_cast<uint8_t>(b[1])) << 8 |
                                static_cast<uint32_t>(static_cast<uint8_t>(b[2])) << 16 |
                                static_cast<uint32_t>(static_cast<uint8_t>(b[3])) << 24);
}

// The two-byte counterpart of Long; FF FF gives -1.
int16_t Word(std::string_view b) {
    return static_cast<int16_t>(
        static_cast<uint16_t>(static_cast<uint8_t>(b[0]) | static_cast<uint8_t>(b[1]) << 8));
}

std::string LongBytes(uint32_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v >> 16 & 0xFF),
            static_cast<char>(v >> 24 & 0xFF)};
}

// Frames a payload with its length in two bytes, low byte first: 8 payload bytes travel as 08 00
// and the 8 bytes. TakeReply expects the same form in the other direction.
std::string Request(std::string_view payload) {
    std::string r;
    r += static_cast<char>(payload.size() & 0xFF);
    r += static_cast<char>(payload.size() >> 8 & 0xFF);
    r += payload;
    return r;
}

// An output request of the program: command, stream, length, the text and
// its terminator, which the server overwrites.
std::string TextRequest(std::string text) {
    // The length field below is one byte and counts the terminator too, so 247 gives 248. The
    // whole payload is then 7 + 247 + 1 = 255 bytes.
    if (text.size() > 247) text.resize(247);
    std::string payload = {0x0D, 0x01, 0, 0, 0, static_cast<char>(text.size() + 1), 0};
    payload += text;
    payload += '\0';
    return Request(payload);
}

// Base 0 lets the prefix decide, so 0x10 is 16 and 010 is 8. The number must fill the whole text,
// "12a" is refused, and out is written only on success.
bool ParseInt(std::string_view text, int64_t low, int64_t high, int64_t& out) {
    size_t used = 0;
    int64_t v = port::StrToL32(text, 0, &used);
    if (used == 0 || used != text.size()) {
        uint32_t u = port::StrToUL32(text, 0, &used);
        if (used == 0 || used != text.size()) return false;
        v = u;
    }
    if (v < low || v > high) return false;
    out = v;
    return true;
}

std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Taken as unsigned char, since a negative char would index outside the digit table.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Turns Hex's text back into bytes. Empty text is valid and gives no bytes; on failure out may
// hold the bytes read so far.
bool Unhex(std::string_view hex, std::string& out) {
    if (hex.size() % 2) return false;
    out.clear();
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        size_t used = 0;
        uint32_t v = port::StrToUL32(hex.substr(i, 2), 16, &used);
        // Both characters must be digits: "4G" stops after one and is refused.
        if (used != 2) return false;
        out += static_cast<char>(v);
    }
    return true;
}

} // namespace

// Names that do not occur keep the value config already has, so a card file needs to list only
// what differs. Reading stops at the first bad line with its number in error; settings from the
// lines before it have been applied by then.
bool ParseLinkCardConfig(std::string_view text, LinkCardConfig& config, std::string& error) {
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // getline removes only the LF, so a file with CR LF line ends would otherwise carry the CR
        // into the values.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';' || line == "[Card]") continue;
        size_t eq = line.find('=');
        // Returns false so that a caller can set the message and leave in one statement.
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (eq == std::string::npos) return fail("not Name=value: " + line);
        // Split at the first '=', so a value may hold further ones.
        std::string name = line.substr(0, eq), value = line.substr(eq + 1);
        int64_t v = 0;
        // Leaves the number in v or reports the permitted range. The range check here is what
        // makes the narrowing casts below lose nothing.
        auto integer = [&](int64_t low, int64_t high) {
            if (ParseInt(value, low, high, v)) return true;
            return fail(name + " needs a number from " + std::to_string(low) + " to " + std::to_string(high));
        };
        if (name == "Base") {
            if (!integer(0, 0xFFFF)) return false;
            config.base = static_cast<uint16_t>(v);
        } else if (name == "Type") {
            if (!integer(0, 255)) return false;
            config.cardType = static_cast<uint8_t>(v);
        } else if (name == "Second") {
            if (!integer(0, 255)) return false;
            config.secondByte = static_cast<uint8_t>(v);
        } else if (name == "Version") {
            if (!integer(INT32_MIN, INT32_MAX)) return false;
            config.version = static_cast<int32_t>(v);
        } else if (name == "QueryReply") {
            // -1 means that the card does not answer the query at all; TakeDriver sends a reply
            // only from 0 up.
            if (!integer(-1, 255)) return false;
            config.queryReply = static_cast<int>(v);
        } else if (name == "LoadStatus") {
            // Likewise -1 keeps the card silent after a load, see FinishLoad.
            if (!integer(-1, 255)) return false;
            config.loadStatus = static_cast<int>(v);
        } else if (name == "Step8") {
            if (!integer(0, 255)) return false;
            config.step8Byte = static_cast<uint8_t>(v);
        } else if (name == "Step9") {
            if (!integer(0, 255)) return false;
            config.step9Length = static_cast<uint8_t>(v);
        } else if (name == "BoardId") {
            std::istringstream words(value);
            std::string word;
            for (auto& id : config.boardId) {
                if (!(words >> word) || !ParseInt(word, 0, 0xFFFFFFFFll, v))
                    return fail("BoardId needs three words");
                id = static_cast<uint32_t>(v);
            }
        } else if (name == "Report") {
            // A shorter value is accepted; StartProgram fills it up to two characters with blanks.
            if (value.size() > 2) return fail("Report has at most two characters");
            config.report = value;
        } else if (name == "Text1") {
            config.text1 = value;
        } else if (name == "Text2") {
            config.text2 = value;
        } else {
            return fail("unknown name " + name);
        }
    }
    return true;
}

// Writes one key=value line per item, repeating row, fixup and param as needed. The order of the
// numbers within a line has to match the order in which ParseLinkCardState reads them. Byte-sized
// fields are cast to int, or the stream would write them as characters.
std::string SerializeLinkCardState(const LinkCardState& s) {
    std::ostringstream out;
    const LoadRecord& l = s.lastLoad;
    out << "booted=" << s.booted << "\nboardsize=" << s.boardSize << "\nload=" << l.complete << ' '
        << l.processNumber << ' ' << l.internalFlag << ' ' << l.memoryNeed << ' ' << l.fixupCount << ' '
        << int(l.eventSource) << ' ' << int(l.priority) << ' ' << l.finishOffset << "\n";
    for (const DataRow& r : l.rows)
        out << "row=" << r.number << ' ' << int(r.type) << ' ' << r.count << "\n";
    for (const auto& [position, routine] : l.fixups)
        out << "fixup=" << position << ' ' << routine << "\n";
    // Hex keeps the code on one line even if it holds line feeds or zero bytes.
    out << "code=" << Hex(l.code) << "\n";
    for (const auto& [number, value] : s.parameters)
        out << "param=" << number << ' ' << value << "\n";
    return out.str();
}

// Starts from an empty state and refuses unknown keys and values that do not read. On failure s
// may be partly filled, so the caller has to discard it, as Open does. Empty text is accepted and
// gives the default state.
bool ParseLinkCardState(std::string_view text, LinkCardState& s) {
    s = {};
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        if (eq == std::string::npos) return false;
        std::string key = line.substr(0, eq);
        std::istringstream v(line.substr(eq + 1));
        LoadRecord& l = s.lastLoad;
        bool ok = true;
        if (key == "booted") {
            ok = static_cast<bool>(v >> s.booted);
        } else if (key == "boardsize") {
            s.boardSize = line.substr(eq + 1);
        } else if (key == "load") {
            // Read as int first: extracting into a uint8_t would take a single character, '4' of
            // "42", instead of the number.
            int event = 0, priority = 0;
            ok = static_cast<bool>(v >> l.complete >> l.processNumber >> l.internalFlag >> l.memoryNeed >>
                                   l.fixupCount >> event >> priority >> l.finishOffset);
            l.eventSource = static_cast<uint8_t>(event);
            l.priority = static_cast<uint8_t>(priority);
        } else if (key == "row") {
            int type = 0;
            DataRow r;
            ok = static_cast<bool>(v >> r.number >> type >> r.count);
            r.type = static_cast<uint8_t>(type);
            l.rows.push_back(r);
        } else if (key == "fixup") {
            std::pair<int32_t, int32_t> f;
            ok = static_cast<bool>(v >> f.first >> f.second);
            l.fixups.push_back(f);
        } else if (key == "code") {
            ok = Unhex(line.substr(eq + 1), l.code);
        } else if (key == "param") {
            int number = 0;
            int32_t value = 0;
            ok = static_cast<bool>(v >> number >> value);
            // If a number occurs twice, the later line wins.
            s.parameters[number] = value;
        } else {
            ok = false;
        }
        if (!ok) return false;
    }
    return true;
}

SimLinkCard::SimLinkCard(LinkCardConfig config, LinkCardState state)
    : config_(std::move(config)), state_(std::move(state)) {
    // A card kept as booted goes on in its command loop without a new boot; any other waits for a
    // reset.
    phase_ = state_.booted ? Phase::Resident : Phase::Unbooted;
    // Puts the three id words at addresses 1012, 1016 and 1020, where a program can fetch them
    // with the peek command before booting.
    for (int i = 0; i < 3; ++i)
        memory_[1012u + 4u * static_cast<uint32_t>(i)] = config_.boardId[static_cast<size_t>(i)];
}

void SimLinkCard::QueueInput(std::string_view bytes) {
    for (char c : bytes)
        input_.push_back(static_cast<uint8_t>(c));
}

// A hold comes first: a positive one answers 0 and counts down, so 2 delays readiness by two
// reads, while a negative one is not counted and holds for good. After that a forced value of 0 or
// more overrides the real readiness.
uint8_t SimLinkCard::ReadStatus(int& forced, int64_t& hold, bool ready) {
    ++statusReads_;
    if (hold != 0) {
        if (hold > 0) --hold;
        return 0;
    }
    if (forced >= 0) return static_cast<uint8_t>(forced);
    return ready ? 1 : 0;
}

uint8_t SimLinkCard::In8(uint16_t port) {
    // The subtraction wraps to 16 bits, so a port below the base becomes a large offset and
    // normally ends in the default case.
    uint16_t offset = static_cast<uint16_t>(port - config_.base);
    switch (offset) {
    case kInputData: {
        // Reading with nothing queued gives 0, which looks like a zero byte; the input status
        // tells the two apart.
        if (input_.empty()) return 0;
        uint8_t v = input_.front();
        input_.pop_front();
        return v;
    }
    case kInputStatus:
        // The boot stream's end is not marked, so the first look at the input status is taken as
        // the sign that the host has finished sending. This must come before the status is worked
        // out, since StartProgram queues the first request.
        if (phase_ == Phase::BootStream) StartProgram();
        return ReadStatus(forcedIn_, holdIn_, !input_.empty());
    case kOutputStatus:
        return ReadStatus(forcedOut_, holdOut_, true);
    default:
        return 0xFF;
    }
}

void SimLinkCard::Out8(uint16_t port, uint8_t value) {
    uint16_t offset = static_cast<uint16_t>(port - config_.base);
    if (offset == kOutputData) {
        // Every byte sent to the data port is recorded, even in the phases where Take ignores it.
        sent_ += static_cast<char>(value);
        Take(value);
    } else if (offset == kReset) {
        // Only a 1 followed by a 0 is a reset; writing 0 alone does nothing.
        if (lastReset_ == 1 && value == 0) {
            // The reset pulse: the transputer waits to be booted from the link.
            phase_ = Phase::BootFromLink;
            // The last load and the parameters stay in the state; only the booted mark and the
            // exchange's buffers are cleared.
            state_.booted = false;
            input_.clear();
            acc_.clear();
            bootStream_.clear();
            replies_.clear();
        }
        lastReset_ = value;
    }
}

void SimLinkCard::Take(uint8_t value) {
    switch (phase_) {
    case Phase::Unbooted:
    case Phase::Silent:
        // Bytes are swallowed without an answer here. The reset in Out8 is the way out of both
        // phases.
        return;
    case Phase::BootFromLink:
    case Phase::Peek:
    case Phase::Poke:
    case Phase::BootStream:
        TakeBoot(value);
        return;
    case Phase::Program:
        TakeReply(value);
        return;
    case Phase::Resident:
        TakeDriver(value);
        return;
    }
}

// The first byte chooses: 1 asks for a memory word, 0 stores one, and anything else begins the
// boot stream. After a peek or poke the card waits for such a first byte again, so several can
// precede the boot.
void SimLinkCard::TakeBoot(uint8_t value) {
    if (phase_ == Phase::BootStream) {
        // The stream is only collected, never run; StartProgram plays the program's part.
        bootStream_ += static_cast<char>(value);
        return;
    }
    if (phase_ == Phase::BootFromLink) {
        if (value == 1) {
            phase_ = Phase::Peek;
        } else if (value == 0) {
            phase_ = Phase::Poke;
        } else {
            phase_ = Phase::BootStream;
            bootStream_ = std::string(1, static_cast<char>(value));
        }
        acc_.clear();
        return;
    }
    acc_ += static_cast<char>(value);
    // Four address bytes complete a peek: 01 F4 03 00 00 asks for address 1012 and gets the first
    // id word. An address that was never stored answers 0.
    if (phase_ == Phase::Peek && acc_.size() == 4) {
        auto word = memory_.find(static_cast<uint32_t>(Long(acc_)));
        std::string answer = LongBytes(word == memory_.end() ? 0 : word->second);
        QueueInput(answer);
        phase_ = Phase::BootFromLink;
    } else if (phase_ == Phase::Poke && acc_.size() == 8) {
        // A poke brings eight bytes, the address and then the value.
        memory_[static_cast<uint32_t>(Long(acc_))] = static_cast<uint32_t>(Long(acc_.substr(4)));
        phase_ = Phase::BootFromLink;
    }
}

// Lays out the booted program's whole conversation beforehand. Only the first request goes out
// here; each later one follows a successful reply in TakeReply.
void SimLinkCard::StartProgram() {
    phase_ = Phase::Program;
    requests_.clear();
    std::string plain(8, '\0');
    // The length is passed because the text holds a zero byte, at which a plain literal would end.
    requests_.push_back(Request(std::string("\x20\x04\x00MEM", 6)));
    // Four requests that are alike except for the command in the first of their eight bytes.
    for (char command : {'\x21', '\x22', '\x28', '\x29'}) {
        plain[0] = command;
        requests_.push_back(Request(plain));
    }
    requests_.push_back(TextRequest(config_.text1));
    requests_.push_back(TextRequest(config_.text2));
    // A value other than 14 ends the script with that byte and nine zeros, ten bytes in all. With
    // 14 the script goes on, and the framed request starts with the same byte, as its length.
    if (config_.step8Byte != 14) {
        requests_.push_back(std::string(1, static_cast<char>(config_.step8Byte)) + std::string(9, '\0'));
    } else {
        requests_.push_back(Request(std::string(14, '\x30')));
        // A length of 8 makes this the last request; any other length is followed by the memory
        // test's two texts and a closing request.
        if (config_.step9Length == 8) {
            requests_.push_back(Request(std::string(8, '\x31')));
        } else {
            requests_.push_back(Request(std::string(config_.step9Length, '\x31')));
            requests_.push_back(TextRequest("Speichertest"));
            std::string report = config_.report;
            // Exactly two characters, filled with blanks, so the text's length does not vary.
            report.resize(2, ' ');
            requests_.push_back(TextRequest("Speicherausbau der Karte:     " + report));
            requests_.push_back(Request(std::string(8, '\x32')));
        }
    }
    nextRequest_ = 0;
    SendNextRequest();
}

void SimLinkCard::SendNextRequest() {
    reply_.clear();
    // All requests are answered: the program now stays resident and waits for one-byte commands.
    // The booted mark set here is what Save keeps for the next session.
    if (nextRequest_ == requests_.size()) {
        phase_ = Phase::Resident;
        state_.booted = true;
        field_ = Field::Command;
        need_ = 1;
        acc_.clear();
        return;
    }
    QueueInput(requests_[nextRequest_++]);
}

// Collects one reply, two length bytes and then the payload, and acts when it is complete: after
// 03 00 three more bytes are awaited.
void SimLinkCard::TakeReply(uint8_t value) {
    reply_ += static_cast<char>(value);
    if (reply_.size() < 2) return;
    size_t length = static_cast<uint8_t>(reply_[0]) | static_cast<size_t>(static_cast<uint8_t>(reply_[1]))
                                                          << 8;
    if (reply_.size() < 2 + length) return;
    replies_.push_back(reply_);
    // Every answer of the server reports success in its first payload byte.
    if (length == 0 || reply_[2] != 0) {
        // After an empty or failed reply the card stops talking, and the host will see no further
        // input until it resets the card.
        phase_ = Phase::Silent;
        return;
    }
    // SendNextRequest has already moved the counter on, so 1 means the reply to the first request.
    // At least four payload bytes ensure that index 5 exists, since the payload starts at index 2.
    if (nextRequest_ == 1 && length >= 4 && reply_[5] == '#') {
        std::string digits = reply_.substr(6);
        // The board size runs from behind the '#' to the first zero byte, or to the reply's end if
        // there is none.
        digits.resize(digits.find('\0') == std::string::npos ? digits.size() : digits.find('\0'));
        state_.boardSize = digits;
    }
    SendNextRequest();
}

// Names the next field and its length and drops the bytes of the field just handled. A field's
// value therefore has to be taken from acc_ before this call.
void SimLinkCard::Expect(Field field, size_t bytes) {
    field_ = field;
    need_ = bytes;
    acc_.clear();
}

// Parses the host's commands one field at a time. Bytes gather in acc_ until need_ is reached,
// then the field is stored and the next one is chosen. For one-byte fields value is the whole
// field.
void SimLinkCard::TakeDriver(uint8_t value) {
    // Code goes straight into the load record and is counted by remaining_, so need_ plays no part
    // and is given as 0.
    if (field_ == Field::Code) {
        load_.code += static_cast<char>(value);
        if (--remaining_ == 0) Expect(Field::FixupCount, 4);
        return;
    }
    acc_ += static_cast<char>(value);
    if (acc_.size() < need_) return;
    switch (field_) {
    case Field::Command:
        if (value == 255) {
            // 118 brings the full answer of seven bytes: 118, the card type, the second byte and
            // the four version bytes. Any other reply is a single byte, and a negative one sends
            // nothing.
            if (config_.queryReply == 118)
                QueueInput(std::string{118, static_cast<char>(config_.cardType),
                                       static_cast<char>(config_.secondByte)} +
                           LongBytes(static_cast<uint32_t>(config_.version)));
            else if (config_.queryReply >= 0)
                QueueInput(std::string(1, static_cast<char>(config_.queryReply)));
            Expect(Field::Command, 1);
        } else if (value == 33) {
            Expect(Field::LoadA, 1);
        } else if (value == 34) {
            Expect(Field::ParamNumber, 2);
        } else {
            // An unknown command is skipped, and the next byte is taken as a command again.
            Expect(Field::Command, 1);
        }
        break;
    case Field::LoadA:
        load_ = {};
        // The byte carries the process number doubled and shifted by 100, so 104 means process 2.
        load_.processNumber = (value - 100) / 2;
        Expect(Field::LoadB, 1);
        break;
    case Field::LoadB:
        // Only card type 146 gets a flag byte, and only for process 2. If host and card disagreed
        // on this, all later fields would be read one byte off.
        if (config_.cardType == 146 && load_.processNumber == 2)
            Expect(Field::Flag, 1);
        else
            Expect(Field::Memory, 4);
        break;
    case Field::Flag:
        load_.internalFlag = value;
        Expect(Field::Memory, 4);
        break;
    case Field::Memory:
        load_.memoryNeed = Long(acc_);
        Expect(Field::DataCount, 1);
        break;
    case Field::DataCount:
        // remaining_ counts the rows, then the code bytes, then the fixups. These parts follow one
        // another, so one counter is enough. A count of zero skips straight to the next part.
        remaining_ = value;
        if (remaining_ > 0)
            Expect(Field::RowNumber, 2);
        else
            Expect(Field::CodeLength, 4);
        break;
    case Field::RowNumber:
        // Adds the row with its number only; the next two fields complete the last row in the
        // list.
        load_.rows.push_back({Word(acc_), 0, 0});
        Expect(Field::RowType, 1);
        break;
    case Field::RowType:
        load_.rows.back().type = value;
        Expect(Field::RowCount, 4);
        break;
    case Field::RowCount:
        load_.rows.back().count = Long(acc_);
        if (--remaining_ > 0)
            Expect(Field::RowNumber, 2);
        else
            Expect(Field::CodeLength, 4);
        break;
    case Field::CodeLength:
        remaining_ = Long(acc_);
        // The length is signed, so zero and negative values both mean no code.
        if (remaining_ > 0)
            Expect(Field::Code, 0);
        else
            Expect(Field::FixupCount, 4);
        break;
    case Field::FixupCount:
        load_.fixupCount = Long(acc_);
        // Counted down in remaining_, so that fixupCount keeps the number as it was sent.
        remaining_ = load_.fixupCount;
        if (remaining_ > 0)
            Expect(Field::Fixup, 8);
        else
            Expect(Field::Event, 1);
        break;
    case Field::Fixup:
        // Eight bytes hold two words: the position first, the routine second.
        load_.fixups.emplace_back(Long(acc_), Long(acc_.substr(4)));
        if (--remaining_ > 0)
            Expect(Field::Fixup, 8);
        else
            Expect(Field::Event, 1);
        break;
    case Field::Event:
        load_.eventSource = value;
        Expect(Field::Priority, 1);
        break;
    case Field::Priority:
        load_.priority = value;
        Expect(Field::Finish, 4);
        break;
    case Field::Finish:
        load_.finishOffset = Long(acc_);
        FinishLoad();
        break;
    case Field::ParamNumber:
        paramNumber_ = Word(acc_);
        Expect(Field::ParamValue, 4);
        break;
    case Field::ParamValue:
        // A repeated number overwrites its earlier value.
        state_.parameters[paramNumber_] = Long(acc_);
        Expect(Field::Command, 1);
        break;
    // Code bytes are handled at the top and do not get here.
    case Field::Code:
        break;
    }
}

// The load is gathered in load_ and moves to the state only now, so one that is broken off leaves
// the last complete load in place.
void SimLinkCard::FinishLoad() {
    load_.complete = true;
    state_.lastLoad = std::move(load_);
    load_ = {};
    // Only card type 146 confirms a load, and only if a status of 0 or more is set.
    if (config_.cardType == 146 && config_.loadStatus >= 0)
        QueueInput(std::string(1, static_cast<char>(config_.loadStatus)));
    Expect(Field::Command, 1);
}

TracePortIo::TracePortIo(PortIo& inner, const std::filesystem::path& file)
    : inner_(inner), out_(file, std::ios::binary | std::ios::trunc) {}

// The latest access is still waiting in last_ and would be missing from the trace without this.
TracePortIo::~TracePortIo() {
    Flush();
}

uint8_t TracePortIo::In8(uint16_t port) {
    // The access goes to the inner port first, because the value to be logged is known only
    // afterwards.
    uint8_t v = inner_.In8(port);
    Log(true, port, v);
    return v;
}

void TracePortIo::Out8(uint16_t port, uint8_t value) {
    inner_.Out8(port, value);
    Log(false, port, value);
}

// Joins equal accesses in a row into one line, which keeps polling loops short: 250 equal status
// reads become a line such as "IN 0152 00 *250". A line is therefore written only when a different
// access follows or on Flush.
void TracePortIo::Log(bool in, uint16_t port, uint8_t value) {
    // The longest text, "OUT FFFF FF", needs 12 bytes with its terminator.
    char line[24];
    std::snprintf(line, sizeof line, "%s %04X %02X", in ? "IN" : "OUT", port, value);
    if (repeat_ > 0 && last_ == line) {
        ++repeat_;
        return;
    }
    Flush();
    last_ = line;
    repeat_ = 1;
}

void TracePortIo::Flush() {
    if (repeat_ == 0) return;
    out_ << last_;
    if (repeat_ > 1) out_ << " *" << repeat_;
    out_ << '\n';
    // Zero marks that nothing is pending, so a second Flush writes nothing and the next access
    // starts a new line even if it equals the last one.
    repeat_ = 0;
}

std::filesystem::path LinkCardSession::StateFile() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // The shared temporary folder is only the fallback; the user id in the name keeps the states
    // of different users apart there.
    std::filesystem::path dir = runtime && *runtime ? std::filesystem::path(runtime) / "tarvo-linkcard"
                                                    : std::filesystem::temp_directory_path() /
                                                          ("tarvo-linkcard-" + std::to_string(getuid()));
    return dir / "state";
}

// Without a card file the default card is used, but one that is named and cannot be read or parsed
// is an error. The saved state is treated more leniently: if it is missing or damaged, the card
// starts as new.
bool LinkCardSession::Open(std::string& error) {
    LinkCardConfig config;
    if (const char* file = std::getenv("TARVO_LINKCARD"); file && *file) {
        std::string text;
        if (!port::ReadFileBytes(file, text)) {
            error = std::string("cannot read the card file ") + file;
            return false;
        }
        if (!ParseLinkCardConfig(text, config, error)) {
            error = std::string(file) + ": " + error;
            return false;
        }
    }
    LinkCardState state;
    std::string saved;
    if (port::ReadFileBytes(StateFile(), saved) && !ParseLinkCardState(saved, state)) {
        // A damaged state is a card that has just been switched on.
        state = {};
    }
    card_ = std::make_unique<SimLinkCard>(std::move(config), std::move(state));
    if (const char* trace = std::getenv("TARVO_LINKCARD_TRACE"); trace && *trace) {
        trace_ = std::make_unique<TracePortIo>(*card_, trace);
        // Checked at once, so that a trace which cannot be written is reported before the program
        // runs.
        if (!trace_->Ok()) {
            error = std::string("cannot write the trace file ") + trace;
            return false;
        }
    }
    return true;
}

PortIo& LinkCardSession::Io() {
    if (trace_) return *trace_;
    return *card_;
}

// Writes a second file beside the state and renames it over the old one, so a write that fails
// leaves the earlier state in place.
bool LinkCardSession::Save(std::string& error) {
    std::filesystem::path file = StateFile();
    std::error_code ec;
    // An existing folder is no error here, so ec is set only if the folder cannot be had.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path temp = file;
    temp += ".new";
    if (ec || !port::WriteFileBytes(temp, SerializeLinkCardState(card_->State())) ||
        !port::RenameOverOwnFile(temp, file)) {
        error = "cannot keep the card's state in " + file.string();
        return false;
    }
    return true;
}

} // namespace ports::sim
