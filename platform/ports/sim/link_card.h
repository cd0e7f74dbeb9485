// A simulated transputer link card behind the port-I/O layer.
//
// Registers at base + 0 (input data), 1 (output data), 2 (input status),
// 3 (output status), 16 (reset) and 17 (analyse); every other port reads 0xFF
// and ignores writes, like an empty ISA bus. A fresh card takes every byte and
// never answers. A reset pulse (1 then 0 on the reset register) puts the
// transputer into boot-from-link: a first byte 1 and an address long is a
// memory peek, 0 is a poke, anything else starts the boot stream, which lasts
// until the input status is next read. The booted program then sends the
// start-up requests of the boot server and checks each reply; when the
// script is through it runs as the resident driver that answers the query
// byte 255, takes process loads (33 ...) and parameters (34 ...), and keeps
// what it received.
#pragma once

#include "ports.h"

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ports::sim {

struct LinkCardConfig {
    uint16_t base = 336;
    uint8_t cardType = 0;
    uint8_t secondByte = 0;
    int32_t version = 2000001;
    // 118 answers with the identification; any other value is sent alone,
    // -1 stays silent.
    int queryReply = 118;
    // The words the transputer's memory holds at 1012, 1016 and 1020.
    std::array<uint32_t, 3> boardId{0x01000000u, 0x02000000u, 0x03000000u};
    // The two characters of the board report (payload bytes 37 and 38).
    std::string report = "16";
    std::string text1 = "Transputer gestartet";
    std::string text2 = "Treiber bereit";
    uint8_t step8Byte = 14;
    uint8_t step9Length = 12;
    // Answer to a load on card type 146: the status byte, or -1 for silence.
    int loadStatus = 0;
};

// A card file: "[Card]" and Name=value lines (Base, Type, Second, Version,
// QueryReply, BoardId as three words, Report, Text1, Text2, Step8, Step9,
// LoadStatus). Blank lines and lines starting with ';' are skipped.
bool ParseLinkCardConfig(std::string_view text, LinkCardConfig& config, std::string& error);

struct DataRow {
    int16_t number = 0;
    uint8_t type = 0;
    int32_t count = 0;
    bool operator==(const DataRow&) const = default;
};

// One process load as the resident driver received it.
struct LoadRecord {
    bool complete = false;
    int processNumber = 0;
    int internalFlag = -1; // -1: none was sent
    int32_t memoryNeed = 0;
    std::vector<DataRow> rows;
    std::string code; // as announced, pad byte included
    std::vector<std::pair<int32_t, int32_t>> fixups;
    int32_t fixupCount = 0;
    uint8_t eventSource = 0;
    uint8_t priority = 0;
    int32_t finishOffset = 0;
};

// What the card keeps between runs of the programs.
struct LinkCardState {
    bool booted = false;   // the resident driver is running
    std::string boardSize; // the digits the booted program was told
    LoadRecord lastLoad;
    std::map<int, int32_t> parameters;
};

std::string SerializeLinkCardState(const LinkCardState& state);
bool ParseLinkCardState(std::string_view text, LinkCardState& state);

class SimLinkCard : public PortIo {
public:
    explicit SimLinkCard(LinkCardConfig config = {}, LinkCardState state = {});

    uint8_t In8(uint16_t port) override;
    void Out8(uint16_t port, uint8_t value) override;

    // Test controls. A forced status (-1 releases it) is what the status
    // register reads; a hold makes it read 0 for `reads` reads (-1: for ever).
    void ForceInputStatus(int value) { forcedIn_ = value; }
    void ForceOutputStatus(int value) { forcedOut_ = value; }
    void HoldInput(int64_t reads) { holdIn_ = reads; }
    void HoldOutput(int64_t reads) { holdOut_ = reads; }
    void QueueInput(std::string_view bytes);

    uint64_t StatusReads() const { return statusReads_; }
    // Every byte written to output data, in order.
    const std::string& Sent() const { return sent_; }
    void ClearSent() { sent_.clear(); }
    const std::string& BootStream() const { return bootStream_; }
    // The replies the booted program received, one per request.
    const std::vector<std::string>& Replies() const { return replies_; }
    bool ScriptFailed() const { return phase_ == Phase::Silent; }
    const LinkCardState& State() const { return state_; }
    const LinkCardConfig& Config() const { return config_; }

private:
    enum class Phase { Unbooted, BootFromLink, Peek, Poke, BootStream, Program, Resident, Silent };
    enum class Field {
        Command,
        LoadA,
        LoadB,
        Flag,
        Memory,
        DataCount,
        RowNumber,
        RowType,
        RowCount,
        CodeLength,
        Code,
        FixupCount,
        Fixup,
        Event,
        Priority,
        Finish,
        ParamNumber,
        ParamValue
    };

    uint8_t ReadStatus(int& forced, int64_t& hold, bool ready);
    void Take(uint8_t value);
    void TakeBoot(uint8_t value);
    void TakeReply(uint8_t value);
    void TakeDriver(uint8_t value);
    void Expect(Field field, size_t bytes);
    void FinishLoad();
    void StartProgram();
    void SendNextRequest();

    LinkCardConfig config_;
    LinkCardState state_;
    Phase phase_;
    std::deque<uint8_t> input_;
    std::string sent_;
    std::string bootStream_;
    std::map<uint32_t, uint32_t> memory_;
    uint64_t statusReads_ = 0;
    int forcedIn_ = -1;
    int forcedOut_ = -1;
    int64_t holdIn_ = 0;
    int64_t holdOut_ = 0;
    uint8_t lastReset_ = 0;

    // Bytes being gathered for the field in hand.
    std::string acc_;
    size_t need_ = 0;
    Field field_ = Field::Command;
    LoadRecord load_;
    int64_t remaining_ = 0; // rows, code bytes or fix-ups still to come
    int paramNumber_ = 0;

    // The booted program's script.
    std::vector<std::string> requests_;
    size_t nextRequest_ = 0;
    std::string reply_;
    std::vector<std::string> replies_;
};

// Logs every port access of the wrapped I/O as "IN pppp vv" or "OUT pppp vv"
// in hex; a run of identical accesses is one line with " *count".
class TracePortIo : public PortIo {
public:
    TracePortIo(PortIo& inner, const std::filesystem::path& file);
    ~TracePortIo() override;
    uint8_t In8(uint16_t port) override;
    void Out8(uint16_t port, uint8_t value) override;
    bool Ok() const { return out_.good(); }

private:
    void Log(bool in, uint16_t port, uint8_t value);
    void Flush();

    PortIo& inner_;
    std::ofstream out_;
    std::string last_;
    uint64_t repeat_ = 0;
};

// The card as the programs on this machine see it: configured by the card
// file that TARVO_LINKCARD names (else the default card), its state kept in
// $XDG_RUNTIME_DIR/tarvo-linkcard/ between runs, and traced to the file that
// TARVO_LINKCARD_TRACE names.
class LinkCardSession {
public:
    bool Open(std::string& error);
    PortIo& Io();
    bool Save(std::string& error);
    static std::filesystem::path StateFile();

private:
    std::unique_ptr<SimLinkCard> card_;
    std::unique_ptr<TracePortIo> trace_;
};

} // namespace ports::sim
